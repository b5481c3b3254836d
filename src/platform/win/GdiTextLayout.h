#pragma once
// The advance rule shared by text measuring, ExtTextOutW and DrawTextW.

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

class TRealizedFont;

// GetTextExtentPoint32W of single characters, one after another, on a DC
// whose state does not change meanwhile (a text being laid out measures
// every character on its own): the DC and its realised font are looked up
// once instead of per character. The sizes are exactly those of
// GetTextExtentPoint32W(dc, &c, 1, &size). Valid while the DC lives and its
// font, mapping and text spacing stay as they were.
class TCharExtents {
 public:
  explicit TCharExtents(HDC dc);
  // False, `size` untouched, for an invalid DC (as GetTextExtentPoint32W).
  bool Measure(WCHAR c, SIZE& size) const;

 private:
  const TDeviceContext* FDC = nullptr;
  const TRealizedFont* FFont = nullptr;
  LONG FHeight = 0;
};

}  // namespace tabrix
