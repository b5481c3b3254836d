/*
 * Exercises how cell text turns names, dot paths and bang-separated aggregate references into
 * cells and values. A fixture builds one document under a recording control. Each helper pushes a
 * source cell onto the control so that relative paths start there, runs the resolver or evaluator,
 * and then pops the cell. GetGlobalCell turns a path into a cell, and ParseAggregateSpec and
 * ParseAggregateReference split a reference into its kind, page range and child path. The manager
 * from CellVarManager turns names into values. Later tests add data records through a seam, cycles
 * through cell texts, and a process-wide container of several documents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CellPathResolver.h"
#include "document/CellVarManager.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "document/GlobalCellContainer.h"
#include "document/Root.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/win/strings/CodePages.h"
#include "support/SeamScope.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// Root rows: Table (three rows of three columns), Totals (tabs Line1 and
// Line2 below it), A (empty), B ("Привет"), Idx ("2") and an unnamed Y.
// Column 1 of the table holds 10, 20, 30, column 2 holds 1, 2 and nothing;
// the table's rows were printed on pages 1, 2 and 3.
class CellVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the system code page before any text is set, so ANSI conversions of the Cyrillic text
    // below do not depend on the machine.
    SetSystemCodePage(1251);
    rows = MakeRows(control.Root(), {0, 80, 120, 140, 160, 180});
    table = rows[0];
    table->SetName(u"Table");
    tableRows = MakeRows(table, {0, 20, 40});
    const char16_t* column1[] = {u"10", u"20", u"30"};
    const char16_t* column2[] = {u"1", u"2", u""};
    for (size_t i = 0; i < tableRows.size(); ++i) {
      TCell* row = tableRows[i];
      // Each table row is split across, so the two AddCell offsets make three columns: 0 (never
      // given text), 1 and 2.
      row->SetVertical(false);
      row->AddCell(100);
      row->AddCell(200);
      row->FirstCell()->NextCell()->SetText(column1[i]);
      row->LastCell()->SetText(column2[i]);
      // Row i lands on page index i. Page ranges in aggregate specs count pages from 1, so SUM[2]
      // picks row 1.
      row->SetPageNum(static_cast<std::int32_t>(i));
    }
    totals = rows[1];
    totals->SetName(u"Totals");
    totals->AddCell(100)->SetTab(u"Line1");
    totals->AddCell(200)->SetTab(u"Line2");
    rows[2]->SetName(u"A");
    rows[3]->SetName(u"B");
    rows[3]->SetText(U("Привет"));
    rows[4]->SetName(u"Idx");
    rows[4]->SetText(u"2");
    y = rows[5];
  }
  // Row and column are zero-based, and the root's FirstCell is Table, so At(1, 2) is the last cell
  // of the table's middle row.
  TCell* At(int row, int column) { return control.Root()->FirstCell()->CellByIndex(row)->CellByIndex(column); }

  // Runs the whole evaluator with source as the current cell, so relative words such as PARENT
  // start there. The push and pop must pair, or later cases see a stale source.
  UnicodeString Evaluate(TCell* source, const char* utf8) {
    control.PushCell(source);
    UnicodeString result = EvaluateCellText(U(utf8), CellVarManager(&control));
    control.PopCell();
    return result;
  }

  // Looks up one name through the manager instead of evaluating an expression. The name is
  // converted to ANSI first and the value comes back as ANSI, so an empty result shows as an empty
  // string.
  AnsiString Variable(TCell* source, const char* utf8) {
    control.PushCell(source);
    AnsiString result = CellVarManager(&control)->GetValue(UnicodeToAnsi(U(utf8)));
    control.PopCell();
    return result;
  }

  TRecordingControl control;
  std::vector<TCell*> rows, tableRows;
  TCell* table = nullptr;
  TCell* totals = nullptr;
  TCell* y = nullptr;
};

TEST_F(CellVariables, PathsReachCells) {
  TCell* mid = At(1, 0);
  TCell* line2 = totals->FindTabCell(u"Line2");
  ASSERT_NE(line2, nullptr);
  // A null expected means the path reaches no cell. parent[1] and CHILD[1] go two levels and
  // NEXT[1] two siblings on, while CELLS[n] is a zero-based position taking an expression, so
  // CELLS[1+1] and CELLS[Idx] both give 2. Names match in any letter case, a bare tab name like
  // Line2 resolves only from the root, and a null source still resolves names.
  struct Case {
    TCell* source;
    const char* path;
    TCell* expected;
  } cases[] = {
      {mid, "PARENT", tableRows[1]},
      {mid, "parent[1]", table},
      {mid, "PARENT.CELLS[2]", At(1, 2)},
      {mid, "PARENT.PARENT", table},
      {mid, "PARENT.PREV", tableRows[0]},
      {mid, "PARENT.FIRST", At(1, 0)},
      {mid, "PARENT.LAST", At(1, 2)},
      {mid, "NEXT", At(1, 1)},
      {mid, "NEXT[1]", At(1, 2)},
      {mid, "NEXT[2]", nullptr},
      {mid, "PREV", nullptr},
      {mid, "ROOT", control.Root()},
      {mid, "PARENT[-1]", nullptr},
      {mid, "PARENT[99]", nullptr},
      {table, "CELLS[-1]", nullptr},
      {table, "CELLS[5]", nullptr},
      {table, "CHILD", tableRows[0]},
      {table, "CHILD[1]", At(0, 0)},
      {tableRows[0], "CELLS[1+1]", At(0, 2)},
      {tableRows[0], "CELLS[Idx]", At(0, 2)},
      {tableRows[0], "CELLS[5/2]", At(0, 0)},
      {tableRows[0], "CELLS[2.5]", nullptr},
      {y, "Table", table},
      {y, "table", table},
      {y, "Table.CELLS[2].CELLS[1]", At(2, 1)},
      {y, "Totals.Line2", line2},
      {y, "Line2", nullptr},
      {control.Root(), "Line2", line2},
      {y, "Unknown", nullptr},
      {y, "Table.Unknown", nullptr},
      {y, "Table.", nullptr},
      {y, "", nullptr},
      {nullptr, "PARENT", nullptr},
      {nullptr, "Table", table},
      {nullptr, "Table.CELLS[1]", tableRows[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A null source pushes nothing, so the control has no current cell and only names from the
    // root can resolve.
    if (c.source != nullptr) control.PushCell(c.source);
    EXPECT_EQ(GetGlobalCell(&control, U(c.path)), c.expected);
    if (c.source != nullptr) control.PopCell();
  }
}

TEST_F(CellVariables, AOneWordPathIsANameFirst) {
  control.PushCell(At(0, 0));
  // With no cell named Parent, the word falls back to the keyword and climbs to the row.
  EXPECT_EQ(GetGlobalCell(&control, u"Parent"), tableRows[0]) << "no cell is named Parent";
  // Once a cell bears the name, the name wins over the keyword in any letter case, as the
  // uppercase PARENT below shows.
  rows[5]->SetName(u"Parent");
  EXPECT_EQ(GetGlobalCell(&control, u"Parent"), rows[5]);
  EXPECT_EQ(GetGlobalCell(&control, u"PARENT.CELLS[0]"), nullptr) << "the named cell has no children";
  control.PopCell();
}

TEST_F(CellVariables, ValuesOfVariables) {
  // Print page index 2 is the third page, so CURRPAGE is 3, NEXTPAGE 4 and PREVPAGE 2.
  control.SetPrintPageIndex(2);
  // Column 1 holds 10, 20 and 30, and column 2 holds 1, 2 and an empty value read as 0. So
  // SUM!Table!2 is 3, MIN is 0, CNT is 3 because it counts the empty row, and AVG of column 1 is
  // 60 / 3 = 20. Ranges pick rows by page: [2\3] adds 20 and 30 to make 50, [CURRPAGE] is page 3
  // with 30, and page 4 has no row, giving 0.
  struct Case {
    TCell* source;
    const char* text;
    const char* result;
  } cases[] = {
      {y, "Table.CELLS[0].CELLS[1]*2", "20"},
      {y, "Idx+Idx", "4"},
      {y, "A.ISNULL", "1"},
      {y, "B.isnull", "0"},
      {y, "B.LENGTH", "6"},
      {y, "A.LENGTH", "0"},
      {y, "Missing", "0"},
      {y, "CURRPAGE", "3"},
      {y, "NEXTPAGE", "4"},
      {y, "PREVPAGE", "2"},
      {y, "SUM!Table!2", "3"},
      {y, "CNT!Table!2", "3"},
      {y, "MAX!Table!2", "2"},
      {y, "MIN!Table!2", "0"},
      {y, "AVG!Table!1", "20"},
      {y, "SUMMA!Table!1", "60"},
      {y, "Table!1", "0"},
      {y, "SUM!Missing!1", "0"},
      {y, "SUM!Table", "0"},
      {y, "SUM[2]!Table!1", "20"},
      {y, "SUM[1\\3]!Table!1", "60"},
      {y, "SUM[2\\3]!Table!1", "50"},
      {y, "SUM[CURRPAGE]!Table!1", "30"},
      {y, "SUM[4]!Table!1", "0"},
      {y, "SUM!Table!1+SUM!Table!2", "63"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Evaluate(c.source, c.text), U(c.result));
  }
  // On the first page PREVPAGE gives -1, not 0.
  control.SetPrintPageIndex(0);
  EXPECT_EQ(Evaluate(y, "CURRPAGE"), u"1");
  EXPECT_EQ(Evaluate(y, "PREVPAGE"), u"-1");
}

TEST_F(CellVariables, AggregatesOverEmptyOrSkippedRows) {
  // Column 0 is empty in every row: SUM gives an empty value, AVG and NON give 0, and CNT still
  // counts all three rows.
  EXPECT_EQ(Variable(y, "SUM!Table!0"), "") << "no row holds a value";
  EXPECT_EQ(Variable(y, "AVG!Table!0"), "0");
  EXPECT_EQ(Variable(y, "CNT!Table!0"), "3");
  EXPECT_EQ(Variable(y, "NON!Table!0"), "0");
  EXPECT_EQ(Variable(y, "AVG[7]!Table!1"), "") << "an average over no row";
  // Once every row is marked to be skipped, MIN and MAX stay at their starting values, the int32
  // maximum and minimum, and AVG is empty because nothing was counted.
  for (TCell* row : tableRows) row->IncludeOutLines(TCellOutLines{olSkipOnAggr});
  EXPECT_EQ(Variable(y, "MIN!Table!1"), "2147483647");
  EXPECT_EQ(Variable(y, "MAX!Table!1"), "-2147483648");
  EXPECT_EQ(Variable(y, "CNT!Table!1"), "0");
  EXPECT_EQ(Variable(y, "AVG!Table!1"), "");
}

TEST_F(CellVariables, APageNumberCellTotalsItsOwnPage) {
  // Page index 1 is the second page, whose only table row holds 20 in column 1.
  control.SetPrintPageIndex(1);
  // A page-number cell reads page 0 of a range as its own page. With otNone the same reference
  // gives an empty value.
  y->SetOutType(otPageIndex);
  EXPECT_EQ(Variable(y, "SUM[0]!Table!1"), "20");
  y->SetOutType(otNone);
  EXPECT_EQ(Variable(y, "SUM[0]!Table!1"), "");
}

TEST_F(CellVariables, FilledValuesClearTheNullFlagOfTheSource) {
  // Each case sets the flag on y, reads one name with y as source, and checks whether the read
  // cleared it. A and SUM!Table!0, whose values are empty, leave it set, and so does CURRPAGE.
  struct Case {
    const char* name;
    bool cleared;
  } cases[] = {
      {"Idx", true},         {"A", false},           {"A.ISNULL", true}, {"CURRPAGE", false},
      {"SUM!Table!1", true}, {"SUM!Table!0", false}, {"Missing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    y->SetIsNullFormula(true);
    Variable(y, c.name);
    EXPECT_EQ(y->IsNullFormula(), !c.cleared);
  }
}

TEST_F(CellVariables, ReferencesSplitIntoTheirParts) {
  control.PushCell(y);
  TCellAggregate aggregate = agNone;
  TChildBuf path{};
  TCell* target = nullptr;
  std::int32_t from = 0, to = 0;
  // The reference splits into the kind MAX, the page range 2 to 5, the cell Table, and the child
  // path 1\0. The path is stored with its length first, so it holds 2, 1, 0.
  EXPECT_EQ(ParseAggregateReference(&control, u"MAX[2\\5]!Table!1\\0", aggregate, path, target, from, to), table);
  EXPECT_EQ(aggregate, agMaxChild);
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 5);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(path[0], 2);
  EXPECT_EQ(path[1], 1);
  EXPECT_EQ(path[2], 0);

  // With no bang there is no reference at all. A bang without a kind gives agNone and the
  // all-pages range.
  EXPECT_EQ(ParseAggregateReference(&control, u"Table", aggregate, path, target, from, to), nullptr);
  EXPECT_EQ(ParseAggregateReference(&control, u"Table!2", aggregate, path, target, from, to), table);
  EXPECT_EQ(aggregate, agNone);
  EXPECT_EQ(from, kAllPagesFrom);
  EXPECT_EQ(to, kAllPagesTo);

  // A path longer than the buffer holds is no path: every row counts itself.
  UnicodeString longPath = u"CNT!Table!";
  for (int i = 0; i < 200; ++i) longPath += u"0\\";
  EXPECT_EQ(ParseAggregateReference(&control, longPath, aggregate, path, target, from, to), table);
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(ComputeAggregate(aggregate, table, path, target, from, to), u"3");
  // Exactly kMaxChildPath steps still fit: pop_back drops the trailing backslash, and the stored
  // length equals the limit.
  UnicodeString deepest = u"CNT!Table!";
  for (int i = 0; i < kMaxChildPath; ++i) deepest += u"0\\";
  deepest.pop_back();
  ParseAggregateReference(&control, deepest, aggregate, path, target, from, to);
  EXPECT_EQ(path[0], kMaxChildPath);
  control.PopCell();
}

TEST(AggregateSpec, NamesAndRanges) {
  struct Case {
    const char16_t* spec;
    TCellAggregate aggregate;
    std::int32_t from, to;
  } cases[] = {
      {u"SUM", agSumChild, kAllPagesFrom, kAllPagesTo},
      {u"sum", agSumChild, kAllPagesFrom, kAllPagesTo},
      {u"SUMMA", agSumChild, kAllPagesFrom, kAllPagesTo},
      {u"Cnt", agCntChild, kAllPagesFrom, kAllPagesTo},
      {u"NON", agNone, kAllPagesFrom, kAllPagesTo},
      {u"SU", agNone, kAllPagesFrom, kAllPagesTo},
      {u"Table", agNone, kAllPagesFrom, kAllPagesTo},
      {u"AVG[3]", agAvgChild, 3, 3},
      {u"MIN[1\\4]", agMinChild, 1, 4},
      {u"MAX[2*2\\10-1]", agMaxChild, 4, 9},
      {u"SUM[x\\]", agSumChild, 0, 0},
      {u"SUM]1[", agSumChild, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.spec));
    // from and to start at 1, so each case proves the parser writes both. A bare name gives all
    // pages, one number gives a one-page range, and malformed brackets keep SUM with 0 to 0.
    std::int32_t from = 1, to = 1;
    EXPECT_EQ(ParseAggregateSpec(c.spec, from, to), c.aggregate);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
}

// Records of a data cell: its first child shows the value of the record the
// cell is on.
class FakeRecords : public TDataRecordAccess {
 public:
  std::int32_t RecordCount(TCell*) override { return static_cast<std::int32_t>(Values.size()); }
  std::int32_t RecordIndex(TCell*) override { return Index; }
  // Moving to a record in range writes that record's value into Field, which is how an aggregate
  // sees a different Price for each record. An index outside the values only moves Index.
  void SetRecordIndex(TCell*, std::int32_t index) override {
    Index = index;
    if (index >= 0 && index < RecordCount(nullptr)) Field->SetText(Values[static_cast<size_t>(index)]);
  }
  std::vector<UnicodeString> Values;
  // Starts on record 1 so that a test can check the aggregate puts the data cell back where it
  // was.
  std::int32_t Index = 1;
  TCell* Field = nullptr;
};

TEST_F(CellVariables, AggregatesOverTheRecordsOfADataCell) {
  TCell* data = rows[5];
  data->SetName(u"Data");
  data->SetBrowseType(btDown);
  data->SetVertical(false);
  TCell* price = data->AddCell(100);
  price->SetName(u"Price");
  // Ties Price to Data as its cluster root, so the name Price in a reference is found as a field
  // of Data.
  price->SetClusterRoot(nullptr, data, true);
  FakeRecords records;
  records.Values = {u"10", u"20", u"30"};
  records.Field = price;
  {
    // The seam installs the fake records for this block only. Each aggregate walks the three
    // records through it: 10 + 20 + 30 = 60, and 60 / 3 = 20.
    const testing::TSeamScope<TDataRecordAccess*> access(DataRecordAccess, SetDataRecordAccess, &records);
    EXPECT_EQ(Variable(rows[2], "SUM!Data!Price"), "60");
    EXPECT_EQ(records.Index, 1) << "the data cell is back on its record";
    EXPECT_EQ(Variable(rows[2], "CNT!Data!Price"), "3");
    EXPECT_EQ(Variable(rows[2], "AVG!Data!1"), "20") << "an index path from the data cell";
    EXPECT_EQ(Variable(rows[2], "MAX!Data!5"), "0") << "no value cell";
    EXPECT_EQ(Variable(rows[2], "SUM!Data!Table"), "0")
        << "no field of the data cell: read as the index path 0, an empty cell";
  }
  // With no record access installed the data cell yields no records, so CNT is 0.
  const testing::TSeamScope<TDataRecordAccess*> none(DataRecordAccess, SetDataRecordAccess, nullptr);
  EXPECT_EQ(Variable(rows[2], "CNT!Data!Price"), "0");
}

TEST_F(CellVariables, CyclesThroughCellsEndWithAMessage) {
  // A and B refer to each other, and Idx looks itself up through CELLS[Idx], giving three cycles.
  rows[2]->SetText(u"B+1");
  rows[3]->SetText(u"A*2");
  rows[4]->SetText(u"CELLS[Idx]");
  const UnicodeString message = CircularReferenceMessage();
  for (const char* text : {"A", "B+1", "Idx"}) {
    SCOPED_TRACE(text);
    // Each cycle ends in the message instead of recursing without end. It also leaves the guard
    // depth at 0 and no source cell pushed.
    EXPECT_EQ(Evaluate(y, text), message);
    EXPECT_EQ(TEvaluationGuard::Depth(), 0);
    EXPECT_EQ(control.SourceCell(), nullptr);
  }
  // The middle row's column 1 holds 20, so adding 1 gives 21.
  EXPECT_EQ(Evaluate(y, "Table.CELLS[1].CELLS[1]+1"), u"21") << "other cells still evaluate";
}

// Frees the process-wide container however the test ends.
struct ContainerScope {
  // Freeing on both entry and exit keeps the container from carrying state into or out of this
  // test.
  ContainerScope() { FreeGlobalCellContainer(); }
  ~ContainerScope() { FreeGlobalCellContainer(); }
};

TEST(CellVariablesAcrossDocuments, PathsAndAggregatesReachTheContainersDocuments) {
  SetSystemCodePage(1251);
  ContainerScope scope;
  // Creates the process-wide container. The root names Main and Other then prefix paths into each
  // document.
  GlobalCellContainer(true);
  TRecordingControl main;
  TRecordingControl other;
  main.Root()->SetName(u"Main");
  other.Root()->SetName(u"Other");
  std::vector<TCell*> mainRows = MakeRows(main.Root(), {0, 100});
  std::vector<TCell*> otherRows = MakeRows(other.Root(), {0, 100});
  mainRows[0]->SetName(u"Amount");
  mainRows[0]->SetText(u"5");
  otherRows[1]->SetName(u"Amount");
  otherRows[1]->SetText(u"7");
  main.PushCell(mainRows[1]);
  EXPECT_EQ(GetGlobalCell(&main, u"Other.Amount"), otherRows[1]);
  EXPECT_EQ(GetGlobalCell(&main, u"Other.Amount.PARENT"), other.Root());
  EXPECT_EQ(GetGlobalCell(&main, u"Other.Missing"), nullptr);
  EXPECT_EQ(GetGlobalCell(&main, u"Amount"), mainRows[0]) << "one part stays in the own document";
  EXPECT_EQ(GetGlobalCell(&main, u"Main.Amount"), mainRows[0]);
  TCellVarManager* vars = CellVarManager(&main);
  // Other.Amount holds 7, so doubling it gives 14.
  EXPECT_EQ(EvaluateCellText(u"Other.Amount*2", vars), u"14");
  // A cell without children totals the cells of its name in every document.
  EXPECT_EQ(EvaluateCellText(u"SUM!Amount!0", vars), u"12");
  EXPECT_EQ(EvaluateCellText(u"CNT!Amount!0", vars), u"2");
  main.PopCell();
}

TEST_F(CellVariables, TheControlKeepsOneManager) {
  TCellVarManager* manager = CellVarManager(&control);
  ASSERT_NE(manager, nullptr);
  // A second call returns the same manager, which the control also keeps as its VarManager. A null
  // control gets none.
  EXPECT_EQ(CellVarManager(&control), manager);
  EXPECT_EQ(manager->Owner(), &control);
  EXPECT_EQ(control.VarManager(), manager);
  EXPECT_EQ(CellVarManager(nullptr), nullptr);
}

}  // namespace
}  // namespace tabrix
