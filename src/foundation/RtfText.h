#pragma once
// The RTF subset of rich cell text, exchanged with the rich-edit control of
// the in-place editor: the font and colour tables, face, size, bold, italic,
// underline, strike-out, colour, paragraph ends, character escapes and the
// in-place field marker "^". Everything else is skipped or read as text.
//
// Reading RTF that a rich-edit control wrote: "\'hh" is a byte in the code
// page of the current font's character set (204 is 1251; a set without an
// 8-bit code page here takes the byte as the character code), and "\uN" is
// the UTF-16 code N (negative N counts from 65536) whose fallback, the next
// "\ucN" characters (1 unless set), is skipped. "\b0", "\i0", "\ul0" and
// "\strike0" switch their attribute off. Groups keep no formatting of their
// own: the reader only counts them, so any nesting reads without recursion.
//
// Ownership: runs handed in are freed with their fonts; the run list handed
// out owns one font-cache reference per rtFont run, and a Header.Font taken
// from the text (rhFontTaken) is one more reference owed by the caller.

#include "foundation/RichText.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

// A reader of rich text kept for callers that hold RTF: the in-place editor
// no longer commits through it (it builds the cell's text from its own
// document with TRichTextBuilder, see RichEditCellText.h). Its users here
// are the RTF tests, the rich-edit tests that read the editor's saved RTF
// with it as a cell would, and the fuzz target RtfText.
//
// Reads `rtf` into the plain text, the run list (nullptr when the text is
// uniform and the header says all) and the header. In: header.Font is the
// font the text starts in; `orientation` the orientation code (0..3; rich
// text turns only by 90 degrees). An invalid number after "fs" or in a
// "\'" escape raises EConvertError; text and runs are then empty and the
// header flags 0.
void RtfToRichText(UnicodeString& text, const UnicodeString& rtf, TRichHeader& header, PRichInfo& runs,
                   int orientation);

// Writes the text and its runs as RTF (empty for an empty text); header.Font
// and header.Color are the font and colour the text starts in. In-place
// fields are written as "^" without their current text.
void RichTextToRtf(UnicodeString& rtf, const UnicodeString& text, const TRichHeader& header, PRichInfo runs);

}  // namespace tabrix
