#pragma once
// TPdfWrite: the one byte writer behind all PDF output (the file, the data of
// every stream object, the bodies of the object stream). It buffers small
// writes in 512 bytes, formats numbers, escapes strings and names, and writes
// hexadecimal and big-endian binary forms.

#include <concepts>
#include <cstdint>
#include <string_view>

#include "pdf/PdfNumbers.h"
#include "pdf/PdfStreams.h"
#include "pdf/PdfTypes.h"

namespace tabrix {

class TPdfWrite {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // `dest` is not owned and must outlive the writer. `doc` may be nil (no
  // code page but the system's, nothing recorded).
  TPdfWrite(TPdfDocument* doc, TPdfOutStream* dest);
  TPdfWrite(const TPdfWrite&) = delete;
  TPdfWrite& operator=(const TPdfWrite&) = delete;

  TPdfWrite& Add(char c);
  TPdfWrite& Add(std::int64_t value);
  template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
  TPdfWrite& Add(T value) {
    return Add(static_cast<std::int64_t>(value));
  }
  // `value` (0 when negative) in exactly `digitCount` digits (1 to 15) with
  // leading zeros, then a space; a longer value keeps its last digits.
  TPdfWrite& Add(std::int64_t value, int digitCount);
  TPdfWrite& Add(double value);  // two decimals, trimmed
  TPdfWrite& Add(std::string_view text);
  TPdfWrite& Add(const char* text) { return Add(std::string_view(text ? text : "")); }
  TPdfWrite& Add(const void* data, std::size_t len);
  TPdfWrite& AddWithSpace(std::int64_t value);
  TPdfWrite& AddWithSpace(int value) { return AddWithSpace(static_cast<std::int64_t>(value)); }
  // "0 " below 0.01 in magnitude, else the trimmed two-decimal text and a space.
  TPdfWrite& AddWithSpace(double value);
  // Exactly `decimals` decimals, no trimming, then a space.
  TPdfWrite& AddWithSpace(double value, unsigned decimals);

  TPdfWrite& AddHex(std::string_view bin);
  TPdfWrite& AddHex4(unsigned wordValue);
  // 8-bit text in the document's code page, as UTF-16 hexadecimal digits.
  TPdfWrite& AddToUnicodeHex(std::string_view text);
  TPdfWrite& AddUnicodeHex(const char16_t* text, std::size_t count);
  TPdfWrite& AddUnicodeHex(std::u16string_view text) { return AddUnicodeHex(text.data(), text.size()); }
  // Literal-string content of the document's text (encrypted first once a
  // security handler exists), escaped.
  TPdfWrite& AddEscapeContent(std::string_view text);
  TPdfWrite& AddEscape(const void* text, std::size_t len);
  TPdfWrite& AddEscape(std::string_view text) { return AddEscape(text.data(), text.size()); }
  // Text-showing bytes of the page canvas, up to the first zero byte: ( ) and
  // backslash escaped, the no-break space as a space; every byte recorded as used in
  // `font` when given.
  TPdfWrite& AddEscapeText(std::string_view text, TPdfFont* font);
  // Name bytes, up to the first zero byte.
  TPdfWrite& AddEscapeName(std::string_view name);
  // `count` pixels at `p`, `pInc` bytes apart, each stored blue-green-red,
  // written red-green-blue.
  TPdfWrite& AddRGB(const std::uint8_t* p, std::size_t pInc, std::int64_t count);
  TPdfWrite& AddIso8601(TPdfDateTime value);
  // Red, green and blue of a colour (0x00BBGGRR; with the top bit set, the
  // system colour of the low byte) as three reals from 0 to 1, each followed
  // by a space.
  TPdfWrite& AddColorStr(std::uint32_t color);
  // The low `byteSize` (1 to 4) bytes of `value`, most significant first.
  TPdfWrite& AddIntegerBin(std::uint32_t value, unsigned byteSize);

  // Text-showing operands and operators for UTF-16 text on the canvas's
  // current font: WinAnsi runs as literal strings, other characters as
  // two-byte glyph ids of the font's Unicode twin; each run shown with " Tj"
  // (the first with " '" when `nextLine`).
  TPdfWrite& AddUnicodeHexText(std::u16string_view text, bool nextLine, TPdfCanvas& canvas);
  TPdfWrite& AddToUnicodeHexText(std::string_view text, bool nextLine, TPdfCanvas& canvas);
  // Glyphs already shaped, as one hexadecimal string and " Tj". Glyphs whose
  // visual attribute marks them zero-width and not diacritic are skipped.
  TPdfWrite& AddGlyphs(const std::uint16_t* glyphs, std::size_t count, TPdfCanvas& canvas,
                       const std::uint8_t* visAttrs = nullptr);

  // Writes the buffered bytes to the destination.
  void Save();
  // Absolute destination position of the next byte.
  std::int64_t Position() const { return FDestStreamPosition + static_cast<std::int64_t>(B - Tmp); }
  // The whole output so far (flushes first).
  std::string ToPDFString();

  TPdfDocument* Doc() const { return FDoc; }
  unsigned CodePage() const { return FCodePage; }

 private:
  void Reserve(std::size_t count) {
    if (static_cast<std::size_t>(BEnd - B) < count) Save();
  }
  std::size_t Free() const { return static_cast<std::size_t>(BEnd - B); }

  enum class GlyphRunState : std::uint8_t { none, main, fallback };
  void AddMixedText(std::u16string_view text, TPdfFontTrueType* font, bool nextLine, TPdfCanvas& canvas);
  void AddGlyphFromChar(char16_t c, TPdfCanvas& canvas, TPdfFontTrueType* font, bool& nextLine);
  void CloseGlyphRun(bool& nextLine);

  GlyphRunState fAddGlyphFont = GlyphRunState::none;
  char Tmp[kBufferSize];
  char* B = Tmp;
  char* BEnd = Tmp + kBufferSize - 1;
  TPdfOutStream* FDestStream;
  std::int64_t FDestStreamPosition = 0;
  unsigned FCodePage;
  TPdfDocument* FDoc;
};

// True when the text holds a lead byte of the system's multi-byte code page;
// never for the single-byte code pages this platform runs with.
bool TextHasLeadByte(std::string_view text);
// UTF-16 to the system ANSI code page.
AnsiString WideToCurrentAnsi(std::u16string_view text);
AnsiString CardinalToDecimalText(std::uint32_t value);

// The bytes PDF names escape as #hh.
bool PdfNameNeedsEscape(unsigned char c);

}  // namespace tabrix
