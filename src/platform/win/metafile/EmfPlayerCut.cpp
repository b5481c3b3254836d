// The player's cutting of shapes to a raster target's surface (see
// EmfPlayer.h): what lies outside the surface and a margin is not handed to
// the rasteriser, whose cost grows with a shape's size.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/metafile/EmfPlayer.h"

namespace tabrix {
namespace {

// Pixels around the surface that shapes keep, so that pens, end caps and
// the rounding of cut points back to logical units stay out of sight.
constexpr double kCutMargin = 64.0;
// Curves, text, gradients and pictures reaching further beyond the surface
// than this are not drawn.
constexpr double kMaxOverhang = 4096.0;

struct TPt {
  double x, y;
};

int Clamp(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

TPt Map(const XFORM& m, double x, double y) {
  return {x * m.eM11 + y * m.eM21 + m.eDx, x * m.eM12 + y * m.eM22 + m.eDy};
}

// Liang-Barsky: the part of a->b inside `w`; false when none is.
bool CutSegment(TPt& a, TPt& b, const RECT& w) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - w.left, w.right - a.x, a.y - w.top, w.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const TPt start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  b = end;
  return true;
}

// Sutherland-Hodgman: the polygon cut to the rectangle `w`.
std::vector<TPt> CutPolygon(std::vector<TPt> poly, const RECT& w) {
  auto pass = [&](auto inside, auto cross) {
    std::vector<TPt> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const TPt& cur = poly[i];
      const TPt& prev = poly[(i + poly.size() - 1) % poly.size()];
      const bool ci = inside(cur), pi = inside(prev);
      if (ci) {
        if (!pi) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (pi) {
        out.push_back(cross(prev, cur));
      }
    }
    poly = std::move(out);
  };
  auto atX = [](double x) {
    return [x](const TPt& a, const TPt& b) { return TPt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](double y) {
    return [y](const TPt& a, const TPt& b) { return TPt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  pass([&](const TPt& p) { return p.x >= w.left; }, atX(w.left));
  if (!poly.empty()) pass([&](const TPt& p) { return p.x <= w.right; }, atX(w.right));
  if (!poly.empty()) pass([&](const TPt& p) { return p.y >= w.top; }, atY(w.top));
  if (!poly.empty()) pass([&](const TPt& p) { return p.y <= w.bottom; }, atY(w.bottom));
  return poly;
}

}  // namespace

bool TEmfPlayer::Cutting() const {
  if (!FRaster || !FActive) return false;
  TDeviceContext* ctx = DeviceContextFromHandle(FDc);
  return ctx && !ctx->State().InPath;  // a path takes every point as it is
}

RECT TEmfPlayer::Window() const {
  // One logical unit may span many pixels, and a cut point is rounded to a
  // whole unit: the margin grows with the scale and the pen.
  double scale = std::max({std::abs(double{FFull.eM11}), std::abs(double{FFull.eM12}), std::abs(double{FFull.eM21}),
                           std::abs(double{FFull.eM22})});
  double pen = 0;
  if (TDeviceContext* ctx = DeviceContextFromHandle(FDc); ctx && ctx->State().Pen)
    pen = ctx->State().Pen->Width * scale;
  const double m = kCutMargin + 2 * scale + std::min(pen, kMaxOverhang);
  return RECT{Clamp(FSurface.left - m), Clamp(FSurface.top - m), Clamp(FSurface.right + m), Clamp(FSurface.bottom + m)};
}

RECT TEmfPlayer::DeviceBox(const POINT* points, std::size_t count) const {
  double l = 0, t = 0, r = 0, b = 0;
  for (std::size_t i = 0; i < count; ++i) {
    TPt p = Map(FFull, points[i].x, points[i].y);
    if (i == 0) {
      l = r = p.x;
      t = b = p.y;
    }
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    t = std::min(t, p.y);
    b = std::max(b, p.y);
  }
  return RECT{Clamp(std::floor(l)), Clamp(std::floor(t)), Clamp(std::ceil(r)), Clamp(std::ceil(b))};
}

TEmfPlayer::TFit TEmfPlayer::Fit(const RECT& box) const {
  const RECT w = Window();
  if (box.right < w.left || box.left > w.right || box.bottom < w.top || box.top > w.bottom) return TFit::Outside;
  if (box.left >= w.left && box.right <= w.right && box.top >= w.top && box.bottom <= w.bottom) return TFit::Inside;
  return TFit::Beyond;
}

bool TEmfPlayer::TooFar(const RECT& box) const {
  if (!FRaster || !FActive) return false;
  return box.left < FSurface.left - kMaxOverhang || box.top < FSurface.top - kMaxOverhang ||
         box.right > FSurface.right + kMaxOverhang || box.bottom > FSurface.bottom + kMaxOverhang;
}

bool TEmfPlayer::TooFar(const POINT* points, std::size_t count) const {
  return Cutting() && count && TooFar(DeviceBox(points, count));
}

POINT TEmfPlayer::ToLogical(double x, double y) const {
  const double det = double{FFull.eM11} * FFull.eM22 - double{FFull.eM12} * FFull.eM21;
  if (det == 0) return POINT{Clamp(x), Clamp(y)};
  const double dx = x - FFull.eDx, dy = y - FFull.eDy;
  return POINT{Clamp(std::lround((dx * FFull.eM22 - dy * FFull.eM21) / det)),
               Clamp(std::lround((dy * FFull.eM11 - dx * FFull.eM12) / det))};
}

RECT TEmfPlayer::CutRect(const RECT& r) const {
  if (!Cutting()) return r;
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  const RECT box = DeviceBox(corners, 2);
  switch (Fit(box)) {
    case TFit::Inside: return r;
    case TFit::Outside: return RECT{r.left, r.top, r.left, r.top};
    case TFit::Beyond: break;
  }
  const RECT w = Window();
  const RECT cut{std::max(box.left, w.left), std::max(box.top, w.top), std::min(box.right, w.right),
                 std::min(box.bottom, w.bottom)};
  const POINT a = ToLogical(cut.left, cut.top), b = ToLogical(cut.right, cut.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void TEmfPlayer::Line(int x, int y) {
  POINT from;
  if (!Cutting() || !GetCurrentPositionEx(FDc, &from)) {
    LineTo(FDc, x, y);
    return;
  }
  POINT ends[2] = {from, POINT{x, y}};
  const TFit fit = Fit(DeviceBox(ends, 2));
  if (fit == TFit::Inside) {
    LineTo(FDc, x, y);
    return;
  }
  TPt a = Map(FFull, from.x, from.y), b = Map(FFull, x, y);
  if (fit == TFit::Beyond && CutSegment(a, b, Window())) {
    const POINT s = ToLogical(a.x, a.y), e = ToLogical(b.x, b.y);
    MoveToEx(FDc, s.x, s.y, nullptr);
    LineTo(FDc, e.x, e.y);
  }
  MoveToEx(FDc, x, y, nullptr);  // the position a line leaves, drawn or not
}

void TEmfPlayer::Lines(const std::vector<POINT>& points) {
  if (points.empty()) return;
  if (!Cutting() || Fit(DeviceBox(points.data(), points.size())) == TFit::Inside) {
    Polyline(FDc, points.data(), static_cast<int>(points.size()));
    return;
  }
  // Polyline leaves the current position alone; the cut pieces do not.
  POINT keep;
  GetCurrentPositionEx(FDc, &keep);
  const RECT w = Window();
  for (std::size_t i = 1; i < points.size(); ++i) {
    TPt a = Map(FFull, points[i - 1].x, points[i - 1].y), b = Map(FFull, points[i].x, points[i].y);
    if (!CutSegment(a, b, w)) continue;
    const POINT piece[2] = {ToLogical(a.x, a.y), ToLogical(b.x, b.y)};
    Polyline(FDc, piece, 2);
  }
  MoveToEx(FDc, keep.x, keep.y, nullptr);
}

void TEmfPlayer::Polygons(const std::vector<POINT>& points, const std::vector<INT>& counts) {
  if (points.empty() || counts.empty()) return;
  if (!Cutting() || Fit(DeviceBox(points.data(), points.size())) == TFit::Inside) {
    if (counts.size() == 1)
      Polygon(FDc, points.data(), counts[0]);
    else
      PolyPolygon(FDc, points.data(), counts.data(), static_cast<int>(counts.size()));
    return;
  }
  // Each polygon cut to the window: inside it, both fill rules see the same
  // crossings as before, and the new edges lie outside the surface.
  const RECT w = Window();
  std::vector<POINT> outPoints;
  std::vector<INT> outCounts;
  std::size_t at = 0;
  for (INT c : counts) {
    if (c <= 0 || at + static_cast<std::size_t>(c) > points.size()) break;
    std::vector<TPt> poly;
    poly.reserve(static_cast<std::size_t>(c));
    for (INT i = 0; i < c; ++i) poly.push_back(Map(FFull, points[at + i].x, points[at + i].y));
    at += static_cast<std::size_t>(c);
    std::vector<TPt> cut = CutPolygon(std::move(poly), w);
    if (cut.size() < 3) continue;
    for (const TPt& p : cut) outPoints.push_back(ToLogical(p.x, p.y));
    outCounts.push_back(static_cast<INT>(cut.size()));
  }
  if (outCounts.empty()) return;
  if (outCounts.size() == 1)
    Polygon(FDc, outPoints.data(), outCounts[0]);
  else
    PolyPolygon(FDc, outPoints.data(), outCounts.data(), static_cast<int>(outCounts.size()));
}

}  // namespace tabrix
