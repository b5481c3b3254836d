// The RTF subset: the writer's exact output, round trips through the reader,
// what a rich-edit control writes (code-page escapes, Unicode escapes with
// their fallbacks), and damaged or deeply nested text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FontCache.h"
#include "foundation/RtfText.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// The face is copied up to LF_FACESIZE - 1 characters; the zeroed struct supplies the terminator.
LOGFONTW Font(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE charset = 204) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

LOGFONTW Describe(std::uint32_t font) {
  LOGFONTW lf{};
  // A failed lookup is flagged but still returns the zeroed LOGFONTW.
  EXPECT_NE(GetObjectW(HFONT::FromId(font), sizeof lf, &lf), 0);
  return lf;
}

std::u16string FaceOf(std::uint32_t font) { return Describe(font).lfFaceName; }

// The font and colour of character `index`: a run's attribute holds from
// where the previous run ended until a later run of its kind.
struct TCharAttributes {
  std::uint32_t Font;
  TColor Color;
  // True when the character lies inside an rtInplace run.
  bool InField;
};
// Starts from the header's attributes and applies each font or colour run in list order;
// zero-count runs cover nothing, so they only change attributes, and an index past every run gets
// what was in force after the last one.
TCharAttributes At(PRichInfo runs, const TRichHeader& header, std::size_t index) {
  TCharAttributes a{header.Font, header.Color, false};
  std::size_t pos = 0;
  for (PRichInfo run = runs; run; run = run->Next) {
    if (run->Token == rtFont) a.Font = run->Value;
    if (run->Token == rtColor) a.Color = static_cast<TColor>(run->Value);
    if (index < pos + run->Count) {
      a.InField = run->Token == rtInplace;
      return a;
    }
    // Later characters are outside any field unless their own run is a field.
    a.InField = false;
    pos += run->Count;
  }
  return a;
}

// Owns what a reading hands out: the runs and a header font taken from them.
struct TReadResult {
  UnicodeString Text;
  TRichHeader Header;
  PRichInfo Runs = nullptr;
  ~TReadResult() {
    FreeRichInfo(Runs, true);
    // The header font is given back only if reading took a reference to it; otherwise it is the
    // fixture's borrowed Arial.
    if (Header.Flags & rhFontTaken) ReleaseFontHandle(HFONT::FromId(Header.Font));
  }
};

class RtfTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeFontCache();
    // This is loaded after the cache is emptied, so the fixture's Arial is the only entry before
    // each test.
    Arial = GetLogFontHandle(Font(u"Arial", -13)).Id;
  }
  void TearDown() override {
    // The fixture's own reference is given back first, so a zero count means the test leaked
    // nothing.
    ReleaseFontHandle(HFONT::FromId(Arial));
    EXPECT_EQ(FontCacheEntryCount(), 0u) << "every font reference was given back";
    FreeFontCache();
  }

  // Each read starts from Arial in black; the orientation goes straight through to the reader.
  void Read(TReadResult& r, const UnicodeString& rtf, int orientation = 0) {
    r.Header.Font = Arial;
    r.Header.Color = 0;
    RtfToRichText(r.Text, rtf, r.Header, r.Runs, orientation);
  }

  std::uint32_t Arial = 0;
};

constexpr char16_t kGolden[] =
    u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil \\fcharset204 Arial;}}{\\colortbl\\red0\\green0\\blue0;}"
    u"\\deflang1033\\pard\\plain\\f0\\fs20 Hello\\par }";

TEST_F(RtfTextTest, WritesTheUniformTextExactly) {
  UnicodeString rtf;
  RichTextToRtf(rtf, u"Hello", TRichHeader{0, Arial, 0}, nullptr);
  EXPECT_EQ(rtf, kGolden);
  // Empty text writes nothing at all, not an empty document.
  RichTextToRtf(rtf, u"", TRichHeader{0, Arial, 0}, nullptr);
  EXPECT_EQ(rtf, u"");
}

