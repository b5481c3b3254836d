#include <gtest/gtest.h>

#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CaseMap.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Collation.h"

namespace tabrix {
namespace {

// Pins the system code page for one test, whatever TABRIX_CODEPAGE says.
class CodePage1251 {
 public:
  CodePage1251() : FSaved(GetACP()) { SetSystemCodePage(1251); }
  ~CodePage1251() { SetSystemCodePage(FSaved); }

 private:
  unsigned FSaved;
};

TEST(CaseMap, UpperAndLowerAcrossScripts) {
  struct Case {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"abcxyz", "ABCXYZ"},
      {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"ёђѓєѕіїјљњћќўџ", "ЁЂЃЄЅІЇЈЉЊЋЌЎЏ"},
      {"ѣѳґҗӑӂ", "ѢѲҐҖӐӁ"},
      {"àéîõüçñøþ", "ÀÉÎÕÜÇÑØÞ"},
      {"āčęğłőšžÿ", "ĀČĘĞŁŐŠŽŸ"},
      {"αβγάέώ", "ΑΒΓΆΈΏ"},
      {"ａｚ", "ＡＺ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(AnsiUpperCase(U(c.lower)), U(c.upper));
    EXPECT_EQ(AnsiLowerCase(U(c.upper)), U(c.lower));
  }
  // Characters without a one-unit counterpart stay.
  for (char16_t c : {u'ß', u'1', u'-', u'×', u'÷', u'\xD800', u'№'}) {
    EXPECT_EQ(CharUpperW(c), c);
    EXPECT_EQ(CharLowerW(c), c);
  }
}

TEST(CaseMap, EightBitTextThroughTheCodePage) {
  CodePage1251 cp;
  // "Ёжик" in code page 1251.
  EXPECT_EQ(AnsiUpperCase(std::string_view("\xA8\xE6\xE8\xEA")), "\xA8\xC6\xC8\xCA");
  EXPECT_EQ(AnsiLowerCase(std::string_view("\xA8\xC6 Z")), "\xB8\xE6 z");
  EXPECT_EQ(CharUpperA('\xE9', 1252), '\xC9');  // é in 1252
  // ÿ has no upper case in 1251's set of letters: the byte stays.
  EXPECT_EQ(CharUpperA('\xFF', 1252), '\x9F');  // but Ÿ exists in 1252
}

TEST(Collation, LinguisticOrder) {
  struct Case {
    const char* a;
    const char* b;
    int text;  // AnsiCompareText sign
    int str;   // AnsiCompareStr sign
  } cases[] = {
      {"apple", "Banana", -1, -1},
      {"a", "A", 0, -1},     // lower case first when case counts
      {"ёж", "ЕЖ", 1, 1},    // ё is е with an accent
      {"ёа", "еб", -1, -1},  // a letter outweighs the accent
      {"еж", "ёж", -1, -1},
      {"яблоко", "Ящик", -1, -1},
      {"zebra", "абрикос", -1, -1},  // Latin before Cyrillic
      {"10", "9", -1, -1},
      {"!", "1", -1, -1},  // symbols before digits
      {"1", "a", -1, -1},
      {"coop", "co-op", -1, -1},  // hyphens count last
      {"co-op", "cop", -1, -1},
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"résumé", "resume", 1, 1},
      {"résumé", "rf", -1, -1},
  };
  CodePage1251 cp;
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(sign(AnsiCompareText(U(c.a), U(c.b))), c.text);
    EXPECT_EQ(sign(AnsiCompareText(U(c.b), U(c.a))), -c.text);
    EXPECT_EQ(sign(AnsiCompareStr(U(c.a), U(c.b))), c.str);
  }
  EXPECT_TRUE(AnsiSameText(U("Привет"), U("пРИВЕТ")));
  EXPECT_EQ(CompareStringA(NORM_IGNORECASE, "\xCF\xF0\xE8", "\xEF\xD0\xC8"), CSTR_EQUAL);
  EXPECT_EQ(AnsiCompareText(std::string_view("\xE0"), std::string_view("\xC1")), -1);  // а < Б
}

}  // namespace
}  // namespace tabrix
