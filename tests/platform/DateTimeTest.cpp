/*
 * Checks the date-time routines, where a TDateTime is a double of whole days from 30 December 1899
 * plus a fraction for the time of day. The tests cover serial encoding and decoding, rejected
 * parts and unrepresentable values, and millisecond rounding. They also cover texts and format
 * patterns in the Russian and US English settings, and the clock override that Now, Date and Time
 * read while it lives.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

const TFormatSettings kRu = TFormatSettings::Russian();
const TFormatSettings kEn = TFormatSettings::EnglishUS();

TEST(DateTime, SerialsRoundTrip) {
  struct Case {
    Word y, m, d;
    double serial;
    int dayOfWeek;
  } cases[] = {
      {1899, 12, 30, 0, 7},       {1899, 12, 31, 1, 1},    {1900, 1, 1, 2, 2},       {1900, 3, 1, 61, 5},
      {2000, 2, 29, 36585, 3},    {2023, 3, 15, 45000, 4}, {2026, 12, 13, 46369, 1}, {1, 1, 1, -693593, 2},
      {9999, 12, 31, 2958465, 6}, {1800, 1, 1, -36522, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    // 1 March 1900 is 61: day 2 is 1 January, 1 February is 33, and February 1900 has 28 days.
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    // A time of day moves a negative value towards zero.
    for (double time : {0.0, 0.75}) {
      Word y, m, d;
      // A negative value's fraction still counts as time within the same day, so -36522.75 decodes
      // to 1 January 1800.
      DecodeDate(c.serial < 0 ? c.serial - time : c.serial + time, y, m, d);
      EXPECT_EQ(y, c.y);
      EXPECT_EQ(m, c.m);
      EXPECT_EQ(d, c.d);
    }
    // Sunday is 1, so day 0, a Saturday, is 7.
    EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek);
  }
}

TEST(DateTime, InvalidPartsAndOutOfRangeValues) {
  TDateTime t = 0;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, t));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, t));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, t));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, t));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, t));
  EXPECT_THROW(EncodeDate(2023, 4, 31), EConvertError);
  EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
  EXPECT_EQ(DaysInAMonth(2000, 0), 0);
  // 3e6 lies past 31 December 9999, which is 2958465; every out-of-range value decodes to all
  // zeros.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 3e6}) {
    Word y = 1, m = 1, d = 1, h = 1, n = 1, s = 1, z = 1;
    DecodeDateTime(bad, y, m, d, h, n, s, z);
    EXPECT_EQ(y + m + d + h + n + s + z, 0);
  }
}

TEST(DateTime, TimeOfDayRoundsToTheMillisecond) {
  Word h, n, s, z;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
  // -1.25 has a fraction of .25, which is six hours.
  DecodeTime(-1.25, h, n, s, z);  // negative values: the fraction still counts forward
  EXPECT_EQ(h, 6);
  Word y, m, d;
  // Within half a millisecond of 1.0, so it decodes as 31 December rather than 30 December.
  DecodeDate(1.0 - 1e-10, y, m, d);  // rounds to midnight of the next day
  EXPECT_EQ(d, 31);
}

TEST(DateTime, TextsInBothLocales) {
  TDateTime noon = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0);
  TDateTime morning = EncodeDate(2026, 3, 5) + EncodeTime(0, 0, 1, 0);
  TDateTime midnight = EncodeDate(2026, 3, 5);
  struct Case {
    TDateTime value;
    const char* ru;
    const char* en;
  } cases[] = {
      {noon, "05.03.2026 14:07:09", "3/5/2026 2:07:09 PM"},
      {morning, "05.03.2026 0:00:01", "3/5/2026 12:00:01 AM"},
      {midnight, "05.03.2026", "3/5/2026"},
      {0, "30.12.1899", "12/30/1899"},
      {0.5, "30.12.1899 12:00:00", "12/30/1899 12:00:00 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    // Midnight drops the time part, and hours carry no leading zero; US English shows hour 0 as 12
    // AM.
    EXPECT_EQ(DateTimeToStr(c.value, kRu), U(c.ru));
    EXPECT_EQ(DateTimeToStr(c.value, kEn), U(c.en));
  }
  EXPECT_EQ(DateToStr(noon, kRu), u"05.03.2026");
  // Values no date can hold still give a text, never a crash.
  EXPECT_EQ(DateTimeToStr(std::numeric_limits<double>::quiet_NaN(), kRu), u"00.00.0000");
  // 1e12 is beyond the calendar: a weekday name still appears, but the month name is empty.
  EXPECT_EQ(FormatDateTime(u"dddd mmmm", 1e12, kRu), u"воскресенье ");
  EXPECT_EQ(TimeToStr(midnight, kRu), u"0:00:00");
  EXPECT_EQ(TimeToStr(noon, kEn), u"2:07:09 PM");
}

TEST(DateTime, FormatPatterns) {
  TDateTime t = EncodeDate(2026, 3, 5) + EncodeTime(9, 4, 3, 21);
  struct Case {
    const char* format;
    const char* ru;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2026-03-05 09:04:03.021"},
      {"d/m/yy", "5.3.26"},
      {"h:mm", "9:04"},               // m after an hour means minutes
      {"dddddd", "5 марта 2026 г."},  // long date with the genitive month
      {"mmmm yyyy", "Март 2026"},
      {"ddd, d mmm", "Чт, 5 мар"},
      {"dddd", "четверг"},
      {"hh am/pm", "09 am"},
      {"h A/P", "9 A"},
      {"'d' \"yy\" d", "d yy 5"},
      {"t", "9:04"},
      {"", "05.03.2026 9:04:03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTime(U(c.format), t, kRu), U(c.ru));
  }
  EXPECT_EQ(FormatDateTime(u"dddd, mmmm d, yyyy", t, kEn), u"Thursday, March 5, 2026");
  // In a 12-hour format, half past noon prints with hour 12, not 0.
  EXPECT_EQ(FormatDateTime(u"h:nn ampm", EncodeTime(12, 30, 0, 0), kEn), u"12:30 PM");
}

TEST(Clock, InjectedClockDrivesNowDateAndTime) {
  TDateTime fixed = EncodeDate(2026, 12, 13) + EncodeTime(16, 25, 0, 0);
  {
    TClockOverride clock(fixed);
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), EncodeDate(2026, 12, 13));
    EXPECT_NEAR(Time(), EncodeTime(16, 25, 0, 0), 1e-9);
    EXPECT_EQ(DateTimeToStr(Now(), kRu), u"13.12.2026 16:25:00");
    {
      int calls = 0;
      // A function override is called on every Now, and the inner override restores the outer
      // fixed one when it ends.
      TClockOverride counting([&calls] { return static_cast<TDateTime>(++calls); });
      EXPECT_EQ(Now(), 1.0);
      EXPECT_EQ(Now(), 2.0);
    }
    EXPECT_EQ(Now(), fixed);
  }
  // With no override, Now reads the real clock, so only a loose range is checked.
  TDateTime system = Now();
  EXPECT_GT(system, EncodeDate(2020, 1, 1));
  EXPECT_LT(system, EncodeDate(2200, 1, 1));
}

}  // namespace
}  // namespace tabrix
