#pragma once
// TDcBackend: what a device context does with GDI calls beyond keeping state.
//
// Every GDI function that takes an HDC runs in one place (platform/win/gdi/Gdi*.cpp, platform/win/text/GdiText.cpp):
// it checks its arguments, updates the TDeviceContext's state, and then calls
// the matching method of the DC's back end. The back ends are
//   - the raster back end (TBitmapBackend), drawing with cairo into the
//     bitmap selected into a memory DC;
//   - the metafile recorder (platform/win/metafile/Emf*), writing one record per call;
//   - the screen back end of GetDC(0), which only measures.
//
// Call order and contract:
//   - State methods are called AFTER the state changed, with the arguments the
//     caller passed (not the resulting state); read dc.State() for the result.
//   - Drawing methods are called BEFORE the DC moves its current position, with
//     coordinates in logical units exactly as the caller passed them. The back
//     end maps them with dc.LogicalToDevice() / dc.DeviceTransform().
//   - While a path bracket is open (dc.State().InPath), drawing calls still
//     reach the back end (a recorder must write them), but the DC has already
//     added their geometry to dc.State().Path: a raster back end must not draw.
//   - Drawing methods answer TRUE on success; the GDI function passes the
//     answer on. The defaults do nothing and answer TRUE, so a back end
//     overrides only what it needs.
//   - Objects are passed with their handle and description; `object` is valid
//     for the call only. ObjectDeleted is called on every live DC when any
//     object is deleted (recorders forget their copy of it).

#include <cstddef>

#include "platform/win/WinTypes.h"

namespace tabrix {

class TDeviceContext;
class TGdiObject;
class TGdiBrush;
class TGdiPath;
class TRegion;

class TDcBackend {
 public:
  virtual ~TDcBackend();

  // Called once by CreateDeviceContext after the DC has a handle, and once
  // before it is destroyed (DeleteDC, or the metafile functions' close).
  virtual void Attached(TDeviceContext& dc) {}
  virtual void Detaching(TDeviceContext& dc) {}

  // GetDeviceCaps: a back end may answer an index itself (true) instead of
  // the caps the DC took from its reference device.
  virtual bool DeviceCaps(const TDeviceContext& dc, int index, int& value) const { return false; }

  // ---- Objects
  virtual void SelectObject(TDeviceContext& dc, HGDIOBJ handle, const TGdiObject& object) {}
  virtual void ObjectDeleted(TDeviceContext& dc, HGDIOBJ handle) {}
  virtual void SelectPalette(TDeviceContext& dc, HPALETTE palette, BOOL forceBackground) {}
  virtual void RealizePalette(TDeviceContext& dc) {}

  // ---- Attributes
  virtual void SetTextColor(TDeviceContext& dc, COLORREF color) {}
  virtual void SetBkColor(TDeviceContext& dc, COLORREF color) {}
  virtual void SetBkMode(TDeviceContext& dc, int mode) {}
  virtual void SetTextAlign(TDeviceContext& dc, UINT align) {}
  virtual void SetTextCharacterExtra(TDeviceContext& dc, int extra) {}
  virtual void SetTextJustification(TDeviceContext& dc, int breakExtra, int breakCount) {}
  virtual void SetROP2(TDeviceContext& dc, int rop2) {}
  virtual void SetPolyFillMode(TDeviceContext& dc, int mode) {}
  virtual void SetStretchBltMode(TDeviceContext& dc, int mode) {}
  virtual void SetArcDirection(TDeviceContext& dc, int direction) {}
  virtual void SetMiterLimit(TDeviceContext& dc, FLOAT limit) {}
  virtual void SetBrushOrgEx(TDeviceContext& dc, int x, int y) {}
  virtual void SetMapperFlags(TDeviceContext& dc, DWORD flags) {}

