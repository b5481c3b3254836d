/*
 * Implements the text helpers once as templates over the string type and instantiates each for the
 * UTF-16 and the 8-bit string. Comparisons go through the platform's locale collation, and
 * conversions go through the system ANSI code page.
 */
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <string>

#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Collation.h"

namespace tabrix {

namespace {

template <typename S>
void AppendDelimitedImpl(S& s, const S& part, const S& delimiter) {
  // An empty part adds no delimiter, so joining "a", "" and "b" with "," gives "a,b".
  if (part.empty()) return;
  if (s.empty()) {
    s = part;
  } else {
    s += delimiter;
    s += part;
  }
}

template <typename S, typename C>
S PadImpl(const S& s, std::int32_t len, C padChar, bool truncate, Byte side) {
  S r = s;
  // A negative length counts as 0, so with truncate it empties the string.
  size_t target = len < 0 ? 0 : static_cast<size_t>(len);
  if (truncate && r.size() > target) r.resize(target);
  if (r.size() >= target) return r;
  // "ab" padded to 5 with '*' gives "ab***" for side 0 and "***ab" for side 1.
  if (side == 0)
    r.append(target - r.size(), padChar);
  else if (side == 1)
    r.insert(0, target - r.size(), padChar);
  return r;
}

}  // namespace

void AppendDelimited(UnicodeString& s, const UnicodeString& part, const UnicodeString& delimiter) {
  AppendDelimitedImpl(s, part, delimiter);
}

void AppendDelimitedA(AnsiString& s, const AnsiString& part, const AnsiString& delimiter) {
  AppendDelimitedImpl(s, part, delimiter);
}

UnicodeString IfEmpty(const UnicodeString& s, const UnicodeString& defaultValue) {
  return s.empty() ? defaultValue : s;
}

AnsiString IfEmptyA(const AnsiString& s, const AnsiString& defaultValue) { return s.empty() ? defaultValue : s; }

UnicodeString IfThenStr(bool condition, const UnicodeString& ifTrue, const UnicodeString& ifFalse) {
  return condition ? ifTrue : ifFalse;
}

std::int32_t IfThenInt(bool condition, std::int32_t ifTrue, std::int32_t ifFalse) {
  return condition ? ifTrue : ifFalse;
}

std::int32_t IndexOfText(const UnicodeString& s, std::span<const UnicodeString> items, std::int32_t high) {
  // Bounded by the last item and widened, so an empty span gives -1 without wrapping: a high of 10
  // over 3 items checks 0..2, and a negative high checks none.
  std::int64_t last = std::min<std::int64_t>(high, static_cast<std::int64_t>(items.size()) - 1);
  for (std::int64_t i = 0; i <= last; ++i)
    if (AnsiSameText(s, items[static_cast<size_t>(i)])) return static_cast<std::int32_t>(i);
  return -1;
}

void ReplaceAll(UnicodeString& s, const UnicodeString& oldPattern, const UnicodeString& newPattern) {
  s = StringReplace(s, oldPattern, newPattern, rfReplaceAll);
}

UnicodeString AfterChar(const UnicodeString& s, WideChar ch) {
  size_t at = s.find(ch);
  // Only the first occurrence counts: "a=b=c" split at '=' gives "b=c".
  return at == UnicodeString::npos ? UnicodeString() : s.substr(at + 1);
}

AnsiString AfterCharA(const AnsiString& s, AnsiChar ch) {
  size_t at = s.find(ch);
  return at == AnsiString::npos ? AnsiString() : s.substr(at + 1);
}

AnsiString BeforeCharA(const AnsiString& s, AnsiChar ch) {
  size_t at = s.find(ch);
  return at == AnsiString::npos ? s : s.substr(0, at);
}

UnicodeString PadStr(const UnicodeString& s, std::int32_t len, WideChar padChar, bool truncate, Byte side) {
  return PadImpl(s, len, padChar, truncate, side);
}

AnsiString PadStrA(const AnsiString& s, std::int32_t len, AnsiChar padChar, bool truncate, Byte side) {
  return PadImpl(s, len, padChar, truncate, side);
}

AnsiString CharEntityName(AnsiChar ch) {
  switch (ch) {
    case '<': return "lt";
    case '>': return "gt";
    case '&': return "amp";
    case '"': return "quot";
    case '\'': return "apos";
    case ' ': return "nbsp";
    default: {
      AnsiString r = "#";
      // The unsigned cast gives codes 0..255: a tab gives "#9", and byte 0xE9 gives "#233" rather
      // than a negative number.
      r += std::to_string(static_cast<unsigned char>(ch));
      return r;
    }
  }
}

std::int32_t CompareTextPA(const char* s1, const char* s2) {
  // Null texts become empty ones; subtracting 2 turns the collation's less, equal and greater
  // results (1, 2, 3) into -1, 0 and 1.
  return CompareStringA(NORM_IGNORECASE, s1 ? s1 : "", s2 ? s2 : "") - 2;
}

std::int32_t CompareStrPA(const char* s1, const char* s2) { return CompareStringA(0, s1 ? s1 : "", s2 ? s2 : "") - 2; }

bool EqualTextA(const AnsiString& s1, const AnsiString& s2) {
  return CompareStringA(NORM_IGNORECASE, s1, s2) == CSTR_EQUAL;
}

bool EqualText(const UnicodeString& s1, const UnicodeString& s2) { return AnsiCompareText(s1, s2) == 0; }

char WideCharToAnsiChar(WideChar ch) {
  AnsiString s = UnicodeToAnsi(std::u16string_view(&ch, 1));
  // A character for which the conversion yields nothing reads as the zero character.
  return s.empty() ? '\0' : s[0];
}

std::unique_ptr<TStringList> CreateSortedList() {
  auto list = std::make_unique<TStringList>();
  // With dupIgnore, a string already in the list is not added a second time.
  list->SetDuplicates(dupIgnore);
  list->SetSorted(true);
  return list;
}

}  // namespace tabrix
