#include <gtest/gtest.h>

#include <regex>

#include "PdfTestFonts.h"
#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfGdiFontSource.h"
#include "pdf/PdfTrueType.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Documents measure with the platform's fonts unless told otherwise.
class GdiFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdftest::SystemTestFonts()) GTEST_SKIP() << "fonts-liberation2 and fonts-dejavu-core are needed";
  }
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
  EXPECT_EQ(arial->GetAnsiCharWidth("A", 1), 667);
  EXPECT_EQ(arial->GetAnsiCharWidth(" ", 1), 278);
  EXPECT_EQ(arial->GetWideCharWidth(u'\u0416'), 923);
  EXPECT_FALSE(arial->FixedWidth());
  // The typographic ascender and descender of the face, in thousandths.
  EXPECT_EQ(arial->Ascent(), 728);
  EXPECT_EQ(arial->Descent(), -210);
  TPdfFontTrueType* italic = Font(doc, u"Times New Roman", {fsBold, fsItalic});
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
  EXPECT_EQ(ppm.Output, "");
}

}  // namespace
}  // namespace tabrix
