#pragma once
// The two-colour gradient fill of the image menus and the edit buttons.

#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// Fills `rect` with a two-colour gradient through GradientFill: mode 0 from
// left (startColor) to right (endColor), mode 1 from top to bottom. System
// colours are resolved. With SolidGradientFill (ControlLook.h) set the fill
// is endColor throughout. A failed fill is not reported.
void FillGradientRect(HDC dc, TColor startColor, TColor endColor, const TRect& rect, Byte mode);

}  // namespace tabrix
