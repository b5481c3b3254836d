#pragma once
// The PDF document of one conversion: made with the conversions' settings,
// saved so that a failure cannot pass as success.

#include <memory>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TPdfDocument;

// Author of every converted file.
inline constexpr char16_t kConversionAuthor[] = u"Quorvel";

// A document without outlines, in the system ANSI code page, without PDF/A
// or encryption, written as PDF 1.5 (cross-reference stream and object
// stream), with the author above and the clock's current local time as its
// creation date. Nothing else differs from the writer's defaults.
std::unique_ptr<TPdfDocument> CreateConversionPdf();

// Writes `pdf` to `fileName`. A failure raises EFCreateError naming the
// file, so that the entry logs it like any other failure; only when the file
// was made and the system refused its bytes (a full disk, a file-size limit)
// it is EWriteError "Cannot write file \"<name>\". <reason>" instead. The writer saves through a temporary file
// beside the target, so a failed save leaves no partial file and an earlier
// file of that name as it was.
void SaveConversionPdf(TPdfDocument& pdf, const UnicodeString& fileName);

}  // namespace tabrix
