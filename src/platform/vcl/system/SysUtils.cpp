/*
 * Converts between numbers and UTF-16 or ANSI text, and trims, case-maps, compares and replaces
 * strings. Both the wide and narrow integer overloads go through ParseInteger. The Try forms
 * report failure by their return value, the plain forms throw EConvertError quoting the input, and
 * the Def forms return the given default. Float output turns the digits from FloatToDigits into
 * general, scientific, fixed, number or currency text using the TFormatSettings separators. Float
 * input rewrites the text into ASCII with '.' and hands it to std::from_chars. The Ansi-prefixed
 * routines use the platform case map and collation; the others fold only ASCII letters.
 */
#include "platform/vcl/system/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/vcl/format/FloatDigits.h"
#include "platform/win/strings/CaseMap.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Collation.h"

namespace tabrix {

namespace {

// ---- integer text ----

template <typename Char>
bool ParseInteger(std::basic_string_view<Char> s, bool wide64, std::int64_t& out) {
  // Only leading spaces are skipped; any later character that is not a digit of the chosen base
  // makes the whole parse fail, so trailing spaces fail too.
  size_t i = 0;
  while (i < s.size() && s[i] == Char(' ')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == Char('-') || s[i] == Char('+'))) {
    negative = s[i] == Char('-');
    ++i;
  }
  // The sign comes before the hex prefix, so "-$10" and "+0x1F" parse; the prefix is '$', 'x',
  // 'X', "0x" or "0X".
  bool hex = false;
  if (i < s.size() && (s[i] == Char('$') || s[i] == Char('x') || s[i] == Char('X'))) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == Char('0') && (s[i + 1] == Char('x') || s[i + 1] == Char('X'))) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "$", fails here.
  if (i >= s.size()) return false;
  // Hex may use the full unsigned width, so for 32 bits "$FFFFFFFF" is accepted and later reads as
  // -1.
  const std::uint64_t hexLimit = wide64 ? UINT64_MAX : 0xFFFFFFFFULL;
  // Decimal allows one more for negatives: with 32 bits "-2147483648" fits but "2147483648" fails.
  const std::uint64_t decLimit = (wide64 ? 0x8000000000000000ULL : 0x80000000ULL) - (negative ? 0 : 1);
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    unsigned c = static_cast<unsigned>(s[i]);
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    unsigned base = hex ? 16 : 10;
    std::uint64_t limit = hex ? hexLimit : decLimit;
    // This tests magnitude*base+digit <= limit without overflowing. For the 32-bit positive limit
    // 2147483647 with magnitude 214748364: digit 7 gives (2147483647-7)/10 = 214748364 and passes;
    // digit 8 gives 214748363 and fails.
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  if (hex) {
    // A minus on hex negates the bit pattern in unsigned arithmetic. For 32 bits the pattern is
    // cut to 32 bits and sign-extended, so "-$1" and "$FFFFFFFF" both give -1.
    std::uint64_t pattern = negative ? 0 - magnitude : magnitude;
    out = wide64 ? static_cast<std::int64_t>(pattern)
                 : static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern)));
  } else {
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become INT64_MIN without signed
    // overflow.
    out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }
  return true;
}

// Builds the conversion error text as the input in single quotes followed by the tail.
UnicodeString QuotedMessage(std::u16string_view text, const char* tail) {
  UnicodeString m = u"'";
  m += text;
  m += u"'";
  m += U(tail);
  return m;
}

[[noreturn]] void RaiseInvalidInteger(std::u16string_view text) {
  throw EConvertError(QuotedMessage(text, " is not a valid integer value"));
}

[[noreturn]] void RaiseInvalidFloat(std::u16string_view text) {
  throw EConvertError(QuotedMessage(text, " is not a valid floating point value"));
}

// Widens each byte to one UTF-16 unit; it is only fed ASCII digit text from std::to_string.
UnicodeString Ascii(const std::string& s) { return UnicodeString(s.begin(), s.end()); }

