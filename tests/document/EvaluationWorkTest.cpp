// The work formulas do: a value read many times within one evaluation is
// worked out once, and a pass over a document is bounded as a whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CellRecords.h"
#include "document/Cluster.h"
#include "document/EvaluationGuard.h"
#include "document/EvaluationWork.h"
#include "document/Root.h"
#include "platform/win/strings/CodePages.h"
#include "support/DataRecords.h"
#include "support/SeamScope.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

UnicodeString U16(const std::string& text) { return Utf8ToUtf16(text); }

// Rows A0 ("1"), A1 = A0+A0, ..., A<links> = A<links-1>+A<links-1>, then
// `readers` rows R<i> = A<links>: every link doubles the reads of the one
// before it.
struct TDoublingChain {
  TRecordingControl control;
  std::vector<TCell*> readers;

  TDoublingChain(int links, int readerCount) {
    TCell* root = control.Root();
    root->SetVertical(true);
    for (int i = 1; i <= links + readerCount; ++i) root->AddCell(i * 20);
    std::vector<TCell*> rows;
    for (TCell* c = root->FirstCell(); c; c = c->NextCell()) rows.push_back(c);
    rows[0]->SetName(u"A0");
    rows[0]->SetText(u"1");
    for (int i = 1; i <= links; ++i) {
      rows[static_cast<size_t>(i)]->SetName(U16("A" + std::to_string(i)));
      rows[static_cast<size_t>(i)]->SetFormula(U16("A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1)));
    }
    for (int k = 0; k < readerCount; ++k) {
      TCell* reader = rows[static_cast<size_t>(links + 1 + k)];
      reader->SetName(U16("R" + std::to_string(k)));
      reader->SetFormula(U16("A" + std::to_string(links)));
      readers.push_back(reader);
    }
  }
};

TEST(EvaluationWork, ADoublingChainIsWorkedOutOnceALink) {
  constexpr int kLinks = 16, kReaders = 20;
  TDoublingChain chain(kLinks, kReaders);
  const std::int64_t before = EvaluationSteps();
  for (TCell* reader : chain.readers) EXPECT_EQ(reader->GetText(), u"65536");
  const std::int64_t steps = EvaluationSteps() - before;
  // A few guards for each read of a link; reading every link twice over
  // for each read of the one after it took 2^16 times as many.
  EXPECT_LE(steps, kReaders * 16 * (kLinks + 1)) << steps << " steps";
}

// Values that depend on where the evaluation stands stay what they were
// when each read was worked out anew.
TEST(EvaluationWork, KeptValuesHoldOnlyWhereTheyWereWorkedOut) {
  SetSystemCodePage(1251);
  TRecordingControl control;
  const std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220});
  auto row = [&](int i, const char16_t* name, const char16_t* text, const char16_t* formula) {
    TCell* c = rows[static_cast<size_t>(i)];
    c->SetName(name);
    c->SetText(text);
    c->SetFormula(formula);
    return c;
  };
  // B reads the cell after the one reading it: X1 and X2 see 10 and 20.
  row(0, u"X1", u"", u"B");
  row(1, u"V1", u"1", u"");
  row(2, u"X2", u"", u"B");
  row(3, u"V2", u"2", u"");
  row(4, u"B", u"NEXT*10", u"");
  TCell* relative = row(5, u"Y", u"", u"X1+X2");
  // C reads D while D is worked out (D gives its own text, 5, then: C is
  // 6); read afterwards C reads the whole D, which reads C while C is
  // worked out (C gives its empty text: D is nothing, C is 1).
  row(6, u"D", u"5", u"C");
  row(7, u"C", u"", u"D+1");
  TCell* cycle = row(8, u"Z", u"", u"D+C");
  // The field Name reads X, which reads the field Other of the record the
  // sum has moved to: 2 + 4 + 6.
  TCell* data = rows[9];
  data->SetName(u"Data");
  testing::MakeDataRecords(data, 3, 20, 100);
  TCell* name = data->FirstCell();
  TCell* other = data->LastCell();
  for (int r = 0; r < 3; ++r) {
    data->Cluster()->SetRecordIndex(r);
    other->Cluster()->SetText(U16(std::to_string(r + 1)));
  }
  data->SetRecordIndex(0);
  name->SetFormula(u"X");
  // The sum moves through the records of the data cell's cluster.
  const testing::TSeamScope<TDataRecordAccess*> access(DataRecordAccess, SetDataRecordAccess, &ClusterRecordAccess());
  row(11, u"X", u"", u"Other*2");
  TCell* total = row(10, u"Q1", u"", u"SUM!Data!Name");

  EXPECT_EQ(relative->GetText(), u"30");
  EXPECT_EQ(cycle->GetText(), u"7");
  EXPECT_EQ(total->GetText(), u"12");
}

