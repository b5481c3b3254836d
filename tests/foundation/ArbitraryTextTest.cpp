// Every reader of document text here must answer something defined for any
// bytes at all: run them over generated texts made of the characters they
// treat specially, under the sanitizers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "foundation/DateText.h"
#include "foundation/Money.h"
#include "foundation/NumberText.h"
#include "foundation/NumberWords.h"
#include "platform/vcl/system/Clock.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Builds a text of 0 to 24 characters drawn from digits, signs, separators, letters the readers
// treat specially and a few bytes outside ASCII.
std::string RandomText(std::mt19937& rng) {
  static const std::string alphabet = "0123456789$-+,.eEaFx :\t\xC0\xFF\xA0/";
  std::uniform_int_distribution<size_t> length(0, 24), pick(0, alphabet.size() - 1);
  std::string s;
  for (size_t n = length(rng); n > 0; --n) s += alphabet[pick(rng)];
  return s;
}

TEST(ArbitraryText, ReadersAnswerForAnyText) {
  // A fixed clock and seed give every run the same texts and the same today.
  TClockOverride clock(EncodeDate(2026, 12, 13));
  std::mt19937 rng(20261213);
  for (int i = 0; i < 3000; ++i) {
    std::string s = RandomText(rng);
    SCOPED_TRACE(s);
    std::int32_t v = 0;
    TryStrToIntA(s.c_str(), v);
    ExtractIntegerA(s);
    double f = ExtractFloatA(s);
    StrToMoney(s);
    ParseMoney(s, ',');
    TextToDaySerial(s);
    TDateTime d = TextToDate(AnsiToUnicode(s));
    // Beyond answering at all, the date reader must give a real number and the word forms must not
    // be empty.
    EXPECT_FALSE(std::isnan(d));
    EXPECT_FALSE(SumInWords(f, 1).empty());
    EXPECT_FALSE(NumberInWords(f, 10).empty());
  }
}

// Random 64-bit patterns read as doubles include NaNs, infinities and subnormals; memcpy does the
// reinterpretation without breaking aliasing rules.
TEST(ArbitraryText, WordsForAnyDouble) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::uint64_t bits = rng();
    double x;
    static_assert(sizeof x == sizeof bits);
    std::memcpy(&x, &bits, sizeof x);
    for (int mode : {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13}) {
      EXPECT_FALSE(NumberInWords(x, mode).empty());
      EXPECT_FALSE(SumInWords(x / 1e290, mode).empty());
    }
    RoundToDigits(x, 2, false);
    FormatMoney(static_cast<std::int32_t>(bits), '-', true);
    DaySerialToText(static_cast<std::int32_t>(bits));
    FormatDateText(x);
  }
}

}  // namespace
}  // namespace tabrix
