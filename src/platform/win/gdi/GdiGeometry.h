#pragma once
// Shapes as paths: the one place that turns GDI's shape calls into figures,
// used both by the path bracket of a DC and by the raster back end.
//
// Shapes are built in logical units and then mapped to device units through
// the DC's transform (an affine map keeps Bézier curves exact). GDI's model:
// an integer device coordinate is the centre of a pixel; shape boxes exclude
// their right and bottom edges in GM_COMPATIBLE.

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiPath.h"
#include "platform/win/gdi/GdiRegion.h"

namespace tabrix {

class TDeviceContext;

// Closed figures in logical units. `inclusive` keeps the right and bottom
// edges (GM_ADVANCED); otherwise they move in by one unit.
TGdiPath RectanglePath(int left, int top, int right, int bottom, bool inclusive);
TGdiPath EllipsePath(int left, int top, int right, int bottom, bool inclusive);
TGdiPath RoundRectPath(int left, int top, int right, int bottom, int width, int height, bool inclusive);
// Arc, Pie, Chord and ArcTo figures. `counterClockwise`: AD_COUNTERCLOCKWISE.
// For ArcTo, `start` receives the arc's first point (the DC draws a line to
// it from the current position first).
enum class TArcFigure { Arc, Pie, Chord };
TGdiPath ArcPath(TArcFigure figure, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                 int yEnd, bool counterClockwise, bool inclusive, double* startX = nullptr, double* startY = nullptr,
                 double* endX = nullptr, double* endY = nullptr);

// `path` mapped point by point with the DC's logical-to-device transform.
TGdiPath ToDevice(const TDeviceContext& dc, const TGdiPath& logical);
// The pixels inside a device-space path by GDI's rule: a pixel is inside when
// its centre (its integer coordinate) is, with left and top edges in and
// right and bottom edges out. `polyFillMode`: ALTERNATE or WINDING. Only the
// rows and columns inside `limit` are computed (the pixels a caller can
// use), so that far-away coordinates cost nothing.
TRegion RegionFromPath(const TGdiPath& device, int polyFillMode, const RECT& limit);

}  // namespace tabrix