// One pass over a document spends at most its steps: the values evaluated
// after that show the message, and the next pass works them out again.
TEST(EvaluationWork, APassEndsWhereItsStepsRunOut) {
  TDoublingChain chain(5, 30);
  const testing::TSeamScope<std::int64_t> limit(SetEvaluationPassStepLimit, 600);
  std::vector<UnicodeString> texts;
  {
    TEvaluationPass pass;
    for (TCell* reader : chain.readers) texts.push_back(reader->GetDrawText());
    EXPECT_TRUE(TEvaluationPass::Spent());
  }
  EXPECT_FALSE(TEvaluationPass::Spent());
  EXPECT_EQ(texts.front(), u"32");
  const UnicodeString cut = texts.back();
  EXPECT_NE(cut, u"32");
  EXPECT_NE(cut.find(u"600"), UnicodeString::npos) << Utf16ToUtf8(cut);
  // Once cut, every later value is cut: the first ones were worked out.
  size_t worked = 0;
  while (worked < texts.size() && texts[worked] == u"32") ++worked;
  EXPECT_GT(worked, 0u);
  for (size_t i = worked; i < texts.size(); ++i) EXPECT_EQ(texts[i], cut) << i;
  // Cut texts are not kept: outside the pass they are worked out again.
  EXPECT_EQ(chain.readers.back()->GetDrawText(), u"32");
  {
    TEvaluationPass pass;
    EXPECT_EQ(chain.readers.back()->GetDrawText(), u"32");
  }
}

// A data cell Data of three records (fields Name "n<r>" and Other 1, 2, 3),
// a data cell E of two records (field K 10, 20), a data cell Outer of three
// records whose field Inner is a data cell of its own (field V: 1, 2 in
// Outer's record 0, 5, 6, 7 in record 1, no record in record 2), and rows
// for readers.
struct TTotalsFixture {
  // Totals move data cells through their clusters' records.
  TDataRecordAccess* const savedAccess = DataRecordAccess();
  TRecordingControl control;
  std::vector<TCell*> rows;
  TCell *data, *name, *other, *e, *k, *outer, *inner, *v;

  static void SetRecords(TCell* dataCell, TCell* field, const std::vector<const char16_t*>& texts) {
    for (size_t r = 0; r < texts.size(); ++r) {
      dataCell->Cluster()->SetRecordIndex(static_cast<std::int32_t>(r));
      field->Cluster()->SetText(texts[r]);
    }
    dataCell->SetRecordIndex(0);
  }

  TTotalsFixture() {
    SetDataRecordAccess(&ClusterRecordAccess());
    SetSystemCodePage(1251);
    rows = MakeRows(control.Root(), {0, 20, 40, 60, 80, 100, 120, 140, 160, 180});
    data = rows[0];
    data->SetName(u"Data");
    testing::MakeDataRecords(data, 3, 20, 100);
    name = data->FirstCell();
    other = data->LastCell();
    SetRecords(data, other, {u"1", u"2", u"3"});

    e = rows[1];
    e->SetName(u"E");
    e->SetVertical(false);
    e->AddCell(50);
    k = e->FirstCell();
    k->SetName(u"K");
    e->LastCell()->SetName(u"K2");
    e->SetBrowseType(btDown);
    e->SetRecordSize(20);
    SetRecords(e, k, {u"10", u"20"});

    outer = rows[2];
    outer->SetName(u"Outer");
    outer->SetVertical(false);
    outer->AddCell(50);
    inner = outer->LastCell();
    inner->SetName(u"Inner");
    outer->FirstCell()->SetName(u"Label");
    inner->SetVertical(true);
    inner->AddCell(10);
    v = inner->FirstCell();
    v->SetName(u"V");
    inner->LastCell()->SetName(u"V2");
    outer->SetBrowseType(btDown);
    outer->SetRecordSize(20);
    inner->SetBrowseType(btDown);
    inner->SetRecordSize(10);
    const std::vector<std::vector<const char16_t*>> innerRecords = {{u"1", u"2"}, {u"5", u"6", u"7"}, {}};
    for (size_t r = 0; r < innerRecords.size(); ++r) {
      outer->Cluster()->SetRecordIndex(static_cast<std::int32_t>(r));
      outer->FirstCell()->Cluster()->SetText(u"x");
      SetRecords(inner, v, innerRecords[r]);
    }
    outer->SetRecordIndex(0);
  }

  ~TTotalsFixture() { SetDataRecordAccess(savedAccess); }
  TTotalsFixture(const TTotalsFixture&) = delete;
  TTotalsFixture& operator=(const TTotalsFixture&) = delete;

  TCell* Reader(int row, const char16_t* formula) {
    TCell* cell = rows[static_cast<size_t>(row)];
    cell->SetFormula(formula);
    return cell;
  }
};

