/*
 * Writes an amount in Russian words. AmountToWords splits the magnitude into five three-digit
 * groups, trillions down to units, and writes each through TriadToWords with a scale word whose
 * form FormOf picks; in mode 1 it adds two-digit kopecks. SumInWordsW checks the mode, and
 * NumberInWords adds the mode 5 choice and the mode 8 fraction in words on top. The words are
 * built in UTF-16 and converted to code page kWordsCodePage at the end.
 */
#include "foundation/NumberWords.h"

#include <cmath>
#include <string>

#include "foundation/BitsAndRanges.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

bool WordsShowZeroKopecks = false;

namespace {

constexpr unsigned kWordsCodePage = 1251;
constexpr double kTooLarge = 1e15;
constexpr int kGroups = 5;  // 15 digits: trillions down to units
constexpr int kUnitsGroup = 4;
constexpr int kKopeckGroup = 5;

// Entries 1 and 2 are empty: their words depend on gender and come from kGenderWords.
constexpr const char* kUnitWords[20] = {"",
                                        "",
                                        "",
                                        " три",
                                        " четыре",
                                        " пять",
                                        " шесть",
                                        " семь",
                                        " восемь",
                                        " девять",
                                        " десять",
                                        " одиннадцать",
                                        " двенадцать",
                                        " тринадцать",
                                        " четырнадцать",
                                        " пятнадцать",
                                        " шестнадцать",
                                        " семнадцать",
                                        " восемнадцать",
                                        " девятнадцать"};
constexpr const char* kTensWords[10] = {"",           " десять",     " двадцать",  " тридцать",    " сорок",
                                        " пятьдесят", " шестьдесят", " семьдесят", " восемьдесят", " девяносто"};
constexpr const char* kHundredWords[10] = {"",         " сто",      " двести",  " триста",    " четыреста",
                                           " пятьсот", " шестьсот", " семьсот", " восемьсот", " девятьсот"};

enum Gender { kMasculine = 0, kFeminine = 1, kNeuter = 2 };
constexpr const char* kGenderWords[2][3] = {{" один", " одна", " одно"}, {" два", " две", " два"}};

// Forms: 0 genitive plural, 1 nominative singular, 2 genitive singular.
constexpr const char* kScaleWords[6][3] = {{" триллионов", " триллион", " триллиона"},
                                           {" миллиардов", " миллиард", " миллиарда"},
                                           {" миллионов", " миллион", " миллиона"},
                                           {" тысяч", " тысяча", " тысячи"},
                                           {" рублей", " рубль", " рубля"},
                                           {" копеек", " копейка", " копейки"}};

// Place 1 tenths, 2 hundredths, 3 thousandths: plural, singular.
constexpr const char* kFractionWords[3][2] = {{"десятых", "десятая"}, {"сотых", "сотая"}, {"тысячных", "тысячная"}};

constexpr const char* kLowerInitials = "одтчпшсвдн";
constexpr const char* kUpperInitials = "ОДТЧПШСВДН";

UnicodeString W(const char* utf8) { return U(utf8); }

// Nominative singular for 1, genitive singular for 2-4, genitive plural
// otherwise and for 11-19.
int FormOf(int tensAndUnits) {
  int units = tensAndUnits % 10;
  // Tested before the units digit, so 12 gives form 0 while 22 gives form 2.
  if (tensAndUnits >= 11 && tensAndUnits <= 19) return 0;
  if (units == 1) return 1;
  if (units >= 2 && units <= 4) return 2;
  return 0;
}

UnicodeString TriadToWords(int triad, int group, int mode) {
  // Group 3 holds thousands and group 5 kopecks, both feminine; in the units group, mode 3 chooses
  // the neuter form and mode 4 the feminine one.
  Gender gender = (group == 3 || group == kKopeckGroup) ? kFeminine : kMasculine;
  if (group == kUnitsGroup && mode == 3) gender = kNeuter;
  if (group == kUnitsGroup && mode == 4) gender = kFeminine;
  if (triad == 0) return UnicodeString();
  int hundreds = triad / 100, tens = triad / 10 % 10, units = triad % 10;
  UnicodeString r = W(kHundredWords[hundreds]);
  if (tens == 1) {
    r += W(kUnitWords[10 + units]);
  } else {
    r += W(kTensWords[tens]);
    r += (units == 1 || units == 2) ? W(kGenderWords[units - 1][gender]) : W(kUnitWords[units]);
  }
  return r;
}

UnicodeString ScaleWord(int group, int mode, int triad) {
  if (group == kUnitsGroup && mode != 0 && mode != 1) return UnicodeString();
  if (group == kKopeckGroup && mode != 1) return UnicodeString();
  return W(kScaleWords[group][FormOf(triad % 100)]);
}

UnicodeString Capitalised(UnicodeString words) {
  if (words.empty()) return words;
  UnicodeString lower = W(kLowerInitials), upper = W(kUpperInitials);
  size_t at = lower.find(words[0]);
  if (at != UnicodeString::npos) words[0] = upper[at];
  return words;
}

UnicodeString AmountToWords(double value, int mode) {
  // Written as a negated comparison, so NaN, which compares false, also gets the too-large text.
  if (!(std::fabs(value) < kTooLarge)) return W("Слишком большое число");
  double a = std::fabs(value);
  double f = Frac(a);
  // Below 1E15 the whole part is exact in 64 bits.
  std::int64_t whole = static_cast<std::int64_t>(a - f);
  // Two roundings: a fraction of .127, for example, gives 127 thousandths, then 12.7, then 13
  // kopecks.
  std::int64_t kopecks = Round(RoundHalfEven(f * 1000) / 10);
  if (kopecks >= 100) {
    // .995 and more is a whole rouble more, not "100 kopecks".
    kopecks -= 100;
    ++whole;
  }
  UnicodeString words;
  if (whole == 0) {
    words = W(mode == 0 || mode == 1 ? " ноль рублей" : " ноль");
  } else {
    std::int64_t divisor = 1000000000000LL;
    // The divisor walks from 10^12 down to 1 by thousands: 1234567 gives the triads 0, 0, 1, 234,
    // 567.
    for (int g = 0; g < kGroups; ++g, divisor /= 1000) {
      int triad = static_cast<int>(whole / divisor % 1000);
      UnicodeString t = TriadToWords(triad, g, mode);
      // Empty higher groups are left out, but the units group always adds its scale word, so 1000
      // roubles still ends in " рублей".
      if (!t.empty() || g == kUnitsGroup) {
        words += t;
        words += ScaleWord(g, mode, triad);
      }
    }
  }
  // Kopecks are written as two digits, not words: 5.07 in mode 1 ends in " 07 копеек".
  if (mode == 1 && (f > 0 || WordsShowZeroKopecks)) {
    words += u' ';
    words += static_cast<char16_t>(u'0' + kopecks / 10);
    words += static_cast<char16_t>(u'0' + kopecks % 10);
    words += ScaleWord(kKopeckGroup, 1, static_cast<int>(kopecks));
  }
  words.erase(0, 1);
  // A negative amount keeps its first word in lower case after "Минус "; only the other results
  // are capitalised.
  if (value < 0) return W("Минус ") + words;
  return Capitalised(words);
}

UnicodeString SumInWordsW(double value, int mode) {
  if (mode < 0 || mode > 4) return W("неверный параметр преобразования");
  return AmountToWords(value, mode);
}

UnicodeString LowerCaseRussian(UnicodeString s) {
  for (auto& c : s) {
    // Capitals А to Я lie 32 code units below their small letters; Ё lies outside that run and is
    // mapped on its own.
    if (c >= u'А' && c <= u'Я')
      c = static_cast<char16_t>(c + 32);
    else if (c == u'Ё')
      c = u'ё';
  }
  return s;
}

}  // namespace