  // ---- Coordinate spaces
  virtual void SetMapMode(TDeviceContext& dc, int mode) {}
  virtual void SetWindowOrgEx(TDeviceContext& dc, int x, int y) {}
  virtual void SetWindowExtEx(TDeviceContext& dc, int cx, int cy) {}
  virtual void SetViewportOrgEx(TDeviceContext& dc, int x, int y) {}
  virtual void SetViewportExtEx(TDeviceContext& dc, int cx, int cy) {}
  virtual void OffsetWindowOrgEx(TDeviceContext& dc, int dx, int dy) {}
  virtual void OffsetViewportOrgEx(TDeviceContext& dc, int dx, int dy) {}
  virtual void ScaleWindowExtEx(TDeviceContext& dc, int xNum, int xDenom, int yNum, int yDenom) {}
  virtual void ScaleViewportExtEx(TDeviceContext& dc, int xNum, int xDenom, int yNum, int yDenom) {}
  virtual void SetGraphicsMode(TDeviceContext& dc, int mode) {}
  virtual void SetWorldTransform(TDeviceContext& dc, const XFORM& xform) {}
  virtual void ModifyWorldTransform(TDeviceContext& dc, const XFORM& xform, DWORD mode) {}

  // ---- Clipping. Rectangles in logical units; `region` in device units
  // (null: RGN_COPY with no region resets the clip).
  virtual void IntersectClipRect(TDeviceContext& dc, int left, int top, int right, int bottom) {}
  virtual void ExcludeClipRect(TDeviceContext& dc, int left, int top, int right, int bottom) {}
  virtual void ExtSelectClipRgn(TDeviceContext& dc, const TRegion* region, int mode) {}
  virtual void OffsetClipRgn(TDeviceContext& dc, int dx, int dy) {}
  virtual void SelectClipPath(TDeviceContext& dc, int mode) {}
  virtual void SetMetaRgn(TDeviceContext& dc) {}

  // ---- Save stack. `level` is what the caller passed to RestoreDC
  // (negative: relative to the top).
  virtual void SaveDC(TDeviceContext& dc) {}
  virtual void RestoreDC(TDeviceContext& dc, int level) {}

  // ---- Current position and path brackets
  virtual void MoveToEx(TDeviceContext& dc, int x, int y) {}
  virtual void BeginPath(TDeviceContext& dc) {}
  virtual void EndPath(TDeviceContext& dc) {}
  virtual void CloseFigure(TDeviceContext& dc) {}
  virtual void AbortPath(TDeviceContext& dc) {}
  virtual void FlattenPath(TDeviceContext& dc) {}
  virtual void WidenPath(TDeviceContext& dc) {}

  // ---- Lines and shapes (logical units)
  virtual BOOL LineTo(TDeviceContext& dc, int x, int y) { return TRUE; }
  virtual BOOL Rectangle(TDeviceContext& dc, int left, int top, int right, int bottom) { return TRUE; }
  virtual BOOL RoundRect(TDeviceContext& dc, int left, int top, int right, int bottom, int width, int height) {
    return TRUE;
  }
  virtual BOOL Ellipse(TDeviceContext& dc, int left, int top, int right, int bottom) { return TRUE; }
  // Arc, ArcTo, Pie, Chord: `kind` tells which (the EMR names are the same).
  enum class TArcKind { Arc, ArcTo, Pie, Chord };
  virtual BOOL ArcShape(TDeviceContext& dc, TArcKind kind, int left, int top, int right, int bottom, int xStart,
                        int yStart, int xEnd, int yEnd) {
    return TRUE;
  }
  virtual BOOL Polyline(TDeviceContext& dc, const POINT* points, int count) { return TRUE; }
  virtual BOOL PolylineTo(TDeviceContext& dc, const POINT* points, DWORD count) { return TRUE; }
  virtual BOOL Polygon(TDeviceContext& dc, const POINT* points, int count) { return TRUE; }
  virtual BOOL PolyPolygon(TDeviceContext& dc, const POINT* points, const INT* counts, int polygons) { return TRUE; }
  virtual BOOL PolyPolyline(TDeviceContext& dc, const POINT* points, const DWORD* counts, DWORD polylines) {
    return TRUE;
  }
  virtual BOOL PolyBezier(TDeviceContext& dc, const POINT* points, DWORD count) { return TRUE; }
  virtual BOOL PolyBezierTo(TDeviceContext& dc, const POINT* points, DWORD count) { return TRUE; }
  // Answers the colour set (SetPixel), or CLR_INVALID.
  virtual COLORREF SetPixel(TDeviceContext& dc, int x, int y, COLORREF color) { return color; }

