#pragma once
// Text expressions: the small arithmetic language of cell values, formulas,
// indexes inside cell paths and aggregate specifications, over 8-bit text in
// the system ANSI code page.
//
// A text is an expression when every character belongs to the language and
// its tokens follow each other legally; otherwise it is passed on unchanged.
// There are two precedence levels only: + and - are signs of the following
// term, and every other operator (# % & * / : < > ? ^ |) binds tighter, from
// left to right. ^ is a remainder, ? an equality test and % a percentage.
// Numbers are read and printed with the comma as decimal separator whatever
// the locale. Names are variables whose values come from a TVarManager and
// are read as expressions again.

#include <memory>
#include <optional>
#include <vector>

#include "document/Limits.h"
#include "foundation/AnsiStrings.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

// A list of named variables (Name=Value items) with a value lookup that
// descendants replace (the cell control's TCellVarManager resolves cell
// paths and page variables).
class TVarManager : public TObject {
 public:
  TVarManager();
  ~TVarManager() override;
  TVarManager(const TVarManager&) = delete;
  TVarManager& operator=(const TVarManager&) = delete;

  // The value stored for `name` (names found as TAnsiStrings finds them,
  // without regard to case), or "0" when it is empty or absent.
  virtual AnsiString GetValue(const AnsiString& name);

  // Owned by the manager; unsorted, not owning objects.
  TAnsiStrings* VarList() const { return FVarList.get(); }
  // Copies `list` into VarList; nullptr is ignored.
  void SetVarList(const TAnsiStrings* list);

 private:
  std::unique_ptr<TAnsiStrings> FVarList;
};

enum TTokenKind : Byte {
  tkOperator = 0,  // # % & * / : < > ? ^ |
  tkSign = 1,      // + -
  tkNumber = 2,    // digits and at most one comma
  tkInvalid = 3,   // anything else; also what a read past the last token gives
  tkEnd = 4,       // =
  tkOpen = 5,      // (
  tkClose = 6,     // )
  tkVariable = 7,  // a name: no digit first
};

struct TExprToken {
  AnsiString Text;
  TTokenKind Kind = tkInvalid;
};

// The tokens of `text`, or nothing when the text is no expression. The
// text is taken as it is: EvaluateExpression appends the closing "=" first.
std::optional<std::vector<TExprToken>> TokenizeExpression(const AnsiString& text);

// The value of `text`. `failed` is true and the result 0 when the text is
// empty or no expression. Variables go through `varManager`; without one a
// name is read as a number and raises EConvertError. Raises an
// EEvaluationLimit when variables nest or repeat beyond the evaluation
// bounds (EvaluationGuard.h).
double EvaluateExpression(const AnsiString& text, bool& failed, TVarManager* varManager);

// The value printed with up to 9 decimals, the comma as decimal separator
// and trailing zeros removed (2,5; 0,333333333; 100), or `text` unchanged
// when it is no expression. As the outermost evaluation it answers the
// message of an EEvaluationLimit instead of raising it.
AnsiString EvaluateText(const AnsiString& text, TVarManager* varManager);

// EvaluateText for the UTF-16 texts of cells. A text with characters the
// ANSI code page lacks is no expression and comes back unchanged.
UnicodeString EvaluateCellText(const UnicodeString& text, TVarManager* varManager);

// The printed form EvaluateText uses.
AnsiString ExpressionValueToText(double value);

}  // namespace tabrix
