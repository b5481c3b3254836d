/*
 * Tests the helpers that write and read integers, booleans and length-prefixed ANSI strings, both
 * as free functions over a VCL-style stream and as methods of the COM-stream wrapper. Each test
 * writes, rewinds and reads back, and checks that short or damaged data reads as zero or empty
 * rather than failing, and that a wrapper without a COM stream does nothing.
 */
#include <gtest/gtest.h>

#include "foundation/AxStream.h"
#include "foundation/StreamPrimitives.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

TEST(StreamPrimitives, WriteTheDocumentedBytes) {
  TStringStream s;
  StreamWriteInteger(&s, -2);
  StreamWriteBoolean(&s, true);
  StreamWriteAnsiStr(&s, "");
  StreamWriteAnsiStr(&s, "ab");
  // The 15 bytes are -2 as four little-endian bytes, one byte for true, a zero length for the
  // empty string, then length 2 and the two characters.
  EXPECT_EQ(s.DataString(), std::string("\xFE\xFF\xFF\xFF\x01\0\0\0\0\x02\0\0\0ab", 15));
  s.SetPosition(0);
  EXPECT_EQ(StreamReadInteger(&s), -2);
  EXPECT_TRUE(StreamReadBoolean(&s));
  EXPECT_EQ(StreamReadAnsiStr(&s), "");
  EXPECT_EQ(StreamReadAnsiStr(&s), "ab");
  StreamWriteInteger(nullptr, 1);  // writers accept no stream
  StreamWriteAnsiStr(nullptr, "x");
  EXPECT_FALSE(StreamCheckEnd(nullptr, 4));
}

TEST(StreamPrimitives, ShortDataReadsAsEmpty) {
  struct Case {
    std::string bytes;
    const char* expected;
    std::int64_t endPosition;
  };
  // A length field is consumed once all four of its bytes are there, even when it is rejected;
  // with only three bytes nothing moves.
  const Case strings[] = {
      {std::string("\0\0\0\0", 4), "", 4},  // length 0
      {std::string("\xFF\xFF\xFF\xFF"
                   "abc",
                   7),
       "", 4},  // negative length: the field stays consumed
      {std::string("\x05\0\0\0"
                   "abc",
                   7),
       "", 4},                                      // longer than what is left
      {std::string("\x7F\xFF\xFF\x7F", 4), "", 4},  // a huge claim allocates nothing
      {std::string("\x03\0\0", 3), "", 0},          // not even a length
      {std::string("\x03\0\0\0"
                   "abcd",
                   8),
       "abc", 7},
  };
  for (const Case& c : strings) {
    TStringStream s(c.bytes);
    EXPECT_EQ(StreamReadAnsiStr(&s), c.expected);
    EXPECT_EQ(s.Position(), c.endPosition);
  }
  // A short integer reads as 0 and leaves the position; CheckEnd answers true when fewer bytes
  // than asked remain.
  TStringStream three(std::string("\x01\x02\x03", 3));
  EXPECT_EQ(StreamReadInteger(&three), 0);
  EXPECT_EQ(three.Position(), 0);
  EXPECT_TRUE(StreamCheckEnd(&three, 4));
  EXPECT_FALSE(StreamCheckEnd(&three, 3));
  TStringStream two("\x02");
  EXPECT_TRUE(StreamReadBoolean(&two));   // any non-zero byte is true
  EXPECT_FALSE(StreamReadBoolean(&two));  // nothing left
  EXPECT_EQ(two.Position(), 1);
}

TEST(AxStream, WorksOverAMemoryComStream) {
  TAutoStream s;
  ASSERT_NE(s.Stm(), nullptr);
  s.WriteInteger(7);
  s.WriteBoolean(false);
  s.WriteString(U("Счёт №5"));
  s.WriteAnsiStr("");
  // The seven characters take one byte each after their 4-byte length.
  EXPECT_EQ(s.Size(), 4 + 1 + 4 + 7 + 4);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInteger(), 7);
  EXPECT_FALSE(s.ReadBoolean());
  EXPECT_EQ(s.ReadString(), U("Счёт №5"));
  EXPECT_EQ(s.ReadAnsiStr(), "");
  EXPECT_TRUE(s.CheckEnd(1));
  EXPECT_EQ(s.ReadInteger(), 0);
  s.SetSize(3);
  EXPECT_EQ(s.Size(), 3);
  EXPECT_THROW(s.Seek(-10, soBeginning), EOleSysError);  // before the start
  EXPECT_THROW(s.Seek(Int64{1} << 32, soBeginning), ERangeError);
}

TEST(AxStream, SharesTheComStreamAndCopesWithoutOne) {
  IStream* raw = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, true, &raw), S_OK);
  {
    TAxStream a(raw);
    a.WriteAnsiStr("shared");
  }
  // The length and the six characters make 10 bytes; raw stays usable after the wrapper is gone,
  // and the test drops its own reference.
  std::uint64_t pos = 0;
  EXPECT_EQ(raw->Seek(0, STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos, 10u);  // the COM stream kept its position
  raw->Release();

  // Without a COM stream, reads, writes and seeks answer 0 and SetSize throws nothing.
  TAxStream none(nullptr);
  char b[4];
  EXPECT_EQ(none.Read(b, 4), 0);
  EXPECT_EQ(none.Write(b, 4), 0);
  EXPECT_EQ(none.Seek(5, soBeginning), 0);
  none.SetSize(9);
  EXPECT_EQ(none.ReadAnsiStr(), "");

  // The out pointer is set to non-null first, so the check sees the failing call clear it.
  IStream* bad = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(1), true, &bad), E_INVALIDARG);
  EXPECT_EQ(bad, nullptr);
}

TEST(AxStream, FilesGoWholeInAndOut) {
  TempFolder dir;
  WriteFileBytes(dir / "in.bin", "12345");
  TAutoStream s;
  s.WriteAnsiStr("x");  // 5 bytes, the position behind them
  // Loading writes the file's five bytes at the position, after the five already there, so the
  // size is 10.
  s.LoadFromFile(Utf8ToUtf16((dir / "in.bin").string()));
  EXPECT_EQ(s.Size(), 10);
  s.SetPosition(2);
  // Saving writes the whole stream from its start, whatever the position, and leaves the position
  // at the end.
  s.SaveToFile(Utf8ToUtf16((dir / "out.bin").string()));
  EXPECT_EQ(ReadFileBytes(dir / "out.bin"), std::string("\x01\0\0\0x12345", 10));
  EXPECT_EQ(s.Position(), 10);
  EXPECT_THROW(s.LoadFromFile(Utf8ToUtf16((dir / "missing").string())), EFOpenError);
}

}  // namespace
}  // namespace tabrix
