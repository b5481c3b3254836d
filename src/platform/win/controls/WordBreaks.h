#pragma once
// Word boundaries of editable text, one rule for every text control (the
// EDIT class and the rich edit alike): where Ctrl+Left and Ctrl+Right stop
// and what a double click selects.
//
// A word is a run of letters, digits and the underscore (any script); every
// other visible character is a word of its own; spaces, tabs and no-break
// spaces separate words; a line end (CR, LF or CR LF) is a stop of its own
// and never part of a word.

#include <cstddef>
#include <string_view>

namespace tabrix {

bool IsWordChar(char16_t c);
// The start of the word before `pos` (Ctrl+Left): white space before `pos`
// is passed over first. 0 at the start of the text.
std::size_t PrevWordStart(std::u16string_view text, std::size_t pos);
// The start of the next word after `pos` (Ctrl+Right): the rest of the word
// at `pos` and the white space after it are passed over. The text length at
// the end.
std::size_t NextWordStart(std::u16string_view text, std::size_t pos);
// What a double click on the character at `pos` selects, [start, end): the
// word with the spaces after it, or the run of spaces. On a space just after
// a word, at a line end or at the end of the text, the word before counts
// (a click on a word's right half lands there). A line end is never part of
// it; on an empty line start == end == pos.
void WordAt(std::u16string_view text, std::size_t pos, std::size_t& start, std::size_t& end);

}  // namespace tabrix
