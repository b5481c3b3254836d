#pragma once
// The advance rule shared by text measuring, ExtTextOutW and DrawTextW
// (for the GDI text code only).

#include <cstddef>
#include <vector>

#include "platform/win/WinTypes.h"

namespace tabrix {

class TDeviceContext;

// Advances of `count` UTF-16 units (or glyph indexes) in the DC's logical
// units: the selected font's whole-pixel advances summed in device pixels
// and mapped back at each character boundary (so rounding never drifts),
// plus the character extra and the justification of break characters.
std::vector<int> LogicalAdvances(const TDeviceContext& dc, const WCHAR* text, std::size_t count, bool glyphIndexes);

}  // namespace tabrix
