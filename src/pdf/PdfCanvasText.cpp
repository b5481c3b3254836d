// The text-showing operators of the page canvas: 8-bit text, UTF-16 text as
// WinAnsi runs and glyph runs of the Unicode twin, and shaped glyphs.
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfTrueType.h"
#include "pdf/PdfWrite.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr char16_t kNoBreakSpace = 0xA0;

const char* ShowOperator(bool nextLine) { return nextLine ? " '\n" : " Tj\n"; }

TPdfFontTrueType* CurrentTrueType(const TPdfPage& page) {
  TPdfFont* font = page.Font();
  if (!font || font->TrueTypeFontsIndex() == 0) return nullptr;
  return dynamic_cast<TPdfFontTrueType*>(font);
}

// One showing of UTF-16 text. Characters WinAnsi has go out as literal
// strings in the WinAnsi face; the others as two-byte glyph ids of the
// Unicode twin of the face that has them (the document's fallback face, or
// an installed face that has them, for those the font lacks). A glyph run stays open while its glyphs come from
// one twin; the first string shown moves to the next line when asked.
class TMixedText {
 public:
  TMixedText(TPdfCanvas& canvas, TPdfWrite& w, TPdfDocument* doc, bool nextLine)
      : FCanvas(canvas), FW(w), FDoc(doc), FNextLine(nextLine) {}

  void Show(std::u16string_view text, TPdfFontTrueType* font);

 private:
  void AddGlyph(char16_t c, TPdfFontTrueType* font);
  void CloseGlyphRun();
  const char* NextShowOperator() {
    const char* op = ShowOperator(FNextLine);
    FNextLine = false;
    return op;
  }

  TPdfCanvas& FCanvas;
  TPdfWrite& FW;
  TPdfDocument* FDoc;
  bool FNextLine;
  bool FGlyphRunOpen = false;
};

void TMixedText::Show(std::u16string_view text, TPdfFontTrueType* font) {
  bool symbol = false;
  if (font) symbol = font->UnicodeFont() ? font->UnicodeFont()->IsSymbolFont() : font->IsSymbolFont();
  TPdfFontTrueType* winAnsi = font ? font->WinAnsiFont() : nullptr;
  auto ansiOf = [font](char16_t c, char& byte) {
    if (WideCharToAnsi(c, 1252, byte)) return true;
    if (!font) {
      byte = '?';
      return true;
    }
    return false;
  };
  std::string run;
  std::size_t i = 0;
  while (i < text.size()) {
    char byte = 0;
    if (!symbol && ansiOf(text[i], byte)) {
      TPdfPage* page = FCanvas.GetPage();
      if (winAnsi && page->Font() != winAnsi) FCanvas.SetPDFFont(winAnsi, page->FontSize());
      run.clear();
      while (i < text.size() && ansiOf(text[i], byte)) {
        run += byte;
        ++i;
      }
      // The no-break space is written, and so recorded, as a space.
      if (winAnsi)
        for (char c : run) winAnsi->AddUsedWinAnsiChar(c == '\xA0' ? ' ' : static_cast<unsigned char>(c));
      FW.Add('(').AddEscapeText(run).Add(')').Add(NextShowOperator());
    }
    if (i >= text.size()) break;
    AddGlyph(text[i++], winAnsi);
    while (i < text.size() && (symbol || (text[i] != kNoBreakSpace && !WideCharToAnsi(text[i], 1252, byte)))) {
      if (symbol && WideCharToAnsi(text[i], 1252, byte)) break;  // each such character is a run of its own
      AddGlyph(text[i++], winAnsi);
    }
    CloseGlyphRun();
  }
}

