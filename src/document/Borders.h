#pragma once
// TBorders: the four border sides of a cell (left, right, top, bottom, the
// order of olLeft..olBottom). Documents store the sides as 48 raw bytes, so
// the record keeps the platform's pen style, colour and a width of 0 to 3.

#include <array>
#include <cstdint>

#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/GraphicsObjects.h"

namespace tabrix {

// Eight bytes, as every cell holds four: the style (psSolid..psAlternate)
// and the width (0..3, as every setter clamps it) share a word.
struct TBorderRec {
  TColor Color = 0;
  TPenStyle Style : 8 = psSolid;
  std::int32_t Width : 8 = 1;
  friend bool operator==(const TBorderRec&, const TBorderRec&) = default;
};

using TBorderArray = std::array<TBorderRec, 4>;

// The style of one side as a single choice, as the border editors offer it.
enum TBorderStyle : std::uint8_t { bsSolid1, bsDot1, bsDash1, bsSolid2, bsSolid3, bsOther };

constexpr std::int32_t kMaxBorderWidth = 3;

// The text inset of a side (0 left, 1 right, 2 top, 3 bottom) drawn with
// `width` (1..3; other widths inset nothing): how far text stays from the
// cell's edge so that a thick line does not cover it. Right and bottom
// insets are negative (they move the edge inwards).
std::int32_t BorderTextInset(int side, std::int32_t width);

// A value: it knows no cell. A cell's own sides change through the cell
// (TCell::SetBorderStyle, SetBorderColor), which tells it ncChanged.
struct TBorders {
  TBorderArray Info{};

  // Side `index` (0..3; others ignored); width clamped to 0..3. No notification.
  void SetBorder(int index, TPenStyle style, int width, TColor color);
  void SetAll(TPenStyle style, int width, TColor color);
  // The four sides, each width clamped. No notification.
  void SetInfo(const TBorderArray& info);
  // `index` clamped to 0..3.
  TBorderStyle GetStyle(int index) const;
  // Side 0..3 takes the pen style and width of `style` (bsOther changes
  // nothing). No notification.
  void SetStyle(int index, TBorderStyle style);
  // 0 for an index outside 0..3.
  TColor GetColor(int index) const;
  // Stores ColorToRGB(color); other indexes are ignored. No notification.
  void SetColor(int index, TColor color);
  // Every side solid, width 1, colour 0.
  bool IsStandart() const;
};

}  // namespace tabrix
