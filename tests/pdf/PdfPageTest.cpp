/*
 * Tests how a page measures text and checks its text-state values. EvenFont gives every byte the
 * same width in thousandths of the font size, and '0' gives zero, so widths can be worked out by
 * hand. At width 500 and size 10, a glyph is 5 plus the character spacing 1, which is 6. An inner
 * space adds the word spacing 2, and the total loses one character spacing. Other tests cover
 * range checks on setters, clamping of horizontal scaling, and page size and orientation with and
 * without a document.
 */
#include <gtest/gtest.h>

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfPage.h"

namespace tabrix {
namespace {

// A font that gives every byte the same width.
class EvenFont final : public TPdfFont {
 public:
  EvenFont(TPdfXref* xref, int width) : TPdfFont(xref, "Even"), FWidth(width) {}
  int GetAnsiCharWidth(std::string_view text, std::size_t pos) const override {
    // Positions are 1-based, so the byte looked at is text[pos - 1].
    return text[pos - 1] == '0' ? 0 : FWidth;  // '0' stands for a zero-width glyph
  }

 private:
  int FWidth;
};

class PdfPageText : public ::testing::Test {
 protected:
  // FFont is built on FDoc's xref, so FDoc must stay declared before FFont and FPage.
  PdfPageText() : FFont(FDoc.Xref(), 500), FPage(FDoc.AddPage()) {
    FPage->SetFont(&FFont);
    FPage->SetFontSize(10);
    FPage->SetCharSpace(1);
    FPage->SetWordSpace(2);
  }
  TPdfDocument FDoc;
  EvenFont FFont;
  TPdfPage* FPage;
};

TEST_F(PdfPageText, WidthsWithCharacterAndWordSpacing) {
  struct Case {
    const char* text;
    float width;
  };
  const Case cases[] = {
      {"a b", 19},  // 6 + 8 + 6 - 1: the inner space gets the word space
      {"aa ", 17},  // a trailing space gets none
      {"", -1},     // minus the character spacing
      {"a0b", 11},  // a zero-width glyph adds nothing, not even CharSpace
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(FPage->TextWidth(c.text), c.width) << c.text;
  // With every glyph zero-wide, only the word spacing (2) and the final minus one character
  // spacing (-1) remain.
  EvenFont zeroWidth(FDoc.Xref(), 0);
  FPage->SetFont(&zeroWidth);
  // A zero-width space that is not last still gets the word space.
  EXPECT_FLOAT_EQ(FPage->TextWidth(" a"), 2 - 1);
}

TEST_F(PdfPageText, MeasureTextReturnsThePositionAfterTheLastFit) {
  // Glyphs of width 6 are cumulated against the limit: two fit in 12 but three need 18, so the
  // result is 3, one past them. When all fit, it is length + 1; when none fit, or the text is
  // empty, it is 0.
  EXPECT_EQ(FPage->MeasureText("abc", 12), 3);
  EXPECT_EQ(FPage->MeasureText("abc", 100), 4);
  EXPECT_EQ(FPage->MeasureText("abc", 5), 0);
  EXPECT_EQ(FPage->MeasureText("", 5), 0);
}

TEST_F(PdfPageText, HorizontalScalingHalvesGlyphsBeforeSpacing) {
  // Scaling applies to the glyph width only: 5 becomes 2.5, plus the unscaled spacing 1, gives
  // 3.5.
  FPage->SetHorizontalScaling(50);
  EXPECT_FLOAT_EQ(FPage->TextWidth("ab"), 3.5f + 3.5f - 1);
}

TEST(PdfPage, TextStateSettersCheckTheirRanges) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  struct Case {
    // Member pointers let one table drive every setter and its getter.
    void (TPdfPage::*setter)(float);
    float (TPdfPage::*getter)() const;
    float value;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {&TPdfPage::SetCharSpace, &TPdfPage::CharSpace, -30, nullptr},
      {&TPdfPage::SetCharSpace, &TPdfPage::CharSpace, 300, nullptr},
      {&TPdfPage::SetCharSpace, &TPdfPage::CharSpace, -30.5f, "SetCharSpace"},
      {&TPdfPage::SetCharSpace, &TPdfPage::CharSpace, 300.5f, "SetCharSpace"},
      {&TPdfPage::SetFontSize, &TPdfPage::FontSize, 0, nullptr},
      {&TPdfPage::SetFontSize, &TPdfPage::FontSize, 2000, nullptr},
      {&TPdfPage::SetFontSize, &TPdfPage::FontSize, 2000.5f, "SetFontSize"},
      {&TPdfPage::SetLeading, &TPdfPage::Leading, 300, nullptr},
      {&TPdfPage::SetLeading, &TPdfPage::Leading, -1, "SetLeading"},
      {&TPdfPage::SetWordSpace, &TPdfPage::WordSpace, 1000, nullptr},
      {&TPdfPage::SetWordSpace, &TPdfPage::WordSpace, -0.1f, "SetWordSpace"},
  };
  for (const Case& c : cases) {
    const float before = (page->*c.getter)();
    if (!c.error) {
      (page->*c.setter)(c.value);
      EXPECT_EQ((page->*c.getter)(), c.value);
      continue;
    }
    try {
      (page->*c.setter)(c.value);
      ADD_FAILURE() << c.error;
    } catch (const EPdfInvalidValue& e) {
      EXPECT_STREQ(e.what(), c.error);
      EXPECT_EQ((page->*c.getter)(), before);  // a rejected value changes nothing
    }
  }
  // Below 10, including 0, becomes 10, and above 300 becomes 300.
  for (auto [in, out] : {std::pair{5.f, 10.f}, {400.f, 300.f}, {0.f, 10.f}, {120.f, 120.f}}) {
    page->SetHorizontalScaling(in);
    EXPECT_EQ(page->HorizontalScaling(), out) << in;
  }
}

TEST(PdfPage, SizeAndOrientation) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  EXPECT_EQ(page->PageWidth(), 595);
  EXPECT_EQ(page->PageHeight(), 842);
  EXPECT_FALSE(page->PageLandscape());
  page->SetPageLandscape(true);
  EXPECT_EQ(page->PageWidth(), 842);
  EXPECT_EQ(page->PageHeight(), 595);
  // Setting landscape again keeps the swapped size rather than swapping it back.
  page->SetPageLandscape(true);
  EXPECT_EQ(page->PageWidth(), 842);
  page->SetPageWidth(500);
  page->SetPageHeight(500);
  EXPECT_FALSE(page->PageLandscape());  // square is not landscape
  // A new page's resources hold a Font dictionary but no Pattern one.
  EXPECT_NE(page->ResourceByName("Font"), nullptr);
  EXPECT_EQ(page->ResourceByName("Pattern"), nullptr);

  // Without a document there is no MediaBox and no font, so text measures 0.
  TPdfPage loose(nullptr);  // a form's page keeps its size itself
  loose.SetPageHeight(300);
  loose.SetPageWidth(200);
  EXPECT_EQ(loose.PageHeight(), 300);
  EXPECT_EQ(loose.PageWidth(), 200);
  EXPECT_EQ(loose.ValueByName("MediaBox"), nullptr);
  EXPECT_EQ(loose.TextWidth("abc"), 0);  // no font
}

}  // namespace
}  // namespace tabrix
