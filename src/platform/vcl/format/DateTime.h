#pragma once
// TDateTime: a double counting days since 1899-12-30 (its whole part the
// date, its fraction the time of day); for negative values the fraction
// still counts forwards from midnight of the whole part's day, as the
// platform reads them. Text goes through the regional settings.

#include <cstdint>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/FormatSettings.h"

namespace tabrix {

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
// Day serials of 0001-01-01 and of 9999-12-31 (the range of the platform).
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958465.99999999;

bool IsLeapYear(Word year);
// 28..31; 0 for a month outside 1..12.
Word DaysInAMonth(Word year, Word month);

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
// Values outside MinDateTime..MaxDateTime (or NaN) decode as all zeros. The
// time is taken to the nearest millisecond.
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);

// The class library's pattern letters: c, d..dddddd, m..mmmm, yy, yyyy,
// h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, ampm, "/", ":", quoted
// text; "m" right after an hour means minutes. A month name after a day in
// the same pattern takes its genitive form where the locale has one.
UnicodeString FormatDateTime(std::u16string_view format, TDateTime value,
                             const TFormatSettings& settings = FormatSettings());
// The short date; the long time; and both ("c"): the time is left out when
// the value's time of day is exactly midnight.
UnicodeString DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
UnicodeString TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
UnicodeString DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

}  // namespace tabrix
