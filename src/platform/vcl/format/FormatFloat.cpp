/*
 * Turns a double, or an amount in ten-thousandths, into text after a picture format. FormatFloat
 * and FormatCurr both reduce the value to a TFloatDigits: a sign, a digit string without trailing
 * zeros, and an exponent counting the integer digits, so "12345" with exponent 1 is 1.2345. They
 * pass it to FormatDigits along with a callback that yields the general text. FormatDigits picks a
 * section, Analyze scans it into a TLayout, Place rounds and splits the digits into integer and
 * decimal strings, and Emit walks the section again. Emit must skip quotes and exponent markers
 * exactly as Analyze does, since it relies on Analyze's counts.
 */
#include "platform/vcl/format/FormatFloat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/vcl/format/FloatDigits.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

namespace {

// Positive, negative and zero sections; any text after the third ";" is never looked at.
constexpr int kMaxSections = 3;
// Cap on the exponent's minimum digit count, so "E+000000" pads to four digits.
constexpr int kMaxExponentDigits = 4;
// Fixed notation gives up beyond this many integer digits, as the
// platform's does: the general text takes over.
constexpr int kMaxFixedIntegerDigits = 18;

// Both quote kinds open a literal that only the same kind closes.
bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

// The sections of a format, split at ";" outside quotes.
std::array<std::u16string_view, kMaxSections> SplitSections(std::u16string_view format, int& count) {
  std::array<std::u16string_view, kMaxSections> sections{};
  count = 0;
  size_t start = 0;
  char16_t quote = 0;
  // The loop also runs at i == size, which closes the last section; a quote left open swallows the
  // rest of the format. For "0;(0);" this gives "0", "(0)" and an empty third section, which later
  // falls back to the first.
  for (size_t i = 0; i <= format.size() && count < kMaxSections; ++i) {
    if (i < format.size()) {
      const char16_t c = format[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
        continue;
      }
      if (IsQuote(c)) {
        quote = c;
        continue;
      }
      if (c != u';') continue;
    }
    sections[static_cast<size_t>(count++)] = format.substr(start, i - start);
    start = i + 1;
  }
  return sections;
}

bool IsExponentAt(std::u16string_view s, size_t i) {
  // An "E" without a following sign is plain literal text, so "0E0" has no exponent. s[i] is read
  // before the bound check, so callers must pass i < size.
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// What a section asks for, found in one scan.
struct TLayout {
  int IntCount = 0;       // integer placeholders
  int FirstIntZero = -1;  // index of the first integer "0"
  int DecCount = 0;       // decimal placeholders
  int LastDecZero = -1;   // index of the last decimal "0"
  bool Grouping = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

TLayout Analyze(std::u16string_view s) {
  TLayout l;
  bool afterPoint = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (IsQuote(c)) {
      const size_t end = s.find(c, i + 1);
      // An unterminated quote ends the scan, so nothing after it counts as a placeholder.
      i = end == std::u16string_view::npos ? s.size() : end;
      continue;
    }
    // Only the first marker counts; its "0"s set the exponent width and are not digit
    // placeholders.
    if (!l.Scientific && IsExponentAt(s, i)) {
      l.Scientific = true;
      i += 2;
      while (i < s.size() && s[i] == u'0') {
        ++l.ExpDigits;
        ++i;
      }
      --i;
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (afterPoint) {
        if (c == u'0') l.LastDecZero = l.DecCount;
        ++l.DecCount;
      } else {
        if (c == u'0' && l.FirstIntZero < 0) l.FirstIntZero = l.IntCount;
        ++l.IntCount;
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',') {
      l.Grouping = true;
    }
  }
  l.ExpDigits = std::min(l.ExpDigits, kMaxExponentDigits);
  return l;
}

// Keeps the first `keep` significant digits, rounding half away from zero.
void RoundDigitsAt(TFloatDigits& d, int keep) {
  // Every digit lies beyond the cut, and the first kept place is at least one position before the
  // leading digit, so nothing can round up: 0.0004 at two decimals (exponent -3, keep -1) is zero.
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  if (static_cast<size_t>(keep) >= d.Digits.size()) return;
  // Only the first dropped digit decides, because the digits were already limited to the double's
  // reliable precision.
  const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// The number's digits laid out for one section: integer digits (without
// leading zeros), decimal digits and the exponent of scientific notation.
struct TPlaced {
  std::string Int;
  std::string Dec;
  int Exponent = 0;
  bool Zero = true;
};

TPlaced Place(TFloatDigits d, const TLayout& l) {
  TPlaced p;
  if (l.Scientific) {
    // Keeps as many significant digits as the section has placeholders, at least one. For 1234.5
    // with "0.00E+00" that keeps "123", and the exponent is 4 - 1 = 3, giving 1.23E+03.
    RoundDigitsAt(d, std::max(1, l.IntCount + l.DecCount));
    if (d.Digits.empty()) {
      p.Exponent = 0;
    } else {
      p.Zero = false;
      const int intDigits = std::max(l.IntCount, 0);
      p.Exponent = d.Exponent - intDigits;
      for (int i = 0; i < intDigits; ++i)
        p.Int += static_cast<size_t>(i) < d.Digits.size() ? d.Digits[static_cast<size_t>(i)] : '0';
      for (size_t i = static_cast<size_t>(intDigits); i < d.Digits.size(); ++i) p.Dec += d.Digits[i];
      // A section without integer placeholders keeps every digit as decimals.
      while (!p.Int.empty() && p.Int.front() == '0') p.Int.erase(p.Int.begin());
    }
  } else {
    // Keeps the integer digits plus DecCount decimals. For 1.2345 with "0.00" that is 1 + 2 = 3
    // digits, "123", so Int is "1" and Dec is "23".
    RoundDigitsAt(d, d.Exponent + l.DecCount);
    p.Zero = d.Digits.empty();
    for (int i = 0; !p.Zero && i < d.Exponent; ++i)
      p.Int += static_cast<size_t>(i) < d.Digits.size() ? d.Digits[static_cast<size_t>(i)] : '0';
    for (int place = 0; place < l.DecCount; ++place) {
      const int index = d.Exponent + place;
      // Negative indexes are the zeros between the point and the first digit, as in 0.05.
      p.Dec += (!p.Zero && index >= 0 && static_cast<size_t>(index) < d.Digits.size())
                   ? d.Digits[static_cast<size_t>(index)]
                   : '0';
    }
  }
  if (l.Scientific) {
    while (static_cast<int>(p.Dec.size()) < l.DecCount) p.Dec += '0';
    // Scientific decimals are padded or cut to exactly the placeholder count before the optional
    // ones are dropped.
    p.Dec.resize(static_cast<size_t>(std::max(l.DecCount, 0)));
  }
  // Optional decimals: zeros after the last "0" placeholder go.
  while (static_cast<int>(p.Dec.size()) > l.LastDecZero + 1 && !p.Dec.empty() && p.Dec.back() == '0') p.Dec.pop_back();
  return p;
}

// Writes one section with the placed digits.
UnicodeString Emit(std::u16string_view s, const TLayout& l, const TPlaced& p, bool minus, const TFormatSettings& fs) {
  UnicodeString out;
  if (minus) out += u'-';
  // The integer digits with the mandatory zeros in front.
  std::string intText = p.Int;
  // Every placeholder from the first integer "0" on is mandatory. "#,##0" has IntCount 4 and
  // FirstIntZero 3, so one digit is mandatory and zero prints as "0".
  const int mandatory = l.FirstIntZero < 0 ? 0 : l.IntCount - l.FirstIntZero;
  if (static_cast<int>(intText.size()) < mandatory) intText.insert(0, mandatory - intText.size(), '0');
  const int len = static_cast<int>(intText.size());
  auto putIntDigit = [&](int i) {
    out += static_cast<char16_t>(intText[static_cast<size_t>(i)]);
    const int right = len - 1 - i;
    // "right" is the number of integer digits still to come, so a separator follows every third
    // one from the right. With 1234567 separators follow the digits at i = 0 and i = 3.
    if (l.Grouping && right > 0 && right % 3 == 0 && fs.ThousandSeparator != 0) out += fs.ThousandSeparator;
  };
  // Integer digits not yet written; they go out at the first integer
  // placeholder, or at the decimal point of a section that has none.
  int nextInt = 0;
  auto flushIntUpTo = [&](int end) {
    for (; nextInt < end; ++nextInt) putIntDigit(nextInt);
  };
  int intSeen = 0, decSeen = 0;
  bool afterPoint = false, exponentDone = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (IsQuote(c)) {
      const size_t end = s.find(c, i + 1);
      const size_t stop = end == std::u16string_view::npos ? s.size() : end;
      out.append(s.substr(i + 1, stop - i - 1));
      i = stop;
      continue;
    }
    if (!exponentDone && l.Scientific && IsExponentAt(s, i)) {
      exponentDone = true;
      out += c;
      const int e = p.Exponent;
      if (e < 0)
        out += u'-';
      else if (s[i + 1] == u'+')
        out += u'+';
      // The magnitude is widened before negation; the explicit sign was already written above.
      std::string digits = std::to_string(e < 0 ? -static_cast<long long>(e) : e);
      while (static_cast<int>(digits.size()) < l.ExpDigits) digits.insert(digits.begin(), '0');
      for (char d : digits) out += static_cast<char16_t>(d);
      i += 2;
      while (i < s.size() && s[i] == u'0') ++i;
      --i;
      continue;
    }
    if (c == u'0' || c == u'#') {
      // Placeholders after the exponent write nothing.
      if (exponentDone) continue;
      if (!afterPoint) {
        // Placeholder k stands for digit len - IntCount + k; the first one
        // also takes every digit to its left.
        const int k = intSeen++;
        // With 1234567 and "#,##0", the first placeholder flushes the first 4 digits and each
        // later one flushes one more. When there are fewer digits than placeholders, the early
        // placeholders flush nothing.
        flushIntUpTo(std::max(0, len - l.IntCount + k + 1));
      } else {
        const int j = decSeen++;
        if (static_cast<size_t>(j) < p.Dec.size()) out += static_cast<char16_t>(p.Dec[static_cast<size_t>(j)]);
      }
      continue;
    }
    if (c == u'.') {
      if (!afterPoint) {
        afterPoint = true;
        flushIntUpTo(len);
        // A section with no decimals left after dropping the optional ones shows no separator: 5
        // with "0.##" gives "5".
        if (!p.Dec.empty()) out += fs.DecimalSeparator;
      }
      continue;
    }
    // Commas only switch grouping on, which putIntDigit applies, so where they stand does not
    // matter.
    if (c == u',') continue;
    out += c;
  }
  return out;
}

UnicodeString FormatDigits(std::u16string_view format, const TFloatDigits& value, bool isZeroValue,
                           const TFormatSettings& fs, UnicodeString (*general)(const void*, const TFormatSettings&),
                           const void* generalArg) {
  int count = 0;
  const auto sections = SplitSections(format, count);
  // The general callback reads generalArg, which must point at the type the callback expects.
  if (format.empty() || sections[0].empty()) return general(generalArg, fs);
  auto sectionFor = [&](int index) -> int {
    // A missing or empty section falls back to the positive one.
    return (index < count && !sections[static_cast<size_t>(index)].empty()) ? index : 0;
  };
  int index = isZeroValue ? sectionFor(2) : value.Negative ? sectionFor(1) : 0;
  TLayout layout = Analyze(sections[static_cast<size_t>(index)]);
  TPlaced placed = Place(value, layout);
  // Scientific sections are exempt, because their integer part is only as long as the
  // placeholders.
  if (!layout.Scientific && static_cast<int>(placed.Int.size()) > kMaxFixedIntegerDigits)
    return general(generalArg, fs);
  // A nonzero value that rounded to nothing is redone with the zero section, or with the positive
  // one when there is no zero section. The empty digits make Place give a zero, which never gets a
  // "-".
  if (placed.Zero && !isZeroValue && sectionFor(2) != index) {
    // Rounded away to nothing: shown as zero.
    index = sectionFor(2);
    layout = Analyze(sections[static_cast<size_t>(index)]);
    placed = Place(TFloatDigits{}, layout);
  }
  // A negative section supplies its own sign text, so only the positive section adds "-".
  const bool minus = value.Negative && !placed.Zero && index == 0;
  return Emit(sections[static_cast<size_t>(index)], layout, placed, minus, fs);
}

UnicodeString GeneralFloat(const void* arg, const TFormatSettings& fs) {
  return FloatToStr(*static_cast<const double*>(arg), fs);
}

UnicodeString GeneralCurr(const void* arg, const TFormatSettings& fs) {
  const std::int64_t amount = *static_cast<const std::int64_t*>(arg);
  // The callback receives the raw ten-thousandths and scales them to units only for the general
  // text.
  return CurrToStr(static_cast<double>(amount) / 10000.0, fs);
}

}  // namespace

UnicodeString FormatFloat(std::u16string_view format, double value, const TFormatSettings& settings) {
  TFloatDigits d = FloatToDigits(value, kFormatFloatPrecision);
  // NaN and infinities ignore the format entirely.
  if (d.IsNan || d.IsInf) return FloatToStr(value, settings);
  return FormatDigits(format, d, d.Digits.empty(), settings, GeneralFloat, &value);
}

UnicodeString FormatCurr(std::u16string_view format, std::int64_t amount, const TFormatSettings& settings) {
  TFloatDigits d;
  if (amount != 0) {
    d.Negative = amount < 0;
    // The magnitude as unsigned, so that the most negative amount works too.
    const std::uint64_t magnitude = d.Negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(amount)
                                               : static_cast<std::uint64_t>(amount);
    d.Digits = std::to_string(magnitude);
    // The last four digits are decimals, so the exponent is the digit count minus four. For 12345
    // that is 1; for 50 it is -2, meaning 0.0050.
    d.Exponent = static_cast<int>(d.Digits.size()) - 4;
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  }
  return FormatDigits(format, d, amount == 0, settings, GeneralCurr, &amount);
}

std::int64_t DoubleToCurrency(double value) {
  // Round already clamps out-of-range products to the 64-bit limits.
  if (std::isnan(value)) return 0;
  return Round(value * 10000.0);
}

}  // namespace tabrix
