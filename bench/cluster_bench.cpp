// Data cluster benchmark: a main cluster of 100 000 records of 10 fields is
// built, stored, loaded back, walked record by record (every field read) and
// stored again. Prints the time of each step.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/Cluster.h"
#include "platform/vcl/system/Filer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time since since, in milliseconds, as a fraction.
double Millis(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

}  // namespace

// Times five steps on one cluster. It returns 1 when the second store differs byte for byte from
// the first, and 0 otherwise.
int main() {
  using namespace tabrix;
  constexpr std::int32_t kRecords = 100000;
  constexpr std::int32_t kFields = 10;

  auto t = Clock::now();
  TCluster built;
  TCluster* fields[kFields];
  for (std::int32_t f = 0; f < kFields; ++f) {
    const std::string name = "Field" + std::to_string(f);
    // The fields are added before any record is set, and fields keeps their handles for the
    // filling loop.
    fields[f] = built.AddField(UnicodeString(name.begin(), name.end()));
  }
  for (std::int32_t r = 0; r < kRecords; ++r) {
    built.SetRecordIndex(r);
    for (std::int32_t f = 0; f < kFields; ++f) {
      // Record r, field f gets the number r·10+f, so record 3, field 4 holds "34".
      const std::string text = std::to_string(r * 10 + f);
      fields[f]->SetText(UnicodeString(text.begin(), text.end()));
    }
  }
  std::printf("build %d records x %d fields: %8.1f ms\n", kRecords, kFields, Millis(t));

  t = Clock::now();
  TWriter writer;
  built.Store(writer);
  // The bytes are kept both as the reader's source and for the final comparison.
  const std::string bytes = writer.Bytes();
  std::printf("store (%zu bytes):               %8.1f ms\n", bytes.size(), Millis(t));

  t = Clock::now();
  TReader reader(bytes.data(), bytes.size());
  std::unique_ptr<TCluster> loaded = TCluster::Load(reader, nullptr);
  std::printf("load:                              %8.1f ms\n", Millis(t));

  t = Clock::now();
  std::size_t chars = 0;
  // The count comes from the loaded cluster, so the walk covers what was actually read back.
  const std::int32_t count = loaded->RecordCount();
  for (std::int32_t r = 0; r < count; ++r) {
    loaded->SetRecordIndex(r);
    for (std::int32_t f = 0; f < loaded->FieldCount(); ++f) chars += loaded->Field(f)->GetText().size();
  }
  std::printf("iterate %d records, read all:   %8.1f ms (%zu characters)\n", count, Millis(t), chars);

  t = Clock::now();
  TWriter again;
  loaded->Store(again);
  std::printf("store again:                       %8.1f ms\n", Millis(t));
  if (again.Bytes() != bytes) {
    std::printf("stored bytes differ after the round trip\n");
    return 1;
  }
  return 0;
}
