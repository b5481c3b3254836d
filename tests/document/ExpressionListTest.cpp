/*
 * Checks the formula language from both ends: ParseExpression turns a text into a token list,
 * asking a binder callback to attach each variable name, and EvaluateExpressionList reduces that
 * list to one TValRec, asking a valuer callback for each variable's value. The fixture connects
 * the two callbacks through the Variables map: the binder stores a pointer to the map entry in the
 * token's Obj, and the valuer copies the record behind that pointer. The tests cover operators,
 * texts, lists, malformed input, the shape of the token list, empty or missing input and callbacks
 * that throw or recurse. The evaluation guard depth must be back to zero after each evaluation. A
 * last test calls CalcOperation directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "document/EvaluationGuard.h"
#include "document/ExpressionList.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Converts a UTF-8 literal into code page 1251 bytes, so the Cyrillic cases at the end of the
// value test reach the parser as single bytes.
AnsiString A(const char* utf8) { return UnicodeToAnsi(U(utf8), 1251); }

// Sets only Value; Text, below, sets vtChars explicitly.
TValRec Number(double value) {
  TValRec v;
  v.Value = value;
  return v;
}

TValRec Text(const AnsiString& chars) {
  TValRec v;
  v.ValType = vtChars;
  v.Chars = chars;
  return v;
}

// Variables bound by name while parsing, valued from the bound record.
class Formulas : public ::testing::Test {
 protected:
  void SetUp() override {
    // The byte comparisons and case folding in the Cyrillic cases rely on this code page.
    SetSystemCodePage(1251);
    // Keys are upper-case because the binder upper-cases each name before the lookup, so "a*b"
    // finds A and B.
    Variables["A"] = Number(2);
    Variables["B"] = Number(3);
    Variables["T"] = Text("xyz");
  }

  // Each call increments Bound. An unknown name leaves Obj unset, so the valuer leaves the value
  // alone: "unknown" gives 0 and "unknown+1" gives 1.
  TVariableEvent Binder() {
    return [this](PValRec token, const AnsiString& name) {
      ++Bound;
      auto it = Variables.find(AnsiUpperCase(std::string_view(name)));
      // The pointer stays valid after later insertions because std::map nodes do not move, and the
      // fixture owns the map for the whole test.
      if (it != Variables.end()) token->Obj = &it->second;
    };
  }

  TValueEvent Valuer() {
    return [](TValRec& value, const TValRec& token) {
      // Copies the whole record, type included, so "t" evaluates to vtChars "xyz".
      if (token.Obj != nullptr) value = *static_cast<const TValRec*>(token.Obj);
    };
  }

  TValRec Evaluate(const AnsiString& text) {
    auto list = ParseExpression(text, Binder());
    return EvaluateExpressionList(list.get(), Valuer());
  }

  // Makes the comma the decimal separator, as the cases require: "1,5+a" is 1.5 + 2 = 3.5, and
  // "1,2,3" is malformed.
  TFormatSettingsOverride Russian{"ru-RU"};
  std::map<AnsiString, TValRec> Variables;
  int Bound = 0;
};

// Each row gives the text, the expected type, number and characters. In "1+2<4" the comparison is
// applied first: 2<4 gives 1, and 1+1 gives the expected 2.
TEST_F(Formulas, ValuesOfFormulas) {
  struct Case {
    const char* text;
    TValType type;
    double value;
    const char* chars;
  } cases[] = {
      // Precedence: signs loosest, every binary operator at one level.
      {"2+3*4", vtNumber, 14, ""},
      {"2*3+4", vtNumber, 10, ""},
      {"-(2+3)*2", vtNumber, -10, ""},
      {"--2", vtNumber, 2, ""},
      {"2*-3", vtNumber, -6, ""},
      {"1+2<4", vtNumber, 2, ""},
      // Division, whole-number division and remainders; zero divisors give 0.
      {"10/4", vtNumber, 2.5, ""},
      {"10 DIV 3", vtNumber, 3, ""},
      {"10 mod 3", vtNumber, 1, ""},
      {"10:3", vtNumber, 3, ""},
      {"10^3", vtNumber, 1, ""},
      {"-7 DIV 2", vtNumber, -3, ""},
      {"5/0", vtNumber, 0, ""},
      {"0/0", vtNumber, 0, ""},
      {"5 DIV 0,5", vtNumber, 0, ""},
      {"5 MOD 0", vtNumber, 0, ""},
      {"5^0,9", vtNumber, 0, ""},
      {"200%15", vtNumber, 30, ""},
      // Comparisons and bit operations.
      {"5 >= 5", vtNumber, 1, ""},
      {"5<=4", vtNumber, 0, ""},
      {"3=3", vtNumber, 1, ""},
      {"3<>3", vtNumber, 0, ""},
      {"6 XOR 3", vtNumber, 5, ""},
      {"6 AND 3", vtNumber, 2, ""},
      {"6 OR 3", vtNumber, 7, ""},
      {"6&3", vtNumber, 2, ""},
      {"6|3", vtNumber, 7, ""},
      {"2,5 AND 3", vtNumber, 2, ""},
      // Texts: equality ignores case, the others compare bytes.
      {"'abc'='ABC'", vtNumber, 1, ""},
      {"'abc'<>'ABC'", vtNumber, 1, ""},
      {"'abc'<>'abc'", vtNumber, 0, ""},
      {"'b'>'a'", vtNumber, 1, ""},
      {"'a'<'b'", vtNumber, 1, ""},
      {"'a'<='b'", vtNumber, 0, ""},
      {"'ab'*2", vtNumber, 0, ""},
      {"2*'12,5'", vtNumber, 25, ""},
      // Containment in texts and lists.
      {"'bc' IN 'ABCD'", vtNumber, 1, ""},
      {"'x' IN 'abc'", vtNumber, 0, ""},
      {"3 IN [1,2,3]", vtNumber, 1, ""},
      {"3,7 IN [1 2 3]", vtNumber, 1, ""},
      {"4 IN [1,2,3]", vtNumber, 0, ""},
      {"'x' IN ['a','x']", vtNumber, 1, ""},
      {"'X' in ['a','x']", vtNumber, 1, ""},
      {"'y' IN ['a','x']", vtNumber, 0, ""},
      {"2 IN 2", vtNumber, 1, ""},
      {"[1,2] IN [1,2]", vtNumber, 0, ""},
      // NOT applies to the operand after it.
      {"NOT 0", vtNumber, 1, ""},
      {"NOT 5", vtNumber, 0, ""},
      {"1 AND NOT 0", vtNumber, 1, ""},
      {"NOT NOT 5", vtNumber, 5, ""},
      {"-NOT 0", vtNumber, 1, ""},
      {"2*-NOT 0", vtNumber, -2, ""},
      // Terms in a row are added or joined; the last term decides the type.
      {"'ab' 'cd'", vtChars, 0, "abcd"},
      {"'ab'+1", vtNumber, 1, "ab"},
      {"12abc", vtNumber, 12, ""},
      // The first # ends the expression; characters outside the language are skipped.
      {"2 # 3", vtNumber, 2, ""},
      {"a!b", vtNumber, 5, ""},
      {"a;b?", vtNumber, 5, ""},
      {"?", vtNumber, 0, ""},
      // Variables.
      {"a*b", vtNumber, 6, ""},
      {"t", vtChars, 0, "xyz"},
      {"t='XYZ'", vtNumber, 1, ""},
      {"unknown", vtNumber, 0, ""},
      {"unknown+1", vtNumber, 1, ""},
      {"1,5+a", vtNumber, 3.5, ""},
  };
  // All three fields are checked together, so "'ab'+1" must keep its characters "ab" while its
  // number is 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TValRec v = Evaluate(c.text);
    EXPECT_EQ(v.ValType, c.type);
    EXPECT_DOUBLE_EQ(v.Value, c.value);
    EXPECT_EQ(v.Chars, c.chars);
  }
  EXPECT_DOUBLE_EQ(Evaluate(A("'я'>'z'")).Value, 1.0) << "bytes of the code page compare unsigned";
  EXPECT_DOUBLE_EQ(Evaluate(A("'Я'='я'")).Value, 1.0);
  EXPECT_DOUBLE_EQ(Evaluate(A("'ив' IN 'ИВАНОВ'")).Value, 1.0);
}

TEST_F(Formulas, MalformedExpressionsRaise) {
  // One level deeper than kMaxFormulaNesting must raise. The text at 175 has exactly
  // kMaxFormulaNesting levels and evaluates to 1, so the limit itself is allowed.
  const AnsiString deep = AnsiString(kMaxFormulaNesting + 1, '(') + "1" + AnsiString(kMaxFormulaNesting + 1, ')');
  // Unbalanced brackets 100000 deep must end in the same exception as any other malformed text.
  const AnsiString skewed = AnsiString(100000, ')') + "+" + AnsiString(100000, '(') + "1";
  for (const AnsiString& text :
       {AnsiString("* 2"), AnsiString("2+"), AnsiString("(2+3"), AnsiString("2)"), AnsiString("(1+2)3"),
        AnsiString("2(3)"), AnsiString("]"), AnsiString("1 ]"), AnsiString("()"), AnsiString("2*)"),
        AnsiString("1,2,3"), AnsiString("'abc"), AnsiString("[1,2"), deep, skewed}) {
    // The trace is cut to 20 characters so the huge texts do not flood the output.
    SCOPED_TRACE(text.substr(0, 20));
    try {
      ParseExpression(text, Binder());
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The exception must be the base Exception class itself, not a subclass.
      EXPECT_STREQ(e.ClassName(), "Exception");
      EXPECT_EQ(e.Message(), U("Не корректное выражение"));
    }
  }
  const AnsiString fine = AnsiString(kMaxFormulaNesting, '(') + "1" + AnsiString(kMaxFormulaNesting, ')');
  EXPECT_DOUBLE_EQ(Evaluate(fine).Value, 1.0);
}

TEST_F(Formulas, TokensOfAnExpression) {
  // Expects six entries: the variable, the addition, the text, the list, NOT and a closing ivEqv
  // entry. The binder runs only once, for "a".
  auto list = ParseExpression("a+'x' [2,'q'] NOT", Binder());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 6);
  EXPECT_EQ(list->Items(0).CalcType, ivVar);
  EXPECT_EQ(list->Items(0).Obj, &Variables["A"]);
  EXPECT_EQ(list->Items(1).CalcType, ivSum);
  EXPECT_EQ(list->Items(1).Operation, opAdd);
  EXPECT_EQ(list->Items(2).ValType, vtChars);
  EXPECT_EQ(list->Items(2).Chars, "x");
  const TValRec& items = list->Items(3);
  EXPECT_EQ(items.ValType, vtArray);
  ASSERT_TRUE(items.List);
  ASSERT_EQ(items.List->Count(), 2);
  EXPECT_EQ(items.List->Get(0), "2");
  // A list item that is not a number, such as "q", reads as 0.
  EXPECT_EQ(items.ListItemValue(0), 2);
  EXPECT_EQ(items.List->Get(1), "q");
  EXPECT_EQ(items.ListItemValue(1), 0);
  EXPECT_EQ(list->Items(4).CalcType, ivNot);
  EXPECT_EQ(list->Items(5).CalcType, ivEqv);
  EXPECT_EQ(Bound, 1);
  // An empty list still yields an array token, but without a List object.
  auto empty = ParseExpression("[]", Binder());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Items(0).ValType, vtArray);
  EXPECT_FALSE(empty->Items(0).List);
}

TEST_F(Formulas, NothingToParseOrEvaluate) {
  // An empty text and a missing binder both give no list.
  EXPECT_FALSE(ParseExpression("", Binder()));
  EXPECT_FALSE(ParseExpression("1+2", TVariableEvent()));
  // Evaluating no list gives a number record holding 0.
  TValRec zero = EvaluateExpressionList(nullptr, Valuer());
  EXPECT_EQ(zero.ValType, vtNumber);
  EXPECT_EQ(zero.Value, 0.0);
  auto list = ParseExpression("1+2", Binder());
  EXPECT_EQ(EvaluateExpressionList(list.get(), TValueEvent()).Value, 0.0);
}

TEST_F(Formulas, CallbackFailuresPassOn) {
  TVariableEvent failing = [](PValRec, const AnsiString& name) {
    if (name == "bad") throw EConvertError("bad name");
  };
  EXPECT_THROW(ParseExpression("1 + ok + bad * 2", failing), EConvertError);
  // "ok" makes the binder do nothing, so this parse succeeds and leaves a list to evaluate.
  auto list = ParseExpression("1 + ok", failing);
  ASSERT_TRUE(list);
  TValueEvent throwing = [](TValRec&, const TValRec&) { throw EConvertError("no value"); };
  EXPECT_THROW(EvaluateExpressionList(list.get(), throwing), EConvertError);
  // Unwinding through the exception must still close every evaluation level.
  EXPECT_EQ(TEvaluationGuard::Depth(), 0);
}

TEST_F(Formulas, AValueThatReadsItsOwnExpressionStops) {
  auto list = ParseExpression("a+1", Binder());
  ASSERT_TRUE(list);
  // The valuer evaluates the same list again from inside its own evaluation, which must end in
  // ECircularReference rather than endless recursion.
  TValueEvent recursive = [&](TValRec& value, const TValRec&) {
    value = EvaluateExpressionList(list.get(), recursive);
  };
  EXPECT_THROW(EvaluateExpressionList(list.get(), recursive), ECircularReference);
  EXPECT_EQ(TEvaluationGuard::Depth(), 0);
}

// Any of these operations with an array on the left gives 0. So do opAdd and opSub on two numbers
// and opBelow and opAbove on two texts, as checked below.
TEST(CalcOperation, LeftListsAndUnknownOperationsGiveZero) {
  TValRec list;
  list.ValType = vtArray;
  list.Value = 5;
  TValRec two = Number(2);
  for (TMathOperation op : {opMul, opEquel, opAdd, opNone, opNot}) {
    SCOPED_TRACE(static_cast<int>(op));
    EXPECT_EQ(CalcOperation(list, two, op).Value, 0.0);
  }
  EXPECT_EQ(CalcOperation(Number(5), two, opAdd).Value, 0.0);
  EXPECT_EQ(CalcOperation(Number(5), two, opSub).Value, 0.0);
  EXPECT_EQ(CalcOperation(Text("a"), Text("a"), opBelow).Value, 0.0);
  EXPECT_EQ(CalcOperation(Text("a"), Text("a"), opAbove).Value, 0.0);
}

}  // namespace
}  // namespace tabrix
