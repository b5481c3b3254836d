#pragma once
// The bytes of dictionary files the spelling tests write, in the 8-bit
// encodings a dictionary may declare.

#include <string>

#include "platform/win/strings/CodePages.h"

namespace tabrix::testing {

inline std::string Cp1251(const char16_t* text) { return UnicodeToAnsi(text, 1251); }

// ISO8859-1: what a dictionary without a SET line is in.
inline std::string Latin1(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c; ++c) out += static_cast<char>(*c);
  return out;
}

}  // namespace tabrix::testing