TEST_F(RtfTextTest, UniformTextReadsBackWithoutRunsAndWithTheHeader) {
  TReadResult r;
  Read(r, kGolden);
  EXPECT_EQ(r.Text, u"Hello");
  EXPECT_EQ(r.Runs, nullptr);
  // Both flags are set, so TReadResult must give back the header font the reader took.
  EXPECT_EQ(r.Header.Flags, rhFontTaken | rhColorTaken);
  EXPECT_EQ(r.Header.Font, Arial) << "the same logical font gives the cached handle";
  EXPECT_EQ(r.Header.Color, 0);
}

TEST_F(RtfTextTest, TwoFontsAColourAndAFieldSurviveARoundTrip) {
  const std::uint32_t bold = GetLogFontHandle(Font(u"Courier New", -16, FW_BOLD)).Id;
  PRichInfo runs = NewRichInfo(nullptr, rtFont, GetLogFontHandle(Font(u"Arial", -13)).Id, 2);
  PRichInfo last = NewRichInfo(runs, rtColor, static_cast<std::uint32_t>(0x0000FF), 0);
  last = NewRichInfo(last, rtInplace, 5, 5);
  NewRichInfo(last, rtFont, bold, 4);
  const UnicodeString text = u"abFIELDcдеf";
  UnicodeString rtf;
  RichTextToRtf(rtf, text, TRichHeader{0, Arial, 0}, runs);
  // The runs are freed right after writing, so only references the reader takes remain.
  FreeRichInfo(runs, true);
  EXPECT_NE(rtf.find(u"{\\f1\\fnil \\fcharset204 Courier New;}"), UnicodeString::npos) << Utf16ToUtf8(rtf);
  EXPECT_NE(rtf.find(u"\\red255\\green0\\blue0;"), UnicodeString::npos);

  TReadResult r;
  Read(r, rtf);
  EXPECT_EQ(r.Text, u"abcдеf") << "the field comes back empty";
  EXPECT_EQ(r.Header.Flags, rhFontTaken | rhColorTaken | rhHasInplace);
  ASSERT_NE(r.Runs, nullptr);
  // With the field emptied, index 2 is the 'c' that follows it, in bold Courier New.
  const TCharAttributes a = At(r.Runs, r.Header, 0), c = At(r.Runs, r.Header, 2);
  EXPECT_EQ(FaceOf(a.Font), u"Arial");
  EXPECT_EQ(a.Color, 0);
  EXPECT_EQ(FaceOf(c.Font), u"Courier New");
  EXPECT_EQ(Describe(c.Font).lfWeight, FW_BOLD);
  EXPECT_EQ(Describe(c.Font).lfHeight, -16);
  EXPECT_EQ(c.Color, 0x0000FF);
  int fields = 0;
  for (PRichInfo run = r.Runs; run; run = run->Next)
    if (run->Token == rtInplace) ++fields;
  EXPECT_EQ(fields, 1);
  EXPECT_FALSE(At(r.Runs, r.Header, 1).InField);
}

TEST_F(RtfTextTest, PlainTextRoundTrips) {
  const struct {
    const char16_t* text;
    const char16_t* back;
  } cases[] = {
      {u"a\r\nb", u"a\r\nb"},
      {u"back\\slash {braces}", u"back\\slash {braces}"},
      {u"Кириллица и ёЁ", u"Кириллица и ёЁ"},
      {u"a\rb", u"a\r\nb"},
      {u"x\ny", u"x y"},  // a lone LF only makes a space due
  };
  for (const auto& c : cases) {
    UnicodeString rtf;
    RichTextToRtf(rtf, c.text, TRichHeader{0, Arial, 0}, nullptr);
    TReadResult r;
    Read(r, rtf);
    EXPECT_EQ(r.Text, c.back) << Utf16ToUtf8(rtf);
    EXPECT_EQ(r.Runs, nullptr);
  }
}

