#pragma once
// The rich edit's text as rich cell text (foundation/RichText.h): what the
// in-place editor commits to its cell. The document is read as the cell's
// RTF subset reads the RTF the editor exchanges (RichEditRtf.h), without
// the bytes: paragraphs end in CR LF (the last in nothing), "^" marks an
// in-place field, and every change of format sets the colour twice, first
// to the text's first colour and then to its own, as that RTF's "\plain"
// and "\cf" do. The run list is therefore the one the editor's RTF gives.
//
// Where the bytes lose something the document says, the document wins: a
// face name reaches the cell as it is, where the RTF font table's reader
// takes the escapes of a name beyond ASCII (and its "\{", "\}", "\\")
// for characters of the name or the end of the table.

#include "control/richedit/RichEditDocument.h"
#include "foundation/RichText.h"

namespace tabrix {

// Reads `document` into the plain text, the run list (nullptr when the text
// is uniform and the header says all) and the header, with RtfToRichText's
// contract (foundation/RtfText.h): header.Font is the font the text starts
// in, `orientation` the orientation code; runs handed in are freed.
void RichDocumentToRichText(const TRichEditDocument& document, UnicodeString& text, TRichHeader& header,
                            PRichInfo& runs, int orientation);

}  // namespace tabrix
