#pragma once
// Shared small types of the PDF writer: its exceptions, the date value it
// writes and the enumerations several of its files use.

#include <cstdint>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

// Bad arguments given to the writer.
TABRIX_DECLARE_EXCEPTION(EPdfInvalidValue, Exception);
// Calls made out of sequence (saving twice, no page yet, ...).
TABRIX_DECLARE_EXCEPTION(EPdfInvalidOperation, Exception);

// Dates of the writer are the class library's local date-times.
using TPdfDateTime = TDateTime;

enum class TPdfFileFormat : std::uint8_t { pdf13, pdf14, pdf15, pdf16 };
enum class TPdfCompressionMethod : std::uint8_t { cmNone, cmFlateDecode };

class TPdfDocument;
class TPdfWrite;
class TPdfFont;
class TPdfFontTrueType;
class TPdfCanvas;

}  // namespace tabrix
