/*
 * Exercises TAnsiStrings, a list of byte strings each paired with an object pointer, and its
 * locking subclass TBlockStrings. The tests cover sorted lists acting as case-insensitive sets,
 * out-of-range indexes that are ignored instead of raised, name=value access, line and comma text,
 * object ownership, Changed notification, capacity growth, searching, sorting, assignment, streams
 * and a per-process instance counter. Each test builds its own lists, so the only state shared
 * between them is the instance counter.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/AnsiStrings.h"
#include "foundation/ProcessServices.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using V = std::vector<std::string>;

// Copies the strings out in index order so a whole list can be compared with one vector literal.
V Items(const TAnsiStrings& list) {
  V r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

// Appends its Id to the shared log when destroyed, so a test can see which owned objects a list
// freed and in what order.
struct Counted : TObject {
  Counted(std::vector<int>& log, int id) : Log(log), Id(id) {}
  ~Counted() override { Log.push_back(Id); }
  std::vector<int>& Log;
  int Id;
};

// Counts Changed calls.
class Watched : public TAnsiStrings {
 public:
  using TAnsiStrings::TAnsiStrings;
  void Changed() override { ++Changes; }
  int Changes = 0;
};

TEST(AnsiStrings, SortedListIsASetInCollationOrder) {
  TAnsiStrings list(true);
  list.Add("b");
  list.Add("a");
  EXPECT_EQ(list.Add("B"), 1);  // equal without regard to case: nothing added
  EXPECT_EQ(Items(list), (V{"a", "b"}));
  list.InsertObject(7, "c", nullptr);  // the index is ignored when sorted
  EXPECT_EQ(Items(list), (V{"a", "b", "c"}));
  EXPECT_EQ(list.IndexOf("C"), 2);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.Add("B"), 2);  // distinct now; lower case sorts first
  EXPECT_EQ(Items(list), (V{"a", "b", "B", "c"}));
  // Cyrillic in the system code page sorts by letter, not by byte value.
  TAnsiStrings cyr(true);
  for (const char* w : {"Яблоко", "ёж", "Арбуз", "Ель"}) cyr.Add(UnicodeToAnsi(U(w)));
  EXPECT_EQ(AnsiToUnicode(cyr[0]), U("Арбуз"));
  EXPECT_EQ(AnsiToUnicode(cyr[3]), U("Яблоко"));
}

TEST(AnsiStrings, BadIndexesNeverRaise) {
  TAnsiStrings list;
  list.Add("a");
  list.Add("b");
  list.Add("c");
  EXPECT_EQ(list.Get(-1), "");
  EXPECT_EQ(list.Get(3), "");
  EXPECT_EQ(list.GetObject(3), nullptr);
  list.Delete(-1);
  list.Delete(3);
  list.Put(5, "x");
  list.PutObject(-2, &list);
  list.InsertObject(5, "x", nullptr);
  list.Insert(-1, "x");
  list.Exchange(0, 3);
  EXPECT_EQ(Items(list), (V{"a", "b", "c"}));
  list.Insert(3, "d");  // Count itself is a valid place
  EXPECT_EQ(list[3], "d");
  EXPECT_EQ(list.GetValueFromIndex(-1), "");
}

TEST(AnsiStrings, ChangeObjectValueIsAtomicAndChecked) {
  TAnsiStrings list;
  list.Add("n");
  // ChangeObjectValue adds to the integer kept in the object slot and returns the new total: 0 + 5
  // = 5, then 5 - 2 = 3.
  EXPECT_EQ(list.ChangeObjectValue(0, 5), 5);
  EXPECT_EQ(list.ChangeObjectValue(0, -2), 3);
  // An index outside the list is an error, not a write somewhere in memory.
  for (int bad : {-1, 1, 1000}) EXPECT_THROW(list.ChangeObjectValue(bad, 1), EListError) << bad;

  // Four threads each add 1 a thousand times; with no lost updates the total is 3 + 4 × 1000 =
  // 4003, read back by adding zero.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) list.ChangeObjectValue(0, 1);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(list.ChangeObjectValue(0, 0), 4003);
  list.PutObject(0, nullptr);
}

TEST(AnsiStrings, NameValueAccess) {
  TAnsiStrings list;
  // The lines are "AB=1", "ab" (no '='), "ab c=1" and "k=x=y"; names match without regard to case
  // and a value runs from the first '=' to the end, so "k" gives "x=y".
  list.SetText("AB=1\r\nab\r\nab c=1\r\nk=x=y\r\n");
  EXPECT_EQ(list.IndexOfName("ab"), 0);
  EXPECT_EQ(list.IndexOfName(""), -1);
  EXPECT_EQ(list.IndexOfName(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(list.GetValue("K"), "x=y");
  EXPECT_EQ(list.GetName(1), "");
  EXPECT_EQ(list.GetValueFromIndex(3), "x=y");
  EXPECT_STREQ(list.GetStrVal("k"), "x=y");
  EXPECT_EQ(list.GetStrVal("none"), nullptr);
  // An empty value removes the line, and a name not present is appended, so "new=v" takes index 3.
  list.SetValue("k", "");
  EXPECT_EQ(list.IndexOfName("k"), -1);
  list.SetValue("new", "v");
  EXPECT_EQ(list[3], "new=v");
  // A null value also removes the line; a new name longer than 255 characters is cut to 255.
  list.SetStrVal("new", nullptr);
  EXPECT_EQ(list.Count(), 3);
  list.SetStrVal(std::string(300, 'n').c_str(), "1");
  EXPECT_EQ(list.GetName(3).size(), 255u);
  // A negative index appends a line with an empty name, "=w", at index 4.
  list.SetValueFromIndex(-1, "w");
  EXPECT_EQ(list[4], "=w");
  list.SetValueFromIndex(0, "2");
  EXPECT_EQ(list[0], "AB=2");
  // An empty value deletes the line at that index, so the former second line "ab" moves up to
  // index 0.
  list.SetValueFromIndex(0, "");
  EXPECT_EQ(list[0], "ab");

  // A new name on a sorted list lands where the empty string sorts and stays
  // there; lookups by name still find it because they walk the list.
  TAnsiStrings sorted(true);
  sorted.Add("m=1");
  sorted.Add("z=2");
  sorted.SetValue("q", "3");
  EXPECT_EQ(Items(sorted), (V{"q=3", "m=1", "z=2"}));
  EXPECT_EQ(sorted.GetValue("q"), "3");
}

TEST(AnsiStrings, TextAndCommaText) {
  TAnsiStrings list;
  list.Add("a");
  list.Add("");
  // Text ends every item, the empty last one included, with CR LF.
  EXPECT_EQ(list.Text(), "a\r\n\r\n");
  list.SetText("a\rb\nc\r\n");
  EXPECT_EQ(Items(list), (V{"a", "b", "c"}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);

  struct Case {
    V items;
    bool strict;
    const char* text;
  };
  // Without strict delimiting, items holding spaces, commas or quotes are quoted with inner quotes
  // doubled; a single empty item is written as a quoted empty string so it reads back as one item
  // rather than an empty list.
  const Case cases[] = {
      {{"a b", "c"}, false, "\"a b\",c"},
      {{"a b", "c"}, true, "a b,c"},
      {{""}, false, "\"\""},
      {{"", ""}, false, ","},
      {{"q\"x", "y,z"}, false, "\"q\"\"x\",\"y,z\""},
  };
  for (const Case& c : cases) {
    TAnsiStrings l;
    l.SetStrictDelimiter(c.strict);
    for (const auto& s : c.items) l.Add(s);
    EXPECT_EQ(l.CommaText(), c.text);
    TAnsiStrings back;
    back.SetStrictDelimiter(c.strict);
    back.SetCommaText(c.text);
    EXPECT_EQ(Items(back), c.items) << c.text;
  }
  // A trailing comma gives a trailing empty item, and without strict delimiting a space also
  // separates items.
  list.SetCommaText("a,b,");
  EXPECT_EQ(Items(list), (V{"a", "b", ""}));
  list.SetCommaText("a b");
  EXPECT_EQ(Items(list), (V{"a", "b"}));
  list.SetCommaText(std::string("a\0b", 3));  // a zero byte is part of the item
  EXPECT_EQ(Items(list), (V{std::string("a\0b", 3)}));
}

TEST(AnsiStrings, OwnedObjectsAreFreedOnceAfterTheListIsEmpty) {
  std::vector<int> freed;
  {
    // The second argument makes the list own its objects and free them when their items go.
    TAnsiStrings list(false, true);
    list.AddObject("a", new Counted(freed, 1));
    list.AddObject("b", new Counted(freed, 2));
    list.AddObject("c", new Counted(freed, 3));
    // The order becomes b, c, a, so Delete(0) frees object 2 and Clear then frees 3 and 1.
    list.Move(0, 2);  // the moved object survives
    EXPECT_TRUE(freed.empty());
    list.Delete(0);
    EXPECT_EQ(freed, (std::vector<int>{2}));
    list.Clear();
    EXPECT_EQ(freed, (std::vector<int>{2, 3, 1}));  // index order
    EXPECT_EQ(list.Capacity(), 0);
    // Still in the list at the end of the scope, so the destructor frees it.
    list.AddObject("d", new Counted(freed, 4));
  }
  EXPECT_EQ(freed, (std::vector<int>{2, 3, 1, 4}));
}

TEST(AnsiStrings, ChangedFiresUnlessLocked) {
  Watched list;
  list.Add("b");
  list.Add("a");
  list.Put(0, "c");
  list.Exchange(0, 1);
  list.Delete(0);
  // Add, Add, Put, Exchange and Delete each call Changed once.
  EXPECT_EQ(list.Changes, 5);
  list.Changes = 0;
  list.PutObject(0, nullptr);  // no Changed for objects
  list.Clear();
  list.Clear();  // already empty: nothing
  EXPECT_EQ(list.Changes, 1);
  list.Changes = 0;
  // Changes between BeginUpdate and EndUpdate are held back and reported by EndUpdate with a
  // single Changed.
  list.BeginUpdate();
  list.Add("x");
  list.Add("y");
  EXPECT_EQ(list.Changes, 0);
  list.EndUpdate();
  EXPECT_EQ(list.Changes, 1);
}

TEST(AnsiStrings, CapacityGrowsInThePlatformSteps) {
  TAnsiStrings list;
  std::vector<int> seen;
  for (int i = 0; i < 100; ++i) {
    list.Add("x");
    if (seen.empty() || seen.back() != list.Capacity()) seen.push_back(list.Capacity());
  }
  // Growth is 4 while the capacity is at most 8, 16 up to 76, then a quarter of itself: 76 + 19 =
  // 95, 95 + 23 = 118.
  EXPECT_EQ(seen, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  list.SetCapacity(50);  // below the count: ignored
  EXPECT_EQ(list.Capacity(), 118);
}

TEST(AnsiStrings, FindAndSorting) {
  TAnsiStrings list;
  for (const char* s : {"d", "b", "a", "c"}) list.Add(s);
  int at = -1;
  list.Find("a", at);  // binary search even here, so it may miss
  list.Sort();
  EXPECT_EQ(Items(list), (V{"a", "b", "c", "d"}));
  // Once sorted, Find ignores case and sets the index where the string is or would go; "bb" falls
  // between "b" and "c", so at is 2 either way.
  EXPECT_TRUE(list.Find("C", at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(list.Find("bb", at));
  EXPECT_EQ(at, 2);
  // Comparing j with i reverses the order; the last argument reaches the comparer unchanged.
  list.CustomSort(
      [](TAnsiStrings* l, int i, int j, void* info) {
        EXPECT_EQ(info, reinterpret_cast<void*>(7));
        return l->Get(j).compare(l->Get(i));
      },
      reinterpret_cast<void*>(7));
  EXPECT_EQ(Items(list), (V{"d", "c", "b", "a"}));
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (V{"a", "b", "c", "d"}));
}

TEST(AnsiStrings, AssignStreamsAndInterfaces) {
  TStringList source;
  source.Add(U("Привет"));
  source.Add(u"b");
  source.Add(u"B");
  TAnsiStrings sorted(true);
  // Each wide string is converted to single-byte text and goes in by the sorted list's rules, so
  // "b" and "B" collapse into one item.
  sorted.Assign(&source);
  EXPECT_EQ(sorted.Count(), 2);  // arrives sorted and without duplicates
  EXPECT_EQ(sorted[1], "\xCF\xF0\xE8\xE2\xE5\xF2");
  TAnsiStrings other;
  other.Add("x");
  other.Assign(&sorted);
  EXPECT_EQ(Items(other), Items(sorted));
  TPersistent unrelated;
  // Assigning from a TPersistent that is not a string list leaves this list empty.
  other.Assign(&unrelated);
  EXPECT_EQ(other.Count(), 0);

  TStringStream stream;
  sorted.SaveToStream(&stream);
  EXPECT_EQ(stream.DataString(), "b\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
  // Position 3 skips "b\r\n", so only the second line is loaded.
  stream.SetPosition(3);
  other.LoadFromStream(&stream);
  EXPECT_EQ(Items(other), (V{"\xCF\xF0\xE8\xE2\xE5\xF2"}));
  other.LoadFromStream(&stream);  // nothing left
  EXPECT_EQ(other.Count(), 0);
}

TEST(AnsiStrings, EveryListIsCounted) {
  // Both TAnsiStrings and TBlockStrings count under the AnsiStrings kind, rising on construction
  // and falling on destruction.
  auto& count = InstanceCount(TInstanceCounterKind::AnsiStrings);
  const int before = count.load();
  {
    TAnsiStrings a;
    TBlockStrings b;
    EXPECT_EQ(count.load(), before + 2);
  }
  EXPECT_EQ(count.load(), before);
}

TEST(BlockStrings, WriteLockTellsWhetherAnotherWriterCameFirst) {
  TBlockStrings list;
  // BeginWrite returns true when no other writer held the lock first.
  EXPECT_TRUE(list.BeginWrite());
  list.Add("x");
  list.EndWrite();
  list.BeginRead();
  list.BeginRead();  // readers share
  EXPECT_EQ(list.IndexOf("x"), 0);
  list.EndRead();
  list.EndRead();
}

}  // namespace
}  // namespace tabrix
