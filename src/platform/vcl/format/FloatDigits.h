#pragma once
// Decimal digits of a double, the common ground of float text, Format and
// FormatFloat: up to 18 significant digits of the exact binary value, then
// rounded on the decimal digits with halves away from zero, as the
// platform's float-to-decimal conversion does.

#include <string>

namespace tabrix {

struct TFloatDigits {
  bool Negative = false;
  // Significant digits without trailing zeros; empty for zero.
  std::string Digits;
  // Position of the decimal point relative to Digits: 0.012 has Digits "12"
  // and Exponent -1; 123 has Exponent 3.
  int Exponent = 0;
  bool IsNan = false;
  bool IsInf = false;
};

// Rounded to `precision` significant digits (1..18) and then, when
// `decimals` >= 0, to `decimals` decimal places.
TFloatDigits FloatToDigits(double value, int precision, int decimals = -1);

}  // namespace tabrix
