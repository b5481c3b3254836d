#pragma once
// Word boundaries of editable text, shared by the text controls: what a
// double click selects and where Ctrl+Left and Ctrl+Right stop.
//
// A word is a run of letters, digits and "_", or a run of other visible
// characters; spaces, tabs and line breaks separate words.

#include <string_view>

namespace tabrix {

enum class TWordClass { Space, Word, Other };
TWordClass WordClassOf(char16_t c);

// The word around `pos` as [start, end): the run of one class that holds the
// character at `pos` (or, at the end of a run, the character before it).
// An empty text gives (pos, pos).
void WordAt(std::u16string_view text, int pos, int& start, int& end);
// The start of the next word after `pos` (the end of the text when none).
int NextWordStart(std::u16string_view text, int pos);
// The start of the word before `pos` (0 when none).
int PrevWordStart(std::u16string_view text, int pos);

}  // namespace tabrix
