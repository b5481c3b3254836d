// RtfToRichDocument: the rich edit's RTF reader (RichEditRtf.h).

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "control/richedit/RichEditRtf.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Characters of a number after a control word that are read; more digits
// are passed over, so a huge number cannot overflow.
constexpr std::size_t kMaxDigits = 9;

// The destination a group writes to. Text collects characters, Skip drops everything up to the
// group's closing brace, and the two tables fill FFonts and FColors instead of the text.
enum class TDestination { Text, Skip, FontTable, ColorTable };

struct TGroupState {
  TRichCharFormat Format;
  TDestination Destination = TDestination::Text;
  int FallbackLength = 1;  // \ucN
};

struct TFontEntry {
  UnicodeString Name;
  TFontCharset Charset = DEFAULT_CHARSET;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// -1 for a character that is no hex digit, which Symbol takes as a broken \' escape.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose groups hold no text for the document. Word looks them up only for the first
// control word after '{'.
bool IsSkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {"stylesheet",
                                         "info",
                                         "pict",
                                         "object",
                                         "header",
                                         "footer",
                                         "headerl",
                                         "headerr",
                                         "footerl",
                                         "footerr",
                                         "listtable",
                                         "listoverridetable",
                                         "revtbl",
                                         "rsidtbl",
                                         "generator",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "xmlnstbl",
                                         "fldinst",
                                         "filetbl",
                                         "footnote"};
  return std::find_if(std::begin(kSkipped), std::end(kSkipped), [&](const char* w) { return word == w; }) !=
         std::end(kSkipped);
}