// Emits nibbles from the lowest up, so there is always at least one digit. It then left-pads with
// '0' to `digits` and never truncates: Hex(255, 4) is "00FF" and Hex(255, 1) is "FF".
UnicodeString Hex(std::uint64_t value, int digits) {
  const char* hexDigits = "0123456789ABCDEF";
  UnicodeString r;
  do {
    r.insert(r.begin(), static_cast<char16_t>(hexDigits[value & 15]));
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), u'0');
  return r;
}

// ---- float text ----

UnicodeString Special(const TFloatDigits& d) {
  // NaN carries no sign here, while infinity keeps its sign.
  if (d.IsNan) return u"NAN";
  return d.Negative ? u"-INF" : u"INF";
}

// The digits stand for 0.d1d2... times 10^Exponent, so one digit goes before the separator and the
// exponent is Exponent-1. For example, Digits "125" with Exponent 3, minMantissa 4, expDigits 2
// and a plus sign gives "1.250E+02".
UnicodeString ScientificText(const TFloatDigits& d, const TFormatSettings& fs, int minMantissa, int expDigits,
                             bool plusSign) {
  UnicodeString r;
  if (d.Negative) r += u'-';
  std::string digits = d.Digits.empty() ? std::string("0") : d.Digits;
  while (static_cast<int>(digits.size()) < minMantissa) digits += '0';
  r += static_cast<char16_t>(digits[0]);
  if (digits.size() > 1) {
    r += fs.DecimalSeparator;
    r.append(digits.begin() + 1, digits.end());
  }
  // Zero, which has no digits, is written with exponent 0.
  int e = d.Digits.empty() ? 0 : d.Exponent - 1;
  r += u'E';
  if (e < 0)
    r += u'-';
  else if (plusSign)
    r += u'+';
  // The exponent magnitude is padded to expDigits but never cut.
  UnicodeString exp = Ascii(std::to_string(e < 0 ? -e : e));
  while (static_cast<int>(exp.size()) < expDigits) exp.insert(exp.begin(), u'0');
  return r + exp;
}

// The digits of a fixed text: integer part (with separators when asked) and
// exactly `decimals` decimals, without sign.
UnicodeString FixedBody(const TFloatDigits& d, int decimals, const TFormatSettings& fs, bool thousands) {
  UnicodeString intPart;
  // Values below 1 have Exponent <= 0 and get a single "0" integer part.
  if (d.Exponent <= 0 || d.Digits.empty()) {
    intPart = u"0";
  } else {
    // Integer positions past the stored digits are zeros: Digits "12" with Exponent 4 gives
    // "1200".
    for (int i = 0; i < d.Exponent; ++i)
      intPart +=
          static_cast<size_t>(i) < d.Digits.size() ? static_cast<char16_t>(d.Digits[static_cast<size_t>(i)]) : u'0';
  }
  // A ThousandSeparator of 0 turns grouping off.
  if (thousands && fs.ThousandSeparator != 0) {
    UnicodeString grouped;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
      // A separator goes before each digit that has a multiple of three digits after it: "1234567"
      // becomes "1,234,567".
      if (i > 0 && (n - i) % 3 == 0) grouped += fs.ThousandSeparator;
      grouped += intPart[static_cast<size_t>(i)];
    }
    intPart = grouped;
  }
  if (decimals <= 0) return intPart;
  intPart += fs.DecimalSeparator;
  for (int i = 0; i < decimals; ++i) {
    // Decimal i sits at digit index Exponent+i, and negative indexes are leading zeros. For 0.005
    // (Digits "5", Exponent -2) with 3 decimals, indexes -2, -1, 0 give "005", so the result is
    // "0.005".
    int pos = (d.Digits.empty() ? 0 : d.Exponent) + i;
    intPart += (pos >= 0 && static_cast<size_t>(pos) < d.Digits.size())
                   ? static_cast<char16_t>(d.Digits[static_cast<size_t>(pos)])
                   : u'0';
  }
  return intPart;
}

