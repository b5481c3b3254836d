#pragma once
// Shared small types of the PDF writer: its exceptions, the date value it
// writes and the enumerations several of its files use.

#include <cstdint>

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/SysTypes.h"

namespace tabrix {

// Bad arguments given to the writer.
TABRIX_DECLARE_EXCEPTION(EPdfInvalidValue, Exception);
// Calls made out of sequence (saving twice, no page yet, ...).
TABRIX_DECLARE_EXCEPTION(EPdfInvalidOperation, Exception);

// A point in time as the class library holds it: days since 30 December 1899,
// the fraction of the day in the fractional part. Local time, no zone.
using TPdfDateTime = double;

enum class TPdfFileFormat : std::uint8_t { pdf13, pdf14, pdf15, pdf16 };
enum class TPdfCompressionMethod : std::uint8_t { cmNone, cmFlateDecode };

class TPdfDocument;
class TPdfWrite;
class TPdfFont;
class TPdfFontTrueType;
class TPdfCanvas;

}  // namespace tabrix
