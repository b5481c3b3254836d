#pragma once
// The printing range a document keeps in its PrintingString, by position:
// characters 1 to 3 the mode ("all" every page, "cur" the current page,
// "num" the pages of the list), 4 to 6 the parity ("all", "odd", "evn"),
// 7 to the end the page list: comma-separated items, each a page number or
// two joined by "-" (inclusive), blanks anywhere ignored. Page numbers are
// 1-based; mode and parity compare without regard to case, and an empty or
// unknown one counts as "all". Reading a range never raises: an item that
// does not read matches no page.

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

// Indexes RangeKind answers.
enum TRangeKind : std::uint8_t { rkAll = 0, rkCurrent = 1, rkNumbers = 2, rkOdd = 3, rkEven = 4 };

// The index of `text` in "all", "cur", "num", "odd", "evn"; 0 for any other.
int RangeKind(const UnicodeString& text);
// The mode (characters 1 to 3) and the parity (4 to 6) of a range, each
// rkAll when it is not one of its own kind.
TRangeKind RangeMode(const UnicodeString& range);
TRangeKind RangeParity(const UnicodeString& range);
// Characters 7 to the end.
UnicodeString RangePageList(const UnicodeString& range);

// `page` is one of the list's items.
bool PageInList(std::int32_t page, const UnicodeString& list);
// `page` passes the mode (the list for "cur" and "num") and then the parity.
bool PageInRange(const UnicodeString& range, std::int32_t page);

// The range string of a mode (1 "cur", 2 "num", else "all"; "all" also when
// the list is empty), a parity (3 "odd", 4 "evn", else "all") and a list
// (kept only when mode is not 0).
UnicodeString MakeRangeString(int mode, int parity, const UnicodeString& list);
// "Печать документа", with " (" the pages and the parity ")" when the range
// names any.
UnicodeString DescribeRange(const UnicodeString& range);

}  // namespace tabrix