// Fixed notation is used while Exponent lies between -3 and precision; outside that range
// scientific notation is used, with no '+' and no mantissa padding. 0.0001 (Exponent -3) gives
// "0.0001", but 0.00001 (Exponent -4) gives "1E-5".
UnicodeString GeneralText(double value, int precision, int expDigits, const TFormatSettings& fs) {
  TFloatDigits d = FloatToDigits(value, precision);
  if (d.IsNan || d.IsInf) return Special(d);
  if (d.Digits.empty()) return u"0";
  if (d.Exponent > precision || d.Exponent < -3) return ScientificText(d, fs, 0, expDigits, false);
  UnicodeString r = d.Negative ? u"-" : u"";
  // Decimals are the stored digits past the integer part: Digits "125" with Exponent 1 gives two
  // decimals, so the result is "1.25".
  int decimals = static_cast<int>(d.Digits.size()) - d.Exponent;
  return r + FixedBody(d, decimals > 0 ? decimals : 0, fs, false);
}

// CurrencyFormat 0 to 3 places the symbol before or after the number, with or without a space.
// NegCurrFormat 0 to 15 selects a negative layout, and any other value falls to the last one. With
// "$", "1.50" and NegCurrFormat 0 the result is "($1.50)".
UnicodeString CurrencyPattern(const UnicodeString& number, bool negative, const TFormatSettings& fs) {
  const UnicodeString& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0: return c + number;
      case 1: return number + c;
      case 2: return c + u" " + number;
      default: return number + u" " + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return u"(" + c + number + u")";
    case 1: return u"-" + c + number;
    case 2: return c + u"-" + number;
    case 3: return c + number + u"-";
    case 4: return u"(" + number + c + u")";
    case 5: return u"-" + number + c;
    case 6: return number + u"-" + c;
    case 7: return number + c + u"-";
    case 8: return u"-" + number + u" " + c;
    case 9: return u"-" + c + u" " + number;
    case 10: return number + u" " + c + u"-";
    case 11: return c + u" " + number + u"-";
    case 12: return c + u" -" + number;
    case 13: return number + u"- " + c;
    case 14: return u"(" + c + u" " + number + u")";
    default: return u"(" + number + u" " + c + u")";
  }
}

template <typename Char>
std::basic_string<Char> TrimImpl(std::basic_string_view<Char> s, bool left, bool right) {
  // Drops every code unit at or below 32, meaning spaces and control characters, from the chosen
  // ends; an all-blank input gives an empty string.
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && static_cast<unsigned>(s[b]) <= 32u) ++b;
  if (right)
    while (e > b && static_cast<unsigned>(s[e - 1]) <= 32u) --e;
  return std::basic_string<Char>(s.substr(b, e - b));
}

template <typename Char>
Char AsciiUpper(Char c) {
  return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - 32) : c;
}

template <typename Char>
int CompareOrdinal(std::basic_string_view<Char> a, std::basic_string_view<Char> b, bool foldAscii) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned x = static_cast<std::make_unsigned_t<Char>>(foldAscii ? AsciiUpper(a[i]) : a[i]);
    unsigned y = static_cast<std::make_unsigned_t<Char>>(foldAscii ? AsciiUpper(b[i]) : b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The search runs on folded copies, but the output is copied from the original text, so untouched
// parts keep their case. The fold maps one unit to one unit, which keeps positions in hay and text
// aligned.
template <typename Char, typename Fold>
std::basic_string<Char> ReplaceImpl(std::basic_string_view<Char> text, std::basic_string_view<Char> oldPattern,
                                    std::basic_string_view<Char> newPattern, unsigned flags, Fold fold) {
  std::basic_string<Char> result;
  // An empty pattern returns the text unchanged rather than matching everywhere.
  if (oldPattern.empty()) return std::basic_string<Char>(text);
  std::basic_string<Char> hay(text), needle(oldPattern);
  if (flags & rfIgnoreCase) {
    for (auto& c : hay) c = fold(c);
    for (auto& c : needle) c = fold(c);
  }
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t hit = hay.find(needle, pos);
    if (hit == std::basic_string<Char>::npos) break;
    result.append(text.substr(pos, hit - pos));
    result.append(newPattern);
    pos = hit + needle.size();
    // Without rfReplaceAll only the first match is replaced.
    if (!(flags & rfReplaceAll)) break;
  }
  // Appends whatever follows the last match, or the whole text when nothing matched.
  if (pos <= text.size()) result.append(text.substr(pos));
  return result;
}

}  // namespace

