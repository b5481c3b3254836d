/*
 * Keeps the program's file name and folder, found once through a function-local static, and a
 * fixed array of atomic live-instance counters indexed by TInstanceCounterKind. The registry is
 * built lazily on first use, pairing each label with the address of the counter at the same index,
 * and later registrations append to it under its write lock.
 */
#include "foundation/ProcessServices.h"

#include <array>
#include <memory>

#include "foundation/AnsiStrings.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Process.h"

namespace tabrix {

namespace {

// Label i names gCounters[i], so this order must follow the enumerators of TInstanceCounterKind.
constexpr int kCounterKinds = 5;
constexpr const char* kCounterLabels[kCounterKinds] = {"TItems", "TAnsiStrings", "TProjectObject", "TProjectComponent",
                                                       "TProjectStream"};

// Constant-initialised, so every list may count itself at any time, even
// while the registry is being made or freed.
std::array<std::atomic<std::int32_t>, kCounterKinds> gCounters{};

struct ModuleNames {
  UnicodeString FileName;
  UnicodeString Path;
  ModuleNames() : FileName(GetModuleFileName()), Path(ExtractFilePath(FileName)) {}
};

const ModuleNames& Names() {
  static const ModuleNames names;
  return names;
}

}  // namespace

const UnicodeString& ModuleFileName() { return Names().FileName; }
const UnicodeString& ModulePath() { return Names().Path; }

std::atomic<std::int32_t>& InstanceCount(TInstanceCounterKind kind) {
  return gCounters[static_cast<std::size_t>(kind)];
}

TBlockStrings& InstanceCounters() {
  // The static is initialised once even with concurrent first calls, and the unique_ptr frees the
  // list at exit.
  static const std::unique_ptr<TBlockStrings> registry = [] {
    auto list = std::make_unique<TBlockStrings>(false, false);
    for (int i = 0; i < kCounterKinds; ++i)
      list->AddObject(kCounterLabels[i], reinterpret_cast<TObject*>(&gCounters[static_cast<std::size_t>(i)]));
    return list;
  }();
  return *registry;
}

int RegisterInstanceCounter(const AnsiString& name, std::atomic<std::int32_t>* counter) {
  TBlockStrings& registry = InstanceCounters();
  registry.BeginWrite();
  // EndWrite still runs when AddObject throws, so the lock is never left held.
  TOnExit endWrite([&registry] { registry.EndWrite(); });
  return registry.AddObject(name, reinterpret_cast<TObject*>(counter));
}

}  // namespace tabrix
