#pragma once
// The document the platform printer sends to a destination: one PDF page per
// recorded page, drawn by the metafile replay, with every TrueType font
// embedded so that the printer shows the glyphs that were measured and
// drawn, whatever fonts the printing system has.
//
// The platform cannot reach this layer, so a program that prints installs
// MakePrintPdf as the printer's document writer at start-up (TInstall's
// PrintDocuments); programs that never print need not.

#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/printers/Printers.h"

namespace tabrix {

// A PDF 1.5 file: each page the printer's sheet in points, its recording
// replayed at the printer's resolution and placed at the printable area's
// offset. Raises an Exception when the file cannot be made.
std::vector<Byte> MakePrintPdf(const TPrintDocument& document);

}  // namespace tabrix
