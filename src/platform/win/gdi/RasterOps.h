#pragma once
// Pixel operations of the raster back end on the bitmap selected into a
// memory DC: raster operations, brush patterns, GDI's cosmetic lines, region
// fills, and transfers between bitmaps. Coordinates are device pixels; every
// write is clipped to the DC's effective clip and to the bitmap.

#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/DibViewInternal.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/GdiRegion.h"

namespace tabrix {

class TDeviceContext;

// result of a binary raster operation (R2_*) on pen colour `p` and
// destination `d` (24-bit colours).
COLORREF ApplyRop2(int rop2, COLORREF p, COLORREF d);
// result of a ternary raster operation (the ROP3 byte of `rop`) on pattern,
// source and destination colours.
COLORREF ApplyRop3(DWORD rop, COLORREF p, COLORREF s, COLORREF d);
bool Rop3UsesSource(DWORD rop);
bool Rop3UsesPattern(DWORD rop);

// How a brush paints one device pixel.
class TBrushPaint {
 public:
  TBrushPaint() = default;
  // `dc` gives the brush origin, text and background colours and mode.
  TBrushPaint(const TDeviceContext& dc, const TGdiBrush* brush);
  // A solid colour.
  static TBrushPaint Solid(COLORREF color);

  bool IsNull() const { return FNull; }
  // True for a solid colour (the same at every pixel), given in `color`.
  bool IsSolid(COLORREF& color) const {
    color = FColor;
    return !FNull && FStyle == BS_SOLID;
  }
  // Colour at the device pixel; false where a hatched brush in TRANSPARENT
  // mode leaves the pixel alone.
  bool ColorAt(LONG x, LONG y, COLORREF& color) const;
  // The size of the tile the brush repeats across the device (1 x 1 for a
  // solid colour).
  SIZE Period() const;
  // False where ColorAt can leave pixels alone (a hatch in TRANSPARENT mode).
  bool CoversEveryPixel() const { return !FNull && (FStyle != BS_HATCHED || FOpaque); }

 private:
  bool FNull = true;
  UINT FStyle = BS_SOLID;
  COLORREF FColor = 0;
  int FHatch = 0;
  bool FOpaque = true;
  COLORREF FBkColor = 0;
  COLORREF FTextColor = 0;
  POINT FOrigin;
  std::vector<BYTE> FPatternBytes;
  TDibView FPattern;
  bool FMono = false;
};

// The target of one drawing call: the DC's bitmap and its effective clip.
class TRasterTarget {
 public:
  explicit TRasterTarget(TDeviceContext& dc);

  bool Ready() const { return FBitmap != nullptr; }
  TGdiBitmap& Bitmap() { return *FBitmap; }
  const TRegion& Clip() const { return FClip; }
  // Restricts the clip further (ETO_CLIPPED rectangles).
  void IntersectClip(const RECT& rect);

  COLORREF Get(LONG x, LONG y) const { return FBitmap->GetPixelColor(x, y); }
  bool Visible(LONG x, LONG y) const;
  // Writes `color` through `rop2` when the pixel is visible.
  void Plot(LONG x, LONG y, COLORREF color, int rop2);
  // Paints every visible pixel of `area` with `paint` through `rop2`.
  void FillRegion(const TRegion& area, const TBrushPaint& paint, int rop2);
  // Same for a rectangle [left, right) x [top, bottom).
  void FillRect(const RECT& rect, const TBrushPaint& paint, int rop2);

  // A cosmetic one-pixel line from (x0, y0) to (x1, y1) leaving out its last
  // pixel, with the dash pattern of `penStyle` (gaps in the background
  // colour when `bkOpaque`). `dashPhase` carries the pattern across the
  // segments of one polyline.
  void CosmeticLine(LONG x0, LONG y0, LONG x1, LONG y1, COLORREF color, DWORD penStyle,
                    const std::vector<DWORD>& userStyle, bool bkOpaque, COLORREF bkColor, int rop2,
                    unsigned& dashPhase);

 private:
  // A 32-bit BI_RGB bitmap, whose pixels are written directly.
  bool Direct32() const;
  // Paints the part of `r` inside the bitmap with `color` (Direct32 only;
  // no clip).
  void FillSpans(const RECT& r, COLORREF color);
  // Paints the part of `r` inside the bitmap with a patterned or hatched
  // `paint` through R2_COPYPEN (Direct32 only; no clip): a tile's period of
  // each row is asked of the brush, the rest of the row and the rows of
  // later tiles are copies.
  void FillTiled(const RECT& r, const TBrushPaint& paint);
  // A solid R2_COPYPEN line along an axis (Direct32 only), its last pixel
  // left out, clipped; false for any other line.
  bool StraightSolidLine(long long x0, long long y0, long long x1, long long y1, COLORREF color);

  TDeviceContext& FDc;
  TGdiBitmap* FBitmap = nullptr;
  TRegion FClip;
};

}  // namespace tabrix
