/*
 * Exercises TStringList: sorting under each duplicate policy and case rule, index checks,
 * name=value access, splitting text at line breaks, comma and delimited text, change events with
 * nested updates, ownership of attached objects, custom sorting, and saving and loading through
 * streams in several encodings. Items turns any TStrings into UTF-8 std::strings so results
 * compare as plain vectors of type V, and Counted tracks object lifetimes through a counter the
 * test owns.
 */
#include <gtest/gtest.h>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Reads each item by index and converts it, so the vector has one entry per item in list order.
std::vector<std::string> Items(const TStrings& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(Utf16ToUtf8(list[i]));
  return r;
}

using V = std::vector<std::string>;

// Counts its live instances, so tests can see when a list frees one.
struct Counted : TObject {
  // Live refers to the caller's counter, which must outlive every Counted built on it.
  explicit Counted(int& live) : Live(live) { ++Live; }
  ~Counted() override { --Live; }
  int& Live;
};

TEST(StringList, SortedListsHandleDuplicatesAsTold) {
  struct Case {
    TDuplicates duplicates;
    V expected;
  };
  // An accepted duplicate goes before its equals.
  const Case cases[] = {{dupIgnore, {"a", "b", "c"}}, {dupAccept, {"a", "B", "b", "c"}}};
  for (const Case& c : cases) {
    TStringList list;
    list.SetDuplicates(c.duplicates);
    list.SetSorted(true);
    list.Add(u"c");
    list.Add(u"b");
    list.Add(u"a");
    // Under dupIgnore "B" is not inserted and Add returns the index of the existing "b", which is
    // 1 in a, b, c.
    int again = list.Add(u"B");  // equal without regard to case
    EXPECT_EQ(Items(list), c.expected);
    if (c.duplicates == dupIgnore) {
      EXPECT_EQ(again, 1);
    }
  }
  TStringList strict;
  strict.SetSorted(true);
  strict.SetDuplicates(dupError);
  strict.Add(u"x");
  try {
    strict.Add(u"X");
    ADD_FAILURE() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  // On a sorted list, Insert and Put with an explicit position are refused with EStringListError.
  EXPECT_THROW(strict.Insert(0, u"y"), EStringListError);
  EXPECT_THROW(strict.Put(0, u"y"), EStringListError);
}

TEST(StringList, CaseSensitivityRulesLookupsAndOrder) {
  TStringList list;
  list.Add(u"Beta");
  list.Add(u"alpha");
  list.Add(U("ёлка"));
  // Lookups ignore case by default, for Cyrillic letters as well as Latin.
  EXPECT_EQ(list.IndexOf(u"ALPHA"), 1);
  EXPECT_EQ(list.IndexOf(U("ЁЛКА")), 2);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"ALPHA"), -1);
  list.SetSorted(true);
  // The case-sensitive sort puts "alpha" before "Beta", so it does not order by raw code units,
  // where 'B' comes before 'a'.
  EXPECT_EQ(Items(list), (V{"alpha", "Beta", "ёлка"}));
  list.Add(u"Alpha");  // distinct now, lower case first
  EXPECT_EQ(Items(list), (V{"alpha", "Alpha", "Beta", "ёлка"}));
  int at = -1;
  EXPECT_TRUE(list.Find(u"Beta", at));
  EXPECT_EQ(at, 2);
  // A failed Find still sets the index, to where the string would be inserted: "b" goes before
  // "Beta", at 2.
  EXPECT_FALSE(list.Find(u"b", at));
  EXPECT_EQ(at, 2);  // insertion point
}

