#pragma once
// What the process sets up before anything else runs: the program's file
// name and folder, and the registry of live-instance counters.

#include <atomic>
#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TBlockStrings;

// The program's full path and its folder with a trailing delimiter ('/' on
// this system), found once on first use. ModulePath() + "Registry.inf" names
// a file beside the program.
const UnicodeString& ModuleFileName();
const UnicodeString& ModulePath();

// The live-instance counters registered at start-up, in registry order. Only
// AnsiStrings changes (every TAnsiStrings counts itself); nothing reads them
// but tests and diagnostics.
enum class TInstanceCounterKind { Items, AnsiStrings, ProjectObject, ProjectComponent, ProjectStream };
std::atomic<std::int32_t>& InstanceCount(TInstanceCounterKind kind);

// The registry: an unsorted, non-owning TBlockStrings whose items are the
// counter labels ("TItems", "TAnsiStrings", "TProjectObject",
// "TProjectComponent", "TProjectStream", then whatever is registered later);
// each object slot holds the address of its counter. Made on first use with
// the five counters in that order, freed at exit.
TBlockStrings& InstanceCounters();
// Adds `name` with the counter's address under the registry's write lock;
// answers its index.
int RegisterInstanceCounter(const AnsiString& name, std::atomic<std::int32_t>* counter);

}  // namespace tabrix
