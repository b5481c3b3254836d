/*
 * Turns GDI shape calls into path figures in logical units, maps paths to device units, and fills
 * a device path into a region of pixel rows. Every shape first orders its corners through Box,
 * which also pulls the right and bottom edges in by one unit unless `inclusive` is set. Curves are
 * cubic Béziers: four kappa quarters for a full ellipse, or arcs that AppendArc cuts into pieces
 * of at most 90 degrees. RegionFromPath then scans the flattened path one row at a time under the
 * ALTERNATE or WINDING rule.
 */
#include "platform/win/gdi/GdiGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/base/Numeric.h"
#include "platform/win/gdi/DeviceContext.h"

namespace tabrix {

namespace {

constexpr double kPi = std::numbers::pi;
// Control distance of a cubic Bézier for a quarter ellipse.
constexpr double kKappa = 0.5522847498307936;

struct TBox {
  double l, t, r, b;
};

// Swapped corners are reordered, so Box(10, 0, 0, 10, …) equals Box(0, 0, 10, 10, …). Without
// `inclusive` the far edges move in by one but never past the near edge: Box(0, 0, 10, 1, false)
// gives r = 9 and b = 0, a flat box rather than an inverted one.
TBox Box(int left, int top, int right, int bottom, bool inclusive) {
  TBox box{static_cast<double>(std::min(left, right)), static_cast<double>(std::min(top, bottom)),
           static_cast<double>(std::max(left, right)), static_cast<double>(std::max(top, bottom))};
  if (!inclusive) {
    box.r = std::max(box.l, box.r - 1);
    box.b = std::max(box.t, box.b - 1);
  }
  return box;
}

// Appends an elliptic arc (centre cx, cy; radii rx, ry; math angles in
// radians, y up) as Béziers of at most 90 degrees.
void AppendArc(TGdiPath& path, double cx, double cy, double rx, double ry, double a0, double sweep, bool move) {
  // Angles use y up, so the sine is subtracted from cy to reach GDI's y-down space: angle pi/2 is
  // the top of the ellipse.
  auto pt = [&](double a, double& x, double& y) {
    x = cx + rx * std::cos(a);
    y = cy - ry * std::sin(a);
  };
  double x, y;
  pt(a0, x, y);
  // With `move` false the arc joins the current figure by a line to its first point; RoundRectPath
  // relies on this so that its corners are linked by the straight sides.
  if (move) {
    path.MoveTo(x, y);
  } else {
    path.LineTo(x, y);
  }
  // Quarter turns rounded up, with a small tolerance so that a sweep of exactly pi/2 with rounding
  // error still gives one segment; a full turn gives 4, and a zero sweep still gives 1.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / segments;
  // The Bézier handle length for a step: 90 degrees gives 4/3 * tan(pi/8), the same value as
  // kKappa. A negative step makes k negative, so the handles turn round for clockwise sweeps.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = a0;
  for (int i = 0; i < segments; ++i) {
    const double b = a + step;
    const double c0 = std::cos(a), s0 = std::sin(a), c1 = std::cos(b), s1 = std::sin(b);
    const double x1 = cx + rx * (c0 - k * s0), y1 = cy - ry * (s0 + k * c0);
    const double x2 = cx + rx * (c1 + k * s1), y2 = cy - ry * (s1 - k * c1);
    const double x3 = cx + rx * c1, y3 = cy - ry * s1;
    path.BezierTo(x1, y1, x2, y2, x3, y3);
    a = b;
  }
}

}  // namespace

TGdiPath RectanglePath(int left, int top, int right, int bottom, bool inclusive) {
  const TBox b = Box(left, top, right, bottom, inclusive);
  TGdiPath p;
  p.MoveTo(b.l, b.t);
  p.LineTo(b.r, b.t);
  p.LineTo(b.r, b.b);
  p.LineTo(b.l, b.b);
  p.CloseFigure();
  return p;
}

// Starts at the rightmost point and goes up over the top, down the left side, across the bottom
// and back, each quarter a Bézier with handles kKappa of the radius from the axis points.
TGdiPath EllipsePath(int left, int top, int right, int bottom, bool inclusive) {
  const TBox b = Box(left, top, right, bottom, inclusive);
  const double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
  const double rx = (b.r - b.l) / 2, ry = (b.b - b.t) / 2;
  TGdiPath p;
  p.MoveTo(b.r, cy);
  p.BezierTo(b.r, cy - ry * kKappa, cx + rx * kKappa, b.t, cx, b.t);
  p.BezierTo(cx - rx * kKappa, b.t, b.l, cy - ry * kKappa, b.l, cy);
  p.BezierTo(b.l, cy + ry * kKappa, cx - rx * kKappa, b.b, cx, b.b);
  p.BezierTo(cx + rx * kKappa, b.b, b.r, cy + ry * kKappa, b.r, cy);
  p.CloseFigure();
  return p;
}

TGdiPath RoundRectPath(int left, int top, int right, int bottom, int width, int height, bool inclusive) {
  const TBox b = Box(left, top, right, bottom, inclusive);
  // Radii are half the given corner size, clamped to half the box, so an oversized width makes the
  // short side fully round; negative sizes count by magnitude. A zero size or a box flat on one
  // axis gives a radius of 0 and falls back to the plain rectangle.
  const double rx = std::min(std::abs(width) / 2.0, (b.r - b.l) / 2);
  const double ry = std::min(std::abs(height) / 2.0, (b.b - b.t) / 2);
  if (rx <= 0 || ry <= 0) return RectanglePath(left, top, right, bottom, inclusive);
  TGdiPath p;
  // Each AppendArc draws a line along a straight side and then its quarter, going top-right,
  // top-left, bottom-left, bottom-right; CloseFigure draws the last stretch of the right side.
  p.MoveTo(b.r, b.t + ry);
  AppendArc(p, b.r - rx, b.t + ry, rx, ry, 0, kPi / 2, false);
  AppendArc(p, b.l + rx, b.t + ry, rx, ry, kPi / 2, kPi / 2, false);
  AppendArc(p, b.l + rx, b.b - ry, rx, ry, kPi, kPi / 2, false);
  AppendArc(p, b.r - rx, b.b - ry, rx, ry, 3 * kPi / 2, kPi / 2, false);
  p.CloseFigure();
  return p;
}

TGdiPath ArcPath(TArcFigure figure, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                 int yEnd, bool counterClockwise, bool inclusive, double* startX, double* startY, double* endX,
                 double* endY) {
  const TBox b = Box(left, top, right, bottom, inclusive);
  const double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
  const double rx = (b.r - b.l) / 2, ry = (b.b - b.t) / 2;
  // Angles of the radials through the two points, on the ellipse's own scale.
  auto angle = [&](double x, double y) {
    // Offsets are divided by the radii so the angle is taken on the ellipse's own unit circle; a
    // zero radius or a point at the centre gives angle 0 instead of a division by zero.
    const double dx = rx > 0 ? (x - cx) / rx : 0;
    const double dy = ry > 0 ? (cy - y) / ry : 0;
    return (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
  };
  const double a0 = angle(xStart, yStart);
  const double a1 = angle(xEnd, yEnd);
  // For a0 = 0 and a1 = pi/2, counter-clockwise the sweep is pi/2; clockwise it is -pi/2, raised
  // to 3pi/2 by the loop and then negated to -3pi/2.
  double sweep = counterClockwise ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-12) sweep += 2 * kPi;  // equal radials make a whole ellipse
  if (!counterClockwise) sweep = -sweep;
  TGdiPath p;
  AppendArc(p, cx, cy, rx, ry, a0, sweep, true);
  // The reported ends lie on the ellipse at the arc's angles; the given radial points only choose
  // those angles.
  if (startX) *startX = cx + rx * std::cos(a0);
  if (startY) *startY = cy - ry * std::sin(a0);
  if (endX) *endX = cx + rx * std::cos(a0 + sweep);
  if (endY) *endY = cy - ry * std::sin(a0 + sweep);
  // Pie draws a line to the centre and closes, Chord closes straight across between the arc's
  // ends, and Arc stays an open figure.
  if (figure == TArcFigure::Pie) {
    p.LineTo(cx, cy);
    p.CloseFigure();
  } else if (figure == TArcFigure::Chord) {
    p.CloseFigure();
  }
  return p;
}

// A move or line point maps alone, while a Bézier point takes the next two with it as one curve; a
// close flag on the last point of a line or curve is carried over through CloseFigure.
TGdiPath ToDevice(const TDeviceContext& dc, const TGdiPath& logical) {
  TGdiPath out;
  const auto& pts = logical.Points();
  std::size_t i = 0;
  while (i < pts.size()) {
    const TPathPoint& p = pts[i];
    double x = p.x, y = p.y;
    dc.LogicalToDevice(x, y);
    const BYTE kind = p.type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      out.MoveTo(x, y);
      ++i;
    } else if (kind == PT_LINETO) {
      out.LineTo(x, y);
      if (p.type & PT_CLOSEFIGURE) out.CloseFigure();
      ++i;
    } else if (i + 2 < pts.size()) {
      double x2 = pts[i + 1].x, y2 = pts[i + 1].y, x3 = pts[i + 2].x, y3 = pts[i + 2].y;
      dc.LogicalToDevice(x2, y2);
      dc.LogicalToDevice(x3, y3);
      out.BezierTo(x, y, x2, y2, x3, y3);
      if (pts[i + 2].type & PT_CLOSEFIGURE) out.CloseFigure();
      i += 3;
    } else {
      break;
    }
  }
  return out;
}

