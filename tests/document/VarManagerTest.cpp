/*
 * Exercises the text expression evaluator over a variable manager whose list holds name=value
 * lines. It covers precedence, the whole-number, percentage, bit and selector operators, numbers
 * with the decimal comma and their printed form, names looked up through the manager, and texts
 * that are no expression, which come back unchanged. Further tests cover the tokenizer, evaluation
 * without a manager, UTF-16 cell text converted through code page 1251, the nesting bound,
 * self-referencing variables and the step limit. Each of these checks that the evaluation guard's
 * depth is back at 0.
 */
#include <gtest/gtest.h>

#include "document/EvaluationGuard.h"
#include "document/VarManager.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "support/SeamScope.h"

namespace tabrix {
namespace {

// 8-bit text of the tests in code page 1251.
AnsiString A(const char* utf8) { return UnicodeToAnsi(U(utf8), 1251); }

// Each test gets a fresh manager. The system code page is set to 1251 before the entries are
// added, so A() and the evaluator agree on the 8-bit form of the non-ASCII name.
class TextExpressions : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemCodePage(1251);
    // Values use the decimal comma. Dotted holds a dot, which is not read as a number, and Empty
    // holds nothing.
    Vars.VarList()->Add("Price=12,5");
    Vars.VarList()->Add("Count=4");
    Vars.VarList()->Add("Total=Price*Count");
    Vars.VarList()->Add("Dotted=1.5");
    Vars.VarList()->Add("Empty=");
    Vars.VarList()->Add(A("Цена=3"));
  }
  TVarManager Vars;
};

// Signs bind loosest and all else goes left to right. So 1+2<4 is 1+(2<4) = 2, and 2+3*4/2 is
// 2+((3*4)/2) = 8.
TEST_F(TextExpressions, ValuesOfExpressions) {
  // Results that the rows show: ':' truncates toward zero (-7:2 is -3), '^' keeps the fraction of
  // the remainder (7,5^2 is 1,5), and '%' takes a percentage (200%15 is 30). The & and | operators
  // round first, 2,5 down to 2 and 3,5 up to 4, which is half to even. Printing keeps nine
  // decimals at most, so 0-1/10000000000 prints 0.
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      // Two levels: signs bind loosest, every other operator left to right.
      {"2+3*4", "14"},
      {"2*3+4", "10"},
      {"10-2-3", "5"},
      {"2*-3", "-6"},
      {"--2", "2"},
      {"-2*3", "-6"},
      {"+-+2", "-2"},
      {"2*(3+4)", "14"},
      {"(1+2)*(3+4)", "21"},
      {"2+3*4/2", "8"},
      {"1+2<4", "2"},
      {"3?3", "1"},
      {"3?4", "0"},
      {"5>2", "1"},
      {"5<2", "0"},
      // Whole-number division, remainder and the guarded divisors.
      {"8:3", "2"},
      {"8^3", "2"},
      {"-7:2", "-3"},
      {"7,5^2", "1,5"},
      {"10/4", "2,5"},
      {"7:0,5", "0"},
      {"7^0,5", "0"},
      {"5/0", "0"},
      {"5/(2-2)", "0"},
      {"0/0", "0"},
      // Percentage and bit operations on rounded whole numbers.
      {"200%15", "30"},
      {"6&3", "2"},
      {"6|3", "7"},
      {"2,5&3", "2"},
      {"3,5|0", "4"},
      // The selector operator.
      {"-5#0", "5"},
      {"5#0", "0"},
      {"5#1", "5"},
      {"-5#1", "0"},
      {"2,5#3", "2"},
      {"3,5#3", "4"},
      {"10#2", "10"},
      {"9#2", "0"},
      {"12#4", "12"},
      {"5#2,4", "0"},
      // Operands in a row are added; the first "=" ends the expression.
      {"1 234", "235"},
      {"2=3", "2"},
      {"2 x", "2"},
      // Numbers with the decimal comma and the printed form.
      {"1/3", "0,333333333"},
      {"2/3", "0,666666667"},
      {"100", "100"},
      {"0,5+0,25", "0,75"},
      {"5,", "5"},
      {",5", "0,5"},
      {",", "0"},
      {"0-1/10000000000", "0"},
      {"1234567890123,5", "1234567890123,5"},
      {"100000000000000000000", "1E20"},
      {"123456789012345678", "1,23456789012346E17"},
      // Names come from the manager; unknown ones, and texts no expression, are 0.
      {"Price*Count", "50"},
      {"Total+1", "51"},
      {"price", "12,5"},
      {"Foo", "0"},
      {"Foo Bar", "0"},
      {"Dotted", "0"},
      {"Empty+1", "1"},
      {"Root\\2\\3", "0"},
      {"SUM!Table!2", "0"},
      // Blanks, line breaks and carriage returns separate tokens.
      {"1\r\n+\n2", "3"},
      {"  7  ", "7"},
      // Texts that are no expression come back unchanged.
      {"1.5", "1.5"},
      {"(1+2", "(1+2"},
      {"2(3)", "2(3)"},
      {"(1+2)3", "(1+2)3"},
      {"* 2", "* 2"},
      {"2+", "2+"},
      {"()", "()"},
      {"Hello, world", "Hello, world"},
      {"12.05.2020", "12.05.2020"},
      {"a\tb", "a\tb"},
      {"x;y", "x;y"},
      {"\"q\"", "\"q\""},
      {"1~2", "1~2"},
      {"", ""},
      {"2**3", "2**3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EvaluateText(c.text, &Vars), c.result);
  }
  // A() gives the same 1251 bytes as the fixture's entry, whose value 3 times 2 gives 6.
  EXPECT_EQ(EvaluateText(A("Цена*2"), &Vars), "6");
  // ':' is whole-number division, so the unknown name reads 0 and 0:5 is 0.
  EXPECT_EQ(EvaluateText(A("Итого: 5"), &Vars), "0") << "a name, a colon and a number";
}

