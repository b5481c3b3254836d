#pragma once
// Windows-style upper and lower case of UTF-16 units (CharUpperW and
// CharLowerW): simple one-to-one mappings for Latin, Greek, Cyrillic (Ё/ё
// included), Armenian, Georgian and full-width letters; a unit without a
// one-unit counterpart (ß, surrogates) stays as it is.

#include <cstddef>

#include "platform/base/SysTypes.h"

namespace tabrix {

WideChar CharUpperW(WideChar c);
WideChar CharLowerW(WideChar c);
// In place, like CharUpperBuffW/CharLowerBuffW; returns `length`.
std::size_t CharUpperBuffW(WideChar* text, std::size_t length);
std::size_t CharLowerBuffW(WideChar* text, std::size_t length);

// 8-bit text in `codePage` (0: the system ANSI code page): each byte through
// its character; a byte whose changed character the code page lacks stays.
char CharUpperA(char c, unsigned codePage = 0);
char CharLowerA(char c, unsigned codePage = 0);

bool IsCharUpperW(WideChar c);
bool IsCharLowerW(WideChar c);
bool IsCharAlphaW(WideChar c);

}  // namespace tabrix
