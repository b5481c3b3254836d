/*
 * Tests the record store behind data cells. TDatum holds one ANSI text plus columns of item
 * datums, and TCluster is a named tree of fields that read the item at their parent's record
 * index. Field values are re-pointed only when the record index is set, so tests write, set the
 * index, then read. The Bytes helper writes stream tags by hand. This lets tests load exact
 * streams through TCluster::Load, store them back and compare bytes, and feed truncated,
 * bit-flipped or oversized streams that must end in EReadError.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/Cluster.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Stored bytes written by hand, independent of TWriter.
struct Bytes {
  // Bytes collected so far. Each helper appends one tagged value and returns itself for chaining.
  std::string b;
  Bytes& Raw(std::initializer_list<int> values) {
    for (int v : values) b.push_back(static_cast<char>(v));
    return *this;
  }
  // Each value is a one-byte tag followed by its payload. Int32 writes its four bytes lowest
  // first, and Bool is a tag alone.
  Bytes& Int8(int v) { return Raw({2, v & 0xFF}); }
  Bytes& Int32(std::int32_t v) { return Raw({4, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF}); }
  Bytes& Bool(bool v) { return Raw({v ? 9 : 8}); }
  // Begin and End bracket a list, such as the columns of a datum or the fields of a cluster.
  Bytes& Begin() { return Raw({1}); }
  Bytes& End() { return Raw({0}); }
  // A text is its length as an Int8 value followed by the raw bytes.
  Bytes& Text(const std::string& ascii) {
    Int8(static_cast<int>(ascii.size()));
    b += ascii;
    return *this;
  }
  // A name has its own tag and a bare one-byte length, with no Int8 tag.
  Bytes& Name(const std::string& ascii) {
    Raw({6, static_cast<int>(ascii.size())});
    b += ascii;
    return *this;
  }
  // A datum with a text and no columns.
  Bytes& Leaf(const std::string& ascii) { return Text(ascii).Begin().End(); }
};

// Loads a whole stream and fails the test if any byte is left unread.
std::unique_ptr<TCluster> LoadCluster(const std::string& bytes) {
  TReader reader(bytes.data(), bytes.size());
  auto cluster = TCluster::Load(reader, nullptr);
  EXPECT_EQ(reader.Remaining(), 0u);
  return cluster;
}

std::string StoreCluster(const TCluster& cluster) {
  TWriter writer;
  cluster.Store(writer);
  return writer.Bytes();
}

// A main cluster of two fields, "A" and "B", with B's column shorter.
std::string TwoFieldCluster() {
  // The stream holds a flag that a datum follows, then the datum: a zero text length and then its
  // columns. Next come the main cluster's field index and the field list, where each field is a
  // name, a no-datum flag, an index and an empty field list.
  Bytes s;
  s.Bool(true);
  s.Int8(0).Begin();                                                                   // datum: no text
  // Column A has items for records 0 and 2, with a false flag standing in for the missing record
  // 1. Column B has only record 0, so it is shorter.
  s.Bool(true).Begin().Bool(true).Leaf("a0").Bool(false).Bool(true).Leaf("a2").End();  // column A
  s.Bool(true).Begin().Bool(true).Leaf("b0").End();                                    // column B
  s.End();
  s.Int8(0).Begin();
  s.Name("A").Bool(false).Int8(0).Begin().End();
  s.Name("B").Bool(false).Int8(1).Begin().End();
  s.End();
  return s.b;
}

TEST(Datum, TextIsStoredInTheAnsiCodePage) {
  TDatum d;
  EXPECT_EQ(d.GetText(), u"");
  d.SetText(U("Цена 10"));
  // The seven characters take seven bytes because the text is kept in the single-byte ANSI code
  // page.
  EXPECT_EQ(d.BufSize(), 7);
  EXPECT_EQ(d.Buffer(), UnicodeToAnsi(U("Цена 10")));
  EXPECT_EQ(d.GetText(), U("Цена 10"));
  d.SetText(u"");
  EXPECT_EQ(d.BufSize(), 0);
  EXPECT_EQ(d.GetText(), u"");
}

TEST(Datum, ColumnsAndItemsAreMadeOnlyWhenAsked) {
  TDatum d;
  EXPECT_EQ(d.FindItem(0, 0), nullptr);
  EXPECT_EQ(d.GetColumn(2, false), nullptr);
  // Writing record 3 of column 2 makes three column slots and four entries in column 2, but only
  // the written entry exists.
  d.SetItemText(3, 2, u"x");
  EXPECT_EQ(d.ColumnCount(), 3);
  EXPECT_EQ(d.GetColumn(0, false), nullptr) << "padding columns stay absent";
  ASSERT_NE(d.GetColumn(2, false), nullptr);
  EXPECT_EQ(d.GetColumn(2, false)->size(), 4u);
  EXPECT_EQ(d.FindItem(1, 2), nullptr) << "padding entries stay empty";
  EXPECT_EQ(d.FindItem(3, 2)->GetText(), u"x");
  EXPECT_EQ(d.GetRecordCount(), 4);
  // A negative column or record gives null even when creation is asked for.
  EXPECT_EQ(d.GetColumn(-1, true), nullptr);
  EXPECT_EQ(TDatum::GetItem(d.GetColumn(2, false), -1, true), nullptr);
}

TEST(Datum, InsertAndDeleteRecordsInEveryColumn) {
  TDatum d;
  for (int r = 0; r < 4; ++r) d.SetItemText(r, 0, UnicodeString(1, static_cast<char16_t>(u'a' + r)));
  d.SetItemText(0, 1, u"short");
  // Inserting at 2 shifts c and d down in column 0. Column 1, one entry long, ends before that
  // place, so it gets one entry appended instead.
  d.InsertRecord(2);
  EXPECT_EQ(d.GetRecordCount(), 5);
  EXPECT_EQ(d.FindItem(2, 0), nullptr);
  EXPECT_EQ(d.FindItem(3, 0)->GetText(), u"c");
  EXPECT_EQ(d.GetColumn(1, false)->size(), 2u) << "a short column gets one entry appended";
  EXPECT_EQ(d.FindItem(0, 1)->GetText(), u"short");
  d.DeleteRecord(0);
  EXPECT_EQ(d.FindItem(0, 0)->GetText(), u"b");
  EXPECT_EQ(d.GetColumn(1, false)->size(), 1u);
  // Deleting a record past the end changes nothing.
  d.DeleteRecord(10);
  EXPECT_EQ(d.GetRecordCount(), 4);
}

TEST(Cluster, FieldsFollowTheRecordIndex) {
  TCluster main;
  TCluster* name = main.AddField(u"Name");
  TCluster* price = main.AddField(u"Price");
  EXPECT_EQ(main.AddField(u"Name"), name);
  EXPECT_NE(main.AddField(u"name"), name) << "letter case counts";
  EXPECT_EQ(price->FieldIndex(), 1);
  EXPECT_FALSE(name->IsMainCluster());

  // A field written while its parent has no datum makes the parent's datum.
  main.SetRecordIndex(2);
  price->SetText(u"30");
  ASSERT_NE(main.Datum(), nullptr);
  EXPECT_EQ(main.RecordCount(), 3);
  EXPECT_EQ(price->GetText(), u"") << "the field is re-pointed only when the record index is set";
  main.SetRecordIndex(2);
  EXPECT_EQ(price->GetText(), u"30");
  price->SetText(u"31");
  EXPECT_EQ(main.Datum()->FindItem(2, 1)->GetText(), u"31");

  main.SetRecordIndex(0);
  name->SetText(u"first");
  main.SetRecordIndex(0);
  EXPECT_EQ(name->GetText(), u"first");
  EXPECT_EQ(price->GetText(), u"");

  // No upper bound: the record index stays, the fields read empty.
  main.SetRecordIndex(5);
  EXPECT_EQ(main.RecordIndex(), 5);
  EXPECT_EQ(name->Datum(), nullptr);
  EXPECT_EQ(main.RecordCount(), 3);
  // Writing at record 5 grows the parent's datum to six records.
  name->SetText(u"far");
  EXPECT_EQ(main.RecordCount(), 6);
  // A negative index is clamped to 0.
  main.SetRecordIndex(-3);
  EXPECT_EQ(main.RecordIndex(), 0);
}

TEST(Cluster, RecordEditsAnswerTheRecordToMoveTo) {
  TCluster empty;
  empty.AddField(u"F");
  // A cluster with no datum answers -1 to every edit and makes none.
  EXPECT_EQ(empty.Insert(), -1);
  EXPECT_EQ(empty.Delete(), -1);
  EXPECT_EQ(empty.Append(), -1);
  EXPECT_EQ(empty.Datum(), nullptr);

  struct Case {
    const char* edit;
    std::int32_t at, result, countAfter;
  };
  // Each case starts from four records, a to d. Deleting the last record at 3 answers 2, the new
  // last one, while delete at 0 and insert answer the index they were made at.
  const Case cases[] = {
      {"delete", 0, 0, 3},
      {"delete", 3, 2, 3},
      {"insert", 1, 1, 5},
      {"append", 1, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " at " + std::to_string(c.at));
    TCluster main;
    TCluster* f = main.AddField(u"F");
    for (int r = 0; r < 4; ++r) {
      main.SetRecordIndex(r);
      f->SetText(UnicodeString(1, static_cast<char16_t>(u'a' + r)));
    }
    main.SetRecordIndex(c.at);
    const std::string edit = c.edit;
    const std::int32_t result = edit == "delete" ? main.Delete() : edit == "insert" ? main.Insert() : main.Append();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(main.RecordCount(), c.countAfter);
    EXPECT_EQ(main.RecordIndex(), c.at) << "the cluster does not move by itself";
  }
}

TEST(Cluster, NestedFieldsNeverKeepValuesOfADeletedRecord) {
  // Main -> Lines (a nested data cell) -> Item.
  TCluster main;
  TCluster* lines = main.AddField(u"Lines");
  TCluster* item = lines->AddField(u"Item");
  main.SetRecordIndex(0);
  lines->SetRecordIndex(1);
  item->SetText(u"x");
  main.SetRecordIndex(0);
  EXPECT_EQ(item->GetText(), u"x");
  main.SetRecordIndex(3);  // a record without value: nothing below shows one
  EXPECT_EQ(item->GetText(), u"");
  main.SetRecordIndex(0);
  // Deleting the only record with a nested value leaves Lines without a datum. A later write then
  // makes a fresh one.
  EXPECT_EQ(main.Delete(), 0);
  EXPECT_EQ(lines->Datum(), nullptr);
  EXPECT_EQ(item->GetText(), u"") << "must not read the freed record";
  item->SetText(u"y");
  main.SetRecordIndex(0);
  EXPECT_EQ(item->GetText(), u"y");
}

TEST(ClusterStream, ReadsColumnsOfDifferentLengthsAndWritesThemBack) {
  const std::string bytes = TwoFieldCluster();
  auto main = LoadCluster(bytes);
  ASSERT_TRUE(main);
  ASSERT_EQ(main->FieldCount(), 2);
  EXPECT_EQ(main->FieldName(1), u"B");
  EXPECT_EQ(main->RecordCount(), 3);
  EXPECT_EQ(main->Field(0)->GetText(), u"") << "fields stay unset until the record index is set";
  main->SetRecordIndex(0);
  EXPECT_EQ(main->Field(0)->GetText(), u"a0");
  EXPECT_EQ(main->Field(1)->GetText(), u"b0");
  main->SetRecordIndex(2);
  EXPECT_EQ(main->Field(0)->GetText(), u"a2");
  EXPECT_EQ(main->Field(1)->GetText(), u"");
  // Storing the loaded cluster gives back the hand-written bytes exactly, gap and uneven columns
  // included.
  EXPECT_EQ(StoreCluster(*main), bytes);
}

TEST(ClusterStream, SizesBelowOneStoreNoBytes) {
  for (std::int32_t size : {0, -1, -70000}) {
    SCOPED_TRACE(size);
    Bytes s;
    // An Int32 size below one followed by an empty column list. No text bytes follow, and the size
    // survives the round trip as stored.
    s.Int32(size).Begin().End();
    TReader reader(s.b.data(), s.b.size());
    auto d = TDatum::Load(reader);
    EXPECT_EQ(d->BufSize(), size);
    EXPECT_EQ(d->GetText(), u"");
    TWriter writer;
    d->Store(writer);
    TReader again(writer.Bytes().data(), writer.Bytes().size());
    EXPECT_EQ(TDatum::Load(again)->BufSize(), size);
    EXPECT_EQ(again.Remaining(), 0u);
  }
}

TEST(ClusterStream, OnlyAMainClusterStoresItsDatum) {
  TCluster main;
  TCluster* f = main.AddField(u"F");
  f->SetText(u"v");
  main.SetRecordIndex(0);
  ASSERT_NE(f->Datum(), nullptr);
  const std::string bytes = StoreCluster(main);
  auto copy = LoadCluster(bytes);
  // The field stores only its no-datum flag, its index and an empty list. Its value travels in the
  // main cluster's datum.
  EXPECT_EQ(StoreCluster(*copy->Field(0)), Bytes().Bool(false).Int8(0).Begin().End().b);
  copy->SetRecordIndex(0);
  EXPECT_EQ(copy->Field(0)->GetText(), u"v");

  // A field stored with a datum (never written so) takes its value from the
  // parent all the same.
  Bytes s;
  s.Bool(false).Int8(0).Begin().Name("F").Bool(true).Leaf("own").Int8(0).Begin().End().End();
  auto odd = LoadCluster(s.b);
  EXPECT_EQ(odd->Field(0)->GetText(), u"");
}

TEST(ClusterStream, FieldNamesInEveryStringForm) {
  TCluster main;
  const UnicodeString long256(256, u'n');
  // The names cover ASCII, Cyrillic, accented Latin, a 256-unit name and the empty name, and each
  // must read back equal and store to the same bytes.
  for (const UnicodeString& name :
       {UnicodeString(u"Plain"), U("Цена"), UnicodeString(u"x\u00e9y\u00e9z"), long256, UnicodeString()})
    main.AddField(name);
  main.Field(0)->SetText(u"0");
  const std::string bytes = StoreCluster(main);
  auto copy = LoadCluster(bytes);
  ASSERT_EQ(copy->FieldCount(), 5);
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(copy->FieldName(i), main.FieldName(i));
  EXPECT_EQ(StoreCluster(*copy), bytes);
}

TEST(ClusterStream, AStoredFieldIndexOutOfPlaceIsReplacedByThePosition) {
  Bytes s;
  s.Bool(false).Int8(7).Begin();
  // Indexes 0x7FFFFFFF and -4 do not match the fields' positions, so loading sets them to 0 and 1,
  // while the main cluster keeps its 7.
  s.Name("A").Bool(false).Int32(0x7FFFFFFF).Begin().End();
  s.Name("B").Bool(false).Int8(-4).Begin().End();
  s.End();
  auto main = LoadCluster(s.b);
  EXPECT_EQ(main->FieldIndex(), 7);
  EXPECT_EQ(main->Field(0)->FieldIndex(), 0);
  EXPECT_EQ(main->Field(1)->FieldIndex(), 1);
  // The corrected index is what ties B to column 1 of the datum, so the write reads back.
  main->Field(1)->SetText(u"b");
  main->SetRecordIndex(0);
  EXPECT_EQ(main->Field(1)->GetText(), u"b");
}

// Every shortened form of a valid stream fails with EReadError; no prefix
// may crash, leak or allocate what it claims.
TEST(ClusterStream, TruncatedStreamsRaiseReadErrors) {
  const std::string bytes = TwoFieldCluster();
  // Every prefix is tried, from empty up to one byte short.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    TReader reader(bytes.data(), n);
    EXPECT_THROW(TCluster::Load(reader, nullptr), EReadError);
  }
}

TEST(ClusterStream, FlippedBitsLoadOrFailCleanly) {
  const std::string bytes = TwoFieldCluster();
  int failures = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
      TReader reader(damaged.data(), damaged.size());
      try {
        auto main = TCluster::Load(reader, nullptr);
        main->SetRecordIndex(0);
        // A damaged stream that loads must still survive a record move, a write to each field and
        // a store.
        for (std::int32_t f = 0; f < main->FieldCount(); ++f) main->Field(f)->SetText(u"w");
        (void)StoreCluster(*main);
      } catch (const EReadError&) {
        ++failures;
      }
    }
  }
  // At least one flip must be caught, so the loader does check what it reads.
  EXPECT_GT(failures, 0);
}

TEST(ClusterStream, ClaimedSizesAndDepthsAreBoundedByTheBytes) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string deep;
  // Each repetition opens a datum and a column list without closing them, 100000 levels deep.
  for (int i = 0; i < 100000; ++i) deep += Bytes().Int8(0).Begin().Bool(true).Begin().Bool(true).b;
  std::string deepClusters;
  for (int i = 0; i < 100000; ++i) deepClusters += Bytes().Bool(false).Int8(0).Begin().Name("F").b;
  // Each case claims far more than the bytes hold, nests without end, or puts the wrong tag where
  // a Boolean belongs. Loading must raise EReadError for all of them.
  const Case cases[] = {
      {"buffer of 2 GB claimed", Bytes().Bool(true).Int32(0x7FFFFFF0).Raw({'a', 'b'}).b},
      {"name of 2 GB claimed", Bytes().Bool(false).Int8(0).Begin().Raw({12, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}).b},
      {"wide name of 1 G units claimed", Bytes().Bool(false).Int8(0).Begin().Raw({18, 0, 0, 0, 0x40, 'a'}).b},
      {"negative name length", Bytes().Bool(false).Int8(0).Begin().Raw({20, 0xFF, 0xFF, 0xFF, 0xFF}).b},
      {"datums nested without end", Bytes().Bool(true).b + deep},
      {"fields nested without end", deepClusters},
      {"wrong tag for a Boolean", Bytes().Int8(1).b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_THROW(TCluster::Load(reader, nullptr), EReadError);
  }
}

}  // namespace
}  // namespace tabrix
