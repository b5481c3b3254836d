/*
 * Orders two strings by sort keys. KeysOf turns each character into a Weight from WeightOf and
 * sets hyphens and apostrophes aside by position. CompareStringW then compares the keys level by
 * level: primary weights, then how many characters were weighed, then accents, then case, and last
 * the set-aside positions. CompareStringA first widens 8-bit text through AnsiToUnicode. No state
 * is kept between calls.
 */
#include "platform/win/strings/Collation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win/strings/CaseMap.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// One character's key at three levels: primary orders scripts and letters, and accent and then
// upper break ties among equal primaries.
struct Weight {
  std::uint32_t primary = 0;  // 0: ignorable at the first levels
  std::uint8_t accent = 0;
  std::uint8_t upper = 0;
};

// Base letter and accent rank of the Latin-1 letters À-ÿ (lower case).
struct LatinAccent {
  char16_t letter;
  char base;
  std::uint8_t accent;
};

// Maps each accented lower-case Latin-1 letter to its base letter's primary and an accent rank.
// For example é (0xE9) weighs as e with accent 1, so it sorts after e and before f.
constexpr LatinAccent kLatinAccents[] = {
    {0xE0, 'a', 2}, {0xE1, 'a', 1}, {0xE2, 'a', 3}, {0xE3, 'a', 5}, {0xE4, 'a', 4}, {0xE5, 'a', 6}, {0xE7, 'c', 1},
    {0xE8, 'e', 2}, {0xE9, 'e', 1}, {0xEA, 'e', 3}, {0xEB, 'e', 4}, {0xEC, 'i', 2}, {0xED, 'i', 1}, {0xEE, 'i', 3},
    {0xEF, 'i', 4}, {0xF1, 'n', 5}, {0xF2, 'o', 2}, {0xF3, 'o', 1}, {0xF4, 'o', 3}, {0xF5, 'o', 5}, {0xF6, 'o', 4},
    {0xF8, 'o', 7}, {0xF9, 'u', 2}, {0xFA, 'u', 1}, {0xFB, 'u', 3}, {0xFC, 'u', 4}, {0xFD, 'y', 1}, {0xFF, 'y', 4},
};

// The script bases lie 1 << 20 apart, far above any code unit added to them, so every symbol sorts
// before every digit, every digit before every Latin letter, and so on through kOther.
constexpr std::uint32_t kSymbols = 1u << 20;
constexpr std::uint32_t kDigits = 2u << 20;
constexpr std::uint32_t kLatin = 3u << 20;
constexpr std::uint32_t kGreek = 4u << 20;
constexpr std::uint32_t kCyrillic = 5u << 20;
constexpr std::uint32_t kOther = 6u << 20;

bool IsWordSortIgnorable(char16_t c) { return c == u'-' || c == u'\'' || c == 0x00AD || c == 0x2019; }

Weight WeightOf(char16_t c) {
  Weight w;
  char16_t lower = CharLowerW(c);
  w.upper = lower != c ? 1 : 0;
  if (lower >= u'0' && lower <= u'9') {
    w.primary = kDigits + (lower - u'0');
  } else if (lower >= u'a' && lower <= u'z') {
    // Latin letters lie 16 apart: 'c' weighs kLatin + 32.
    w.primary = kLatin + static_cast<std::uint32_t>(lower - u'a') * 16;
  } else if (lower >= 0xE0 && lower <= 0xFF && lower != 0xF7) {
    // A letter of this range with no entry in kLatinAccents keeps this weight past z; a matching
    // entry below overrides it.
    w.primary = kLatin + 0x1000 + lower;  // æ, ð, þ, ß and the like: after z
    for (const auto& a : kLatinAccents)
      if (a.letter == lower) {
        w.primary = kLatin + static_cast<std::uint32_t>(a.base - 'a') * 16;
        w.accent = a.accent;
      }
  } else if (lower >= 0x03B1 && lower <= 0x03C9) {
    w.primary = kGreek + lower;
  } else if (lower >= 0x0430 && lower <= 0x044F) {
    w.primary = kCyrillic + static_cast<std::uint32_t>(lower - 0x0430) * 16;
  } else if (lower == 0x0451) {  // ё: е with an accent
    // е (0x0435) is 5 past 0x0430, so ё shares е's primary and differs only by its accent.
    w.primary = kCyrillic + 5 * 16;
    w.accent = 1;
  } else if (lower >= 0x0450 && lower <= 0x04FF) {
    w.primary = kCyrillic + 0x1000 + lower;
  } else if (lower < 0x20 || (lower >= 0x7F && lower < 0xA0)) {
    w.primary = 0;  // control characters do not count
  } else if (lower < 0x80 || (lower >= 0xA0 && lower < 0xC0) || lower == 0xD7 || lower == 0xF7 ||
             (lower >= 0x2000 && lower < 0x2070)) {
    w.primary = kSymbols + lower;
  } else {
    w.primary = kOther + lower;
  }
  return w;
}

