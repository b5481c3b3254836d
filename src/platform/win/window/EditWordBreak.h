#pragma once
// Word boundaries of the edit controls: where Ctrl+Left and Ctrl+Right stop
// and what a double click selects. A word is a run of letters, digits and
// the underscore (any script); every other character but white space is a
// word of its own, and white space separates words.

#include <cstddef>

#include "platform/base/SysTypes.h"

namespace tabrix {

bool IsEditWordChar(char16_t c);
// The start of the word before `pos` (Ctrl+Left): white space before `pos`
// is passed over first. 0 at the start of the text.
std::size_t PrevWordStart(const UnicodeString& text, std::size_t pos);
// The start of the next word after `pos` (Ctrl+Right): the rest of the word
// at `pos` and the white space after it are passed over. The text length at
// the end.
std::size_t NextWordStart(const UnicodeString& text, std::size_t pos);
// What a double click at `pos` selects, [start, end): the word at `pos`
// with the spaces after it, or the run of spaces at `pos`. A line end is
// never part of it.
void WordAt(const UnicodeString& text, std::size_t pos, std::size_t& start, std::size_t& end);

}  // namespace tabrix
