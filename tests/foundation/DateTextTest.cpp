/*
 * Checks month names, written dates, the reading of partial or malformed date text and day-serial
 * conversions. The fixture saves the current ANSI code page and switches it for the test's
 * lifetime, fixes the clock at 13 December 2026 plus 0.4 of a day and sets a Russian locale, each
 * through a member whose destruction undoes the change. A() converts UTF-8 literals in the code
 * page the fixture set.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/DateText.h"
#include "platform/vcl/system/Clock.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

AnsiString A(const char* utf8) { return UnicodeToAnsi(U(utf8)); }

class DateTextTest : public ::testing::Test {
 protected:
  // FCodePage is read from GetACP before the body changes the page, so the destructor restores the
  // page that was in force.
  DateTextTest() : FCodePage(GetACP()) { SetSystemCodePage(1251); }
  ~DateTextTest() override { SetSystemCodePage(FCodePage); }

  unsigned FCodePage;
  // "Today" is 13 December 2026 for every case.
  TClockOverride FClock{EncodeDate(2026, 12, 13) + 0.4};
  TFormatSettingsOverride FLocale{"ru-RU"};
};

TEST_F(DateTextTest, MonthNamesAndWrittenDates) {
  struct Case {
    int month;
    const char* nominative;
    const char* genitive;
  } cases[] = {{1, "январь", "января"},    {3, "март", "марта"}, {5, "май", "мая"}, {8, "август", "августа"},
               {12, "декабрь", "декабря"}, {0, "", ""},          {13, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    EXPECT_EQ(MonthName(c.month, false), A(c.nominative));
    EXPECT_EQ(MonthName(c.month, true), A(c.genitive));
  }
  EXPECT_EQ(FormatDateText(EncodeDate(2020, 3, 5) + 0.5), A("5 марта 2020 г."));
  // The flag is global, so the test sets it back; it pads the year to four digits as well.
  DateTextZeroPadDay = true;
  EXPECT_EQ(FormatDateText(EncodeDate(987, 11, 5)), A("05 ноября 0987 г."));
  DateTextZeroPadDay = false;
  EXPECT_EQ(FormatDateText(1e9), "");
}

TEST_F(DateTextTest, TextToDateCompletesFromToday) {
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"5.3.26", EncodeDate(2026, 3, 5)},
      {"5.3.5", EncodeDate(2025, 3, 5)},  // short year from today's leading digits
      {"31.02.2024", EncodeDate(2024, 2, 29)},
      {"45000", 45000},  // a day serial
      {"7", EncodeDate(2026, 12, 7)},
      {"7/6", EncodeDate(2026, 6, 7)},
      {"", EncodeDate(2026, 12, 13)},
      {"0.0.0", EncodeDate(2020, 1, 1)},  // clamped parts, the year completed
      {"0.0.0000", EncodeDate(1, 1, 1)},
      {"1.13.123456", EncodeDate(1234, 12, 1)},
      {"3 мая 2021 г. 12", EncodeDate(2012, 12, 3)},    // groups: 3, 2021 (month), 12 (year)
      {"99999999999.1.2020", EncodeDate(2020, 1, 13)},  // an unreadable day is today's
      {"99.1.2020", EncodeDate(2020, 1, 31)},
  };
  // "5.3.5" completes its one-digit year with today's leading digits, 202 and 5 giving 2025;
  // February 31 of 2024 is clamped to 29; month 13 clamps to 12 and the year keeps its first four
  // digits, 1234.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToDate(U(c.text)), c.expected);
  }
}

TEST_F(DateTextTest, ClockOutsideTheDateRangeStillGivesADate) {
  TClockOverride broken(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(TextToDate(u""), EncodeDate(1, 1, 1));
  EXPECT_EQ(TextToDate(u"5.3.2020"), EncodeDate(2020, 3, 5));
  // Under the broken clock year 0000 becomes year 1, whereas with the fixture's clock it takes
  // today's year, as "0000-05-06" giving 2026 below shows.
  EXPECT_EQ(TextToDaySerial("0000-02-03"), EncodeDate(1, 2, 3));
}

TEST_F(DateTextTest, DaySerialText) {
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"2024-02-30", EncodeDate(2024, 2, 29)},
      {"2023-13-05", EncodeDate(2023, 12, 5)},
      {"0000-05-06", EncodeDate(2026, 5, 6)},
      {"2023", EncodeDate(2023, 1, 1)},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToDaySerial(c.text), c.expected);
  }
  EXPECT_EQ(DaySerialToText(45000), "2023-03-15");
  EXPECT_EQ(DaySerialToText(1), "1899-12-31");
  EXPECT_EQ(DaySerialToText(0), "");
  EXPECT_EQ(DaySerialToText(2147483647), "");
  EXPECT_EQ(TextToDaySerial(DaySerialToText(46369)), 46369);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  // Months outside 1..12 give 31.
  EXPECT_EQ(DaysInMonth(2023, 0), 31);
  EXPECT_EQ(DaysInMonth(2023, 14), 31);
  // A fractional day prints with its time; the whole day from Date() prints without one.
  EXPECT_EQ(DateTimeToStrA(EncodeDate(2026, 3, 5) + 0.5), "05.03.2026 12:00:00");
  EXPECT_EQ(DateTimeToStrA(Date()), "13.12.2026");
}

}  // namespace
}  // namespace tabrix
