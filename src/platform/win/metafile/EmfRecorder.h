#pragma once
// TEmfRecorder: the device-context back end that writes an enhanced
// metafile. CreateEnhMetaFileW (EmfMetafile.h) makes a DC with it;
// CloseEnhMetaFile takes the finished bytes.
//
// What it writes:
//   - the header: bounds covering everything drawn (device pixels, inclusive;
//     {0,0,-1,-1} when nothing was drawn), the frame (0.01 mm, given or
//     computed from the bounds), the reference device's size in pixels,
//     millimetres and micrometres, handle count = highest object index + 1,
//     record count and total size, the description;
//   - GDI objects on their first selection (CREATEPEN, EXTCREATEPEN,
//     CREATEBRUSHINDIRECT, CREATEDIBPATTERNBRUSHPT, CREATEMONOBRUSH,
//     EXTCREATEFONTINDIRECTW) at the lowest free index, SELECTOBJECT, and
//     DELETEOBJECT when the object is deleted; stock objects are selected as
//     ENHMETA_STOCK_OBJECT | n and never created;
//   - one record per state change and drawing call, with coordinates in
//     logical units as the caller passed them; lines and polygons use the
//     16-bit forms when every coordinate fits;
//   - EXTTEXTOUTW always with its advance array, its bounds no wider than the
//     sum of the advances;
//   - brush fills (FillRect, PatBlt) as BITBLT without a bitmap, pictures as
//     STRETCHDIBITS or blits carrying the source as a DIB.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/DcBackend.h"

namespace tabrix {

class TGdiPen;
class TGdiFont;

class TEmfRecorder final : public TDcBackend {
 public:
  // `frame` in 0.01 mm (inclusive); `description` as stored.
  TEmfRecorder(std::optional<RECT> frame, UnicodeString description, UnicodeString fileName);

  const UnicodeString& FileName() const { return FFileName; }
  // The complete metafile: header, the records so far, EOF. Once only: the
  // recorder hands its buffer over and records nothing more.
  std::vector<BYTE> Finish(const TDeviceContext& dc);

  void SelectObject(TDeviceContext& dc, HGDIOBJ handle, const TGdiObject& object) override;
  void ObjectDeleted(TDeviceContext& dc, HGDIOBJ handle) override;

  void SetTextColor(TDeviceContext& dc, COLORREF color) override;
  void SetBkColor(TDeviceContext& dc, COLORREF color) override;
  void SetBkMode(TDeviceContext& dc, int mode) override;
  void SetTextAlign(TDeviceContext& dc, UINT align) override;
  void SetTextJustification(TDeviceContext& dc, int breakExtra, int breakCount) override;
  void SetROP2(TDeviceContext& dc, int rop2) override;
  void SetPolyFillMode(TDeviceContext& dc, int mode) override;
  void SetStretchBltMode(TDeviceContext& dc, int mode) override;
  void SetArcDirection(TDeviceContext& dc, int direction) override;
  void SetMiterLimit(TDeviceContext& dc, FLOAT limit) override;
  void SetBrushOrgEx(TDeviceContext& dc, int x, int y) override;
  void SetMapperFlags(TDeviceContext& dc, DWORD flags) override;

  void SetMapMode(TDeviceContext& dc, int mode) override;
  void SetWindowOrgEx(TDeviceContext& dc, int x, int y) override;
  void SetWindowExtEx(TDeviceContext& dc, int cx, int cy) override;
  void SetViewportOrgEx(TDeviceContext& dc, int x, int y) override;
  void SetViewportExtEx(TDeviceContext& dc, int cx, int cy) override;
  void OffsetWindowOrgEx(TDeviceContext& dc, int dx, int dy) override;
  void OffsetViewportOrgEx(TDeviceContext& dc, int dx, int dy) override;
  void ScaleWindowExtEx(TDeviceContext& dc, int xNum, int xDenom, int yNum, int yDenom) override;
  void ScaleViewportExtEx(TDeviceContext& dc, int xNum, int xDenom, int yNum, int yDenom) override;
  void SetWorldTransform(TDeviceContext& dc, const XFORM& xform) override;
  void ModifyWorldTransform(TDeviceContext& dc, const XFORM& xform, DWORD mode) override;

  void IntersectClipRect(TDeviceContext& dc, int left, int top, int right, int bottom) override;
  void ExcludeClipRect(TDeviceContext& dc, int left, int top, int right, int bottom) override;
  void ExtSelectClipRgn(TDeviceContext& dc, const TRegion* region, int mode) override;
  void OffsetClipRgn(TDeviceContext& dc, int dx, int dy) override;
  void SelectClipPath(TDeviceContext& dc, int mode) override;
  void SetMetaRgn(TDeviceContext& dc) override;

  void SaveDC(TDeviceContext& dc) override;
  void RestoreDC(TDeviceContext& dc, int level) override;

  void MoveToEx(TDeviceContext& dc, int x, int y) override;
  void BeginPath(TDeviceContext& dc) override;
  void EndPath(TDeviceContext& dc) override;
  void CloseFigure(TDeviceContext& dc) override;
  void AbortPath(TDeviceContext& dc) override;
  void FlattenPath(TDeviceContext& dc) override;
  void WidenPath(TDeviceContext& dc) override;

