// The rich edit's document committed to a cell without RTF bytes: for every
// kind of content it gives the text, header and run list that writing the
// document as RTF and reading that back gives, and where the bytes lose a
// face name, the document's name reaches the cell.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "control/RichCharFormats.h"
#include "control/richedit/RichEditCellText.h"
#include "control/richedit/RichEditRtf.h"
#include "foundation/FontCache.h"
#include "foundation/RtfText.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::Format;

// Every other format in this file is built from this one by changing one or more of face, size,
// style or colour, so a difference in a case comes from the changed fields alone.
const TRichCharFormat kBase = Format(u"Arial", 10);

// One stretch of text with its own format; Make appends the pieces in order at the document's end.
struct TPiece {
  UnicodeString Text;
  TRichCharFormat Format;
};

// One parameter of the suite; its Name is also the generated test name and what PrintTo shows for
// a failing case.
struct TCase {
  const char* Name;
  std::vector<TPiece> Pieces;
  // The format of the final paragraph mark (the base format when unset).
  std::optional<TRichCharFormat> Mark;
  // Paragraphs centred.
  std::vector<int> Centred;
};

// gtest finds this by argument-dependent lookup and prints a failing parameter by its name instead
// of its bytes.
void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

// Builds the document in a fixed order: pieces appended at the end, then the format at position
// Length() changed, then alignments set by paragraph index from 0.
TRichEditDocument Make(const TCase& c) {
  TRichEditDocument d(kBase);
  for (const TPiece& piece : c.Pieces) d.Insert(d.Length(), piece.Text, piece.Format);
  // With Mark unset, the mark takes the last piece's format, and kBase only when there are no
  // pieces; ColourBackAndForth ends in kBold, so its mark is bold.
  const TRichCharFormat mark = c.Mark.value_or(c.Pieces.empty() ? kBase : c.Pieces.back().Format);
  // The one-character range starting at Length() reaches the final paragraph mark, past every
  // inserted character, so no text changes format.
  d.ChangeFormat(d.Length(), 1, [&](TRichCharFormat& f) { f = mark; });
  for (int k : c.Centred) d.SetAlignment(k, taCenter);
  return d;
}

// Reads the logical font behind a font-cache id; if the id does not resolve, a failure is recorded
// and the zeroed LOGFONTW comes back.
LOGFONTW Describe(std::uint32_t font) {
  LOGFONTW lf{};
  EXPECT_NE(GetObjectW(HFONT::FromId(font), sizeof lf, &lf), 0);
  return lf;
}

// Fonts are compared by their whole LOGFONTW bytes, so two different ids that describe the same
// font count as equal; the zero start in Describe keeps unused face-name characters equal.
bool SameFont(std::uint32_t a, std::uint32_t b) {
  const LOGFONTW la = Describe(a), lb = Describe(b);
  return std::memcmp(&la, &lb, sizeof la) == 0;
}

// What one path hands out, owned.
struct TCellText {
  UnicodeString Text;
  TRichHeader Header;
  PRichInfo Runs = nullptr;
  // The header's font reference is given back only when the path set rhFontTaken, and TearDown's
  // empty-cache check depends on every taken reference being returned here.
  ~TCellText() {
    FreeRichInfo(Runs, true);
    if (Header.Flags & rhFontTaken) ReleaseFontHandle(HFONT::FromId(Header.Font));
  }
};

class RichEditCellTextTest : public ::testing::TestWithParam<TCase> {
 protected:
  // The cache is emptied first so that the entry count checked in TearDown counts only references
  // taken during this test.
  void SetUp() override {
    FreeFontCache();
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = 204;
    std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    // Start is the header font both paths begin from; its reference is held until TearDown gives
    // it back.
    Start = GetLogFontHandle(lf).Id;
  }
  void TearDown() override {
    ReleaseFontHandle(HFONT::FromId(Start));
    EXPECT_EQ(FontCacheEntryCount(), 0u) << "every font reference was given back";
    FreeFontCache();
  }

  // The expected result: the document written as RTF bytes, widened with AnsiToUnicode, then
  // parsed by the cell text's RTF reader.
  void ThroughRtf(const TRichEditDocument& d, TCellText& out, int orientation) {
    // Green differs from kBase's black, so a path that leaves the header colour alone is told
    // apart from one that sets it.
    out.Header = TRichHeader{0, Start, clGreen};
    RtfToRichText(out.Text, AnsiToUnicode(RichDocumentToRtf(d)), out.Header, out.Runs, orientation);
  }
  void Direct(const TRichEditDocument& d, TCellText& out, int orientation) {
    out.Header = TRichHeader{0, Start, clGreen};
    // The path under test goes from the document to text, header and runs with no RTF bytes in
    // between.
    RichDocumentToRichText(d, out.Text, out.Header, out.Runs, orientation);
  }

  std::uint32_t Start = 0;
};

// Shows the run list as [token count] pairs, so a difference in the list's shape appears in a
// single assertion message.
std::string Describe(PRichInfo runs) {
  std::string s;
  for (PRichInfo run = runs; run; run = run->Next)
    s += "[" + std::to_string(run->Token) + " " + std::to_string(run->Count) + "]";
  return s;
}

