// Report resources: named documents, package files (written by an
// independent byte builder here), the temporary copy, "ResData", and what
// damaged packages do.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "support/TempFolder.h"
#include "support/ZvkBuilder.h"

namespace tabrix {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;

// Tests how a report keeps named resource documents: adding them from streams, files and packages,
// finding them by name or index, saving packages, the temporary copy, the BackGround link and the
// ResData round trip. The helpers build the expected bytes without going through the code under
// test. Zvk makes a one-cell document with the test builder. Package writes a signature and a
// count, then for each entry a name size, the name bytes, four 32-bit values and the document. The
// damage tests cut or change these bytes and check that entries read before the damage stay while
// reading raises EReadError.
std::string Zvk(const std::string& text) {
  test::ZvkDocument doc;
  doc.Root.Text = text;
  return test::BuildZvk(doc);
}

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

std::string Utf16Le(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The name is kept as raw bytes so that a case can give an odd length or an empty name, which a
// UTF-16 string could not express.
struct TEntry {
  std::string NameBytes;  // as stored; NameSize is its length
  std::string Document;
};

// A negative count writes the real number of entries. A given count lets the header claim more
// entries than follow, which the damage cases use.
std::string Package(const std::vector<TEntry>& entries, std::int32_t count = -1) {
  std::string out;
  Put32(out, 0x00240669);
  Put32(out, static_cast<std::uint32_t>(count < 0 ? static_cast<std::int32_t>(entries.size()) : count));
  for (const TEntry& e : entries) {
    Put32(out, static_cast<std::uint32_t>(e.NameBytes.size()));
    out += e.NameBytes;
    // Four fixed 32-bit values, 16 bytes, go between each name and its document. The cut offsets
    // in the damage test count them as one block.
    for (std::uint32_t v : {0u, 0u, 500u, 700u}) Put32(out, v);
    out += e.Document;
  }
  return out;
}

// Reads the root cell's own text, which Zvk set, so a lookup can be matched to the document it
// loaded.
UnicodeString TextOf(TCustomCellControl* control) { return control->Root()->SelfText(); }

// Keeps the list's own order, so comparisons also check the sorting.
std::vector<std::u16string> Names(const TCellResource& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

// Turns a path in the folder into the UnicodeString form that the report's file calls take.
UnicodeString File(const TempFolder& dir, const std::string& name) { return Utf8ToUtf16((dir / name).string()); }

TEST(CellResource, NamesCompareWithoutCaseAndSortByOneFixedRule) {
  TCellReport report;
  TStringStream first(Zvk("first")), second(Zvk("second"));
  report.AddStreamRes(u"Doc", &first);
  report.AddStreamRes(u"DOC", &second);
  // "DOC" matches "Doc" without regard to case, so the second add reuses the entry: the first name
  // stays and the second document is loaded.
  ASSERT_EQ(report.ResourceList()->Count(), 1);
  EXPECT_EQ(report.ResourceList()->Get(0), u"Doc") << "the first entry keeps its name";
  EXPECT_EQ(TextOf(report.ResourceList()->GetResource(u"doc")), u"second") << "and loads the new document";

  for (const char16_t* name : {u"е", u"b", u"Ё", u"A", u"ж", u"Ж"}) report.AddStreamRes(name, nullptr);
  // Upper case by unit (Ё is U+0401, Е U+0415, Ж U+0416), then unit order.
  EXPECT_EQ(Names(*report.ResourceList()), (std::vector<std::u16string>{u"A", u"b", u"Doc", u"Ё", u"е", u"ж"}));
}

TEST(CellResource, LookupsRaiseWithTheNameOrIndex) {
  TCellReport report;
  report.AddStreamRes(u"one", nullptr);
  EXPECT_EQ(TextOf(report.ResourceList()->GetCellControl(0)), u"");
  try {
    report.ResourceList()->GetCellControl(1);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Ресурс с индексом \"1\" не найден");
  }
  try {
    report.SelectRes(u"two");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Ресурс с именем \"two\" не найден");
  }
  // A negative index raises as well, not only an index past the end.
  EXPECT_THROW(report.ResourceList()->GetCellControl(-1), Exception);
}

TEST(CellResource, PackageRoundTripKeepsNamesOrderAndDocuments) {
  TempFolder dir;
  TCellReport report;
  const std::vector<std::pair<std::u16string, std::string>> docs = {{u"Alpha", "a"}, {u"Бета", "b"}, {u"odd", "c"}};
  for (const auto& [name, text] : docs) {
    TStringStream s(Zvk(text));
    report.AddStreamRes(name, &s);
  }
  const UnicodeString path = File(dir, "set.wpk");
  report.SavePackage(path);
  const std::string bytes = testing::ReadFileBytes(dir / "set.wpk");
  // The fixed signature comes first, then the count 3 in little-endian.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x69\x06\x24\x00\x03\x00\x00\x00", 8));
  // The name size counts bytes, not units: "Alpha" has 5 units and is stored as size 10.
  EXPECT_EQ(bytes.substr(8, 4 + 10), std::string("\x0A\x00\x00\x00", 4) + Utf16Le(u"Alpha"));

  TCellReport again;
  again.AddPackRes(path);
  // Written and read in the list's own (sorted) order.
  ASSERT_EQ(Names(*again.ResourceList()), (std::vector<std::u16string>{u"Alpha", u"odd", u"Бета"}));
  EXPECT_EQ(TextOf(again.ResourceList()->GetResource(u"бета")), u"b");
  EXPECT_EQ(TextOf(again.ResourceList()->GetResource(u"ODD")), u"c");
}

// Both package writers over an earlier package: refused by the disk halfway
// (a file-size limit) they leave it whole; finished, the new package keeps
// its mode.
TEST(CellResource, APackageSaveReplacesTheEarlierFileWholeOrNotAtAll) {
  // 300 KiB of text is far more than the 64 KiB file-size limit, so the write fails partway.
  const std::string big(300 * 1024, 'b');
  const std::vector<std::pair<const char*, std::function<void(TCellReport&, const UnicodeString&)>>> writers = {
      {"SavePackage", [](TCellReport& r, const UnicodeString& f) { r.SavePackage(f); }},
      {"SaveSinglePackage",
       [](TCellReport& r, const UnicodeString& f) { SaveSinglePackage(f, r.ResourceList()->GetCellControl(0)); }},
  };
  for (const auto& [what, write] : writers) {
    SCOPED_TRACE(what);
    TempFolder dir;
    const std::filesystem::path path = dir / "set.wpk";
    const std::string earlier = Package({{Utf16Le(u"old"), Zvk("old")}});
    WriteFileBytes(path, earlier);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    for (const bool limited : {true, false}) {
      // The limit and the ignored signal must apply only to a child process, so each write runs
      // after fork.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        TCellReport report;
        TStringStream s(Zvk(limited ? big : "new"));
        report.AddStreamRes(u"new", &s);
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // ending the process. Exit 3 means the limit could not be set, 4 means an unlimited write
        // raised, and 5 means a limited write did not raise.
        const rlimit limit{64 * 1024, 64 * 1024};
        if (limited && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        try {
          write(report, Utf8ToUtf16(path.string()));
        } catch (const EWriteError&) {
          ::_exit(limited ? 0 : 4);
        }
        ::_exit(limited ? 5 : 0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << (limited ? "limited" : "whole");
      // A limited write must leave the earlier bytes unchanged; an unlimited one must replace
      // them.
      EXPECT_EQ(testing::ReadFileBytes(path) == earlier, limited);
      // Exactly one file remains, so no temporary file is left behind after either outcome.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TCellReport again;
    again.AddPackRes(Utf8ToUtf16(path.string()));
    // The loop runs the limited write first, so after it the file must hold the finished "new"
    // package.
    EXPECT_EQ(TextOf(again.ResourceList()->GetCellControl(0)), u"new");
  }
}

TEST(CellResource, OddNameSizeDropsTheLastByteAndDuplicatesReloadTheFirst) {
  TempFolder dir;
  // The 5-byte name loses its last byte and reads as "AB". "ab" then matches "AB", so the name
  // stays "AB" and its document is reloaded with "three". The empty name is accepted and sorts
  // first.
  WriteFileBytes(dir / "p.wpk", Package({{Utf16Le(u"AB") + "X", Zvk("one")},
                                         {Utf16Le(u"Ж"), Zvk("two")},
                                         {Utf16Le(u"ab"), Zvk("three")},
                                         {"", Zvk("nameless")}}));
  TCellReport report;
  report.AddPackRes(File(dir, "p.wpk"));
  EXPECT_EQ(Names(*report.ResourceList()), (std::vector<std::u16string>{u"", u"AB", u"Ж"}));
  EXPECT_EQ(TextOf(report.ResourceList()->GetResource(u"AB")), u"three");
  EXPECT_EQ(TextOf(report.ResourceList()->GetResource(u"")), u"nameless");
}

// Damaged packages: the entries before the damage stay, the reading stops
// with an error, and nothing is read from inside a damaged entry.
TEST(CellResource, DamagedPackagesKeepWhatWasReadAndRaise) {
  const std::string good = Zvk("good");
  std::string damagedDoc = Zvk("bad");
  // Changing only the first byte leaves the document's length the same, so entry c follows in its
  // right place.
  damagedDoc[0] = '\x55';  // not a tag the document reader knows
  const std::string two = Package({{Utf16Le(u"a"), good}, {Utf16Le(u"b"), good}});
  // The count claims 2 entries, but the second has a name size of 0x7FFFFFF0 with only two bytes
  // after it.
  std::string hugeName = Package({{Utf16Le(u"a"), good}}, 2);
  Put32(hugeName, 0x7FFFFFF0);
  hugeName += "xx";
  std::string negativeName = Package({{Utf16Le(u"a"), good}}, 2);
  // Read as a signed value, this size is negative.
  Put32(negativeName, 0xFFFFFFFE);
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::u16string> kept;
  } cases[] = {
      {"count beyond the entries", Package({{Utf16Le(u"a"), good}}, 3), {u"a"}},
      {"cut inside a name", two.substr(0, 8 + 4 + 2 + 16 + good.size() + 5), {u"a"}},
      {"cut inside a rectangle", two.substr(0, 8 + 4 + 2 + 16 + good.size() + 4 + 2 + 7), {u"a"}},
      {"cut inside a document", two.substr(0, two.size() - 3), {u"a"}},
      {"huge name size", hugeName, {u"a"}},
      {"negative name size", negativeName, {u"a"}},
      {"damaged document",
       Package({{Utf16Le(u"a"), good}, {Utf16Le(u"b"), damagedDoc}, {Utf16Le(u"c"), good}}),
       {u"a"}},
      {"no count", std::string("\x69\x06\x24\x00\x01", 5), {}},
  };
  // Offsets: 8 bytes of header, then entry a takes 4 + 2 + 16 + good.size(). "Cut inside a name"
  // stops one byte into b's name, and "cut inside a rectangle" stops 7 bytes into b's 16. Entry c
  // after the damaged document is never reached.
  for (const auto& c : cases) {
    TempFolder dir;
    WriteFileBytes(dir / "p.wpk", c.bytes);
    TCellReport report;
    EXPECT_THROW(report.AddPackRes(File(dir, "p.wpk")), EReadError) << c.what;
    EXPECT_EQ(Names(*report.ResourceList()), c.kept) << c.what;

    // The same bytes read straight into a bare list must fail the same way, not only when read
    // through the report's file call.
    TStringStream stream(c.bytes);
    TCellResource list;
    EXPECT_THROW(list.ReadPackage(&stream), EReadError) << c.what;
    EXPECT_EQ(Names(list), c.kept) << c.what;
  }
}

TEST(CellResource, WrongSignatureThroughTheReportRaisesAndKeepsTheResources) {
  TempFolder dir;
  WriteFileBytes(dir / "doc.zvk", Zvk("plain document"));
  // The file is shorter than the signature, and it is refused with the same message as a whole
  // file whose signature is wrong.
  WriteFileBytes(dir / "short.wpk", "\x69\x06");
  TCellReport report;
  report.AddStreamRes(u"kept", nullptr);
  for (const char* name : {"doc.zvk", "short.wpk"}) {
    try {
      report.AddPackRes(File(dir, name));
      ADD_FAILURE() << name;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), u"Файл \"" + File(dir, name) + u"\" не является пакетом");
    }
    EXPECT_EQ(Names(*report.ResourceList()), (std::vector<std::u16string>{u"kept"})) << name;
  }
  // The list itself reads nothing from such a file and says nothing.
  report.ResourceList()->AddPackRes(File(dir, "doc.zvk"));
  EXPECT_EQ(report.ResourceList()->Count(), 1);
  // At list level, a missing file and an empty path also add nothing and raise nothing.
  report.ResourceList()->AddPackRes(File(dir, "missing.wpk"));
  report.ResourceList()->AddPackRes(u"");
  EXPECT_EQ(report.ResourceList()->Count(), 1);
}

TEST(CellResource, FilesThatAreNotThereRaise) {
  TempFolder dir;
  TCellReport report;
  const UnicodeString missing = File(dir, "none.zvk");
  try {
    report.AddFileRes(u"x", missing);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Файл \"" + missing + u"\" не найден");
  }
  // A missing package raises through the report, but an empty path is skipped.
  EXPECT_THROW(report.AddPackRes(missing), Exception);
  report.AddPackRes(u"");  // nothing
  report.AddFileRes(u"empty", u"");
  WriteFileBytes(dir / "d.zvk", Zvk("from file"));
  report.AddFileRes(u"file", File(dir, "d.zvk"));
  EXPECT_EQ(Names(*report.ResourceList()), (std::vector<std::u16string>{u"empty", u"file"}));
  EXPECT_EQ(TextOf(report.ResourceList()->GetResource(u"file")), u"from file");
}

