// The rich edit's text model and its RTF: paragraphs and formats under
// edits, the writer's output read back by the rich edit's own reader and by
// the cell text's RTF subset reader, and RTF as other programs write it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/CellTextOfRtf.h"
#include "control/RichCharFormats.h"
#include "control/richedit/RichEditRtf.h"
#include "foundation/FontCache.h"
#include "foundation/RtfText.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// Defined in tabrix, outside the anonymous namespace, so EXPECT_EQ on formats finds it by lookup
// and prints the style as its bit value.
void PrintTo(const TRichCharFormat& f, std::ostream* out) {
  *out << Utf16ToUtf8(f.Name) << " charset " << int(f.Charset) << " half-points " << f.HalfPoints << " style "
       << int(f.Style.Bits()) << " colour " << f.Color;
}

namespace {

using test::Format;

// A document made of (text, format) pieces.
TRichEditDocument Make(const std::vector<std::pair<UnicodeString, TRichCharFormat>>& pieces) {
  // The first piece's format becomes the document's base, so pieces must hold at least one
  // element.
  TRichEditDocument d(pieces.front().second);
  for (const auto& [text, format] : pieces) d.Insert(d.Length(), text, format);
  return d;
}

TEST(RichEditDocument, EditsKeepParagraphsAlignmentsAndFormats) {
  const TRichCharFormat plain = Format(u"Arial", 10);
  const TRichCharFormat bold = Format(u"Arial", 10, {fsBold});
  TRichEditDocument d(plain);
  // CR LF and a lone LF each become one CR, giving 13 characters: one, CR, two, CR, three.
  d.Insert(0, u"one\r\ntwo\nthree", plain);
  EXPECT_EQ(d.Text(), u"one\rtwo\rthree");
  ASSERT_EQ(d.ParagraphCount(), 3);
  d.SetAlignment(1, taCenter);
  // Paragraph 1 is "two", from 4 up to its CR at 7.
  EXPECT_EQ(d.ParagraphStart(1), 4u);
  EXPECT_EQ(d.ParagraphEnd(1), 7u);
  EXPECT_EQ(d.ParagraphOf(7), 1);  // its CR belongs to it

  // A CR typed inside the centred paragraph splits it: both halves centred.
  d.Insert(5, u"\r", bold);
  // The CR at 5 splits "two" after "t", so the paragraphs become one, t, wo and three.
  EXPECT_EQ(d.Text(), u"one\rt\rwo\rthree");
  EXPECT_EQ(d.Alignment(1), taCenter);
  EXPECT_EQ(d.Alignment(2), taCenter);
  EXPECT_EQ(d.Alignment(3), taLeftJustify);

  // Deleting a CR joins two paragraphs; the first keeps its alignment.
  d.SetAlignment(0, taRightJustify);
  // Position 3 is the CR after "one", so "one" and "t" join as "onet", and the old paragraph 2
  // "wo" moves down to index 1.
  d.Delete(3, 1);
  EXPECT_EQ(d.Text(), u"onet\rwo\rthree");
  EXPECT_EQ(d.Alignment(0), taRightJustify);
  EXPECT_EQ(d.Alignment(1), taCenter);

  // The range (0, 2) covers positions 0 and 1 only, so just "o" and "n" become italic.
  d.ChangeFormat(0, 2, [](TRichCharFormat& f) { f.Style.Include(fsItalic); });
  EXPECT_TRUE(d.FormatAt(1).Style.Contains(fsItalic));
  EXPECT_FALSE(d.FormatAt(2).Style.Contains(fsItalic));
  // The untouched "e" and "t" still share one format id after the change.
  EXPECT_EQ(d.FormatIdAt(2), d.FormatIdAt(3));

  // A slice keeps formats and the alignments of the paragraphs it holds.
  const TRichEditDocument piece = d.Slice(1, 5);
  EXPECT_EQ(piece.Text(), u"net\rw");
  EXPECT_TRUE(piece.FormatAt(0).Style.Contains(fsItalic));
  EXPECT_EQ(piece.Alignment(0), taRightJustify);
  EXPECT_EQ(piece.Alignment(1), taCenter);

  // Positions past the end are clamped, never used.
  d.Delete(100, 5);
  // The insertion at 1000 lands after "three", the end of the text.
  d.Insert(1000, u"!", plain);
  EXPECT_EQ(d.Text(), u"onet\rwo\rthree!");
}

TEST(RichEditRtf, WriterEscapesAndSaysEveryFormatChange) {
  // The writer's \ansicpg and the \' fallback bytes come from the system code page set here.
  SetSystemCodePage(1251);
  const TRichEditDocument d = Make({{u"a{b}\\", Format(u"Arial", 10)},
                                    {u"Жy", Format(u"Courier New", 12, {fsBold}, clRed)},
                                    {u"\u20AC\u4E2D", Format(u"Arial", 10)}});
  const AnsiString rtf = RichDocumentToRtf(d);
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}"
            "{\\f1\\fnil\\fcharset204 Courier New;}}{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
            "\\pard\\plain\\f0\\fs20\\cf0 a\\{b\\}\\\\\\plain\\f1\\fs24\\cf1\\b \\u1046\\'c6y"
            "\\plain\\f0\\fs20\\cf0 \\u8364\\'88\\u20013?\\par }");
  // Every byte is at least 0x20, so the output holds no line breaks or other control bytes.
  for (char c : rtf) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "only 7-bit text";
}

