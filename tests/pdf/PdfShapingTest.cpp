// Complex-script text: items and their visual order, shaped glyphs, the
// page text readers extract and draw, and the replay's widths with shaping
// on. DejaVu Sans carries Hebrew and Arabic; Liberation Sans (the tests'
// "Arial") carries Hebrew but no Arabic.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "PdfTestFonts.h"
#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfShaper.h"
#include "pdf/PdfTrueType.h"
#include "pdf/PdfWrite.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfRecords.h"
#include "platform/win/strings/CodePages.h"
#include "support/EmfTestBytes.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

const std::u16string kHebrew = u"שלום עולם";
// Seen, lam, alef, meem: lam and alef join into one ligature glyph.
const std::u16string kArabic = u"السلام عليكم";
// Pointed Hebrew and vowelled Arabic, drawn with their marks on their
// letters (readers extracting text take such marks apart).
const std::u16string kMarks = u"בְּרֵאשִׁית بِسْمِ";

class Shaping : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdftest::SystemTestFonts()) GTEST_SKIP() << "fonts-liberation2 and fonts-dejavu-core are needed";
    FDoc.SetFontSource(pdftest::SystemTestFonts());
    FDoc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
    FDoc.SetUseUniscribe(true);
  }
  TPdfFontTrueType* Font(const char16_t* face) {
    return TPdfFontTrueType::Create(&FDoc, FDoc.TrueTypeFontIndex(Utf16ToUtf8(face)), {}, pdftest::MakeLogFont(face));
  }
  // The glyph the face's character map gives `c`.
  std::uint16_t CmapGlyph(TPdfFontTrueType* font, char16_t c) {
    return font->UsedGlyph(font->FindOrAddUsedWideChar(c));
  }
  // The content of one text object showing `text` in `face`.
  std::string Show(const char16_t* face, std::u16string_view text, bool rightToLeft = false) {
    FDoc.AddPage();
    TPdfCanvas& canvas = FDoc.Canvas();
    canvas.BeginText();
    canvas.SetPDFFont(Font(face), 20);
    canvas.SetRightToLeftText(rightToLeft);
    canvas.ShowText(text);
    canvas.EndText();
    return canvas.Contents()->Writer().ToPDFString();
  }
  static std::string Hex(std::initializer_list<std::uint16_t> glyphs) {
    std::string s;
    char buf[5];
    for (std::uint16_t g : glyphs) {
      std::snprintf(buf, sizeof buf, "%04X", g);
      s += buf;
    }
    return s;
  }

  pdftest::FixedClock FClock;
  TPdfDocument FDoc{false, 1251};
};

