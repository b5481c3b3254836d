#include "pdf/PdfFont.h"

#include "pdf/PdfXref.h"

namespace tabrix {
namespace {

constexpr int kFirstWinAnsiCode = 32;
constexpr int kLastWinAnsiCode = 255;
constexpr std::uint16_t kCourierWidth = 600;

}  // namespace

TPdfFont::TPdfFont(TPdfXref* xref, AnsiString name) : fName(std::move(name)) {
  SetData(xref->Add(std::make_unique<TPdfDictionary>(xref)));
}

TPdfFont::~TPdfFont() = default;

int TPdfFont::GetAnsiCharWidth(std::string_view, std::size_t) const { return 0; }

int TPdfFontWinAnsi::GetAnsiCharWidth(std::string_view text, std::size_t pos) const {
  if (pos < 1 || pos > text.size()) return fDefaultWidth;
  const auto c = static_cast<unsigned char>(text[pos - 1]);
  if (!fWinAnsiWidth || c < kFirstWinAnsiCode) return fDefaultWidth;
  return (*fWinAnsiWidth)[c - kFirstWinAnsiCode];
}

TPdfFontType1::TPdfFontType1(TPdfXref* xref, const TPdfStandardFont& font)
    : TPdfFontWinAnsi(xref, AnsiString(font.Name)) {
  TPdfDictionary* d = Data();
  d->AddItem("Type", "Font");
  d->AddItem("Subtype", "Type1");
  d->AddItem("Encoding", "WinAnsiEncoding");
  d->AddItem("FirstChar", kFirstWinAnsiCode);
  d->AddItem("LastChar", kLastWinAnsiCode);
  d->AddItem("BaseFont", std::string_view(fName));
  const TPdfWinAnsiWidth* widths = font.Metrics.Widths;
  fAscent = font.Metrics.Ascent;
  fDescent = font.Metrics.Descent;
  fWinAnsiWidth = std::make_unique<TPdfWinAnsiWidth>();
  if (!widths) {
    fDefaultWidth = kCourierWidth;
    fWinAnsiWidth->fill(kCourierWidth);
  } else {
    // Kept for look-ups only: readers know the standard fonts' widths.
    d->AddItem("Widths", std::make_unique<TPdfArray>(xref, widths->data(), widths->size()), true);
    *fWinAnsiWidth = *widths;
  }
  fFirstChar = d->PdfNumberByName("FirstChar")->Value();
  fLastChar = d->PdfNumberByName("LastChar")->Value();
}

}  // namespace tabrix
