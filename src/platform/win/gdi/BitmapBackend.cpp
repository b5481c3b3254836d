/*
 * Draws GDI calls into the bitmap of a memory device context: each method converts logical
 * coordinates to device pixels with the context's transform, builds a device path, rectangle or
 * region, and hands it to a TRasterTarget made for that context. Strokes all end in
 * StrokeDevicePath, which draws one-pixel cosmetic segments carrying a dash phase or passes wide
 * pens to StrokeWide; fills end in FillDevicePath or FillRegion with a TBrushPaint of the selected
 * brush. Line, shape, curve and text calls do nothing while the context is recording a path
 * (InPath), and most calls do nothing when the target is not ready. The blits and StretchDIBits
 * share StretchFrom, which maps every visible destination pixel back to a source pixel through a
 * fetch callback.
 */
#include "platform/win/gdi/BitmapBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/base/Numeric.h"
#include "platform/win/gdi/CairoTarget.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/GdiGeometry.h"
#include "platform/win/gdi/RasterOps.h"
#include "platform/win/gdi/WidePen.h"
#include "platform/win/text/BitmapText.h"

namespace tabrix {

namespace {

// The selected pen in device terms; the defaults describe a null pen, which draws nothing.
struct TPenInfo {
  bool Null = true;
  bool Cosmetic = true;
  COLORREF Color = 0;
  DWORD Style = PS_SOLID;
  double Width = 1;  // device pixels
  std::vector<DWORD> UserStyle;
};

// A missing pen or a PS_NULL style leaves the defaults. A logical width of 0 stays 0 and is raised
// to one pixel by the max; any other width is scaled to device pixels. A pen is cosmetic unless it
// is geometric and wider than one device pixel, so a plain pen of width 3 at scale 2 becomes a
// 6-pixel wide pen, while width 1 at scale 1 stays cosmetic.
TPenInfo PenOf(const TDeviceContext& dc) {
  TPenInfo info;
  const TGdiPen* pen = dc.State().Pen.get();
  if (!pen || pen->PenStyle() == PS_NULL) return info;
  info.Null = false;
  // Only the RGB bytes of the COLORREF are kept.
  info.Color = pen->Color & 0xFFFFFF;
  info.Style = pen->Style;
  info.UserStyle = pen->StyleEntries;
  // A pen not created as an extended pen counts as geometric, so only its width decides whether it
  // is cosmetic.
  const bool geometric = (pen->Style & PS_TYPE_MASK) == PS_GEOMETRIC || !pen->Extended;
  const double w = pen->Width == 0 ? 0 : dc.LogicalToDeviceLengthX(pen->Width);
  info.Width = std::max(1.0, w);
  info.Cosmetic = !geometric || w <= 1.0;
  return info;
}

// Converts a logical point to device space and rounds it to whole pixels.
POINT Device(const TDeviceContext& dc, double x, double y) {
  dc.LogicalToDevice(x, y);
  return POINT{RoundToInt32(x), RoundToInt32(y)};
}

// One segment of a cosmetic pen between two device points; `phase` carries
// the dash pattern along a figure.
void CosmeticSegment(const TDeviceContext& dc, TRasterTarget& target, const TPenInfo& pen, const TPathPoint& a,
                     const TPathPoint& b, unsigned& phase) {
  const TDcState& s = dc.State();
  // The background mode and colour and the ROP2 go to the target with the dash style; `phase` is
  // passed by reference so consecutive segments continue one pattern.
  target.CosmeticLine(RoundToInt32(a.x), RoundToInt32(a.y), RoundToInt32(b.x), RoundToInt32(b.y), pen.Color, pen.Style,
                      pen.UserStyle, s.BkMode == OPAQUE, s.BkColor, s.Rop2, phase);
}

// Strokes the figures of a device path with the selected pen.
void StrokeDevicePath(TDeviceContext& dc, TRasterTarget& target, const TGdiPath& path) {
  const TPenInfo pen = PenOf(dc);
  // A null pen or a target that is not ready draws nothing.
  if (pen.Null || !target.Ready()) return;
  if (!pen.Cosmetic) {
    // Wide pens are stroked as outlines with the pen's raw style, so its end and join flags reach
    // StrokeWide.
    StrokeWide(dc, target, path, pen.Color, pen.Width, dc.State().Pen->Style);
    return;
  }
  // Curves are flattened to straight segments first, so the cosmetic loop only ever sees line
  // points.
  const TGdiPath flat = path.Flattened();
  const auto& pts = flat.Points();
  unsigned phase = 0;
  std::size_t start = 0;
  auto seg = [&](const TPathPoint& a, const TPathPoint& b) { CosmeticSegment(dc, target, pen, a, b, phase); };
  // Each MOVETO starts a figure and restarts the dash pattern; every other point draws a segment
  // from the previous point, so the flattened path is expected to begin with a MOVETO.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if ((pts[i].type & ~PT_CLOSEFIGURE) == PT_MOVETO) {
      start = i;
      phase = 0;
      continue;
    }
    seg(pts[i - 1], pts[i]);
    // A closed figure also draws back to its first point: MOVETO A, LINETO B, LINETO C with
    // PT_CLOSEFIGURE draws AB, BC and CA.
    if (pts[i].type & PT_CLOSEFIGURE) seg(pts[i], pts[start]);
  }
}

