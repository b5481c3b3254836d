#pragma once
// Money amounts held as whole kopecks in a 32-bit integer (1 rouble = 100
// kopecks), their text with a rouble/kopeck separator ("123-45"), and the
// rounding of a double to a number of decimals.

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

inline constexpr AnsiChar MoneySeparator = '-';
// MoneyToStr writes "00" kopecks when true.
extern bool MoneyShowZeroKopecks;

// 0 gives the empty string; otherwise "-" for negatives, the roubles and,
// unless the kopecks are 0 and not asked for, `sep` and two kopeck digits.
AnsiString FormatMoney(std::int32_t kopecks, AnsiChar sep, bool showZeroKopecks);
// Roubles and kopecks separated by `sep` or DecimalChar ("12-5" is 1250,
// "12,05" is 1205); kopeck texts of three or more digits round half up to
// two places, carrying into the roubles. Unreadable text gives 0; amounts
// beyond the 32-bit range clamp to it.
std::int32_t ParseMoney(const AnsiString& text, AnsiChar sep);
AnsiString MoneyToStr(std::int32_t kopecks);
std::int32_t StrToMoney(const AnsiString& text);

// Value rounded (RoundHalfUp) or truncated (IntPart) to `digits` decimals;
// digits below 1 give whole numbers, digits above 15 count as 15.
double RoundToDigits(double value, std::int32_t digits, bool truncate);

}  // namespace tabrix
