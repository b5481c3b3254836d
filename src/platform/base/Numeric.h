#pragma once
// Defined integer conversions and saturating arithmetic. Coordinates and
// sizes can come from files and transforms, so NaN and huge values must not
// reach an integer cast or overflow an addition: NaN becomes 0 and values
// beyond the 32-bit range clamp.

#include <cmath>
#include <cstdint>

namespace tabrix {

// A 64-bit integer clamped to the 32-bit range.
constexpr std::int32_t ClampInt64ToInt32(std::int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
}
// Toward zero, clamped.
inline std::int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}
// Halves away from zero, as the platform rounds coordinates.
inline std::int32_t RoundToInt32(double v) { return ClampToInt32(std::isnan(v) ? 0 : std::round(v)); }
inline std::int32_t FloorToInt32(double v) { return ClampToInt32(std::isnan(v) ? 0 : std::floor(v)); }
inline std::int32_t CeilToInt32(double v) { return ClampToInt32(std::isnan(v) ? 0 : std::ceil(v)); }
// a + b clamped to the 32-bit range.
constexpr std::int32_t SatAdd(std::int32_t a, std::int64_t b) {
  return ClampInt64ToInt32(static_cast<std::int64_t>(a) + b);
}
// a + b with the platform's 32-bit wrap-around (rectangle helpers).
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace tabrix
