#pragma once
// The GDI functions on device contexts, with the platform's names, argument
// order and results (BOOL: TRUE/FALSE; previous values on setters; 0, FALSE,
// CLR_INVALID or GDI_ERROR on an invalid handle). Including this header gives
// the whole GDI: types, objects, fonts and device contexts.
//
// Every function here looks up its DC, updates the DC's state and forwards
// the call to the DC's back end (see DcBackend.h); nothing else changes DC
// state. FillRect, FrameRect and InvertRect are brush selections around
// PatBlt calls, so that a metafile records them as blits.

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/DcBackend.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

// ---- Device contexts
// The screen DC: one per process (as many GetDC(0) as needed, ReleaseDC is a
// no-op that answers 1). It measures at 96 dpi and draws nothing. Window
// handles other than 0 are not supported (null).
HDC GetDC(std::nullptr_t window);
int ReleaseDC(std::nullptr_t window, HDC dc);
// A memory DC that draws into its selected bitmap (a 1 x 1 monochrome one at
// first). `dc` (may be 0) gives the caps; a metafile DC's reference.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
// Answers the previously selected object (0 on failure). Selecting an HRGN
// selects a copy of it as the clip region (device units) and answers the
// region complexity as an HGDIOBJ id, as the platform does.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP or OBJ_PAL.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDc);

// ---- Attributes
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
int SetTextCharacterExtra(HDC dc, int extra);
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount);
int SetROP2(HDC dc, int rop2);
int SetPolyFillMode(HDC dc, int mode);
int SetStretchBltMode(HDC dc, int mode);
int SetArcDirection(HDC dc, int direction);
BOOL SetMiterLimit(HDC dc, FLOAT limit, FLOAT* old);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
DWORD SetMapperFlags(HDC dc, DWORD flags);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);

// ---- Coordinate spaces
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* old);
BOOL GetWindowExtEx(HDC dc, SIZE* ext);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* old);
BOOL GetViewportExtEx(HDC dc, SIZE* ext);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, SIZE* old);
BOOL ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, SIZE* old);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
BOOL GetWorldTransform(HDC dc, XFORM* xform);
// result = a then b.
BOOL CombineTransform(XFORM* result, const XFORM* a, const XFORM* b);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---- Clipping (answers the region complexity, or ERROR)
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int OffsetClipRgn(HDC dc, int dx, int dy);
// Logical units.
int GetClipBox(HDC dc, RECT* rect);
// 1 and a copy in `region` (device units) when there is a clip region; 0
// when there is none; -1 on error.
int GetClipRgn(HDC dc, HRGN region);
int SetMetaRgn(HDC dc);
BOOL SelectClipPath(HDC dc, int mode);

// ---- Current position, lines and shapes
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- Rectangles with a brush (FillRect excludes right and bottom)
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);

// ---- Paths
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL AbortPath(HDC dc);
BOOL FlattenPath(HDC dc);
// Replaces the path by the area the selected pen covers along it, made of
// overlapping shapes (one band per segment, one octagon per joint): fill it
// with WINDING; ALTERNATE shows the overlaps.
BOOL WidenPath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
// Points in logical units; with count 0 answers the number of points.
int GetPath(HDC dc, POINT* points, BYTE* types, int count);

// ---- Regions
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);

// ---- Text
// `dx`: advances in logical units (count entries; 2 * count with ETO_PDY);
// null: the DC computes them from the font (see DcBackend.h).
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const INT* dx);
BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count);
// `count` -1: NUL-terminated. Answers the height of the text (from the top of
// `rect` for DT_VCENTER/DT_BOTTOM as on the platform: the offset of the bottom
// of the text), 0 on failure. DT_CALCRECT sets rect's right and bottom.
int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format);

// ---- Bitmaps
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop);
BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc,
                    UINT transparent);
BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc,
                BLENDFUNCTION blend);
// `info` must hold the header and its colour table; the pixel data is read
// only as far as the header says. Answers the scan lines drawn, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount, ULONG mode);
BOOL GdiComment(HDC dc, UINT size, const BYTE* data);

// ---- Rectangle helpers of the platform
BOOL IsRectEmpty(const RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

}  // namespace tabrix
