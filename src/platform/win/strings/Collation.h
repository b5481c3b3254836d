#pragma once
// CompareStringW/CompareStringA of the user locale, as the class library's
// AnsiCompareStr and AnsiCompareText use them: a linguistic order, not code
// units. Symbols sort before digits and digits before letters; letters sort
// alphabetically within their script (Latin, Greek, Cyrillic), an accented
// letter and ё right after its base letter's plain form (a difference of
// accent counts less than one of letters); then lower case sorts before upper
// case. Hyphens and apostrophes count only when everything else is equal
// ("word sort"). This is our own order in Windows' spirit, not its tables.

#include <string_view>

#include "platform/base/SysTypes.h"

namespace tabrix {

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// 1, 2 or 3 as Windows answers; only NORM_IGNORECASE is honoured.
int CompareStringW(DWORD flags, std::u16string_view a, std::u16string_view b);
// 8-bit text in the system ANSI code page.
int CompareStringA(DWORD flags, std::string_view a, std::string_view b);

}  // namespace tabrix
