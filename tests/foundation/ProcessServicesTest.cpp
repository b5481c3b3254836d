/*
 * Tests the program's own folder and file name, and the process-wide registry of instance
 * counters. Each name in the registry is stored with a pointer to its counter as the item's
 * object.
 */
#include <gtest/gtest.h>

#include "foundation/AnsiStrings.h"
#include "foundation/ProcessServices.h"
#include "platform/vcl/system/FileNames.h"

namespace tabrix {
namespace {

TEST(ProcessServices, ModulePathNamesTheProgramsFolder) {
  ASSERT_FALSE(ModulePath().empty());
  EXPECT_EQ(ModulePath().back(), u'/');
  EXPECT_EQ(ModulePath() + ExtractFileName(ModuleFileName()), ModuleFileName());
  EXPECT_TRUE(FileExists(ModuleFileName()));
}

// The counter registered under `name` (first match, letter case ignored).
std::atomic<std::int32_t>* RegisteredCounter(TBlockStrings& registry, const AnsiString& name) {
  // For an unknown name the lookup must yield null, as the nothing check expects.
  return reinterpret_cast<std::atomic<std::int32_t>*>(registry.GetObject(registry.IndexOf(name)));
}

TEST(ProcessServices, CountersAreRegisteredInOrder) {
  TBlockStrings& registry = InstanceCounters();
  ASSERT_GE(registry.Count(), 5);
  // The first 63 characters fix the registration order of the built-in counters.
  EXPECT_EQ(registry.CommaText().substr(0, 63), "TItems,TAnsiStrings,TProjectObject,TProjectComponent,TProjectSt");
  EXPECT_EQ(RegisteredCounter(registry, "TAnsiStrings"), &InstanceCount(TInstanceCounterKind::AnsiStrings));
  EXPECT_EQ(RegisteredCounter(registry, "nothing"), nullptr);
  std::atomic<std::int32_t> mine{3};
  int index = RegisterInstanceCounter("TMine", &mine);
  EXPECT_EQ(registry[index], "TMine");
  EXPECT_EQ(RegisteredCounter(registry, "tmine")->load(), 3);
  registry.Delete(index);  // the counter goes out of scope
}

}  // namespace
}  // namespace tabrix