// A null brush fills nothing; the path becomes a region under the context's polygon fill mode,
// bounded by the clip box, and is filled with the context's ROP2.
void FillDevicePath(TDeviceContext& dc, TRasterTarget& target, const TGdiPath& path) {
  const TBrushPaint paint(dc, dc.State().Brush.get());
  if (paint.IsNull()) return;
  target.FillRegion(RegionFromPath(path, dc.State().PolyFillMode, target.Clip().Box()), paint, dc.State().Rop2);
}

// A region given in logical units, in device pixels.
TRegion DeviceRegion(const TDeviceContext& dc, const TRegion& logical) {
  return logical.Transformed(dc.DeviceTransform());
}

// Device rectangle [l, r) x [t, b) of a logical rectangle, kept within a
// range where the edge arithmetic of the shapes cannot overflow.
RECT DeviceRect(const TDeviceContext& dc, double l, double t, double r, double b) {
  constexpr LONG kFar = 1 << 30;
  const POINT a = Device(dc, l, t);
  const POINT c = Device(dc, r, b);
  // Normalising keeps left <= right and top <= bottom when the mapping flips an axis, such as a
  // negative y scale.
  const RECT n = NormalizedRect(RECT{a.x, a.y, c.x, c.y});
  return RECT{std::clamp(n.left, -kFar, kFar), std::clamp(n.top, -kFar, kFar), std::clamp(n.right, -kFar, kFar),
              std::clamp(n.bottom, -kFar, kFar)};
}

// Rasterising back end for memory device contexts, created by CreateBitmapBackend.
class TBitmapBackend final : public TDcBackend {
 public:
  BOOL LineTo(TDeviceContext& dc, int x, int y) override {
    if (dc.State().InPath) return TRUE;
    TRasterTarget t(dc);
    // The line runs from the current position to (x, y); both ends are converted to device pixels.
    double x0 = dc.State().CurrentPosition.x, y0 = dc.State().CurrentPosition.y, x1 = x, y1 = y;
    dc.LogicalToDevice(x0, y0);
    dc.LogicalToDevice(x1, y1);
    // A line with a cosmetic pen is its one segment: no path is built for
    // it (a table page draws hundreds).
    const TPenInfo pen = PenOf(dc);
    // Returns TRUE even when nothing is drawn.
    if (pen.Null || !t.Ready()) return TRUE;
    if (pen.Cosmetic) {
      // A lone segment starts its dash pattern at 0.
      unsigned phase = 0;
      CosmeticSegment(dc, t, pen, TPathPoint{x0, y0, PT_MOVETO}, TPathPoint{x1, y1, PT_LINETO}, phase);
      return TRUE;
    }
    // A wide pen needs a path so StrokeWide can build its outline.
    TGdiPath p;
    p.MoveTo(x0, y0);
    p.LineTo(x1, y1);
    StrokeDevicePath(dc, t, p);
    return TRUE;
  }