TEST_F(Shaping, ItemsAndTheirVisualOrder) {
  const std::unique_ptr<TPdfFontFace> face =
      pdftest::SystemTestFonts()->CreateFace(pdftest::MakeLogFont(u"DejaVu Sans"));
  ASSERT_TRUE(face);
  struct Item {
    std::size_t start, length;
    bool rtl;
  };
  struct Case {
    std::u16string text;
    bool rightToLeft;
    bool shaped;
    std::vector<Item> items;  // visual order
  } cases[] = {
      // Scripts set one glyph per character are left to the plain road.
      {u"Hello, мир!", false, false, {}},
      {u"Ελληνικά", false, false, {}},
      {kHebrew, false, true, {{0, 9, true}}},
      // A right-to-left run between two left-to-right ones stays in place.
      {u"abc שלום def", false, true, {{0, 4, false}, {4, 4, true}, {8, 4, false}}},
      // In a right-to-left paragraph numbers keep their own order and go
      // to the left of the word before them.
      {u"שלום 12", true, true, {{5, 2, false}, {0, 5, true}}},
      // A complex script written left to right is shaped too.
      {u"नमस्ते", false, true, {{0, 6, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    TPdfShapedText shaped;
    EXPECT_EQ(ShapeText(*face, c.text, c.rightToLeft, shaped), c.shaped);
    ASSERT_EQ(shaped.Items.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(shaped.Items[i].Start, c.items[i].start) << i;
      EXPECT_EQ(shaped.Items[i].Length, c.items[i].length) << i;
      EXPECT_EQ(shaped.Items[i].RightToLeft, c.items[i].rtl) << i;
    }
  }
}

TEST_F(Shaping, ArabicJoinsAndLigates) {
  const std::unique_ptr<TPdfFontFace> face =
      pdftest::SystemTestFonts()->CreateFace(pdftest::MakeLogFont(u"DejaVu Sans"));
  TPdfFontTrueType* font = Font(u"DejaVu Sans");
  TPdfShapedText shaped;
  ASSERT_TRUE(ShapeText(*face, u"سلام", false, shaped));
  ASSERT_EQ(shaped.Items.size(), 1u);
  const auto& glyphs = shaped.Items[0].Glyphs;
  // Four letters, three glyphs: seen, the lam-alef ligature, meem; right to
  // left, so the first letter's glyph is the last one shown.
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[2].Cluster, 0u);
  EXPECT_EQ(glyphs[1].Cluster, 1u);
  EXPECT_EQ(glyphs[1].ClusterLength, 2u);
  EXPECT_EQ(glyphs[0].Cluster, 3u);
  // Joined forms, not the letters' own (isolated) glyphs; the meem after
  // the alef, which joins nothing after it, stands alone.
  EXPECT_NE(glyphs[2].Glyph, CmapGlyph(font, u'س'));
  EXPECT_NE(glyphs[1].Glyph, CmapGlyph(font, u'ل'));
  EXPECT_NE(glyphs[1].Glyph, CmapGlyph(font, u'ا'));
  EXPECT_EQ(glyphs[0].Glyph, CmapGlyph(font, u'م'));
  EXPECT_EQ(shaped.ShapedAdvance(), glyphs[0].Advance + glyphs[1].Advance + glyphs[2].Advance);
  EXPECT_GT(shaped.ShapedAdvance(), 0);
}

TEST_F(Shaping, OnlyWithTheOptionAndATrueTypeFont) {
  FDoc.SetUseUniscribe(false);
  EXPECT_FALSE(TPdfDocument(false, 1251).UseUniscribe());  // off unless asked for
  TPdfFontTrueType* font = Font(u"DejaVu Sans");
  const std::string letters =
      Hex({CmapGlyph(font, u'ש'), CmapGlyph(font, u'ל'), CmapGlyph(font, u'ו'), CmapGlyph(font, u'ם')});
  const std::string visual =
      Hex({CmapGlyph(font, u'ם'), CmapGlyph(font, u'ו'), CmapGlyph(font, u'ל'), CmapGlyph(font, u'ש')});
  // Off: the characters in their stored order.
  std::string content = Show(u"DejaVu Sans", u"שלום");
  EXPECT_NE(content.find("<" + letters + "> Tj"), std::string::npos) << content;
  // On: in visual order.
  FDoc.SetUseUniscribe(true);
  content = Show(u"DejaVu Sans", u"שלום");
  EXPECT_NE(content.find("<" + visual + "> Tj"), std::string::npos) << content;
  // Latin and Cyrillic are written as without shaping.
  content = Show(u"DejaVu Sans", u"Привет");
  EXPECT_EQ(content.find("TJ"), std::string::npos) << content;
  EXPECT_NE(content.find("<"), std::string::npos) << content;
}

TEST_F(Shaping, ItemsTheFaceLacksAreShapedInTheFallbackFaceInVisualOrder) {
  // Liberation Sans has no Arabic: the Arabic item is shaped whole in the
  // fallback face, its letters in their joined forms, right to left; the
  // Hebrew one is shaped in the font itself.
  FDoc.SetFontFallBackName(u"DejaVu Sans");
  const std::string content = Show(u"Arial", u"שלום سلام");
  const std::unique_ptr<TPdfFontFace> face =
      pdftest::SystemTestFonts()->CreateFace(pdftest::MakeLogFont(u"DejaVu Sans"));
  TPdfShapedText shaped;
  ASSERT_TRUE(ShapeText(*face, u"سلام", false, shaped));
  ASSERT_EQ(shaped.Items.size(), 1u);
  std::string joined;
  for (const TPdfShapedGlyph& g : shaped.Items[0].Glyphs) joined += Hex({g.Glyph});
  EXPECT_NE(content.find("<" + joined + ">"), std::string::npos) << content;
  TPdfFontTrueType* dejavu = Font(u"DejaVu Sans");
  const std::string isolated =
      Hex({CmapGlyph(dejavu, u'م'), CmapGlyph(dejavu, u'ا'), CmapGlyph(dejavu, u'ل'), CmapGlyph(dejavu, u'س')});
  EXPECT_NE(joined, isolated);
  TPdfFontTrueType* arial = Font(u"Arial");
  const std::string hebrew =
      Hex({CmapGlyph(arial, u'ם'), CmapGlyph(arial, u'ו'), CmapGlyph(arial, u'ל'), CmapGlyph(arial, u'ש')});
  EXPECT_NE(content.find(hebrew), std::string::npos) << content;
  // The Arabic item stands left of the Hebrew one.
  EXPECT_LT(content.find(joined), content.find(hebrew)) << content;
}

TEST_F(Shaping, MarksArePlacedWhereTheShaperPutsThem) {
  // Beh with a fatha above and a kasra below it, then beh: the marks take
  // no advance and sit on their letter, moved as the face's positioning
  // tables say. They are moved with the text line, which is back where it
  // started after them; no text rise is written (readers would take a
  // raised mark for a line of its own).
  const std::string content = Show(u"DejaVu Sans", u"\u0628\u064E\u0650\u0628");
  EXPECT_TRUE(std::regex_search(content, std::regex("\\[-?[0-9]+<[0-9A-F]{4}>\\] TJ"))) << content;
  EXPECT_EQ(content.find(" Ts\n"), std::string::npos) << content;
  double x = 0, y = 0;
  int raised = 0;
  const std::regex move("(-?[0-9.]+) (-?[0-9.]+) Td\n");
  for (std::sregex_iterator it(content.begin(), content.end(), move), end; it != end; ++it) {
    x += std::stod((*it)[1]);
    y += std::stod((*it)[2]);
    raised += std::stod((*it)[2]) != 0;
  }
  EXPECT_GT(raised, 0) << content;
  EXPECT_NEAR(x, 0, 0.02) << content;
  EXPECT_NEAR(y, 0, 0.02) << content;
}

// A document that shapes, with the system's fonts, embedded or not.
void ShapingDocument(TPdfDocument& doc, bool embed) {
  doc.SetFontSource(pdftest::SystemTestFonts());
  doc.SetUseUniscribe(true);
  doc.SetEmbeddedTTF(embed);
}
TPdfFontTrueType* DejaVuSans(TPdfDocument& doc) {
  return TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("DejaVu Sans"), {}, pdftest::MakeLogFont(u"DejaVu Sans"));
}

// The whole road to readers: text extraction gives the stored text back,
// and the page draws the shaped glyphs.
TEST_F(Shaping, HebrewAndArabicReadBackAndDraw) {
  if (!pdftest::HaveTool("pdftotext") || !pdftest::HaveTool("pdftoppm") || !pdftest::HaveTool("qpdf"))
    GTEST_SKIP() << "poppler-utils and qpdf are needed";
  pdftest::TempDir dir;
  for (const bool embed : {false, true}) {
    SCOPED_TRACE(embed ? "embedded" : "not embedded");
    TPdfDocument doc(false, 1251);
    ShapingDocument(doc, embed);
    doc.AddPage();
    TPdfFontTrueType* font = DejaVuSans(doc);
    TPdfCanvas& canvas = doc.Canvas();
    canvas.BeginText();
    canvas.SetPDFFont(font, 28);
    canvas.MoveTextPoint(72, 700);
    canvas.ShowText(kHebrew);
    canvas.MoveTextPoint(0, -60);
    canvas.ShowText(kArabic);
    canvas.MoveTextPoint(0, -60);
    canvas.ShowText(kMarks);
    canvas.EndText();
    const std::string path = dir.File(embed ? "shaped-embedded.pdf" : "shaped.pdf");
    ASSERT_TRUE(doc.SaveToFile(path));
    const auto check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const std::string text = pdftest::Run("pdftotext '" + path + "' -").Output;
    EXPECT_NE(text.find(Utf16ToUtf8(kHebrew)), std::string::npos) << text;
    EXPECT_NE(text.find(Utf16ToUtf8(kArabic)), std::string::npos) << text;
    const auto ppm = pdftest::Run("pdftoppm -r 72 -png '" + path + "' '" + dir.File("page") + "'");
    EXPECT_EQ(ppm.ExitCode, 0) << ppm.Output;
    EXPECT_EQ(ppm.Output, "");
  }
}

// The non-empty lines of a reader's text, without the embedding controls
// poppler puts around runs of the other direction and the direction marks,
// which show nothing.
std::vector<std::u16string> CopiedLines(const std::string& text) {
  std::vector<std::u16string> lines;
  for (std::u16string row : [&] {
         std::vector<std::u16string> rows;
         std::istringstream in(text);
         for (std::string r; std::getline(in, r);) rows.push_back(Utf8ToUtf16(r));
         return rows;
       }()) {
    std::erase_if(row,
                  [](char16_t c) { return (c >= 0x202A && c <= 0x202E) || c == 0x200E || c == 0x200F || c == u'\f'; });
    while (!row.empty() && row.back() == u' ') row.pop_back();
    while (!row.empty() && row.front() == u' ') row.erase(0, 1);
    if (!row.empty()) lines.push_back(row);
  }
  return lines;
}

// Copying shaped lines gives every character back once: vowelled Arabic in
// one piece, pointed Hebrew without blanks inside its words and with every
// mark (the same mark glyphs stand in several clusters here), and no
// character a reader cannot name. poppler gives each line as written, in
// the order of its words and with its blanks where they stand, where the
// line goes the page's way (poppler takes one direction for the whole page,
// from its letters): a left-to-right line with right-to-left words in it, a
// word ending in a vowel sign, a right-to-left line with digits or Latin
// words. MuPDF gives the characters of a right-to-left line in the order it
// meets them, its own.
TEST_F(Shaping, ShapedLinesCopyAsStored) {
  if (!pdftest::HaveTool("pdftotext") || !pdftest::HaveTool("mutool"))
    GTEST_SKIP() << "poppler-utils and mupdf-tools are needed";
  struct Page {
    bool rightToLeft;
    std::vector<std::u16string> lines;
  };
  const std::vector<Page> pages = {
      {false, {u"بِسْمِ اللَّهِ", u"בְּרֵאשִׁית בָּרָא", u"שָׁלוֹם שִׁבְּ"}},
      {false,
       {u"Total 12 שלום עולם end of the line", u"abc السلام عليكم def and more words",
        u"Say بِسْمِ here and say it twice"}},
      {true, {u"سعر 123 دينار", u"مرحبا abc def عالم", u"السلام عليكم يا أصدقائي الأعزاء"}},
  };
  pdftest::TempDir dir;
  for (const bool embed : {false, true}) {
    SCOPED_TRACE(embed ? "embedded" : "not embedded");
    TPdfDocument doc(false, 1251);
    ShapingDocument(doc, embed);
    TPdfFontTrueType* font = nullptr;
    for (const auto& [rightToLeft, lines] : pages) {
      doc.AddPage();
      if (!font) font = DejaVuSans(doc);
      TPdfCanvas& canvas = doc.Canvas();
      canvas.BeginText();
      canvas.SetPDFFont(font, 20);
      canvas.SetRightToLeftText(rightToLeft);
      canvas.MoveTextPoint(72, 700);
      for (const std::u16string& line : lines) {
        canvas.ShowText(line);
        canvas.MoveTextPoint(0, -50);
      }
      canvas.EndText();
      const std::string content = canvas.Contents()->Writer().ToPDFString();
      EXPECT_EQ(content.find(" Ts\n"), std::string::npos) << content;
      EXPECT_NE(content.find("/Span <</ActualText <FEFF"), std::string::npos) << content;
    }
    const std::string path = dir.File(embed ? "copy-embedded.pdf" : "copy.pdf");
    ASSERT_TRUE(doc.SaveToFile(path));
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
      SCOPED_TRACE(page);
      const std::string text = testing::PdfText(path, page, page);
      const std::vector<std::u16string> copied = CopiedLines(text);
      for (const std::u16string& line : pages[static_cast<std::size_t>(page - 1)].lines)
        EXPECT_NE(std::find(copied.begin(), copied.end(), line), copied.end()) << Utf16ToUtf8(line) << "\n" << text;
    }
    const std::string text = testing::PdfTextWithMupdf(path);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
    std::vector<std::u16string> copied = CopiedLines(text);
    for (std::u16string& row : copied) std::sort(row.begin(), row.end());
    for (const Page& page : pages)
      for (std::u16string line : page.lines) {
        std::sort(line.begin(), line.end());
        EXPECT_NE(std::find(copied.begin(), copied.end(), line), copied.end()) << Utf16ToUtf8(line) << "\n" << text;
      }
  }
}