// What the rich edit writes, the cell text's RTF subset reads: the same
// characters, a font per stretch and the colours.
TEST(RichEditRtf, CellTextReaderReadsWhatTheEditorWrites) {
  SetSystemCodePage(1251);
  const TRichEditDocument d = Make({{u"Привет, ", Format(u"Arial", 10)},
                                    {u"мир", Format(u"Courier New", 14, {fsBold, fsUnderline}, clRed)},
                                    {u"!\rвторая", Format(u"Arial", 10, {fsItalic}, clBlue)}});
  const test::TCellTextOfRtf cell(RichDocumentToRtf(d));
  const UnicodeString& text = cell.Text;
  // The document's CR comes back as CR LF in the cell text.
  EXPECT_EQ(text, u"Привет, мир!\r\nвторая");
  const auto looks = cell.Looks();
  ASSERT_EQ(looks.size(), text.size());
  struct TCase {
    std::size_t At;
    const char16_t* Face;
    LONG Weight;
    BYTE Italic, Underline;
    TColor Color;
  };
  // Positions are in the cell text: 8 and 10 are the ends of "мир", 11 is "!", and 15 is the
  // second letter of "вторая", past CR LF at 12 and 13.
  const TCase cases[] = {{0, u"Arial", FW_NORMAL, 0, 0, clBlack},
                         {8, u"Courier New", FW_BOLD, 0, 1, clRed},
                         {10, u"Courier New", FW_BOLD, 0, 1, clRed},
                         {11, u"Arial", FW_NORMAL, 1, 0, clBlue},
                         {15, u"Arial", FW_NORMAL, 1, 0, clBlue}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.At);
    const auto& [lf, col] = looks[c.At];
    EXPECT_EQ(std::u16string(lf.lfFaceName), c.Face);
    EXPECT_EQ(lf.lfWeight, c.Weight);
    EXPECT_EQ(lf.lfItalic, c.Italic);
    EXPECT_EQ(lf.lfUnderline, c.Underline);
    EXPECT_EQ(col, c.Color);
  }
  EXPECT_EQ(looks[8].first.lfHeight, -19);  // 14 points at 96 dpi
}

