/*
 * Turns conditional-text formulas into token lists and evaluates them. TFormulaParser scans the
 * text with a # appended, groups characters by class into runs, makes each run a TValRec token
 * (MakeSingle for one character, MakeSeveral for longer runs), calls the variable callback for
 * names and rejects a token that may not follow the one before. TFormulaEvaluator then walks the
 * list once with a cursor: Sum adds signed terms until # or a closing parenthesis, Chain folds the
 * binary operators after a term from left to right through CalcOperation, and a parenthesis
 * recurses into Sum. For lists built by ParseExpression, the parser's nesting cap bounds that
 * recursion.
 */
#include "document/ExpressionList.h"

#include <string_view>

#include "document/EvaluationGuard.h"
#include "foundation/BitsAndRanges.h"
#include "foundation/NumberText.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// Reads back the integer that ParseList stored in the item's object slot, cut to 32 bits; a record
// without a list gives 0.
std::int32_t TValRec::ListItemValue(int index) const {
  if (!List) return 0;
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(List->GetObject(index)));
}

UnicodeString MalformedExpressionMessage() { return U("Не корректное выражение"); }

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Letters that start a name: Latin letters, $ . \ _ and the upper half of
// the code page (the Cyrillic letters of code page 1251).
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192 || c == '$' || c == '.' || c == '\\' || c == '_';
}

// After its first letter a name also takes digits and commas, so a1,b is a single name token.
bool IsNameChar(unsigned char c) { return IsNameStart(c) || IsDigit(c) || c == ','; }

bool IsComparisonChar(unsigned char c) { return c == '<' || c == '=' || c == '>'; }

enum class TCharClass { Number, Name, Operator, Comparison, Parenthesis, Separator, Text, List, Other };

// The comma is tested first, so it starts a number run even though names may contain it; the class
// decides how far the parser's run reaches.
TCharClass ClassOf(unsigned char c) {
  if (c == ',' || IsDigit(c)) return TCharClass::Number;
  if (IsNameStart(c)) return TCharClass::Name;
  switch (c) {
    case '#':
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case ':':
    case '^':
    case '|': return TCharClass::Operator;
    case '<':
    case '=':
    case '>': return TCharClass::Comparison;
    case '(':
    case ')': return TCharClass::Parenthesis;
    case ' ':
    case '\n':
    case '\r': return TCharClass::Separator;
    case '\'': return TCharClass::Text;
    case '[':
    case ']': return TCharClass::List;
    default: return TCharClass::Other;
  }
}

// Only the three run classes reach here; the default serves comparison runs, so <= and <> each
// stay one token.
bool InRun(TCharClass run, unsigned char c) {
  switch (run) {
    case TCharClass::Number: return c == ',' || IsDigit(c);
    case TCharClass::Name: return IsNameChar(c);
    default: return IsComparisonChar(c);
  }
}