  // ---- Paths (dc.State().Path holds the closed path, device units). The DC
  // clears the path after these calls.
  virtual BOOL FillPath(TDeviceContext& dc) { return TRUE; }
  virtual BOOL StrokePath(TDeviceContext& dc) { return TRUE; }
  virtual BOOL StrokeAndFillPath(TDeviceContext& dc) { return TRUE; }

  // ---- Regions (region in logical units, as the caller's HRGN holds it)
  virtual BOOL FillRgn(TDeviceContext& dc, const TRegion& region, HBRUSH brushHandle, const TGdiBrush& brush) {
    return TRUE;
  }
  virtual BOOL FrameRgn(TDeviceContext& dc, const TRegion& region, HBRUSH brushHandle, const TGdiBrush& brush,
                        int width, int height) {
    return TRUE;
  }
  virtual BOOL PaintRgn(TDeviceContext& dc, const TRegion& region) { return TRUE; }
  virtual BOOL InvertRgn(TDeviceContext& dc, const TRegion& region) { return TRUE; }

  // ---- Text. `x, y` is the reference point (the current position already
  // put in for TA_UPDATECP); `dx` always holds the advances (count entries,
  // or 2 * count with ETO_PDY): the caller's, or the ones the DC computed
  // from the selected font, character extra and justification when the
  // caller gave none (`callerDx` tells which). With ETO_GLYPH_INDEX, `text`
  // holds glyph indexes.
  virtual BOOL ExtTextOutW(TDeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text,
                           UINT count, const INT* dx, bool callerDx) {
    return TRUE;
  }

  // ---- Bitmaps. `source` is null for ROPs without a source. Its selected
  // bitmap (source->State().Bitmap) holds the source pixels; the source
  // rectangle is in the source DC's logical units.
  virtual BOOL PatBlt(TDeviceContext& dc, int x, int y, int width, int height, DWORD rop) { return TRUE; }
  virtual BOOL BitBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                      int ySrc, DWORD rop) {
    return TRUE;
  }
  virtual BOOL StretchBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                          int ySrc, int wSrc, int hSrc, DWORD rop) {
    return TRUE;
  }
  virtual BOOL TransparentBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                              int ySrc, int wSrc, int hSrc, UINT transparent) {
    return TRUE;
  }
  virtual BOOL AlphaBlend(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                          int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend) {
    return TRUE;
  }
  // `info` spans `infoSize` bytes (header and colour table) and `bits`
  // `bitsSize` bytes; the DC checked both against the header before the call.
  // Answers the scan lines drawn.
  virtual int StretchDIBits(TDeviceContext& dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc,
                            int hSrc, const void* bits, std::size_t bitsSize, const BITMAPINFO* info,
                            std::size_t infoSize, UINT usage, DWORD rop) {
    return hSrc < 0 ? -hSrc : hSrc;
  }
  virtual int SetDIBitsToDevice(TDeviceContext& dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc,
                                UINT startScan, UINT lines, const void* bits, std::size_t bitsSize,
                                const BITMAPINFO* info, std::size_t infoSize, UINT usage) {
    return static_cast<int>(lines);
  }
  // Vertex and mesh counts were checked by the DC (mesh indexes < vertexCount).
  virtual BOOL GradientFill(TDeviceContext& dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh,
                            ULONG meshCount, ULONG mode) {
    return TRUE;
  }

  // ---- Comments (metafiles only; others ignore them)
  virtual BOOL GdiComment(TDeviceContext& dc, UINT size, const BYTE* data) { return TRUE; }
};

}  // namespace tabrix
