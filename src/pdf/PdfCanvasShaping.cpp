// Complex-script text on the page canvas: shaped glyph runs of the Unicode
// twin, placed at the advances and offsets the shaper gives.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfLimits.h"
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

// The characters each glyph of a shaped item copies out as. A cluster of
// several glyphs (a letter and marks the shaper could not attach to it) is
// shared out: a glyph the face's character map gives one of the cluster's
// characters copies as that character, and the cluster's first glyph takes
// the rest, so that no glyph is without a character and a mark glyph copies
// as its own mark wherever it stands.
std::vector<std::u16string> CopiedCharacters(TPdfFontTrueType* font, std::u16string_view text,
                                             const TPdfShapedItem& item) {
  std::vector<std::u16string> copied(item.Glyphs.size());
  for (std::size_t first = 0; first < item.Glyphs.size();) {
    const TPdfShapedGlyph& lead = item.Glyphs[first];
    std::size_t end = first + 1;
    while (end < item.Glyphs.size() && item.Glyphs[end].Cluster == lead.Cluster) ++end;
    std::u16string rest;
    if (lead.Cluster < text.size()) rest = text.substr(lead.Cluster, lead.ClusterLength);
    for (std::size_t k = first + 1; k < end && !rest.empty(); ++k)
      for (std::size_t c = 0; c < rest.size(); ++c) {
        if (rest[c] >= 0xD800 && rest[c] < 0xE000) continue;
        if (font->UsedGlyph(font->FindOrAddUsedWideChar(rest[c])) != item.Glyphs[k].Glyph) continue;
        copied[k] = rest.substr(c, 1);
        rest.erase(c, 1);
        break;
      }
    // Readers take a right-to-left glyph string as written and turn it
    // round whole, the characters of a ligature with it: those are given in
    // the order the reader meets them.
    if (item.RightToLeft &&
        std::none_of(rest.begin(), rest.end(), [](char16_t c) { return c >= 0xD800 && c < 0xE000; }))
      std::reverse(rest.begin(), rest.end());
    copied[first] = std::move(rest);
    first = end;
  }
  return copied;
}

// Shaped items as show-text operations. The PDF reader advances each glyph
// by its width in the font; where that is not where the shaper put the next
// glyph (kerning, marks, a mark's own offset), the glyphs go in an array with
// the difference between them. A glyph the shaper raises or lowers (a mark
// stacked on another, or on a tall letter) is moved to its place with the
// text line (Td) and the line moved back after it, when the reader's pen is
// known to stand at the start of the line: a text rise would make readers
// take the mark for a line or word of its own. Elsewhere it gets a rise.
class TShapedRun {
 public:
  // `size`: the font size in points; `hScale`: the horizontal scaling in
  // percent; `wordSpace`: the word spacing in text space units;
  // `atLineStart`: the pen stands at the start of the text line.
  TShapedRun(TPdfWrite& w, int unitsPerEm, double size, double hScale, double wordSpace, bool atLineStart)
      : FW(w),
        FScale(1000.0 / unitsPerEm),
        FPointsPerThousandth(size / 1000 * hScale / 100),
        FPointsPerUnit(size / unitsPerEm),
        FWordSpace(size > 0 ? wordSpace * 1000 / size : 0),
        FMoves(atLineStart) {}

  void Add(TPdfFontTrueType* font, std::u16string_view text, const TPdfShapedItem& item) {
    const std::vector<std::u16string> copied = CopiedCharacters(font, text, item);
    for (std::size_t i = 0; i < item.Glyphs.size(); ++i) {
      const TPdfShapedGlyph& g = item.Glyphs[i];
      const double target = FPen + g.OffsetX * FScale;
      if (g.OffsetY != FRaised) Raise(g.OffsetY, target);
      Adjust(target);
      const std::u16string& chars = copied[i];
      const int width = font->FindOrAddShapedGlyph(
          g.Glyph, static_cast<std::uint16_t>(std::clamp(g.NominalAdvance * FScale, 0.0, 65535.0)), chars);
      if (!FHexOpen) {
        FOperands += '<';
        FHexOpen = true;
      }
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (int shift = 12; shift >= 0; shift -= 4) FOperands += kHex[(g.Glyph >> shift) & 0xF];
      FAt += width;
      // An advance the shaper left as the face gives it is the glyph's
      // width in the font, to the thousandth the reader uses.
      FPen += g.Advance == g.NominalAdvance ? width : g.Advance * FScale;
      // Readers give word spacing to the one-byte blank only, never to a
      // glyph of the twin: each blank's is added here, as the line was
      // fitted to its width with it.
      if (FWordSpace != 0) FPen += FWordSpace * static_cast<double>(std::count(chars.begin(), chars.end(), u' '));
    }
  }

