/*
 * Parses aggregate references of the form name!path!rest and computes sums, minimums, maximums,
 * averages and counts over the rows or records of a data cell. ParseAggregateReference splits the
 * text, reads an optional page range from the name through ParseAggregateSpec, and finds the data
 * cell plus either a field cell or a backslash index path, which ComputeAggregate then takes. Data
 * cells without a browse type are totalled over their child rows, or over same-named cells of each
 * document in the global container. Other data cells are stepped through their records by the
 * shared record access, reusing totals from TKeptAggregate when kept.
 */
#include "document/CellAggregates.h"

#include <algorithm>

#include "document/Cell.h"
#include "document/CellPathResolver.h"
#include "document/CellRecords.h"
#include "document/CellVarManager.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "document/GlobalCellContainer.h"
#include "document/KeptAggregates.h"
#include "document/VarManager.h"
#include "foundation/NumberText.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {
namespace {

// Data cells move through the records of their clusters unless a caller
// puts another access in place.
TDataRecordAccess* gRecordAccess = &ClusterRecordAccess();

// A rest of a reference is read up to this many characters.
constexpr size_t kMaxReferenceRest = 255;

// Evaluates the expression as cell text and reads it as an integer; text that is not a whole
// number gives 0.
std::int32_t WholeNumber(const UnicodeString& expression, TVarManager* varManager) {
  return StrToIntDef(std::u16string_view(EvaluateCellText(expression, varManager)), 0);
}

// Compares case-insensitively against each entry of AggregateNames and returns the position of the
// first match as the aggregate; agNone when nothing matches.
TCellAggregate AggregateByName(std::u16string_view name) {
  for (size_t i = 0; i < AggregateNames.size(); ++i) {
    if (SameText(name, AggregateNames[i])) return static_cast<TCellAggregate>(i);
  }
  return agNone;
}

// Positions between backslashes; nothing when there are more than a path holds.
void ReadIndexPath(std::u16string_view text, TChildBuf& path) {
  // Layout: path[0] holds the count, path[1..count] the numbers; e.g. "2\5" gives {2, 2, 5, 0,
  // ...}, and a segment that is not a number stores 0. Empty text leaves all zeros.
  path.fill(0);
  if (text.empty()) return;
  std::int32_t count = 0;
  size_t begin = 0;
  for (;;) {
    size_t end = text.find(u'\\', begin);
    std::u16string_view segment =
        text.substr(begin, end == std::u16string_view::npos ? text.size() - begin : end - begin);
    // Checked before storing, so at most kMaxChildPath segments fit; one more clears the whole
    // path.
    if (count == kMaxChildPath) {
      path.fill(0);
      return;
    }
    path[static_cast<size_t>(++count)] = StrToIntDef(segment, 0);
    if (end == std::u16string_view::npos) break;
    begin = end + 1;
  }
  path[0] = count;
}

// Puts a data cell back on the record it was on, also when reading a value fails.
class TRecordRestorer {
 public:
  // Remembers the record index at construction so the destructor can return to it.
  TRecordRestorer(TDataRecordAccess* access, TCell* dataCell)
      : FAccess(access), FDataCell(dataCell), FIndex(access->RecordIndex(dataCell)) {}
  ~TRecordRestorer() {
    FAccess->SetRecordIndex(FDataCell, FIndex);
    // Values kept for a record are told the data cell moved back.
    TKeptValue::RecordsMoved();
  }
  TRecordRestorer(const TRecordRestorer&) = delete;
  TRecordRestorer& operator=(const TRecordRestorer&) = delete;

 private:
  TDataRecordAccess* FAccess;
  TCell* FDataCell;
  std::int32_t FIndex;
};

bool OnPages(const TCell* cell, std::int32_t from, std::int32_t to) {
  // PageNum counts from zero while the range counts from one; widening to 64 bits keeps the +1
  // from overflowing. The range is inclusive at both ends.
  const std::int64_t page = static_cast<std::int64_t>(cell->PageNum()) + 1;
  return page >= from && page <= to;
}

}  // namespace

// A null access leaves aggregates of browsed data cells at their starting totals, since
// ComputeAggregate then reads no records.
void SetDataRecordAccess(TDataRecordAccess* access) { gRecordAccess = access; }

TDataRecordAccess* DataRecordAccess() { return gRecordAccess; }

TCellAggregate ParseAggregateSpec(const UnicodeString& spec, std::int32_t& from, std::int32_t& to,
                                  TVarManager* varManager) {
  from = kAllPagesFrom;
  to = kAllPagesTo;
  // Specs shorter than four characters carry no page range, so the whole spec is the name; longer
  // ones use only the first three characters as name, e.g. "Sum[2\5]" gives from 2 and to 5,
  // "Sum[3]" gives 3 for both.
  if (spec.size() < 4) return AggregateByName(spec);
  const size_t open = spec.find(u'[');
  const size_t close = spec.find(u']');
  if (open != UnicodeString::npos && close != UnicodeString::npos) {
    TVarManager plain;
    // Without a caller's variables the bounds are evaluated with a default-constructed manager.
    TVarManager* vars = varManager != nullptr ? varManager : &plain;
    // A ']' before '[' gives an empty range.
    const UnicodeString range = close > open ? spec.substr(open + 1, close - open - 1) : UnicodeString();
    const size_t slash = range.find(u'\\');
    if (slash != UnicodeString::npos) {
      from = WholeNumber(range.substr(0, slash), vars);
      to = WholeNumber(range.substr(slash + 1), vars);
    } else {
      from = to = WholeNumber(range, vars);
    }
  }
  return AggregateByName(std::u16string_view(spec).substr(0, 3));
}