TEST_F(RtfTextTest, ACaretInPlainTextReadsBackAsAField) {
  UnicodeString rtf;
  // The writer leaves the caret as plain text; the reader takes it as a field mark and drops it.
  RichTextToRtf(rtf, u"a^b", TRichHeader{0, Arial, 0}, nullptr);
  TReadResult r;
  Read(r, rtf);
  EXPECT_EQ(r.Text, u"ab");
  EXPECT_TRUE(r.Header.Flags & rhHasInplace);
  ASSERT_NE(r.Runs, nullptr);
  EXPECT_TRUE(At(r.Runs, r.Header, 1).InField);
}

TEST_F(RtfTextTest, ReadsTheSubsetAsTheWordsSay) {
  const struct {
    const char16_t* rtf;
    const char16_t* text;
  } cases[] = {
      {u"no group at all", u"no group at all"},
      {u"{\\rtf1 a\\par b\\par }", u"a\r\nb"},
      {u"{\\rtf1{\\*\\generator Riched20 10.0;}x}", u"Riched20 10.0;x"},
      {u"{\\rtf1 \\unknown12 x\\~y\\\\z}", u"x~y\\z"},
      {u"{\\rtf1 open{inner",
       u"open"
       u"inner{\\rtf1 open{inner"},
      {u"{\\rtf1 outer open", u"outer open"},
      {u"{\\rtf1\r\n a\r\nb}", u" ab"},  // the blank is text, line ends are not
  };
  for (const auto& c : cases) {
    TReadResult r;
    Read(r, c.rtf);
    EXPECT_EQ(r.Text, c.text) << Utf16ToUtf8(c.rtf);
  }
  TReadResult r;
  // The explicit length keeps the embedded zero inside the string.
  Read(r, UnicodeString(u"{\\rtf1 a\0b}", 11));
  EXPECT_EQ(r.Text, u"ab") << "the character 0 is skipped";
}

TEST_F(RtfTextTest, FontTableEntryWithoutCharsetTakes204) {
  TReadResult r;
  // \f1 comes before any text, so it becomes the header font, not a run.
  Read(r, u"{\\rtf1{\\fonttbl{\\f1 Courier New;}}\\f1 x}");
  EXPECT_EQ(r.Text, u"x");
  ASSERT_TRUE(r.Header.Flags & rhFontTaken);
  EXPECT_EQ(FaceOf(r.Header.Font), u"Courier New");
  EXPECT_EQ(Describe(r.Header.Font).lfCharSet, 204);
}

TEST_F(RtfTextTest, ConsecutiveFontChangesLeaveOneRun) {
  TReadResult r;
  // The font switches with no text between them leave one font run before "a" and one before "b".
  Read(r, u"{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0 a\\f1\\f0\\f1 b}");
  EXPECT_EQ(r.Text, u"ab");
  int fonts = 0;
  for (PRichInfo run = r.Runs; run; run = run->Next)
    if (run->Token == rtFont) ++fonts;
  EXPECT_EQ(fonts, 2);
  EXPECT_EQ(FaceOf(At(r.Runs, r.Header, 1).Font), u"B");
}

TEST_F(RtfTextTest, AttributesSwitchOnAndWithZeroOff) {
  TReadResult r;
  Read(r, u"{\\rtf1\\b a\\b0 b\\i\\ul\\strike c}");
  ASSERT_NE(r.Runs, nullptr);
  EXPECT_EQ(Describe(At(r.Runs, r.Header, 0).Font).lfWeight, FW_BOLD);
  EXPECT_EQ(Describe(At(r.Runs, r.Header, 1).Font).lfWeight, FW_NORMAL);
  const LOGFONTW c = Describe(At(r.Runs, r.Header, 2).Font);
  EXPECT_EQ(c.lfItalic + c.lfUnderline + c.lfStrikeOut, 3);
}