// The character a symbol word stands for; 0 for other words.
char16_t SymbolWord(const std::string& word) {
  // Control words that stand for a single character.
  static const std::pair<const char*, char16_t> kSymbols[] = {
      {"tab", u'\t'},     {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},
      {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
  for (const auto& [name, c] : kSymbols)
    if (word == name) return c;
  return 0;
}

class TRtfReader {
 public:
  // The base state is the bottom of the stack. CloseGroup never pops it, so State() always has an
  // element.
  TRtfReader(const AnsiString& rtf, const TRichCharFormat& base) : FRtf(rtf), FBase(base) {
    FParFormat = FFinalFormat = base;
    FStack.push_back({base, TDestination::Text, 1});
  }

  // The bytes are scanned in one pass that fills FText, FFormats and FAlignments. The document is
  // then built from runs of equal formats.
  TRichEditDocument Read() {
    while (FPos < FRtf.size()) {
      const char c = FRtf[FPos++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ControlWord(); break;
        case '\r':
        case '\n':
        // Line ends in RTF are not text, and NUL bytes are dropped.
        case 0: break;
        // literal is true here, so a plain ';' ends a font or color entry, while "\'3b" does not.
        default: Char(static_cast<unsigned char>(c), true);
      }
    }
    // The last "\par" ends the last paragraph: no empty one after it.
    if (!FPendingPar) FAlignments.push_back(FAlign);
    TRichEditDocument piece(FBase);
    // One Insert per run. Example: formats A, A, B give "aa" with A and then "b" with B.
    for (std::size_t i = 0; i < FText.size();) {
      std::size_t j = i;
      while (j < FText.size() && FFormats[j] == FFormats[i]) ++j;
      piece.Insert(piece.Length(), FText.substr(i, j - i), FFormats[i]);
      i = j;
    }
    // The final mark: the format the reading ended in.
    piece.ChangeFormat(piece.Length(), 1, [&](TRichCharFormat& f) { f = FFinalFormat; });
    // Paragraphs without a recorded alignment are left-aligned.
    for (int k = 0; k < piece.ParagraphCount(); ++k)
      piece.SetAlignment(
          k, k < static_cast<int>(FAlignments.size()) ? FAlignments[static_cast<std::size_t>(k)] : taLeftJustify);
    return piece;
  }

 private:
  TGroupState& State() { return FStack.back(); }
  const TGroupState& State() const { return FStack.back(); }

  void OpenGroup() {
    // Past kRtfMaxDepth, groups are only counted. Deeper text then keeps the state of the deepest
    // group, and their closing braces pop nothing.
    if (FStack.size() < kRtfMaxDepth) {
      FStack.push_back(State());
    } else {
      ++FOverflow;
    }
    // Only the first control word after '{' may start a destination or "\*".
    FGroupStart = true;
  }

  void CloseGroup() {
    if (FOverflow > 0) {
      --FOverflow;
    } else if (FStack.size() > 1) {
      // A font entry whose group closes without a ';' is stored here. After a ';' the entry is
      // empty and nothing is stored twice.
      if (State().Destination == TDestination::FontTable) StoreFont();
      FStack.pop_back();
    }
    FGroupStart = false;
  }

  // A word, its number and whether it had one.
  void ControlWord() {
    // A backslash at the very end is ignored.
    if (FPos >= FRtf.size()) return;
    const char first = FRtf[FPos];
    // The flag is read and then cleared, so only the first control word of a group sees it.
    const bool groupStart = FGroupStart;
    FGroupStart = false;
    if (!IsLetter(first)) {
      ++FPos;
      Symbol(first, groupStart);
      return;
    }
    std::string word;
    while (FPos < FRtf.size() && IsLetter(FRtf[FPos]) && word.size() < 32) word += FRtf[FPos++];
    bool negative = false, hasNumber = false;
    std::int64_t number = 0;
    if (FPos < FRtf.size() && FRtf[FPos] == '-') {
      negative = true;
      ++FPos;
    }
    std::size_t digits = 0;
    while (FPos < FRtf.size() && IsDigit(FRtf[FPos])) {
      // Digits after the ninth are consumed but ignored. Example: "\fs1234567890" reads 123456789,
      // which always fits an int.
      if (digits++ < kMaxDigits) number = number * 10 + (FRtf[FPos] - '0');
      hasNumber = true;
      ++FPos;
    }
    if (negative) number = -number;
    // A single space only delimits the word and is not text.
    if (FPos < FRtf.size() && FRtf[FPos] == ' ') ++FPos;
    if (word == "bin") {
      // Raw bytes (a picture's, say) that are neither text nor RTF.
      FPos +=
          static_cast<std::size_t>(std::clamp<std::int64_t>(number, 0, static_cast<std::int64_t>(FRtf.size() - FPos)));
      return;
    }
    Word(word, static_cast<int>(number), hasNumber, groupStart);
  }

  void Symbol(char c, bool groupStart) {
    switch (c) {
      case '\'': {
        // "\'" needs two hex digits. Otherwise the escape is dropped, and what follows is read as
        // ordinary input.
        const int hi = FPos < FRtf.size() ? HexValue(FRtf[FPos]) : -1;
        const int lo = FPos + 1 < FRtf.size() ? HexValue(FRtf[FPos + 1]) : -1;
        if (hi < 0 || lo < 0) return;
        FPos += 2;
        Char(static_cast<unsigned char>(hi * 16 + lo), false);
        return;
      }
      case '*':
        // "\*" marks a group as skipped only when it opens the group.
        if (groupStart) State().Destination = TDestination::Skip;
        return;
      // "\~" is a non-breaking space, "\_" becomes a plain hyphen, and an optional hyphen "\-" is
      // dropped.
      case '~': Unicode(0xA0); return;
      case '_': Unicode(u'-'); return;
      case '-': return;
      case '\r':
      // A backslash before a line end is a paragraph break.
      case '\n': Paragraph(); return;
      // Other symbols such as "\\", "\{" and "\}" are the character itself.
      default: Char(static_cast<unsigned char>(c), true);
    }
  }

  void Word(const std::string& w, int n, bool hasNumber, bool groupStart) {
    TGroupState& s = State();
    if (s.Destination == TDestination::Skip) return;
    if (s.Destination == TDestination::FontTable) {
      // In the font table only the font number and the charset matter. Neither changes the format.
      if (w == "f") FFontNumber = n;
      if (w == "fcharset") FFontEntry.Charset = static_cast<TFontCharset>(n & 0xFF);
      return;
    }
    if (s.Destination == TDestination::ColorTable) {
      if (w == "red") FRed = n & 0xFF;
      if (w == "green") FGreen = n & 0xFF;
      if (w == "blue") FBlue = n & 0xFF;
      return;
    }
    if (groupStart && IsSkippedDestination(w)) {
      s.Destination = TDestination::Skip;
      return;
    }
    // A toggle like \b is on without a number or with a nonzero one, so "\b0" turns it off.
    const bool on = !hasNumber || n != 0;
    TRichCharFormat& f = s.Format;
    if (w == "fonttbl") {
      s.Destination = TDestination::FontTable;
      FFontNumber = -1;
      FFontEntry = {};
    } else if (w == "colortbl") {
      s.Destination = TDestination::ColorTable;
      FRed = FGreen = FBlue = 0;
    } else if (w == "ansicpg") {
      // An invalid code page keeps the current one, which starts as the system's ANSI code page.
      if (IsValidCodePage(static_cast<unsigned>(n))) FCodePage = static_cast<unsigned>(n);
    } else if (w == "deff") {
      FDefaultFont = n;
    } else if (w == "par" || w == "line") {
      Paragraph();
    } else if (w == "pard") {
      // \pard resets only the alignment here. Justified text is read as left-aligned.
      FAlign = taLeftJustify;
    } else if (w == "ql" || w == "qj") {
      FAlign = taLeftJustify;
    } else if (w == "qr") {
      FAlign = taRightJustify;
    } else if (w == "qc") {
      FAlign = taCenter;
    } else if (w == "plain") {
      // \plain means no style, 12 points (24 half-points), the \deff font and the first color of
      // the table, if there is one.
      f.Style = TFontStyles();
      f.HalfPoints = 24;
      SelectFont(FDefaultFont);
      if (!FColors.empty()) f.Color = FColors[0];
    } else if (w == "f") {
      SelectFont(n);
    } else if (w == "fs") {
      // Sizes of zero or less are ignored, and larger ones are capped at 3276 half-points.
      if (n > 0) f.HalfPoints = std::min(n, 3276);
    } else if (w == "cf") {
      // A color index outside the table leaves the color as it is.
      if (n >= 0 && static_cast<std::size_t>(n) < FColors.size()) f.Color = FColors[static_cast<std::size_t>(n)];
    } else if (w == "b") {
      SetStyle(fsBold, on);
    } else if (w == "i") {
      SetStyle(fsItalic, on);
    } else if (w == "ul") {
      SetStyle(fsUnderline, on);
    } else if (w == "ulnone") {
      SetStyle(fsUnderline, false);
    } else if (w == "strike") {
      SetStyle(fsStrikeOut, on);
    } else if (w == "uc") {
      s.FallbackLength = std::max(0, n);
    } else if (w == "u") {
      // A 16-bit code, signed or not; anything else is no character.
      if (n >= -32768 && n <= 65535) Unicode(static_cast<char16_t>(n < 0 ? n + 65536 : n));
      FSkip = s.FallbackLength;
    } else if (const char16_t c = SymbolWord(w)) {
      Unicode(c);
    }
  }

  void SetStyle(TFontStyle style, bool on) {
    if (on)
      State().Format.Style.Include(style);
    else
      State().Format.Style.Exclude(style);
  }

  // An unknown font number keeps the current name and charset.
  void SelectFont(int number) {
    const auto it = FFonts.find(number);
    if (it == FFonts.end()) return;
    State().Format.Name = it->second.Name;
    State().Format.Charset = it->second.Charset;
  }

  // Leading blanks are trimmed. An entry needs a font number and a name, and a later entry with
  // the same number replaces the earlier one.
  void StoreFont() {
    UnicodeString name = FFontEntry.Name;
    while (!name.empty() && name.front() == u' ') name.erase(0, 1);
    if (FFontNumber >= 0 && !name.empty()) FFonts[FFontNumber] = {name, FFontEntry.Charset};
    FFontEntry = {};
  }

  // A byte of text: a character of the current code page.
  void Char(unsigned char byte, bool literal) {
    TGroupState& s = State();
    // In the color table, each literal ';' appends the components read so far, with red in the low
    // byte, and resets them. Other text is ignored. Example: "\red255;" gives 0x0000FF.
    if (s.Destination == TDestination::ColorTable) {
      if (literal && byte == ';') {
        FColors.push_back(static_cast<TColor>(FRed | (FGreen << 8) | (FBlue << 16)));
        FRed = FGreen = FBlue = 0;
      }
      return;
    }
    if (FSkip > 0) {
      --FSkip;
      return;
    }
    if (s.Destination == TDestination::FontTable) {
      if (literal && byte == ';') {
        StoreFont();
      } else {
        FFontEntry.Name += CharOf(byte);
      }
      return;
    }
    if (s.Destination != TDestination::Text) return;
    AddChar(CharOf(byte));
  }

  char16_t CharOf(unsigned char byte) const {
    // Bytes above 0x7F are decoded with the code page of the current font's charset, or the
    // document's code page when the charset has none.
    if (byte < 0x80) return byte;
    const unsigned fontPage = CharsetCodePage(State().Format.Charset);
    return AnsiCharToWide(byte, fontPage != 0 ? fontPage : FCodePage);
  }

  void Unicode(char16_t c) {
    // An explicit character cancels any fallback still being skipped.
    FSkip = 0;
    const TGroupState& s = State();
    if (s.Destination == TDestination::FontTable) FFontEntry.Name += c;
    if (s.Destination == TDestination::Text) AddChar(c);
  }

  void AddChar(char16_t c) {
    // A pending \par becomes a CR only once more text follows, and it carries the format in force
    // at the \par.
    if (FPendingPar) {
      FText += u'\r';
      FFormats.push_back(FParFormat);
      FPendingPar = false;
    }
    FText += c;
    FFormats.push_back(State().Format);
    FFinalFormat = State().Format;
  }

  void Paragraph() {
    if (State().Destination != TDestination::Text) return;
    // A second \par in a row first writes the earlier pending CR, which leaves an empty paragraph.
    if (FPendingPar) {
      FText += u'\r';
      FFormats.push_back(FParFormat);
    }
    FPendingPar = true;
    // The format at a \par also becomes the final mark's format when nothing follows.
    FParFormat = FFinalFormat = State().Format;
    FAlignments.push_back(FAlign);
  }

  // Only a reference: the input must outlive the reader.
  const AnsiString& FRtf;
  TRichCharFormat FBase;
  std::size_t FPos = 0;
  std::vector<TGroupState> FStack;
  std::size_t FOverflow = 0;
  bool FGroupStart = false;
  unsigned FCodePage = GetACP();
  int FDefaultFont = 0;
  std::map<int, TFontEntry> FFonts;
  int FFontNumber = -1;
  TFontEntry FFontEntry;
  std::vector<TColor> FColors;
  int FRed = 0, FGreen = 0, FBlue = 0;
  int FSkip = 0;
  UnicodeString FText;
  // One format per character of FText, so both always have the same length.
  std::vector<TRichCharFormat> FFormats;
  std::vector<TAlignment> FAlignments;  // of the paragraphs ended so far
  TAlignment FAlign = taLeftJustify;
  bool FPendingPar = false;
  TRichCharFormat FParFormat;
  TRichCharFormat FFinalFormat;
};

}  // namespace

TRichEditDocument RtfToRichDocument(const AnsiString& rtf, const TRichCharFormat& base) {
  return TRtfReader(rtf, base).Read();
}

}  // namespace tabrix
