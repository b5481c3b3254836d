// Text on the page canvas: WinAnsi runs and glyph runs of the Unicode twin.
#include "pdf/PdfWrite.h"

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfTrueType.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr std::uint8_t kVisualZeroWidthMask = 0x60;
constexpr std::uint8_t kVisualZeroWidthNotDiacritic = 0x40;
constexpr char16_t kNoBreakSpace = 0xA0;

// The page font as a TrueType face, or nullptr when the page has no font, its TrueTypeFontsIndex
// is 0, or it is not a TPdfFontTrueType.
TPdfFontTrueType* CurrentTrueType(TPdfCanvas& canvas) {
  TPdfFont* font = canvas.GetPage()->Font();
  if (!font || font->TrueTypeFontsIndex() == 0) return nullptr;
  return dynamic_cast<TPdfFontTrueType*>(font);
}

}  // namespace

// The bytes are read in FCodePage and turned into UTF-16, then written exactly as
// AddUnicodeHexText writes UTF-16 text.
TPdfWrite& TPdfWrite::AddToUnicodeHexText(std::string_view text, bool nextLine, TPdfCanvas& canvas) {
  const UnicodeString wide = AnsiToUnicode(text, FCodePage);
  return AddUnicodeHexText(wide, nextLine, canvas);
}

TPdfWrite& TPdfWrite::AddUnicodeHexText(std::u16string_view text, bool nextLine, TPdfCanvas& canvas) {
  if (text.empty()) return *this;
  // No complex-script shaper on this platform: every text goes the mixed
  // WinAnsi / glyph-run way.
  AddMixedText(text, CurrentTrueType(canvas), nextLine, canvas);
  return *this;
}

// The text is cut into alternating runs: a longest stretch of code page 1252 characters becomes a
// literal "(...)" string in the WinAnsi face, and each stretch after it becomes a hex glyph run in
// a Unicode twin. `nextLine` selects the ' operator for the first run written only.
void TPdfWrite::AddMixedText(std::u16string_view text, TPdfFontTrueType* font, bool nextLine, TPdfCanvas& canvas) {
  bool symbol = false;
  if (font) symbol = font->UnicodeFont() ? font->UnicodeFont()->IsSymbolFont() : font->IsSymbolFont();
  TPdfFontTrueType* winAnsi = font ? font->WinAnsiFont() : nullptr;
  // Without a font every character counts as encodable, with '?' for one that is not, so the whole
  // text becomes one literal run and no glyph run is begun.
  auto ansiOf = [font](char16_t c, char& byte) {
    if (WideCharToAnsi(c, 1252, byte)) return true;
    if (!font) {
      byte = '?';
      return true;
    }
    return false;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    char byte = 0;
    if (!symbol && ansiOf(text[i], byte)) {
      TPdfPage* page = canvas.GetPage();
      if (winAnsi && page->Font() != winAnsi) canvas.SetPDFFont(winAnsi, page->FontSize());
      Add('(');
      while (i < text.size() && ansiOf(text[i], byte)) {
        // Each character writes at most two bytes (escape plus byte), so Save() is called once
        // fewer than 4 bytes remain before BEnd.
        if (B >= BEnd - 4) Save();
        auto c = static_cast<unsigned char>(byte);
        if (c == '(' || c == ')' || c == '\\') *B++ = '\\';
        // Byte 160, the no-break space of code page 1252, is written as a plain space.
        if (c == 160) c = ' ';
        if (winAnsi) winAnsi->AddUsedWinAnsiChar(c);
        *B++ = static_cast<char>(c);
        ++i;
      }
      Add(')').Add(nextLine ? " '\n" : " Tj\n");
      nextLine = false;
    }
    if (i >= text.size()) break;
    AddGlyphFromChar(text[i++], canvas, winAnsi, nextLine);
    // For a symbol font, stretches of unencodable characters share one glyph run, and each
    // encodable character ends the run before it. For example "aXb", with X unencodable, gives the
    // runs <a>, <X> and <b>.
    while (i < text.size() && (symbol || (text[i] != kNoBreakSpace && !WideCharToAnsi(text[i], 1252, byte)))) {
      if (symbol && WideCharToAnsi(text[i], 1252, byte)) break;  // each such character is a run of its own
      AddGlyphFromChar(text[i++], canvas, winAnsi, nextLine);
    }
    // Writes nothing when AddGlyphFromChar returned early for a missing font, because no run was
    // opened.
    CloseGlyphRun(nextLine);
  }
}

