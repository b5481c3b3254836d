/*
 * Records a path as a list of points tagged as moves, line ends or Bézier points, with a close
 * flag on the last point of a closed figure. FFigureOpen says whether a figure is in progress:
 * LineTo and BezierTo start one at the last point when none is, and CloseFigure ends it. Flattened
 * rebuilds the path through the same calls, so the copy keeps these rules, while Bounds only scans
 * the stored points.
 */
#include "platform/win/gdi/GdiPath.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numeric.h"

namespace tabrix {

void TGdiPath::MoveTo(double x, double y) {
  // A move right after a move replaces it, as consecutive moves leave no figure.
  if (!FPoints.empty() && FPoints.back().type == PT_MOVETO) {
    FPoints.back().x = x;
    FPoints.back().y = y;
  } else {
    FPoints.push_back(TPathPoint{x, y, PT_MOVETO});
  }
  FFigureOpen = true;
}

void TGdiPath::LineTo(double x, double y) {
  if (!FFigureOpen) {
    // With no point yet, the figure starts at the target itself, so the first segment has zero
    // length; otherwise it starts where the last figure ended, a closed one included.
    const double sx = FPoints.empty() ? x : FPoints.back().x;
    const double sy = FPoints.empty() ? y : FPoints.back().y;
    FPoints.push_back(TPathPoint{sx, sy, PT_MOVETO});
    FFigureOpen = true;
  }
  FPoints.push_back(TPathPoint{x, y, PT_LINETO});
}

void TGdiPath::BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!FFigureOpen) {
    // As in LineTo, except that an empty path starts at the first control point.
    const double sx = FPoints.empty() ? x1 : FPoints.back().x;
    const double sy = FPoints.empty() ? y1 : FPoints.back().y;
    FPoints.push_back(TPathPoint{sx, sy, PT_MOVETO});
    FFigureOpen = true;
  }
  FPoints.push_back(TPathPoint{x1, y1, PT_BEZIERTO});
  FPoints.push_back(TPathPoint{x2, y2, PT_BEZIERTO});
  FPoints.push_back(TPathPoint{x3, y3, PT_BEZIERTO});
}

void TGdiPath::CloseFigure() {
  if (!FFigureOpen || FPoints.empty()) return;
  // A lone move has no segment to close, so it is not flagged, yet the figure still counts as
  // closed.
  if (FPoints.back().type != PT_MOVETO) FPoints.back().type |= PT_CLOSEFIGURE;
  FFigureOpen = false;
}

bool TGdiPath::HasOpenFigure() const { return FFigureOpen && !FPoints.empty(); }

TGdiPath TGdiPath::Flattened(double tolerance) const {
  TGdiPath out;
  double cx = 0, cy = 0;
  std::size_t i = 0;
  while (i < FPoints.size()) {
    const TPathPoint& p = FPoints[i];
    // The close flag is masked off so that a closed line end or curve end is still recognised by
    // its kind.
    const BYTE kind = p.type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      out.MoveTo(p.x, p.y);
      cx = p.x;
      cy = p.y;
      ++i;
    } else if (kind == PT_LINETO) {
      out.LineTo(p.x, p.y);
      cx = p.x;
      cy = p.y;
      if (p.type & PT_CLOSEFIGURE) out.CloseFigure();
      ++i;
    } else if (i + 2 < FPoints.size()) {
      const TPathPoint& p1 = FPoints[i];
      const TPathPoint& p2 = FPoints[i + 1];
      const TPathPoint& p3 = FPoints[i + 2];
      // Enough segments that the chord error stays below the tolerance.
      const double len = std::hypot(p1.x - cx, p1.y - cy) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                         std::hypot(p3.x - p2.x, p3.y - p2.y);
      // Bounded while still a double: a curve reaching far out (or to a
      // non-finite point) asks for more steps than an int holds.
      const double wanted = std::ceil(std::sqrt(len / std::max(tolerance, 0.01)));
      // Example: a control polygon 100 units long at tolerance 0.25 gives ceil(sqrt(400)) = 20
      // steps; a NaN length fails both comparisons and gives 1 step.
      const int steps = wanted > 256 ? 256 : wanted >= 1 ? static_cast<int>(wanted) : 1;
      for (int s = 1; s <= steps; ++s) {
        // t runs from 1/steps up to 1, where u is 0 and the last segment ends exactly on p3.
        const double t = static_cast<double>(s) / steps;
        const double u = 1 - t;
        const double x = u * u * u * cx + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
        const double y = u * u * u * cy + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
        out.LineTo(x, y);
      }
      cx = p3.x;
      cy = p3.y;
      if (p3.type & PT_CLOSEFIGURE) out.CloseFigure();
      i += 3;
    } else {
      break;  // an incomplete curve at the end is dropped
    }
  }
  // The open state comes from this path, so segments added to the flattened copy continue or start
  // figures as they would here.
  out.FFigureOpen = FFigureOpen;
  return out;
}

RECT TGdiPath::Bounds() const {
  if (FPoints.empty()) return RECT{};
  double minX = FPoints[0].x, maxX = minX, minY = FPoints[0].y, maxY = minY;
  for (const TPathPoint& p : FPoints) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return RECT{FloorToInt32(minX), FloorToInt32(minY), CeilToInt32(maxX), CeilToInt32(maxY)};
}

}  // namespace tabrix
