#include "pdf/PdfNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tabrix {
namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Below this scaled magnitude the product value * 10^decimals is accurate to
// far better than the margin used to tell a half from its neighbours.
constexpr double kFastPathLimit = 1e9;
constexpr double kHalfMargin = 1e-6;

constexpr unsigned long long kPow10Int[] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL};

// Writes `units` (an integer count of 10^-decimals) as integer part, point
// and decimals, straight into `out`: every coordinate of a replayed page
// passes here. `scale` is 10^decimals.
inline std::size_t WriteUnits(bool negative, unsigned long long units, unsigned decimals, unsigned long long scale,
                              char* out) {
  std::size_t len = 0;
  if (negative && units != 0) out[len++] = '-';
  len += static_cast<std::size_t>(std::to_chars(out + len, out + kPdfMaxNumberText, units / scale).ptr - (out + len));
  if (decimals) {
    out[len++] = '.';
    unsigned long long fraction = units % scale;
    for (std::size_t i = decimals; i-- > 0;) {
      out[len + i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    len += decimals;
  }
  return len;
}

std::size_t WriteScaled(bool negative, unsigned long long units, unsigned decimals, char* out) {
  // Two decimals, the writer's reals, with a constant divisor: the compiler
  // turns the divisions into multiplications.
  if (decimals == 2) return WriteUnits(negative, units, 2, 100, out);
  return WriteUnits(negative, units, decimals, kPow10Int[decimals], out);
}

// Exact rounding through a long fixed expansion: an exact half of the last
// kept digit is only possible for values with few binary fraction digits,
// whose expansion to_chars prints exactly.
std::size_t FormatSlow(bool negative, double a, unsigned decimals, char* out) {
  char text[96];
  auto [end, ec] =
      std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, static_cast<int>(decimals + 25));
  if (ec != std::errc()) {
    out[0] = '0';
    return 1;
  }
  char kept[48];
  std::size_t k = 0;
  const char* p = text;
  for (; p < end && *p != '.'; ++p) kept[k++] = *p;
  const char* frac = p < end ? p + 1 : end;
  for (unsigned i = 0; i < decimals; ++i) kept[k++] = (frac + i < end) ? frac[i] : '0';
  const char* rest = frac + decimals;
  bool up = false;
  if (rest < end && *rest >= '5') up = true;  // 5 followed by anything rounds away
  // Increment the kept digit string when rounding up.
  if (up) {
    std::size_t i = k;
    while (i > 0) {
      --i;
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
      if (i == 0) {
        std::memmove(kept + 1, kept, k);
        kept[0] = '1';
        ++k;
        break;
      }
    }
  }
  bool zero = true;
  for (std::size_t i = 0; i < k; ++i)
    if (kept[i] != '0') zero = false;
  std::size_t len = 0;
  if (negative && !zero) out[len++] = '-';
  std::size_t intDigits = k - decimals;
  std::size_t skip = 0;
  while (skip + 1 < intDigits && kept[skip] == '0') ++skip;
  std::memcpy(out + len, kept + skip, intDigits - skip);
  len += intDigits - skip;
  if (decimals) {
    out[len++] = '.';
    std::memcpy(out + len, kept + intDigits, decimals);
    len += decimals;
  }
  return len;
}

}  // namespace

std::size_t PdfFormatFixed(double value, unsigned decimals, char* out) {
  if (decimals > 15) decimals = 15;
  if (std::isnan(value)) value = 0;
  bool negative = std::signbit(value);
  double a = std::fabs(value);
  if (a > kPdfMaxRealMagnitude) a = kPdfMaxRealMagnitude;
  const double scaled = a * kPow10[decimals];
  if (scaled < kFastPathLimit) {
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    if (std::fabs(frac - 0.5) > kHalfMargin) {
      auto units = static_cast<unsigned long long>(whole);
      if (frac > 0.5) ++units;
      return WriteScaled(negative, units, decimals, out);
    }
  }
  return FormatSlow(negative, a, decimals, out);
}

std::size_t PdfFormatReal(double value, char* out) {
  // The writer's reals, every coordinate of a replayed page among them: the
  // common case (not near a half of the last digit, not huge, not NaN) is
  // written trimmed straight away, the same digits PdfFormatFixed rounds to.
  const double scaled = std::fabs(value) * 100;
  if (scaled < kFastPathLimit) {
    // Truncation is the floor here: the value is not negative.
    const auto whole = static_cast<std::uint32_t>(scaled);
    const double frac = scaled - whole;
    if (std::fabs(frac - 0.5) > kHalfMargin) {
      const std::uint32_t units = whole + (frac > 0.5 ? 1u : 0u);
      std::size_t len = 0;
      if (std::signbit(value) && units != 0) out[len++] = '-';
      // Written in place: coordinates have a few integer digits, and a
      // copy of them would cost more than writing them.
      std::uint32_t integer = units / 100;
      std::size_t count = 1;
      for (std::uint32_t rest = integer; rest >= 10; rest /= 10) ++count;
      for (std::size_t i = count; i-- > 0; integer /= 10) out[len + i] = static_cast<char>('0' + integer % 10);
      len += count;
      const std::uint32_t cents = units % 100;
      if (cents) {
        out[len++] = '.';
        out[len++] = static_cast<char>('0' + cents / 10);
        if (cents % 10) out[len++] = static_cast<char>('0' + cents % 10);
      }
      return len;
    }
  }
  std::size_t len = PdfFormatFixed(value, 2, out);
  if (len >= 3 && out[len - 3] == '.') {
    if (out[len - 1] == '0') {
      --len;
      if (out[len - 1] == '0') len -= 2;  // both decimals zero: drop the point too
    }
  }
  return len;
}

}  // namespace tabrix
