/*
 * Tests the document's platform font source: metrics read for named faces, saved PDFs with
 * embedded CID TrueType fonts judged by qpdf and poppler, and characters a face lacks being drawn
 * from an installed face that has them. The fixture skips when the test fonts are not installed.
 * Its Font helper resolves a face index by name and builds a logical font with the bold and italic
 * flags and charset 204.
 */
#include <gtest/gtest.h>

#include <regex>

#include "PdfTestFonts.h"
#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfGdiFontSource.h"
#include "pdf/PdfTrueType.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

// Documents measure with the platform's fonts unless told otherwise.
class GdiFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdftest::SystemTestFonts()) GTEST_SKIP() << "fonts-liberation2 and fonts-dejavu-core are needed";
  }
  // An index below 0 means the name was not found, and the EXPECT records a failure for that face.
  TPdfFontTrueType* Font(TPdfDocument& doc, const std::u16string& face, TFontStyles style = {}) {
    const int index = doc.TrueTypeFontIndex(Utf16ToUtf8(face));
    EXPECT_GE(index, 0) << Utf16ToUtf8(face);
    return TPdfFontTrueType::Create(&doc, index, style,
                                    pdftest::MakeLogFont(face, style.Contains(fsBold), style.Contains(fsItalic), 204));
  }
  pdftest::FixedClock FClock;
};

TEST_F(GdiFonts, MetricsOfTheWindowsFaces) {
  TPdfDocument doc(false, 1251);
  TPdfFontTrueType* arial = Font(doc, u"Arial");
  EXPECT_EQ(arial->Name(), "Arial");
  // Widths are in thousandths of the em.
  EXPECT_EQ(arial->GetAnsiCharWidth("A", 1), 667);
  EXPECT_EQ(arial->GetAnsiCharWidth(" ", 1), 278);
  EXPECT_EQ(arial->GetWideCharWidth(u'\u0416'), 923);
  EXPECT_FALSE(arial->FixedWidth());
  // The typographic ascender and descender of the face, in thousandths.
  EXPECT_EQ(arial->Ascent(), 728);
  EXPECT_EQ(arial->Descent(), -210);
  TPdfFontTrueType* italic = Font(doc, u"Times New Roman", {fsBold, fsItalic});
  // Spaces are dropped from the face name and the style is added as ",BoldItalic".
  EXPECT_EQ(italic->Name(), "TimesNewRoman,BoldItalic");
  // Degrees: the platform's tenths divided by ten.
  auto* angle = italic->FontDescriptor()->PdfRealByName("ItalicAngle");
  ASSERT_NE(angle, nullptr);
  EXPECT_LT(angle->Value(), -5);
  EXPECT_GT(angle->Value(), -30);
  EXPECT_EQ(Font(doc, u"Liberation Sans")->GetAnsiCharWidth("A", 1), 667);  // the face Arial maps to
  TPdfFontTrueType* mono = Font(doc, u"Courier New");
  EXPECT_TRUE(mono->FixedWidth());
  EXPECT_EQ(mono->GetAnsiCharWidth("W", 1), 600);
}

