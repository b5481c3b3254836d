// RtfToRichText: reads the RTF subset (RtfText.h) into plain text, runs and
// header. Groups are only counted (text in any group is text), the font and
// colour tables are read where their control words stand, and every other
// control word is passed over.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "foundation/FontCache.h"
#include "foundation/RichTextBuilder.h"
#include "foundation/RtfText.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr BYTE kDefaultTableCharset = 204;
constexpr std::size_t kMaxFaceName = 31;
// "\par" adds a line end only with at least this many characters after it,
// so that the writer's closing "\par }" adds none.
constexpr std::size_t kParTail = 5;

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

struct TTableFont {
  UnicodeString FaceName;
  BYTE CharSet = kDefaultTableCharset;
};

struct TControlWord {
  std::string Word;
  std::string Param;
};

// A number of a table entry: an invalid one counts as 0.
std::int32_t TableNumber(const std::string& param) {
  std::int32_t value = 0;
  return TryStrToInt(std::string_view(param), value) ? value : 0;
}

class TRtfReader {
 public:
  TRtfReader(const UnicodeString& rtf, UnicodeString& text, TRichHeader& header, int orientation)
      : FRtf(rtf), FText(text), FHeader(header), FBuilder(text, header, orientation) {}
  TRtfReader(const TRtfReader&) = delete;
  TRtfReader& operator=(const TRtfReader&) = delete;

  // Hands the run list over (nullptr for a uniform text).
  PRichInfo Read() {
    if (FRtf.empty() || FRtf[0] != u'{') {
      FText = FRtf;
    } else {
      FPos = 1;
      ReadGroups();
    }
    return FBuilder.Finish();
  }

 private:
  // From the character after the outermost "{" to its "}" or the end.
  void ReadGroups() {
    std::size_t depth = 1;
    while (FPos < FRtf.size()) {
      const char16_t c = FRtf[FPos++];
      switch (c) {
        case u'\\': ControlWord(); break;
        case u'\r':
        case u'\n':
        case 0: break;
        case u'{':
          FSkip = 0;
          ++depth;
          break;
        case u'}':
          FSkip = 0;
          if (--depth == 0) return;
          break;
        case u'^':
          if (!Skipped()) FBuilder.AddInplace();
          break;
        default: AddChar(c);
      }
    }
    // A nested group open at the end: the whole text is taken as it is.
    if (depth > 1) FText += FRtf;
  }

  // One character of a "\uN" fallback is dropped instead of read.
  bool Skipped() {
    if (FSkip == 0) return false;
    --FSkip;
    return true;
  }

  void AddChar(char16_t c) {
    if (!Skipped()) FBuilder.AddChar(c);
  }

  // Collects the word and parameter after a backslash; answers false for a
  // control symbol, whose character went to the text.
  bool Collect(TControlWord& cw) {
    while (FPos < FRtf.size()) {
      const char16_t c = FRtf[FPos];
      if (cw.Word == "'") {
        if (!(IsLower(c) || IsDigit(c) || c == u'\'' || c == u'*')) break;
        cw.Param += static_cast<char>(c);
        ++FPos;
        if (cw.Param.size() == 2) break;
        continue;
      }
      if (IsLower(c) || c == u'\'' || c == u'*') {
        cw.Word += static_cast<char>(c);
      } else if (IsDigit(c)) {
        cw.Param += static_cast<char>(c);
      } else if (c == u'-') {
        cw.Param.insert(cw.Param.begin(), '-');
      } else if (c == u' ') {
        ++FPos;
        break;
      } else {
        if (cw.Word.empty()) {
          ++FPos;
          AddChar(c);
          return false;
        }
        break;
      }
      ++FPos;
    }
    return true;
  }

  void ControlWord() {
    TControlWord cw;
    if (!Collect(cw)) return;
    const std::string& w = cw.Word;
    if (w == "'") {
      // Checked also when skipped: a malformed escape is an error either way.
      const std::int32_t code = StrToInt(std::string_view("$" + cw.Param));
      if (!Skipped()) FBuilder.AddChar(EscapedChar(static_cast<unsigned>(code)));
      return;
    }
    FSkip = 0;
    if (w == "u") {
      std::int32_t code = 0;
      if (!TryStrToInt(std::string_view(cw.Param), code)) return;
      if (code < 0) code += 65536;
      FBuilder.AddChar(static_cast<char16_t>(code));
      FSkip = FFallback;
    } else if (w == "uc") {
      FFallback = std::max(0, TableNumber(cw.Param));
    } else if (w == "par") {
      if (FRtf.size() - FPos >= kParTail) FBuilder.AddLineEnd();
    } else if (w == "plain") {
      LOGFONTW& font = FBuilder.Font();
      font.lfWeight = FW_NORMAL;
      font.lfItalic = font.lfUnderline = font.lfStrikeOut = 0;
      font.lfHeight = -MulDiv(24, FBuilder.LogPixelsY(), 144);
      SelectFont(FDefaultFont);
      SelectColor(FDefaultColor);
    } else if (w == "f") {
      SelectFont("f" + cw.Param);
    } else if (w == "cf") {
      SelectColor("cf" + cw.Param);
    } else if (w == "fs") {
      FBuilder.Font().lfHeight = -MulDiv(StrToInt(std::string_view(cw.Param)), FBuilder.LogPixelsY(), 144);
      FBuilder.FontChanged();
    } else if (w == "b") {
      FBuilder.Font().lfWeight = cw.Param == "0" ? FW_NORMAL : FW_BOLD;
      FBuilder.FontChanged();
    } else if (w == "i" || w == "ul" || w == "strike") {
      LOGFONTW& font = FBuilder.Font();
      BYTE& flag = w == "i" ? font.lfItalic : w == "ul" ? font.lfUnderline : font.lfStrikeOut;
      flag = cw.Param == "0" ? 0 : 1;
      FBuilder.FontChanged();
    } else if (w == "fonttbl") {
      ReadFontTable();
    } else if (w == "colortbl") {
      ReadColorTable();
    } else if (w == "deff") {
      FDefaultFont = "f" + cw.Param;
    }
  }