// And the other way: the subset writer's RTF (characters beyond ASCII
// as they are, put into the stream in the system code page) loads with its
// fonts and colours.
TEST(RichEditRtf, EditorReadsWhatTheCellTextWriterWrites) {
  SetSystemCodePage(1251);
  LOGFONTW arial{};
  arial.lfHeight = -13;
  arial.lfWeight = FW_NORMAL;
  arial.lfCharSet = 204;
  std::u16string(u"Arial").copy(arial.lfFaceName, 5);
  LOGFONTW courier = arial;
  // The copy adds no terminator, so the Arial name is cleared first; otherwise its characters
  // could remain after the new name.
  std::fill(std::begin(courier.lfFaceName), std::end(courier.lfFaceName), 0);
  std::u16string(u"Courier New").copy(courier.lfFaceName, 11);
  // Comes back in the document as 12 points, 16 pixels at 96 dpi, while Arial's -13 comes back as
  // 10.
  courier.lfHeight = -16;
  courier.lfWeight = FW_BOLD;
  const HFONT first = GetLogFontHandle(arial);
  const HFONT second = GetLogFontHandle(courier);
  // Each node is chained after the one passed in; TRichInfoList takes the head and frees the list
  // at the end of the scope.
  PRichInfo runs = NewRichInfo(nullptr, rtFont, second.Id, 0);
  NewRichInfo(NewRichInfo(runs, rtColor, static_cast<std::uint32_t>(clRed), 5), rtFont, first.Id, 4);
  TRichInfoList owned(runs);
  UnicodeString rtf;
  RichTextToRtf(rtf, u"Ячейк\\{}\rа", TRichHeader{0, first.Id, clBlack}, runs);

  // The cell writer leaves characters beyond ASCII as they are, so the text is converted to bytes
  // before the editor reads it. Tahoma 8 appears in no expectation, so every format seen comes
  // from the RTF.
  const TRichEditDocument d = RtfToRichDocument(UnicodeToAnsi(rtf, 1251), Format(u"Tahoma", 8));
  EXPECT_EQ(d.Text(), u"Ячейк\\{}\rа");
  EXPECT_EQ(d.FormatAt(0), Format(u"Courier New", 12, {fsBold}, clRed));
  EXPECT_EQ(d.FormatAt(4), Format(u"Courier New", 12, {fsBold}, clRed));
  // "\plain" before the second font switches bold off; the colour holds
  // until a later colour run, so the writer repeats it after "\plain".
  EXPECT_EQ(d.FormatAt(5), Format(u"Arial", 10, {}, clRed));
  // Index 9 is the letter after the CR at 8; the backslash and braces at 5 to 7 came back as
  // literal characters.
  EXPECT_EQ(d.FormatAt(9), Format(u"Arial", 10, {}, clRed));
  ReleaseFontHandle(first);
}

// An in-place field of a cell text travels through the editor as its
// marker "^" and comes back as a field.
TEST(RichEditRtf, FieldMarkersSurviveTheEditor) {
  SetSystemCodePage(1251);
  PRichInfo runs = NewRichInfo(nullptr, rtColor, static_cast<std::uint32_t>(clRed), 4);
  NewRichInfo(runs, rtInplace, 3, 3);
  TRichInfoList owned(runs);
  UnicodeString rtf;
  RichTextToRtf(rtf, u"Итог123 руб", TRichHeader{0, 0, clBlack}, runs);
  const TRichEditDocument d = RtfToRichDocument(UnicodeToAnsi(rtf, 1251), Format(u"Arial", 10));
  // The field's three characters become a single "^" marker in the document.
  EXPECT_EQ(d.Text(), u"Итог^ руб");
  EXPECT_EQ(d.FormatAt(4).Color, clRed);

  const test::TCellTextOfRtf cell(RichDocumentToRtf(d));
  // Written again and read by the cell reader, the marker adds no character to the text and sets
  // rhHasInplace on the header.
  EXPECT_EQ(cell.Text, u"Итог руб");
  EXPECT_NE(cell.Header.Flags & rhHasInplace, 0u);
}

TEST(RichEditRtf, OwnRoundTripKeepsTextFormatsAndAlignment) {
  SetSystemCodePage(1251);
  TRichEditDocument d = Make({{u"Заголовок\r", Format(u"Times New Roman", 16, {fsBold}, clNavy)},
                              {u"обычный ", Format(u"Arial", 10)},
                              {u"зачёркнутый", Format(u"Arial", 10, {fsStrikeOut}, clGreen)},
                              {u"\r\tтаб ^поле^\r", Format(u"Courier New", 9, {fsItalic})}});
  d.SetAlignment(0, taCenter);
  d.SetAlignment(1, taRightJustify);
  // Tahoma 8 occurs nowhere in the document, so any format that was not carried through the RTF
  // would show up as a mismatch.
  const TRichEditDocument back = RtfToRichDocument(RichDocumentToRtf(d), Format(u"Tahoma", 8));
  ASSERT_EQ(back.Text(), d.Text());
  ASSERT_EQ(back.ParagraphCount(), d.ParagraphCount());
  for (int k = 0; k < d.ParagraphCount(); ++k) EXPECT_EQ(back.Alignment(k), d.Alignment(k)) << k;
  // The loop includes Length(), so the format of the final paragraph mark is compared too.
  for (std::size_t i = 0; i <= d.Length(); ++i) EXPECT_EQ(back.FormatAt(i), d.FormatAt(i)) << i;
}

