#pragma once
// The class library's text and number routines: integer and float text,
// trimming and ASCII case, with the platform's rules (Val-style integers
// with "$" hexadecimal, 15-digit general float text, the regional settings'
// decimal separator). Nothing here reads the C library's locale.
//
// Date and time routines are in DateTime.h, Format in Format.h, locale-aware
// case and comparison at the end of this header.

#include <cstdint>
#include <string_view>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

// ---- Integers -------------------------------------------------------------

UnicodeString IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least `digits` digits; negative values are
// written as their 64-bit pattern (or 32-bit when they fit an int32 and
// `digits` <= 8), as the platform's overloads do.
UnicodeString IntToHex(std::int64_t value, int digits);
UnicodeString IntToHex32(std::int32_t value, int digits);

// Leading blanks, an optional sign, decimal digits or hexadecimal after "$",
// "x" or "0x"; nothing may follow. Decimal text beyond the range fails;
// hexadecimal text may use every bit (so "$FFFFFFFF" gives -1).
bool TryStrToInt(std::u16string_view text, std::int32_t& value);
bool TryStrToInt64(std::u16string_view text, std::int64_t& value);
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
// Raise EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(std::u16string_view text);
std::int64_t StrToInt64(std::u16string_view text);
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::int32_t StrToIntDef(std::u16string_view text, std::int32_t defaultValue);
std::int64_t StrToInt64Def(std::u16string_view text, std::int64_t defaultValue);
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue);

// ---- Floating point ---------------------------------------------------------

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The platform's float text. ffGeneral: the shortest of fixed and scientific
// with `precision` significant digits, trailing zeros removed; scientific
// when the exponent exceeds the precision or the value is below 1E-4 ("1E-5",
// "1,5E20"). ffExponent: "-d.dddE+ddd" with `digits` exponent digits.
// ffFixed/ffNumber: `digits` decimals (ffNumber with thousands separators).
// ffCurrency: as the settings' currency patterns. Decimal digits are rounded
// half away from zero, as the platform does. NaN gives "NAN", infinities
// "INF" and "-INF".
UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& settings = FormatSettings());
// ffGeneral with 15 significant digits.
UnicodeString FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
UnicodeString CurrToStr(double value, const TFormatSettings& settings = FormatSettings());

// Blanks around the text, an optional sign, digits with at most one of the
// settings' decimal separator, an optional exponent ("E", sign, digits).
// Thousands separators are not accepted. Values beyond the double range fail;
// values below it read as 0.
bool TryStrToFloat(std::u16string_view text, double& value, const TFormatSettings& settings = FormatSettings());
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings = FormatSettings());
// Raise EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::u16string_view text, const TFormatSettings& settings = FormatSettings());
double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
double StrToFloatDef(std::u16string_view text, double defaultValue, const TFormatSettings& settings = FormatSettings());
double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& settings = FormatSettings());

// ---- Strings -----------------------------------------------------------------

// Without leading/trailing characters of code 32 or below.
UnicodeString Trim(std::u16string_view text);
UnicodeString TrimLeft(std::u16string_view text);
UnicodeString TrimRight(std::u16string_view text);
AnsiString Trim(std::string_view text);
AnsiString TrimLeft(std::string_view text);
AnsiString TrimRight(std::string_view text);

// ASCII letters only, as the class library's UpperCase/LowerCase/CompareText.
UnicodeString UpperCase(std::u16string_view text);
UnicodeString LowerCase(std::u16string_view text);
AnsiString UpperCase(std::string_view text);
AnsiString LowerCase(std::string_view text);
// Ordinal comparisons: <0, 0, >0. CompareText folds ASCII letters only.
int CompareStr(std::u16string_view a, std::u16string_view b);
int CompareText(std::u16string_view a, std::u16string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Locale-aware (Windows-style) case and comparison: UTF-16 through the
// Unicode case tables, 8-bit text through the system ANSI code page.
UnicodeString AnsiUpperCase(std::u16string_view text);
UnicodeString AnsiLowerCase(std::u16string_view text);
AnsiString AnsiUpperCase(std::string_view text);
AnsiString AnsiLowerCase(std::string_view text);
int AnsiCompareStr(std::u16string_view a, std::u16string_view b);
int AnsiCompareText(std::u16string_view a, std::u16string_view b);
bool AnsiSameText(std::u16string_view a, std::u16string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// StringReplace with the platform's flags.
enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
UnicodeString StringReplace(std::u16string_view text, std::u16string_view oldPattern, std::u16string_view newPattern,
                            unsigned flags);
AnsiString StringReplace(std::string_view text, std::string_view oldPattern, std::string_view newPattern,
                         unsigned flags);

}  // namespace tabrix
