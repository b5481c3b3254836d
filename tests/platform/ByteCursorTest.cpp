/*
 * Checks the little-endian byte cursor, whose reads fail rather than run past the buffer. It also
 * covers sub-cursors and seeks bounded by the buffer, and size_t multiplication and addition that
 * report overflow instead of wrapping.
 */
#include <gtest/gtest.h>

#include "platform/base/ByteCursor.h"

namespace tabrix {
namespace {

TEST(ByteCursor, ReadsLittleEndianAndStopsAtTheEnd) {
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
  TByteCursor c(bytes, sizeof bytes);
  EXPECT_EQ(c.U16(), 0x0201);
  EXPECT_EQ(c.U16(), 0x0403);
  EXPECT_TRUE(c.Ok());
  EXPECT_EQ(c.U32(), 0u);  // only one byte left
  EXPECT_FALSE(c.Ok());
  EXPECT_EQ(c.Position(), 4u);  // a failed read consumes nothing
  EXPECT_EQ(c.U8(), 0xFF);
}

TEST(ByteCursor, SubCursorsAndSeeksAreBounded) {
  const unsigned char bytes[] = {1, 2, 3, 4};
  TByteCursor c(bytes, sizeof bytes);
  TByteCursor inner = c.Sub(3);
  EXPECT_EQ(inner.Size(), 3u);
  // Sub(3) moved c past three bytes, so one byte is left and a two-byte sub-cursor fails.
  EXPECT_FALSE(c.Sub(2).Ok());
  EXPECT_FALSE(c.Seek(5));
  // Seek is absolute, and the end position itself is allowed.
  EXPECT_TRUE(c.Seek(4));
  EXPECT_EQ(c.Take(1), nullptr);
  std::uint32_t v;
  EXPECT_FALSE(c.PeekAt(1, v));
  // PeekAt reads at an absolute offset whatever the position is, so offset 0 sees all four bytes.
  EXPECT_TRUE(c.PeekAt(0, v));
  EXPECT_EQ(v, 0x04030201u);
}

TEST(ByteCursor, CheckedArithmetic) {
  std::size_t out;
  EXPECT_FALSE(CheckedMul(std::numeric_limits<std::size_t>::max() / 2 + 1, 2, out));
  EXPECT_TRUE(CheckedMul(1000, 1000, out));
  EXPECT_EQ(out, 1000000u);
  EXPECT_FALSE(CheckedAdd(std::numeric_limits<std::size_t>::max(), 1, out));
}

}  // namespace
}  // namespace tabrix