  BOOL Rectangle(TDeviceContext& dc, int left, int top, int right, int bottom) override {
    if (dc.State().InPath) return TRUE;
    TRasterTarget t(dc);
    if (!t.Ready()) return TRUE;
    // Under GM_ADVANCED the rectangle includes its right and bottom edges, as the increments below
    // show.
    const bool advanced = dc.State().GraphicsMode == GM_ADVANCED;
    const XFORM m = dc.DeviceTransform();
    const bool axisAligned = m.eM12 == 0 && m.eM21 == 0;
    const TPenInfo pen = PenOf(dc);
    // A rotated or sheared transform cannot use the rectangle fills, so the shape goes through a
    // device path, filled, then stroked.
    if (!axisAligned) {
      const TGdiPath path = ToDevice(dc, RectanglePath(left, top, right, bottom, advanced));
      FillDevicePath(dc, t, path);
      StrokeDevicePath(dc, t, path);
      return TRUE;
    }
    RECT r = DeviceRect(dc, left, top, right, bottom);
    if (advanced) {
      // In advanced mode r grows by one, so Rectangle(0, 0, 10, 10) covers pixels 0 to 10 rather
      // than 0 to 9.
      ++r.right;
      ++r.bottom;
    }
    const TBrushPaint paint(dc, dc.State().Brush.get());
    const int rop2 = dc.State().Rop2;
    if (pen.Null) {
      // Without a pen the right and bottom edges stay out.
      t.FillRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, paint, rop2);
      return TRUE;
    }
    if (pen.Cosmetic) {
      // The interior stops one pixel inside each edge, and the frame runs along the outermost
      // pixels: for (0, 0, 10, 10) the fill covers 1 to 8 and the frame lies on 0 and 9.
      t.FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, paint, rop2);
      TGdiPath frame;
      frame.MoveTo(r.left, r.top);
      frame.LineTo(r.right - 1, r.top);
      frame.LineTo(r.right - 1, r.bottom - 1);
      frame.LineTo(r.left, r.bottom - 1);
      frame.CloseFigure();
      StrokeDevicePath(dc, t, frame);
      return TRUE;
    }
    // A wide pen is centred on the frame; PS_INSIDEFRAME keeps it inside.
    double inset = 0;
    // A 5-pixel PS_INSIDEFRAME pen gets an inset of 2, so its centred stroke on 2 covers pixels 0
    // to 4 and stays within the rectangle.
    if ((dc.State().Pen->Style & PS_STYLE_MASK) == PS_INSIDEFRAME) inset = std::floor(pen.Width / 2);
    // The interior is filled before the stroke, so the wide frame paints over the inner edge of
    // the fill.
    t.FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, paint, rop2);
    TGdiPath frame;
    frame.MoveTo(r.left + inset, r.top + inset);
    frame.LineTo(r.right - 1 - inset, r.top + inset);
    frame.LineTo(r.right - 1 - inset, r.bottom - 1 - inset);
    frame.LineTo(r.left + inset, r.bottom - 1 - inset);
    frame.CloseFigure();
    StrokeDevicePath(dc, t, frame);
    return TRUE;
  }

  BOOL RoundRect(TDeviceContext& dc, int left, int top, int right, int bottom, int width, int height) override {
    // Round rectangles and ellipses are filled and then stroked as closed logical paths.
    return Shape(dc, RoundRectPath(left, top, right, bottom, width, height, Advanced(dc)), true);
  }

  BOOL Ellipse(TDeviceContext& dc, int left, int top, int right, int bottom) override {
    return Shape(dc, EllipsePath(left, top, right, bottom, Advanced(dc)), true);
  }

  BOOL ArcShape(TDeviceContext& dc, TArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart,
                int xEnd, int yEnd) override {
    if (dc.State().InPath) return TRUE;
    // The context's arc direction decides which way the arc runs from the start radial to the end
    // radial.
    const bool ccw = dc.State().ArcDirection == AD_COUNTERCLOCKWISE;
    const TArcFigure figure = kind == TArcKind::Pie     ? TArcFigure::Pie
                              : kind == TArcKind::Chord ? TArcFigure::Chord
                                                        : TArcFigure::Arc;
    double sx = 0, sy = 0;
    // ArcPath also reports the arc's start point in logical units through sx and sy.
    TGdiPath arc = ArcPath(figure, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ccw, Advanced(dc), &sx, &sy);
    // ArcTo first strokes a line from the current position to the arc's start.
    if (kind == TArcKind::ArcTo) {
      TRasterTarget t(dc);
      TGdiPath line;
      double x0 = dc.State().CurrentPosition.x, y0 = dc.State().CurrentPosition.y, x1 = sx, y1 = sy;
      dc.LogicalToDevice(x0, y0);
      dc.LogicalToDevice(x1, y1);
      line.MoveTo(x0, y0);
      line.LineTo(x1, y1);
      StrokeDevicePath(dc, t, line);
    }
    // Only pies and chords are filled; Arc and ArcTo are stroked only.
    return Shape(dc, arc, figure != TArcFigure::Arc);
  }

  BOOL Polyline(TDeviceContext& dc, const POINT* points, int count) override {
    return Lines(dc, points, static_cast<std::size_t>(count), false);
  }

  BOOL PolylineTo(TDeviceContext& dc, const POINT* points, DWORD count) override {
    // PolylineTo starts its first segment at the current position.
    return Lines(dc, points, count, true);
  }

  BOOL Polygon(TDeviceContext& dc, const POINT* points, int count) override {
    if (dc.State().InPath) return TRUE;
    const INT n = count;
    // A single polygon is a PolyPolygon of one figure.
    return PolyPolygon(dc, points, &n, 1);
  }

  BOOL PolyPolygon(TDeviceContext& dc, const POINT* points, const INT* counts, int polygons) override {
    if (dc.State().InPath) return TRUE;
    TGdiPath path;
    std::size_t at = 0;
    // The polygons take their points from the shared array in order: counts {3, 4} use points 0 to
    // 2, then 3 to 6.
    for (int i = 0; i < polygons; ++i) {
      for (int k = 0; k < counts[i]; ++k) {
        double x = points[at + k].x, y = points[at + k].y;
        dc.LogicalToDevice(x, y);
        if (k == 0) {
          path.MoveTo(x, y);
        } else {
          path.LineTo(x, y);
        }
      }
      // Every polygon is closed, so its last point joins its first.
      path.CloseFigure();
      at += static_cast<std::size_t>(counts[i]);
    }
    TRasterTarget t(dc);
    // Fill first, then stroke, so the outline lies on top of the fill.
    FillDevicePath(dc, t, path);
    StrokeDevicePath(dc, t, path);
    return TRUE;
  }

  BOOL PolyPolyline(TDeviceContext& dc, const POINT* points, const DWORD* counts, DWORD polylines) override {
    std::size_t at = 0;
    for (DWORD i = 0; i < polylines; ++i) {
      // Each polyline is stroked on its own, so each restarts the dash pattern; Lines itself does
      // nothing while a path is recorded.
      Lines(dc, points + at, counts[i], false);
      at += counts[i];
    }
    return TRUE;
  }

  BOOL PolyBezier(TDeviceContext& dc, const POINT* points, DWORD count) override {
    // The first point is the start and the rest go in threes, so count 7 gives two curves.
    return Beziers(dc, points[0], points + 1, count - 1);
  }

  BOOL PolyBezierTo(TDeviceContext& dc, const POINT* points, DWORD count) override {
    // The curves start from the current position, and every point given is a control or end point.
    return Beziers(dc, dc.State().CurrentPosition, points, count);
  }

  // Returns CLR_INVALID when the target is not ready or the device pixel is outside the clip;
  // otherwise the colour read back from the bitmap after the write, not the colour passed in.
  COLORREF SetPixel(TDeviceContext& dc, int x, int y, COLORREF color) override {
    TRasterTarget t(dc);
    if (!t.Ready()) return CLR_INVALID;
    const POINT p = Device(dc, x, y);
    if (!t.Visible(p.x, p.y)) return CLR_INVALID;
    t.Bitmap().SetPixelColor(p.x, p.y, color & 0xFFFFFF);
    return t.Get(p.x, p.y);
  }

  BOOL FillPath(TDeviceContext& dc) override {
    TRasterTarget t(dc);
    // The recorded path is passed as it is, so it is taken to be in device pixels already.
    FillDevicePath(dc, t, dc.State().Path);
    return TRUE;
  }

  BOOL StrokePath(TDeviceContext& dc) override {
    TRasterTarget t(dc);
    StrokeDevicePath(dc, t, dc.State().Path);
    return TRUE;
  }

  BOOL StrokeAndFillPath(TDeviceContext& dc) override {
    TRasterTarget t(dc);
    TGdiPath closed = dc.State().Path;
    // Fill, then stroke, over the same copy of the recorded path, so the outline lies on top.
    FillDevicePath(dc, t, closed);
    StrokeDevicePath(dc, t, closed);
    return TRUE;
  }

  BOOL FillRgn(TDeviceContext& dc, const TRegion& region, HBRUSH, const TGdiBrush& brush) override {
    TRasterTarget t(dc);
    // The brush passed in is used, not the selected one, with R2_COPYPEN whatever the context's
    // ROP2.
    t.FillRegion(DeviceRegion(dc, region), TBrushPaint(dc, &brush), R2_COPYPEN);
    return TRUE;
  }

  BOOL FrameRgn(TDeviceContext& dc, const TRegion& region, HBRUSH, const TGdiBrush& brush, int width,
                int height) override {
    TRasterTarget t(dc);
    const TRegion device = DeviceRegion(dc, region);
    // The frame width and height are scaled to device pixels, at least one each.
    const LONG w = std::max(1, RoundToInt32(dc.LogicalToDeviceLengthX(width)));
    const LONG h = std::max(1, RoundToInt32(dc.LogicalToDeviceLengthY(height)));
    // The frame is what the region loses when shrunk by the frame size.
    TRegion inner = device;
    // The inner part is the intersection of the region with itself shifted by w and h both ways;
    // for a 10 x 10 square and w = h = 2 it is the 6 x 6 square from 2 to 8, leaving a 2-pixel
    // ring.
    for (const POINT d : {POINT{w, 0}, POINT{-w, 0}, POINT{0, h}, POINT{0, -h}}) {
      TRegion moved = device;
      moved.Offset(d.x, d.y);
      inner = TRegion::Combine(inner, moved, RGN_AND);
    }
    t.FillRegion(TRegion::Combine(device, inner, RGN_DIFF), TBrushPaint(dc, &brush), R2_COPYPEN);
    return TRUE;
  }

  BOOL PaintRgn(TDeviceContext& dc, const TRegion& region) override {
    TRasterTarget t(dc);
    // Unlike FillRgn, this uses the selected brush and the context's ROP2.
    t.FillRegion(DeviceRegion(dc, region), TBrushPaint(dc, dc.State().Brush.get()), dc.State().Rop2);
    return TRUE;
  }

  BOOL InvertRgn(TDeviceContext& dc, const TRegion& region) override {
    TRasterTarget t(dc);
    // R2_NOT inverts every destination pixel and ignores the paint, which is black only so there
    // is a paint to pass.
    t.FillRegion(DeviceRegion(dc, region), TBrushPaint::Solid(0), R2_NOT);
    return TRUE;
  }

  BOOL ExtTextOutW(TDeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx, bool) override {
    if (dc.State().InPath) return TRUE;
    TRasterTarget t(dc);
    if (!t.Ready()) return TRUE;
    // DrawText does the glyph drawing and the optional rectangle.
    DrawText(dc, t, x, y, options, rect, text, count, dx);
    return TRUE;
  }

  BOOL PatBlt(TDeviceContext& dc, int x, int y, int width, int height, DWORD rop) override {
    TRasterTarget t(dc);
    if (!t.Ready()) return TRUE;
    // The far corner is computed in double, so x + width cannot overflow an int.
    const RECT r = DeviceRect(dc, x, y, static_cast<double>(x) + width, static_cast<double>(y) + height);
    const TBrushPaint paint(dc, dc.State().Brush.get());
    // Rops that read the pattern do nothing with a null brush; others such as DSTINVERT still run.
    if (Rop3UsesPattern(rop) && paint.IsNull()) return TRUE;  // a null brush paints nothing
    // Plain fills take the region painter's fast path.
    if (rop == PATCOPY) {
      t.FillRect(r, paint, R2_COPYPEN);
      return TRUE;
    }
    if (rop == BLACKNESS || rop == WHITENESS) {
      t.FillRect(r, TBrushPaint::Solid(rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255)), R2_COPYPEN);
      return TRUE;
    }
    // Any other ROP3 is applied pixel by pixel over the visible part of the rectangle.
    const TRegion visible = TRegion::Combine(TRegion(r), t.Clip(), RGN_AND);
    for (const RECT& v : visible.Rects()) {
      for (LONG py = v.top; py < v.bottom; ++py) {
        for (LONG px = v.left; px < v.right; ++px) {
          COLORREF p = 0;
          // Where the brush yields no colour for a pixel, that pixel is left unchanged.
          if (Rop3UsesPattern(rop) && !paint.ColorAt(px, py, p)) continue;
          const COLORREF d = t.Get(px, py);
          // PatBlt has no source, so the source operand of the ROP3 is 0.
          t.Bitmap().SetPixelColor(px, py, ApplyRop3(rop, p, 0, d));
        }
      }
    }
    return TRUE;
  }

  BOOL BitBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
              DWORD rop) override {
    // Source and destination extents are equal, so the copy is one to one.
    return Blit(dc, x, y, width, height, source, xSrc, ySrc, width, height, rop, nullptr, nullptr);
  }

  BOOL StretchBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
                  int wSrc, int hSrc, DWORD rop) override {
    return Blit(dc, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, rop, nullptr, nullptr);
  }

  BOOL TransparentBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                      int ySrc, int wSrc, int hSrc, UINT transparent) override {
    // Only the RGB bytes of the key are compared, and the copy itself is SRCCOPY.
    const COLORREF key = transparent & 0xFFFFFF;
    return Blit(dc, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, SRCCOPY, &key, nullptr);
  }

  BOOL AlphaBlend(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
                  int wSrc, int hSrc, BLENDFUNCTION blend) override {
    // AlphaBlend is a SRCCOPY stretch with the blend function applied per pixel in StretchFrom.
    return Blit(dc, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, SRCCOPY, nullptr, &blend);
  }

  int StretchDIBits(TDeviceContext& dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                    const void* bits, std::size_t bitsSize, const BITMAPINFO* info, std::size_t infoSize, UINT usage,
                    DWORD rop) override {
    TRasterTarget t(dc);
    // A ROP that never reads the source runs as PatBlt and reports 1.
    if (!Rop3UsesSource(rop)) {
      PatBlt(dc, x, y, width, height, rop);
      return 1;
    }
    // The context's selected palette, if any, goes to the view along with `usage`.
    const std::vector<PALETTEENTRY>* palette = dc.State().Palette ? &dc.State().Palette->Entries : nullptr;
    const TDibView view(info, infoSize, bits, bitsSize, usage, palette);
    if (!view.Valid()) return 0;
    // An invalid DIB returns 0; when nothing can be drawn the scan-line count, |hSrc|, is still
    // returned.
    if (!t.Ready()) return hSrc < 0 ? -hSrc : hSrc;
    // Bottom-up DIBs count the source rectangle from their bottom row.
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    // Example: a bottom-up DIB 100 rows high with ySrc 10 and hSrc 20 reads view rows 70 to 89.
    const double top = bottomUp ? static_cast<double>(view.Height()) - ySrc - hSrc : ySrc;
    StretchFrom(dc, t, x, y, width, height, xSrc, top, wSrc, hSrc, rop, [&](LONG sx, LONG sy, BYTE bgra[4]) {
      // Source pixels outside the DIB leave the destination pixel unchanged.
      if (sx < 0 || sy < 0 || sx >= view.Width() || sy >= view.Height()) return false;
      view.PixelBgra(sx, sy, bgra);
      return true;
    });
    return std::abs(hSrc);
  }

  int SetDIBitsToDevice(TDeviceContext& dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                        UINT lines, const void* bits, std::size_t bitsSize, const BITMAPINFO* info,
                        std::size_t infoSize, UINT usage) override {
    TRasterTarget t(dc);
    // The block holds `lines` scan lines from `startScan`.
    std::vector<BYTE> header(std::max<std::size_t>(infoSize, 52));
    std::memcpy(header.data(), info, infoSize);
    BITMAPINFOHEADER part = info->bmiHeader;
    const bool bottomUp = part.biHeight > 0;
    const LONG fullHeight = bottomUp ? part.biHeight : -part.biHeight;
    part.biHeight = bottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
    std::memcpy(header.data(), &part, sizeof part);
    const std::vector<PALETTEENTRY>* palette = dc.State().Palette ? &dc.State().Palette->Entries : nullptr;
    const TDibView view(reinterpret_cast<const BITMAPINFO*>(header.data()), header.size(), bits, bitsSize, usage,
                        palette);
    if (!view.Valid()) return 0;
    if (!t.Ready()) return static_cast<int>(lines);
    // Width and height are capped at 2^20 pixels.
    const LONG w = static_cast<LONG>(std::min<DWORD>(width, 1u << 20));
    const LONG h = static_cast<LONG>(std::min<DWORD>(height, 1u << 20));
    const POINT origin = Device(dc, x, y);
    for (LONG j = 0; j < h; ++j) {
      // Scan lines count from the bottom for bottom-up DIBs.
      const long long scan = bottomUp ? static_cast<long long>(fullHeight) - 1 - (static_cast<long long>(ySrc) + j)
                                      : static_cast<long long>(ySrc) + j;
      const long long rel = scan - startScan;
      // Scan lines outside the supplied block are skipped.
      if (rel < 0 || rel >= static_cast<long long>(lines)) continue;
      const LONG row = bottomUp ? static_cast<LONG>(lines - 1 - rel) : static_cast<LONG>(rel);
      for (LONG i = 0; i < w; ++i) {
        const long long lx = static_cast<long long>(origin.x) + i, ly = static_cast<long long>(origin.y) + j;
        // Positions beyond the 32-bit range are skipped.
        if (lx > INT32_MAX || ly > INT32_MAX) continue;
        const LONG px = static_cast<LONG>(lx), py = static_cast<LONG>(ly);
        if (!t.Visible(px, py)) continue;
        const long long sx = static_cast<long long>(xSrc) + i;
        if (sx < 0 || sx >= view.Width()) continue;
        // The DIB's colour is written directly: no ROP, stretching or blending.
        t.Bitmap().SetPixelColor(px, py, view.Pixel(static_cast<LONG>(sx), row));
      }
    }
    return static_cast<int>(lines);
  }

  // TRIVERTEX colour channels hold 0 to 0xFF00, so dividing by 256 yields bytes 0 to 255; 0xFF00
  // gives 255.
  BOOL GradientFill(TDeviceContext& dc, const TRIVERTEX* v, ULONG, const void* mesh, ULONG meshCount,
                    ULONG mode) override {
    TRasterTarget t(dc);
    if (!t.Ready()) return TRUE;
    auto color = [](const TRIVERTEX& a, const TRIVERTEX& b, double f) {
      auto mix = [&](COLOR16 p, COLOR16 q) {
        // Linear mix from p to q by f, truncated to a byte.
        const double c = (p + (static_cast<double>(q) - p) * f) / 256.0;
        return static_cast<BYTE>(std::clamp(static_cast<int>(c), 0, 255));
      };
      return RGB(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
    };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
      const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
      for (ULONG i = 0; i < meshCount; ++i) {
        const TRIVERTEX& a = v[rects[i].UpperLeft];
        const TRIVERTEX& b = v[rects[i].LowerRight];
        const POINT pa = Device(dc, a.x, a.y), pb = Device(dc, b.x, b.y);
        const RECT r = NormalizedRect(RECT{pa.x, pa.y, pb.x, pb.y});
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        // Colours run from vertex a's side to vertex b's side.
        const bool reversed = horizontal ? pa.x > pb.x : pa.y > pb.y;
        const TRegion visible = TRegion::Combine(TRegion(r), t.Clip(), RGN_AND);
        for (const RECT& vr : visible.Rects()) {
          for (LONG py = vr.top; py < vr.bottom; ++py) {
            for (LONG px = vr.left; px < vr.right; ++px) {
              const double span = horizontal ? r.right - r.left : r.bottom - r.top;
              // The left or top column gets f = 0, a's colour; the last pixel of a span of 10 gets
              // 0.9.
              double f = span > 0 ? ((horizontal ? px - r.left : py - r.top)) / span : 0;
              if (reversed) f = 1 - f;
              t.Bitmap().SetPixelColor(px, py, color(a, b, f));
            }
          }
        }
      }
      return TRUE;
    }
    // Any mode other than the two rectangle modes is treated as a triangle mesh.
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      const TRIVERTEX* tv[3] = {&v[tris[i].Vertex1], &v[tris[i].Vertex2], &v[tris[i].Vertex3]};
      double px[3], py[3];
      TGdiPath path;
      for (int k = 0; k < 3; ++k) {
        px[k] = tv[k]->x;
        py[k] = tv[k]->y;
        dc.LogicalToDevice(px[k], py[k]);
        if (k == 0) {
          path.MoveTo(px[k], py[k]);
        } else {
          path.LineTo(px[k], py[k]);
        }
      }
      path.CloseFigure();
      // det is twice the signed area of the triangle; a zero-area triangle is skipped.
      const double det = (py[1] - py[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (py[0] - py[2]);
      if (det == 0) continue;
      // The triangle's pixels come from its ALTERNATE region, limited to the clip.
      const TRegion area = TRegion::Combine(RegionFromPath(path, ALTERNATE, t.Clip().Box()), t.Clip(), RGN_AND);
      for (const RECT& vr : area.Rects()) {
        for (LONG yy = vr.top; yy < vr.bottom; ++yy) {
          for (LONG xx = vr.left; xx < vr.right; ++xx) {
            // Barycentric weights of the pixel: w0 is 1 at vertex 0 and 0 on the opposite edge,
            // and the three sum to 1.
            const double w0 = ((py[1] - py[2]) * (xx - px[2]) + (px[2] - px[1]) * (yy - py[2])) / det;
            const double w1 = ((py[2] - py[0]) * (xx - px[2]) + (px[0] - px[2]) * (yy - py[2])) / det;
            const double w2 = 1 - w0 - w1;
            auto ch = [&](COLOR16 TRIVERTEX::*c) {
              // Each channel is the weighted mix of the three vertex colours, scaled from 0xFF00
              // to a byte.
              const double value = (w0 * (tv[0]->*c) + w1 * (tv[1]->*c) + w2 * (tv[2]->*c)) / 256.0;
              return static_cast<BYTE>(std::clamp(static_cast<int>(value), 0, 255));
            };
            t.Bitmap().SetPixelColor(xx, yy, RGB(ch(&TRIVERTEX::Red), ch(&TRIVERTEX::Green), ch(&TRIVERTEX::Blue)));
          }
        }
      }
    }
    return TRUE;
  }

 private:
  static bool Advanced(const TDeviceContext& dc) { return dc.State().GraphicsMode == GM_ADVANCED; }

  // Converts the logical path to device pixels, fills it when asked, then strokes it.
  BOOL Shape(TDeviceContext& dc, const TGdiPath& logical, bool fill) {
    if (dc.State().InPath) return TRUE;
    TRasterTarget t(dc);
    const TGdiPath path = ToDevice(dc, logical);
    if (fill) FillDevicePath(dc, t, path);
    StrokeDevicePath(dc, t, path);
    return TRUE;
  }

  // With `fromCurrent` the path starts at the current position and every point is a line end;
  // otherwise the first point only moves. No points and no current start give an empty path.
  BOOL Lines(TDeviceContext& dc, const POINT* points, std::size_t count, bool fromCurrent) {
    if (dc.State().InPath) return TRUE;
    TGdiPath path;
    if (fromCurrent) {
      double x = dc.State().CurrentPosition.x, y = dc.State().CurrentPosition.y;
      dc.LogicalToDevice(x, y);
      path.MoveTo(x, y);
    }
    for (std::size_t i = 0; i < count; ++i) {
      double x = points[i].x, y = points[i].y;
      dc.LogicalToDevice(x, y);
      if (i == 0 && !fromCurrent) {
        path.MoveTo(x, y);
      } else {
        path.LineTo(x, y);
      }
    }
    TRasterTarget t(dc);
    StrokeDevicePath(dc, t, path);
    return TRUE;
  }

  BOOL Beziers(TDeviceContext& dc, POINT start, const POINT* points, DWORD count) {
    if (dc.State().InPath) return TRUE;
    TGdiPath logical;
    logical.MoveTo(start.x, start.y);
    // Points go in threes; one or two left over are ignored, so count 5 draws one curve.
    for (DWORD i = 0; i + 2 < count; i += 3) {
      logical.BezierTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
    }
    TRasterTarget t(dc);
    StrokeDevicePath(dc, t, ToDevice(dc, logical));
    return TRUE;
  }

  // Copies a source rectangle (source device pixels from `fetch`) onto the
  // device rectangle of the logical (x, y, width, height), nearest pixel,
  // mirrored for negative extents.
  template <class Fetch>
  void StretchFrom(TDeviceContext& dc, TRasterTarget& t, int x, int y, int width, int height, double xSrc, double ySrc,
                   double wSrc, double hSrc, DWORD rop, Fetch fetch, const COLORREF* key = nullptr,
                   const BLENDFUNCTION* blend = nullptr) {
    double x0 = x, y0 = y, x1 = static_cast<double>(x) + width, y1 = static_cast<double>(y) + height;
    dc.LogicalToDevice(x0, y0);
    dc.LogicalToDevice(x1, y1);
    // The destination rectangle is normalised, while x0, y0 and the signed extents below keep the
    // direction for mirroring.
    const RECT dest = NormalizedRect(RECT{RoundToInt32(x0), RoundToInt32(y0), RoundToInt32(x1), RoundToInt32(y1)});
    const double dw = x1 - x0, dh = y1 - y0;
    // A zero-width or zero-height destination draws nothing.
    if (dw == 0 || dh == 0) return;
    const TBrushPaint paint(dc, dc.State().Brush.get());
    const TRegion visible = TRegion::Combine(TRegion(dest), t.Clip(), RGN_AND);
    // A plain copy into a 32-bit BI_RGB bitmap takes the raw four bytes of the source.
    const bool raw32 =
        rop == SRCCOPY && !key && !blend && t.Bitmap().BitCount() == 32 && t.Bitmap().Info.biCompression == BI_RGB;
    // Halftone averaging applies only when the source is larger than the destination on an axis,
    // and never with a colour key.
    const bool halftone = dc.State().StretchBltMode == HALFTONE && !key &&
                          (std::abs(wSrc) > std::abs(dw) + 1e-9 || std::abs(hSrc) > std::abs(dh) + 1e-9);
    for (const RECT& v : visible.Rects()) {
      for (LONG py = v.top; py < v.bottom; ++py) {
        // Pixel centres map back through the signed extents: dest y0 0 to y1 10 with hSrc 20 sends
        // py 3 to source row 7; with y0 10 and y1 0, py 0 maps to row 19, mirroring the copy.
        const double fy = (py + 0.5 - y0) / dh;
        const LONG sy = FloorToInt32(ySrc + fy * hSrc);
        for (LONG px = v.left; px < v.right; ++px) {
          const double fx = (px + 0.5 - x0) / dw;
          const LONG sx = FloorToInt32(xSrc + fx * wSrc);
          BYTE s[4];
          if (!fetch(sx, sy, s)) continue;
          if (halftone) {
            // HALFTONE shrinks by averaging the source pixels under the
            // destination pixel (at most 8 x 8 samples of them).
            const double sx0 = xSrc + (px - x0) / dw * wSrc, sx1 = xSrc + (px + 1 - x0) / dw * wSrc;
            const double sy0 = ySrc + (py - y0) / dh * hSrc, sy1 = ySrc + (py + 1 - y0) / dh * hSrc;
            // The samples per axis match the source pixels under one destination pixel, 1 to 8: a
            // 4 : 1 shrink takes 4 x 4 samples.
            const int nx = std::clamp(static_cast<int>(std::abs(sx1 - sx0)), 1, 8);
            const int ny = std::clamp(static_cast<int>(std::abs(sy1 - sy0)), 1, 8);
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int j = 0; j < ny; ++j) {
              for (int i = 0; i < nx; ++i) {
                BYTE q[4];
                const double qx = sx0 + (i + 0.5) * (sx1 - sx0) / nx, qy = sy0 + (j + 0.5) * (sy1 - sy0) / ny;
                if (!fetch(FloorToInt32(qx), FloorToInt32(qy), q)) continue;
                for (int k = 0; k < 4; ++k) sum[k] += q[k];
                ++n;
              }
            }
            if (n) {
              // Rounded average of the samples that fell inside the source; if none did, the
              // centre sample is kept.
              for (int k = 0; k < 4; ++k) s[k] = static_cast<BYTE>((sum[k] + n / 2) / n);
            }
          }
          const COLORREF sc = RGB(s[2], s[1], s[0]);
          // The key is compared with the possibly averaged source colour, and a match leaves the
          // destination as it is.
          if (key && sc == *key) continue;
          // Direct byte access is used only for 32-bit BI_RGB targets.
          BYTE* dst = (t.Bitmap().BitCount() == 32 && t.Bitmap().Info.biCompression == BI_RGB)
                          ? t.Bitmap().Row(py) + 4 * px
                          : nullptr;
          // Colour channels are composed and clamped; a 32-bit target also gets a composed alpha
          // byte, any other target just the colour.
          if (blend) {
            // dst = src * ca + dst * (1 - srcAlpha * ca), premultiplied source.
            const double ca = blend->SourceConstantAlpha / 255.0;
            const double sa = (blend->AlphaFormat & AC_SRC_ALPHA) ? s[3] / 255.0 : 1.0;
            const COLORREF dcol = t.Get(px, py);
            const BYTE d[3] = {GetBValue(dcol), GetGValue(dcol), GetRValue(dcol)};
            BYTE out[3];
            for (int k = 0; k < 3; ++k) {
              const double value = s[k] * ca + d[k] * (1.0 - sa * ca);
              out[k] = static_cast<BYTE>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
            }
            if (dst) {
              const double da = dst[3] / 255.0;
              // With source alpha 1, constant alpha 0.5 and an opaque destination, the result
              // alpha is 1.
              const double alpha = sa * ca + da * (1.0 - sa * ca);
              dst[0] = out[0], dst[1] = out[1], dst[2] = out[2];
              dst[3] = static_cast<BYTE>(std::clamp(static_cast<int>(std::lround(alpha * 255)), 0, 255));
            } else {
              t.Bitmap().SetPixelColor(px, py, RGB(out[2], out[1], out[0]));
            }
            continue;
          }
          // raw32 implies the 32-bit BI_RGB condition that set dst, so dst is not null here.
          if (raw32) {
            std::memcpy(dst, s, 4);  // keeps the alpha byte, as a copy between 32-bit DIBs does
            continue;
          }
          COLORREF p = 0;
          // A pattern pixel without a brush colour counts as 0.
          if (Rop3UsesPattern(rop) && !paint.ColorAt(px, py, p)) p = 0;
          // The general case applies the ROP3 to pattern, source and destination.
          t.Bitmap().SetPixelColor(px, py, ApplyRop3(rop, p, sc, t.Get(px, py)));
        }
      }
    }
  }

  BOOL Blit(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc, int ySrc,
            int wSrc, int hSrc, DWORD rop, const COLORREF* key, const BLENDFUNCTION* blend) {
    // Without a source context the call is a PatBlt of the destination.
    if (!source) return PatBlt(dc, x, y, width, height, rop);
    TRasterTarget t(dc);
    if (!t.Ready()) return TRUE;
    // The source must be a memory context with a bitmap selected; otherwise the blit fails.
    if (source->ObjectType() != OBJ_MEMDC || !source->State().Bitmap) return FALSE;
    const TGdiBitmap& sb = *source->State().Bitmap;
    double sx0 = xSrc, sy0 = ySrc, sx1 = static_cast<double>(xSrc) + wSrc, sy1 = static_cast<double>(ySrc) + hSrc;
    source->LogicalToDevice(sx0, sy0);
    // The source rectangle goes through the source context's own transform.
    source->LogicalToDevice(sx1, sy1);
    const TDibView view = TDibView::FromBitmap(sb);
    const bool monoSource = sb.BitCount() == 1;
    const bool monoDest = t.Bitmap().BitCount() == 1;
    const COLORREF textColor = dc.State().TextColor & 0xFFFFFF;
    const COLORREF bkColor = dc.State().BkColor & 0xFFFFFF;
    const COLORREF sourceBk = source->State().BkColor & 0xFFFFFF;
    StretchFrom(
        dc, t, x, y, width, height, sx0, sy0, sx1 - sx0, sy1 - sy0, rop,
        [&](LONG sx, LONG sy, BYTE bgra[4]) {
          if (sx < 0 || sy < 0 || sx >= view.Width() || sy >= view.Height()) return false;
          if (monoSource && !monoDest) {
            // Monochrome to colour: 0 bits in the text colour, 1 bits in the background.
            const COLORREF c = view.PixelIndex(sx, sy) ? bkColor : textColor;
            bgra[0] = GetBValue(c), bgra[1] = GetGValue(c), bgra[2] = GetRValue(c), bgra[3] = 0;
            return true;
          }
          view.PixelBgra(sx, sy, bgra);
          if (monoDest && !monoSource) {
            // Colour to monochrome: the source background colour becomes white.
            const bool white = RGB(bgra[2], bgra[1], bgra[0]) == sourceBk;
            bgra[0] = bgra[1] = bgra[2] = white ? 255 : 0;
          }
          return true;
        },
        key, blend);
    return TRUE;
  }
};

}  // namespace

// The backend for memory device contexts.
std::unique_ptr<TDcBackend> CreateBitmapBackend() { return std::make_unique<TBitmapBackend>(); }

}  // namespace tabrix
