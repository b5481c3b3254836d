/*
 * Every method writes into the 512-byte buffer `Tmp` at cursor `B` and stops at `BEnd`, one byte
 * short of the end. `Save` flushes the buffer to the destination stream and adds its length to
 * `FDestStreamPosition`, so `Position()` is the bytes flushed plus the bytes buffered. Fixed-size
 * forms reserve their room first and then write without further checks. Escaping loops check
 * before each input byte. Blocks too large for the buffer skip it and go straight to the stream,
 * after a flush so the byte order holds.
 */
#include "pdf/PdfWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "pdf/PdfDate.h"
#include "platform/vcl/graphics/Colors.h"

namespace tabrix {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Room an integer or a real may need in the buffer.
constexpr std::size_t kIntegerRoom = 24;
// Two more than the longest number text, so the space that AddWithSpace writes after the number
// still fits.
constexpr std::size_t kRealRoom = kPdfMaxNumberText + 2;
// Largest chunk of hexadecimal output converted between two flushes.
constexpr std::size_t kHexChunkBytes = 255;
// 127 characters make 508 digits and 255 bytes make 510, so either chunk fits in the 511 bytes a
// flush leaves free.
constexpr std::size_t kUnicodeHexChunkChars = 127;
// Pixels packed on the stack before they go to the destination at once.
constexpr std::size_t kRGBBlockPixels = 4096;

#if defined(__x86_64__) || defined(__i386__)
// Pixels 4 bytes apart (blue, green, red, unused) packed with byte
// shuffles, sixteen (48 bytes) at a time: about four times as fast as one
// by one where the processor has them, and a page image is a million
// pixels. Answers the pixels packed.
__attribute__((target("ssse3"))) std::size_t PackRGB32Shuffled(char*& out, const std::uint8_t* p, std::size_t count) {
  // Four pixels to their 12 bytes, the last 4 of the 16 zero.
  const __m128i shuffle = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  // Only whole groups of 16 pixels are packed here; the caller finishes the remaining `count - i`
  // pixels one by one, and `out` is advanced through the reference.
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16, out += 48) {
    const auto* in = reinterpret_cast<const __m128i*>(p + 4 * i);
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), shuffle);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), shuffle);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), shuffle);
    const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), shuffle);
    // Each shuffled register holds 12 useful bytes, so four of them make 48; the shifts and ORs
    // splice them into three 16-byte stores: a with b's first 4 bytes, then b's last 8 with c's
    // first 8, then c's last 4 with d's 12.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
  }
  return i;
}

bool HaveByteShuffles() {
  // The processor check runs once, on the first call, and is kept in the function-local static.
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

// `count` pixels at `p`, `pInc` bytes apart, each blue-green-red, written
// red-green-blue at `out`; answers the end of what was written.
char* PackRGB(char* out, const std::uint8_t* p, std::size_t pInc, std::size_t count) {
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // The shuffle path reads 16-byte words of 4-byte pixels, so it is used only when pixels are
  // exactly 4 bytes apart.
  if (pInc == 4 && HaveByteShuffles()) i = PackRGB32Shuffled(out, p, count);
#endif
  for (; i < count; ++i) {
    const std::uint8_t* px = p + i * pInc;
    *out++ = static_cast<char>(px[2]);
    *out++ = static_cast<char>(px[1]);
    *out++ = static_cast<char>(px[0]);
  }
  return out;
}

// Built at compile time. Byte 0 stays unset because AddEscapeName stops at the first zero byte.
// Control bytes, the listed delimiters (with `#`) and every byte from 127 up are marked.
struct NameEscapeTable {
  bool escape[256] = {};
  constexpr NameEscapeTable() {
    for (int c = 1; c < 32; ++c) escape[c] = true;
    for (char c : std::string_view("#%()/<>[]{}")) escape[static_cast<unsigned char>(c)] = true;
    for (int c = 127; c < 256; ++c) escape[c] = true;
  }
};
constexpr NameEscapeTable kNameEscapes;

}  // namespace

TPdfWrite::TPdfWrite(TPdfOutStream* dest, unsigned codePage, TPdfDocument* doc)
    : FDestStream(dest), FCodePage(codePage), FDoc(doc) {
  // Starting from the stream's current position keeps `Position()` absolute when the stream
  // already holds bytes; a nil stream starts at 0.
  FDestStreamPosition = dest ? dest->Position() : 0;
}

void TPdfWrite::Save() {
  const std::size_t n = static_cast<std::size_t>(B - Tmp);
  if (n) {
    FDestStream->Write(Tmp, n);
    FDestStreamPosition += static_cast<std::int64_t>(n);
  }
  B = Tmp;
}

std::string TPdfWrite::ToPDFString() {
  // A zero position means nothing has been flushed and the stream started empty, so the buffer
  // alone is the whole output and is returned without a flush.
  if (FDestStreamPosition == 0) return std::string(Tmp, static_cast<std::size_t>(B - Tmp));
  Save();
  return FDestStream->ReadBack(FDestStreamPosition);
}

