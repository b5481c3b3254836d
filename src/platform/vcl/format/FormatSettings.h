#pragma once
// Regional settings: the numbers, dates and currency texts of one locale.
//
// The documents come from Russian Windows machines, so the process defaults
// to ru-RU (decimal comma, U+00A0 as thousands separator, dd.mm.yyyy,
// h:nn:ss); TABRIX_LOCALE names another table ("en-US"). Formats use the
// class library's pattern letters: "m" after "h" means minutes, "/" and ":"
// stand for the date and time separators. Nothing here reads the C library's
// locale.

#include <array>
#include <string_view>

#include "platform/base/SysTypes.h"

namespace tabrix {

struct TFormatSettings {
  // Currency: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $";
  // NegCurrFormat as the class library numbers its 16 patterns.
  Byte CurrencyFormat = 3;
  Byte NegCurrFormat = 8;
  Byte CurrencyDecimals = 2;
  UnicodeString CurrencyString;
  WideChar ThousandSeparator = u'\u00A0';
  WideChar DecimalSeparator = u',';
  WideChar DateSeparator = u'.';
  WideChar TimeSeparator = u':';
  UnicodeString ShortDateFormat;
  UnicodeString LongDateFormat;
  UnicodeString TimeAMString;
  UnicodeString TimePMString;
  UnicodeString ShortTimeFormat;
  UnicodeString LongTimeFormat;
  std::array<UnicodeString, 12> ShortMonthNames;
  std::array<UnicodeString, 12> LongMonthNames;
  // The month names after a day ("5 марта"); empty where the locale has
  // no separate form, and then LongMonthNames serve.
  std::array<UnicodeString, 12> GenitiveMonthNames;
  // Day names start with Sunday, as the class library's do.
  std::array<UnicodeString, 7> ShortDayNames;
  std::array<UnicodeString, 7> LongDayNames;
  WideChar ListSeparator = u';';
  UnicodeString LocaleName;

  // The table of a locale name ("ru-RU", "en-US"; "ru" and "en" too); an
  // unknown name gives ru-RU.
  static TFormatSettings Create(std::string_view localeName);
  static TFormatSettings Russian();
  static TFormatSettings EnglishUS();
  // The default table, or the one TABRIX_LOCALE names.
  static TFormatSettings FromEnvironment();
};

// The process-wide settings the routines use when none are passed. Read
// TABRIX_LOCALE on first use. The main thread only, like the class library's.
TFormatSettings& FormatSettings();

// Replaces the process-wide settings until destroyed (tests).
class TFormatSettingsOverride {
 public:
  explicit TFormatSettingsOverride(const TFormatSettings& settings);
  explicit TFormatSettingsOverride(std::string_view localeName);
  ~TFormatSettingsOverride();
  TFormatSettingsOverride(const TFormatSettingsOverride&) = delete;
  TFormatSettingsOverride& operator=(const TFormatSettingsOverride&) = delete;

 private:
  TFormatSettings FSaved;
};

}  // namespace tabrix
