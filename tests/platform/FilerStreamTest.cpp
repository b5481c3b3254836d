// A reader over a stream sees the same values, positions and failures as a
// reader over the same bytes in memory, whatever its window and however the
// stream hands its bytes over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DribbleStream.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::TDribbleStream;

std::string Block(std::size_t size, char first) {
  std::string block(size, '\0');
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>(first + i % 23);
  return block;
}

// Values of every kind, among them a string and a block longer than the
// small windows below.
std::string WriteScript() {
  TWriter writer;
  writer.WriteListBegin();
  writer.WriteInteger(5);
  writer.WriteInteger(40000);
  writer.WriteInteger(-70000);
  writer.WriteInt64(std::int64_t{1} << 40);
  writer.WriteBoolean(true);
  writer.WriteString(u"Plain");
  writer.WriteString(UnicodeString(300, u'x'));
  writer.WriteString(U("Цена"));
  writer.WriteString(u"caf\u00e9");
  const std::string small = Block(10, 'a');
  const std::string large = Block(200, 'A');
  writer.Write(small.data(), small.size());
  writer.Write(large.data(), large.size());
  writer.WriteListEnd();
  return writer.Bytes();
}

// Reads the script back, each value with the position behind it; a failure
// ends the list with its message and the position it left. The jumps at the
// end go back and forth as a document's jump to its font table does.
std::vector<std::string> ReadScript(TReader& reader) {
  std::vector<std::string> seen;
  const auto mark = [&](const std::string& what) { seen.push_back(what + " @" + std::to_string(reader.Position())); };
  try {
    reader.ReadListBegin();
    mark("list");
    const std::size_t first = reader.Position();
    for (int i = 0; i < 3; ++i) mark(std::to_string(reader.ReadInteger()));
    mark(std::to_string(reader.ReadInt64()));
    mark(reader.ReadBoolean() ? "true" : "false");
    for (int i = 0; i < 4; ++i) mark(Utf16ToUtf8(reader.ReadString()));
    for (std::size_t size : {10, 200}) {
      std::string block(size, '\0');
      reader.Read(block.data(), size);
      mark(block);
    }
    mark(reader.EndOfList() ? "end" : "more");
    reader.ReadListEnd();
    const std::size_t end = reader.Position();
    reader.Seek(first);
    mark(std::to_string(reader.ReadInteger()));
    reader.Seek(end);
    mark("back at the end");
  } catch (const EReadError& e) {
    mark(Utf16ToUtf8(e.Message()));
  }
  return seen;
}

struct TWindowCase {
  std::size_t Window;
  Longint Step;
};

// Windows smaller than one value, a block wider than the window, reads that
// deliver less than asked, and the usual window.
const TWindowCase kWindowCases[] = {
    {1, 1}, {2, 3}, {3, 1000}, {7, 2}, {64, 1000}, {64, 5}, {TReader::kStreamWindow, 1 << 20},
};

TEST(FilerStream, ReadsWhatTheBytesInMemoryRead) {
  const std::string bytes = WriteScript();
  TReader memory(bytes.data(), bytes.size());
  const std::vector<std::string> expected = ReadScript(memory);
  ASSERT_EQ(expected.back(), "back at the end @" + std::to_string(bytes.size()));
  for (const TWindowCase& c : kWindowCases) {
    SCOPED_TRACE(testing::Message() << "window " << c.Window << ", step " << c.Step);
    // Positions count from where the stream stood, not from its start.
    const std::string data = "prefix" + bytes + "behind";
    TDribbleStream stream(data, static_cast<Int64>(data.size()), c.Step);
    stream.SetPosition(6);
    TReader reader(stream, c.Window);
    EXPECT_EQ(reader.Remaining(), bytes.size() + 6);
    EXPECT_EQ(ReadScript(reader), expected);
    EXPECT_EQ(reader.Remaining(), 6u);
  }
}

TEST(FilerStream, EveryCutFailsWhereTheBytesInMemoryFail) {
  const std::string bytes = WriteScript();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "cut at " << n);
    const std::string cut = bytes.substr(0, n);
    TReader memory(cut.data(), cut.size());
    const std::vector<std::string> expected = ReadScript(memory);
    ASSERT_NE(expected.back().find("Stream read error"), std::string::npos);
    for (const TWindowCase& c : {TWindowCase{3, 2}, TWindowCase{64, 7}}) {
      // A stream whose size says so, and one that claims the whole script
      // but delivers only the cut.
      for (std::size_t claimed : {cut.size(), bytes.size()}) {
        TDribbleStream stream(cut, static_cast<Int64>(claimed), c.Step);
        TReader reader(stream, c.Window);
        ASSERT_EQ(ReadScript(reader), expected) << "window " << c.Window << ", claimed " << claimed;
      }
    }
  }
}

TEST(FilerStream, SeeksReachTheEndAndNoFurther) {
  const std::string bytes = WriteScript();
  TDribbleStream stream(bytes, static_cast<Int64>(bytes.size()), 1000);
  TReader reader(stream, 4);
  reader.Seek(bytes.size());
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_THROW(reader.NextValue(), EReadError);
  EXPECT_THROW(reader.Seek(bytes.size() + 1), EReadError);
  reader.Seek(0);
  EXPECT_EQ(reader.NextValue(), vaList);
}

}  // namespace
}  // namespace tabrix