// ---- integers ----

UnicodeString IntToStr(std::int64_t value) { return Ascii(std::to_string(value)); }

// A negative value that fits in 32 bits, asked for with at most 8 digits, shows its 32-bit
// pattern: (-1, 8) gives "FFFFFFFF", while (-1, 9) gives sixteen F's.
UnicodeString IntToHex(std::int64_t value, int digits) {
  if (value < 0 && value >= INT32_MIN && digits <= 8) return Hex(static_cast<std::uint32_t>(value), digits);
  return Hex(static_cast<std::uint64_t>(value), digits);
}

UnicodeString IntToHex32(std::int32_t value, int digits) { return Hex(static_cast<std::uint32_t>(value), digits); }

bool TryStrToInt(std::u16string_view text, std::int32_t& value) {
  std::int64_t v = 0;
  if (!ParseInteger(text, false, v)) return false;
  // The 32-bit parse has already kept the result within int32 range, so this cast loses nothing.
  value = static_cast<std::int32_t>(v);
  return true;
}

bool TryStrToInt64(std::u16string_view text, std::int64_t& value) { return ParseInteger(text, true, value); }

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t v = 0;
  if (!ParseInteger(text, false, v)) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) { return ParseInteger(text, true, value); }

std::int32_t StrToInt(std::u16string_view text) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) RaiseInvalidInteger(text);
  return v;
}

std::int64_t StrToInt64(std::u16string_view text) {
  std::int64_t v = 0;
  if (!TryStrToInt64(text, v)) RaiseInvalidInteger(text);
  return v;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t v = 0;
  // The narrow text is converted from the ANSI code page only to quote it in the message.
  if (!TryStrToInt(text, v)) RaiseInvalidInteger(AnsiToUnicode(text));
  return v;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t v = 0;
  if (!TryStrToInt64(text, v)) RaiseInvalidInteger(AnsiToUnicode(text));
  return v;
}

std::int32_t StrToIntDef(std::u16string_view text, std::int32_t defaultValue) {
  std::int32_t v = 0;
  return TryStrToInt(text, v) ? v : defaultValue;
}

std::int64_t StrToInt64Def(std::u16string_view text, std::int64_t defaultValue) {
  std::int64_t v = 0;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue) {
  std::int32_t v = 0;
  return TryStrToInt(text, v) ? v : defaultValue;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue) {
  std::int64_t v = 0;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

// ---- floats ----

UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& settings) {
  // Precision is clamped to 1 through 18, so CurrToStr's 19 acts as 18.
  precision = std::clamp(precision, 1, 18);
  switch (format) {
    // For the general and exponent formats, `digits` is the minimum exponent width, clamped to 0
    // through 4.
    case TFloatFormat::ffGeneral: return GeneralText(value, precision, std::clamp(digits, 0, 4), settings);
    case TFloatFormat::ffExponent: {
      TFloatDigits d = FloatToDigits(value, precision);
      if (d.IsNan || d.IsInf) return Special(d);
      return ScientificText(d, settings, precision, std::clamp(digits, 0, 4), true);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      // For the fixed, number and currency formats, `digits` is the exact count of decimals.
      digits = std::clamp(digits, 0, 18);
      TFloatDigits d = FloatToDigits(value, precision, digits);
      if (d.IsNan || d.IsInf) return Special(d);
      // More integer digits than the precision holds: the general form.
      if (d.Exponent > precision) return GeneralText(value, precision, 0, settings);
      // Thousands grouping is used only by ffNumber and ffCurrency.
      UnicodeString body = FixedBody(d, digits, settings, format != TFloatFormat::ffFixed);
      if (format == TFloatFormat::ffCurrency) return CurrencyPattern(body, d.Negative, settings);
      return d.Negative ? u"-" + body : body;
    }
  }
  // Reached only for a format value outside the listed enumerators.
  return UnicodeString();
}