// BackGround is never left pointing at a resource control that was freed.
TEST(CellResource, BackGroundIsForgottenWhenItsControlGoes) {
  TempFolder dir;
  WriteFileBytes(dir / "p.wpk", Package({{Utf16Le(u"n"), Zvk("new")}}));
  const std::vector<std::function<void(TCellReport&)>> frees = {
      [](TCellReport& r) { r.Clear(); },
      [&](TCellReport& r) { r.AddPackRes(File(dir, "p.wpk")); },
      [](TCellReport& r) { r.ResourceList()->ClearAll(); },
  };
  for (const auto& free : frees) {
    TCellReport report;
    report.AddStreamRes(u"r", nullptr);
    report.SelectRes(u"r");
    ASSERT_NE(report.BackGround(), nullptr);
    free(report);
    EXPECT_EQ(report.BackGround(), nullptr);
    // With no BackGround, Root raises instead of returning a root.
    EXPECT_THROW(report.Root(), Exception);
  }
  // A report whose BackGround is a resource can be destroyed in any order.
  auto report = std::make_unique<TCellReport>();
  report->AddStreamRes(u"r", nullptr);
  report->SelectRes(u"r");
  report.reset();
}

TEST(CellResource, TemporaryCopyIsTheBackGroundAndLeavesTheResourceAlone) {
  TCellReport report;
  TStringStream s(Zvk("original"));
  report.AddStreamRes(u"r", &s);
  report.SetTemporary(u"r");
  TCustomCellControl* temp = report.TempResource();
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(report.BackGround(), temp);
  EXPECT_NE(temp, report.ResourceList()->GetResource(u"r"));
  EXPECT_EQ(TextOf(temp), u"original");
  temp->Root()->SetSelfText(u"filled in");
  EXPECT_EQ(TextOf(report.ResourceList()->GetResource(u"r")), u"original");
  EXPECT_EQ(report.Root(), temp->Root());

  // Asking again builds a fresh copy from the resource, so the earlier edit is gone and the text
  // is "original" again.
  report.SetTemporary(u"r");
  EXPECT_NE(report.BackGround(), nullptr);
  EXPECT_EQ(report.BackGround(), report.TempResource());
  EXPECT_EQ(TextOf(report.BackGround()), u"original");

  EXPECT_THROW(report.SetTemporary(u"missing"), Exception);
  EXPECT_EQ(report.BackGround(), report.TempResource()) << "a missing name changes nothing";
}

