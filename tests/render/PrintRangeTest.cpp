/*
 * Checks the print-range strings a document keeps: three letters of mode (all, cur, num), three of
 * parity (all, odd, evn), then an optional page list. The cases fix which of pages 1 to 8 pass a
 * range, how its kind and list are read back, how a string is built from dialog choices, and the
 * caption that describes it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/strings/CodePages.h"
#include "render/PrintRange.h"

namespace tabrix {
namespace {

struct RangeCase {
  const char16_t* range;
  // The pages of 1..8 that pass.
  std::vector<int> pages;
};

TEST(PrintRange, PagesThatPassTheRange) {
  const RangeCase cases[] = {
      {u"", {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"allall", {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"numall1,3-5", {1, 3, 4, 5}},
      {u"numodd1-6", {1, 3, 5}},
      {u"allevn", {2, 4, 6, 8}},
      {u"ALLEVN", {2, 4, 6, 8}},
      {u"curall2", {2}},
      {u"numall2-x", {}},
      {u"numall 7 ", {7}},
      {u"numall1,,3,", {1, 3}},
      {u"numall 2 - 4 ,8", {2, 3, 4, 8}},
      {u"numall5-3", {}},
      {u"numall-3,x,,", {}},
      {u"numevn1-8", {2, 4, 6, 8}},
      // A list without the mode that reads it prints every page.
      {u"allall2", {1, 2, 3, 4, 5, 6, 7, 8}},
      // Unknown mode or parity counts as "all"; a parity word in the mode's
      // place is no mode.
      {u"xyzodd", {1, 3, 5, 7}},
      {u"oddall3", {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"numnum3", {3}},
      // A mode that needs a list prints nothing without one.
      {u"numall", {}},
      {u"cur", {}},
  };
  // Each case runs pages 1 to 8 through PageInRange, with the trace naming the range that failed.
  // For example numodd1-6 reads the list 1 to 6 and keeps the odd pages 1, 3 and 5, while a
  // malformed item such as 2-x or a reversed span such as 5-3 lets no page through.
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.range));
    std::vector<int> got;
    for (int page = 1; page <= 8; ++page)
      if (PageInRange(c.range, page)) got.push_back(page);
    EXPECT_EQ(got, c.pages);
  }
}

TEST(PrintRange, KindsAndPageList) {
  EXPECT_EQ(RangeKind(u"all"), 0);
  EXPECT_EQ(RangeKind(u"Cur"), 1);
  EXPECT_EQ(RangeKind(u"NUM"), 2);
  EXPECT_EQ(RangeKind(u"odd"), 3);
  EXPECT_EQ(RangeKind(u"evn"), 4);
  EXPECT_EQ(RangeKind(u"even"), 0);
  EXPECT_EQ(RangeKind(u""), 0);
  EXPECT_EQ(RangePageList(u"numall1-3, 5"), u"1-3, 5");
  EXPECT_EQ(RangePageList(u"num"), u"");
}

TEST(PrintRange, MakeRangeString) {
  struct Case {
    int mode, parity;
    const char16_t* list;
    const char16_t* expected;
  };
  // Building drops what the mode does not use: mode 0 discards the list (0, 4, 1-3 gives allevn),
  // num with an empty list falls back to all, and parity 2 is no parity, so it becomes all.
  const Case cases[] = {
      {0, 0, u"", u"allall"},    {1, 0, u"2", u"curall2"}, {2, 3, u"1-3", u"numodd1-3"}, {2, 4, u"", u"allevn"},
      {0, 4, u"1-3", u"allevn"}, {1, 2, u"4", u"curall4"}, {2, 0, u" 7 ", u"numall 7 "},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeRangeString(c.mode, c.parity, c.list), c.expected) << c.mode << c.parity;
}

TEST(PrintRange, DescribeRange) {
  EXPECT_EQ(DescribeRange(u"allall"), u"Печать документа");
  EXPECT_EQ(DescribeRange(u""), u"Печать документа");
  EXPECT_EQ(DescribeRange(u"numall1-3"), u"Печать документа (страницы: 1-3)");
  EXPECT_EQ(DescribeRange(u"allodd"), u"Печать документа (нечетные)");
  EXPECT_EQ(DescribeRange(u"numevn2,4"), u"Печать документа (страницы: 2,4;четные)");
}

}  // namespace
}  // namespace tabrix
