#pragma once
// Date texts of PDF output and the clock the document reads.

#include "pdf/PdfTypes.h"

namespace tabrix {

struct TPdfDateParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0;
};

// Calendar parts of a date value (the seconds rounded to the nearest whole
// second, as the class library decodes). Values outside years 1..9999 clamp.
TPdfDateParts PdfDecodeDateTime(TPdfDateTime value);
// Raises EConvertError "Invalid argument to date encode" for impossible parts.
TPdfDateTime PdfEncodeDateTime(const TPdfDateParts& parts);

// "D:" and YYYYMMDDhhmmss: 16 characters, no time zone.
AnsiString DateTimeToPdfDateText(TPdfDateTime value);
// The inverse; a text that is not 16 characters, holds a non-digit or an
// impossible date or time raises EConvertError "Invalid argument to date encode".
TPdfDateTime PdfDateTextToDateTime(const AnsiString& text);
// YYYY-MM-DDThh:mm:ss (19 characters).
AnsiString DateTimeToIso8601(TPdfDateTime value);

// The platform clock (Now): tests fix it so that two runs give the same bytes.
TPdfDateTime PdfNow();

}  // namespace tabrix
