#pragma once
// Totals over the records of data cells, kept for the rest of a pass over
// the document (TEvaluationPass), or outside a pass for the rest of the
// outermost evaluation.
//
// Such a total walks every record of its data cell and then puts the data
// cell back on the record it stood on, so it does not depend on that
// record: a report that reads it once per record (a "share of total"
// column) would otherwise walk all the records once per record. What a
// total may depend on is recorded while it is worked out:
//  - the records of other data cells whose fields it read, and of the data
//    cells enclosing its own: it holds while each of them stands on the
//    same record;
//  - a variable read on behalf of the cell reading the total (a field
//    without formula whose text is an expression of paths), the page being
//    laid out, or a cell whose formula was being worked out (it gives its
//    raw value there): such a total is not kept;
//  - the document and its data: any change of either drops every kept
//    total (DocumentChanged).
// Aggregates over a table cell's children read page numbers and their
// rows' places; they are not kept.

#include <cstdint>
#include <optional>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;
class TCustomCellControl;

// What an aggregate takes from the values it reads.
struct TAggregateTotals {
  void Take(const UnicodeString& value);

  std::int32_t Count = 0;
  double Sum = 0.0;
  double Least = 2147483647.0;
  double Greatest = -2147483648.0;
};

class TKeptAggregate {
 public:
  // Looks up the totals of `valueCell` over the records of `dataCell`; when
  // none hold, records what working them out reads until Keep or the end of
  // the scope.
  TKeptAggregate(TCell* dataCell, TCell* valueCell);
  ~TKeptAggregate();
  TKeptAggregate(const TKeptAggregate&) = delete;
  TKeptAggregate& operator=(const TKeptAggregate&) = delete;

  // The totals kept earlier, when they still hold.
  const std::optional<TAggregateTotals>& Found() const { return FFound; }
  // Keeps the totals just worked out, unless they depend on more than the
  // records of data cells.
  void Keep(const TAggregateTotals& totals);

  // A field of `dataCell` was read in its current record.
  static void RecordRead(TCell* dataCell);
  // A page number or count was read.
  static void PageRead();
  // A variable was read on behalf of `control`'s source cell.
  static void VariableRead(const TCustomCellControl* control);
  // Something of a document or its data changed: nothing kept holds. Any
  // thread may call it.
  static void DocumentChanged();
  // The end of the pass or outermost evaluation the totals were kept for.
  static void ForgetAll();

 private:
  TCell* FDataCell;
  TCell* FValueCell;
  std::optional<TAggregateTotals> FFound;
  bool FRecording = false;
};

}  // namespace tabrix