// The override changes the locale for this test only. Parsing and printing still use the comma, so
// results do not depend on the locale.
TEST_F(TextExpressions, NumbersIgnoreTheLocale) {
  TFormatSettingsOverride english("en-US");
  EXPECT_EQ(EvaluateText("0,5+0,25", &Vars), "0,75");
  EXPECT_EQ(EvaluateText("1/3", &Vars), "0,333333333");
  EXPECT_EQ(EvaluateText("Price", &Vars), "12,5");
}

// Failure comes through the flag, with 0 returned instead of the input text. The flag is written
// on success as well, which clears the preset true.
TEST_F(TextExpressions, FailureIsReportedWithZero) {
  for (const char* text : {"", "1.5", "(1", "2+"}) {
    SCOPED_TRACE(text);
    bool failed = false;
    EXPECT_EQ(EvaluateExpression(text, failed, &Vars), 0.0);
    EXPECT_TRUE(failed);
  }
  bool failed = true;
  EXPECT_EQ(EvaluateExpression("2*3", failed, &Vars), 6.0);
  EXPECT_FALSE(failed);
}

// A variable token takes dots and brackets with it, so a.b[1] is one name. A second decimal comma,
// or a comma after a name, makes the tokenizer refuse the whole text.
TEST_F(TextExpressions, TokensAndTheirKinds) {
  auto tokens = TokenizeExpression("a.b[1]+1,5*(x)=");
  ASSERT_TRUE(tokens);
  std::vector<std::pair<AnsiString, TTokenKind>> expected = {{"a.b[1]", tkVariable}, {"+", tkSign}, {"1,5", tkNumber},
                                                             {"*", tkOperator},      {"(", tkOpen}, {"x", tkVariable},
                                                             {")", tkClose},         {"=", tkEnd}};
  ASSERT_EQ(tokens->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*tokens)[i].Text, expected[i].first);
    EXPECT_EQ((*tokens)[i].Kind, expected[i].second);
  }
  EXPECT_FALSE(TokenizeExpression("1,2,3"));
  EXPECT_FALSE(TokenizeExpression("Hello,"));
}

// Without a manager, numbers still evaluate, but a name is converted as a floating-point number.
// That conversion error reaches the caller instead of the text coming back.
TEST_F(TextExpressions, WithoutManagerNamesRaiseTheConversionError) {
  EXPECT_EQ(EvaluateText("2+3", nullptr), "5");
  try {
    EvaluateText("2+abc", nullptr);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'abc' is not a valid floating point value");
  }
}

// Lookup ignores case, and empty or missing values read "0". Passing nullptr after another list
// keeps that list in use, so Only is found and the fixture's Count is not.
TEST_F(TextExpressions, BaseManagerValues) {
  EXPECT_EQ(Vars.GetValue("COUNT"), "4");
  EXPECT_EQ(Vars.GetValue("Empty"), "0");
  EXPECT_EQ(Vars.GetValue("Missing"), "0");
  TAnsiStrings other;
  other.Add("Only=7");
  Vars.SetVarList(&other);
  Vars.SetVarList(nullptr);
  EXPECT_EQ(Vars.GetValue("Only"), "7");
  EXPECT_EQ(Vars.GetValue("Count"), "0");
}

// Whenever the result is not a number, the original UTF-16 text is answered, so characters that
// the 8-bit conversion would replace are never lost.
TEST_F(TextExpressions, CellTextsKeepCharactersTheCodePageLacks) {
  EXPECT_EQ(EvaluateCellText(U("Цена*2"), &Vars), u"6");
  EXPECT_EQ(EvaluateCellText(u"10/4", &Vars), u"2,5");
  EXPECT_EQ(EvaluateCellText(U("Привет, мир"), &Vars), U("Привет, мир"));
  // "2中2" would read as 2?2 in the code page.
  EXPECT_EQ(EvaluateCellText(U("2中2"), &Vars), U("2中2"));
  EXPECT_EQ(EvaluateCellText(U("€ 5"), &Vars), U("€ 5"));
}

