/*
 * Checks the fourteen-font Type 1 support: built-in metrics and widths looked up by name, the font
 * dictionary as written, the document's registry of created fonts, text read back through poppler,
 * and the rule that 8-bit text stops at a zero byte.
 */
#include <gtest/gtest.h>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"

namespace tabrix {
namespace {

TEST(StandardFonts, WidthsAndMetrics) {
  TPdfXref xref;
  struct Case {
    const char* name;
    const char* written;
    int ascent, descent;
    std::vector<std::pair<int, int>> widths;  // code, width
  };
  const Case cases[] = {
      {"Courier", "Courier", 833, -300, {{32, 600}, {255, 600}, {9, 600}, {127, 600}}},
      {"Helvetica", "Helvetica", 905, -212, {{32, 278}, {65, 667}, {128, 556}, {133, 1000}, {127, 0}, {9, 0}}},
      {"Helvetica-Bold", "Helvetica-Bold", 905, -212, {{65, 722}, {160, 0}, {173, 0}}},
      {"Times", "Times-Roman", 891, -216, {{32, 250}, {65, 722}, {153, 980}, {133, 1000}}},
      {"Times-Bold", "Times-Bold", 891, -216, {{65, 722}, {153, 1000}}},
      {"Times-Oblique", "Times-Italic", 891, -216, {{65, 611}, {153, 980}, {133, 889}}},
      {"times-boldoblique", "Times-BoldItalic", 891, -216, {{65, 667}, {153, 1000}, {141, 0}}},
  };
  // Lookup ignores case ("times-boldoblique") and maps names to their written forms: Times becomes
  // Times-Roman and Oblique becomes Italic. Control codes 9 and 127 are 600 wide in Courier but 0
  // in Helvetica.
  for (const Case& c : cases) {
    const TPdfStandardFont* standard = FindStandardType1Font(c.name);
    ASSERT_NE(standard, nullptr) << c.name;
    TPdfFontType1 font(&xref, *standard);
    EXPECT_EQ(font.Name(), c.written);
    EXPECT_EQ(font.Ascent(), c.ascent) << c.name;
    EXPECT_EQ(font.Descent(), c.descent) << c.name;
    EXPECT_EQ(font.FirstChar(), 32);
    EXPECT_EQ(font.LastChar(), 255);
    for (auto [code, width] : c.widths) {
      const std::string text(1, static_cast<char>(code));
      // Measures a one-byte string, so the width of a single code is returned.
      EXPECT_EQ(font.GetAnsiCharWidth(text, 1), width) << c.name << " code " << code;
    }
  }
  EXPECT_EQ(FindStandardType1Font("Arial"), nullptr);
}

TEST(StandardFonts, DictionaryOmitsTheWidthsReadersKnow) {
  TPdfXref xref;
  TPdfFontType1 font(&xref, *FindStandardType1Font("Helvetica"));
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  font.Data()->WriteTo(w);
  w.Save();
  // WriteTo writes the font as an indirect reference, here the first object of the xref.
  EXPECT_EQ(m.Data(), "1 0 R");
  TPdfWrite bare(&m);
  m.Clear();
  // WriteBareValue writes the dictionary itself, without a Widths entry, although the object still
  // holds one.
  font.Data()->WriteBareValue(bare);
  bare.Save();
  EXPECT_EQ(m.Data(),
            "<</Type/Font/Subtype/Type1/Encoding/WinAnsiEncoding/FirstChar 32/LastChar 255"
            "/BaseFont/Helvetica>>");
  EXPECT_NE(font.Data()->PdfArrayByName("Widths"), nullptr);
}

TEST(StandardFonts, RegistryNamesFontsInOrder) {
  TPdfDocument doc(false, 1252);
  // Creation returns nullptr until replacement of standard fonts is switched on.
  EXPECT_EQ(doc.CreateStandardType1Font(u"Helvetica"), nullptr);  // replacement off
  doc.SetStandardFontsReplace(true);
  TPdfFont* a = doc.CreateStandardType1Font(u"Helvetica");
  TPdfFont* b = doc.CreateStandardType1Font(u"courier");
  TPdfFont* c = doc.CreateStandardType1Font(u"Times-Oblique");
  ASSERT_TRUE(a && b && c);
  // Short names are numbered from F0 in the order fonts are created, so the third font is F2.
  EXPECT_EQ(c->ShortCut(), "F2");
  EXPECT_EQ(c->Data()->PdfNameByName("Name")->Value(), "F2");
  EXPECT_EQ(doc.FindType1Font("Courier"), b);
  EXPECT_EQ(doc.FindType1Font("Times-Italic"), c);
  // FindType1Font matches the written name exactly, case included.
  EXPECT_EQ(doc.FindType1Font("courier"), nullptr);  // exact names
  EXPECT_EQ(doc.CreateStandardType1Font(u"Arial"), nullptr);
}

TEST(StandardFonts, TextInAStandardFontReadsBack) {
  if (!pdftest::HaveTool("pdftotext") || !pdftest::HaveTool("pdffonts")) GTEST_SKIP() << "poppler-utils missing";
  pdftest::FixedClock clock;
  pdftest::TempDir dir;
  TPdfDocument doc(false, 1252);
  doc.SetStandardFontsReplace(true);
  doc.SetGeneratePDF15File(true);
  doc.AddPage();
  TPdfFont* font = doc.CreateStandardType1Font(u"Times");
  doc.Canvas().Contents()->Writer().Add("BT\n72 700 Td\n");
  doc.Canvas().SetPDFFont(font, 12);
  // Bytes in code page 1252: 0xE9 and 0x80 must read back as é and €.
  doc.Canvas().ShowText("Caf\xE9 (50%) \x80");
  doc.Canvas().Contents()->Writer().Add("ET\n");
  EXPECT_TRUE(font->WinAnsiUsed(0xE9));
  const std::string path = dir.File("t1.pdf");
  ASSERT_TRUE(doc.SaveToFile(path));
  EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
  const auto text = pdftest::Run("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.Output.find("Café (50%) €"), std::string::npos) << text.Output;
  const auto fonts = pdftest::Run("pdffonts '" + path + "'");
  EXPECT_NE(fonts.Output.find("Times-Roman"), std::string::npos) << fonts.Output;
}

// 8-bit text ends at its first zero byte: what comes after it is neither
// shown nor recorded in the font.
TEST(StandardFonts, EightBitTextEndsAtItsFirstZeroByte) {
  TPdfDocument doc(false, 1252);
  doc.SetStandardFontsReplace(true);
  doc.AddPage();
  TPdfFont* font = doc.CreateStandardType1Font(u"Helvetica");
  doc.Canvas().SetPDFFont(font, 12);
  // A 7-byte view with a zero byte before the final z.
  doc.Canvas().ShowText(std::string_view("a(\xA0)\\\0z", 7));
  const std::string content = doc.Canvas().Contents()->Writer().ToPDFString();
  // The parentheses and backslash are escaped, and byte 0xA0 is written as a space.
  EXPECT_NE(content.find("(a\\( \\)\\\\) Tj\n"), std::string::npos) << content;
  EXPECT_EQ(content.find('z'), std::string::npos) << content;
  // 0xA0 is still recorded as used even though a space is written in its place.
  EXPECT_TRUE(font->WinAnsiUsed('a') && font->WinAnsiUsed(0xA0));
  EXPECT_FALSE(font->WinAnsiUsed('z'));
}

}  // namespace
}  // namespace tabrix