TEST_F(GdiFonts, DocumentTextReadsBackAndRenders) {
  if (!pdftest::HaveTool("pdftotext") || !pdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  pdftest::TempDir dir;
  TPdfDocument doc(false, 1251);
  doc.SetGeneratePDF15File(true);
  // Cyrillic text together with embedding makes a CID font with Identity-H encoding, as the
  // pdffonts pattern checks.
  doc.SetEmbeddedTTF(true);
  doc.AddPage();
  TPdfFontTrueType* font = Font(doc, u"Times New Roman");
  TPdfCanvas& canvas = doc.Canvas();
  TPdfWrite& w = canvas.Contents()->Writer();
  w.Add("BT\n72 760 Td\n");
  canvas.SetPDFFont(font, 14);
  const std::u16string text = u"Счёт № 17 от 5 марта — Invoice (draft)";
  canvas.ShowText(text, false);
  w.Add("ET\n");
  const std::string path = dir.File("gdi.pdf");
  ASSERT_TRUE(doc.SaveToFile(path));
  EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
  EXPECT_NE(pdftest::Run("pdftotext '" + path + "' -").Output.find(Utf16ToUtf8(text)), std::string::npos);
  const auto fonts = pdftest::Run("pdffonts '" + path + "'");
  EXPECT_TRUE(std::regex_search(fonts.Output, std::regex("TimesNewRoman +CID TrueType +Identity-H +yes")))
      << fonts.Output;
  const auto ppm = pdftest::Run("pdftoppm -r 20 -gray '" + path + "' '" + dir.File("p") + "'");
  // pdftoppm prints nothing when it renders without complaint.
  EXPECT_EQ(ppm.Output, "");
}

// Arabic and Armenian in Arial, whose stand-in has neither, are shown in the
// installed face that has them (DejaVu Sans here), embedded with the
// characters they stand for: readers draw the same letters as of text set
// in that face directly, and copy the text out, with shaping off and on.
TEST_F(GdiFonts, CharactersTheFaceLacksComeFromAnInstalledFaceThatHasThem) {
  if (!pdftest::HaveTool("pdftotext") || !pdftest::HaveTool("pdftoppm") || !pdftest::HaveTool("pdffonts"))
    GTEST_SKIP() << "poppler-utils missing";
  const std::u16string words[] = {u"\u0633\u0644\u0627\u0645", u"\u0532\u0561\u0580\u0565\u0582"};
  pdftest::TempDir dir;
  // Writes each word on its own line, 40 points below the one before, and returns the saved path.
  auto write = [&](const std::u16string& face, bool shaping, const std::string& name) {
    TPdfDocument doc(false, 1251);
    doc.SetGeneratePDF15File(true);
    doc.SetUseUniscribe(shaping);
    doc.AddPage();
    TPdfFontTrueType* font = Font(doc, face);
    TPdfCanvas& canvas = doc.Canvas();
    float y = 760;
    for (const std::u16string& word : words) {
      canvas.BeginText();
      canvas.MoveTextPoint(72, y);
      canvas.SetPDFFont(font, 24);
      canvas.ShowText(word, false);
      canvas.EndText();
      y -= 40;
    }
    // No glyph is shown as the face's missing-character glyph.
    const std::string contents = canvas.Contents()->Writer().ToPDFString();
    // "<0000" would be glyph id 0 at the start of a hex string.
    EXPECT_EQ(contents.find("<0000"), std::string::npos) << contents;
    const std::string path = dir.File(name);
    EXPECT_TRUE(doc.SaveToFile(path));
    return path;
  };
  // The reference document sets the same words directly in DejaVu Sans.
  const std::string direct = write(u"DejaVu Sans", false, "direct.pdf");
  for (const bool shaping : {false, true}) {
    SCOPED_TRACE(shaping ? "shaping" : "not shaping");
    const std::string path = write(u"Arial", shaping, shaping ? "shaped.pdf" : "arial.pdf");
    EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
    const auto fonts = pdftest::Run("pdffonts '" + path + "'");
    EXPECT_TRUE(
        std::regex_search(fonts.Output, std::regex("[A-Z]{6}\\+DejaVuSans +CID TrueType +Identity-H +yes +yes +yes")))
        << fonts.Output;
    const std::string text = pdftest::Run("pdftotext '" + path + "' -").Output;
    for (const std::u16string& word : words) {
      // Right-to-left text may come out in visual order, so the reversed word is also accepted.
      std::u16string reversed(word.rbegin(), word.rend());
      EXPECT_TRUE(text.find(Utf16ToUtf8(word)) != std::string::npos ||
                  text.find(Utf16ToUtf8(reversed)) != std::string::npos)
          << text;
    }
    if (shaping) continue;  // the face's own text is shaped, the stand-in's characters not
    // Both pages are rendered at 96 dpi and must match pixel for pixel.
    const testing::RgbPicture got = testing::RenderPage(path, 1, 96), want = testing::RenderPage(direct, 1, 96);
    ASSERT_GT(got.Width, 0);
    EXPECT_GT(got.CountDark(), 100);
    EXPECT_TRUE(got.Pixels == want.Pixels);
  }
}

}  // namespace
}  // namespace tabrix
