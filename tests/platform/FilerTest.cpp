/*
 * Checks the tagged value encoding shared by TWriter and TReader. Integers take the smallest of
 * the int8, int16 and int32 forms that holds them, and strings choose among several forms. Every
 * value written reads back to itself and uses up all the bytes. Mismatched tags fail with "Invalid
 * property value" and data that ends too soon fails with "Stream read error". FlushTo hands the
 * written bytes to a stream and empties the writer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(Filer, IntegersTakeTheSmallestFormAndReadBack) {
  struct Case {
    std::int32_t value;
    std::uint8_t tag;
    std::size_t size;
  };
  // The values lie on both edges of the int8 and int16 ranges, so 127 stays two bytes while 128
  // needs three, and 32768 needs five.
  const Case cases[] = {
      {0, vaInt8, 2},       {-128, vaInt8, 2},   {127, vaInt8, 2},
      {128, vaInt16, 3},    {-129, vaInt16, 3},  {32767, vaInt16, 3},
      {-32768, vaInt16, 3}, {32768, vaInt32, 5}, {std::numeric_limits<std::int32_t>::min(), vaInt32, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TWriter writer;
    writer.WriteInteger(c.value);
    const std::string& bytes = writer.Bytes();
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), c.tag);
    TReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.ReadInteger(), c.value);
    // Zero remaining proves the reader takes exactly the bytes of the form that was chosen, no
    // more.
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST(Filer, StringsChooseTheirForm) {
  struct Case {
    UnicodeString text;
    std::uint8_t tag;
  };
  const Case cases[] = {
      {u"", vaWString},  // 0 >= 2 * 0
      {u"Plain", vaString},
      {UnicodeString(300, u'a'), vaLString},
      {U("Цена"), vaWString},  // two UTF-8 bytes a character
      {u"caf\u00e9 au lait", vaUTF8String},
  };
  for (const Case& c : cases) {
    TWriter writer;
    writer.WriteString(c.text);
    EXPECT_EQ(static_cast<std::uint8_t>(writer.Bytes()[0]), c.tag);
    TReader reader(writer.Bytes().data(), writer.Bytes().size());
    EXPECT_EQ(reader.ReadString(), c.text);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
  // Eight-bit strings are in the ANSI code page.
  const std::string ansi = UnicodeToAnsi(U("Итого"));
  // A long-string value built by hand: the tag, then a four-byte length whose low byte is the ANSI
  // byte count, since that count is below 256, then the code-page bytes.
  std::string bytes = {static_cast<char>(vaLString), static_cast<char>(ansi.size()), 0, 0, 0};
  bytes += ansi;
  TReader reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.ReadString(), U("Итого"));
}

TEST(Filer, WrongTagsAndShortValuesRaiseReadErrors) {
  struct Case {
    const char* what;
    std::string bytes;
    int read;  // 0 integer, 1 Boolean, 2 string, 3 list start, 4 list end
    const char16_t* message;
  };
  // The first five cases hold a complete tag of the wrong kind; the rest end before the value does
  // or carry a length that cannot be met.
  const Case cases[] = {
      {"integer from a Boolean", {9}, 0, u"Invalid property value"},
      {"Boolean from an integer", {2, 1}, 1, u"Invalid property value"},
      {"string from a list", {1}, 2, u"Invalid property value"},
      {"list start from a list end", {0}, 3, u"Invalid property value"},
      {"list end from a list start", {1}, 4, u"Invalid property value"},
      {"nothing", {}, 0, u"Stream read error"},
      {"half an integer", {3, 1}, 0, u"Stream read error"},
      {"string longer than the bytes", {6, 5, 'a'}, 2, u"Stream read error"},
      {"negative length", {12, '\xFF', '\xFF', '\xFF', '\xFF'}, 2, u"Stream read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReader reader(c.bytes.data(), c.bytes.size());
    try {
      switch (c.read) {
        case 0: reader.ReadInteger(); break;
        case 1: reader.ReadBoolean(); break;
        case 2: reader.ReadString(); break;
        case 3: reader.ReadListBegin(); break;
        default: reader.ReadListEnd(); break;
      }
      // Reached only when the read returned without throwing.
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(Filer, WrittenBytesGoToAStream) {
  TWriter writer;
  writer.WriteListBegin();
  writer.WriteBoolean(true);
  writer.WriteListEnd();
  TMemoryStream stream;
  writer.FlushTo(&stream);
  // FlushTo moves the bytes out rather than copying them, so the writer's buffer is empty
  // afterwards.
  EXPECT_TRUE(writer.Bytes().empty());
  // Three values gave three bytes, so the list markers and the Boolean each take a single byte.
  EXPECT_EQ(stream.Size(), 3);
}

}  // namespace
}  // namespace tabrix
