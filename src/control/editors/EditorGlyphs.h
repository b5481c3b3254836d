#pragma once
// The pictures of the editors' glyph image lists, drawn here as text: one
// string per pixel row, one character per pixel. Kept in the program so that
// start-up never depends on a file.
//
// Characters: '.' transparent (made of clOlive, the lists' mask colour),
// '#' black, 'R' red, 'B' blue, 'G' grey.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/vcl/graphics/Colors.h"

namespace tabrix::editor_glyphs {

// A picture of `Rows` rows.
template <std::size_t Rows>
using TGlyphPicture = std::array<std::string_view, Rows>;

// The colour of a picture character (clOlive for anything unknown, which is
// transparent).
TColor GlyphPixelColor(char c);

// The 13 check glyphs, 7 x 7, in the order of their glyph indexes.
extern const std::array<TGlyphPicture<7>, 13> kCheckGlyphs;
// The 13 glyphs of the date picker, 9 x 6: the months I to XII and the
// today mark.
extern const std::array<TGlyphPicture<6>, 13> kRomanMonthGlyphs;
// The 4 button glyphs, 11 x 10: calendar, drop-down arrow, up, down.
extern const std::array<TGlyphPicture<10>, 4> kButtonGlyphs;

}  // namespace tabrix::editor_glyphs