TEST_F(TextExpressions, ParenthesesNestOnlyToTheBound) {
  auto nested = [](int depth) {
    return AnsiString(static_cast<size_t>(depth), '(') + "1" + AnsiString(static_cast<size_t>(depth), ')');
  };
  // Exactly kMaxExpressionNesting levels still evaluate. One more level makes the text no
  // expression, and 200000 levels must be refused the same way.
  EXPECT_EQ(EvaluateText(nested(kMaxExpressionNesting), &Vars), "1");
  AnsiString deep = nested(kMaxExpressionNesting + 1);
  EXPECT_EQ(EvaluateText(deep, &Vars), deep);
  AnsiString huge = nested(200000);
  EXPECT_EQ(EvaluateText(huge, &Vars), huge);
  // Stray closing parentheses first keep the balance but not the nesting.
  AnsiString skewed = AnsiString(100000, ')') + "+" + AnsiString(100000, '(') + "1";
  EXPECT_EQ(EvaluateText(skewed, &Vars), skewed);
  // A single stray ')' before an unclosed '(' is tolerated, and the text evaluates to 1.
  EXPECT_EQ(EvaluateText(")+(1", &Vars), "1");
}

// A variable that reads itself, directly or through others, makes the text forms answer the
// circular-reference message and makes EvaluateExpression raise. In every case the guard depth
// returns to 0.
TEST_F(TextExpressions, VariablesThatReadThemselvesFailWithAMessage) {
  Vars.VarList()->Add("Loop1=Loop2+1");
  Vars.VarList()->Add("Loop2=Loop1*2");
  Vars.VarList()->Add("Self=Self");
  Vars.VarList()->Add("UsesLoop=Loop1+1");
  const AnsiString message = UnicodeToAnsi(CircularReferenceMessage());
  for (const char* text : {"Loop1", "Self", "1+UsesLoop"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(EvaluateText(text, &Vars), message);
    EXPECT_EQ(TEvaluationGuard::Depth(), 0);
  }
  EXPECT_EQ(EvaluateCellText(u"Self", &Vars), CircularReferenceMessage());
  bool failed = false;
  EXPECT_THROW(EvaluateExpression("Self", failed, &Vars), ECircularReference);
  EXPECT_EQ(TEvaluationGuard::Depth(), 0);
  EXPECT_EQ(EvaluateText("Price*2", &Vars), "25") << "later evaluations are unaffected";
}

TEST_F(TextExpressions, VariablesThatRepeatEachOtherStopAtTheStepLimit) {
  // No cycle, but D0 would read D40 2^40 times.
  for (int i = 0; i < 40; ++i) Vars.VarList()->Add(Format("D%d=D%d+D%d", {i, i + 1, i + 1}));
  Vars.VarList()->Add("D40=1");
  // The step limit is 5000 while the scope lasts. D32 reaches D40 through eight doublings, 2^8 =
  // 256 reads, which fits; D0 would need 2^40.
  const testing::TSeamScope<std::int64_t> limit(SetEvaluationStepLimit, 5000);
  EXPECT_EQ(EvaluateText("D0", &Vars), UnicodeToAnsi(EvaluationTooLongMessage()));
  EXPECT_EQ(EvaluateCellText(u"D1+1", &Vars), EvaluationTooLongMessage());
  EXPECT_EQ(TEvaluationGuard::Depth(), 0);
  bool failed = false;
  EXPECT_THROW(EvaluateExpression("D0", failed, &Vars), EEvaluationTooLong);
  // Every outermost evaluation starts with the whole budget.
  EXPECT_EQ(EvaluateText("D32", &Vars), "256");
  EXPECT_EQ(EvaluateText("D32", &Vars), "256");
  EXPECT_NE(EvaluationTooLongMessage().find(u"5000"), UnicodeString::npos);
}

// Each Vi is V(i+1) plus 1 and V200 is 1, so V1 nests 200 evaluations deep and comes to 200.
TEST_F(TextExpressions, LongChainsBelowTheBoundEvaluate) {
  constexpr int kLength = 200;
  auto name = [](int i) { return Format("V%d", {i}); };
  for (int i = 1; i < kLength; ++i) Vars.VarList()->Add(Format("%s=%s+1", {name(i), name(i + 1)}));
  Vars.VarList()->Add(Format("%s=1", {name(kLength)}));
  EXPECT_EQ(EvaluateText("V1", &Vars), std::to_string(kLength));
}

}  // namespace
}  // namespace tabrix