UnicodeString FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

UnicodeString CurrToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 19, 0, settings);
}

// Only ' ' is trimmed at either end. A '+' sign is dropped, a '-' sign is kept, and the settings'
// decimal separator becomes '.'.
bool TryStrToFloat(std::u16string_view text, double& value, const TFormatSettings& settings) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  std::string ascii;
  size_t i = b;
  if (i < e && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-') ascii += '-';
    ++i;
  }
  bool digits = false, point = false;
  int intDigits = 0;
  for (; i < e; ++i) {
    char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      ascii += static_cast<char>(c);
      digits = true;
      if (!point) ++intDigits;
    } else if (c == settings.DecimalSeparator && !point) {
      ascii += '.';
      point = true;
    } else {
      break;
    }
  }
  // At least one mantissa digit is required, so ".", "-" and "E5" fail.
  if (!digits) return false;
  long long exponent = 0;
  if (i < e && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool negExp = false;
    if (i < e && (text[i] == u'-' || text[i] == u'+')) {
      negExp = text[i] == u'-';
      ++i;
    }
    bool expDigits = false;
    for (; i < e && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      expDigits = true;
      // Accumulation stops growing once the exponent reaches 100000, which avoids overflow; such a
      // value is far out of range anyway and goes through the out-of-range branch.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - u'0');
    }
    // An exponent marker with no digits, as in "1E" or "1E+", fails.
    if (!expDigits) return false;
    if (negExp) exponent = -exponent;
    ascii += 'e';
    ascii += std::to_string(exponent);
  }
  // Any character left after the number fails the whole parse.
  if (i != e) return false;
  double v = 0.0;
  auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  // The order is the power of ten of the first nonzero mantissa digit. If order plus exponent is
  // at least 0 the value is huge and the parse fails; otherwise it underflows and reads as zero.
  // "1e400" has order 0 and fails, while "0.001e-400" has order -3 and gives 0.
  if (res.ec == std::errc::result_out_of_range) {
    // Tell an underflow (reads as zero) from an overflow (fails) by the
    // decimal order of the first significant digit.
    long long order = 0;
    int seen = 0;
    bool afterPoint = false, found = false;
    for (char c : ascii) {
      if (c == 'e') break;
      if (c == '.') {
        afterPoint = true;
        continue;
      }
      if (c < '0' || c > '9') continue;
      if (afterPoint) ++seen;
      if (c != '0') {
        order = afterPoint ? -seen : intDigits - 1 - seen;
        found = true;
        break;
      }
      if (!afterPoint) ++seen;
    }
    if (found && order + exponent >= 0) return false;
    // The zero keeps the sign of the text, and it is set explicitly because v is not written on
    // this path.
    v = ascii[0] == '-' ? -0.0 : 0.0;
  } else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) {
    return false;
  }
  value = v;
  return true;
}

// The narrow overloads convert from the ANSI code page and reuse the wide parser.
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
  return TryStrToFloat(AnsiToUnicode(text), value, settings);
}

double StrToFloat(std::u16string_view text, const TFormatSettings& settings) {
  double v = 0.0;
  if (!TryStrToFloat(text, v, settings)) RaiseInvalidFloat(text);
  return v;
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  return StrToFloat(AnsiToUnicode(text), settings);
}