void TMixedText::AddGlyph(char16_t c, TPdfFontTrueType* font) {
  if (!font) return;
  int index = font->FindOrAddUsedWideChar(c);
  std::uint16_t glyph = font->UsedGlyph(index);
  // A character the face lacks is taken from the fallback face, when the
  // document has one and it is another face, else from an installed face
  // that has it.
  TPdfFontTrueType* fallBack = nullptr;
  if (glyph == 0 && FDoc && FDoc->UseFontFallBack()) fallBack = FDoc->FallBackFontFor(*font, c);
  if (glyph == 0 && FDoc && FDoc->PDFA1() && FDoc->FontFallBackIndex() < 0 && !fallBack)
    throw EPdfInvalidOperation(
        "PDFA/1 expects font fallback to be enabled, and the required font is not available on this system");
  if (fallBack && fallBack != font->WinAnsiFont()) {
    font = fallBack;
    index = font->FindOrAddUsedWideChar(c);
    glyph = font->UsedGlyph(index);
  }
  TPdfFontTrueType* twin = font->CreateUnicodeTwin();
  TPdfPage* page = FCanvas.GetPage();
  bool start = !FGlyphRunOpen;
  if (page->Font() != twin) {
    // A run open in the other font ends before the font changes.
    CloseGlyphRun();
    FCanvas.SetPDFFont(twin, page->FontSize());
    start = true;
  }
  FGlyphRunOpen = true;
  if (start) FW.Add('<');
  FW.AddHex4(glyph);
}

void TMixedText::CloseGlyphRun() {
  if (!FGlyphRunOpen) return;
  FGlyphRunOpen = false;
  FW.Add('>').Add(NextShowOperator());
}

}  // namespace

void TPdfCanvas::TextOut(float x, float y, std::string_view text) {
  BeginText();
  MoveTextPoint(x, y);
  ShowText(text, false);
  EndText();
}

void TPdfCanvas::TextOutW(float x, float y, std::u16string_view text) {
  BeginText();
  MoveTextPoint(x, y);
  ShowText(text, false);
  EndText();
}

void TPdfCanvas::ShowText(std::string_view text, bool nextLine) {
  TPdfWrite* w = W();
  if (!w || text.empty()) return;
  FPenAtLineStart = false;
  bool winAnsi = FDoc && FDoc->CharSet() == 0;
  if (!winAnsi) {
    winAnsi = true;
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) winAnsi = false;
  }
  TPdfFont* font = FPage->Font();
  if (winAnsi) {
    if (font && font->Unicode() && font->TrueTypeFontsIndex() != 0)
      if (auto* tt = dynamic_cast<TPdfFontTrueType*>(font); tt && tt->WinAnsiFont()) {
        SetPDFFont(tt->WinAnsiFont(), FPage->FontSize());
        font = tt->WinAnsiFont();
      }
    // The string ends at its first zero byte.
    const std::string_view shown = text.substr(0, text.find('\0'));
    if (font)
      for (char c : shown) font->AddUsedWinAnsiChar(static_cast<unsigned char>(c));
    w->Add('(').AddEscapeText(shown).Add(')').Add(ShowOperator(nextLine));
  } else if (!font || font->TrueTypeFontsIndex() == 0) {
    w->Add('<').AddHex(text).Add('>').Add(ShowOperator(nextLine));
  } else {
    ShowText(AnsiToUnicode(text, w->CodePage()), nextLine);
  }
}

void TPdfCanvas::ShowText(std::u16string_view text, bool nextLine) {
  TPdfWrite* w = W();
  if (!w || text.empty()) return;
  if (!ShowShapedText(text, nextLine)) ShowMixedText(text, nextLine);
}

void TPdfCanvas::ShowMixedText(std::u16string_view text, bool nextLine) {
  if (TPdfWrite* w = W()) TMixedText(*this, *w, FDoc, nextLine).Show(text, CurrentTrueType(*GetPage()));
  FPenAtLineStart = false;
}

void TPdfCanvas::ShowGlyph(const Word* glyphs, int count) {
  TPdfWrite* w = W();
  if (!w || !glyphs || count <= 0) return;
  TPdfFontTrueType* font = CurrentTrueType(*GetPage());
  if (!font) return;
  TPdfFontTrueType* twin = font->CreateUnicodeTwin();
  if (FPage->Font() != twin) SetPDFFont(twin, FPage->FontSize());
  w->Add('<');
  for (int i = 0; i < count; ++i) w->AddHex4(twin->FindOrAddUsedGlyph(glyphs[i]));
  w->Add("> Tj\n");
  FPenAtLineStart = false;
}

}  // namespace tabrix
