#pragma once
// Look switches of the edit buttons, check glyphs and menus: process-wide,
// set and read on the main thread only. The values below are the ones the
// program starts with.

#include <cstdint>

namespace tabrix {

// Which of the two drawing styles edit buttons, check glyphs and image menus
// use.
inline std::uint8_t LookStyle = 1;
// The ratio ScaleByFontRatio applies; the image menus read it when they
// start.
inline std::int32_t FontRatioNumerator = 13;
inline std::int32_t FontRatioDenominator = 13;
// Set while a popup menu or a drop-down list is open.
inline bool PopupActive = false;
// The flat look: FillGradientRect paints its end colour instead of a
// gradient.
inline bool SolidGradientFill = false;

// `v` scaled by FontRatioNumerator / FontRatioDenominator (MulDiv rounding,
// so -1 for a zero denominator); `v` itself when the two are equal.
std::int32_t ScaleByFontRatio(std::int32_t v);

}  // namespace tabrix
