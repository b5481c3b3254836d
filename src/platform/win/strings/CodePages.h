#pragma once
// Code pages: the Windows ANSI code pages 1250-1258, UTF-8 and UTF-16.
//
// The system ANSI code page is 1251 (the documents come from Russian Windows
// machines) unless TABRIX_CODEPAGE names another; tests may set it with
// SetSystemCodePage. Characters a code page lacks become its default
// character "?" (no best-fit mapping).

#include <string_view>

#include "platform/base/SysTypes.h"

namespace tabrix {

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF8 = 65001;
constexpr unsigned CP_UTF16LE = 1200;

// The code page 0 (CP_ACP) stands for at every call.
unsigned GetACP();
// Overrides the system code page for the rest of the process (tests).
void SetSystemCodePage(unsigned codePage);

// True for the code pages this layer converts: 1250-1258 and UTF-8.
bool IsValidCodePage(unsigned codePage);

// 8-bit text in `codePage` (CP_ACP: the system code page) to UTF-16. An
// unknown code page converts as 1252.
UnicodeString AnsiToUnicode(std::string_view text, unsigned codePage = CP_ACP);
// UTF-16 to 8-bit text in `codePage`; unmappable characters become '?'.
// *usedDefault, when given, tells whether that happened.
AnsiString UnicodeToAnsi(std::u16string_view text, unsigned codePage = CP_ACP, bool* usedDefault = nullptr);

// UTF-8 and UTF-16. Malformed input (bad sequences, lone surrogates) becomes
// U+FFFD; nothing is dropped silently.
UnicodeString Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// One character of a single-byte code page, both ways.
char16_t AnsiCharToWide(unsigned char c, unsigned codePage = CP_ACP);
// Returns false (and sets `out` to '?') when the code page lacks `c`.
bool WideCharToAnsi(char16_t c, unsigned codePage, char& out);

// Shorthand for literals in code and tests: u16 from UTF-8.
inline UnicodeString U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

}  // namespace tabrix