TCell* ParseAggregateReference(TCustomCellControl* control, const UnicodeString& text, TCellAggregate& aggregate,
                               TChildBuf& indexPath, TCell*& target, std::int32_t& from, std::int32_t& to) {
  aggregate = agNone;
  target = nullptr;
  indexPath.fill(0);
  from = kAllPagesFrom;
  to = kAllPagesTo;
  // Text is "name!path!rest", or "path!rest" with agNone when the part before the first '!' is no
  // aggregate name. No '!' returns null; a missing second '!' returns null but leaves the parsed
  // aggregate and pages set.
  const size_t first = text.find(u'!');
  if (first == UnicodeString::npos) return nullptr;
  const UnicodeString spec = text.substr(0, first);
  aggregate = ParseAggregateSpec(spec, from, to, CellVarManager(control));
  UnicodeString path;
  size_t restStart = 0;
  if (aggregate == agNone) {
    path = spec;
    restStart = first + 1;
  } else {
    const size_t second = text.find(u'!', first + 1);
    if (second == UnicodeString::npos) return nullptr;
    path = text.substr(first + 1, second - first - 1);
    restStart = second + 1;
  }
  TCell* dataCell = GetGlobalCell(control, path);
  if (dataCell == nullptr) return nullptr;
  const UnicodeString rest = text.substr(restStart, kMaxReferenceRest);
  target = GetGlobalCell(control, rest);
  if (target == nullptr || target->DataParent() != dataCell) {
    // Only a field of the data cell serves as its value cell.
    target = nullptr;
    // A rest that names no field of the data cell is read as an index path such as "1\3".
    ReadIndexPath(rest, indexPath);
  }
  return dataCell;
}

UnicodeString ComputeAggregate(TCellAggregate aggregate, TCell* dataCell, const TChildBuf& indexPath, TCell* target,
                               std::int32_t from, std::int32_t to) {
  // "0" also comes back when a browsed data cell has no value cell, or for an unknown aggregate.
  if (dataCell == nullptr) return u"0";
  TAggregateTotals acc;
  if (dataCell->BrowseType() == btNone) {
    // Which rows count depends on the pages they were laid out on.
    if (from != kAllPagesFrom || to != kAllPagesTo) TKeptAggregate::PageRead();
    // Stays true until some counted row gives a non-empty value; numberText then shows a zero
    // result as empty text.
    dataCell->SetIsNullFormula(true);
    auto take = [&](TCell* row) {
      // Rows marked olSkipOnAggr or outside the page range add nothing; e.g. from 2 to 3 takes
      // rows whose PageNum is 1 or 2.
      if (row->HasOutLine(olSkipOnAggr) || !OnPages(row, from, to)) return;
      TCell* valueCell = row->CellByList(indexPath);
      const UnicodeString value = CellValue(valueCell != nullptr ? valueCell : row);
      if (!value.empty()) dataCell->SetIsNullFormula(false);
      acc.Take(value);
    };
    // The data cell's own child rows take precedence; the container is asked only when it has
    // none.
    if (dataCell->FirstCell() != nullptr) {
      for (TCell* row = dataCell->FirstCell(); row != nullptr; row = row->NextCell()) take(row);
    } else if (TGlobalCellContainer* container = GlobalCellContainer(false)) {
      // Every document of the container lends its cell of the same name.
      for (int i = 0; i < container->Count(); ++i) {
        TStringList* list = container->GetIndexList(i);
        int index = 0;
        if (list != nullptr && list->Find(dataCell->Name(), index)) {
          if (auto* cell = dynamic_cast<TCell*>(list->Objects(index))) take(cell);
        }
      }
    }
  } else {
    // A field found while parsing wins over the index path.
    TCell* valueCell = target != nullptr ? target : dataCell->CellByList(indexPath);
    if (valueCell == nullptr) return u"0";
    if (TDataRecordAccess* access = gRecordAccess) {
      TKeptAggregate kept(dataCell, valueCell);
      // Totals already kept for this data cell and value cell are reused without moving through
      // the records.
      if (kept.Found()) {
        acc = *kept.Found();
      } else {
        {
          // The inner block ends the restorer before Keep, so the data cell is back on its first
          // record and kept values are notified before the totals are stored.
          TRecordRestorer restorer(access, dataCell);
          const std::int32_t count = access->RecordCount(dataCell);
          for (std::int32_t r = 0; r < count; ++r) {
            access->SetRecordIndex(dataCell, r);
            // Notifies kept values after each move, so CellValue reads the value of the current
            // record.
            TKeptValue::RecordsMoved();
            acc.Take(CellValue(valueCell));
          }
        }
        kept.Keep(acc);
      }
    }
  }
  auto numberText = [&](double x) -> UnicodeString {
    // For browsed data cells IsNullFormula is not set here, so its earlier state decides whether
    // zero shows as empty.
    if (x == 0.0 && dataCell->IsNullFormula()) return UnicodeString();
    return FloatToStr(x);
  };
  switch (aggregate) {
    case agSumChild: return numberText(acc.Sum);
    case agMinChild: return numberText(acc.Least);
    case agMaxChild: return numberText(acc.Greatest);
    case agAvgChild:
      // No counted value has no average: shown as nothing, like a sum of nothing.
      return acc.Count == 0 ? UnicodeString() : FloatToStr(acc.Sum / acc.Count);
    case agCntChild: return IntToStr(acc.Count);
    default: return u"0";
  }
}

}  // namespace tabrix
