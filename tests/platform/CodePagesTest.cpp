#include <gtest/gtest.h>

#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {
namespace {

struct AnsiCase {
  unsigned codePage;
  std::string bytes;
  std::u16string text;
};

class AnsiRoundTrip : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiRoundTrip, DecodesAndEncodes) {
  const AnsiCase& c = GetParam();
  EXPECT_EQ(AnsiToUnicode(c.bytes, c.codePage), c.text);
  bool usedDefault = true;
  EXPECT_EQ(UnicodeToAnsi(c.text, c.codePage, &usedDefault), c.bytes);
  EXPECT_FALSE(usedDefault);
}

INSTANTIATE_TEST_SUITE_P(CodePages, AnsiRoundTrip,
                         ::testing::Values(AnsiCase{1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
                                           AnsiCase{1251, "\xA8\xB8", u"Ёё"}, AnsiCase{1251, "\xB9", u"№"},
                                           AnsiCase{1251, "\xA0", u"\u00A0"}, AnsiCase{1252, "\x80\xE9", u"€é"},
                                           AnsiCase{1252, "\x81", u"\u0081"},  // undefined byte maps to itself
                                           AnsiCase{1250, "\x8A", u"Š"}, AnsiCase{1253, "\xE1", u"α"},
                                           AnsiCase{1252, "plain ascii", u"plain ascii"}));

TEST(CodePages, UnmappableCharactersBecomeTheDefaultCharacter) {
  bool usedDefault = false;
  EXPECT_EQ(UnicodeToAnsi(u"aé\u4E2D", 1251, &usedDefault), "a??");
  EXPECT_TRUE(usedDefault);
  // A surrogate pair is one character.
  EXPECT_EQ(UnicodeToAnsi(u"x\U0001F600y", 1252), "x?y");
}

TEST(CodePages, SystemCodePageIsCyrillicByDefault) {
  unsigned saved = GetACP();
  SetSystemCodePage(0);  // not a code page: back to the default
  EXPECT_EQ(GetACP(), 1251u);
  EXPECT_EQ(AnsiToUnicode("\xC0"), u"А");
  SetSystemCodePage(saved);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string text;
  } cases[] = {
      {"\xD0\x9F", u"П"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
      {"\xED\xA0\x80", u"\uFFFD"},    // encoded surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD"},  // truncated
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.text) << c.utf8;
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(u"Ж\U0001F600"), "\xD0\x96\xF0\x9F\x98\x80");
}

// A file name keeps its bytes through UTF-16, whatever they are: valid
// UTF-8 is read as text, every other byte stands for itself.
TEST(Utf, FileNamesKeepTheirBytes) {
  struct Case {
    std::string native;
    std::u16string name;
  } cases[] = {
      {"/d/\xD0\x9F.zvk", u"/d/П.zvk"},
      {"\xEE\xF2\xF7\xB8\xF2.zvk", u"\xDCEE\xDCF2\xDCF7\xDCB8\xDCF2.zvk"},  // cp1251
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                                        // overlong
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                              // encoded surrogate
      {"\xE2\x82"
       "a",
       u"\xDCE2\xDC82"
       "a"},                                              // cut short
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
      {"\xD1\xD0\x9F", u"\xDCD1П"},                       // a lone lead byte before a whole letter
      {"\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NativeToFileName(c.native), c.name) << c.native;
    EXPECT_EQ(FileNameToNative(NativeToFileName(c.native)), c.native);
  }
  // Every byte pair round-trips.
  for (int a = 0; a < 256; ++a)
    for (int b = 1; b < 256; ++b) {
      const std::string native{static_cast<char>(a ? a : 'x'), static_cast<char>(b)};
      ASSERT_EQ(FileNameToNative(NativeToFileName(native)), native) << a << " " << b;
    }
  // A lone surrogate that stands for no byte leaves as U+FFFD, as in text.
  EXPECT_EQ(FileNameToNative(u"\xDC7F\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  char byte = 0;
  EXPECT_TRUE(FileNameByte(u'\xDCFF', byte));
  EXPECT_EQ(byte, '\xFF');
  EXPECT_FALSE(FileNameByte(u'\xDC7F', byte));
  EXPECT_FALSE(FileNameByte(u'я', byte));
}

}  // namespace
}  // namespace tabrix