// A metafile text record with an advance array twice the width of its
// characters, aligned left and right at the same point: with shaping on,
// the text is as wide as its shaped glyphs and is not fitted to the
// recorded advances (which are the unshaped characters' own).
TEST_F(Shaping, ReplayedTextIsAsWideAsItsShapedGlyphs) {
  const std::u16string text = u"سلام";
  auto play = [&](UINT align) {
    test::TEmfBytes b;
    b.Header(800, 1100);
    b.Begin(EMR_EXTCREATEFONTINDIRECTW).U32(1).Ints({-40, 0, 0, 0, 400});
    b.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    std::u16string face = u"DejaVu Sans";
    face.resize(32);
    b.Text16(face).End();
    b.Begin(EMR_SELECTOBJECT).U32(1).End();
    b.Begin(EMR_SETBKMODE).I32(TRANSPARENT).End();
    b.Begin(EMR_SETTEXTALIGN).I32(static_cast<std::int32_t>(align | TA_BASELINE)).End();
    b.Begin(EMR_EXTTEXTOUTW).Ints({0, 0, -1, -1}).U32(1).F32(0).F32(0);
    const std::uint32_t offString = 8 + 16 + 12 + 8 + 12 + 4;
    b.I32(400).I32(100).U32(static_cast<std::uint32_t>(text.size())).U32(offString).U32(ETO_NO_RECT);
    b.U32(offString + 8);
    b.Text16(text).Pad4();
    for (int i = 0; i < 4; ++i) b.I32(60);
    b.End();
    b.Eof();
    const std::vector<std::uint8_t> bytes = b.Finish(4);
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    EXPECT_TRUE(mf);
    FDoc.AddPage();
    FDoc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
    DeleteEnhMetaFile(mf);
    const std::string content = FDoc.Canvas().Contents()->Writer().ToPDFString();
    std::smatch m;
    EXPECT_TRUE(std::regex_search(content, m, std::regex("([-0-9.]+) [-0-9.]+ Td"))) << content;
    EXPECT_EQ(content.find(" Tz"), std::string::npos) << content;
    std::smatch size;
    EXPECT_TRUE(std::regex_search(content, size, std::regex("/F[0-9]+ ([0-9.]+) Tf"))) << content;
    return std::pair<double, double>{std::stod(m[1]), size.empty() ? 0 : std::stod(size[1])};
  };
  const auto [left, size] = play(TA_LEFT);
  const auto [right, size2] = play(TA_RIGHT);
  const std::unique_ptr<TPdfFontFace> face =
      pdftest::SystemTestFonts()->CreateFace(pdftest::MakeLogFont(u"DejaVu Sans"));
  TPdfShapedText shaped;
  ASSERT_TRUE(ShapeText(*face, text, false, shaped));
  const double width = static_cast<double>(shaped.ShapedAdvance()) * size / shaped.UnitsPerEm;
  // Whole logical units of the page's mapping apart.
  EXPECT_NEAR(left - right, width, size / 40) << size;
  EXPECT_EQ(size, size2);
}

