/*
 * Implements the page dictionary and its text state. A page made with a document keeps its size in
 * the MediaBox array it adds to itself, and the width and height accessors read and write those
 * numbers; a page made without one keeps its size in its own fields. The text-state setters check
 * or clamp their values, and CharWidth turns one glyph's font width into points, which TextWidth
 * and MeasureText add up over 1-based positions.
 */
#include "pdf/PdfPage.h"

#include <typeinfo>

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfLimits.h"

namespace tabrix {
namespace {

constexpr double kMinCharSpace = -30, kMaxCharSpace = 300;
constexpr double kMaxLeading = 300;
constexpr float kMinScaling = 10, kMaxScaling = 300;

}  // namespace

TPdfPage::TPdfPage(TPdfDocument* doc) : TPdfDictionary(doc ? doc->Xref() : nullptr), FDoc(doc) {
  if (doc) {
    auto box = std::make_unique<TPdfArray>(doc->Xref(),
                                           std::initializer_list<int>{0, 0, static_cast<int>(doc->DefaultPageWidth()),
                                                                      static_cast<int>(doc->DefaultPageHeight())});
    FMediaBox = box.get();
    AddItem("MediaBox", std::move(box));
  }
  FSaveAtTheEnd = true;
}

TPdfNumber* TPdfPage::MediaBoxNumber(int index) const {
  if (!FMediaBox) return nullptr;
  // The replay maps every coordinate through the page height; TPdfNumber is
  // final, so comparing the type finds what a dynamic cast would, cheaper.
  TPdfObject* item = FMediaBox->GetItems(index);
  return item && typeid(*item) == typeid(TPdfNumber) ? static_cast<TPdfNumber*>(item) : nullptr;
}

int TPdfPage::PageWidth() const {
  if (!FMediaBox) return FOwnWidth;
  TPdfNumber* n = MediaBoxNumber(2);
  // An entry that is missing or is not a plain number reads as 0; the matching setter then changes
  // nothing.
  return n ? n->Value() : 0;
}

void TPdfPage::SetPageWidth(int value) {
  if (!FMediaBox) {
    FOwnWidth = value;
  } else if (TPdfNumber* n = MediaBoxNumber(2)) {
    n->SetValue(value);
  }
}

int TPdfPage::PageHeight() const {
  if (!FMediaBox) return FOwnHeight;
  TPdfNumber* n = MediaBoxNumber(3);
  return n ? n->Value() : 0;
}

void TPdfPage::SetPageHeight(int value) {
  if (!FMediaBox) {
    FOwnHeight = value;
  } else if (TPdfNumber* n = MediaBoxNumber(3)) {
    n->SetValue(value);
  }
}

void TPdfPage::SetPageBottom(int value) {
  if (TPdfNumber* n = MediaBoxNumber(1)) n->SetValue(value);
}

void TPdfPage::SetPageLandscape(bool value) {
  if (value == PageLandscape()) return;
  // Both sizes are read before either is written, since the second read would otherwise see the
  // new value: 595 x 842 portrait becomes height 595, width 842.
  const int w = PageWidth(), h = PageHeight();
  SetPageHeight(w);
  SetPageWidth(h);
}

void TPdfPage::SetWordSpace(float value) {
  // The negated test also refuses NaN, which fails every comparison; the other checked setters
  // below work the same way.
  if (!(static_cast<double>(value) >= 0)) throw EPdfInvalidValue("SetWordSpace");
  FWordSpace = value;
}

void TPdfPage::SetCharSpace(float value) {
  const double v = value;
  if (!(v >= kMinCharSpace && v <= kMaxCharSpace)) throw EPdfInvalidValue("SetCharSpace");
  FCharSpace = value;
}

void TPdfPage::SetHorizontalScaling(float value) {
  // NaN fails this test too and so becomes the least scaling.
  if (!(value >= kMinScaling)) value = kMinScaling;
  if (value > kMaxScaling) value = kMaxScaling;
  FHorizontalScaling = value;
}

void TPdfPage::SetLeading(float value) {
  const double v = value;
  if (!(v >= 0 && v <= kMaxLeading)) throw EPdfInvalidValue("SetLeading");
  FLeading = value;
}

void TPdfPage::SetFontSize(float value) {
  const double v = value;
  if (!(v >= 0 && v <= kMaxFontSize)) throw EPdfInvalidValue("SetFontSize");
  FFontSize = value;
}

float TPdfPage::CharWidth(std::string_view text, std::size_t pos) const {
  float w = static_cast<float>(FFont->GetAnsiCharWidth(text, pos) * static_cast<double>(FFontSize) / 1000.0);
  // 0 (never set) is treated as 100, like 100 itself: a glyph width of 500 at size 12 gives 6
  // points, and scaling 50 makes it 3.
  if (FHorizontalScaling != 0 && FHorizontalScaling != 100)
    w = static_cast<float>(w * static_cast<double>(FHorizontalScaling) / 100.0);
  if (w > 0) {
    w += FCharSpace;
  } else {
    w = 0;  // zero- and negative-width glyphs get no character spacing
  }
  // pos is 1-based, so text[pos - 1] is the character measured; a space at the very end gets no
  // word spacing.
  if (text[pos - 1] == ' ' && FWordSpace > 0 && pos != text.size()) w += FWordSpace;
  return w;
}

float TPdfPage::TextWidth(std::string_view text) const {
  if (!FFont) return 0;
  float sum = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) sum += CharWidth(text, i);
  // One character spacing is taken off so the result has none after the last character.
  return sum - FCharSpace;
}

int TPdfPage::MeasureText(std::string_view text, float width) const {
  if (!FFont) return 0;
  int result = 0;
  float sum = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    sum += CharWidth(text, i);
    if (sum > width) break;
    // The stored position is one past the character that still fits: if both characters of "ab"
    // fit, the result is 3.
    result = static_cast<int>(i) + 1;
  }
  return result;
}

TPdfObject* TPdfPage::ResourceByName(std::string_view name) const {
  TPdfDictionary* res = PdfDictionaryByName("Resources");
  return res ? res->ValueByName(name) : nullptr;
}

}  // namespace tabrix
