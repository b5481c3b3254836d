/*
 * Converts between TDateTime values (days since 1899-12-30) and calendar fields, and renders them
 * as text through pattern letters. Dates go through day counts since 1970-01-01 with DaysFromCivil
 * and CivilFromDays, shifted by kEpochDays. Decoding and the weekday both pass through Split,
 * which range-checks a value and separates it into a day serial and rounded milliseconds.
 * FormatDateTime decodes once into a Parts record. DateFormatter then walks the pattern, appending
 * to Out and recursing into the locale's own formats for letters such as c, ddddd and t.
 */
#include "platform/vcl/format/DateTime.h"

#include <cmath>
#include <string>

#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

// Scales the day fraction in Split and detects a rounding that reaches the next midnight.
constexpr std::int64_t kMSecsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March so the leap day ends it, and January and February belong to the
  // year before. Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097+135080-719468 is 0.
  y -= m <= 2;
  // Floors the division for negative years too, since / truncates toward zero; 146097 is the
  // number of days in a 400-year Gregorian cycle.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1, 0..365; the 153/5 term yields month lengths
  // 31,30,31,30,31 repeating from March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: z days since 1970-01-01 become a year, a month 1..12 and a day, with
// the year moved forward again for January and February.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Year of the era, 0..399, after removing the extra days of the 4-, 100- and 400-year leap
  // rules.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Equals -25569; subtracting it turns a civil day count into a day serial, adding it turns a
// serial back.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// The day serial and the milliseconds of the day, with the time rounded to
// the millisecond and a rounding to midnight carried into the next day.
bool Split(TDateTime value, std::int64_t& day, std::int64_t& msec) {
  // Written as a negated test so NaN, which fails every comparison, is refused; the one-day margin
  // lets values just outside reach the rounding and the final check.
  if (!(value >= MinDateTime - 1 && value <= MaxDateTime + 1)) return false;
  day = Trunc(value);
  // fabs makes a negative value's fraction count forwards from its day: -1.25 with whole part -1
  // gives 0.25 day, 21600000 ms, 06:00.
  msec = Round(std::fabs(value - static_cast<double>(day)) * static_cast<double>(kMSecsPerDay));
  // A time within half a millisecond of midnight rounds to 86400000: day 1 with fraction
  // 0.9999999999 becomes day 2, 0 ms.
  if (msec >= kMSecsPerDay) {
    msec -= kMSecsPerDay;
    ++day;
  }
  // Checked after the carry, so a value rounding past the last day is refused.
  return day >= static_cast<std::int64_t>(MinDateTime) && day <= static_cast<std::int64_t>(MaxDateTime);
}

