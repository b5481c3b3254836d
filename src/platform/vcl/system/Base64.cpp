/*
 * Encodes bytes as base64 in 76-character CR LF lines and decodes it back. The encoder makes four
 * 6-bit digits from each 24-bit group of three bytes, and the decoder gathers six bits per digit
 * and emits a byte whenever eight are held.
 */
#include "platform/vcl/system/Base64.h"

#include <cstdint>

namespace tabrix {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

int DigitValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

AnsiString EncodeBase64(const Byte* data, std::size_t size) {
  AnsiString out;
  if (size == 0) return out;
  // Four characters per three bytes, rounded up, plus room for a CR LF per 57 bytes (one full
  // line): 100 bytes reserve 136 + 4.
  out.reserve((size + 2) / 3 * 4 + (size / 57 + 1) * 2);
  std::size_t column = 0;
  auto put = [&](char c) {
    // The break goes in before a 77th character, so the last line never ends in one.
    if (column == kLineLength) {
      out += "\r\n";
      column = 0;
    }
    out += c;
    ++column;
  };
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t left = size - i;
    const std::uint32_t group = (std::uint32_t{data[i]} << 16) | (left > 1 ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{data[i + 2]} : 0);
    put(kAlphabet[(group >> 18) & 63]);
    put(kAlphabet[(group >> 12) & 63]);
    // A short last group pads with '=': one byte left gives two digits and "==".
    put(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
    put(left > 2 ? kAlphabet[group & 63] : '=');
  }
  return out;
}

std::vector<Byte> DecodeBase64(const AnsiString& text) {
  std::vector<Byte> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char ch : text) {
    if (ch == '=') break;
    const int value = DigitValue(static_cast<unsigned char>(ch));
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<Byte>(bits >> count));
      bits &= (1u << count) - 1;
    }
  }
  return out;
}

}  // namespace tabrix
