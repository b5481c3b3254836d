/*
 * Handles Russian date text both ways: month names and the written date, free-form day, month and
 * year text read against today's date, and "yyyy-mm-dd" day serials. Parsed parts are clamped
 * before EncodeDate is called: the year to 1..9999, the month to 1..12 and the day to the month's
 * length from DaysInMonth.
 */
#include "foundation/DateText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/BitsAndRanges.h"
#include "foundation/NumberText.h"
#include "platform/vcl/system/Clock.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

bool DateTextZeroPadDay = false;

namespace {

constexpr const char* kMonthNames[12] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                         "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

// A run of decimal digits as a number, saturated at 2147483647.
std::int32_t DigitsValue(const std::string& digits) {
  std::int64_t v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // Saturating keeps long digit runs from overflowing; the callers' ClampInt then brings the
    // value into range.
    if (v > 2147483647) return 2147483647;
  }
  return static_cast<std::int32_t>(v);
}

std::string TwoDigits(unsigned v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

Word DaysInMonth(Word year, Word month) {
  int m = std::clamp<int>(month, 1, 12);
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return static_cast<Word>(DaysPerMonth[static_cast<size_t>(m - 1)] + (m == 2 && leap ? 1 : 0));
}

AnsiString MonthName(std::int32_t month, bool genitive) {
  if (month < 1 || month > 12) return AnsiString();
  UnicodeString name = U(kMonthNames[month - 1]);
  if (genitive) {
    char16_t last = name.back();
    // For example, "май" becomes "мая" and "март" becomes "марта".
    if (last == u'ь' || last == u'й')
      name.back() = u'я';
    else
      name += u'а';
  }
  return UnicodeToAnsi(name);
}

AnsiString FormatDateText(TDateTime date) {
  Word y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  if (y == 0) return AnsiString();
  std::string day = DateTextZeroPadDay ? TwoDigits(d) : std::to_string(d);
  std::string year = std::to_string(y);
  // Pads with zeros on the left to four digits, so year 5 gives "0005".
  year.insert(0, 4 - std::min<size_t>(4, year.size()), '0');
  return day + " " + MonthName(m, true) + " " + year + UnicodeToAnsi(U(" г."));
}

TDateTime TextToDate(const UnicodeString& text) {
  Word ty = 0, tm = 0, td = 0;
  DecodeDate(Date(), ty, tm, td);
  std::int32_t day = td, month = tm, year = ty;
  const std::string yearText = std::to_string(ty);
  int part = 0;
  std::string buffer;
  auto close = [&] {
    // Empty groups are skipped without advancing the part, so "5..3" still gives day 5 and month
    // 3.
    if (buffer.empty()) return;
    switch (part) {
      case 0: {
        std::int32_t v = 0;
        // A day too large for an int falls back to today's day.
        day = TryStrToIntA(buffer.c_str(), v) ? v : td;
        break;
      }
      case 1: month = ClampInt(1, 12, DigitsValue(buffer)); break;
      case 2: {
        std::string y = buffer;
        // A short year takes its missing leading digits from today's year, so "21" is completed
        // with the first two digits of the current four-digit year.
        if (y.size() < yearText.size()) y = yearText.substr(0, yearText.size() - y.size()) + y;
        if (y.size() > 4) y.resize(4);
        year = ClampInt(1, 9999, DigitsValue(y));
        break;
      }
      // Groups after the third still advance the part but are otherwise ignored.
      default: break;
    }
    ++part;
    buffer.clear();
  };
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9')
      buffer += static_cast<char>(c);
    else
      close();
  }
  close();
  // This return comes before any clamping, so "45000" is taken as the day serial 45000 itself.
  if (day > 99) return static_cast<TDateTime>(day);
  // A clock outside the date range leaves parts at 0; keep them encodable.
  Word y = static_cast<Word>(ClampInt(1, 9999, year)), m = static_cast<Word>(ClampInt(1, 12, month));
  // For example, "31.2" gives the last day of February in the chosen year.
  Word d = static_cast<Word>(ClampInt(1, DaysInMonth(y, m), day));
  return EncodeDate(y, m, d);
}

std::int32_t TextToDaySerial(const AnsiString& text) {
  if (text.empty()) return 0;
  // Fields past the end of the text read as empty; StrToIntDefA turns them into 0 and the clamps
  // turn that into month 1 and day 1, so "1999" gives the first of January of that year.
  auto field = [&](size_t from, size_t count) { return from < text.size() ? text.substr(from, count) : AnsiString(); };
  std::int32_t year = StrToIntDefA(field(0, 4), 0);
  if (year == 0) {
    Word ty = 0, tm = 0, td = 0;
    DecodeDate(Date(), ty, tm, td);
    year = ty;
  }
  year = ClampInt(1, 9999, year);
  Word y = static_cast<Word>(year);
  Word m = static_cast<Word>(ClampInt(1, 12, StrToIntDefA(field(5, 2), 0)));
  Word d = static_cast<Word>(ClampInt(1, DaysInMonth(y, m), StrToIntDefA(field(8, 2), 0)));
  return static_cast<std::int32_t>(EncodeDate(y, m, d));
}

AnsiString DaySerialToText(std::int32_t value) {
  if (value < 1 || value > MaxDateTime) return AnsiString();
  Word y = 0, m = 0, d = 0;
  DecodeDate(value, y, m, d);
  std::string year = std::to_string(y);
  year.insert(0, 4 - std::min<size_t>(4, year.size()), '0');
  return year + "-" + TwoDigits(m) + "-" + TwoDigits(d);
}

AnsiString DateTimeToStrA(TDateTime value) { return UnicodeToAnsi(DateTimeToStr(value)); }

}  // namespace tabrix
