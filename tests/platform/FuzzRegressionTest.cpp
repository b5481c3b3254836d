// Inputs that once made a fuzz target fail, replayed the way that target
// reads them.

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "GdiTestDc.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/Filer.h"
#include "platform/win/EmfMetafile.h"
#include "platform/win/GdiPath.h"
#include "support/RegressionInputs.h"

namespace tabrix {
namespace {

using test::RegressionInputs;

struct ListMark {
  bool begin;
  bool operator==(const ListMark&) const = default;
};
using FilerValue = std::variant<ListMark, std::int32_t, bool, UnicodeString>;

// Every value up to the first that cannot be read; unknown tags are passed
// over byte by byte.
std::vector<FilerValue> ReadFilerValues(const std::uint8_t* data, std::size_t size) {
  std::vector<FilerValue> values;
  TReader reader(data, size);
  try {
    while (reader.Remaining() > 0) {
      switch (reader.NextValue()) {
        case vaList: reader.ReadListBegin(); values.emplace_back(ListMark{true}); break;
        case vaNull: reader.ReadListEnd(); values.emplace_back(ListMark{false}); break;
        case vaInt8: case vaInt16: case vaInt32: values.emplace_back(reader.ReadInteger()); break;
        case vaFalse: case vaTrue: values.emplace_back(reader.ReadBoolean()); break;
        case vaString: case vaLString: case vaWString: case vaUTF8String:
          values.emplace_back(reader.ReadString());
          break;
        default: {
          std::uint8_t skipped = 0;
          reader.Read(&skipped, 1);
        }
      }
    }
  } catch (const EReadError&) {
  }
  return values;
}

TEST(FuzzRegression, FilerValuesSurviveWritingAndReadingBack) {
  const auto inputs = RegressionInputs("Filer");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for Filer";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    const auto values = ReadFilerValues(input.bytes.data(), input.bytes.size());
    TWriter writer;
    for (const FilerValue& v : values) {
      if (const auto* mark = std::get_if<ListMark>(&v)) mark->begin ? writer.WriteListBegin() : writer.WriteListEnd();
      else if (const auto* i = std::get_if<std::int32_t>(&v)) writer.WriteInteger(*i);
      else if (const auto* b = std::get_if<bool>(&v)) writer.WriteBoolean(*b);
      else writer.WriteString(std::get<UnicodeString>(v));
    }
    const std::string& again = writer.Bytes();
    EXPECT_EQ(ReadFilerValues(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()), values);
  }
}

TEST(FuzzRegression, FilerKeepsSurrogatesWithoutPartner) {
  // A pair written either way round, or a half alone, must read back as it was.
  const std::vector<UnicodeString> texts = {
      u"\xDE00", u"a\xD800", u"\xDC00\xD800", u"x\xD83D\xDE00y", std::u16string(1, u'\0') + u"\xDE00"};
  for (const UnicodeString& text : texts) {
    TWriter writer;
    writer.WriteString(text);
    TReader reader(writer.Bytes().data(), writer.Bytes().size());
    EXPECT_EQ(reader.ReadString(), text) << "code units: " << text.size();
  }
}

TEST(FuzzRegression, MetafilesPlayIntoABitmap) {
  const auto inputs = RegressionInputs("EmfPlayer");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for EmfPlayer";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(input.bytes.size()), input.bytes.data());
    ASSERT_TRUE(metafile);
    TTestDc dc(48, 48);
    const RECT all{0, 0, 48, 48};
    EXPECT_TRUE(PlayEnhMetaFile(dc.Dc, metafile, &all));
    DeleteEnhMetaFile(metafile);
  }
}

TEST(FuzzRegression, CurvesReachingFarOutAreFlattenedFinely) {
  // A curve longer than an int can count steps for still gets the most steps,
  // not one straight chord.
  TGdiPath path;
  path.MoveTo(0, 0);
  path.BezierTo(1e15, 0, 1e15, 1e15, 0, 1e15);
  const TGdiPath flat = path.Flattened(0.25);
  EXPECT_EQ(flat.Points().size(), 1u + 256u);
}

}  // namespace
}  // namespace tabrix