struct TReadCase {
  const char* Name;
  AnsiString Rtf;
  std::u16string Text;
};

TEST(RichEditRtf, ReadsRtfAsOtherProgramsWriteIt) {
  SetSystemCodePage(1251);
  const TReadCase cases[] = {
      {"not rtf at all is read as it is", "{plain", u"plain"},
      {"destinations it does not show are skipped",
       "{\\rtf1{\\*\\generator Writer 7;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}Text\\par}", u"Text"},
      {"code-page bytes of the font's character set",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 Arial;}}\\f0 \\'e0\\f1 \\'e0}",
       u"а\u00E0"},
      {"unicode escapes skip their fallback", "{\\rtf1\\uc1\\u1078\\'e6\\u-3\\'3f x\\uc2\\u1046??y}",
       u"ж\uFFFD x\u0416y"},
      {"a final par ends the last paragraph", "{\\rtf1 a\\par b\\par\n}", u"a\rb"},
      {"two final pars leave one empty paragraph", "{\\rtf1 a\\par\\par }", u"a\r"},
      {"control symbols", "{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}\\tab e}", u"a\u00A0bc-d\\{}\te"},
      {"a line break is a paragraph break", "{\\rtf1 a\\line b}", u"a\rb"},
      {"unclosed groups end with the text", "{\\rtf1 abc{\\b def", u"abcdef"},
      {"a bad escape is passed over", "{\\rtf1 a\\'zz b\\'4}", u"azz b4"},
      {"binary data is passed over whatever its bytes", "{\\rtf1 a{\\*\\pict\\bin4 }{\\}}b\\bin99}", u"ab"},
      {"huge numbers do not overflow", "{\\rtf1\\fs99999999999999999 a\\u99999999999999 b}", u"a"},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RtfToRichDocument(c.Rtf, Format(u"Arial", 10)).Text(), c.Text);
  }
}

TEST(RichEditRtf, GroupsKeepTheirOwnFormatting) {
  const TRichEditDocument d = RtfToRichDocument(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\f0\\fs20 a{\\b\\f1\\cf1 b{\\i\\b0 c}d}e\\ul f\\ulnone g}",
      Format(u"Tahoma", 8));
  ASSERT_EQ(d.Text(), u"abcdefg");
  EXPECT_EQ(d.FormatAt(0).Name, u"Arial");
  // The font table gives no \fcharset, so the charset is DEFAULT_CHARSET; \fs20 from outside the
  // group gives 10 points.
  EXPECT_EQ(d.FormatAt(1), Format(u"Courier New", 10, {fsBold}, clRed, DEFAULT_CHARSET));
  EXPECT_EQ(d.FormatAt(2), Format(u"Courier New", 10, {fsItalic}, clRed, DEFAULT_CHARSET));
  EXPECT_EQ(d.FormatAt(3), Format(u"Courier New", 10, {fsBold}, clRed, DEFAULT_CHARSET));
  // Closing the group restores the format from before it, so "e" has no style.
  EXPECT_EQ(d.FormatAt(4).Style.Bits(), 0);
  EXPECT_TRUE(d.FormatAt(5).Style.Contains(fsUnderline));
  EXPECT_FALSE(d.FormatAt(6).Style.Contains(fsUnderline));
}

TEST(RichEditRtf, DeepNestingReadsWithoutRecursion) {
  AnsiString rtf = "{\\rtf1 ";
  // A hundred thousand nested groups, a depth that a reader using one call per group could not
  // reach.
  rtf += std::string(100000, '{') + "\\b deep" + std::string(100000, '}') + "after}";
  const TRichEditDocument d = RtfToRichDocument(rtf, Format(u"Arial", 10));
  EXPECT_EQ(d.Text(), u"deepafter");
  // Index 5 is the "f" of "after"; closing every group has switched bold off again.
  EXPECT_FALSE(d.FormatAt(5).Style.Contains(fsBold));
}

}  // namespace
}  // namespace tabrix