TEST_P(RichEditCellTextTest, GivesTheCellWhatTheRtfRoundTripGives) {
  const TCase& c = GetParam();
  const TRichEditDocument d = Make(c);
  for (int orientation : {0, 1}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    TCellText expected, direct;
    ThroughRtf(d, expected, orientation);
    Direct(d, direct, orientation);
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(Utf16ToUtf8(direct.Text), Utf16ToUtf8(expected.Text));
    EXPECT_EQ(direct.Header.Flags, expected.Header.Flags);
    EXPECT_EQ(direct.Header.Color, expected.Header.Color);
    if (expected.Header.Flags & rhFontTaken) {
      EXPECT_TRUE(SameFont(direct.Header.Font, expected.Header.Font));
    }
    // ASSERT ends the test on a shape mismatch, because the loop below walks both lists in step
    // and compares values token by token.
    ASSERT_EQ(Describe(direct.Runs), Describe(expected.Runs));
    for (PRichInfo a = direct.Runs, b = expected.Runs; a && b; a = a->Next, b = b->Next) {
      // Font values are cache ids, so they are compared by the font they describe; every other
      // token's value is compared as a number.
      if (a->Token == rtFont)
        EXPECT_TRUE(SameFont(a->Value, b->Value));
      else
        EXPECT_EQ(a->Value, b->Value);
    }
  }
}

const TRichCharFormat kBold = Format(u"Arial", 10, TFontStyles{fsBold});
const TRichCharFormat kItalic = Format(u"Arial", 10, TFontStyles{fsItalic});
const TRichCharFormat kRed = Format(u"Arial", 10, {}, clRed);
const TRichCharFormat kRedBold = Format(u"Arial", 10, TFontStyles{fsBold}, clRed);
const TRichCharFormat kBlue = Format(u"Arial", 10, {}, clBlue);
const TRichCharFormat kBlueBold = Format(u"Arial", 10, TFontStyles{fsBold}, clBlue);
const TRichCharFormat kLarge = Format(u"Arial", 14);
// Differs from kBase in size, style and colour at once, for the cases where a format applies to no
// characters.
const TRichCharFormat kMarked = Format(u"Arial", 16, TFontStyles{fsBold, fsUnderline}, clGreen);
// Differs from kBase in face, size, style and colour, with a system colour instead of an RGB one.
const TRichCharFormat kTimes = Format(u"Times New Roman", 12, TFontStyles{fsStrikeOut}, clWindowText);

INSTANTIATE_TEST_SUITE_P(
    Contents, RichEditCellTextTest,
    ::testing::Values(
        TCase{"Empty", {}, {}, {}}, TCase{"EmptyWithABoldLargeMark", {}, kMarked, {}},
        TCase{"Uniform", {{u"Hello", kBase}}, {}, {}},
        TCase{"UniformBoldRed", {{u"Hello", Format(u"Arial", 10, TFontStyles{fsBold}, clRed)}}, {}, {}},
        TCase{"BoldWordInCyrillic", {{u"Привет ", kBase}, {u"мир", kBold}}, kBase, {}},
        TCase{"StyleColourAndSizeRuns",
              {{u"a", kBase}, {u"b", kItalic}, {u"c", kRed}, {u"d", kLarge}, {u"e", kTimes}, {u"f", kBase}},
              {},
              {}},
        // Back to the first colour, then a style change in the colour
        // already in force: the colour is set twice at each change.
        TCase{"ColourBackAndForth",
              {{u"x", kBlue}, {u"y", kRed}, {u"z", kRedBold}, {u"w", kBlueBold}, {u"v", kBold}},
              {},
              {}},
        TCase{"SeveralParagraphs", {{u"один\r", kBase}, {u"two\r", kBold}, {u"три", kRed}}, {}, {1}},
        TCase{"AParagraphWithOnlyFormatting", {{u"a\r", kBase}, {u"\r", kMarked}, {u"b", kBase}}, {}, {}},
        TCase{"EmptyLastParagraphInAnotherFormat", {{u"a\r", kBase}}, kMarked, {}},
        TCase{"EmptyParagraphsOnly", {{u"\r\r", kBase}}, {}, {}},
        TCase{"InplaceField", {{u"Итог ", kBase}, {u"^", kBold}, {u" руб", kBase}}, {}, {}},
        TCase{"RtfSpecialsAndTab", {{u"{x}\\y\tz -1", kBase}, {u" 2", kItalic}}, {}, {}},
        TCase{"OutsideTheCodePage", {{u"\u00e9\u4e2d\U0001F600", kBase}, {u"\u0416", kRed}}, {}, {}},
        TCase{"AnotherCharset", {{u"Ж", Format(u"Courier New", 9, {}, clNavy, 0)}, {u"Ж", kBase}}, {}, {}}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// The RTF's font table reads a face name's escapes as characters of the
// name; the document's own name is what the user chose and what the cell
// gets.
TEST_F(RichEditCellTextTest, KeepsAFaceNameTheRtfFontTableWouldMangle) {
  const UnicodeString face = u"Шрифт";
  TCase c{"", {{u"a", kBase}, {u"b", Format(face.c_str(), 10)}}, {}, {}};
  const TRichEditDocument d = Make(c);
  TCellText direct, expected;
  Direct(d, direct, 0);
  ThroughRtf(d, expected, 0);
  ASSERT_EQ(Describe(direct.Runs), Describe(expected.Runs));
  // The two pieces make three runs, and the third is taken to be the font switch for "b"; its
  // token is checked before its value is read.
  const PRichInfo last = direct.Runs->Next->Next;
  ASSERT_EQ(last->Token, rtFont);
  EXPECT_EQ(UnicodeString(Describe(last->Value).lfFaceName), face);
  // The RTF path gives the same run shape but a font whose face name is not the document's.
  EXPECT_NE(UnicodeString(Describe(expected.Runs->Next->Next->Value).lfFaceName), face);
}

}  // namespace
}  // namespace tabrix