// A line of simple scripts keeps to its recorded advances with shaping on,
// also right after a right-to-left one: it is measured in its own
// direction. Its one widened blank is fitted by word spacing.
TEST_F(Shaping, ALineAfterARightToLeftOneKeepsToItsAdvances) {
  test::TEmfBytes b;
  b.Header(800, 1100);
  b.Begin(EMR_EXTCREATEFONTINDIRECTW).U32(1).Ints({-40, 0, 0, 0, 400});
  b.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  std::u16string face = u"DejaVu Sans";
  face.resize(32);
  b.Text16(face).End();
  b.Begin(EMR_SELECTOBJECT).U32(1).End();
  b.Begin(EMR_SETBKMODE).I32(TRANSPARENT).End();
  b.Begin(EMR_SETTEXTALIGN).I32(TA_BASELINE).End();
  auto text = [&](std::u16string_view s, std::uint32_t options, const std::vector<std::int32_t>& dx, int y) {
    b.Begin(EMR_EXTTEXTOUTW).Ints({0, 0, -1, -1}).U32(1).F32(0).F32(0);
    const std::uint32_t offString = 8 + 16 + 12 + 8 + 12 + 4;
    const std::uint32_t stringBytes = static_cast<std::uint32_t>((s.size() * 2 + 3) / 4 * 4);
    b.I32(100).I32(y).U32(static_cast<std::uint32_t>(s.size())).U32(offString).U32(options | ETO_NO_RECT);
    b.U32(dx.empty() ? 0 : offString + stringBytes);
    b.Text16(std::u16string(s)).Pad4();
    for (std::int32_t d : dx) b.I32(d);
    b.End();
  };
  text(u"سلام", ETO_RTLREADING, {}, 100);
  text(u"ab cd.", 0, {25, 25, 200, 25, 25, 15}, 200);
  b.Eof();
  const std::vector<std::uint8_t> bytes = b.Finish(4);
  HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_TRUE(mf);
  FDoc.AddPage();
  FDoc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
  DeleteEnhMetaFile(mf);
  const std::string content = FDoc.Canvas().Contents()->Writer().ToPDFString();
  const std::size_t second = content.find("(ab cd.)");
  ASSERT_NE(second, std::string::npos) << content;
  // The spacing is set between the two text objects.
  const std::size_t first = content.find("ET\n");
  std::smatch spacing;
  const std::string between = content.substr(first, second - first);
  ASSERT_TRUE(std::regex_search(between, spacing, std::regex("\n([-0-9.]+) Tw\n"))) << content;
  EXPECT_GT(std::stod(spacing[1]), 50) << content;
}

}  // namespace
}  // namespace tabrix
