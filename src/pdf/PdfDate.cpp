/*
 * Converts the class library's day values (whole days since the epoch, with the fraction as the
 * time of day) to calendar parts and back, and formats them as PDF date text and ISO 8601 text.
 * Decoding clamps the value, rounds it to whole seconds and calls CivilFromDays. Encoding checks
 * every part and calls DaysFromCivil. Both shift by kEpochShift between the algorithms' day count
 * and the epoch. Parsing PDF text ends in PdfEncodeDateTime, so malformed text and impossible
 * parts raise the same EConvertError.
 */
#include "pdf/PdfDate.h"

#include <cmath>

#include "platform/vcl/system/Clock.h"

namespace tabrix {
namespace {

constexpr int kSecondsPerDay = 86400;
// Day number of 30 December 1899 counted from 1 March of year 0.
constexpr long kEpochShift = 693899;
constexpr double kMaxDays = 2958465.0;  // 31 December 9999

// Days since 1 March of year 0 (proleptic Gregorian) for a civil date.
long DaysFromCivil(int y, int m, int d) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // end of the shifted year. Tracing the epoch day (1899, 12, 30) gives era 4, yoe 299, doy 304
  // and doe 109511, so the result is 693899, which equals kEpochShift.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  // The era is floored for negative day numbers. Year, month and day are then rebuilt on the same
  // year that starts in March, and the last line moves January and February back into the
  // following civil year.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12. PdfEncodeDateTime checks Month before it calls this, so the table is never
  // indexed out of its range.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

[[noreturn]] void RaiseEncode() { throw EConvertError("Invalid argument to date encode"); }

void Put2(AnsiString& s, int v) {
  // Only the last two decimal digits are written, zero-padded, so 7 gives "07".
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

void Put4(AnsiString& s, int v) {
  // Year 5 gives "0005". Decoding clamps years to 1..9999, so four digits are always enough.
  Put2(s, v / 100);
  Put2(s, v % 100);
}

}  // namespace

TPdfDateParts PdfDecodeDateTime(TPdfDateTime value) {
  // A NaN or infinite value decodes as the epoch day at midnight.
  if (!std::isfinite(value)) value = 0;
  if (value < -693593.0) value = -693593.0;  // 1 January 0001
  if (value > kMaxDays + 0.99998) value = kMaxDays + 0.99998;
  // Whole seconds from the epoch, rounded as the class library rounds the
  // millisecond part; negative values count the time part forwards.
  double days = std::floor(value);
  double frac = std::fabs(value - std::trunc(value));
  long long secs = std::llround(frac * kSecondsPerDay);
  // The day part truncates toward zero for negative values: -1.25 gives day -1, and its fraction
  // 0.25 gives 21600 seconds, so 06:00:00 on the day before the epoch.
  long dayNumber = static_cast<long>(value < 0 ? std::ceil(value) : days);
  // A fraction that rounds up to a whole day rolls over: 0.999999 times 86400 rounds to 86400
  // seconds, which becomes midnight of day 1.
  if (secs >= kSecondsPerDay) {
    secs -= kSecondsPerDay;
    ++dayNumber;
  }
  TPdfDateParts p;
  CivilFromDays(dayNumber + kEpochShift, p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(secs / 3600);
  p.Minute = static_cast<int>(secs / 60 % 60);
  p.Second = static_cast<int>(secs % 60);
  return p;
}

TPdfDateTime PdfEncodeDateTime(const TPdfDateParts& p) {
  if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > DaysInMonth(p.Year, p.Month) ||
      p.Hour < 0 || p.Hour >= 24 || p.Minute < 0 || p.Minute >= 60 || p.Second < 0 || p.Second >= 60)
    RaiseEncode();
  // Subtracting kEpochShift makes the epoch day 0, which matches the decoding side.
  const double days = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) - kEpochShift);
  const double time = (p.Hour * 3600.0 + p.Minute * 60.0 + p.Second) / kSecondsPerDay;
  // Dates before the epoch carry their time as a positive fraction past the
  // negative day number, as the class library stores them.
  return days >= 0 ? days + time : days - time;
}

AnsiString DateTimeToPdfDateText(TPdfDateTime value) {
  const TPdfDateParts p = PdfDecodeDateTime(value);
  AnsiString s = "D:";
  Put4(s, p.Year);
  Put2(s, p.Month);
  Put2(s, p.Day);
  Put2(s, p.Hour);
  Put2(s, p.Minute);
  Put2(s, p.Second);
  return s;
}

TPdfDateTime PdfDateTextToDateTime(const AnsiString& text) {
  // Only "D:" followed by exactly 14 digits is accepted. A time-zone suffix changes the length, so
  // such text raises.
  if (text.size() != 16 || text[0] != 'D' || text[1] != ':') RaiseEncode();
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') RaiseEncode();
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  TPdfDateParts p;
  p.Year = num(2, 4);
  p.Month = num(6, 2);
  p.Day = num(8, 2);
  p.Hour = num(10, 2);
  p.Minute = num(12, 2);
  p.Second = num(14, 2);
  return PdfEncodeDateTime(p);
}

AnsiString DateTimeToIso8601(TPdfDateTime value) {
  const TPdfDateParts p = PdfDecodeDateTime(value);
  AnsiString s;
  Put4(s, p.Year);
  s += '-';
  Put2(s, p.Month);
  s += '-';
  Put2(s, p.Day);
  s += 'T';
  Put2(s, p.Hour);
  s += ':';
  Put2(s, p.Minute);
  s += ':';
  Put2(s, p.Second);
  return s;
}

TPdfDateTime PdfNow() { return Now(); }

}  // namespace tabrix