// Pads the magnitude, then adds the sign: Num(-5, 3) is "-005"; longer numbers are never cut.
UnicodeString Num(std::int64_t value, int width) {
  std::string s = std::to_string(value < 0 ? -value : value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  if (value < 0) s.insert(s.begin(), '-');
  return UnicodeString(s.begin(), s.end());
}

// ASCII letters only, so pattern matching ignores case for those alone.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool StartsWithNoCase(std::u16string_view text, size_t at, std::u16string_view what) {
  if (text.size() - at < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (Upper(text[at + i]) != Upper(what[i])) return false;
  return true;
}

// Filled by FormatDateTime before DateFormatter reads it; hasTime is false at exact midnight.
struct Parts {
  Word year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  int dayOfWeek = 1;
  bool hasTime = false;
};

// Holds references to the parts and settings, so it must not outlive them.
class DateFormatter {
 public:
  DateFormatter(const Parts& parts, const TFormatSettings& fs) : P(parts), FS(fs) {}

  // Locale formats nest through c, ddddd, dddddd and t; beyond depth 2 nothing is written, so a
  // format naming itself cannot recurse without end.
  void Append(std::u16string_view format, int level) {
    if (level > 2) return;
    // Non-letters do not reset it, so "hh:mm" still reads mm as minutes.
    char16_t lastToken = u' ';
    // Decided once for the whole pattern, so an am/pm anywhere makes every hour 12-hour, even one
    // before it.
    bool use12 = HasAmPm(format);
    size_t i = 0;
    while (i < format.size()) {
      char16_t c = format[i];
      char16_t token = Upper(c);
      // Copied without the quotes; an unclosed quote runs to the end.
      if (c == u'"' || c == u'\'') {
        size_t end = format.find(c, i + 1);
        if (end == std::u16string_view::npos) end = format.size();
        Out.append(format.substr(i + 1, end - i - 1));
        i = end < format.size() ? end + 1 : end;
        continue;
      }
      if (token == u'A') {
        if (StartsWithNoCase(format, i, u"AM/PM")) {
          // Copies "AM" or "PM" from the pattern itself, keeping its case: "am/pm" at 15:00 gives
          // "pm".
          Out.append(format.substr(P.hour >= 12 ? i + 3 : i, 2));
          i += 5;
        } else if (StartsWithNoCase(format, i, u"A/P")) {
          Out += format[P.hour >= 12 ? i + 2 : i];
          i += 3;
        } else if (StartsWithNoCase(format, i, u"AMPM")) {
          Out += P.hour >= 12 ? FS.TimePMString : FS.TimeAMString;
          i += 4;
        } else {
          Out += c;
          ++i;
        }
        continue;
      }
      // Runs of one letter in any case count together, "dDd" is 3; other characters count 1.
      size_t count = 1;
      if (token >= u'A' && token <= u'Z')
        while (i + count < format.size() && Upper(format[i + count]) == token) ++count;
      switch (token) {
        case u'C':
          Append(FS.ShortDateFormat, level + 1);
          if (P.hasTime) {
            Out += u' ';
            Append(FS.LongTimeFormat, level + 1);
          }
          break;
        case u'D':
          // Runs of 1 and 2 give the number, 3 and 4 the names, 5 the short date format, more the
          // long one.
          if (count == 1)
            Out += Num(P.day, 1);
          else if (count == 2)
            Out += Num(P.day, 2);
          else if (count == 3)
            Out += FS.ShortDayNames[static_cast<size_t>(P.dayOfWeek - 1)];
          else if (count == 4)
            Out += FS.LongDayNames[static_cast<size_t>(P.dayOfWeek - 1)];
          else if (count == 5)
            Append(FS.ShortDateFormat, level + 1);
          else
            Append(FS.LongDateFormat, level + 1);
          break;
        case u'M':
          // After an hour, "m" or "mm" is minutes; the token becomes N so a later "m" is a month
          // again.
          if (lastToken == u'H' && count <= 2) {
            Out += Num(P.min, static_cast<int>(count));
            token = u'N';
          } else if (count <= 2) {
            Out += Num(P.month, static_cast<int>(count));
          } else if (P.month >= 1 && P.month <= 12) {
            size_t m = static_cast<size_t>(P.month - 1);
            if (count == 3)
              Out += FS.ShortMonthNames[m];
            else if (lastToken == u'D' && !FS.GenitiveMonthNames[m].empty())
              Out += FS.GenitiveMonthNames[m];
            else
              Out += FS.LongMonthNames[m];
          }
          break;
        case u'Y':
          // Year 2024 gives "24" for "y" or "yy" and "2024" for three letters or more.
          if (count <= 2)
            Out += Num(P.year % 100, 2);
          else
            Out += Num(P.year, 4);
          break;
        case u'H': {
          int h = P.hour;
          if (use12) {
            // 0 and 12 both show as 12, 13 as 1.
            h %= 12;
            if (h == 0) h = 12;
          }
          Out += Num(h, count >= 2 ? 2 : 1);
          break;
        }
        case u'N': Out += Num(P.min, count >= 2 ? 2 : 1); break;
        case u'S': Out += Num(P.sec, count >= 2 ? 2 : 1); break;
        case u'Z': Out += Num(P.msec, count >= 3 ? 3 : 1); break;
        case u'T': Append(count == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, level + 1); break;
        case u'/':
          if (FS.DateSeparator) Out += FS.DateSeparator;
          break;
        case u':':
          if (FS.TimeSeparator) Out += FS.TimeSeparator;
          break;
        // Any other letter run or character is kept as written.
        default: Out.append(count, c); break;
      }
      if (token >= u'A' && token <= u'Z') lastToken = token;
      i += count;
    }
  }

  UnicodeString Out;

 private:
  static bool HasAmPm(std::u16string_view format) {
    for (size_t i = 0; i < format.size(); ++i)
      if (StartsWithNoCase(format, i, u"AM/PM") || StartsWithNoCase(format, i, u"A/P") ||
          StartsWithNoCase(format, i, u"AMPM"))
        return true;
    return false;
  }

  const Parts& P;
  const TFormatSettings& FS;
};

}  // namespace

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  static constexpr Word kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return static_cast<Word>(kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0));
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  // Refuses year 0, years past 9999 and days past the month's end, such as 2023-02-29.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  // 1899-12-30 gives 0, 1900-01-01 gives 2.
  date = static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
  return true;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  // Stays below 1 since the checks bound every field: 12:00:00.000 gives 43200000 / 86400000 =
  // 0.5.
  time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d = 0;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t = 0;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec) {
  // Zeroed first so a refused value leaves every output 0.
  year = month = day = hour = min = sec = msec = 0;
  std::int64_t serial = 0, ms = 0;
  if (!Split(value, serial, ms)) return;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(serial + kEpochDays, y, m, d);
  year = static_cast<Word>(y);
  month = static_cast<Word>(m);
  day = static_cast<Word>(d);
  // ms is below 86400000, so the hour is 0..23.
  hour = static_cast<Word>(ms / 3600000);
  min = static_cast<Word>(ms / 60000 % 60);
  sec = static_cast<Word>(ms / 1000 % 60);
  msec = static_cast<Word>(ms % 1000);
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  Word h, n, s, z;
  DecodeDateTime(date, year, month, day, h, n, s, z);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  Word y, m, d;
  DecodeDateTime(time, y, m, d, hour, min, sec, msec);
}

int DayOfWeek(TDateTime date) {
  std::int64_t serial = 0, ms = 0;
  // A refused value gives 1.
  if (!Split(date, serial, ms)) return 1;
  // Day serial 0 (1899-12-30) was a Saturday.
  std::int64_t r = (serial + 6) % 7;
  // % keeps the dividend's sign: serial -7 gives -1, corrected to 6, Saturday.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

UnicodeString FormatDateTime(std::u16string_view format, TDateTime value, const TFormatSettings& settings) {
  Parts p;
  DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
  p.dayOfWeek = DayOfWeek(value);
  // Read from the rounded fields, so a value within half a millisecond of midnight counts as
  // timeless.
  p.hasTime = p.hour != 0 || p.min != 0 || p.sec != 0 || p.msec != 0;
  DateFormatter f(p, settings);
  f.Append(format.empty() ? std::u16string_view(u"c") : format, 0);
  return f.Out;
}

UnicodeString DateToStr(TDateTime value, const TFormatSettings& settings) {
  // Five d's select the locale's short date format.
  return FormatDateTime(u"ddddd", value, settings);
}

UnicodeString TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(u"tt", value, settings);
}

UnicodeString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(u"c", value, settings);
}

}  // namespace tabrix
