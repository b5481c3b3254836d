#pragma once
// The formatting of a cell's display text by its output type and mask (the
// TCell members that use it are declared in Cell.h). Numbers, dates and
// times go through the process's regional settings.

#include "document/CellTypes.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

// A number rounded half up to `decimals` places and grouped by thousands
// (",0"), with exactly `decimals` decimals when `alwaysDecimals` or when the
// rounded number has a fraction; exactly 0 gives the empty text. Money
// shows 2 decimals always, weight 3 only when there is a fraction.
UnicodeString RoundedNumberText(double value, int decimals, bool alwaysDecimals);

// `value` (a cell's source value) as a cell of `outType` with display mask
// `mask` shows it. otTime shows the clock's current moment.
UnicodeString FormatOutType(TCellOutType outType, const UnicodeString& mask, UnicodeString value);

}  // namespace tabrix