// What a rich-edit control writes for Cyrillic and Latin text in two fonts.
TEST_F(RtfTextTest, ReadsEscapesInTheCodePageOfTheFontsCharset) {
  const char16_t* richEdit =
      u"{\\rtf1\\ansi\\ansicpg1251\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}"
      u"{\\f1\\fnil\\fcharset0 Times New Roman;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      u"\\viewkind4\\uc1\\pard\\lang1049\\f0\\fs20\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\cf1\\f1 "
      u"caf\\'e9\\u1078?\\cf0\\par\r\n}";
  TReadResult r;
  Read(r, richEdit);
  EXPECT_EQ(r.Text, u"Привет caféж");
  ASSERT_NE(r.Runs, nullptr);
  EXPECT_EQ(At(r.Runs, r.Header, 7).Color, 0x0000FF);
  EXPECT_EQ(FaceOf(At(r.Runs, r.Header, 7).Font), u"Times New Roman");
}

TEST_F(RtfTextTest, UnicodeEscapesSkipTheirFallback) {
  const struct {
    const char16_t* rtf;
    const char16_t* text;
  } cases[] =
      {
          {u"{\\rtf1 \\u1078?x}", u"жx"},          {u"{\\rtf1 \\u1078\\'3fx}", u"жx"},
          {u"{\\rtf1\\uc0 \\u1078?}", u"ж?"},      {u"{\\rtf1\\uc2 \\u1078??x}", u"жx"},
          {u"{\\rtf1\\uc2 \\u1078?\\b x}", u"жx"},  // a control word ends the fallback
          {u"{\\rtf1 \\u-3913?}", u"\uF0B7"},
      };
  for (const auto& c : cases) {
    TReadResult r;
    Read(r, c.rtf);
    EXPECT_EQ(r.Text, c.text) << Utf16ToUtf8(c.rtf);
  }
}

TEST_F(RtfTextTest, InvalidNumbersRaiseAndLeaveEverythingCleared) {
  // Each of these strings holds a control word or escape the reader rejects.
  for (const char16_t* rtf : {u"{\\rtf1 ab\\fs c}", u"{\\rtf1 ab\\'E6}", u"{\\rtf1 ab\\'zz}", u"{\\rtf1 \\b x\\'}"}) {
    TReadResult r;
    // A run list made beforehand must also be freed, with its font given back, when the read
    // throws.
    r.Runs = NewRichInfo(nullptr, rtFont, GetLogFontHandle(Font(u"Old", -10)).Id, 1);
    r.Header.Font = Arial;
    EXPECT_THROW(RtfToRichText(r.Text, rtf, r.Header, r.Runs, 0), EConvertError) << Utf16ToUtf8(rtf);
    EXPECT_EQ(r.Text, u"");
    EXPECT_EQ(r.Runs, nullptr);
    EXPECT_EQ(r.Header.Flags, 0u);
  }
}

// With 200000 groups, one stack frame per group would go very deep; the test checks that the read
// still finishes with "x".
TEST_F(RtfTextTest, DeepNestingReadsWithoutRecursion) {
  const std::size_t levels = 200000;
  UnicodeString rtf(levels, u'{');
  rtf += u"x";
  rtf += UnicodeString(levels, u'}');
  TReadResult r;
  Read(r, rtf);
  EXPECT_EQ(r.Text, u"x");
}

TEST_F(RtfTextTest, TurnedStartFontFollowsTheOrientation) {
  LOGFONTW lf = Font(u"Arial", -13);
  lf.lfEscapement = lf.lfOrientation = 900;
  const std::uint32_t turned = GetLogFontHandle(lf).Id;
  const struct {
    std::uint32_t start;
    int orientation;
    LONG escapement;
  } cases[] = {{turned, 0, 0}, {turned, 1, 900}, {Arial, 0, 0}, {Arial, 3, 900}};
  for (const auto& c : cases) {
    TReadResult r;
    r.Header.Font = c.start;
    // The \b forces a new font built from the start font, so the header always takes a reference.
    RtfToRichText(r.Text, u"{\\rtf1\\b x}", r.Header, r.Runs, c.orientation);
    ASSERT_TRUE(r.Header.Flags & rhFontTaken);
    EXPECT_EQ(Describe(r.Header.Font).lfEscapement, c.escapement) << c.orientation;
  }
  ReleaseFontHandle(HFONT::FromId(turned));
}

}  // namespace
}  // namespace tabrix
