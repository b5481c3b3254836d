// RichTextToRtf: writes rich cell text as the RTF subset (RtfText.h) that
// the reader reads back: text, fonts, colours and in-place field markers.

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RtfText.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

// Compared with the last ones written to decide whether a \plain is needed.
struct TAttributes {
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const TAttributes&) const = default;
};

UnicodeString Num(long long value) {
  const std::string digits = std::to_string(value);
  return UnicodeString(digits.begin(), digits.end());
}

UnicodeString FaceName(const LOGFONTW& lf) {
  std::size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  return UnicodeString(lf.lfFaceName, lf.lfFaceName + n);
}

class TRtfWriter {
 public:
  // Entry 0 of each table is the header's font and colour, the f0 and cf0 that the reader's \plain
  // selects.
  TRtfWriter(const UnicodeString& text, const TRichHeader& header) : FText(text) {
    HDC screen = GetDC(nullptr);
    FLogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    FFonts.push_back(header.Font);
    FColors.push_back(header.Color);
  }

  UnicodeString Write(PRichInfo runs) {
    WriteFont(FFonts[0]);
    bool afterFont = false;
    for (PRichInfo run = runs; run; run = run->Next) {
      std::uint32_t count = run->Count;
      switch (run->Token) {
        case rtFont:
          // Two font runs in a row get a \plain between them, which clears the reader's attributes
          // and colour, so the colour word and attributes are forgotten here too.
          if (afterFont) {
            FBody += u"\\plain";
            FColorWord.clear();
            FLastAttributes = TAttributes();
            FSpaceDue = true;
          }
          WriteFont(run->Value);
          break;
        case rtColor: WriteColor(static_cast<TColor>(run->Value)); break;
        case rtInplace:
          FBody += u'^';
          FSpaceDue = false;
          SkipText(run->Value);
          // The field's current text (Value characters) is skipped and only the rest of Count
          // follows the marker: Count 5 and Value 3 give '^' then 2 characters.
          count = run->Count > run->Value ? run->Count - run->Value : 0;
          break;
        case rtFlag: break;
      }
      afterFont = run->Token == rtFont;
      WriteText(count);
    }
    // Characters after the last run, or all of them when there are no runs, keep the current font
    // and colour.
    WriteText(FText.size());
    return Assemble();
  }

 private:
  void WriteFont(std::uint32_t handle) {
    const int n = IndexIn(FFonts, handle);
    LOGFONTW lf;
    if (GetObjectType(HFONT::FromId(handle)) != OBJ_FONT || GetObjectW(HFONT::FromId(handle), sizeof lf, &lf) == 0)
      return;
    // Only a weight of exactly FW_BOLD counts as bold.
    const TAttributes attributes{lf.lfWeight == FW_BOLD, lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
    // \plain also resets the reader's colour, so the current colour word is written again after
    // it.
    if (!(attributes == FLastAttributes)) {
      FBody += u"\\plain" + FColorWord;
      FLastAttributes = attributes;
    }
    // The height goes out in half points: at 96 pixels per inch, lfHeight -16 gives MulDiv(144,
    // -16, 96) = -24, written \fs24, which the reader turns back into -16.
    FBody += u"\\f" + Num(n) + u"\\fs" + Num(std::abs(static_cast<long long>(MulDiv(144, lf.lfHeight, FLogPixelsY))));
    if (attributes.Bold) FBody += u"\\b";
    if (attributes.Italic) FBody += u"\\i";
    if (attributes.Underline) FBody += u"\\ul";
    if (attributes.StrikeOut) FBody += u"\\strike";
    // The next text character needs a space to end the control word; the reader consumes that
    // space.
    FSpaceDue = true;
  }

  void WriteColor(TColor color) {
    FColorWord = u"\\cf" + Num(IndexIn(FColors, color));
    FBody += FColorWord;
    FSpaceDue = true;
  }

  // Clamped to the text left, so a long Value cannot move past its end.
  void SkipText(std::size_t count) { FPos += std::min(count, FText.size() - FPos); }

  void WriteText(std::size_t count) {
    const std::size_t end = FPos + std::min(count, FText.size() - FPos);
    for (; FPos < end; ++FPos) {
      const char16_t c = FText[FPos];
      // NUL characters are dropped; LF only asks for a separating space, since CR already wrote
      // \par.
      if (c == 0) continue;
      if (c == u'\n') {
        FSpaceDue = true;
        continue;
      }
      if (c == u'\r') {
        // The next character must not run on into the word.
        FBody += u"\\par";
        FSpaceDue = true;
        continue;
      }
      if (FSpaceDue) FBody += u' ';
      FSpaceDue = false;
      // The reader takes a backslash followed by any other character as that character; non-ASCII
      // characters go out as they are.
      if (c == u'\\' || c == u'{' || c == u'}') FBody += u'\\';
      FBody += c;
    }
  }

  template <typename T>
  static int IndexIn(std::vector<T>& list, T value) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == value) return static_cast<int>(i);
    list.push_back(value);
    return static_cast<int>(list.size() - 1);
  }

  UnicodeString Assemble() const {
    UnicodeString fonts;
    for (std::size_t n = 0; n < FFonts.size(); ++n) {
      LOGFONTW lf;
      const HFONT font = HFONT::FromId(FFonts[n]);
      // A handle that is no longer a font leaves its number out of the table.
      if (GetObjectType(font) != OBJ_FONT || GetObjectW(font, sizeof lf, &lf) == 0) continue;
      fonts += u"{\\f" + Num(static_cast<long long>(n)) + u"\\fnil \\fcharset" + Num(lf.lfCharSet) + u" " +
               FaceName(lf) + u";}";
    }
    UnicodeString colors;
    for (const TColor color : FColors) {
      const auto value = static_cast<std::uint32_t>(color);
      // TColor holds red in the low byte, then green, then blue, as the reader rebuilds it.
      colors += u"\\red" + Num(value & 0xFF) + u"\\green" + Num((value >> 8) & 0xFF) + u"\\blue" +
                Num((value >> 16) & 0xFF) + u";";
    }
    // The closing \par has only " }" after it, fewer than the five characters the reader needs to
    // add a line end.
    return u"{\\rtf1\\ansi\\deff0{\\fonttbl" + fonts + u"}{\\colortbl" + colors + u"}\\deflang1033\\pard\\plain" +
           FBody + u"\\par }";
  }

  const UnicodeString& FText;
  std::size_t FPos = 0;
  int FLogPixelsY = 96;
  std::vector<std::uint32_t> FFonts;
  std::vector<TColor> FColors;
  UnicodeString FBody;
  UnicodeString FColorWord;
  TAttributes FLastAttributes;
  bool FSpaceDue = false;
};

}  // namespace

void RichTextToRtf(UnicodeString& rtf, const UnicodeString& text, const TRichHeader& header, PRichInfo runs) {
  rtf.clear();
  // An empty text writes nothing, whatever runs are passed.
  if (text.empty()) return;
  rtf = TRtfWriter(text, header).Write(runs);
}

}  // namespace tabrix
