/*
 * Tests money amounts held as whole kopecks: formatting them as text with a separator between
 * roubles and kopecks, parsing such text back with rounding and clamping, and rounding doubles to
 * a number of digits. It then tests the Russian wording of sums and numbers. The words come out in
 * code page 1251 and are converted to UTF-8 here so they can be compared with UTF-8 literals.
 * WordsShowZeroKopecks is global state, and the test that sets it puts it back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/Money.h"
#include "foundation/NumberWords.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

std::string Utf8(const AnsiString& cp1251) { return Utf16ToUtf8(AnsiToUnicode(cp1251, 1251)); }

TEST(Money, FormatAndParse) {
  struct Case {
    std::int32_t kopecks;
    const char* text;
    const char* withZero;
  } cases[] = {
      {12345, "123-45", "123-45"},
      {100, "1", "1-00"},
      {5, "0-05", "0-05"},
      {-250, "-2-50", "-2-50"},
      {-5, "-0-05", "-0-05"},
      {0, "", ""},
      {INT32_MIN, "-21474836-48", "-21474836-48"},  // no overflow of the magnitude
      {INT32_MAX, "21474836-47", "21474836-47"},
  };
  // MoneyToStr drops the kopecks of a whole amount (100 gives 1) and gives empty text for 0, while
  // FormatMoney with its last argument true keeps -00. Each nonzero text must parse back to its
  // kopecks. INT32_MIN, whose magnitude is 2147483648, gives 21474836 roubles and 48 kopecks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kopecks);
    EXPECT_EQ(MoneyToStr(c.kopecks), c.text);
    EXPECT_EQ(FormatMoney(c.kopecks, '-', true), c.kopecks == 0 ? "" : c.withZero);
    if (c.kopecks != 0) {
      EXPECT_EQ(StrToMoney(c.text), c.kopecks);
    }
  }
  EXPECT_EQ(FormatMoney(1205, ',', false), "12,05");
}

TEST(Money, ParseMoneyTexts) {
  struct Case {
    const char* text;
    std::int32_t kopecks;
  } cases[] = {
      {"12-5", 1250},
      {"12,05", 1205},
      {"-3", -300},
      {"  7-1 \t", 710},
      {"abc", 0},
      {"", 0},
      {"12-", 1200},
      {"-0-05", -5},
      {"1-234", 123},
      {"1-235", 124},
      {"1-995", 200},  // half up, carried
      {"1-1000", 110},
      {"1-12x", 100},
      {"1-1x3", 100},
      {"30000000", INT32_MAX},  // beyond the range: clamped
      {"-30000000", INT32_MIN},
  };
  // A single fraction digit means tenths (12-5 is 1250). A third digit rounds half up and can
  // carry (1-995 is 200), and later digits are ignored (1-1000 is 110). A non-digit in the
  // fraction drops the whole fraction (1-12x is 100). Text that is no number gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToMoney(c.text), c.kopecks);
  }
  EXPECT_EQ(ParseMoney("12,5", '-'), 1250);  // the decimal character also separates
  EXPECT_EQ(ParseMoney("12.5", '.'), 1250);
}

TEST(Money, RoundToDigits) {
  struct Case {
    double value;
    int digits;
    bool truncate;
    double result;
  } cases[] = {
      {2.345, 2, false, 2.35},
      {2.345, 2, true, 2.34},
      {2.5, 0, false, 3},
      {-2.5, 0, false, -2},
      {1.005, 2, false, 1.01},
      {123.456, -1, false, 123},
      {0.1234567890123, 12, false, 0.123456789012},
      {1e300, 2, false, 1e300},
  };
  // 2.5 rounds to 3 but -2.5 rounds to -2, so halves go toward plus infinity. 1.005 still gives
  // 1.01, although the stored double lies just below it. Negative digits act like 0, and 1e300
  // comes back unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(RoundToDigits(c.value, c.digits, c.truncate), c.result);
  }
}

TEST(NumberWords, SumInWords) {
  struct Case {
    double value;
    int mode;
    const char* words;
  } cases[] = {
      {21.5, 1, "Двадцать один рубль 50 копеек"},
      {2, 0, "Два рубля"},
      {5, 0, "Пять рублей"},
      {11, 0, "Одиннадцать рублей"},
      {21, 0, "Двадцать один рубль"},
      {0, 0, "Ноль рублей"},
      {0, 1, "Ноль рублей"},
      {0, 2, "Ноль"},
      {1, 0, "Один рубль"},
      {1, 3, "Одно"},
      {1, 4, "Одна"},
      {2, 4, "Две"},
      {2, 3, "Два"},
      {100, 0, "Сто рублей"},
      {101, 0, "Сто один рубль"},
      {240, 0, "Двести сорок рублей"},
      {22, 4, "Двадцать две"},
      {1234, 4, "Одна тысяча двести тридцать четыре"},
      {1000, 0, "Одна тысяча рублей"},
      {2000, 2, "Две тысячи"},
      {5000, 2, "Пять тысяч"},
      {11000, 2, "Одиннадцать тысяч"},
      {1000000, 0, "Один миллион рублей"},
      {2000000, 2, "Два миллиона"},
      {1000001, 4, "Один миллион одна"},
      {1000000000, 2, "Один миллиард"},
      {3000000000000, 2, "Три триллиона"},
      {6090000, 0, "Шесть миллионов девяносто тысяч рублей"},
      {912345678901234, 2,
       "Девятьсот двенадцать триллионов триста сорок пять миллиардов шестьсот семьдесят восемь миллионов "
       "девятьсот одна тысяча двести тридцать четыре"},
      {-3, 2, "Минус три"},
      {-21.01, 1, "Минус двадцать один рубль 01 копейка"},
      {5.001, 1, "Пять рублей 00 копеек"},
      {5, 1, "Пять рублей"},
      {3.02, 1, "Три рубля 02 копейки"},
      {112.11, 1, "Сто двенадцать рублей 11 копеек"},
      {2.995, 1, "Три рубля 00 копеек"},  // carried, not "100 копеек"
      {0.999, 0, "Один рубль"},
      {7, 9, "неверный параметр преобразования"},
      {7, -1, "неверный параметр преобразования"},
      {1e15, 0, "Слишком большое число"},
      {-1e15, 0, "Слишком большое число"},
      {std::numeric_limits<double>::quiet_NaN(), 0, "Слишком большое число"},
      {std::numeric_limits<double>::infinity(), 1, "Слишком большое число"},
  };
  // Mode 0 gives roubles and rounds the fraction away (0.999 is one rouble). Mode 1 adds two
  // kopeck digits whenever the value has any fraction, even one that rounds to 00 (5.001). Mode 2
  // is a bare number, and modes 3 and 4 pick the neuter and feminine forms of one and two. Other
  // modes give an error text. Magnitudes of 1e15 and above, NaN and infinity give the too-large
  // text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(Utf8(SumInWords(c.value, c.mode)), c.words);
  }
  // With this global switch on, mode 1 prints 00 kopecks even for a whole value. It is reset so
  // later tests see the default.
  WordsShowZeroKopecks = true;
  EXPECT_EQ(Utf8(SumInWords(5, 1)), "Пять рублей 00 копеек");
  WordsShowZeroKopecks = false;
}

TEST(NumberWords, NumberInWords) {
  struct Case {
    double value;
    int mode;
    const char* words;
  } cases[] = {
      {2.5, 10, "Две целых пять десятых"},
      {1.25, 10, "Одна целая двадцать пять сотых"},
      {0.001, 10, "Ноль целых одна тысячная"},
      {5, 10, "Пять"},
      {5, 11, "Пять"},
      {21.1, 10, "Двадцать одна целая одна десятая"},
      {11.21, 10, "Одиннадцать целых двадцать одна сотая"},
      {3.011, 12, "Три целых одиннадцать тысячных"},
      {3.5, 5, "Три рубля 50 копеек"},
      {3, 5, "Три рубля"},
      {1.9996, 10, "Два"},                          // a thousand thousandths carry; no fraction keeps mode 2
      {-2.5, 10, "Минус две целых пять десятых"},   // the fraction has no sign of its own
      {-0.5, 10, "Минус ноль целых пять десятых"},  // nor has a whole part of 0
      {-0.25, 12, "Минус ноль целых двадцать пять сотых"},
      {-0.0001, 10, "Ноль"},  // rounds to no fraction: nothing negative is left
      {7, 9, "Семь рублей"},  // flag 8 on mode 1 without a fraction
      {7, 6, "неверный параметр преобразования"},
  };
  // Mode 10 names the fraction in the fewest of tenths, hundredths or thousandths that hold it:
  // 2.5 uses tenths, 1.25 hundredths and 0.001 thousandths. A whole value gives only the whole
  // part, and mode 6 is rejected.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(Utf8(NumberInWords(c.value, c.mode)), c.words);
  }
}

TEST(NumberWords, WordsAreCodePage1251WhateverTheSystemCodePage) {
  // The system code page is switched to 1252 to show the words do not depend on it, then restored.
  // EXPECT_EQ does not end the test, so the restore still runs when the check fails.
  unsigned saved = GetACP();
  SetSystemCodePage(1252);
  EXPECT_EQ(SumInWords(2, 2), "\xC4\xE2\xE0");  // "Два" in 1251
  SetSystemCodePage(saved);
}

}  // namespace
}  // namespace tabrix
