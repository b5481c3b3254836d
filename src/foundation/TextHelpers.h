#pragma once
// Small text helpers of the UTF-16 and 8-bit strings: joining with a
// delimiter, defaults for empty texts, splitting at a character, padding,
// the entity names of the XML writer, locale-aware comparison, and the
// sorted string list without duplicates. None of them raises, except for
// want of memory.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TStringList;

// Nothing when `part` is empty; `part` when `s` is empty; else s + delimiter + part.
void AppendDelimited(UnicodeString& s, const UnicodeString& part, const UnicodeString& delimiter);
void AppendDelimitedA(AnsiString& s, const AnsiString& part, const AnsiString& delimiter);

UnicodeString IfEmpty(const UnicodeString& s, const UnicodeString& defaultValue);
AnsiString IfEmptyA(const AnsiString& s, const AnsiString& defaultValue);
UnicodeString IfThenStr(bool condition, const UnicodeString& ifTrue, const UnicodeString& ifFalse);
std::int32_t IfThenInt(bool condition, std::int32_t ifTrue, std::int32_t ifFalse);

// The first index in 0..high whose item equals `s` under the locale-aware
// case-insensitive comparison; -1 when none. `high` beyond the items is
// bounded by them.
std::int32_t IndexOfText(const UnicodeString& s, std::span<const UnicodeString> items, std::int32_t high);

// Every occurrence replaced, case respected; an empty pattern changes nothing.
void ReplaceAll(UnicodeString& s, const UnicodeString& oldPattern, const UnicodeString& newPattern);

// The text after the first `ch` (empty without one); the text before it (all
// of it without one).
UnicodeString AfterChar(const UnicodeString& s, WideChar ch);
AnsiString AfterCharA(const AnsiString& s, AnsiChar ch);
AnsiString BeforeCharA(const AnsiString& s, AnsiChar ch);

// Cut to `len` when `truncate` and longer; then side 0 appends and side 1
// prepends `padChar` up to `len`; any other side pads nothing.
UnicodeString PadStr(const UnicodeString& s, std::int32_t len, WideChar padChar, bool truncate, Byte side);
AnsiString PadStrA(const AnsiString& s, std::int32_t len, AnsiChar padChar, bool truncate, Byte side);

// "lt", "gt", "amp", "quot", "apos", "nbsp" for < > & " ' and the space;
// "#" and the decimal code for any other character.
AnsiString CharEntityName(AnsiChar ch);

// The user locale's comparison of zero-terminated 8-bit texts, ignoring case
// or not: -1, 0 or 1. A null text counts as empty.
std::int32_t CompareTextPA(const char* s1, const char* s2);
std::int32_t CompareStrPA(const char* s1, const char* s2);

// Equal without regard to case in the user's locale.
bool EqualTextA(const AnsiString& s1, const AnsiString& s2);
bool EqualText(const UnicodeString& s1, const UnicodeString& s2);

// The first byte of `ch` in the system ANSI code page.
char WideCharToAnsiChar(WideChar ch);

// A new string list, sorted, ignoring duplicates; the caller owns it.
std::unique_ptr<TStringList> CreateSortedList();

}  // namespace tabrix
