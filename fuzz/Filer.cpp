// The tagged value reader of stored components: every value the bytes hold is
// read by its tag, written again with TWriter and read back, and the two
// readings must agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "FuzzGuard.h"
#include "platform/vcl/Filer.h"

using namespace tabrix;

namespace {

struct ListBegin {
  bool operator==(const ListBegin&) const = default;
};
struct ListEnd {
  bool operator==(const ListEnd&) const = default;
};
using Value = std::variant<ListBegin, ListEnd, std::int32_t, bool, UnicodeString>;

// Reads values until the bytes end or one cannot be read; an unknown tag is
// passed over as one untagged byte, so the rest is still walked.
std::vector<Value> ReadAll(TReader& reader) {
  std::vector<Value> values;
  fuzz::ExpectOnlyProductErrors([&] {
    while (reader.Remaining() > 0) {
      switch (reader.NextValue()) {
        case vaList: reader.ReadListBegin(); values.emplace_back(ListBegin{}); break;
        case vaNull: reader.ReadListEnd(); values.emplace_back(ListEnd{}); break;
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
  });
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TReader reader(data, size);
  const std::vector<Value> values = ReadAll(reader);

  TWriter writer;
  for (const Value& v : values) {
    if (std::holds_alternative<ListBegin>(v)) writer.WriteListBegin();
    else if (std::holds_alternative<ListEnd>(v)) writer.WriteListEnd();
    else if (const auto* i = std::get_if<std::int32_t>(&v)) writer.WriteInteger(*i);
    else if (const auto* b = std::get_if<bool>(&v)) writer.WriteBoolean(*b);
    else writer.WriteString(std::get<UnicodeString>(v));
  }
  TReader again(writer.Bytes().data(), writer.Bytes().size());
  if (ReadAll(again) != values) std::abort();
  return 0;
}
