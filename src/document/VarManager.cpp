#include "document/VarManager.h"

#include "document/EvaluationGuard.h"
#include "foundation/BitsAndRanges.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

TVarManager::TVarManager() : FVarList(std::make_unique<TAnsiStrings>(false, false)) {}

TVarManager::~TVarManager() = default;

AnsiString TVarManager::GetValue(const AnsiString& name) {
  AnsiString value = FVarList->GetValue(name);
  return value.empty() ? AnsiString("0") : value;
}

void TVarManager::SetVarList(const TAnsiStrings* list) {
  if (list != nullptr) FVarList->Assign(list);
}

namespace {

// Stored documents write their numbers with the decimal comma, whatever the
// locale of the machine that shows them.
const TFormatSettings& CommaSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s = TFormatSettings::Russian();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'\u00A0';
    return s;
  }();
  return settings;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsSeparator(unsigned char c) { return c == ' ' || c == '\n' || c == '\r'; }

bool IsOperatorChar(unsigned char c) {
  switch (c) {
    case '#':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case ':':
    case '<':
    case '=':
    case '>':
    case '?':
    case '^':
    case '|': return true;
    default: return false;
  }
}

// Letters of names: the Latin letters, the path and aggregate punctuation
// (! . [ \ ]), the underscore and the upper half of the code page, where
// code page 1251 keeps the Cyrillic letters.
bool IsVariableChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192 || c == '!' || c == '.' || c == '[' ||
         c == '\\' || c == ']' || c == '_';
}

bool IsTokenChar(unsigned char c) { return IsDigit(c) || c == ',' || IsVariableChar(c); }

bool IsNumberText(const AnsiString& s) {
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

// No digit first; names may hold digits after that (Line2, CELLS[2]) but no
// comma, so that a word followed by a comma is no expression.
bool IsVariableText(const AnsiString& s) {
  if (s.empty() || IsDigit(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!IsVariableChar(c) && !IsDigit(c)) return false;
  }
  return true;
}

TTokenKind KindOf(const AnsiString& s) {
  switch (s[0]) {
    case '+':
    case '-': return tkSign;
    case '#':
    case '%':
    case '&':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '^':
    case '|': return tkOperator;
    case '(': return tkOpen;
    case ')': return tkClose;
    case '=': return tkEnd;
    default: break;
  }
  if (IsNumberText(s)) return tkNumber;
  if (IsVariableText(s)) return tkVariable;
  return tkInvalid;
}

bool Follows(TTokenKind kind, TTokenKind previous) {
  switch (kind) {
    case tkEnd:
    case tkClose: return previous != tkOperator && previous != tkSign && previous != tkOpen;
    case tkOperator: return previous != tkOperator && previous != tkSign && previous != tkEnd;
    case tkOpen: return previous != tkNumber && previous != tkVariable;
    case tkNumber:
    case tkVariable: return previous != tkClose;
    case tkInvalid: return false;
    default: return true;
  }
}

// A number token: digits with an optional decimal comma on either side
// ("5," and ",5" too). Digits beyond the double range read as 0.
double NumberValue(const AnsiString& text) {
  size_t comma = text.find(',');
  AnsiString whole = comma == AnsiString::npos ? text : text.substr(0, comma);
  AnsiString fraction = comma == AnsiString::npos ? AnsiString() : text.substr(comma + 1);
  AnsiString normal = (whole.empty() ? AnsiString("0") : whole) + "," + (fraction.empty() ? AnsiString("0") : fraction);
  double value = 0.0;
  return TryStrToFloat(std::string_view(normal), value, CommaSettings()) ? value : 0.0;
}

class TTextEvaluator {
 public:
  TTextEvaluator(const std::vector<TExprToken>& tokens, TVarManager* varManager) : FTokens(tokens), FVars(varManager) {}

  // The sum of signed terms up to `=`, or inside parentheses up to `)`.
  double Sum(bool inParentheses) {
    double total = 0.0;
    for (;;) {
      double sign = TakeSigns();
      TTokenKind kind = PeekKind();
      if (kind == tkInvalid) {
        TakeClosing(inParentheses);
        return total;
      }
      const TExprToken& token = FTokens[FPos++];
      if (kind == tkNumber || kind == tkVariable) {
        total += Chain(sign * OperandValue(token));
      } else if (kind == tkOpen) {
        total += Chain(sign * Sum(true));
      }
      if (TakeClosing(inParentheses)) return total;
    }
  }

 private:
  TTokenKind PeekKind() const { return FPos < FTokens.size() ? FTokens[FPos].Kind : tkInvalid; }

  bool TakeClosing(bool inParentheses) {
    TTokenKind kind = PeekKind();
    if (kind == tkEnd || (inParentheses && kind == tkClose)) {
      ++FPos;
      return true;
    }
    return false;
  }

  double TakeSigns() {
    double sign = 1.0;
    while (PeekKind() == tkSign) {
      if (FTokens[FPos].Text[0] == '-') sign = -sign;
      ++FPos;
    }
    return sign;
  }

  double Chain(double value) {
    while (PeekKind() == tkOperator) {
      char op = FTokens[FPos++].Text[0];
      double sign = TakeSigns();
      double operand = 0.0;
      TTokenKind kind = PeekKind();
      if (kind != tkInvalid) {
        const TExprToken& token = FTokens[FPos++];
        if (kind == tkNumber || kind == tkVariable) {
          operand = OperandValue(token);
        } else if (kind == tkOpen) {
          operand = Sum(true);
        }
      }
      value = ApplyOperator(value, op, sign * operand);
    }
    return value;
  }

  double OperandValue(const TExprToken& token) {
    if (token.Kind == tkNumber) return NumberValue(token.Text);
    if (FVars == nullptr) {
      // Callers without a manager get the platform's conversion error.
      return StrToFloat(std::string_view(token.Text), CommaSettings());
    }
    bool failed = false;
    return EvaluateExpression(FVars->GetValue(token.Text), failed, FVars);
  }

  static double WholeNumber(double x) { return RoundHalfEven(x); }

  static double ApplyOperator(double l, char op, double r) {
    switch (op) {
      case '*': return l * r;
      case '/': return r == 0.0 ? 0.0 : l / r;
      case ':': return IntPart(r) == 0.0 ? 0.0 : FloatDiv(l, r);
      case '^': return IntPart(r) == 0.0 ? 0.0 : FloatMod(l, r);
      case '%': return r * l / 100.0;
      case '&': return static_cast<double>(Round(l) & Round(r));
      case '|': return static_cast<double>(Round(l) | Round(r));
      case '<': return l < r ? 1.0 : 0.0;
      case '>': return l > r ? 1.0 : 0.0;
      case '?': return l == r ? 1.0 : 0.0;
      case '#': {
        // Selections of documents: 0 the magnitude of a negative, 1 a
        // positive value, 3 the value rounded, any other the value when it
        // is a multiple of R.
        std::int64_t selector = Round(r);
        if (selector == 0) return l < 0 ? -l : 0.0;
        if (selector == 1) return l > 0 ? l : 0.0;
        if (selector == 3) return WholeNumber(l);
        return Frac(l / r) == 0.0 ? l : 0.0;
      }
      default: return 0.0;
    }
  }

  const std::vector<TExprToken>& FTokens;
  size_t FPos = 0;
  TVarManager* FVars;
};

}  // namespace