// Works on the flattened path, treating every point as a line end, and turns each segment into an
// edge stored top to bottom, with dir +1 when the path runs down and -1 when it runs up.
TRegion RegionFromPath(const TGdiPath& device, int polyFillMode, const RECT& limit) {
  const TGdiPath flat = device.Flattened();
  struct TEdge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<TEdge> edges;
  double minY = 0, maxY = 0;
  bool any = false;
  const auto& pts = flat.Points();
  std::size_t figureStart = 0;
  auto addEdge = [&](const TPathPoint& a, const TPathPoint& b) {
    // Horizontal segments never meet a row under the half-open test below, and segments with
    // non-finite ends are dropped; if nothing is left, `any` stays false and the region is empty.
    if (a.y == b.y) return;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    if (a.y < b.y) {
      edges.push_back(TEdge{a.x, a.y, b.x, b.y, 1});
    } else {
      edges.push_back(TEdge{b.x, b.y, a.x, a.y, -1});
    }
    const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    if (!any) {
      minY = lo, maxY = hi, any = true;
    } else {
      minY = std::min(minY, lo), maxY = std::max(maxY, hi);
    }
  };
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if ((pts[i].type & ~PT_CLOSEFIGURE) == PT_MOVETO) {
      // Every figure is filled closed.
      if (i > figureStart) addEdge(pts[i - 1], pts[figureStart]);
      figureStart = i;
      continue;
    }
    addEdge(pts[i - 1], pts[i]);
  }
  // The last figure has no following move, so its closing edge is added here; a lone move point
  // adds nothing.
  if (pts.size() > figureStart + 1) addEdge(pts.back(), pts[figureStart]);
  if (!any) return TRegion();

  // Rows whose centre lies in [minY, maxY), inside the limit.
  const int y0 = std::max(CeilToInt32(minY), limit.top);
  // Rows are the integers y with minY <= y < maxY: edges from y 0.5 to 3.5 cover rows 1, 2 and 3.
  const int y1 = std::min(CeilToInt32(maxY), limit.bottom);
  std::vector<RECT> rects;
  std::vector<std::pair<double, int>> cross;
  for (int y = y0; y < y1; ++y) {
    cross.clear();
    for (const TEdge& e : edges) {
      // Half-open in y, so where two edges meet at a vertex only one of them counts on that row.
      if (y < e.y0 || y >= e.y1) continue;
      const double x = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      cross.emplace_back(x, e.dir);
    }
    std::sort(cross.begin(), cross.end());
    int winding = 0;
    for (std::size_t k = 0; k + 1 < cross.size(); ++k) {
      // ALTERNATE counts crossings and tests parity; WINDING sums directions and fills where the
      // sum is non-zero. Two nested figures drawn the same way give 2 inside the inner one: filled
      // under WINDING, a hole under ALTERNATE.
      winding += polyFillMode == WINDING ? cross[k].second : 1;
      const bool inside = polyFillMode == WINDING ? winding != 0 : (winding & 1) != 0;
      if (!inside) continue;
      // Pixels with centres in [crossing, next crossing) are inside: a span from 1.2 to 4.0 gives
      // columns 2 and 3.
      const int xa = std::max(CeilToInt32(cross[k].first), limit.left);
      const int xb = std::min(CeilToInt32(cross[k + 1].first), limit.right);
      if (xb > xa) rects.push_back(RECT{xa, y, xb, y + 1});
    }
  }
  return TRegion::FromRects(rects.data(), rects.size());
}

}  // namespace tabrix
