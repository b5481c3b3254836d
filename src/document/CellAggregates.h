#pragma once
// Aggregate references inside text expressions: a sum, count, least,
// greatest or average over the rows of a table cell or the records of a
// data cell.
//
//   [Aggregate[range]!]DataCell!Target
//
// Aggregate is one of NON SUM MIN MAX AVG CNT (the first three letters
// decide, letter case ignored), optionally with a page range [From\To] or
// [Page] of text expressions; only rows printed on those 1-based pages
// count. DataCell is a cell path. Target is a cell path to a field of the
// data cell or an index path "2\0" of child positions below each row.

#include <array>
#include <cstdint>

#include "document/CellTypes.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;
class TCustomCellControl;
class TVarManager;

// The words of TCellAggregate, in its order.
inline constexpr std::array<const char16_t*, 6> AggregateNames = {u"NON", u"SUM", u"MIN", u"MAX", u"AVG", u"CNT"};

// The page range of a specification without one: every page.
inline constexpr std::int32_t kAllPagesFrom = -2147483647;
inline constexpr std::int32_t kAllPagesTo = 2147483647;

// The aggregate a specification names (agNone when none) and its page
// range. The range's expressions are evaluated with `varManager` (a plain
// manager, where every name is 0, when nullptr).
TCellAggregate ParseAggregateSpec(const UnicodeString& spec, std::int32_t& from, std::int32_t& to,
                                  TVarManager* varManager = nullptr);

// Splits a reference into its parts; answers the data cell, or nullptr when
// the text is no reference or names no cell. `target` is set only to a
// field whose data parent is the data cell; otherwise the rest is read as an
// index path (at most kMaxChildPath positions: a longer one is no path).
TCell* ParseAggregateReference(TCustomCellControl* control, const UnicodeString& text, TCellAggregate& aggregate,
                               TChildBuf& indexPath, TCell*& target, std::int32_t& from, std::int32_t& to);

// The aggregate's text. SUM, MIN and MAX give the empty text when the result
// is 0 and no counted value was filled; AVG over nothing gives the empty
// text as well; CNT the count; NON and a missing data cell "0".
UnicodeString ComputeAggregate(TCellAggregate aggregate, TCell* dataCell, const TChildBuf& indexPath, TCell* target,
                               std::int32_t from, std::int32_t to);

// Moves a data cell through its records. The data-cluster module supplies
// it; without one a data cell has no records.
class TDataRecordAccess {
 public:
  virtual ~TDataRecordAccess() = default;
  virtual std::int32_t RecordCount(TCell* dataCell) = 0;
  virtual std::int32_t RecordIndex(TCell* dataCell) = 0;
  virtual void SetRecordIndex(TCell* dataCell, std::int32_t index) = 0;
};

// Not owned; nullptr removes it.
void SetDataRecordAccess(TDataRecordAccess* access);
TDataRecordAccess* DataRecordAccess();

}  // namespace tabrix
