#pragma once
// Dates of the Russian documents: month names (nominative and genitive),
// the written date ("5 марта 2020 г."), free-form date text read with
// today's date as the default for missing parts, and ISO-like day serial
// text. 8-bit texts are in the system ANSI code page; "today" comes from the
// platform clock.

#include <array>
#include <cstdint>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/DateTime.h"

namespace tabrix {

// Pads the day of FormatDateText to two digits when true.
extern bool DateTextZeroPadDay;

inline constexpr std::array<std::int32_t, 12> DaysPerMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month clamped to 1..12; February of a (Gregorian) leap year has 29.
Word DaysInMonth(Word year, Word month);

// "январь".."декабрь"; in the genitive a final "ь" or "й" becomes "я",
// otherwise "а" is appended. Empty outside 1..12.
AnsiString MonthName(std::int32_t month, bool genitive);

// Day, a space, the month in the genitive, a space, the four-digit year and
// " г.". A value outside the platform's date range gives the empty string.
AnsiString FormatDateText(TDateTime date);

// Digit groups of the text are day, month and year in that order; missing
// parts are today's. A short year is completed with today's leading digits.
// A day above 99 is taken as a day serial.
TDateTime TextToDate(const UnicodeString& text);

// "yyyy-mm-dd" (positions 1-4, 6-7, 9-10) to the day serial; the year 0 or
// unreadable is this year; month and day are clamped. Empty text gives 0.
std::int32_t TextToDaySerial(const AnsiString& text);

// The day serial as "yyyy-mm-dd"; empty below 1 or beyond 9999-12-31.
AnsiString DaySerialToText(std::int32_t value);

// The short date and, unless the time is midnight, the long time of the
// process regional settings.
AnsiString DateTimeToStrA(TDateTime value);

}  // namespace tabrix
