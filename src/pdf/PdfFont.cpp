/*
 * Builds the dictionaries of the standard Type 1 fonts and answers width look-ups from a table of
 * 224 widths for the WinAnsi codes 32 to 255. The base constructor creates the dictionary and
 * registers it with the cross-reference. The Type 1 constructor then fills it and the metrics, and
 * later width queries read only the table.
 */
#include "pdf/PdfFont.h"

#include "pdf/PdfXref.h"

namespace tabrix {
namespace {

constexpr int kFirstWinAnsiCode = 32;
constexpr int kLastWinAnsiCode = 255;
constexpr std::uint16_t kCourierWidth = 600;

}  // namespace

TPdfFont::TPdfFont(TPdfXref* xref, AnsiString name) : FName(std::move(name)) {
  SetData(xref->Add(std::make_unique<TPdfDictionary>(xref)));
}

TPdfFont::~TPdfFont() = default;

int TPdfFont::GetAnsiCharWidth(std::string_view, std::size_t) const { return 0; }

int TPdfFontWinAnsi::GetAnsiCharWidth(std::string_view text, std::size_t pos) const {
  // `pos` is 1-based. A `pos` of 0 or past the end gives the default width, and so do a control
  // code below 32 and a font without a table.
  if (pos < 1 || pos > text.size()) return FDefaultWidth;
  const auto c = static_cast<unsigned char>(text[pos - 1]);
  if (!FWinAnsiWidth || c < kFirstWinAnsiCode) return FDefaultWidth;
  // Code 32 is entry 0, so 'B' (66) reads entry 34 and code 255 reads the last entry, 223.
  return (*FWinAnsiWidth)[c - kFirstWinAnsiCode];
}

TPdfFontType1::TPdfFontType1(TPdfXref* xref, const TPdfStandardFont& font)
    : TPdfFontWinAnsi(xref, AnsiString(font.Name)) {
  TPdfDictionary* d = Data();
  d->AddItem("Type", "Font");
  d->AddItem("Subtype", "Type1");
  d->AddItem("Encoding", "WinAnsiEncoding");
  d->AddItem("FirstChar", kFirstWinAnsiCode);
  d->AddItem("LastChar", kLastWinAnsiCode);
  d->AddItem("BaseFont", std::string_view(FName));
  const TPdfWinAnsiWidth* widths = font.Metrics.Widths;
  FAscent = font.Metrics.Ascent;
  FDescent = font.Metrics.Descent;
  FWinAnsiWidth = std::make_unique<TPdfWinAnsiWidth>();
  if (!widths) {
    FDefaultWidth = kCourierWidth;
    FWinAnsiWidth->fill(kCourierWidth);
  } else {
    // Kept for look-ups only: readers know the standard fonts' widths.
    d->AddItem("Widths", std::make_unique<TPdfArray>(xref, widths->data(), widths->size()), true);
    *FWinAnsiWidth = *widths;
  }
  // Read back from the dictionary, so they always match the 32 and 255 written above.
  FFirstChar = d->PdfNumberByName("FirstChar")->Value();
  FLastChar = d->PdfNumberByName("LastChar")->Value();
}

}  // namespace tabrix
