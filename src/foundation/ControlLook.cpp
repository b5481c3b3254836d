/*
 * Keeps the process's single control look in a function-local static made on the first call, and
 * scales values by that look's font ratio.
 */
#include "foundation/ControlLook.h"

#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

TControlLook& ControlLook() {
  static TControlLook look;
  return look;
}

std::int32_t ScaleByFontRatio(std::int32_t v) {
  const TControlLook& look = ControlLook();
  if (look.FontRatioNumerator == look.FontRatioDenominator) return v;
  return MulDiv(v, look.FontRatioNumerator, look.FontRatioDenominator);
}

}  // namespace tabrix
