/*
 * Tests TList, a list of untyped pointers, in one run of edits: insertion order, packing, moving,
 * swapping, removal and sorting. Indexes outside the list raise EListError with the index in the
 * message.
 */
#include <gtest/gtest.h>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/List.h"

namespace tabrix {
namespace {

TEST(List, EditsKeepOrderAndBadIndexesRaise) {
  int a = 1, b = 2, c = 3;
  TList list;
  list.Add(&a);
  list.Add(&c);
  list.Insert(1, &b);
  list.Add(nullptr);
  EXPECT_EQ(list.Count(), 4);
  // Pack drops the nullptr entry, leaving a b c.
  list.Pack();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1], &b);
  list.Move(0, 2);  // b c a
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Last(), &a);
  list.Exchange(0, 1);  // c b a
  EXPECT_EQ(list.IndexOf(&c), 0);
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.Remove(&b), -1);
  // The comparator returns the difference of the pointed-to ints, so the list sorts in ascending
  // order: a b c.
  list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  EXPECT_EQ(list[0], &a);

  try {
    list.Get(2);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    // With two items left, index 2 is one past the end, and the message names that index.
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  // Inserting at 3 is past the count of 2, so it raises.
  EXPECT_THROW(list.Insert(3, &a), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace tabrix
