/*
 * Tests number text conversions. They parse 8-bit and wide text to integers under the run-time
 * library's rules, with $ for hexadecimal, format integers, parse floats under a chosen locale,
 * and pull the first number out of mixed text. The locale and code page are set per test through
 * TFormatSettingsOverride or SetSystemCodePage, so results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include "foundation/NumberText.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Crt.h"

namespace tabrix {
namespace {

// 8-bit text of the tests in code page 1251.
AnsiString A(const char* utf8) { return UnicodeToAnsi(U(utf8), 1251); }

TEST(NumberText, StrToIntAFollowsTheRunTimeLibrary) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"12", true, 12},
      {" 12", true, 12},
      {"\t-3", true, -3},
      {"+4", true, 4},
      {"12 ", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"0", true, 0},
      {"-0", true, 0},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"-$80000000", true, INT32_MIN},
      {"$", false, 0},
      {"$G", false, 0},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
      {"x", false, 0},
  };
  // Leading blanks and a sign are accepted, trailing blanks are not. $ starts hexadecimal, which
  // is read as 32 bits ($FFFFFFFF is -1), while decimal text must fit the signed range. Each
  // failure must also throw from StrToIntA and give the default from StrToIntDefA.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // 99 matches no expected value, so a success that left the output untouched would be caught.
    std::int32_t v = 99;
    EXPECT_EQ(TryStrToIntA(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(StrToIntA(c.text), c.value);
    } else {
      EXPECT_THROW(StrToIntA(c.text), EConvertError);
    }
    EXPECT_EQ(StrToIntDefA(c.text, 7), c.ok ? c.value : 7);
  }
  std::int32_t v = 0;
  // Null text fails without throwing and gives the default.
  EXPECT_FALSE(TryStrToIntA(nullptr, v));
  EXPECT_EQ(PCharToIntDef(nullptr, 5), 5);
}

TEST(NumberText, LimitsConvertAfterAnEarlierRangeError) {
  // A stale ERANGE left in errno must not make a valid INT32_MAX count as out of range. The
  // failure message quotes the text.
  crt::_set_errno(crt::kERANGE);
  EXPECT_EQ(StrToIntA("2147483647"), INT32_MAX);
  try {
    StrToIntA("12a");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'12a' is not a valid integer value");
  }
  // Zero-terminated reading: the text ends at its first zero byte.
  EXPECT_EQ(StrToIntA(AnsiString("12\0x", 4)), 12);
}

TEST(NumberText, IntegerAndFloatTextBothWays) {
  EXPECT_EQ(IntToStrA(INT32_MIN), "-2147483648");
  EXPECT_EQ(Int64ToStrA(INT64_MAX), "9223372036854775807");
  // StrToInt64OrZero reads $ hexadecimal and values beyond 32 bits, and gives 0 for anything else.
  EXPECT_EQ(StrToInt64OrZero(u"$10"), 16);
  EXPECT_EQ(StrToInt64OrZero(u"9000000000"), 9000000000LL);
  EXPECT_EQ(StrToInt64OrZero(u"x"), 0);
  // From here the ru-RU settings make the comma the decimal separator, so 2.5 written with a point
  // fails.
  TFormatSettingsOverride ru("ru-RU");
  EXPECT_EQ(StrToFloatA("2,5"), 2.5);
  EXPECT_EQ(StrToFloatDefA("2.5", -1), -1);
  try {
    StrToFloatA("2.5");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'2.5' is not a valid floating point value");
  }
}

TEST(NumberText, ExtractInteger) {
  unsigned savedCodePage = GetACP();
  SetSystemCodePage(1251);
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"Стр. 12", 12},
      {"-5 шт", -5},
      {"1 234", 1234},
      {"12345678901", 1234567890},  // ten digits at most
      {"abc", 2147483647},          // kept letters are no decimal number
      {"-abc", -2147483647},
      {"$1F", 31},
      {"1$F", 2147483647},
      {"", 0},
      {"шт.", 0},
      {"9999999999", 2147483647},  // ten digits beyond the range
      {"-$80000000", INT32_MIN},   // wraps instead of overflowing
  };
  // The wide and the 8-bit forms must agree. The 8-bit text is made in 1251, and the system code
  // page is set to match and restored afterwards. Digits are gathered across spaces (1 234 is
  // 1234), and at most ten are taken.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtractInteger(U(c.text)), c.value);
    EXPECT_EQ(ExtractIntegerA(A(c.text)), c.value);
  }
  SetSystemCodePage(savedCodePage);
}

TEST(NumberText, ExtractFloatKeepsTheCommaDecimal) {
  struct Case {
    const char* text;
    double ru;  // with the comma as the locale's separator
    double en;  // with the point: a kept comma makes the text unreadable
  } cases[] = {
      {"1 234,5 руб", 1234.5, 0},
      {"1.5", 15, 15},
      {"-", 0, 0},
      {"e5", 5, 5},
      {"", 0, 0},
      {"Итого: -12,75", -12.75, 0},
      {"2e3", 2000, 2000},
      {"2e-3 кг", 0.002, 0.002},
      {"1,2,3", 1.23, 0},
      {"-1-2", -12, -12},  // a minus after the start only counts in the exponent
      {"1e-2-3", 0, 0},    // every minus after the exponent letter is kept
  };
  // Under ru-RU only the first comma counts as decimal (1,2,3 is 1.23), and a point is dropped
  // (1.5 is 15). Under en-US the kept comma makes the text unreadable, which gives 0. A leading e
  // with no digits before it is dropped, so e5 is 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    {
      TFormatSettingsOverride ru("ru-RU");
      EXPECT_DOUBLE_EQ(ExtractFloat(U(c.text)), c.ru);
      EXPECT_DOUBLE_EQ(ExtractFloatA(A(c.text)), c.ru);
    }
    TFormatSettingsOverride en("en-US");
    EXPECT_DOUBLE_EQ(ExtractFloat(U(c.text)), c.en);
  }
}

}  // namespace
}  // namespace tabrix
