#pragma once
// The values of tagged component bytes as a list, and that list written
// again: the walk the Filer fuzz target and its regression tests share.

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/vcl/system/Filer.h"

namespace tabrix::test {

struct FilerListMark {
  bool begin;
  bool operator==(const FilerListMark&) const = default;
};
using FilerValue = std::variant<FilerListMark, std::int32_t, bool, UnicodeString>;

// Appends to `values` every value `reader` holds, up to the end or to the
// first that cannot be read (whose error propagates); an unknown tag is
// passed over as one untagged byte, so the rest is still walked.
inline void ReadFilerValues(TReader& reader, std::vector<FilerValue>& values) {
  while (reader.Remaining() > 0) {
    switch (reader.NextValue()) {
      case vaList:
        reader.ReadListBegin();
        values.emplace_back(FilerListMark{true});
        break;
      case vaNull:
        reader.ReadListEnd();
        values.emplace_back(FilerListMark{false});
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32: values.emplace_back(reader.ReadInteger()); break;
      case vaFalse:
      case vaTrue: values.emplace_back(reader.ReadBoolean()); break;
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: values.emplace_back(reader.ReadString()); break;
      default: {
        std::uint8_t skipped = 0;
        reader.Read(&skipped, 1);
      }
    }
  }
}

inline void WriteFilerValues(TWriter& writer, const std::vector<FilerValue>& values) {
  for (const FilerValue& v : values) {
    if (const auto* mark = std::get_if<FilerListMark>(&v))
      mark->begin ? writer.WriteListBegin() : writer.WriteListEnd();
    else if (const auto* i = std::get_if<std::int32_t>(&v))
      writer.WriteInteger(*i);
    else if (const auto* b = std::get_if<bool>(&v))
      writer.WriteBoolean(*b);
    else
      writer.WriteString(std::get<UnicodeString>(v));
  }
}

}  // namespace tabrix::test