  // Writes what is pending and leaves the pen on the line, behind the last
  // glyph's advance.
  void Finish() {
    if (FRaised != 0) Raise(0, FPen);
    Adjust(FPen);
    Flush();
  }

 private:
  void Adjust(double target) {
    const double shift = std::nearbyint(target - FAt);
    if (shift == 0) return;
    CloseHex();
    FOperands += std::to_string(static_cast<long long>(-shift));
    FAdjusted = true;
    FAt += shift;
  }
  void CloseHex() {
    if (!FHexOpen) return;
    FOperands += '>';
    FHexOpen = false;
  }
  void Flush() {
    CloseHex();
    if (FOperands.empty()) return;
    if (FAdjusted)
      FW.Add('[').Add(FOperands).Add("] TJ\n");
    else
      FW.Add(FOperands).Add(" Tj\n");
    FOperands.clear();
    FAdjusted = false;
  }
  // Puts the glyphs from here on `offsetY` font units above the baseline,
  // the next one at `target`.
  void Raise(std::int32_t offsetY, double target) {
    Flush();
    if (!FMoves) {
      Number(offsetY * FPointsPerUnit).Add("Ts\n");
    } else if (offsetY == 0) {
      // Back to the start of the line: the pen stands there.
      Move(0, 0);
      FAt = 0;
    } else {
      const double x = std::nearbyint(target);
      Move(x, offsetY);
      FAt = x;
    }
    FRaised = offsetY;
  }
  // Moves the line's start to `x` thousandths along it, `y` font units up,
  // from where the text line started.
  void Move(double x, std::int32_t y) {
    Number((x - FLineX) * FPointsPerThousandth);
    Number((y - FLineY) * FPointsPerUnit).Add("Td\n");
    FLineX = x;
    FLineY = y;
  }

  TPdfWrite& Number(double value) { return FW.AddWithSpace(std::clamp(value, -kPdfMaxOperand, kPdfMaxOperand)); }

  TPdfWrite& FW;
  double FScale;                // thousandths of the em per font unit
  double FPointsPerThousandth;  // along the line, scaled as the reader scales advances
  double FPointsPerUnit;        // font units to points
  double FWordSpace;            // the word spacing after each blank, thousandths
  bool FMoves;                  // raised glyphs are moved with the line, not raised
  double FPen = 0;              // where the shaper puts the pen, thousandths
  double FAt = 0;               // where the reader's pen stands, thousandths
  double FLineX = 0;            // where the line's start was moved to, thousandths
  std::int32_t FLineY = 0;      // and how far up, font units
  std::int32_t FRaised = 0;     // the offset the glyphs shown now stand at, font units
  bool FHexOpen = false;
  bool FAdjusted = false;
  std::string FOperands;
};

// A shaped item as a marked-content span whose ActualText is its
// characters, which readers copy in place of whatever glyphs show them
// (ligatures, marks attached or moved). Those of a right-to-left item are
// given in the order the reader meets its glyphs, as the glyphs' own
// characters are: readers turn a right-to-left run round whole.
void BeginActualText(TPdfWrite& w, std::u16string_view text, const TPdfShapedItem& item, bool rightToLeftLine) {
  w.Add("/Span <</ActualText <FEFF");
  for (char16_t c : ReplacementText(text, item, rightToLeftLine)) w.AddHex4(c);
  w.Add(">>> BDC\n");
}

}  // namespace

bool TPdfCanvas::Shaping() const { return FDoc && FDoc->UseUniscribe(); }

namespace {

// Shapes `text` as the page sets it: a text of simple left-to-right items
// with combining marks has only its marks placed, so that its letters keep
// the advances they were laid out with; with the document's option, a text
// with a complex or right-to-left item is shaped whole.
bool ShapeForPage(TPdfFontTrueType& font, std::u16string_view text, bool rightToLeft, bool shaping,
                  TPdfShapedText& shaped) {
  if (ShapeText(*font.Face(), text, rightToLeft, shaped, true)) return true;
  return shaping && ShapeText(*font.Face(), text, rightToLeft, shaped);
}

}  // namespace

