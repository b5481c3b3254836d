#include "platform/win/gdi/WidePen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/win/gdi/CairoTarget.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/RasterOps.h"

namespace tabrix {

namespace {

// cairo holds coordinates in 24.8 fixed point: no farther from the origin
// than this.
constexpr double kCairoReach = 1 << 23;

// The widest line worth stroking over `path` on `target`. cairo's round
// joins and caps take vertices in proportion to the square root of the
// radius, so a width read from a file (billions of pixels) could ask for
// gigabytes. A pen four times as wide as the extent of the path and the
// surface together already covers every pixel of the surface a wider one
// covers (with any ends and joins but bevelled joins of spikes sharper than
// about 30 degrees), so the width is held to that. The extent counts a
// path only as far as cairo reaches: one placed far beyond by a world
// transform read from a file would let the width grow without bound.
double CoveringWidth(const TGdiPath& path, TRasterTarget& target, double width) {
  double left = 0, top = 0;
  double right = target.Bitmap().Width(), bottom = target.Bitmap().Height();
  for (const TPathPoint& p : path.Points()) {
    left = std::min(left, std::max(p.x, -kCairoReach));
    top = std::min(top, std::max(p.y, -kCairoReach));
    right = std::max(right, std::min(p.x, kCairoReach));
    bottom = std::max(bottom, std::min(p.y, kCairoReach));
  }
  const double extent = std::hypot(right - left, bottom - top) + 1;
  return std::min(width, 4 * extent);
}

}  // namespace

void StrokeWide(TDeviceContext& dc, TRasterTarget& target, const TGdiPath& path, COLORREF color, double width,
                DWORD style) {
  TCairoTarget cairo(target);
  cairo_t* cr = cairo.Context();
  if (!cr) return;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_set_line_width(cr, CoveringWidth(path, target, width));
  const TGdiPen* pen = dc.State().Pen.get();
  const bool extended = pen && pen->Extended;
  switch (extended ? style & PS_ENDCAP_MASK : PS_ENDCAP_ROUND) {
    case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
    default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  }
  switch (extended ? style & PS_JOIN_MASK : PS_JOIN_ROUND) {
    case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case PS_JOIN_MITER:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, dc.State().MiterLimit);
      break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  if (extended) {
    // Geometric dashes scale with the pen width.
    std::vector<double> dashes;
    switch (style & PS_STYLE_MASK) {
      case PS_DASH: dashes = {3 * width, width}; break;
      case PS_DOT: dashes = {width, width}; break;
      case PS_DASHDOT: dashes = {3 * width, width, width, width}; break;
      case PS_DASHDOTDOT: dashes = {3 * width, width, width, width, width, width}; break;
      case PS_USERSTYLE:
        for (DWORD d : pen->StyleEntries) dashes.push_back(static_cast<double>(d) * dc.LogicalToDeviceLengthX(1.0));
        break;
      default: break;
    }
    bool any = false;
    for (double d : dashes) any = any || d > 0;
    if (any) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  }
  // GDI's integer coordinates are pixel centres; cairo's pixel centres are at +0.5.
  const auto& pts = path.Points();
  std::size_t i = 0;
  while (i < pts.size()) {
    const BYTE kind = pts[i].type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      cairo_move_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
      ++i;
    } else if (kind == PT_LINETO) {
      cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
      if (pts[i].type & PT_CLOSEFIGURE) cairo_close_path(cr);
      ++i;
    } else if (i + 2 < pts.size()) {
      cairo_curve_to(cr, pts[i].x + 0.5, pts[i].y + 0.5, pts[i + 1].x + 0.5, pts[i + 1].y + 0.5, pts[i + 2].x + 0.5,
                     pts[i + 2].y + 0.5);
      if (pts[i + 2].type & PT_CLOSEFIGURE) cairo_close_path(cr);
      i += 3;
    } else {
      break;
    }
  }
  cairo_stroke(cr);
}

}  // namespace tabrix
