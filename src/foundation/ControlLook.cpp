#include "foundation/ControlLook.h"

#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

std::int32_t ScaleByFontRatio(std::int32_t v) {
  if (FontRatioNumerator == FontRatioDenominator) return v;
  return MulDiv(v, FontRatioNumerator, FontRatioDenominator);
}

}  // namespace tabrix