TEST(StringList, BadIndexesRaise) {
  TStringList list;
  list.Add(u"a");
  // An index below zero or equal to Count is out of range, and the message quotes the index.
  for (int index : {-1, 1}) {
    SCOPED_TRACE(index);
    try {
      list.Get(index);
      ADD_FAILURE() << "no exception";
    } catch (const EStringListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
    EXPECT_THROW(list.Delete(index), EStringListError);
    EXPECT_THROW(list.GetObject(index), EStringListError);
  }
  // Insert accepts indexes up to Count, which appends; 2 is past a one-item list.
  EXPECT_THROW(list.Insert(2, u"x"), EStringListError);
  list.Insert(1, u"b");
  EXPECT_EQ(Items(list), (V{"a", "b"}));
}

TEST(StringList, NameValueAccess) {
  TStringList list;
  list.SetText(u"Key=1\r\nplain\r\nname=a=b\r\nkey=2\r\n");
  // "key=2" at index 3 also matches, but the search stops at the first.
  EXPECT_EQ(list.IndexOfName(u"KEY"), 0);  // first match, any case
  EXPECT_EQ(list.Values(u"key"), u"1");
  // The name ends at the first separator; the rest, "a=b", is the value.
  EXPECT_EQ(list.Values(u"name"), u"a=b");
  EXPECT_EQ(list.Values(u"plain"), u"");
  EXPECT_EQ(list.Names(1), u"");
  EXPECT_EQ(list.Names(2), u"name");
  EXPECT_EQ(list.ValueFromIndex(1), u"");  // no separator, no value
  EXPECT_EQ(list.ValueFromIndex(-1), u"");
  // Setting a missing name appends "new=v" as item 4.
  list.SetValue(u"new", u"v");
  EXPECT_EQ(list[4], u"new=v");
  // Setting an existing name rewrites the whole line, using the name as passed.
  list.SetValue(u"KEY", u"9");
  EXPECT_EQ(list[0], u"KEY=9");
  // An empty value removes the line.
  list.SetValue(u"key", u"");
  EXPECT_EQ(Items(list), (V{"plain", "name=a=b", "key=2", "new=v"}));
  list.SetValueFromIndex(1, u"c");
  EXPECT_EQ(list[1], u"name=c");
  // After the separator changes, lookups split at ':' instead of '='.
  list.SetNameValueSeparator(u':');
  list.Add(u"x:y");
  EXPECT_EQ(list.Values(u"X"), u"y");
}

TEST(StringList, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    const char16_t* text;
    V items;
  };
  // A lone CR, a lone LF and CRLF each end a line, and a final break adds no empty item; in
  // "a\r\r\n" the CR ends "a" and the CRLF ends an empty line.
  const Case cases[] = {
      {u"", {}},
      {u"a", {"a"}},
      {u"a\rb\nc\r\n", {"a", "b", "c"}},
      {u"a\r\n\r\nb", {"a", "", "b"}},
      {u"\n\r", {"", ""}},  // LF then a lone CR: two empty lines
      {u"a\r\r\n", {"a", ""}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << Utf16ToUtf8(c.text);
  }
  TStringList list;
  list.Add(u"a");
  list.Add(u"");
  // Text writes CRLF after every item, including the last.
  EXPECT_EQ(list.Text(), u"a\r\n\r\n");
}

TEST(StringList, CommaTextQuotesAndSplitsLikeThePlatform) {
  struct Case {
    V items;
    bool strict;
    const char16_t* text;
  };
  // Each case must round-trip: CommaText quotes items holding blanks unless StrictDelimiter is
  // set, doubles embedded quotes, quotes a tab, writes an empty item as "" alone and two empty
  // items as a lone comma.
  const Case cases[] = {
      {{}, false, u""},
      {{""}, false, u"\"\""},
      {{"", ""}, false, u","},
      {{"a b", "c"}, false, u"\"a b\",c"},
      {{"a b", "c"}, true, u"a b,c"},
      {{"x,y", "say \"hi\""}, false, u"\"x,y\",\"say \"\"hi\"\"\""},
      {{"tab\there"}, false, u"\"tab\there\""},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetStrictDelimiter(c.strict);
    for (const auto& s : c.items) list.Add(Utf8ToUtf16(s));
    EXPECT_EQ(list.CommaText(), c.text);
    TStringList back;
    back.SetStrictDelimiter(c.strict);
    back.SetCommaText(c.text);
    EXPECT_EQ(Items(back), c.items) << Utf16ToUtf8(c.text);
  }
}

TEST(StringList, CommaTextReading) {
  struct Case {
    const char16_t* text;
    bool strict;
    V items;
  };
  // Non-strict reading treats blanks as separators and trims around items; strict reading keeps
  // blanks; a trailing comma yields a trailing empty item.
  const Case cases[] = {
      {u"a,b,", false, {"a", "b", ""}}, {u"a b", false, {"a", "b"}},  // blanks separate like commas
      {u"a b", true, {"a b"}},          {u"  a ,  b  ", false, {"a", "b"}},
      {u" a , b", true, {" a ", " b"}}, {u"\"q\"\"x\",y", false, {"q\"x", "y"}},
      {u"\"open", false, {"open"}},  // a missing closing quote runs to the end
      {u"a,,b", false, {"a", "", "b"}},
  };
  // An embedded zero character is part of an item, not an endless stop.
  TStringList zero;
  // Five characters with a zero at index 1; only the blank splits them, into two items.
  zero.SetCommaText(UnicodeString(u"a\0b c", 5));
  ASSERT_EQ(zero.Count(), 2);
  EXPECT_EQ(zero[0], UnicodeString(u"a\0b", 3));
  for (const Case& c : cases) {
    TStringList list;
    list.SetStrictDelimiter(c.strict);
    list.SetCommaText(c.text);
    EXPECT_EQ(Items(list), c.items) << Utf16ToUtf8(c.text);
  }
  TStringList list;
  list.SetDelimiter(u';');
  list.SetQuoteChar(u'\'');
  // Delimiter and QuoteChar drive DelimitedText in both directions.
  list.SetDelimitedText(u"'a;b';c");
  EXPECT_EQ(Items(list), (V{"a;b", "c"}));
  EXPECT_EQ(list.DelimitedText(), u"'a;b';c");
  // CommaText always uses a comma and double quotes, so "a;b" needs no quoting there.
  EXPECT_EQ(list.CommaText(), u"a;b,c");  // comma text ignores the delimiters
  EXPECT_EQ(list.Delimiter(), u';');
}

TEST(StringList, ChangeEventsFireAroundEachChangeOrOnceAroundAnUpdate) {
  TStringList list;
  std::string log;
  list.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log += "<";
  };
  list.OnChange = [&](TObject*) { log += ">"; };
  list.Add(u"a");
  list.Add(u"b");
  // Outside an update, each Add fires OnChanging then OnChange.
  EXPECT_EQ(log, "<><>");
  log.clear();
  list.BeginUpdate();
  list.Add(u"c");
  list.Delete(0);
  list.BeginUpdate();
  list.Exchange(0, 1);
  list.EndUpdate();
  // Inside nested updates only one OnChanging has fired when the inner EndUpdate returns; OnChange
  // waits for the outermost EndUpdate.
  EXPECT_EQ(log, "<");
  list.EndUpdate();
  EXPECT_EQ(log, "<>");
  log.clear();
  list.SetText(u"x\ny\n");
  // SetText counts as one change, however many lines it adds.
  EXPECT_EQ(log, "<>");
  log.clear();
  list.Clear();
  list.Clear();  // nothing to clear: no event
  EXPECT_EQ(log, "<>");
}