TEST(CellResource, CellByNameLooksInTheBackGround) {
  TCellReport report;
  EXPECT_EQ(report.CellByName(u"x", false), nullptr) << "no BackGround, no cell";
  test::ZvkDocument doc;
  doc.Root.Name = "Top";
  test::ZvkCell child;
  child.Name = "Inner";
  child.Offset = 20;
  doc.Root.Children.push_back(child);
  TStringStream s(test::BuildZvk(doc));
  report.AddStreamRes(u"r", &s);
  report.SelectRes(u"r");
  ASSERT_NE(report.CellByName(u"Inner", false), nullptr);
  // When the second argument is true, a missing name gives null; when it is false, it raises with
  // the name.
  EXPECT_EQ(report.CellByName(u"None", true), nullptr);
  try {
    report.CellByName(u"None", false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Ячейка с именем \"None\" не найдена");
  }
}

TEST(CellResource, ClearedListTakesNewResources) {
  TCellReport report;
  report.AddStreamRes(u"a", nullptr);
  report.Clear();
  EXPECT_EQ(report.ResourceList()->Count(), 0);
  TStringStream s(Zvk("b"));
  report.AddStreamRes(u"b", &s);
  EXPECT_EQ(TextOf(report.ResourceList()->GetResource(u"b")), u"b");
}

