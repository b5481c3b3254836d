#pragma once
// TGdiPath: the path of a device context, in device coordinates.
//
// The device context builds it while a BeginPath/EndPath bracket is open from
// every drawing call (lines, curves, shapes, text outlines are left out), and
// the back ends fill, stroke or clip with it. Points keep fractions: the page
// and world transforms are applied when a point is added.

#include <vector>

#include "platform/win/WinTypes.h"

namespace tabrix {

struct TPathPoint {
  double x = 0;
  double y = 0;
  BYTE type = PT_MOVETO;  // PT_MOVETO, PT_LINETO or PT_BEZIERTO, | PT_CLOSEFIGURE
};

class TGdiPath {
 public:
  const std::vector<TPathPoint>& Points() const { return FPoints; }
  bool IsEmpty() const { return FPoints.empty(); }
  void Clear() { FPoints.clear(); }

  void MoveTo(double x, double y);
  // Starts a figure at the last point when none is open.
  void LineTo(double x, double y);
  void BezierTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void CloseFigure();
  // True when the last figure is open (has points and is not closed).
  bool HasOpenFigure() const;

  // The path with every Bézier replaced by line segments (FlattenPath).
  TGdiPath Flattened(double tolerance = 0.25) const;
  // Smallest rectangle holding every point (control points included),
  // rounded outwards; all zero when empty.
  RECT Bounds() const;

 private:
  std::vector<TPathPoint> FPoints;
  bool FFigureOpen = false;
};

}  // namespace tabrix
