// Word boundaries of the edit controls: Ctrl+Left, Ctrl+Right and the
// double click, over Latin, Cyrillic, punctuation and line ends.

#include <gtest/gtest.h>

#include "platform/win/window/EditWordBreak.h"

namespace tabrix {
namespace {

struct TStopCase {
  const char16_t* Text;
  std::size_t From;
  std::size_t Prev;
  std::size_t Next;
};

TEST(EditWordBreak, CtrlArrowsStopAtWordStarts) {
  const TStopCase cases[] = {
      {u"alpha beta", 8, 6, 10},   {u"alpha beta", 6, 0, 10}, {u"alpha  beta", 2, 0, 7}, {u"один, два", 4, 0, 6},
      {u"один, два", 5, 4, 6},     {u"a\r\nb", 3, 1, 4},      {u"a\r\nb", 1, 0, 3},      {u"", 0, 0, 0},
      {u"snake_case x", 3, 0, 11}, {u"x  ", 3, 0, 3},         {u"a\u2014b", 1, 0, 2},
  };
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.From << " in " << std::u16string(c.Text).size() << " chars");
    EXPECT_EQ(PrevWordStart(c.Text, c.From), c.Prev);
    EXPECT_EQ(NextWordStart(c.Text, c.From), c.Next);
  }
}

struct TWordCase {
  const char16_t* Text;
  std::size_t At;
  std::size_t Start;
  std::size_t End;
};

TEST(EditWordBreak, DoubleClickTakesTheWordAndItsSpaces) {
  const TWordCase cases[] = {
      {u"alpha бета gamma", 7, 6, 11},  // the word and the space after it
      {u"alpha бета gamma", 14, 11, 16},
      {u"alpha   beta", 6, 5, 8},  // a run of spaces
      {u"end.", 3, 3, 4},          // punctuation is a word of its own
      {u"word\r\nnext", 4, 0, 4},  // at a line end: the word before it
      {u"word", 4, 0, 4},          // at the end of the text likewise
      {u"\r\n", 0, 0, 0},
  };
  for (const TWordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.At);
    std::size_t start = 99, end = 99;
    WordAt(c.Text, c.At, start, end);
    EXPECT_EQ(start, c.Start);
    EXPECT_EQ(end, c.End);
  }
}

}  // namespace
}  // namespace tabrix
