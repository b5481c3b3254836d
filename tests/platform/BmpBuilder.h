#pragma once
// Hand-made BMP and DIB bytes for the picture readers' tests, written field
// by field independently of the product's writer.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tabrix::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct DibFields {
  std::uint32_t HeaderSize = 40;  // 12 (core), 40, 108 (V4), 124 (V5)
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // negative: top-down
  int BitCount = 24;
  std::uint32_t Compression = 0;
  std::uint32_t SizeImage = 0;
  std::uint32_t ClrUsed = 0;
  std::vector<std::uint32_t> Masks;    // R, G, B[, A]: in the header for V4/V5, after it for 40
  std::vector<std::uint32_t> Palette;  // 0x00RRGGBB
  Bytes Pixels;                        // exactly as stored
};

// Header, masks and colour table.
inline Bytes DibInfo(const DibFields& s) {
  Bytes b;
  Put32(b, s.HeaderSize);
  if (s.HeaderSize == 12) {
    Put16(b, static_cast<std::uint32_t>(s.Width));
    Put16(b, static_cast<std::uint32_t>(s.Height));
    Put16(b, 1);
    Put16(b, static_cast<std::uint32_t>(s.BitCount));
    for (std::uint32_t c : s.Palette) {
      b.push_back(c & 0xFF);
      b.push_back((c >> 8) & 0xFF);
      b.push_back((c >> 16) & 0xFF);
    }
    return b;
  }
  Put32(b, static_cast<std::uint32_t>(s.Width));
  Put32(b, static_cast<std::uint32_t>(s.Height));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(s.BitCount));
  Put32(b, s.Compression);
  Put32(b, s.SizeImage);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, s.ClrUsed);
  Put32(b, 0);
  if (s.HeaderSize > 40) {
    for (int i = 0; i < 4; ++i) Put32(b, i < static_cast<int>(s.Masks.size()) ? s.Masks[i] : 0);
    while (b.size() < s.HeaderSize) b.push_back(0);
  } else {
    for (std::uint32_t m : s.Masks) Put32(b, m);
  }
  for (std::uint32_t c : s.Palette) Put32(b, c);
  return b;
}

inline Bytes PackedDib(const DibFields& s) {
  Bytes b = DibInfo(s);
  Append(b, s.Pixels);
  return b;
}

inline Bytes BmpFile(const DibFields& s) {
  const Bytes info = DibInfo(s);
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(14 + info.size() + s.Pixels.size()));
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(14 + info.size()));
  Append(b, info);
  Append(b, s.Pixels);
  return b;
}

}  // namespace tabrix::test