TEST(CellResource, ResDataRoundTripsAndADuplicateKeepsTheFirst) {
  TCellReport report;
  test::ZvkDocument doc;
  doc.Root.Text = "with names";
  doc.HeaderName = "H";
  doc.FooterName = "F";
  doc.Margins = {11, 12, 13, 14};
  TStringStream s(test::BuildZvk(doc));
  report.AddStreamRes(u"one", &s);
  report.AddStreamRes(u"two", nullptr);
  // ResData is reported once the list holds entries.
  EXPECT_TRUE(report.HasResData());
  TMemoryStream data;
  report.WriteResData(&data);
  data.SetPosition(0);

  TCellReport again;
  TStringStream existing(Zvk("kept"));
  again.AddStreamRes(u"ONE", &existing);
  again.ReadResData(&data);
  EXPECT_EQ(data.Position(), data.Size());
  ASSERT_EQ(Names(*again.ResourceList()), (std::vector<std::u16string>{u"ONE", u"two"}));
  EXPECT_EQ(TextOf(again.ResourceList()->GetResource(u"one")), u"kept") << "the first control stays";

  TCellReport fresh;
  data.SetPosition(0);
  fresh.ReadResData(&data);
  TCustomCellControl* one = fresh.ResourceList()->GetResource(u"one");
  EXPECT_EQ(TextOf(one), u"with names");
  EXPECT_EQ(one->HeaderCell(), u"H");
  EXPECT_EQ(one->FooterCell(), u"F");
  EXPECT_EQ(one->PageParameters()->GetParams().LeftBorder, 11);

  TMemoryStream cut;
  // Names are written in sorted order, so cutting the last 3 bytes damages "two" and leaves "one"
  // loaded.
  cut.WriteBuffer(data.Memory(), static_cast<Longint>(data.Size() - 3));
  cut.SetPosition(0);
  TCellReport damaged;
  EXPECT_THROW(damaged.ReadResData(&cut), EReadError);
  EXPECT_EQ(damaged.ResourceList()->Count(), 1) << "the entry read before the damage stays";
}

