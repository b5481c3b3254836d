#pragma once
// Complex-script text for the page canvas: FriBidi finds the right-to-left
// runs and their visual order, HarfBuzz shapes each run with the face's own
// tables (contextual forms, ligatures, marks). The canvas writes the glyphs;
// this file knows the face and the text only.
//
// A text is cut into items: runs of one script at one embedding level
// (characters of no script of their own join their neighbours). Only a text
// with an item of a complex script or a right-to-left item, or with a
// combining mark (which the face's tables put on its letter), is shaped; any
// other text is left to the canvas's character-by-character road.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfFontSource.h"

namespace tabrix {

struct TPdfShapedGlyph {
  std::uint16_t Glyph = 0;
  // The characters the glyph shows: UTF-16 units [Cluster, Cluster +
  // ClusterLength) of the text. Every glyph of a cluster names it whole.
  std::uint32_t Cluster = 0;
  std::uint32_t ClusterLength = 0;
  // In font units: the shaped advance and offset from the pen (y up), and
  // the glyph's own advance in the face's metrics.
  std::int32_t Advance = 0;
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  std::int32_t NominalAdvance = 0;
};

struct TPdfShapedItem {
  std::size_t Start = 0;  // UTF-16 units of the text
  std::size_t Length = 0;
  bool RightToLeft = false;
  // False when the face has no glyph for some character of the item: the
  // item is then written character by character, where the document's
  // fallback face can stand in (ShapeItemWith).
  bool Shaped = false;
  // For an item not shaped: the first character the face has no glyph for.
  char32_t Lacking = 0;
  std::vector<TPdfShapedGlyph> Glyphs;  // left to right
};

struct TPdfShapedText {
  int UnitsPerEm = 1000;
  std::vector<TPdfShapedItem> Items;  // visual order, left to right
  // Sum of the shaped advances, in font units; items not shaped count 0.
  std::int64_t ShapedAdvance() const;
};

// Shapes `text` (without a terminating zero) with `face`; `rightToLeft`
// makes the paragraph's base direction right-to-left. Answers false, with
// `out` empty, when the text needs no shaping (no complex or right-to-left
// item, no combining mark) or the face's tables cannot be read.
// `marksOnly` (complex scripts are not shaped): only the marks of a text
// of simple left-to-right items are placed on their letters; the letters
// keep their own glyphs and advances, neither kerned nor joined in
// ligatures, as the character-by-character road sets them. A text with a
// complex or right-to-left item is then not shaped at all.
bool ShapeText(TPdfFontFace& face, std::u16string_view text, bool rightToLeft, TPdfShapedText& out,
               bool marksOnly = false);

// Shapes `item` of `text` (see ShapeText) again with `face`, the face that
// stands in for the characters the first one lacks: the item keeps its
// place and direction and gets the face's glyphs, `unitsPerEm` the face's
// units. False, with the item left not shaped, when this face lacks a
// glyph of the item too or its tables cannot be read.
bool ShapeItemWith(TPdfFontFace& face, std::u16string_view text, TPdfShapedItem& item, int& unitsPerEm,
                   bool marksOnly = false);

// Whether `text` has an item of a complex script or a right-to-left one,
// which ShapeText sets at its shaped advances rather than its characters'.
bool HasComplexItem(std::u16string_view text, bool rightToLeft);

// Whether `text` holds a nonspacing combining mark (an accent, a vowel
// point): such text is shaped whether or not the document shapes complex
// scripts, so that its marks stand on their letters.
bool HasCombiningMark(std::u16string_view text);

// The UTF-16 units from `i` that make one character: 2 for a surrogate
// pair, else 1.
std::size_t CharUnits(std::u16string_view text, std::size_t i);

// The item's characters of `text` from left to right: those of a
// right-to-left item reversed (surrogate pairs kept whole) and mirrored
// where Unicode gives a mirror (brackets).
std::u16string VisualCharacters(std::u16string_view text, const TPdfShapedItem& item);

// The replacement text a copy of the item takes: its characters as
// VisualCharacters gives them. Readers copy a line from left to right and
// turn each stretch of characters that are not left-to-right letters or
// digits around, so direction marks keep marks and blanks with their own
// run: a right-to-left item whose left end is not a right-to-left letter (a
// vowel sign, a blank) starts with a right-to-left mark, one in a
// left-to-right line ends with a left-to-right mark, and a left-to-right
// item (digits, Latin words) in a right-to-left line starts with a
// right-to-left mark.
std::u16string ReplacementText(std::u16string_view text, const TPdfShapedItem& item, bool rightToLeftLine);

}  // namespace tabrix
