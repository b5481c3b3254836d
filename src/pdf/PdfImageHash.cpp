/*
 * Keeps four 32-bit running hashes of bitmap data in one TPdfImageHash. ImageHashStart seeds them
 * all from the bit depth, and each ImageHashUpdate call folds one block into every lane.
 * ImageHashIsEmpty tests for the all-zero value. Three lanes run byte by byte, while the fourth
 * XORs a sum for each block, so the same bytes split at different block boundaries give a
 * different hash.
 */
#include "pdf/PdfImageHash.h"

namespace tabrix {
namespace {

constexpr std::uint32_t kCrc32cPolynomial = 0x82F63B78u;  // reflected Castagnoli
constexpr std::uint32_t kFnvPrime = 16777619u;

struct Crc32cTable {
  std::uint32_t entry[256] = {};
  // Built at compile time: one CRC-32C step for each byte value.
  constexpr Crc32cTable() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kCrc32cPolynomial : c >> 1;
      entry[i] = c;
    }
  }
};
constexpr Crc32cTable kCrc;

std::uint32_t BlockSum(const std::uint8_t* p, std::size_t length) {
  std::uint32_t s1 = 0, s2 = 0;
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    // The word is read little-endian.
    const std::uint32_t word = p[i] | (p[i + 1] << 8) | (p[i + 2] << 16) | (static_cast<std::uint32_t>(p[i + 3]) << 24);
    s1 += word;
    s2 += s1;
  }
  // Tail bytes, up to three, are added to s1 only.
  for (; i < length; ++i) s1 += p[i];
  return s1 ^ ((s2 + s1) << 16);
}

}  // namespace

TPdfImageHash ImageHashStart(unsigned bitsPerPixel) {
  const std::uint32_t b = bitsPerPixel & 0xFF;
  // Only the low 8 bits are used; for example, 24 bits give 0x18181818.
  const std::uint32_t word = b | (b << 8) | (b << 16) | (b << 24);
  return {word, word, word, word};
}

void ImageHashUpdate(TPdfImageHash& hash, const void* data, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // The CRC lane is stored complemented, so each call undoes the inversion and reapplies it at the
  // end.
  std::uint32_t crc = ~hash[0];
  std::uint32_t kr = hash[1];
  std::uint32_t fnv = hash[2];
  for (std::size_t i = 0; i < length; ++i) {
    crc = kCrc.entry[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    kr = kr * 31 + p[i];
    fnv = (fnv ^ p[i]) * kFnvPrime;
  }
  hash[0] = ~crc;
  hash[1] = kr;
  hash[2] = fnv;
  // XOR of per-block sums, which depends on where the blocks are split.
  hash[3] ^= BlockSum(p, length);
}

bool ImageHashIsEmpty(const TPdfImageHash& hash) {
  return hash[0] == 0 && hash[1] == 0 && hash[2] == 0 && hash[3] == 0;
}

}  // namespace tabrix
