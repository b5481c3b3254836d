/*
 * Computes number * numerator / denominator with a 64-bit product and halves rounded away from
 * zero; NegMulDiv negates that result without overflowing.
 */
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator) {
  if (denominator == 0) return -1;
  // Scaling by one (the common 100 %) is exact and needs no division.
  if (numerator == denominator) return number;
  std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  // |product| < 2^62 and |denominator| <= 2^31, so unsigned magnitudes are exact.
  std::uint64_t p = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
  std::uint64_t d = denominator < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(denominator))
                                    : static_cast<std::uint64_t>(denominator);
  std::uint64_t q = p / d;
  // Rounding works on the magnitude: 5 * 1 / 2 leaves remainder 1, and 1 * 2 >= 2 turns 2.5 into
  // 3, so -5 * 1 / 2 gives -3.
  if ((p % d) * 2 >= d) ++q;
  if (negative) {
    // A negative result may reach 2^31, which is INT32_MIN.
    if (q > 2147483648ULL) return -1;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(q));
  }
  if (q > 2147483647ULL) return -1;
  return static_cast<std::int32_t>(q);
}

std::int32_t NegMulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator) {
  const std::int32_t v = MulDiv(number, numerator, denominator);
  return v == INT32_MIN ? INT32_MAX : -v;
}

}  // namespace tabrix