// Names are stored in the document stream's 8-bit form whenever the system
// code page holds them (what a reader of that form expects); only a name it
// cannot hold keeps a wide form, and both read back.
TEST(CellResource, ResDataStoresNamesInTheCodePageWhereTheyFit) {
  // The stored forms below depend on this code page.
  SetSystemCodePage(1251);
  const std::string tail = std::string(
      "\x06\x01H\x06\x00\x06\x01"
      "F",
      8);
  const struct {
    std::u16string name;
    std::string stored;
  } cases[] = {
      {u"Счёт", std::string("\x06\x04\xD1\xF7\xB8\xF2", 6)},
      {u"", std::string("\x06\x00", 2)},
      {u"Ωmega", "\x14" + std::string("\x06\x00\x00\x00", 4) + "\xCE\xA9mega"},
      {u"日付", "\x12" + std::string("\x02\x00\x00\x00", 4) + "\xE5\x65\xD8\x4E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    TCellReport report;
    test::ZvkDocument doc;
    doc.HeaderName = "H";
    doc.FooterName = "F";
    TStringStream s(test::BuildZvk(doc));
    report.AddStreamRes(c.name, &s);
    TMemoryStream data;
    report.WriteResData(&data);
    const std::string bytes(reinterpret_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.Size()));
    EXPECT_NE(bytes.find(tail), std::string::npos) << "header, empty body and footer";
    // This guard keeps the substr below within the data.
    ASSERT_GE(bytes.size(), c.stored.size() + 1);
    // Each case's stored name form must close the data, followed by one zero byte.
    EXPECT_EQ(bytes.substr(bytes.size() - c.stored.size() - 1), c.stored + std::string(1, '\0'));

    TCellReport again;
    data.SetPosition(0);
    again.ReadResData(&data);
    // Both the 8-bit form and the wide forms must read back to the same name.
    ASSERT_EQ(Names(*again.ResourceList()), std::vector<std::u16string>{c.name});
    EXPECT_EQ(again.ResourceList()->GetResource(c.name)->HeaderCell(), u"H");
  }
}

}  // namespace
}  // namespace tabrix