TEST(StringList, OwnedObjectsAreFreedOnceAndSurviveMoves) {
  int live = 0;
  {
    // The true argument makes the list own its objects: Delete and Clear free them, and the
    // destructor frees any left, so live is 0 after the scope.
    TStringList list(true);
    list.AddObject(u"a", new Counted(live));
    list.AddObject(u"b", new Counted(live));
    list.AddObject(u"c", new Counted(live));
    TObject* moved = list.GetObject(0);
    // Move carries the object along with its string.
    list.Move(0, 2);
    EXPECT_EQ(list.GetObject(2), moved);
    EXPECT_EQ(list.IndexOfObject(moved), 2);
    EXPECT_EQ(live, 3);
    list.Delete(0);
    EXPECT_EQ(live, 2);
    list.Clear();
    EXPECT_EQ(live, 0);
    list.AddObject(u"d", new Counted(live));
  }
  EXPECT_EQ(live, 0);

  // Assign copies references, not ownership.
  int kept = 0;
  // shared lives on the stack, and neither list owns it, so neither may delete it.
  Counted shared(kept);
  TStringList from, to;
  from.AddObject(u"k=v", &shared);
  to.Add(u"old");
  // Assign replaces "old" with the source's items and copies their object pointers.
  to.Assign(&from);
  EXPECT_EQ(Items(to), (V{"k=v"}));
  EXPECT_EQ(to.GetObject(0), &shared);
  EXPECT_TRUE(to.Equals(&from));
}

TEST(StringList, CustomSortIsBoundedEvenWithAContradictoryComparer) {
  TStringList list;
  for (const char16_t* s : {u"d", u"b", u"a", u"c", u"e"}) list.Add(s);
  // The comparer compares item j against item i, reversing the order.
  list.CustomSort([](TStringList* l, int i, int j) { return l->Get(j).compare(l->Get(i)); });
  EXPECT_EQ(Items(list), (V{"e", "d", "c", "b", "a"}));
  // A comparer that answers "less" for everything must not run off the list.
  list.CustomSort([](TStringList*, int, int) { return -1; });
  EXPECT_EQ(list.Count(), 5);
  list.Sort();
  EXPECT_EQ(Items(list), (V{"a", "b", "c", "d", "e"}));
}

TEST(StringList, StreamsCarryTheTextInTheChosenEncoding) {
  TStringList list;
  list.Add(U("Привет"));
  list.Add(u"x");
  struct Case {
    TTextEncoding encoding;
    std::string bytes;
  };
  // Each case lists the leading bytes one encoding must produce; the UTF-8 case starts with a byte
  // order mark, and the UTF-16 cases compare only four bytes, the mark and the first character, in
  // each byte order.
  const Case cases[] = {
      {TTextEncoding::Ansi, "\xCF\xF0\xE8\xE2\xE5\xF2\r\nx\r\n"},
      {TTextEncoding::UTF8, "\xEF\xBB\xBF" + Utf16ToUtf8(U("Привет\r\nx\r\n"))},
      {TTextEncoding::UTF16LE, std::string("\xFF\xFE\x1F\x04", 4)},
      {TTextEncoding::UTF16BE, std::string("\xFE\xFF\x04\x1F", 4)},
  };
  for (const Case& c : cases) {
    TStringStream stream;
    list.SaveToStream(&stream, c.encoding);
    EXPECT_EQ(stream.DataString().substr(0, c.bytes.size()), c.bytes);
    stream.SetPosition(0);
    TStringList back;
    back.LoadFromStream(&stream);  // the mark (or its absence) tells the encoding
    EXPECT_TRUE(back.Equals(&list));
  }
  // Loading starts at the position and replaces the items.
  TStringStream stream("skip|a\nb");
  stream.SetPosition(5);
  list.LoadFromStream(&stream);
  EXPECT_EQ(Items(list), (V{"a", "b"}));
}

}  // namespace
}  // namespace tabrix