  BOOL LineTo(TDeviceContext& dc, int x, int y) override;
  BOOL Rectangle(TDeviceContext& dc, int left, int top, int right, int bottom) override;
  BOOL RoundRect(TDeviceContext& dc, int left, int top, int right, int bottom, int width, int height) override;
  BOOL Ellipse(TDeviceContext& dc, int left, int top, int right, int bottom) override;
  BOOL ArcShape(TDeviceContext& dc, TArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart,
                int xEnd, int yEnd) override;
  BOOL Polyline(TDeviceContext& dc, const POINT* points, int count) override;
  BOOL PolylineTo(TDeviceContext& dc, const POINT* points, DWORD count) override;
  BOOL Polygon(TDeviceContext& dc, const POINT* points, int count) override;
  BOOL PolyPolygon(TDeviceContext& dc, const POINT* points, const INT* counts, int polygons) override;
  BOOL PolyPolyline(TDeviceContext& dc, const POINT* points, const DWORD* counts, DWORD polylines) override;
  BOOL PolyBezier(TDeviceContext& dc, const POINT* points, DWORD count) override;
  BOOL PolyBezierTo(TDeviceContext& dc, const POINT* points, DWORD count) override;
  COLORREF SetPixel(TDeviceContext& dc, int x, int y, COLORREF color) override;

  BOOL FillPath(TDeviceContext& dc) override;
  BOOL StrokePath(TDeviceContext& dc) override;
  BOOL StrokeAndFillPath(TDeviceContext& dc) override;

  BOOL FillRgn(TDeviceContext& dc, const TRegion& region, HBRUSH brushHandle, const TGdiBrush& brush) override;
  BOOL FrameRgn(TDeviceContext& dc, const TRegion& region, HBRUSH brushHandle, const TGdiBrush& brush, int width,
                int height) override;
  BOOL PaintRgn(TDeviceContext& dc, const TRegion& region) override;
  BOOL InvertRgn(TDeviceContext& dc, const TRegion& region) override;

  BOOL ExtTextOutW(TDeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx, bool callerDx) override;

  BOOL PatBlt(TDeviceContext& dc, int x, int y, int width, int height, DWORD rop) override;
  BOOL BitBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
              DWORD rop) override;
  BOOL StretchBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
                  int wSrc, int hSrc, DWORD rop) override;
  BOOL TransparentBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                      int ySrc, int wSrc, int hSrc, UINT transparent) override;
  BOOL AlphaBlend(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
                  int wSrc, int hSrc, BLENDFUNCTION blend) override;
  int StretchDIBits(TDeviceContext& dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                    const void* bits, std::size_t bitsSize, const BITMAPINFO* info, std::size_t infoSize, UINT usage,
                    DWORD rop) override;
  int SetDIBitsToDevice(TDeviceContext& dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                        UINT lines, const void* bits, std::size_t bitsSize, const BITMAPINFO* info,
                        std::size_t infoSize, UINT usage) override;
  BOOL GradientFill(TDeviceContext& dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                    ULONG mode) override;
  BOOL GdiComment(TDeviceContext& dc, UINT size, const BYTE* data) override;

 private:
  class TRecord;
  friend class TRecord;

  // The metafile index of an object, creating it first when needed; stock
  // objects answer ENHMETA_STOCK_OBJECT | n. 0 when it cannot be recorded.
  DWORD ObjectIndex(HGDIOBJ handle, const TGdiObject& object);
  DWORD FreeIndex();
  void WriteCreate(DWORD index, const TGdiObject& object);
  void WriteSimple(DWORD type);
  void WriteValue(DWORD type, DWORD value);
  void WritePoint(DWORD type, int x, int y);
  void WriteRect(DWORD type, int left, int top, int right, int bottom);
  void WriteRegion(TRecord& r, const TRegion& region);

  // Bounds: every point given in logical units of `dc`, widened by the pen.
  RECT DeviceBox(const TDeviceContext& dc, const POINT* points, std::size_t count, bool withPen) const;
  void AddBounds(const RECT& deviceBox);
  BOOL WritePoly(TDeviceContext& dc, DWORD type32, DWORD type16, const POINT* points, std::size_t count);
  BOOL WritePolyPoly(TDeviceContext& dc, DWORD type32, DWORD type16, const POINT* points, const DWORD* counts,
                     std::size_t polys);
  BOOL WriteBlt(TDeviceContext& dc, DWORD type, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop);
  void WriteDib(TRecord& r, std::size_t fieldsAt, const void* info, std::size_t infoSize, const void* bits,
                std::size_t bitsSize);

  std::optional<RECT> FFrame;
  UnicodeString FDescription;
  UnicodeString FFileName;

  // Room for the header (FHeaderSize bytes, written by Finish), then the
  // records: the finished metafile is this buffer itself, never a copy.
  std::vector<BYTE> FBody;
  std::size_t FHeaderSize = 0;
  DWORD FRecords = 0;
  std::unordered_map<std::uint32_t, DWORD> FIndex;  // handle id -> metafile index
  std::vector<bool> FUsed{true};                    // index 0 is the metafile itself
  DWORD FHighestIndex = 0;
  int FSaveDepth = 0;
  RECT FBounds;
  bool FHasBounds = false;
};

}  // namespace tabrix
