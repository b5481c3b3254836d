#pragma once
// ExtTextOutW on the raster back end: background, glyphs (cairo, grey
// antialiasing, at GDI's whole-pixel positions), underline and strike-out.

#include "platform/win/WinTypes.h"

namespace tabrix {

class TDeviceContext;
class TRasterTarget;

// Arguments as the back end receives them (see DcBackend.h): `dx` holds the
// logical advances (pairs with ETO_PDY).
void DrawText(TDeviceContext& dc, TRasterTarget& target, int x, int y, UINT options, const RECT* rect,
              const WCHAR* text, UINT count, const INT* dx);

}  // namespace tabrix