  char16_t EscapedChar(unsigned code) const {
    const unsigned cp = CharsetCodePage(FBuilder.Font().lfCharSet);
    if (cp == 0 || code > 0xFF) return static_cast<char16_t>(code);
    return AnsiCharToWide(static_cast<unsigned char>(code), cp);
  }

  void SelectFont(const std::string& key) {
    const auto it = FFonts.find(key);
    if (it == FFonts.end()) return;
    const UnicodeString& face = it->second.FaceName;
    const std::size_t n = std::min(face.size(), kMaxFaceName);
    LOGFONTW& font = FBuilder.Font();
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), 0);
    std::copy_n(face.begin(), n, font.lfFaceName);
    font.lfCharSet = it->second.CharSet;
    FBuilder.FontChanged();
  }

  void SelectColor(const std::string& key) {
    const auto it = FColors.find(key);
    if (it != FColors.end()) FBuilder.AddColor(it->second);
  }

  // A word and number inside a table (no text, no control symbols).
  TControlWord TableWord() {
    TControlWord cw;
    while (FPos < FRtf.size()) {
      const char16_t c = FRtf[FPos];
      if (IsLower(c))
        cw.Word += static_cast<char>(c);
      else if (IsDigit(c))
        cw.Param += static_cast<char>(c);
      else if (c == u'-')
        cw.Param.insert(cw.Param.begin(), '-');
      else
        break;
      ++FPos;
    }
    if (FPos < FRtf.size() && FRtf[FPos] == u' ') ++FPos;
    return cw;
  }

  // Up to the "}" that closes the table's group, which is left for the
  // group reader. Each nested group is one entry.
  void ReadFontTable() {
    while (FPos < FRtf.size() && FRtf[FPos] != u'}') {
      if (FRtf[FPos++] == u'{') ReadFontEntry();
    }
  }

  void ReadFontEntry() {
    std::string key;
    TTableFont entry;
    bool stored = false;
    while (FPos < FRtf.size()) {
      const char16_t c = FRtf[FPos++];
      if (c == u'}') return;
      if (stored) continue;
      if (c == u'\\') {
        const TControlWord cw = TableWord();
        if (cw.Word == "f") key = "f" + cw.Param;
        if (cw.Word == "fcharset") entry.CharSet = static_cast<BYTE>(TableNumber(cw.Param));
      } else if (c == u'{') {
        while (FPos < FRtf.size() && FRtf[FPos++] != u'}') {
        }
      } else if (c == u';') {
        FFonts[key] = entry;
        stored = true;
      } else if (c != u' ' || !entry.FaceName.empty()) {
        entry.FaceName += c;
      }
    }
  }

  void ReadColorTable() {
    std::int32_t red = 0, green = 0, blue = 0;
    while (FPos < FRtf.size() && FRtf[FPos] != u'}') {
      const char16_t c = FRtf[FPos++];
      if (c == u'\\') {
        const TControlWord cw = TableWord();
        if (cw.Word == "red") red = TableNumber(cw.Param) & 0xFF;
        if (cw.Word == "green") green = TableNumber(cw.Param) & 0xFF;
        if (cw.Word == "blue") blue = TableNumber(cw.Param) & 0xFF;
      } else if (c == u';') {
        FColors["cf" + std::to_string(FColorCount++)] = static_cast<TColor>(red + green * 256 + blue * 65536);
        red = green = blue = 0;
      }
    }
    if (const auto it = FColors.find("cf0"); it != FColors.end()) FHeader.Color = it->second;
  }

  const UnicodeString& FRtf;
  UnicodeString& FText;
  TRichHeader& FHeader;
  TRichTextBuilder FBuilder;
  std::size_t FPos = 0;
  std::string FDefaultFont = "f0";
  std::string FDefaultColor = "cf0";
  std::map<std::string, TTableFont> FFonts;
  std::map<std::string, TColor> FColors;
  int FColorCount = 0;
  std::int32_t FFallback = 1;
  std::int32_t FSkip = 0;
};

}  // namespace

void RtfToRichText(UnicodeString& text, const UnicodeString& rtf, TRichHeader& header, PRichInfo& runs,
                   int orientation) {
  header.Flags = 0;
  FreeRichInfo(runs, true);
  text.clear();
  if (rtf.empty()) return;
  try {
    TRtfReader reader(rtf, text, header, orientation);
    runs = reader.Read();
  } catch (...) {
    if (header.Flags & rhFontTaken) ReleaseFontHandle(HFONT::FromId(header.Font));
    header.Flags = 0;
    text.clear();
    throw;
  }
}

}  // namespace tabrix