// Digits with at most one comma: 12,5 and ,5 pass, while 1,2,3 and an empty run do not.
bool IsNumberText(std::string_view s) {
  int commas = 0;
  for (unsigned char c : s) {
    if (c == ',') {
      if (++commas > 1) return false;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return !s.empty();
}

bool IsNameText(std::string_view s) {
  if (s.empty() || !IsNameStart(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// Blanks and commas part the items; an item in apostrophes is a text, any
// other also carries its whole-number value.
std::shared_ptr<TAnsiStrings> ParseList(std::string_view text) {
  // For the inside of [1, 2, 'x'] the segments are 1, an empty one after the comma, 2, another
  // empty one and 'x'; empty segments are skipped, giving three items, the text one without its
  // apostrophes.
  auto list = std::make_shared<TAnsiStrings>(true, false);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',') ++j;
    std::string_view segment = text.substr(i, j - i);
    // A quoted text that holds a blank or comma is split there, and neither half is enclosed at
    // both ends, so both halves become items of value 0.
    if (segment.size() >= 2 && segment.front() == '\'' && segment.back() == '\'') {
      list->Add(AnsiString(segment.substr(1, segment.size() - 2)));
    } else if (!segment.empty()) {
      // StrToIntDefA gives 0 for an item that is not a whole number, such as abc.
      std::intptr_t value = StrToIntDefA(AnsiString(segment), 0);
      list->AddObject(AnsiString(segment), reinterpret_cast<TObject*>(value));
    }
    i = j + 1;
  }
  // An empty list such as [] leaves the token's List null; CalcOperation treats that as a list
  // without items.
  if (list->Count() == 0) return nullptr;
  return list;
}

struct TKeyword {
  const char* Text;
  TCalcType CalcType;
  TMathOperation Operation;
};

// Matched against the upper-cased run, so and, And and AND are alike; <=, >= and <> are here
// because comparison characters form runs. DIV and MOD give the same operations as : and ^.
constexpr TKeyword kKeywords[] = {
    {"AND", ivMul, opAnd}, {"OR", ivMul, opOr},      {"XOR", ivMul, opXOR},  {"DIV", ivMul, opDiv},
    {"MOD", ivMul, opMod}, {"IN", ivMul, opContain}, {"<=", ivMul, opBelow}, {">=", ivMul, opAbove},
    {"<>", ivMul, opDiff}, {"NOT", ivNot, opNone},
};

// Sign tokens carry +1 or -1 in Value so that TakeSigns can multiply them; a single digit becomes
// a number token with the digit as its text. A character handled nowhere here, such as a lone
// comma, keeps the default kind: a binary operator without operation.
void MakeSingle(TValRec& token, unsigned char c) {
  auto binary = [&token](TMathOperation op) {
    token.CalcType = ivMul;
    token.Operation = op;
  };
  switch (c) {
    case '+':
      token.CalcType = ivSum;
      token.Operation = opAdd;
      token.Value = 1.0;
      return;
    case '-':
      token.CalcType = ivSum;
      token.Operation = opSub;
      token.Value = -1.0;
      return;
    case '%': binary(opPercent); return;
    case '&': binary(opAnd); return;
    case '*': binary(opMul); return;
    case '/': binary(opFrac); return;
    case ':': binary(opDiv); return;
    case '<': binary(opLess); return;
    case '=': binary(opEquel); return;
    case '>': binary(opGreate); return;
    case '^': binary(opMod); return;
    case '|': binary(opOr); return;
    case '(': token.CalcType = ivLBr; return;
    case ')': token.CalcType = ivRBr; return;
    case '#': token.CalcType = ivEqv; return;
    default: break;
  }
  if (IsDigit(c)) {
    token.CalcType = ivVal;
    token.Value = c - '0';
    token.Chars.assign(1, static_cast<char>(c));
  } else if (IsNameStart(c)) {
    token.CalcType = ivVar;
  }
}

// Runs of two or more characters: a closed text or list first, then keywords, numbers and names. A
// text run without a closing apostrophe ends at the appended #, so it matches none of these.
void MakeSeveral(TValRec& token, std::string_view text) {
  if (text.front() == '\'' && text.back() == '\'') {
    token.ValType = vtChars;
    token.CalcType = ivVal;
    token.Chars = AnsiString(text.substr(1, text.size() - 2));
    token.Value = ExtractFloatA(token.Chars);
    return;
  }
  // The bracket contents go to ParseList without the brackets; Parse has already ended the run at
  // the first ].
  if (text.front() == '[' && text.back() == ']') {
    token.ValType = vtArray;
    token.CalcType = ivVal;
    token.List = ParseList(text.substr(1, text.size() - 2));
    return;
  }
  AnsiString upper = AnsiUpperCase(text);
  for (const TKeyword& keyword : kKeywords) {
    if (upper == keyword.Text) {
      token.CalcType = keyword.CalcType;
      token.Operation = keyword.Operation;
      return;
    }
  }
  // A run that passes none of the tests, such as 1,2,3 or =<, keeps the default kind, a binary
  // operator without operation.
  if (IsNumberText(text)) {
    token.CalcType = ivVal;
    token.Chars = AnsiString(text);
    token.Value = ExtractFloatA(token.Chars);
  } else if (IsNameText(text)) {
    token.CalcType = ivVar;
  }
}

// The parser starts with previous ivEqv, so an expression cannot open with a binary operator. A
// binary operator may not follow a sign or another operator, # and ) may not follow an operator,
// sign or (, ( may not follow a value or name, and a value may not follow ). Signs and NOT may
// follow anything.
bool Follows(TCalcType kind, TCalcType previous) {
  switch (kind) {
    case ivEqv:
    case ivRBr: return previous != ivMul && previous != ivSum && previous != ivLBr;
    case ivMul: return previous != ivMul && previous != ivSum && previous != ivEqv;
    case ivLBr: return previous != ivVal && previous != ivVar;
    case ivVal:
    case ivVar: return previous != ivRBr;
    case ivErr: return false;
    default: return true;
  }
}

class TFormulaParser {
 public:
  // The appended # spares the text its own end mark; a # written inside the text ends evaluation
  // there. The callback is held by reference, so the parser must not outlive it, as
  // ParseExpression ensures by keeping both on its stack.
  TFormulaParser(const AnsiString& text, const TVariableEvent& onVariable)
      : FText(text + "#"), FOnVariable(onVariable), FList(std::make_unique<TExpressionList>()) {}

  std::unique_ptr<TExpressionList> Parse() {
    const size_t n = FText.size();
    size_t i = 0;
    // The loop stops at the first error; the tokens made so far go with FList when the exception
    // below unwinds the parser.
    while (i < n && !FError) {
      unsigned char c = static_cast<unsigned char>(FText[i]);
      TCharClass cls = ClassOf(c);
      switch (cls) {
        case TCharClass::Number:
        case TCharClass::Name:
        case TCharClass::Comparison: {
          size_t j = i;
          while (j < n && InRun(cls, static_cast<unsigned char>(FText[j]))) ++j;
          Finish(i, j);
          i = j;
          break;
        }
        case TCharClass::Operator:
          Finish(i, i + 1);
          ++i;
          break;
        case TCharClass::Parenthesis:
          // FDepth is the running balance, checked only after the whole text, so (1 and 1) both
          // fail; FNesting caps how deep the evaluator will recurse into Sum.
          if (c == '(') {
            ++FDepth;
            if (++FNesting > kMaxFormulaNesting) FError = true;
          } else {
            --FDepth;
            if (FNesting > 0) --FNesting;
          }
          if (!FError) Finish(i, i + 1);
          ++i;
          break;
        case TCharClass::Text:
        case TCharClass::List: {
          // A ] that no [ opened is an error at once.
          if (c == ']') {
            FError = true;
            break;
          }
          // A text or list runs up to and including its closing character; without one it runs to
          // the end, taking the appended # with it.
          size_t close = FText.find(c == '\'' ? '\'' : ']', i + 1);
          size_t end = close == AnsiString::npos ? n : close + 1;
          Finish(i, end);
          i = end;
          break;
        }
        // Blanks, line ends and every other character only separate tokens and are dropped.
        default: ++i; break;
      }
    }
    if (FError || FDepth != 0) throw Exception(MalformedExpressionMessage());
    return std::move(FList);
  }

 private:
  // The variable callback runs before the order check, so it also sees a token that is then
  // rejected and freed with the failed parse; an accepted token joins the list and becomes the
  // previous kind for the next check.
  void Finish(size_t begin, size_t end) {
    std::string_view text(FText.data() + begin, end - begin);
    auto token = std::make_unique<TValRec>();
    if (text.size() == 1) {
      MakeSingle(*token, static_cast<unsigned char>(text[0]));
    } else {
      MakeSeveral(*token, text);
    }
    if (token->CalcType == ivVar) FOnVariable(token.get(), AnsiString(text));
    if (!Follows(token->CalcType, FPrevious)) {
      FError = true;
      return;
    }
    FPrevious = token->CalcType;
    FList->Add(std::move(token));
  }

  AnsiString FText;
  const TVariableEvent& FOnVariable;
  std::unique_ptr<TExpressionList> FList;
  TCalcType FPrevious = ivEqv;
  int FDepth = 0;
  // The deepest the evaluator can nest (it skips a `)` outside every
  // parenthesis, so this never goes below 0).
  int FNesting = 0;
  bool FError = false;
};

class TFormulaEvaluator {
 public:
  TFormulaEvaluator(const TExpressionList& list, const TValueEvent& onValue) : FList(list), FOnValue(onValue) {}

  // Signs multiply the operand before NOT flips it, and Chain applies the operators that follow.
  // Number terms add up, text terms are appended, and the result takes the type of the last term.
  // For 2+3*4: term 2, then the sign + (value 1) with term 3 chained by *4 to 12, and # ends the
  // sum at 14.
  TValRec Sum(bool inParentheses) {
    TValRec result;
    for (;;) {
      double mult = TakeSigns();
      bool negate = false;
      TCalcType kind = TakeOperand(negate);
      // Past the last token the sum so far is the answer.
      if (kind == ivErr) return result;
      // A token that is no operand, such as a ) outside any parenthesis, adds nothing and is
      // passed over.
      if (kind == ivVal || kind == ivVar || kind == ivLBr) {
        TValRec operand = OperandOf(kind);
        operand.Value *= mult;
        // NOT maps 0 to 1 and anything else to 0; the sign is applied first, so -NOT 0 gives 1.
        if (negate) operand.Value = operand.Value == 0.0 ? 1.0 : 0.0;
        TValRec term = Chain(std::move(operand));
        result.ValType = term.ValType;
        if (term.ValType == vtNumber) {
          result.Value += term.Value;
        } else if (term.ValType == vtChars) {
          result.Chars += term.Chars;
        }
      }
      TCalcType next = PeekKind();
      if (next == ivEqv || (inParentheses && next == ivRBr)) {
        ++FPos;
        return result;
      }
    }
  }

 private:
  TCalcType PeekKind() const { return FPos < FList.Count() ? FList.Items(FPos).CalcType : ivErr; }

  // Two minus signs give +1, so --3 is 3.
  double TakeSigns() {
    double mult = 1.0;
    while (PeekKind() == ivSum) mult *= FList.Items(FPos++).Value;
    return mult;
  }

  // Takes the next token and the NOTs before the operand; answers the
  // operand's class (ivErr past the end) and leaves FCurrent on it.
  TCalcType TakeOperand(bool& negate) {
    for (;;) {
      TCalcType kind = PeekKind();
      if (kind == ivErr) return ivErr;
      FCurrent = &FList.Items(FPos++);
      if (kind != ivNot) return kind;
      negate = !negate;
    }
  }

  // A ( starts a nested Sum that consumes up to its matching ); a variable's value comes from the
  // callback, which receives a copy of the token.
  TValRec OperandOf(TCalcType kind) {
    if (kind == ivLBr) return Sum(true);
    TValRec value = *FCurrent;
    if (kind == ivVar) FOnValue(value, *FCurrent);
    return value;
  }

  // Folds binary operators left to right onto the term: 8/2*3 is (8/2)*3 = 12. Here NOT applies
  // before the signs, so 2*-NOT 0 gives 2*(-1) = -2; an operator followed by no operand works with
  // the zero record.
  TValRec Chain(TValRec value) {
    while (PeekKind() == ivMul) {
      TMathOperation op = FList.Items(FPos++).Operation;
      double mult = TakeSigns();
      bool negate = false;
      TCalcType kind = TakeOperand(negate);
      TValRec operand;
      if (kind == ivVal || kind == ivVar || kind == ivLBr) operand = OperandOf(kind);
      if (negate) operand.Value = operand.Value == 0.0 ? 1.0 : 0.0;
      operand.Value *= mult;
      value = CalcOperation(value, operand, op);
    }
    return value;
  }

  const TExpressionList& FList;
  const TValueEvent& FOnValue;
  int FPos = 0;
  const TValRec* FCurrent = nullptr;
};

double Truth(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

std::unique_ptr<TExpressionList> ParseExpression(const AnsiString& text, const TVariableEvent& onVariable) {
  if (text.empty() || !onVariable) return nullptr;
  TFormulaParser parser(text, onVariable);
  return parser.Parse();
}

TValRec EvaluateExpressionList(const TExpressionList* list, const TValueEvent& onValue) {
  if (list == nullptr || !onValue) return TValRec();
  TEvaluationGuard guard;
  TFormulaEvaluator evaluator(*list, onValue);
  return evaluator.Sum(false);
}

// Only the left operand's type picks the branch; a list on the left gives 0 for every operation,
// and an operation the branch does not list, such as * between texts, also leaves 0.
TValRec CalcOperation(const TValRec& left, const TValRec& right, TMathOperation operation) {
  TValRec result;
  const double l = left.Value;
  const double r = right.Value;
  double& v = result.Value;
  if (left.ValType == vtNumber) {
    switch (operation) {
      case opMul: v = l * r; break;
      // A divisor of 0 gives 0, as the text expressions of the same cells do.
      case opFrac: v = r == 0.0 ? 0.0 : l / r; break;
      case opDiv: v = FloatDiv(l, r); break;
      // ^ and MOD test the divisor's whole part, so 7 ^ 0,5 gives 0.
      case opMod: v = IntPart(r) == 0.0 ? 0.0 : FloatMod(l, r); break;
      // A percentage of the right side: 50 % 200 gives 200*50/100 = 100.
      case opPercent: v = r * l / 100.0; break;
      case opEquel: v = Truth(l == r); break;
      case opLess: v = Truth(l < r); break;
      case opGreate: v = Truth(l > r); break;
      case opBelow: v = Truth(l <= r); break;
      case opAbove: v = Truth(l >= r); break;
      case opDiff: v = Truth(l != r); break;
      // Bitwise on the two values rounded to integers; for truth values 1 and 0 this is the
      // logical AND, OR and XOR.
      case opAnd: v = static_cast<double>(Round(l) & Round(r)); break;
      case opOr: v = static_cast<double>(Round(l) | Round(r)); break;
      case opXOR: v = static_cast<double>(Round(l) ^ Round(r)); break;
      case opContain:
        // Against a list, the left value truncated to a whole number is compared with each item's
        // stored value, so 2 IN [1, 2] gives 1; against a single value IN is plain equality.
        if (right.ValType == vtArray) {
          const std::int64_t whole = TruncToInt64(l);
          const int count = right.List ? right.List->Count() : 0;
          bool found = false;
          for (int i = 0; i < count && !found; ++i) found = right.ListItemValue(i) == whole;
          v = Truth(found);
        } else {
          v = Truth(l == r);
        }
        break;
      default: break;
    }
  } else if (left.ValType == vtChars) {
    const std::string_view ls(left.Chars);
    const std::string_view rs(right.Chars);
    switch (operation) {
      // Equality of texts ignores case while <> does not, so 'a' = 'A' and 'a' <> 'A' both give 1.
      case opEquel: v = Truth(AnsiSameText(ls, rs)); break;
      // std::string_view compares bytes as unsigned characters.
      case opLess: v = Truth(ls.compare(rs) < 0); break;
      case opGreate: v = Truth(ls.compare(rs) > 0); break;
      case opDiff: v = Truth(ls != rs); break;
      case opContain:
        if (right.ValType == vtArray) {
          v = Truth(right.List && right.List->IndexOf(left.Chars) >= 0);
        } else {
          // Text IN text is a case-insensitive substring test with the left side as the part
          // sought: 'b' IN 'ABC' gives 1.
          v = Truth(AnsiUpperCase(rs).find(AnsiUpperCase(ls)) != AnsiString::npos);
        }
        break;
      default: break;
    }
  }
  return result;
}

}  // namespace tabrix
