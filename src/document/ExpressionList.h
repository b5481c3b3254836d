#pragma once
// Typed formulas: the expression language of conditional texts, over 8-bit
// text in the system ANSI code page. Values are numbers, texts in
// apostrophes ('abc') and lists in brackets ([1, 2, 'x']); operators are
// * / : ^ % & | and the comparisons < = > <= >= <>, the words AND OR XOR DIV
// MOD IN, and NOT before an operand. Like text expressions, the language has
// two precedence levels: + and - sign the following term, every binary
// operator binds tighter, from left to right. The first # ends an
// expression.
//
// A text is parsed once into a TExpressionList; names become variable tokens
// that the caller binds while parsing (TVariableEvent) and gives values while
// evaluating (TValueEvent).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/Limits.h"
#include "foundation/AnsiStrings.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

enum TValType : Byte { vtNumber = 0, vtChars = 1, vtArray = 2 };

enum TCalcType : Byte {
  ivMul = 0,  // binary operator
  ivSum = 1,  // sign + or -
  ivVal = 2,  // number, text or list
  ivErr = 3,  // nothing; also what a read past the last token gives
  ivEqv = 4,  // end of expression, #
  ivLBr = 5,  // (
  ivRBr = 6,  // )
  ivVar = 7,  // variable
  ivNot = 8,  // NOT
};

enum TMathOperation : Byte {
  opNone = 0,
  opAdd,
  opSub,
  opMul,
  opFrac,
  opMod,
  opDiv,
  opContain,
  opPercent,
  opEquel,
  opLess,
  opGreate,
  opAbove,
  opBelow,
  opAnd,
  opOr,
  opXOR,
  opNot,
  opDiff,
};

// One token of a parsed expression, or one value. A default record is the
// "zero record": the number 0 with empty text (and, as a token, an operator
// without operation).
struct TValRec {
  TValType ValType = vtNumber;
  // The number; +1 or -1 for a sign token; for a text, the number found in it.
  double Value = 0.0;
  // The text of a text value; the token text of a number.
  AnsiString Chars;
  // Set by the variable callback (the cells put the bound cell here); not owned.
  void* Obj = nullptr;
  // The items of a list value, sorted; each item's object slot holds its
  // whole-number value (0 for texts in apostrophes). Copies of a token share
  // the list.
  std::shared_ptr<TAnsiStrings> List;
  TCalcType CalcType = ivMul;
  TMathOperation Operation = opNone;

  // The whole-number value of list item `index`.
  std::int32_t ListItemValue(int index) const;
};
using PValRec = TValRec*;

// Called while parsing for every variable token with the token and its
// name; may set the token's Obj and ValType.
using TVariableEvent = std::function<void(PValRec token, const AnsiString& name)>;
// Called while evaluating for every variable operand: `value` arrives as a
// copy of the token and leaves as the operand's value.
using TValueEvent = std::function<void(TValRec& value, const TValRec& token)>;

// The tokens of one expression in source order; owns them.
class TExpressionList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TValRec& Items(int index) const { return *FItems[static_cast<size_t>(index)]; }
  TValRec& Items(int index) { return *FItems[static_cast<size_t>(index)]; }
  void Add(std::unique_ptr<TValRec> token) { FItems.push_back(std::move(token)); }

 private:
  std::vector<std::unique_ptr<TValRec>> FItems;
};

// "Не корректное выражение", the message of a malformed expression.
UnicodeString MalformedExpressionMessage();

// The token list of `text`; nullptr when the text is empty or `onVariable`
// is not set. A malformed expression raises Exception with
// MalformedExpressionMessage(); exceptions of the callback pass on. Either
// way nothing is left allocated.
std::unique_ptr<TExpressionList> ParseExpression(const AnsiString& text, const TVariableEvent& onVariable);

// The value of a parsed expression; the zero record when `list` is nullptr
// or `onValue` is not set. Holds a TEvaluationGuard, so a cycle through
// the value callback ends in an EEvaluationLimit (ECircularReference),
// which the outermost evaluation of a cell must catch.
TValRec EvaluateExpressionList(const TExpressionList* list, const TValueEvent& onValue);

// One binary operation; the result is always a number (truth values 1 and
// 0). A divisor of 0 (for /) or with a whole part of 0 (for DIV, :, MOD, ^)
// gives 0, as in text expressions.
TValRec CalcOperation(const TValRec& left, const TValRec& right, TMathOperation operation);

}  // namespace tabrix
