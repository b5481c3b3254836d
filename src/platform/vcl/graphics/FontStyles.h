#pragma once
// The class library's font style set (bold, italic, underline, strike-out).

#include <cstdint>

#include "platform/base/Set.h"

namespace tabrix {

enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

// A set of font styles; Bits() is its stored byte (1 bold, 2 italic,
// 4 underline, 8 strike-out).
using TFontStyles = TSet<TFontStyle, 4>;

}  // namespace tabrix
