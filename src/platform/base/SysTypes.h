#pragma once
// The string and integer model every layer shares.
//
// UnicodeString holds UTF-16 text; positions and counts are UTF-16 code
// units, as documents store them. AnsiString holds bytes of an 8-bit code page
// (the system ANSI code page unless a routine says otherwise). Conversions
// between the two are always explicit (see platform/win/strings/CodePages.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix {

using UnicodeString = std::u16string;
using AnsiString = std::string;
using WideChar = char16_t;
using AnsiChar = char;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using DWORD = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;

}  // namespace tabrix