TPdfFontTrueType* TPdfCanvas::ShapeWithFallBack(TPdfFontTrueType& font, std::u16string_view text, TPdfShapedItem& item,
                                                int& unitsPerEm) {
  // The face that stands in for the first character the font lacks shapes
  // the whole item, so that its letters join as they would in one face.
  if (!FDoc || !FDoc->UseFontFallBack() || item.Lacking == 0 || item.Lacking > 0xFFFF) return nullptr;
  TPdfFontTrueType* fallBack = FDoc->FallBackFontFor(font, static_cast<char16_t>(item.Lacking));
  if (fallBack) fallBack = fallBack->WinAnsiFont() ? fallBack->WinAnsiFont() : fallBack;
  if (!fallBack || fallBack == &font || !fallBack->Face()) return nullptr;
  if (!ShapeItemWith(*fallBack->Face(), text, item, unitsPerEm, !Shaping())) return nullptr;
  return fallBack;
}

bool TPdfCanvas::ShowShapedText(std::u16string_view text, bool nextLine) {
  TPdfWrite* w = W();
  if (!w || !(Shaping() || HasCombiningMark(text))) return false;
  TPdfFontTrueType* font = ShapingFont(*GetPage());
  TPdfShapedText shaped;
  if (!font || !ShapeForPage(*font, text, FRightToLeftText, Shaping(), shaped)) return false;
  if (nextLine) MoveToNextLine();
  // Consecutive shaped items of one face are one run: the pen's place from
  // the line's start stays known across them.
  std::optional<TShapedRun> run;
  TPdfFontTrueType* runFont = nullptr;
  for (TPdfShapedItem& item : shaped.Items) {
    TPdfFontTrueType* itemFont = font;
    int unitsPerEm = shaped.UnitsPerEm;
    if (!item.Shaped) {
      itemFont = ShapeWithFallBack(*font, text, item, unitsPerEm);
      if (!itemFont) {
        run.reset();
        ShowMixedText(VisualCharacters(text, item), false);
        continue;
      }
    }
    if (item.Glyphs.empty()) continue;
    if (run && runFont != itemFont) run.reset();
    if (!run) {
      TPdfFontTrueType* twin = itemFont->CreateUnicodeTwin();
      TPdfPage* page = GetPage();
      if (page->Font() != twin) SetPDFFont(twin, page->FontSize());
      // A page that never set its scaling shows at 100 %.
      const float scaling = page->HorizontalScaling() == 0 ? 100 : page->HorizontalScaling();
      run.emplace(*w, unitsPerEm, page->FontSize(), scaling, page->WordSpace(),
                  FPenAtLineStart && page->CharSpace() == 0);
      runFont = itemFont;
    }
    BeginActualText(*w, text, item, FRightToLeftText);
    run->Add(itemFont, text, item);
    run->Finish();
    w->Add("EMC\n");
    FPenAtLineStart = false;
  }
  return true;
}

float TPdfCanvas::ShapedTextWidth(std::u16string_view text) {
  // Shaped exactly where ShowShapedText shapes: a line is fitted by the
  // width it is shown with (kerned, its marks on their letters).
  TPdfFontTrueType* font = Shaping() || HasCombiningMark(text) ? ShapingFont(*GetPage()) : nullptr;
  TPdfShapedText shaped;
  if (!font || !ShapeForPage(*font, text, FRightToLeftText, Shaping(), shaped)) return UnicodeTextWidth(text);
  const double size = GetPage()->FontSize();
  double width = static_cast<double>(shaped.ShapedAdvance()) * size / shaped.UnitsPerEm;
  for (TPdfShapedItem& item : shaped.Items) {
    if (item.Shaped) continue;
    int unitsPerEm = shaped.UnitsPerEm;
    if (ShapeWithFallBack(*font, text, item, unitsPerEm)) {
      std::int64_t advance = 0;
      for (const TPdfShapedGlyph& g : item.Glyphs) advance += g.Advance;
      width += static_cast<double>(advance) * size / unitsPerEm;
    } else {
      width += UnicodeTextWidth(text.substr(item.Start, item.Length));
    }
  }
  return static_cast<float>(width);
}

bool TPdfCanvas::SetAtShapedAdvances(std::u16string_view text) {
  return Shaping() && ShapingFont(*GetPage()) && HasComplexItem(text, FRightToLeftText);
}

}  // namespace tabrix
