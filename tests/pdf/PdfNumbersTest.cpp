// Fixed-point number texts near halves of the last digit, checked against
// the exact decimal expansion of the double.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "pdf/PdfNumbers.h"

namespace tabrix {
namespace {

// The exact value of `a` (0 or more, below 1e9) rounded to `decimals`
// decimals, exact halves away from zero, from its complete expansion (80
// decimals hold every digit of such doubles near a half of the last digit).
std::string ExactlyRounded(double a, unsigned decimals) {
  char text[256];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, 80);
  std::string digits(text, end);
  const std::size_t point = digits.find('.');
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, decimals);
  if (digits[point + 1 + decimals] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  std::string out = kept.substr(0, kept.size() - decimals);
  if (decimals) out += "." + kept.substr(kept.size() - decimals);
  return out;
}

TEST(PdfNumbers, ValuesAtAndBesideHalvesRoundAsTheirExactExpansion) {
  std::mt19937 random(20261213);
  int halves = 0;
  for (unsigned decimals = 0; decimals <= 8; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    for (int i = 0; i < 3000; ++i) {
      // A half of the last digit, at magnitudes from tiny to large.
      const double units =
          std::floor(std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 12)));
      const double half = (units + 0.5) / scale;
      for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), half * 0.75, half * 1.5}) {
        if (!(v < 1e9 / scale)) continue;
        char out[kPdfMaxNumberText];
        const std::string got(out, PdfFormatFixed(v, decimals, out));
        const std::string expected = ExactlyRounded(v, decimals);
        ASSERT_EQ(got, expected) << "value " << v << " with " << decimals << " decimals";
        const std::string negative(out, PdfFormatFixed(-v, decimals, out));
        ASSERT_EQ(negative, expected.find_first_not_of("0.") == std::string::npos ? expected : "-" + expected);
        if (v == half && (units + 0.5) / scale * scale == units + 0.5) ++halves;
      }
    }
  }
  EXPECT_GT(halves, 1000) << "the cases must include exact halves";
}

// The two-decimal text with a trailing zero decimal, or both, dropped.
std::string Trimmed(std::string text) {
  if (text.size() >= 3 && text[text.size() - 3] == '.') {
    if (text.back() == '0') text.pop_back();
    if (text.back() == '0') text.resize(text.size() - 2);
  }
  return text;
}

std::string Real(double v) {
  char out[kPdfMaxNumberText];
  return std::string(out, PdfFormatReal(v, out));
}

TEST(PdfNumbers, RealsAreTheirTwoDecimalTextTrimmed) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-0.004, "0"},
      {0.005, "0.01"},
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {12.5, "12.5"},
      {12.0, "12"},
      {12.05, "12.05"},
      {-0.25, "-0.25"},
      {878, "878"},
      {180.375, "180.38"},
      {99.999, "100"},
      {9999999.99, "9999999.99"},
      {1e7, "10000000"},
      {1e9, "1000000000"},
      {-1e16, "-1000000000000000"},
      {std::nan(""), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Real(c.value), c.text) << c.value;

  // Everywhere else, the same digits as the fixed-point text.
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> magnitude(-3, 10);
  for (int i = 0; i < 200000; ++i) {
    double v = std::pow(10.0, magnitude(random));
    if (i % 3 == 0) v = std::round(v * 8) / 8;  // eighths: exact halves of the last digit among them
    if (i % 2) v = -v;
    char out[kPdfMaxNumberText];
    const std::string fixed(out, PdfFormatFixed(v, 2, out));
    ASSERT_EQ(Real(v), Trimmed(fixed)) << "value " << v;
  }
}

}  // namespace
}  // namespace tabrix
