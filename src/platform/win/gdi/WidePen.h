#pragma once
// Wide (geometric) pens of the raster back end, stroked with cairo without
// antialiasing. The pen's colour is drawn as is: binary raster operations
// other than R2_COPYPEN apply to cosmetic lines and fills only.

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiPath.h"

namespace tabrix {

class TDeviceContext;
class TRasterTarget;

// Strokes `path` (device units, GDI's pixel-centre coordinates) with a pen
// of `width` device pixels and the PS_* `style` (end caps, joins, dashes).
void StrokeWide(TDeviceContext& dc, TRasterTarget& target, const TGdiPath& path, COLORREF color, double width,
                DWORD style);

}  // namespace tabrix