TPdfWrite& TPdfWrite::Add(char c) {
  // Because `BEnd` stops one short of the buffer's end, a full buffer is flushed before the byte
  // goes in.
  if (B >= BEnd) Save();
  *B++ = c;
  return *this;
}

TPdfWrite& TPdfWrite::Add(std::int64_t value) {
  Reserve(kIntegerRoom);
  // An int64 needs at most 20 characters, so the 24 reserved bytes also leave room for the space
  // AddWithSpace writes without a check.
  B = std::to_chars(B, BEnd, value).ptr;
  return *this;
}

TPdfWrite& TPdfWrite::AddWithSpace(std::int64_t value) {
  Add(value);
  *B++ = ' ';
  return *this;
}

TPdfWrite& TPdfWrite::Add(std::int64_t value, int digitCount) {
  // For example, value 1234 with 3 digits writes "234 ", and 7 with 3 digits writes "007 ". The
  // clamp to 15 digits keeps the reserve at 16 bytes or fewer.
  if (digitCount < 1) digitCount = 1;
  if (digitCount > 15) digitCount = 15;
  if (value < 0) value = 0;
  Reserve(static_cast<std::size_t>(digitCount) + 1);
  for (int i = digitCount - 1; i >= 0; --i) {
    B[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  B += digitCount;
  *B++ = ' ';
  return *this;
}

TPdfWrite& TPdfWrite::Add(double value) {
  Reserve(kRealRoom);
  B += PdfFormatReal(value, B);
  return *this;
}

TPdfWrite& TPdfWrite::AddWithSpace(double value) {
  Reserve(kRealRoom);
  // Written as a negated comparison so that NaN also gives "0".
  if (!(std::fabs(value) >= 0.01)) {
    *B++ = '0';
  } else {
    B += PdfFormatReal(value, B);
  }
  *B++ = ' ';
  return *this;
}

TPdfWrite& TPdfWrite::AddWithSpace(double value, unsigned decimals) {
  Reserve(kRealRoom);
  B += PdfFormatFixed(value, decimals, B);
  *B++ = ' ';
  return *this;
}

TPdfWrite& TPdfWrite::Add(std::string_view text) { return Add(text.data(), text.size()); }

TPdfWrite& TPdfWrite::Add(const void* data, std::size_t len) {
  if (!len) return *this;
  // The comparison is strict, so a block exactly as large as the free room also goes to the
  // stream.
  if (len < Free()) {
    std::memcpy(B, data, len);
    B += len;
    return *this;
  }
  // Blocks that do not fit go straight to the destination, after what is buffered.
  Save();
  FDestStream->Write(data, len);
  FDestStreamPosition += static_cast<std::int64_t>(len);
  return *this;
}

TPdfWrite& TPdfWrite::AddHex(std::string_view bin) {
  std::size_t i = 0;
  while (i < bin.size()) {
    std::size_t remaining = bin.size() - i;
    // Example: with an empty buffer and 600 bytes, 1200 digits do not fit, so the buffer is
    // flushed and 255 bytes (510 digits) are written. Then 1 byte is free, so the buffer is
    // flushed again and 255 more are written. The last 90 need 180 digits, which fit in the 511
    // free bytes, so they are written without a flush.
    if (Free() <= remaining * 2) {
      Save();
      if (remaining > kHexChunkBytes) remaining = kHexChunkBytes;
    }
    for (std::size_t k = 0; k < remaining; ++k, ++i) {
      const auto c = static_cast<unsigned char>(bin[i]);
      *B++ = kHexDigits[c >> 4];
      *B++ = kHexDigits[c & 15];
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddHex4(unsigned wordValue) {
  // Only the low 16 bits are written, as four uppercase digits.
  Reserve(4);
  B[0] = kHexDigits[(wordValue >> 12) & 15];
  B[1] = kHexDigits[(wordValue >> 8) & 15];
  B[2] = kHexDigits[(wordValue >> 4) & 15];
  B[3] = kHexDigits[wordValue & 15];
  B += 4;
  return *this;
}

TPdfWrite& TPdfWrite::AddToUnicodeHex(std::string_view text) {
  const UnicodeString w = AnsiToUnicode(text, FCodePage);
  return AddUnicodeHex(w.data(), w.size());
}

TPdfWrite& TPdfWrite::AddUnicodeHex(const char16_t* text, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    std::size_t remaining = count - i;
    // Same chunking as AddHex, at four digits per UTF-16 unit.
    if (Free() <= remaining * 4) {
      Save();
      if (remaining > kUnicodeHexChunkChars) remaining = kUnicodeHexChunkChars;
    }
    for (std::size_t k = 0; k < remaining; ++k, ++i) {
      const unsigned w = text[i];
      B[0] = kHexDigits[(w >> 12) & 15];
      B[1] = kHexDigits[(w >> 8) & 15];
      B[2] = kHexDigits[(w >> 4) & 15];
      B[3] = kHexDigits[w & 15];
      B += 4;
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeContent(std::string_view text) { return AddEscape(text.data(), text.size()); }

TPdfWrite& TPdfWrite::AddEscape(const void* text, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < len; ++i) {
    // The longest escape, the four bytes of "\000", must fit, so the buffer is flushed once fewer
    // than five bytes are free.
    if (B >= BEnd - 4) Save();
    const unsigned char c = p[i];
    switch (c) {
      case 0:
        std::memcpy(B, "\\000", 4);
        B += 4;
        break;
      case 8:
        *B++ = '\\';
        *B++ = 'b';
        break;
      case 9:
        *B++ = '\\';
        *B++ = 't';
        break;
      case 10:
        *B++ = '\\';
        *B++ = 'n';
        break;
      case 12:
        *B++ = '\\';
        *B++ = 'f';
        break;
      case 13:
        *B++ = '\\';
        *B++ = 'r';
        break;
      case '(':
      case ')':
      case '\\':
        *B++ = '\\';
        *B++ = static_cast<char>(c);
        break;
      default: *B++ = static_cast<char>(c);
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeText(std::string_view text) {
  for (char ch : text) {
    // At most two bytes come out per input byte, well within the room the check leaves.
    if (B >= BEnd - 4) Save();
    const auto c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') *B++ = '\\';
    // Readers would show a box for the no-break space of most fonts.
    *B++ = c == 160 ? ' ' : static_cast<char>(c);
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeName(std::string_view name) {
  for (char ch : name) {
    if (ch == 0) break;
    if (B >= BEnd - 4) Save();
    const auto c = static_cast<unsigned char>(ch);
    // An escaped byte becomes three bytes, "#" and two hex digits.
    if (kNameEscapes.escape[c]) {
      *B++ = '#';
      *B++ = kHexDigits[c >> 4];
      *B++ = kHexDigits[c & 15];
    } else {
      *B++ = static_cast<char>(c);
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddRGB(const std::uint8_t* p, std::size_t pInc, std::int64_t count) {
  if (count <= 0) return *this;
  const std::size_t pixels = static_cast<std::size_t>(count);
  // A run whose packed bytes fit in the free buffer room is packed in place with no flush.
  if (pixels * 3 < Free()) {
    B = PackRGB(B, p, pInc, pixels);
    return *this;
  }
  // A page image comes a whole row at a time: a row is packed straight
  // into a destination that keeps its bytes in memory (an image's data),
  // else in blocks written there, after what is buffered.
  Save();
  // `Extend` answers room in the stream's own memory, or nil, in which case the run is packed
  // through the 12288-byte stack block.
  if (char* out = FDestStream->Extend(pixels * 3)) {
    PackRGB(out, p, pInc, pixels);
    FDestStreamPosition += static_cast<std::int64_t>(pixels * 3);
    return *this;
  }
  char block[kRGBBlockPixels * 3];
  for (std::size_t done = 0; done < pixels;) {
    const std::size_t n = std::min(pixels - done, kRGBBlockPixels);
    PackRGB(block, p + done * pInc, pInc, n);
    FDestStream->Write(block, n * 3);
    FDestStreamPosition += static_cast<std::int64_t>(n * 3);
    done += n;
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddColorStr(std::uint32_t color) {
  // The top bit selects a system colour; the low byte is its index.
  if (color & 0x80000000u) color = SysColorValue(static_cast<int>(color & 0xFF));
  // Red is the low byte: 0x0000FF writes "1 0 0 ".
  AddWithSpace((color & 0xFF) / 255.0);
  AddWithSpace(((color >> 8) & 0xFF) / 255.0);
  return AddWithSpace(((color >> 16) & 0xFF) / 255.0);
}

TPdfWrite& TPdfWrite::AddIso8601(TPdfDateTime value) { return Add(DateTimeToIso8601(value)); }

TPdfWrite& TPdfWrite::AddIntegerBin(std::uint32_t value, unsigned byteSize) {
  if (byteSize > 4) byteSize = 4;
  Reserve(4);
  // A `byteSize` of 0 writes nothing; 4 bytes are reserved whatever the size.
  for (unsigned i = byteSize; i > 0; --i) *B++ = static_cast<char>((value >> ((i - 1) * 8)) & 0xFF);
  return *this;
}

bool TextHasLeadByte(std::string_view text) {
  // Every code page of this platform is single-byte (IsValidCodePage).
  (void)text;
  // The text is never examined; every code page here is single-byte, so the answer is always
  // false.
  return false;
}

AnsiString WideToCurrentAnsi(std::u16string_view text) { return UnicodeToAnsi(text, CP_ACP); }

AnsiString CardinalToDecimalText(std::uint32_t value) { return std::to_string(value); }

}  // namespace tabrix
