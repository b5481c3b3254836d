#include "platform/win/strings/CaseMap.h"

#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// A block of letters where upper and lower forms sit `delta` apart.
struct OffsetRange {
  char16_t upperFirst, upperLast;
  int delta;  // lower = upper + delta
};

// Blocks where an upper-case letter at an even (or odd) position is followed
// by its lower-case form.
struct PairRange {
  char16_t first, last;  // first is an upper-case letter
};

constexpr OffsetRange kOffsetRanges[] = {
    {0x0041, 0x005A, 32},    // Latin A-Z
    {0x00C0, 0x00D6, 32},    // Latin-1 À-Ö
    {0x00D8, 0x00DE, 32},    // Ø-Þ
    {0x0391, 0x03A1, 32},    // Greek Α-Ρ
    {0x03A3, 0x03AB, 32},    // Σ-Ϋ
    {0x0388, 0x038A, 37},    // Έ-Ί
    {0x0410, 0x042F, 32},    // Cyrillic А-Я
    {0x0400, 0x040F, 80},    // Ѐ-Џ (Ё among them)
    {0x0531, 0x0556, 48},    // Armenian
    {0x10A0, 0x10C5, 7264},  // Georgian capitals -> Nuskhuri small letters
    {0xFF21, 0xFF3A, 32},    // full-width A-Z
};

constexpr PairRange kPairRanges[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x014A, 0x0177}, {0x01DE, 0x01EF}, {0x01F8, 0x021F},
    {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481}, {0x048A, 0x04BF},
    {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
};

// Blocks where a lower-case letter follows an upper-case one at odd starts.
constexpr PairRange kOddPairRanges[] = {
    {0x0139, 0x0148},
    {0x0179, 0x017E},
    {0x01CD, 0x01DC},
    {0x04C1, 0x04CE},
};

struct SinglePair {
  char16_t upper, lower;
};

constexpr SinglePair kSinglePairs[] = {
    {0x0178, 0x00FF},  // Ÿ ÿ
    {0x0386, 0x03AC},  // Ά ά
    {0x038C, 0x03CC},  // Ό ό
    {0x038E, 0x03CD},  // Ύ ύ
    {0x038F, 0x03CE},  // Ώ ώ
    {0x04C0, 0x04CF},  // Ӏ ӏ
    {0x0187, 0x0188}, {0x018B, 0x018C}, {0x0191, 0x0192}, {0x0198, 0x0199}, {0x01A0, 0x01A1},
    {0x01A2, 0x01A3}, {0x01A4, 0x01A5}, {0x01A7, 0x01A8}, {0x01AC, 0x01AD}, {0x01AF, 0x01B0},
    {0x01B3, 0x01B4}, {0x01B5, 0x01B6}, {0x01B8, 0x01B9}, {0x01BC, 0x01BD}, {0x01F4, 0x01F5},
};

bool InOffsetUpper(char16_t c, int& delta) {
  for (const auto& r : kOffsetRanges)
    if (c >= r.upperFirst && c <= r.upperLast) {
      delta = r.delta;
      return true;
    }
  return false;
}

bool InOffsetLower(char16_t c, int& delta) {
  for (const auto& r : kOffsetRanges)
    if (c >= r.upperFirst + r.delta && c <= r.upperLast + r.delta) {
      delta = r.delta;
      return true;
    }
  return false;
}

}  // namespace

WideChar CharUpperW(WideChar c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<WideChar>(c - 32) : c;
  int delta = 0;
  if (c == 0x00F7 || c == 0x03C2) return c == 0x03C2 ? WideChar(0x03A3) : c;  // ÷; final sigma
  if (InOffsetLower(c, delta)) return static_cast<WideChar>(c - delta);
  for (const auto& r : kPairRanges)
    if (c > r.first && c <= r.last && ((c - r.first) & 1) == 1) return static_cast<WideChar>(c - 1);
  for (const auto& r : kOddPairRanges)
    if (c > r.first && c <= r.last && ((c - r.first) & 1) == 1) return static_cast<WideChar>(c - 1);
  for (const auto& p : kSinglePairs)
    if (c == p.lower) return p.upper;
  return c;
}

WideChar CharLowerW(WideChar c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<WideChar>(c + 32) : c;
  int delta = 0;
  if (c == 0x00D7) return c;  // ×
  if (c == 0x03A2) return c;  // unassigned
  if (InOffsetUpper(c, delta)) return static_cast<WideChar>(c + delta);
  for (const auto& r : kPairRanges)
    if (c >= r.first && c < r.last && ((c - r.first) & 1) == 0) return static_cast<WideChar>(c + 1);
  for (const auto& r : kOddPairRanges)
    if (c >= r.first && c < r.last && ((c - r.first) & 1) == 0) return static_cast<WideChar>(c + 1);
  for (const auto& p : kSinglePairs)
    if (c == p.upper) return p.lower;
  return c;
}

std::size_t CharUpperBuffW(WideChar* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) text[i] = CharUpperW(text[i]);
  return length;
}

std::size_t CharLowerBuffW(WideChar* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) text[i] = CharLowerW(text[i]);
  return length;
}

char CharUpperA(char c, unsigned codePage) {
  char out = c;
  WideChar w = AnsiCharToWide(static_cast<unsigned char>(c), codePage);
  WideChar u = CharUpperW(w);
  if (u == w || !WideCharToAnsi(u, codePage == 0 ? GetACP() : codePage, out)) return c;
  return out;
}

char CharLowerA(char c, unsigned codePage) {
  char out = c;
  WideChar w = AnsiCharToWide(static_cast<unsigned char>(c), codePage);
  WideChar l = CharLowerW(w);
  if (l == w || !WideCharToAnsi(l, codePage == 0 ? GetACP() : codePage, out)) return c;
  return out;
}

bool IsCharUpperW(WideChar c) { return CharLowerW(c) != c; }
bool IsCharLowerW(WideChar c) { return CharUpperW(c) != c || c == 0x00DF; }
bool IsCharAlphaW(WideChar c) {
  return IsCharUpperW(c) || IsCharLowerW(c) || c == 0x00AA || c == 0x00BA || (c >= 0x05D0 && c <= 0x05EA) ||
         (c >= 0x0620 && c <= 0x064A) || (c >= 0x4E00 && c <= 0x9FFF);
}

}  // namespace tabrix
