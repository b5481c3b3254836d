#pragma once
// Helpers of the cell value and display-text code (the TCell members are
// declared in Cell.h): the source-cell stack scope and conditional texts.

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;
class TCustomCellControl;

// Pushes `cell` on the control's source-cell stack for its lifetime, so
// that relative cell paths start from it; pops also when an exception
// passes. A null control does nothing.
class TSourceCellScope {
 public:
  TSourceCellScope(TCustomCellControl* control, TCell* cell);
  ~TSourceCellScope();
  TSourceCellScope(const TSourceCellScope&) = delete;
  TSourceCellScope& operator=(const TSourceCellScope&) = delete;

 private:
  TCustomCellControl* FControl;
};

// The text a loCondition cell's linked text chooses:
// "condition;then;else", each part a typed expression (ExpressionList.h);
// empty parts leave their slot to the next part, an unset slot gives 0. The
// name Self is the cell itself (its own text); other names are cell paths
// (their display text and number). Raises Exception with
// MalformedExpressionMessage() for a malformed part.
UnicodeString ConditionalText(TCell* cell);

}  // namespace tabrix
