// RichDocumentToRtf: the rich edit's RTF writer (RichEditRtf.h).

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "control/richedit/RichEditRtf.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

struct TTableFont {
  UnicodeString Name;
  TFontCharset Charset;
};

// The font and color tables fill up while the body is written. The header is therefore built last
// and put before the body.
class TRtfWriter {
 public:
  explicit TRtfWriter(const TRichEditDocument& document) : FDocument(document) {}

  AnsiString Write() {
    const UnicodeString& text = FDocument.Text();
    std::uint32_t current = 0;
    bool started = false;
    // The paragraphs are walked in one pass: each starts after the CR that
    // ended the one before.
    std::size_t start = 0;
    for (int k = 0; k < FDocument.ParagraphCount(); ++k) {
      // \pard resets the alignment, so only centered and right alignment need a word. Left needs
      // none.
      FBody += "\\pard";
      switch (FDocument.Alignment(k)) {
        case taCenter: FBody += "\\qc"; break;
        case taRightJustify: FBody += "\\qr"; break;
        default: break;
      }
      // Control words end with a space before text, so a space is due after every run of words.
      FSpaceDue = true;
      const std::size_t cr = text.find(u'\r', start);
      const std::size_t end = cr == UnicodeString::npos ? text.size() : cr;
      for (std::size_t pos = start; pos < end; ++pos) {
        const std::uint32_t id = FDocument.FormatIdAt(pos);
        // A format is written at the first character and wherever the format id changes, across
        // paragraph ends as well.
        if (!started || id != current) WriteFormat(FDocument.FormatAt(pos));
        started = true;
        current = id;
        WriteChar(text[pos]);
      }
      // An empty paragraph still says its size: it decides the line height.
      if (!started || FDocument.FormatIdAt(end) != current) WriteFormat(FDocument.FormatAt(end));
      started = true;
      current = FDocument.FormatIdAt(end);
      FBody += "\\par";
      FSpaceDue = true;
      // Clamped so that the start never passes the end of the text.
      start = std::min(end + 1, text.size());
    }
    AnsiString rtf = "{\\rtf1\\ansi\\ansicpg" + std::to_string(GetACP()) + "\\deff0\\uc1{\\fonttbl";
    for (std::size_t n = 0; n < FFonts.size(); ++n) {
      rtf += "{\\f" + std::to_string(n) + "\\fnil\\fcharset" + std::to_string(FFonts[n].Charset) + " ";
      for (char16_t c : FFonts[n].Name) AppendChar(rtf, c);
      rtf += ";}";
    }
    rtf += "}{\\colortbl";
    for (const COLORREF c : FColors)
      rtf += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
             std::to_string(GetBValue(c)) + ";";
    rtf += "}" + FBody + " }";
    return rtf;
  }

 private:
  void WriteFormat(const TRichCharFormat& format) {
    // \plain first resets everything, so each run states its whole format.
    FBody += "\\plain\\f" + std::to_string(FontNumber(format)) + "\\fs" + std::to_string(format.HalfPoints) + "\\cf" +
             std::to_string(ColorNumber(format.Color));
    if (format.Style.Contains(fsBold)) FBody += "\\b";
    if (format.Style.Contains(fsItalic)) FBody += "\\i";
    if (format.Style.Contains(fsUnderline)) FBody += "\\ul";
    if (format.Style.Contains(fsStrikeOut)) FBody += "\\strike";
    FSpaceDue = true;
  }

  // A font is identified by name and charset together. A new pair gets the next number.
  std::size_t FontNumber(const TRichCharFormat& format) {
    for (std::size_t n = 0; n < FFonts.size(); ++n)
      if (FFonts[n].Name == format.Name && FFonts[n].Charset == format.Charset) return n;
    FFonts.push_back({format.Name, format.Charset});
    return FFonts.size() - 1;
  }

  std::size_t ColorNumber(TColor color) {
    // Colors are compared as RGB values, so different TColor values for the same RGB share an
    // entry.
    const COLORREF rgb = ColorToRGB(color);
    for (std::size_t n = 0; n < FColors.size(); ++n)
      if (FColors[n] == rgb) return n;
    FColors.push_back(rgb);
    return FColors.size() - 1;
  }

  void WriteChar(char16_t c) {
    if (FSpaceDue) FBody += ' ';
    FSpaceDue = false;
    AppendChar(FBody, c);
  }

  // Escapes the RTF specials; beyond ASCII "\uN" and its fallback. After
  // the fallback nothing more is due: "\'hh" and "?" end themselves.
  static void AppendChar(AnsiString& out, char16_t c) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "\\u" + std::to_string(static_cast<std::int16_t>(c));
      char byte = '?';
      // The fallback is "\'hh" for an ANSI byte above 0x7F. Otherwise it is the ASCII byte itself,
      // or '?' for control characters and RTF specials.
      if (WideCharToAnsi(c, CP_ACP, byte) && static_cast<unsigned char>(byte) >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(byte));
        out += hex;
      } else {
        out += byte < 0x20 || byte == '\\' || byte == '{' || byte == '}' ? '?' : byte;
      }
    }
  }

  const TRichEditDocument& FDocument;
  AnsiString FBody;
  bool FSpaceDue = false;
  std::vector<TTableFont> FFonts;
  std::vector<COLORREF> FColors;
};

}  // namespace

// RTF is recognized by its "{\rtf" prefix alone.
bool LooksLikeRtf(const AnsiString& bytes) { return bytes.rfind("{\\rtf", 0) == 0; }

AnsiString RichDocumentToRtf(const TRichEditDocument& document) { return TRtfWriter(document).Write(); }

}  // namespace tabrix
