// The text-showing operators of the page canvas: 8-bit text, UTF-16 text as
// WinAnsi runs and glyph runs of the Unicode twin, and shaped glyphs.
#include <algorithm>
#include <cmath>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfLimits.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfShaper.h"
#include "pdf/PdfTrueType.h"
#include "pdf/PdfWrite.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr char16_t kNoBreakSpace = 0xA0;

const char* ShowOperator(bool nextLine) { return nextLine ? " '\n" : " Tj\n"; }

// The glyph that shows `chars` (one character, or a surrogate pair) outside
// WinAnsi: from the font's own face, or for a character it lacks from the
// fallback face, when the document has one and it is another face, else
// from an installed face that has it. A character no face has is glyph 0 of
// the font, one box for a surrogate pair as for any other character.
struct TGlyphChoice {
  TPdfFontTrueType* Font = nullptr;  // a WinAnsi font, whose twin shows the glyph
  std::uint16_t Glyph = 0;
  int Width = 0;  // as readers take it, thousandths of the em
};

TGlyphChoice ChooseGlyph(TPdfDocument* doc, TPdfFontTrueType* font, std::u16string_view chars) {
  const bool pair = chars.size() == 2;
  const char32_t c = pair ? 0x10000 + ((static_cast<char32_t>(chars[0]) - 0xD800) << 10) + (chars[1] - 0xDC00)
                          : static_cast<char32_t>(chars[0]);
  TGlyphChoice choice{font};
  int index = -1;
  auto look = [&](TPdfFontTrueType* in) {
    choice.Font = in;
    if (pair) {
      choice.Glyph = in->FindOrAddSupplementaryChar(c, chars, choice.Width);
      return;
    }
    index = in->FindOrAddUsedWideChar(chars[0]);
    choice.Glyph = in->UsedGlyph(index);
    choice.Width = in->TwinGlyphWidth(index);
  };
  look(font);
  TPdfFontTrueType* fallBack = nullptr;
  if (choice.Glyph == 0 && doc && doc->UseFontFallBack()) fallBack = doc->FallBackFontFor(*font, c);
  if (choice.Glyph == 0 && doc && doc->PDFA1() && doc->FontFallBackIndex() < 0 && !fallBack)
    throw EPdfInvalidOperation(
        "PDFA/1 expects font fallback to be enabled, and the required font is not available on this system");
  if (fallBack && fallBack != font->WinAnsiFont()) {
    const TGlyphChoice own = choice;
    look(fallBack);
    // The fallback face lacks a character beyond the 16-bit range too: the
    // font's own box shows it.
    if (pair && choice.Glyph == 0) choice = own;
  }
  return choice;
}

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
  void AddGlyph(std::u16string_view chars, TPdfFontTrueType* font);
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
    auto addGlyph = [&] {
      const std::size_t units = CharUnits(text, i);
      AddGlyph(text.substr(i, units), winAnsi);
      i += units;
    };
    addGlyph();
    while (i < text.size() && (symbol || (text[i] != kNoBreakSpace && !WideCharToAnsi(text[i], 1252, byte)))) {
      if (symbol && WideCharToAnsi(text[i], 1252, byte)) break;  // each such character is a run of its own
      addGlyph();
    }
    CloseGlyphRun();
  }
}

void TMixedText::AddGlyph(std::u16string_view chars, TPdfFontTrueType* font) {
  if (!font) return;
  const TGlyphChoice choice = ChooseGlyph(FDoc, font, chars);
  const std::uint16_t glyph = choice.Glyph;
  TPdfFontTrueType* twin = choice.Font->CreateUnicodeTwin();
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

// Text whose characters start at given places along the line, in the faces
// TMixedText takes them from. The reader moves on by each glyph's width in
// its font; where that does not bring the next glyph to its place, the
// difference stands between the two in the TJ array. A change of font ends
// the array; the reader's pen stays where it was.
class TPlacedText {
 public:
  TPlacedText(TPdfCanvas& canvas, TPdfWrite& w, TPdfDocument* doc, const std::vector<double>& starts)
      : FCanvas(canvas), FW(w), FDoc(doc), FStarts(starts) {}

  void Show(std::u16string_view text, TPdfFontTrueType* font) {
    const bool symbol = font->UnicodeFont() ? font->UnicodeFont()->IsSymbolFont() : font->IsSymbolFont();
    TPdfFontTrueType* winAnsi = font->WinAnsiFont();
    for (std::size_t i = 0; i < text.size();) {
      char byte = 0;
      const std::size_t units = CharUnits(text, i);
      if (units == 1 && !symbol && WideCharToAnsi(text[i], 1252, byte)) {
        // The no-break space is written, and so recorded, as a space.
        const auto code = static_cast<unsigned char>(byte == '\xA0' ? ' ' : byte);
        Use(winAnsi, '(', i);
        winAnsi->AddUsedWinAnsiChar(code);
        FW.AddEscapeText(std::string_view(&byte, 1));
        // Codes below the space have no width of their own in the font.
        const char shown = static_cast<char>(code);
        FAt += code < 32 ? 0 : winAnsi->GetAnsiCharWidth(std::string_view(&shown, 1), 1);
      } else {
        const TGlyphChoice choice = ChooseGlyph(FDoc, winAnsi, text.substr(i, units));
        Use(choice.Font->CreateUnicodeTwin(), '<', i);
        FW.AddHex4(choice.Glyph);
        FAt += choice.Width;
      }
      i += units;
    }
    CloseArray();
  }

 private:
  // Readies `font` and a string of `kind` ('(' or '<') for the character
  // at `i`, with the move that brings the pen to its start.
  void Use(TPdfFont* font, char kind, std::size_t i) {
    TPdfPage* page = FCanvas.GetPage();
    if (page->Font() != font) {
      CloseArray();
      FCanvas.SetPDFFont(font, page->FontSize());
    }
    if (!FArrayOpen) {
      FW.Add('[');
      FArrayOpen = true;
    }
    const double shift = std::nearbyint(FStarts[i] - FAt);
    if (shift != 0) {
      CloseString();
      FW.Add(static_cast<std::int64_t>(-std::clamp(shift, -kPdfMaxOperand, kPdfMaxOperand)));
      FAt += shift;
    }
    if (FString != kind) {
      CloseString();
      FW.Add(kind);
      FString = kind;
    }
  }
  void CloseString() {
    if (FString) FW.Add(FString == '(' ? ')' : '>');
    FString = 0;
  }
  void CloseArray() {
    CloseString();
    if (FArrayOpen) FW.Add("] TJ\n");
    FArrayOpen = false;
  }

  TPdfCanvas& FCanvas;
  TPdfWrite& FW;
  TPdfDocument* FDoc;
  const std::vector<double>& FStarts;
  double FAt = 0;  // where the reader's pen stands, thousandths
  char FString = 0;
  bool FArrayOpen = false;
};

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

bool TPdfCanvas::CanShowTextAt(std::u16string_view text) {
  return W() && !text.empty() && CurrentTrueType(*GetPage()) && !Shaping() && !HasCombiningMark(text);
}

bool TPdfCanvas::ShowTextAt(std::u16string_view text, const std::vector<double>& starts) {
  if (!CanShowTextAt(text) || starts.size() < text.size()) return false;
  TPlacedText(*this, *W(), FDoc, starts).Show(text, CurrentTrueType(*GetPage()));
  FPenAtLineStart = false;
  return true;
}

int TPdfCanvas::SupplementaryCharWidth(TPdfFontTrueType& font, std::u16string_view chars) {
  return ChooseGlyph(FDoc, &font, chars).Width;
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
