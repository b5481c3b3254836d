/*
 * Checks the image hash that ImageHashStart seeds from a bits-per-pixel value and ImageHashUpdate
 * extends chunk by chunk: equal data at equal depth hash alike, while another depth or one changed
 * byte gives a different hash, and a zero hash is empty while a computed one is not.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/PdfImageHash.h"

namespace tabrix {
namespace {

TEST(PdfImageHash, EqualContentEqualHashAnyChangeDiffers) {
  std::string rows(3 * 64, '\x5A');
  auto hashOf = [](unsigned bpp, const std::string& data) {
    TPdfImageHash h = ImageHashStart(bpp);
    for (std::size_t at = 0; at < data.size(); at += 64) ImageHashUpdate(h, data.data() + at, 64);
    return h;
  };
  const TPdfImageHash base = hashOf(24, rows);
  EXPECT_EQ(base, hashOf(24, rows));
  EXPECT_NE(base, hashOf(32, rows));
  std::string changed = rows;
  // Byte 100 lies in the second 64-byte chunk, so the change comes after an update that matched
  // the base.
  changed[100] = '\x5B';
  EXPECT_NE(base, hashOf(24, changed));
  // CRC-32C of the standard check string, started from zero.
  TPdfImageHash h{};
  ImageHashUpdate(h, "123456789", 9);
  EXPECT_EQ(h[0], 0xE3069283u);
  EXPECT_TRUE(ImageHashIsEmpty(TPdfImageHash{}));
  EXPECT_FALSE(ImageHashIsEmpty(base));
}

}  // namespace
}  // namespace tabrix
