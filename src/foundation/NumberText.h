#pragma once
// Integer and float text of 8-bit strings in the system ANSI code page, with
// the conventions of the Russian documents: "$" hexadecimal, the comma as
// the decimal character of extracted numbers, and lenient extraction of a
// number from free text ("Стр. 12", "1 234,5 руб").

#include <cstdint>
#include <string_view>

#include "platform/base/SysTypes.h"

namespace tabrix {

// The decimal character ExtractFloatA keeps; the expression layer and the
// cell model read it too.
inline constexpr AnsiChar DecimalChar = ',';

AnsiString IntToStrA(std::int32_t value);
AnsiString Int64ToStrA(std::int64_t value);

// Decimal text through the run-time library's 32-bit strtol (leading blanks
// and a sign accepted, nothing may follow), or "$"/"-$" and hexadecimal
// through strtoul. Text beyond 32 bits fails; "$FFFFFFFF" gives -1. A null
// text fails.
bool TryStrToIntA(const char* text, std::int32_t& value);
// Raises EConvertError "'%s' is not a valid integer value".
std::int32_t PCharToInt(const char* text);
std::int32_t PCharToIntDef(const char* text, std::int32_t defaultValue);
// The text up to its first zero byte, as the zero-terminated forms read it.
std::int32_t StrToIntA(const AnsiString& text);
std::int32_t StrToIntDefA(const AnsiString& text, std::int32_t defaultValue);

// With the process regional settings (decimal separator of the locale);
// StrToFloatA raises EConvertError "'%s' is not a valid floating point value".
double StrToFloatA(const AnsiString& text);
double StrToFloatDefA(const AnsiString& text, double defaultValue);

// Decimal, or hexadecimal after "$"; 0 when unreadable.
std::int64_t StrToInt64OrZero(const UnicodeString& text);

// The characters "$", 0-9, A-F and a-f of the text (at most ten) read as an
// integer, negated when the text starts with "-". Kept characters that make
// no number give 2147483647 (-2147483647 after "-"); no kept characters give
// 0. The UTF-16 form reads the text in the system ANSI code page.
std::int32_t ExtractIntegerA(const AnsiString& text);
std::int32_t ExtractInteger(const UnicodeString& text);

// The digits, one DecimalChar, one exponent letter (after a digit) and the
// minus signs (leading, or after the exponent letter) of the text, read with
// the process regional settings; 0 when nothing readable is left.
double ExtractFloatA(const AnsiString& text);
double ExtractFloat(const UnicodeString& text);

}  // namespace tabrix
