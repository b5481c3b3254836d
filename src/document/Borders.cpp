/*
 * Keeps the four sides of a cell's border as raw pen records. Every setter rejects a side index
 * outside 0..3 and clamps widths to 0..3. GetStyle and SetStyle map a side's pen style and width
 * to and from the single border choice, and BorderTextInset looks the text offset up in a fixed
 * table by side and width.
 */
#include "document/Borders.h"

#include <algorithm>

namespace tabrix {

namespace {

// The side IsStandart compares every side against: the same solid, width 1, colour 0 that a new
// cell's constructor sets through SetAll.
constexpr TBorderRec kStandardSide{.Color = 0, .Style = psSolid, .Width = 1};

// Text insets by side and width 1..3: a thick line grows inwards.
constexpr std::int32_t kTextInsets[4][3] = {
    {0, 1, 2},    // left
    {0, -1, -2},  // right
    {0, 1, 2},    // top
    {0, -1, -2},  // bottom
};

bool ValidSide(int index) { return index >= 0 && index <= 3; }

}  // namespace

std::int32_t BorderTextInset(int side, std::int32_t width) {
  // Width 0 or above 3 returns 0 before the table is indexed; for example side 1 (right) with
  // width 3 reads kTextInsets[1][2], which is -2.
  if (!ValidSide(side) || width < 1 || width > kMaxBorderWidth) return 0;
  return kTextInsets[side][width - 1];
}

void TBorders::SetBorder(int index, TPenStyle style, int width, TColor color) {
  if (!ValidSide(index)) return;
  TBorderRec& side = Info[static_cast<std::size_t>(index)];
  side.Style = style;
  // For example, a width of 5 is stored as 3 and -1 as 0.
  side.Width = std::clamp(width, 0, kMaxBorderWidth);
  side.Color = color;
}

void TBorders::SetAll(TPenStyle style, int width, TColor color) {
  for (int i = 0; i < 4; ++i) SetBorder(i, style, width, color);
}

void TBorders::SetInfo(const TBorderArray& info) {
  Info = info;
  for (TBorderRec& side : Info) side.Width = std::clamp(side.Width, 0, kMaxBorderWidth);
}

TBorderStyle TBorders::GetStyle(int index) const {
  // Unlike the setters, an out-of-range index is clamped, not ignored: index 7 reads the bottom
  // side.
  const TBorderRec& side = Info[static_cast<std::size_t>(std::clamp(index, 0, 3))];
  // Width 1 with any other pen style, and width 0 of any style, fall through to bsOther.
  if (side.Width == 1) {
    if (side.Style == psSolid) return bsSolid1;
    if (side.Style == psDot) return bsDot1;
    if (side.Style == psDash) return bsDash1;
  }
  if (side.Style == psSolid && side.Width == 2) return bsSolid2;
  if (side.Style == psSolid && side.Width == 3) return bsSolid3;
  return bsOther;
}

void TBorders::SetStyle(int index, TBorderStyle style) {
  if (!ValidSide(index)) return;
  TBorderRec& side = Info[static_cast<std::size_t>(index)];
  switch (style) {
    case bsSolid1:
      side.Style = psSolid;
      side.Width = 1;
      break;
    case bsDot1:
      side.Style = psDot;
      side.Width = 1;
      break;
    case bsDash1:
      side.Style = psDash;
      side.Width = 1;
      break;
    case bsSolid2:
      side.Style = psSolid;
      side.Width = 2;
      break;
    case bsSolid3:
      side.Style = psSolid;
      side.Width = 3;
      break;
    case bsOther: break;
  }
}

TColor TBorders::GetColor(int index) const {
  return ValidSide(index) ? Info[static_cast<std::size_t>(index)].Color : 0;
}

void TBorders::SetColor(int index, TColor color) {
  if (!ValidSide(index)) return;
  // The colour goes through ColorToRGB before it is stored.
  Info[static_cast<std::size_t>(index)].Color = static_cast<TColor>(ColorToRGB(color));
}

bool TBorders::IsStandart() const {
  return std::all_of(Info.begin(), Info.end(), [](const TBorderRec& s) { return s == kStandardSide; });
}

}  // namespace tabrix
