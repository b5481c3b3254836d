#pragma once
// Number texts after a picture format, as documents carry them in their
// masks: FormatFloat for doubles, FormatCurr for four-decimal fixed-point
// amounts. Separators come from the regional settings, never from the C
// library's locale.
//
// A format has up to three sections separated by ";" (outside quotes): for
// positive values, negative values and zero. A missing or empty negative or
// zero section falls back to the positive one; a negative value formatted
// with the positive section gets a leading "-", one formatted with its own
// section does not. A value that rounds to zero at the section's decimals
// counts as zero (zero section when there is one, never "-0"). Sections past
// the third are ignored. An empty format, or an empty positive section,
// gives the general text (FloatToStr, CurrToStr).
//
// Inside a section:
//   0      digit, always shown (leading and trailing zeros)
//   #      digit, shown only when significant
//   .      the first one: the decimal separator, shown when decimals follow
//   ,      anywhere: group the integer digits with the thousands separator
//   E+ E-  scientific notation (e+ e- too); the "0"s after it give the least
//          exponent digits (at most 4); "+" always shows the exponent's sign,
//          "-" only a negative one
//   '..' ".."  quoted literal text
// Every other character is literal. Integer digits beyond the placeholders
// are shown at the first one; a "#" left of the first integer "0" is
// optional, every placeholder from that "0" on is mandatory; decimals after
// the last decimal "0" are dropped when they are zero. Digits are rounded
// half away from zero.

#include <cstdint>
#include <string_view>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/FormatSettings.h"

namespace tabrix {

// Significant digits a double contributes before its decimals are rounded:
// the digits a double holds reliably, so that 0.285 at two decimals is 0,29
// and not its binary neighbour's 0,28.
inline constexpr int kFormatFloatPrecision = 15;

UnicodeString FormatFloat(std::u16string_view format, double value, const TFormatSettings& settings = FormatSettings());

// `amount` counts ten-thousandths (the class library's Currency): 12345
// is 1.2345. Formatting is exact on those digits.
UnicodeString FormatCurr(std::u16string_view format, std::int64_t amount,
                         const TFormatSettings& settings = FormatSettings());

// A double as ten-thousandths, rounded half to even; NaN gives 0 and values
// beyond the range clamp to it.
std::int64_t DoubleToCurrency(double value);

}  // namespace tabrix
