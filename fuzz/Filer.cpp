// The tagged value reader of stored components: every value the bytes hold is
// read by its tag, written again with TWriter and read back, and the two
// readings must agree.

#include "platform/vcl/system/Filer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzGuard.h"
#include "support/FilerValues.h"

using namespace tabrix;

namespace {

std::vector<test::FilerValue> ReadAll(TReader& reader) {
  std::vector<test::FilerValue> values;
  fuzz::ExpectOnlyProductErrors([&] { test::ReadFilerValues(reader, values); });
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TReader reader(data, size);
  const std::vector<test::FilerValue> values = ReadAll(reader);
  TWriter writer;
  test::WriteFilerValues(writer, values);
  TReader again(writer.Bytes().data(), writer.Bytes().size());
  if (ReadAll(again) != values) std::abort();
  return 0;
}