// A total over records is kept for a whole pass, but read again wherever
// what it was worked out from has changed: the data, a formula, the record
// of another data cell or of the data cell around its own, the cell reading
// it, the page.
TEST(EvaluationWork, TotalsOverRecordsFollowWhatTheyWereWorkedOutFrom) {
  struct TCase {
    const char* Name;
    // Sets the fixture up; answers the reader.
    std::function<TCell*(TTotalsFixture&)> Reader;
    UnicodeString Before;
    std::function<void(TTotalsFixture&)> Change;
    UnicodeString After;
  };
  const std::vector<TCase> cases = {
      {"a value of a record", [](TTotalsFixture& f) { return f.Reader(5, u"SUM!Data!Other"); }, u"6",
       [](TTotalsFixture& f) {
         f.data->SetRecordIndex(1);
         f.other->SetText(u"20");
       },
       u"24"},
      {"a record added", [](TTotalsFixture& f) { return f.Reader(5, u"CNT!Data!Other"); }, u"3",
       [](TTotalsFixture& f) { f.data->Append(); }, u"4"},
      {"the formula of the field", [](TTotalsFixture& f) { return f.Reader(5, u"SUM!Data!Other"); }, u"6",
       [](TTotalsFixture& f) { f.other->SetFormula(u"Other*10"); }, u"60"},
      {"the record of another data cell",
       [](TTotalsFixture& f) {
         f.name->SetFormula(u"K");
         return f.Reader(5, u"SUM!Data!Name");
       },
       u"30", [](TTotalsFixture& f) { f.e->SetRecordIndex(1); }, u"60"},
      {"the record of the data cell around",
       [](TTotalsFixture& f) {
         f.outer->SetRecordIndex(2);
         return f.Reader(5, u"CNT!Inner!V");
       },
       u"0", [](TTotalsFixture& f) { f.outer->SetRecordIndex(1); }, u"3"},
      {"the page",
       [](TTotalsFixture& f) {
         f.other->SetFormula(u"CURRPAGE");
         return f.Reader(5, u"SUM!Data!Other");
       },
       u"3", [](TTotalsFixture& f) { f.control.SetPrintPageIndex(1); }, u"6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTotalsFixture f;
    TCell* reader = c.Reader(f);
    TEvaluationPass pass;
    EXPECT_EQ(reader->GetText(), c.Before);
    c.Change(f);
    EXPECT_EQ(reader->GetText(), c.After);
  }
}

// A field whose record texts are paths reads them from the cell reading
// the total: two readers with different next rows get different totals.
TEST(EvaluationWork, TotalsReadOnTheReadersBehalfAreNotShared) {
  TTotalsFixture f;
  for (int r = 0; r < 3; ++r) {
    f.data->Cluster()->SetRecordIndex(r);
    f.name->Cluster()->SetText(u"NEXT");
  }
  f.data->SetRecordIndex(0);
  TCell* first = f.Reader(4, u"SUM!Data!Name");
  f.rows[5]->SetText(u"7");
  TCell* second = f.Reader(6, u"SUM!Data!Name");
  f.rows[7]->SetText(u"100");
  TEvaluationPass pass;
  EXPECT_EQ(first->GetText(), u"21");
  EXPECT_EQ(second->GetText(), u"300");
}

// Within a pass the total is worked out once however many read it.
TEST(EvaluationWork, ATotalOverRecordsIsWorkedOutOncePerPass) {
  TTotalsFixture f;
  std::vector<UnicodeString> texts;
  for (const int records : {3, 300}) {
    for (int r = 3; r < records; ++r) {
      f.data->Cluster()->SetRecordIndex(r);
      f.other->Cluster()->SetText(u"1");
    }
    f.data->SetRecordIndex(0);
    TCell* reader = f.Reader(5, u"SUM!Data!Other");
    TEvaluationPass pass;
    const std::int64_t before = EvaluationSteps();
    for (int read = 0; read < 50; ++read) texts.push_back(reader->GetText());
    const std::int64_t steps = EvaluationSteps() - before;
    // The first read walks the records; each later one takes a few steps.
    EXPECT_LE(steps, 4 * records + 50 * 8) << records << " records";
  }
  EXPECT_EQ(texts.front(), u"6");
  EXPECT_EQ(texts.back(), u"303");
}

// A nested data cell's cells count once for each of its records in every
// record around it, not only in the record shown.
TEST(EvaluationWork, WorkUnitsCountNestedRecordsInEveryRecordAround) {
  TTotalsFixture f;
  const std::int64_t before = EvaluationWorkUnits(f.control.Root());
  f.outer->Cluster()->SetRecordIndex(1);
  f.inner->Cluster()->SetRecordIndex(3);
  f.v->Cluster()->SetText(u"8");
  f.outer->SetRecordIndex(0);
  // V and V2, a unit each, in one more record of Inner.
  EXPECT_EQ(EvaluationWorkUnits(f.control.Root()) - before, 2);
}

}  // namespace
}  // namespace tabrix
