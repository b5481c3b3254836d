#pragma once
// File names as bytes. Names are bytes on this system, UTF-8 where they are
// valid; a name from an old archive may be in cp1251 or KOI8-R. A name
// keeps its bytes through UTF-16: each byte that is not part of a valid
// UTF-8 sequence becomes the lone low surrogate U+DC00 + byte
// (U+DC80..U+DCFF) on the way in, and that surrogate becomes the byte again
// on the way out, so that the name given names the same file when it is
// opened. Every name that comes from the system (the command line, a
// folder's listing, the program's own path, a dialog) enters through
// NativeToFileName, and every name handed to it leaves through
// FileNameToNative; any other lone surrogate leaves as U+FFFD, as in
// Utf16ToUtf8. Defined with the UTF-8 conversions (CodePages.cpp).

#include <string>
#include <string_view>

#include "platform/base/SysTypes.h"

namespace tabrix {

UnicodeString NativeToFileName(std::string_view native);
std::string FileNameToNative(std::u16string_view fileName);

// True when `c` stands for a byte of a name that is not UTF-8; `byte` is it.
bool FileNameByte(char16_t c, char& byte);

// `text` as a person reads it: each byte of a name that is not UTF-8 read
// in the system ANSI code page, the encoding such names come in ("Отчет.zvk"
// for the cp1251 bytes of that name). For captions, messages and the
// console; never to name a file, for the bytes are gone.
UnicodeString ShownFileNames(std::u16string_view text);

}  // namespace tabrix
