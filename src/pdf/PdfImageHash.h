#pragma once
// Content hash of bitmaps, so that identical bitmaps become one image XObject.
// Only equality matters; the hash never reaches the file.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tabrix {

// Four unsigned 32-bit values; all zero means "no hash".
using TPdfImageHash = std::array<std::uint32_t, 4>;

// A hash started for a bitmap of `bitsPerPixel`: the value repeated in every
// byte of each of the four words.
TPdfImageHash ImageHashStart(unsigned bitsPerPixel);
// Continues the hash over one block: CRC-32C, h*31+byte, FNV-1a and a block
// sum of little-endian words.
void ImageHashUpdate(TPdfImageHash& hash, const void* data, std::size_t length);
bool ImageHashIsEmpty(const TPdfImageHash& hash);

}  // namespace tabrix