std::optional<std::vector<TExprToken>> TokenizeExpression(const AnsiString& text) {
  std::vector<TExprToken> tokens;
  AnsiString pending;
  TTokenKind previous = tkEnd;
  int depth = 0;
  // The deepest the evaluator can nest: a `)` outside every parenthesis is
  // skipped by it, so this depth never goes below 0.
  int nesting = 0;
  auto flush = [&]() {
    if (pending.empty()) return true;
    TTokenKind kind = KindOf(pending);
    if (!Follows(kind, previous)) return false;
    tokens.push_back(TExprToken{std::move(pending), kind});
    pending.clear();
    previous = kind;
    return true;
  };
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (IsSeparator(c)) {
      if (!flush()) return std::nullopt;
    } else if (IsOperatorChar(c)) {
      if (!flush()) return std::nullopt;
      if (c == '(') {
        ++depth;
        if (++nesting > kMaxExpressionNesting) return std::nullopt;
      } else if (c == ')') {
        --depth;
        if (nesting > 0) --nesting;
      }
      pending.assign(1, ch);
      if (!flush()) return std::nullopt;
    } else if (IsTokenChar(c)) {
      pending += ch;
    } else {
      return std::nullopt;
    }
  }
  if (!flush() || depth != 0) return std::nullopt;
  return tokens;
}

double EvaluateExpression(const AnsiString& text, bool& failed, TVarManager* varManager) {
  TEvaluationGuard guard;
  failed = true;
  if (text.empty()) return 0.0;
  std::optional<std::vector<TExprToken>> tokens = TokenizeExpression(text + "=");
  if (!tokens) return 0.0;
  failed = false;
  TTextEvaluator evaluator(*tokens, varManager);
  return evaluator.Sum(false);
}

AnsiString ExpressionValueToText(double value) {
  AnsiString text = UnicodeToAnsi(FloatToStrF(value, TFloatFormat::ffFixed, 15, 9, CommaSettings()));
  // Only a decimal fraction loses its trailing zeros: the exponent form of
  // values beyond 15 integer digits ends in exponent digits that must stay.
  if (text.find(',') != AnsiString::npos && text.find('E') == AnsiString::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == ',') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

AnsiString EvaluateText(const AnsiString& text, TVarManager* varManager) {
  TEvaluationGuard guard;
  try {
    bool failed = false;
    double value = EvaluateExpression(text, failed, varManager);
    return failed ? text : ExpressionValueToText(value);
  } catch (const EEvaluationLimit& e) {
    if (!guard.IsOutermost()) throw;
    return UnicodeToAnsi(e.Message());
  }
}

UnicodeString EvaluateCellText(const UnicodeString& text, TVarManager* varManager) {
  bool lost = false;
  AnsiString ansi = UnicodeToAnsi(text, CP_ACP, &lost);
  // A character the code page lacks would come back as "?", an operator.
  if (lost) return text;
  TEvaluationGuard guard;
  try {
    bool failed = false;
    double value = EvaluateExpression(ansi, failed, varManager);
    return failed ? text : AnsiToUnicode(ExpressionValueToText(value));
  } catch (const EEvaluationLimit& e) {
    if (!guard.IsOutermost()) throw;
    return e.Message();
  }
}

}  // namespace tabrix
