#pragma once
// Process-wide services the foundation sets up when the program starts: the
// program's file name and folder, the registry of live-instance counters,
// dialog captions, and the look switches and helpers the editors and menus
// read.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TBlockStrings;
class TStringList;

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
// The counter registered under `name` (first match), or nullptr.
std::atomic<std::int32_t>* FindInstanceCounter(const AnsiString& name);

// A new string list, sorted, ignoring duplicates.
std::unique_ptr<TStringList> CreateSortedList();

// The first byte of `ch` in the system ANSI code page.
char WideCharToAnsiChar(WideChar ch);
// Equal without regard to case in the user's locale.
bool EqualTextA(const AnsiString& s1, const AnsiString& s2);
bool EqualText(const UnicodeString& s1, const UnicodeString& s2);

// Look switches of the editors and menus (process-wide, main thread).
inline std::uint8_t LookStyle = 1;
inline std::int32_t FontRatioNumerator = 13;
inline std::int32_t FontRatioDenominator = 13;
inline bool PopupActive = false;
inline bool SolidGradientFill = false;

// `v` scaled by FontRatioNumerator / FontRatioDenominator (MulDiv rounding);
// `v` itself when the two are equal.
std::int32_t ScaleByFontRatio(std::int32_t v);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
// The Russian captions of message dialogs ("&" marks the access key).
const UnicodeString& MsgDlgCaption(TMsgDlgType type);
const UnicodeString& MsgDlgButtonCaption(TMsgDlgBtn button);

}  // namespace tabrix
