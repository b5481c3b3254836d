#include "platform/vcl/format/FloatDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tabrix {

namespace {

constexpr int kMaxDigits = 18;

// Keeps the first `keep` digits, rounding half away from zero.
void RoundAt(TFloatDigits& d, int keep) {
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  if (static_cast<size_t>(keep) >= d.Digits.size()) return;
  bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
      d.Digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
}

}  // namespace

TFloatDigits FloatToDigits(double value, int precision, int decimals) {
  TFloatDigits d;
  if (std::isnan(value)) {
    d.IsNan = true;
    return d;
  }
  d.Negative = std::signbit(value);
  if (std::isinf(value)) {
    d.IsInf = true;
    return d;
  }
  if (value == 0.0) {
    d.Negative = false;
    return d;
  }
  precision = std::clamp(precision, 1, kMaxDigits);
  char buffer[64];
  auto res =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, kMaxDigits - 1);
  std::string text(buffer, res.ptr);
  size_t e = text.find('e');
  int exp10 = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.Digits.push_back(text[i]);
  d.Exponent = exp10 + 1;
  // First the significant digits, then the decimal places: a value that
  // reads as 2.675 to 15 digits rounds to 2.68 at two decimals.
  RoundAt(d, precision);
  if (decimals >= 0) {
    int keep = d.Exponent + decimals;
    if (keep < 0) {
      d.Digits.clear();
    } else if (keep == 0) {
      // Only the rounding digit remains: 0.5 and above carries to one unit.
      bool up = !d.Digits.empty() && d.Digits[0] >= '5';
      d.Digits = up ? "1" : "";
      if (up) ++d.Exponent;
    } else {
      RoundAt(d, keep);
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Negative = false;
    d.Exponent = 0;
  }
  return d;
}

}  // namespace tabrix
