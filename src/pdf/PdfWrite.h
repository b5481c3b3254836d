#pragma once
// TPdfWrite: the one byte writer behind all PDF output (the file, the data of
// every stream object, the bodies of the object stream). It buffers small
// writes in 512 bytes, formats numbers, escapes strings and names, and writes
// hexadecimal and big-endian binary forms. It knows bytes only: which font a
// text is shown in, and which of its characters that font records, is the
// page canvas's business (PdfCanvasText.cpp).

#include <concepts>
#include <cstdint>
#include <string_view>

#include "pdf/PdfNumbers.h"
#include "pdf/PdfStreams.h"
#include "pdf/PdfTypes.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

class TPdfWrite {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // `dest` is not owned and must outlive the writer. `codePage` is the code
  // page of the 8-bit text given to the writer. `doc` (may be nil) is the
  // document whose objects go through the writer: the writer only hands it
  // on to them (Doc()) and never uses it itself.
  explicit TPdfWrite(TPdfOutStream* dest, unsigned codePage = GetACP(), TPdfDocument* doc = nullptr);
  TPdfWrite(const TPdfWrite&) = delete;
  TPdfWrite& operator=(const TPdfWrite&) = delete;

  TPdfWrite& Add(char c);
  TPdfWrite& Add(std::int64_t value);
  template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) TPdfWrite& Add(T value) {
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
  // 8-bit text in the writer's code page, as UTF-16 hexadecimal digits.
  TPdfWrite& AddToUnicodeHex(std::string_view text);
  TPdfWrite& AddUnicodeHex(const char16_t* text, std::size_t count);
  TPdfWrite& AddUnicodeHex(std::u16string_view text) { return AddUnicodeHex(text.data(), text.size()); }
  // Literal-string content of a text object, escaped. An encrypting
  // document's strings are encrypted by their objects before they come here
  // (PdfObjects.cpp): the writer knows bytes only.
  TPdfWrite& AddEscapeContent(std::string_view text);
  TPdfWrite& AddEscape(const void* text, std::size_t len);
  TPdfWrite& AddEscape(std::string_view text) { return AddEscape(text.data(), text.size()); }
  // Literal-string content of text-showing bytes, every byte of `text`: ( )
  // and backslash escaped, the no-break space (0xA0) as a space.
  TPdfWrite& AddEscapeText(std::string_view text);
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

  // Writes the buffered bytes to the destination.
  void Save();
  // Absolute destination position of the next byte.
  std::int64_t Position() const { return FDestStreamPosition + static_cast<std::int64_t>(B - Tmp); }
  // The whole output so far (flushes first).
  std::string ToPDFString();

  // The document given at construction (may be nil), for the objects written.
  TPdfDocument* Doc() const { return FDoc; }
  unsigned CodePage() const { return FCodePage; }

 private:
  void Reserve(std::size_t count) {
    if (static_cast<std::size_t>(BEnd - B) < count) Save();
  }
  std::size_t Free() const { return static_cast<std::size_t>(BEnd - B); }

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

}  // namespace tabrix
