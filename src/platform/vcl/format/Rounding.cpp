#include "platform/vcl/format/Rounding.h"

#include <cmath>

namespace tabrix {

namespace {
// 2^63 is exactly representable; every double below it fits an int64.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPow52 = 4503599627370496.0;
}  // namespace

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff > 0.5) return floor + 1.0;
  if (diff < 0.5) return floor;
  // A tie: go to the even neighbour.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::int64_t TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kTwoPow63) return INT64_MAX;
  if (value <= -kTwoPow63) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

std::int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kTwoPow31) return INT32_MAX;
  if (value <= -kTwoPow31 - 1.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int64_t Round(double value) { return TruncToInt64(RoundHalfEven(value)); }

std::int64_t Trunc(double value) { return TruncToInt64(value); }

std::int32_t RoundHalfEvenToInt32(double value) {
  // Every coordinate of a printed page passes here. Below 2^52 in magnitude,
  // adding 2^52 leaves no fraction bits, so the sum is rounded to the nearest
  // integer with ties to even (the default rounding mode, which nothing here
  // changes); taking 2^52 away again is exact.
  const double magnitude = std::fabs(value);
  if (magnitude < kTwoPow52) {
    const double rounded = (magnitude + kTwoPow52) - kTwoPow52;
    return TruncToInt32(value < 0 ? -rounded : rounded);
  }
  return TruncToInt32(RoundHalfEven(value));
}

double Int(double value) {
  if (!std::isfinite(value)) return value;
  return std::trunc(value);
}

double Frac(double value) {
  if (!std::isfinite(value)) return std::nan("");
  return value - std::trunc(value);
}

}  // namespace tabrix