AnsiString SumInWords(double value, std::int32_t mode) {
  return UnicodeToAnsi(SumInWordsW(value, mode), kWordsCodePage);
}

AnsiString NumberInWords(double value, std::int32_t mode) {
  std::int64_t fraction = 0;
  const bool negative = value < 0;
  // Bit 8 asks for the fraction in thousandths. The rest of the mode counts only when the fraction
  // rounds to 0; otherwise the whole part is written in mode 4.
  if (mode & 8) {
    double f = Frac(value);
    if (std::isnan(f)) f = 0;
    fraction = Trunc(RoundHalfUp(f * 1000));
    value -= f;
    // Written in words, the fraction is a magnitude; its sign is the value's.
    if (fraction < 0) fraction = -fraction;
    if (fraction >= 1000) {
      fraction -= 1000;
      // The carry moves the whole part one unit away from zero; when that part is 0, the sign bit
      // of f tells which way.
      value += (value < 0 || std::signbit(f)) ? -1.0 : 1.0;
    }
    if (fraction == 0)
      mode &= ~8;
    else
      mode = 4;
  }
  UnicodeString words;
  if (mode == 5) {
    // Kopecks are written only when the hundredths are nonzero: 12.5 uses mode 1, and 12 uses mode
    // 0.
    bool kopecks = std::fmod(IntPart(value * 100), 100.0) != 0.0;
    words = SumInWordsW(value, kopecks ? 1 : 0);
  } else {
    words = SumInWordsW(value, mode);
  }
  if (fraction != 0 && negative && value == 0) {
    // A whole part of 0 has no sign of its own: the fraction's carries it.
    words = W("Минус ") + LowerCaseRussian(words);
  }
  if (fraction != 0) {
    // place counts the decimals in use: 500 thousandths become 5 tenths, and 250 become 25
    // hundredths.
    int place = 3;
    if (fraction % 10 == 0) {
      place = 2;
      if (fraction % 100 == 0) place = 1;
    }
    double lastTwo = std::fmod(std::fabs(value), 100.0);
    // The whole part's last digits choose "целая" or "целых": 1 and 21 are singular, 11 is not.
    bool wholeSingular = std::fmod(lastTwo, 10.0) == 1.0 && lastTwo != 11.0;
    for (int i = 0; i < 2 && fraction % 10 == 0; ++i) fraction /= 10;
    bool fractionSingular = fraction % 10 == 1 && fraction % 100 != 11;
    words += u' ';
    words += W(wholeSingular ? "целая" : "целых");
    words += u' ';
    // Mode 4 gives the feminine forms, and the lower-casing undoes the capital that SumInWordsW
    // puts first.
    words += LowerCaseRussian(SumInWordsW(static_cast<double>(fraction), 4));
    words += u' ';
    words += W(kFractionWords[place - 1][fractionSingular ? 1 : 0]);
  }
  return UnicodeToAnsi(words, kWordsCodePage);
}

}  // namespace tabrix
