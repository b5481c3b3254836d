/*
 * Builds the two regional tables and keeps the process-wide one. FormatSettings creates that table
 * on first use from TABRIX_LOCALE, through FromEnvironment and Create. TFormatSettingsOverride
 * copies the current table, assigns a replacement in place and copies the saved one back in its
 * destructor. Overrides therefore have to end in reverse order of creation to restore the
 * original. References returned by FormatSettings stay valid, because the slot is filled once and
 * never reset.
 */
#include "platform/vcl/format/FormatSettings.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    // Case folding covers ASCII letters only, which is enough for locale prefixes.
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::unique_ptr<TFormatSettings>& Slot() {
  // A function-local static, created on first call, so nothing depends on static initialization
  // order across files.
  static std::unique_ptr<TFormatSettings> settings;
  return settings;
}

}  // namespace

TFormatSettings TFormatSettings::Russian() {
  TFormatSettings s;
  s.LocaleName = u"ru-RU";
  s.CurrencyString = u"\u20BD";
  // Per the field's own table, 3 puts the currency sign after the amount, separated by a space.
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  s.CurrencyDecimals = 2;
  s.ThousandSeparator = u'\u00A0';
  s.DecimalSeparator = u',';
  s.DateSeparator = u'.';
  s.TimeSeparator = u':';
  s.ShortDateFormat = u"dd.mm.yyyy";
  s.LongDateFormat = U("d mmmm yyyy 'г.'");
  s.ShortTimeFormat = u"h:nn";
  s.LongTimeFormat = u"h:nn:ss";
  // No AM/PM texts, since the Russian time formats are 24-hour.
  s.TimeAMString.clear();
  s.TimePMString.clear();
  s.ListSeparator = u';';
  const char* longMonths[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  const char* genitiveMonths[12] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                    "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  const char* shortMonths[12] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
  const char* longDays[7] = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
  const char* shortDays[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[i] = U(longMonths[i]);
    s.ShortMonthNames[i] = U(shortMonths[i]);
    // Russian fills the genitive forms that dates like "5 марта" need.
    s.GenitiveMonthNames[i] = U(genitiveMonths[i]);
  }
  for (int i = 0; i < 7; ++i) {
    s.LongDayNames[i] = U(longDays[i]);
    s.ShortDayNames[i] = U(shortDays[i]);
  }
  return s;
}

TFormatSettings TFormatSettings::EnglishUS() {
  TFormatSettings s;
  s.LocaleName = u"en-US";
  s.CurrencyString = u"$";
  s.CurrencyFormat = 0;
  s.NegCurrFormat = 0;
  s.CurrencyDecimals = 2;
  s.ThousandSeparator = u',';
  s.DecimalSeparator = u'.';
  s.DateSeparator = u'/';
  s.TimeSeparator = u':';
  s.ShortDateFormat = u"m/d/yyyy";
  s.LongDateFormat = u"dddd, mmmm d, yyyy";
  s.ShortTimeFormat = u"h:nn AMPM";
  s.LongTimeFormat = u"h:nn:ss AMPM";
  s.TimeAMString = u"AM";
  s.TimePMString = u"PM";
  s.ListSeparator = u',';
  const char* longMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
  const char* longDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[i] = U(longMonths[i]);
    // English short names are the first three letters of the long ones, and the genitive names
    // stay empty so the long names serve.
    s.ShortMonthNames[i] = s.LongMonthNames[i].substr(0, 3);
  }
  for (int i = 0; i < 7; ++i) {
    s.LongDayNames[i] = U(longDays[i]);
    s.ShortDayNames[i] = s.LongDayNames[i].substr(0, 3);
  }
  return s;
}

TFormatSettings TFormatSettings::Create(std::string_view localeName) {
  // Any name starting with "en" in any case, such as "EN-gb", gives the US table. Everything else,
  // including an empty or unset name, gives Russian.
  if (StartsWithNoCase(localeName, "en")) return EnglishUS();
  return Russian();
}

TFormatSettings TFormatSettings::FromEnvironment() {
  const char* value = std::getenv("TABRIX_LOCALE");
  return Create(value ? std::string_view(value) : std::string_view());
}

TFormatSettings& FormatSettings() {
  auto& slot = Slot();
  // Lazy creation means TABRIX_LOCALE is read once. Later changes to the variable have no effect.
  if (!slot) slot = std::make_unique<TFormatSettings>(TFormatSettings::FromEnvironment());
  return *slot;
}

TFormatSettingsOverride::TFormatSettingsOverride(const TFormatSettings& settings) : FSaved(FormatSettings()) {
  // Assigns into the existing object, so references handed out earlier see the override.
  FormatSettings() = settings;
}

TFormatSettingsOverride::TFormatSettingsOverride(std::string_view localeName)
    : TFormatSettingsOverride(TFormatSettings::Create(localeName)) {}

// Restores whatever was current when this override began, even if later code reassigned it.
TFormatSettingsOverride::~TFormatSettingsOverride() { FormatSettings() = FSaved; }

}  // namespace tabrix