// Turns a difference into the codes 1, 2 or 3.
int Sign(long long d) { return d < 0 ? CSTR_LESS_THAN : d > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL; }

struct Keyed {
  std::vector<Weight> weights;
  std::vector<std::size_t> ignorablePositions;
};

// Characters whose primary is 0 (controls) are dropped entirely; ignorables keep only their index
// in s.
Keyed KeysOf(std::u16string_view s) {
  Keyed k;
  k.weights.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsWordSortIgnorable(s[i])) {
      k.ignorablePositions.push_back(i);
      continue;
    }
    Weight w = WeightOf(s[i]);
    if (w.primary != 0) k.weights.push_back(w);
  }
  return k;
}

}  // namespace

int CompareStringW(DWORD flags, std::u16string_view a, std::u16string_view b) {
  Keyed ka = KeysOf(a), kb = KeysOf(b);
  std::size_t n = std::min(ka.weights.size(), kb.weights.size());
  for (std::size_t i = 0; i < n; ++i)
    if (ka.weights[i].primary != kb.weights[i].primary)
      return Sign(static_cast<long long>(ka.weights[i].primary) - kb.weights[i].primary);
  // When all shared primaries are equal, the string with fewer weighed characters is less, so "ab"
  // precedes "abc".
  if (ka.weights.size() != kb.weights.size())
    return Sign(static_cast<long long>(ka.weights.size()) - static_cast<long long>(kb.weights.size()));
  // From here on both keys have n weights, so the accent and case passes cover the whole strings.
  for (std::size_t i = 0; i < n; ++i)
    if (ka.weights[i].accent != kb.weights[i].accent) return Sign(ka.weights[i].accent - kb.weights[i].accent);
  // upper is 1 for any character that CharLowerW changes, so lower case sorts first.
  if (!(flags & NORM_IGNORECASE))
    for (std::size_t i = 0; i < n; ++i)
      if (ka.weights[i].upper != kb.weights[i].upper) return Sign(ka.weights[i].upper - kb.weights[i].upper);
  // Word sort: the text without hyphens first, then the earlier hyphen first.
  if (ka.ignorablePositions != kb.ignorablePositions) {
    // More ignorables sort later: "coop" before "co-op".
    if (ka.ignorablePositions.size() != kb.ignorablePositions.size())
      return Sign(static_cast<long long>(ka.ignorablePositions.size()) -
                  static_cast<long long>(kb.ignorablePositions.size()));
    for (std::size_t i = 0; i < ka.ignorablePositions.size(); ++i)
      if (ka.ignorablePositions[i] != kb.ignorablePositions[i])
        return Sign(static_cast<long long>(kb.ignorablePositions[i]) -
                    static_cast<long long>(ka.ignorablePositions[i]));
  }
  return CSTR_EQUAL;
}

int CompareStringA(DWORD flags, std::string_view a, std::string_view b) {
  return CompareStringW(flags, AnsiToUnicode(a), AnsiToUnicode(b));
}

}  // namespace tabrix