// Appends the 4-digit hex glyph id of `c`, and opens a "<" run when none is open or the twin font
// has to change. fAddGlyphFont records whether a run is open, and whether it is in the main face
// or the fallback face.
void TPdfWrite::AddGlyphFromChar(char16_t c, TPdfCanvas& canvas, TPdfFontTrueType* font, bool& nextLine) {
  if (!font) return;
  const bool open = fAddGlyphFont == GlyphRunState::none;
  int index = font->FindOrAddUsedWideChar(c);
  std::uint16_t glyph = font->UsedGlyph(index);
  // A glyph of 0 means the face has no glyph for `c`.
  if (glyph == 0 && FDoc && FDoc->PDFA1() && FDoc->FontFallBackIndex() < 0)
    throw EPdfInvalidOperation(
        "PDFA/1 expects font fallback to be enabled, and the required font is not available on this system");
  // A character the face lacks is taken from the fallback face, when the
  // document has one and it is another face.
  TPdfFontTrueType* fallBack = nullptr;
  if (glyph == 0 && FDoc && FDoc->UseFontFallBack())
    fallBack = FDoc->FallBackFont(font->Style(), font->LogFont().lfCharSet);
  // The fallback face is not used when it is this font's own WinAnsi face.
  if (fallBack && fallBack != font->WinAnsiFont()) {
    font = fallBack;
    index = font->FindOrAddUsedWideChar(c);
    glyph = font->UsedGlyph(index);
  }
  const GlyphRunState state = font == fallBack ? GlyphRunState::fallback : GlyphRunState::main;
  TPdfFontTrueType* twin = font->CreateUnicodeTwin();
  TPdfPage* page = canvas.GetPage();
  bool start = open;
  // Switching fonts ends an open run first, and that closing run uses up `nextLine`.
  if (page->Font() != twin) {
    // A run open in the other font ends before the font changes.
    if (!open) CloseGlyphRun(nextLine);
    canvas.SetPDFFont(twin, page->FontSize());
    start = true;
  }
  fAddGlyphFont = state;
  if (start) Add('<');
  AddHex4(glyph);
}

// Ends an open glyph run with '>' and the operator that `nextLine` selects, then clears `nextLine`
// so later runs stay on the same line.
void TPdfWrite::CloseGlyphRun(bool& nextLine) {
  if (fAddGlyphFont == GlyphRunState::none) return;
  const bool next = nextLine;
  nextLine = false;
  fAddGlyphFont = GlyphRunState::none;
  Add('>').Add(next ? " '\n" : " Tj\n");
}

// Writes glyph ids that are already known, without any character mapping, through the twin's
// used-glyph table. It always uses Tj, and it writes nothing when every glyph is skipped.
TPdfWrite& TPdfWrite::AddGlyphs(const std::uint16_t* glyphs, std::size_t count, TPdfCanvas& canvas,
                                const std::uint8_t* visAttrs) {
  TPdfFontTrueType* font = CurrentTrueType(canvas);
  if (!count || !font) return *this;
  TPdfFontTrueType* twin = font->CreateUnicodeTwin();
  TPdfPage* page = canvas.GetPage();
  if (page->Font() != twin) canvas.SetPDFFont(twin, page->FontSize());
  bool any = false;
  for (std::size_t i = 0; i < count; ++i) {
    // A glyph is skipped when, of the two bits 0x60, only 0x40 is set.
    if (visAttrs && (visAttrs[i] & kVisualZeroWidthMask) == kVisualZeroWidthNotDiacritic) continue;
    if (!any) Add('<');
    any = true;
    AddHex4(twin->FindOrAddUsedGlyph(glyphs[i]));
  }
  if (any) Add("> Tj\n");
  return *this;
}

}  // namespace tabrix
