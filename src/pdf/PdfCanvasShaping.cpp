// Complex-script text on the page canvas: shaped glyph runs of the Unicode
// twin, placed at the advances and offsets the shaper gives.
#include <algorithm>
#include <cmath>
#include <string>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfShaper.h"
#include "pdf/PdfTrueType.h"
#include "pdf/PdfWrite.h"

namespace tabrix {
namespace {

// The WinAnsi version of the page's TrueType font, when it has a face to
// shape with.
TPdfFontTrueType* ShapingFont(TPdfPage& page) {
  TPdfFont* font = page.Font();
  if (!font || font->TrueTypeFontsIndex() == 0) return nullptr;
  auto* tt = dynamic_cast<TPdfFontTrueType*>(font);
  if (!tt) return nullptr;
  TPdfFontTrueType* winAnsi = tt->WinAnsiFont() ? tt->WinAnsiFont() : tt;
  return winAnsi->Face() ? winAnsi : nullptr;
}

// One shaped item as show-text operations. The PDF reader advances each
// glyph by its width in the font; where that is not where the shaper put
// the next glyph (kerning, marks, a mark's own offset), the glyphs go in an
// array with the difference between them. A glyph raised or lowered by the
// shaper is shown with a text rise of its own.
class TShapedRun {
 public:
  TShapedRun(TPdfWrite& w, int unitsPerEm) : FW(w), FScale(1000.0 / unitsPerEm) {}

  // Segments of one rise: glyph strings and the adjustments between them.
  struct Segment {
    std::int32_t Rise = 0;  // font units
    std::string Operands;
    bool Adjusted = false;
  };

  void Add(TPdfFontTrueType* font, std::u16string_view text, const TPdfShapedItem& item) {
    std::uint32_t lastCluster = 0;
    bool first = true;
    for (const TPdfShapedGlyph& g : item.Glyphs) {
      if (FSegments.empty() || FSegments.back().Rise != g.OffsetY) {
        CloseHex();
        FSegments.push_back({g.OffsetY, {}, false});
      }
      const double target = FPen + g.OffsetX * FScale;
      Adjust(target);
      // The cluster's characters go with its first glyph shown.
      const bool own = first || g.Cluster != lastCluster;
      first = false;
      lastCluster = g.Cluster;
      std::u16string chars;
      if (own && g.Cluster < text.size()) {
        chars = text.substr(g.Cluster, g.ClusterLength);
        // Readers take a right-to-left glyph string as written and turn it
        // round whole, the characters of a ligature with it: those are
        // given in the order the reader meets them.
        if (item.RightToLeft &&
            std::none_of(chars.begin(), chars.end(), [](char16_t c) { return c >= 0xD800 && c < 0xE000; }))
          std::reverse(chars.begin(), chars.end());
      }
      const int width = font->FindOrAddShapedGlyph(
          g.Glyph, static_cast<std::uint16_t>(std::clamp(g.NominalAdvance * FScale, 0.0, 65535.0)), chars);
      if (!FHexOpen) {
        FSegments.back().Operands += '<';
        FHexOpen = true;
      }
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (int shift = 12; shift >= 0; shift -= 4) FSegments.back().Operands += kHex[(g.Glyph >> shift) & 0xF];
      FAt += width;
      // An advance the shaper left as the face gives it is the glyph's
      // width in the font, to the thousandth the reader uses.
      FPen += g.Advance == g.NominalAdvance ? width : g.Advance * FScale;
    }
  }

  // Writes the operations; `rise` turns font units of rise into points.
  template <class RiseWriter>
  void Write(RiseWriter rise) {
    if (!FSegments.empty()) Adjust(FPen);
    CloseHex();
    std::int32_t current = 0;
    for (const Segment& s : FSegments) {
      if (s.Operands.empty()) continue;
      if (s.Rise != current) rise(s.Rise);
      current = s.Rise;
      if (s.Adjusted)
        FW.Add('[').Add(s.Operands).Add("] TJ\n");
      else
        FW.Add(s.Operands).Add(" Tj\n");
    }
    if (current != 0) rise(0);
  }

 private:
  void Adjust(double target) {
    const double shift = std::nearbyint(target - FAt);
    if (shift == 0 || FSegments.empty()) return;
    CloseHex();
    Segment& s = FSegments.back();
    s.Operands += std::to_string(static_cast<long long>(-shift));
    s.Adjusted = true;
    FAt += shift;
  }
  void CloseHex() {
    if (!FHexOpen) return;
    FSegments.back().Operands += '>';
    FHexOpen = false;
  }

  TPdfWrite& FW;
  double FScale;    // thousandths of the em per font unit
  double FPen = 0;  // where the shaper puts the pen, thousandths
  double FAt = 0;   // where the reader's pen stands, thousandths
  bool FHexOpen = false;
  std::vector<Segment> FSegments;
};

}  // namespace

bool TPdfCanvas::Shaping() const { return FDoc && FDoc->UseUniscribe(); }

bool TPdfCanvas::ShowShapedText(std::u16string_view text, bool nextLine) {
  TPdfWrite* w = W();
  if (!w || !Shaping()) return false;
  TPdfFontTrueType* font = ShapingFont(*GetPage());
  TPdfShapedText shaped;
  if (!font || !ShapeText(*font->Face(), text, FRightToLeftText, shaped)) return false;
  if (nextLine) MoveToNextLine();
  for (const TPdfShapedItem& item : shaped.Items) {
    if (!item.Shaped) {
      ShowMixedText(VisualCharacters(text, item), false);
      continue;
    }
    if (item.Glyphs.empty()) continue;
    TPdfFontTrueType* twin = font->CreateUnicodeTwin();
    TPdfPage* page = GetPage();
    if (page->Font() != twin) SetPDFFont(twin, page->FontSize());
    TShapedRun run(*w, shaped.UnitsPerEm);
    run.Add(font, text, item);
    const double size = page->FontSize();
    run.Write([&](std::int32_t rise) {
      Real(*w, rise * size / shaped.UnitsPerEm);
      w->Add("Ts\n");
    });
  }
  return true;
}

float TPdfCanvas::ShapedTextWidth(std::u16string_view text) {
  TPdfFontTrueType* font = Shaping() ? ShapingFont(*GetPage()) : nullptr;
  TPdfShapedText shaped;
  if (!font || !ShapeText(*font->Face(), text, FRightToLeftText, shaped)) return UnicodeTextWidth(text);
  double width = static_cast<double>(shaped.ShapedAdvance()) * GetPage()->FontSize() / shaped.UnitsPerEm;
  for (const TPdfShapedItem& item : shaped.Items)
    if (!item.Shaped) width += UnicodeTextWidth(text.substr(item.Start, item.Length));
  return static_cast<float>(width);
}

}  // namespace tabrix
