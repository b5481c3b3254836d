/*
 * Checks how TWriter::WriteInt64 tags a 64-bit value: values that fit in 32 bits keep the smaller
 * integer forms, and only wider ones take the eight-byte tag. Each value is read back through
 * TReader to the same number. The test also checks that the 32-bit reader refuses the wide form,
 * that a truncated one fails, and that Overwrite and Seek never go outside the written bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"

namespace tabrix {
namespace {

TEST(FilerInt64, SixtyFourBitIntegersTakeTheEightByteTagOnlyBeyond32Bits) {
  struct Case {
    std::int64_t value;
    std::uint8_t tag;
    std::size_t size;
  };
  const Case cases[] = {
      {5, vaInt8, 2},
      {-40000, vaInt32, 5},
      {std::numeric_limits<std::int32_t>::max(), vaInt32, 5},
      {std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, vaInt64, 9},
      {std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1, vaInt64, 9},
      {std::numeric_limits<std::int64_t>::min(), vaInt64, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TWriter writer;
    // Each case sits at the edge of a range, so a value one past INT32_MAX or one below INT32_MIN
    // must switch to the 9-byte form.
    writer.WriteInt64(c.value);
    const std::string& bytes = writer.Bytes();
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), c.tag);
    TReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.ReadInt64(), c.value);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
  // The 32-bit reader refuses the 8-byte form; a short one is a read error.
  const char wide[] = {19, 1, 0, 0, 0, 0, 0, 0, 0};
  TReader narrow(wide, sizeof wide);
  EXPECT_THROW(narrow.ReadInteger(), EReadError);
  TReader cut(wide, 5);
  EXPECT_THROW(cut.ReadInt64(), EReadError);
}

TEST(FilerInt64, SeekAndOverwriteStayWithinTheBytes) {
  TWriter writer;
  writer.WriteInteger(1000);
  // 1000 is written in the 3-byte int16 form, so offset 1 is the start of its two payload bytes;
  // replacing them with 0x10 0x00 turns the value into 16, which the reader sees below.
  writer.Overwrite(1, "\x10\x00", 2);
  writer.Overwrite(2, "\x01\x02", 2);  // would run past the end: ignored
  writer.Overwrite(9, "\x01", 1);
  // Neither the overwrites nor the ignored ones move the write position or grow the buffer.
  ASSERT_EQ(writer.Position(), 3u);
  TReader reader(writer.Bytes().data(), writer.Bytes().size());
  EXPECT_EQ(reader.ReadInteger(), 16);
  reader.Seek(1);
  EXPECT_EQ(reader.Position(), 1u);
  // Seeking exactly to the end is allowed; only a position past it throws.
  reader.Seek(3);
  EXPECT_THROW(reader.Seek(4), EReadError);
}

}  // namespace
}  // namespace tabrix
