#pragma once
// Russian amounts in words in the style of financial documents ("Двадцать
// один рубль 50 копеек", "Две целых пять десятых"). Results are 8-bit text
// in code page 1251, whatever the system code page, as the word tables are.

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

// Money mode 1 writes the kopeck part also for a zero fraction when true.
extern bool WordsShowZeroKopecks;

// Modes: 0 masculine units and the rouble noun; 1 the same with the kopecks
// as two digits and their noun when there is a fraction; 2 masculine, 3
// neuter, 4 feminine units without a noun. Thousands are always feminine,
// millions and above masculine. A magnitude of 1E15 or more (or NaN) gives
// "Слишком большое число"; another mode gives "неверный параметр
// преобразования". A fraction that rounds to 100 kopecks carries into the
// roubles.
AnsiString SumInWords(double value, std::int32_t mode);

// SumInWords, and also mode 5 (mode 1 when there are kopecks, else mode 0)
// and the flag 8 added to a mode: a fraction is then spelled in tenths,
// hundredths or thousandths ("Одна целая двадцать пять сотых"), the whole
// part in the feminine. A fraction that rounds to a thousand thousandths
// carries into the whole part.
AnsiString NumberInWords(double value, std::int32_t mode);

}  // namespace tabrix
