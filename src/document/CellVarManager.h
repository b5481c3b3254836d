#pragma once
// The cell control's variable manager: text expressions of a document read
// their variables through it. A name is, in this order of trial:
// - a cell path (CellPathResolver.h), optionally ending in ".ISNULL" (1 when
//   the cell's own text is empty, else 0) or ".LENGTH" (the characters of
//   its own text); without a suffix the cell's value;
// - CURRPAGE, NEXTPAGE or PREVPAGE, from the report's page counters;
// - an aggregate reference such as SUM!Table!2 (CellAggregates.h).
// Anything else reads as 0.

#include "document/VarManager.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;
class TCustomCellControl;

class TCellVarManager : public TVarManager {
 public:
  // `owner` is not owned and outlives the manager (the control owns it).
  explicit TCellVarManager(TCustomCellControl* owner);

  // Holds a TEvaluationGuard: raises an EEvaluationLimit at the evaluation
  // bounds, which the outermost evaluation turns into its message.
  AnsiString GetValue(const AnsiString& name) override;
  TCustomCellControl* Owner() const { return FOwner; }

 private:
  TCustomCellControl* FOwner;
};

// The control's variable manager. A control that holds none (or another
// kind) is given a new TCellVarManager to own. nullptr for no control.
TCellVarManager* CellVarManager(TCustomCellControl* control);

// A cell's value as variables and aggregates read it (TCell::GetValue):
// the result of its formula or aggregate, else its raw value evaluated as a
// text expression; no output-type formatting.
UnicodeString CellValue(TCell* cell);

}  // namespace tabrix
