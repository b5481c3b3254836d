#pragma once
// The look of the edit buttons, check glyphs and menus: one record per
// process, set and read on the main thread only. The field values below are
// the ones the program starts with.

#include <cstdint>

namespace tabrix {

struct TControlLook {
  // Which of the two drawing styles edit buttons, check glyphs and image
  // menus use.
  std::uint8_t LookStyle = 1;
  // The ratio ScaleByFontRatio applies; the image menus read it when they
  // start.
  std::int32_t FontRatioNumerator = 13;
  std::int32_t FontRatioDenominator = 13;
  // Set while a popup menu or a drop-down list is open.
  bool PopupActive = false;
  // The flat look: FillGradientRect paints its end colour instead of a
  // gradient.
  bool SolidGradientFill = false;
};

// The process's look.
TControlLook& ControlLook();

// Puts back, when it goes, the look that was in force when it was made;
// made with a look, it sets that one for its lifetime.
class TControlLookScope {
 public:
  TControlLookScope() : FSaved(ControlLook()) {}
  explicit TControlLookScope(const TControlLook& look) : FSaved(ControlLook()) { ControlLook() = look; }
  ~TControlLookScope() { ControlLook() = FSaved; }
  TControlLookScope(const TControlLookScope&) = delete;
  TControlLookScope& operator=(const TControlLookScope&) = delete;

 private:
  TControlLook FSaved;
};

// `v` scaled by FontRatioNumerator / FontRatioDenominator (MulDiv rounding,
// so -1 for a zero denominator); `v` itself when the two are equal.
std::int32_t ScaleByFontRatio(std::int32_t v);

}  // namespace tabrix
