// Arbitrary texts through both expression languages: under the sanitizers
// every text must end in a value, an unchanged text or the one documented
// failure, with no evaluation level left open.

#include <gtest/gtest.h>

#include <cstdint>

#include "document/EvaluationGuard.h"
#include "document/ExpressionList.h"
#include "document/VarManager.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// A fixed pseudo-random sequence, so that a failure can be replayed.
class TTextSource {
 public:
  // The length ranges from 0 to 23, so empty texts are included. Each character is a pick from 0
  // to 63: the 55 listed characters cover most picks, and the other 9 picks add an arbitrary byte.
  AnsiString Next() {
    static constexpr char kAlphabet[] = "0123456789,,..++--**//::^^%&|<>?#==(())[]\\!_ aZx'\"$;\r\n\t";
    AnsiString text;
    const std::uint32_t length = Random() % 24;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint32_t pick = Random() % 64;
      // The sizeof minus one leaves out the terminating NUL.
      if (pick < sizeof kAlphabet - 1) {
        text += kAlphabet[pick];
      } else {
        text += static_cast<char>(Random() % 256);
      }
    }
    return text;
  }

 private:
  std::uint32_t Random() {
    // One linear congruential step, then the 8 low bits are dropped. Starting from 12345, the
    // first call returns 342300, so the first text has 342300 % 24 = 12 characters.
    FState = FState * 1664525u + 1013904223u;
    return FState >> 8;
  }
  std::uint32_t FState = 12345u;
};

TEST(ExpressionRobustness, ArbitraryTextExpressions) {
  SetSystemCodePage(1251);
  TVarManager vars;
  // x is defined through itself and Z has an unclosed bracket. The alphabet contains both letters,
  // so random texts can name them, and EvaluateText must absorb whatever follows without throwing.
  vars.VarList()->Add("x=x+1");
  vars.VarList()->Add("Z=(2");
  TTextSource source;
  int evaluated = 0;
  for (int i = 0; i < 20000; ++i) {
    const AnsiString text = source.Next();
    SCOPED_TRACE(testing::PrintToString(text));
    AnsiString result;
    ASSERT_NO_THROW(result = EvaluateText(text, &vars));
    // If the tokenizer refuses the text with "=" appended, EvaluateText must return the text
    // unchanged.
    if (TokenizeExpression(text + "=")) {
      ++evaluated;
    } else {
      EXPECT_EQ(result, text);
    }
    ASSERT_EQ(TEvaluationGuard::Depth(), 0);
  }
  EXPECT_GT(evaluated, 1000) << "the texts should exercise evaluation, not only the tokenizer's refusals";
}

TEST(ExpressionRobustness, ArbitraryFormulas) {
  SetSystemCodePage(1251);
  // Names of even length become text tokens, so both value types reach the operators.
  TVariableEvent bind = [](PValRec token, const AnsiString& name) {
    if (name.size() % 2 == 0) token->ValType = vtChars;
  };
  // Each variable reads as the characters "ab".
  TValueEvent value = [](TValRec& v, const TValRec&) { v.Chars = "ab"; };
  TTextSource source;
  int parsed = 0;
  for (int i = 0; i < 20000; ++i) {
    const AnsiString text = source.Next();
    SCOPED_TRACE(testing::PrintToString(text));
    std::unique_ptr<TExpressionList> list;
    try {
      list = ParseExpression(text, bind);
    } catch (const Exception& e) {
      ASSERT_EQ(e.Message(), MalformedExpressionMessage());
      continue;
    }
    // An empty text gives no list. Evaluating that null list must not throw either.
    if (list) ++parsed;
    ASSERT_NO_THROW(EvaluateExpressionList(list.get(), value));
    ASSERT_EQ(TEvaluationGuard::Depth(), 0);
  }
  EXPECT_GT(parsed, 1000) << "the texts should exercise evaluation, not only the parser's refusals";
}

}  // namespace
}  // namespace tabrix
