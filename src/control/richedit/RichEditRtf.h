#pragma once
// RTF of the rich edit: what Lines.SaveToStream writes, what the clipboard's
// "Rich Text Format" carries, and what Lines.LoadFromStream reads.
//
// The writer writes a flat body (no groups but the two tables), so that the
// cell text's RTF subset (foundation/RtfText.h) reads every character and
// attribute back: each change of format writes "\plain" and then the font,
// size, colour and styles in full; each paragraph starts with "\pard" and
// its alignment and ends with "\par". Characters beyond ASCII are written
// as "\uN" followed by their byte in the system code page ("\'hh"), or "?"
// when it lacks them, as the one-character fallback of "\uc1".
//
// The reader reads RTF as the rich-edit control does: groups keep their own
// formatting, destinations it does not show ("\*", the style sheet, the
// document information, pictures, ...) are skipped, "\uN" with its "\ucN"
// fallback, "\'hh" in the code page of the current font's character set.
// A final "\par" that nothing follows ends the last paragraph instead of
// starting an empty one. Group nesting is followed on an explicit stack of
// at most kRtfMaxDepth levels (deeper groups share the deepest state).

#include <cstddef>

#include "control/richedit/RichEditDocument.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

constexpr std::size_t kRtfMaxDepth = 256;

// True when `bytes` start as an RTF text does ("{\rtf").
bool LooksLikeRtf(const AnsiString& bytes);

// The document as RTF (7-bit bytes).
AnsiString RichDocumentToRtf(const TRichEditDocument& document);

// Reads RTF into a document whose text starts in `base` (the format of the
// characters before any font word). Never fails: what cannot be read is
// skipped.
TRichEditDocument RtfToRichDocument(const AnsiString& rtf, const TRichCharFormat& base);

}  // namespace tabrix