double StrToFloatDef(std::u16string_view text, double defaultValue, const TFormatSettings& settings) {
  double v = 0.0;
  return TryStrToFloat(text, v, settings) ? v : defaultValue;
}

double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& settings) {
  return StrToFloatDef(AnsiToUnicode(text), defaultValue, settings);
}

// ---- strings ----

UnicodeString Trim(std::u16string_view text) { return TrimImpl(text, true, true); }
UnicodeString TrimLeft(std::u16string_view text) { return TrimImpl(text, true, false); }
UnicodeString TrimRight(std::u16string_view text) { return TrimImpl(text, false, true); }
AnsiString Trim(std::string_view text) { return TrimImpl(text, true, true); }
AnsiString TrimLeft(std::string_view text) { return TrimImpl(text, true, false); }
AnsiString TrimRight(std::string_view text) { return TrimImpl(text, false, true); }

// Only 'a' to 'z' are mapped; for locale-aware case mapping use the Ansi-prefixed forms.
UnicodeString UpperCase(std::u16string_view text) {
  UnicodeString r(text);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

UnicodeString LowerCase(std::u16string_view text) {
  UnicodeString r(text);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

AnsiString UpperCase(std::string_view text) {
  AnsiString r(text);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

AnsiString LowerCase(std::string_view text) {
  AnsiString r(text);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

int CompareStr(std::u16string_view a, std::u16string_view b) { return CompareOrdinal(a, b, false); }
int CompareText(std::u16string_view a, std::u16string_view b) { return CompareOrdinal(a, b, true); }
bool SameText(std::u16string_view a, std::u16string_view b) { return CompareText(a, b) == 0; }
int CompareStr(std::string_view a, std::string_view b) { return CompareOrdinal(a, b, false); }
int CompareText(std::string_view a, std::string_view b) { return CompareOrdinal(a, b, true); }
bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

UnicodeString AnsiUpperCase(std::u16string_view text) {
  UnicodeString r(text);
  CharUpperBuffW(r.data(), r.size());
  return r;
}

UnicodeString AnsiLowerCase(std::u16string_view text) {
  UnicodeString r(text);
  CharLowerBuffW(r.data(), r.size());
  return r;
}

AnsiString AnsiUpperCase(std::string_view text) {
  AnsiString r(text);
  for (auto& c : r) c = CharUpperA(c);
  return r;
}

AnsiString AnsiLowerCase(std::string_view text) {
  AnsiString r(text);
  for (auto& c : r) c = CharLowerA(c);
  return r;
}

// The collation result is shifted down by 2, mapping the Windows convention of 1, 2, 3 for less,
// equal and greater to -1, 0 and 1.
int AnsiCompareStr(std::u16string_view a, std::u16string_view b) { return CompareStringW(0, a, b) - 2; }
int AnsiCompareText(std::u16string_view a, std::u16string_view b) { return CompareStringW(NORM_IGNORECASE, a, b) - 2; }
bool AnsiSameText(std::u16string_view a, std::u16string_view b) { return AnsiCompareText(a, b) == 0; }
int AnsiCompareStr(std::string_view a, std::string_view b) { return CompareStringA(0, a, b) - 2; }
int AnsiCompareText(std::string_view a, std::string_view b) { return CompareStringA(NORM_IGNORECASE, a, b) - 2; }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// With rfIgnoreCase, text and pattern are both folded one code unit at a time through the platform
// uppercase mapping.
UnicodeString StringReplace(std::u16string_view text, std::u16string_view oldPattern, std::u16string_view newPattern,
                            unsigned flags) {
  return ReplaceImpl(text, oldPattern, newPattern, flags, [](char16_t c) { return CharUpperW(c); });
}

AnsiString StringReplace(std::string_view text, std::string_view oldPattern, std::string_view newPattern,
                         unsigned flags) {
  return ReplaceImpl(text, oldPattern, newPattern, flags, [](char c) { return CharUpperA(c); });
}

}  // namespace tabrix
