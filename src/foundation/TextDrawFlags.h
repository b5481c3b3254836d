#pragma once
// The flag byte and the alignments every text-layout call of the foundation
// takes, and the orientation code that ties a layout to the font made for it.

#include <cstdint>

namespace tabrix {

// One byte of flags; combine with |.
using TTextDrawFlags = std::uint8_t;
// Text turned by 90 degrees counter-clockwise; the extent a layout answers
// then has width and height exchanged.
constexpr TTextDrawFlags tdfVertical = 1;
// Drawn clipped to the layout rectangle (ETO_CLIPPED).
constexpr TTextDrawFlags tdfClip = 2;
// The layout rectangle filled with the background colour (ETO_OPAQUE).
constexpr TTextDrawFlags tdfOpaque = 4;
// Laid out and measured; nothing is drawn.
constexpr TTextDrawFlags tdfMeasureOnly = 8;
// Each line drawn with the per-character advances of the layout.
constexpr TTextDrawFlags tdfCharAdvances = 16;
// Text turned by a further 180 degrees.
constexpr TTextDrawFlags tdfOpposite = 32;
// Rich text drawn wholly in the DC's text colour, its colour runs set
// aside: a look whose background would hide them (a marked or selected
// cell) stays readable.
constexpr TTextDrawFlags tdfOneColour = 64;

// Values are stored with every cell: keep them.
enum THorzAlignment : std::uint8_t { alHorzLeft = 0, alHorzRight = 1, alHorzCenter = 2, alHorzWidth = 3 };
enum TVertAlignment : std::uint8_t { alVertTop = 0, alVertBottom = 1, alVertCenter = 2 };

// Orientation code of a font request: 0 normal, 1 vertical (90 degrees
// counter-clockwise), 2 opposite (180), 3 vertical and opposite (270). A
// font made for code c has escapement and orientation c x 900.
constexpr int DrawFlagsToOrientation(TTextDrawFlags flags) {
  const bool vertical = (flags & tdfVertical) != 0;
  const bool opposite = (flags & tdfOpposite) != 0;
  return vertical ? (opposite ? 3 : 1) : (opposite ? 2 : 0);
}

}  // namespace tabrix
