#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "document/ExpressionList.h"
#include "document/Root.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

std::string Utf8(const UnicodeString& s) { return Utf16ToUtf8(s); }

// A root of eight rows; tests name and fill the ones they need.
class CellValues : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemCodePage(1251);
    rows = MakeRows(control.Root(), {0, 20, 40, 60, 80, 100, 120, 140});
  }

  TFormatSettingsOverride russian{"ru-RU"};
  TRecordingControl control;
  std::vector<TCell*> rows;
};

TEST_F(CellValues, FormulaReadsOtherCellsAndEmptiesAnUnfilledZero) {
  struct Case {
    const char* formula;
    const char* a;  // the text of cell A
    const char* value;
  } cases[] = {
      {"A*2", "5", "10"},   {"A*2", "", ""},        // nothing referenced was filled and the result is 0
      {"A*2", "0", "0"},    {"a+1,5", "2", "3,5"},  // names and formulas compare in upper case
      {"NOPE*2", "5", "0"},                         // a name of no cell reads 0, and fills the result
  };
  rows[0]->SetName(u"A");
  TCell* cell = rows[1];
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " with A=" + c.a);
    rows[0]->SetText(Utf8ToUtf16(c.a));
    cell->SetFormula(Utf8ToUtf16(c.formula));
    EXPECT_EQ(Utf8(cell->GetValue()), c.value);
    EXPECT_EQ(Utf8(cell->GetText()), c.value);
    EXPECT_TRUE(control.SourceList().empty());
    EXPECT_FALSE(cell->Calculating());
  }
}

TEST_F(CellValues, FormulaTakesTheCellsOwnValueForItsNameOrSelf) {
  TCell* x = rows[0];
  x->SetName(u"X");
  x->SetText(u"3");
  x->SetFormula(u"X+1");
  EXPECT_EQ(x->GetValue(), u"4");
  // Inside longer words too: X+AX is 3+A3, and A3 names no cell.
  x->SetFormula(u"X+AX");
  EXPECT_EQ(x->GetValue(), u"3");

  TCell* unnamed = rows[1];
  unnamed->SetText(u"4");
  unnamed->SetFormula(u"Self*10");
  EXPECT_EQ(unnamed->GetValue(), u"40");
  // The own value goes in as text: 1+1*10.
  unnamed->SetText(u"1+1");
  EXPECT_EQ(unnamed->GetValue(), u"11");
}

TEST_F(CellValues, FormulasThatReadEachOtherTerminate) {
  TCell* p = rows[0];
  TCell* q = rows[1];
  p->SetName(u"P");
  q->SetName(u"Q");
  p->SetText(u"1");
  q->SetText(u"2");
  p->SetFormula(u"Q+1");
  q->SetFormula(u"P+1");
  // Inside P's formula, Q reads P's raw value: Q = 1 + 1, P = 2 + 1.
  EXPECT_EQ(p->GetValue(), u"3");
  EXPECT_EQ(q->GetValue(), u"4");
  EXPECT_FALSE(p->Calculating());
  EXPECT_FALSE(q->Calculating());
}

TEST_F(CellValues, AggregatesOverChildrenSkipMarkedOnesButSeedFromTheFirst) {
  TCell* total = rows[0];
  total->AddCell(100);
  total->AddCell(200);
  const char16_t* values[] = {u"1", u"2", u"3"};
  int i = 0;
  for (TCell* c = total->FirstCell(); c; c = c->NextCell()) c->SetText(values[i++]);
  total->FirstCell()->IncludeOutLines({olSkipOnAggr});
  struct Case {
    TCellAggregate aggregate;
    const char* value;
  } cases[] = {
      {agSumChild, "5"}, {agMinChild, "1"}, {agMaxChild, "3"}, {agAvgChild, "2,5"}, {agCntChild, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.aggregate));
    total->SetAggregate(c.aggregate);
    EXPECT_EQ(Utf8(total->GetValue()), c.value);
  }
  // A formula works on the aggregate's result.
  total->SetAggregate(agSumChild);
  total->SetFormula(u"Self*2");
  EXPECT_EQ(total->GetValue(), u"10");
}

TEST_F(CellValues, AnAverageOverNothingIsZeroNotADivisionByZero) {
  TCell* leaf = rows[0];
  leaf->SetText(u"7");
  leaf->SetAggregate(agAvgChild);
  EXPECT_EQ(leaf->AggregateChildren(), u"0");
  EXPECT_EQ(leaf->GetValue(), u"0");

  TCell* parent = rows[1];
  parent->AddCell(100);
  for (TCell* c = parent->FirstCell(); c; c = c->NextCell()) {
    c->SetText(u"4");
    c->IncludeOutLines({olSkipOnAggr});
  }
  parent->SetAggregate(agAvgChild);
  EXPECT_EQ(parent->GetValue(), u"0");
  parent->SetOutType(otFloat);
  EXPECT_EQ(parent->GetText(), u"0");
  // Without children the own number seeds the least and the greatest.
  leaf->SetAggregate(agMaxChild);
  EXPECT_EQ(leaf->GetValue(), u"7");
}

TEST_F(CellValues, ConditionalTextChoosesThenOrElse) {
  TCell* a = rows[0];
  a->SetName(u"A");
  a->SetOutType(otFloat);
  TCell* cell = rows[1];
  cell->SetLinkOperation(loCondition);
  struct Case {
    const char* condition;
    const char* a;
    const char* text;
  } cases[] = {
      {"A>0;'да';'нет'", "2", "да"},    {"A>0;'да';'нет'", "0", "нет"},
      {"A>0;;'нет'", "2", "нет"},  // the empty part leaves its slot to the next
      {"A>0;;'нет'", "0", "0"},    // an unset slot gives 0
      {"A*2;1;2", "0,5", "1"},     // only exactly 1 chooses the then-part
      {"A+1;A*10;0", "0", "0"},         {"A>0;A*3", "3", "9"},
      {"NOPE=0;'пусто'", "1", "пусто"}, {"Self='x';'своё';'чужое'", "1", "чужое"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " with A=" + c.a);
    a->SetText(Utf8ToUtf16(c.a));
    cell->SetLinkedCell(Utf8ToUtf16(c.condition));
    EXPECT_EQ(Utf8(cell->GetText()), c.text);
    EXPECT_TRUE(control.SourceList().empty());
  }
  // Relative paths start from the cell itself, also while the condition is
  // parsed: Parent.Last is the root's last row.
  rows.back()->SetOutType(otFloat);
  rows.back()->SetText(u"1");
  cell->SetLinkedCell(U("Parent.Last>0;'да';'нет'"));
  EXPECT_EQ(Utf8(cell->GetText()), "да");
  rows.back()->SetText(u"0");
  EXPECT_EQ(Utf8(cell->GetText()), "нет");
  // Self reads the cell's own stored text.
  cell->SetText(u"x");
  cell->SetLinkedCell(U("Self='x';'своё';'чужое'"));
  EXPECT_EQ(Utf8(cell->GetText()), "своё");
}

TEST_F(CellValues, MalformedConditionRaisesWithTheStackBalanced) {
  TCell* cell = rows[0];
  cell->SetLinkOperation(loCondition);
  cell->SetLinkedCell(u"1 +* (;1;2");
  try {
    cell->GetText();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), MalformedExpressionMessage());
  }
  EXPECT_TRUE(control.SourceList().empty());
}

TEST_F(CellValues, CyclesThroughConditionsAndTemplatesEndInAMessage) {
  TCell* c1 = rows[0];
  TCell* c2 = rows[1];
  c1->SetName(u"C1");
  c2->SetName(u"C2");
  for (TCell* c : {c1, c2}) {
    c->SetOutType(otFloat);
    c->SetLinkOperation(loCondition);
  }
  c1->SetLinkedCell(u"C2>0;1;2");
  c2->SetLinkedCell(u"C1>0;1;2");
  EXPECT_EQ(c1->GetText(), CircularReferenceMessage());
  EXPECT_TRUE(control.SourceList().empty());

  TCell* t1 = rows[2];
  TCell* t2 = rows[3];
  t1->SetName(u"T1");
  t2->SetName(u"T2");
  t1->SetFormat(u"<T2>");
  t2->SetFormat(u"<T1>");
  EXPECT_EQ(t1->GetText(), CircularReferenceMessage());
  EXPECT_TRUE(control.SourceList().empty());

  // A cell whose formula reads a cycling condition shows the message too.
  TCell* f = rows[4];
  f->SetFormula(u"C1+1");
  EXPECT_EQ(f->GetText(), CircularReferenceMessage());
  EXPECT_EQ(TEvaluationGuard::Depth(), 0);
}

TEST_F(CellValues, PageCellsReadTheCountersAndEditTheirOffset) {
  TCell* index = rows[0];
  index->SetOutType(otPageIndex);
  index->SetText(u"2");
  TCell* count = rows[1];
  count->SetOutType(otPageCount);
  count->SetText(u"9");
  EXPECT_EQ(index->GetText(), u"3");
  EXPECT_EQ(index->GetEditText(), u"2");
  EXPECT_EQ(count->GetText(), u"0");  // no layout ran
  EXPECT_EQ(count->GetEditText(), u"9");
  control.SetPrintPageIndex(4);
  control.SetPrintPageCount(12);
  EXPECT_EQ(index->GetText(), u"7");
  EXPECT_EQ(count->GetText(), u"12");
  // The counters are those of the cell's own document: a layout of another
  // one leaves them alone.
  TRecordingControl other;
  other.SetPrintPageIndex(40);
  other.SetPrintPageCount(50);
  EXPECT_EQ(index->GetText(), u"7");
  EXPECT_EQ(count->GetText(), u"12");
  index->SetMask(U("'Стр. '0"));
  EXPECT_EQ(Utf8(index->GetText()), "Стр. 7");
  // The stored offset, not the page number, is what a new text is compared
  // with and replaces.
  control.Notices.clear();
  index->SetText(u"2");
  EXPECT_FALSE(control.Received(ncChanged));
  index->SetText(u"7");
  EXPECT_EQ(index->SelfText(), u"7");
  EXPECT_TRUE(control.Received(ncChanged));
  // A text that is no whole number is offset 0.
  index->SetSelfText(u"abc");
  index->SetMask(u"");
  EXPECT_EQ(index->GetText(), u"5");
}

TEST_F(CellValues, CounterAddsThePositionOfItsRow) {
  TCell* table = rows[0];
  std::vector<TCell*> tableRows = MakeRows(table, {0, 4, 8, 12, 16});
  TCell* row = tableRows[3];
  row->SetVertical(false);
  row->AddCell(50);
  TCell* counter = row->LastCell();
  counter->SetOutType(otCounter);
  counter->SetText(u"10");
  EXPECT_EQ(counter->GetText(), u"14");
  EXPECT_EQ(counter->GetEditText(), u"10");
  counter->SetMask(U("!\\№ 999;0"));
  EXPECT_EQ(Utf8(counter->GetText()), "№  14");
  // Without a grandparent the position is 0.
  TCell* top = rows[1];
  top->SetOutType(otCounter);
  top->SetText(u"5");
  EXPECT_EQ(top->GetText(), u"5");
}

TEST_F(CellValues, DrawTextIsCachedUntilANotificationExceptForPageCells) {
  control.Shown = true;
  TCell* plain = rows[0];
  plain->SetText(u"one");
  EXPECT_EQ(plain->GetDrawText(), u"one");
  plain->SetSelfText(u"two");  // silently
  EXPECT_EQ(plain->GetDrawText(), u"one");
  plain->SetPrepared(false);
  EXPECT_EQ(plain->GetDrawText(), u"two");

  TCell* page = rows[1];
  page->SetOutType(otPageIndex);
  EXPECT_EQ(page->GetDrawText(), u"1");
  control.SetPrintPageIndex(1);
  EXPECT_EQ(page->GetDrawText(), u"2");
}

TEST_F(CellValues, EditTextOfCalculatedMoneyIsRoublesAndKopecks) {
  TCell* cell = rows[0];
  cell->SetOutType(otCalcMoney);
  cell->SetSelfText(u"123456");
  EXPECT_EQ(cell->GetEditText(), u"1234-56");
  cell->SetOutType(otNone);
  cell->SetSelfText(u"2+3");
  EXPECT_EQ(cell->GetEditText(), u"2+3");
  EXPECT_EQ(cell->GetText(), u"2+3");  // the raw value, not evaluated, for a cell without formula
  EXPECT_EQ(cell->GetValue(), u"5");
  EXPECT_DOUBLE_EQ(cell->AsFloat(), 5);
  cell->SetAsInteger(12);
  EXPECT_EQ(cell->SelfText(), u"12");
}

TEST_F(CellValues, AsDateTimeReadsTheValueAsADateAndWritesTheShortDate) {
  TClockOverride clock(EncodeDate(2026, 7, 14) + 0.25);
  struct Case {
    const char16_t* text;
    TDateTime date;
  } cases[] = {
      {u"05.03.2026", EncodeDate(2026, 3, 5)},
      {u"5.3.26", EncodeDate(2026, 3, 5)},  // the century is today's
      {u"9", EncodeDate(2026, 7, 9)},       // month and year are today's
      {u"45000", 45000},                    // a day serial
  };
  TCell* cell = rows[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    cell->SetText(c.text);
    EXPECT_DOUBLE_EQ(cell->AsDateTime(), c.date);
  }

  TCell* plain = rows[2];
  plain->SetAsDateTime(EncodeDate(2026, 3, 5) + 0.75);
  EXPECT_EQ(Utf8(plain->SelfText()), "05.03.2026") << "the date alone, without its time";
  EXPECT_DOUBLE_EQ(plain->AsDateTime(), EncodeDate(2026, 3, 5));
}

TEST_F(CellValues, NextLeafCellWalksSiblingsAndFallsBackToTheParent) {
  TCell* row = rows[0];
  row->AddCell(100);
  row->AddCell(200);
  TCell* first = row->FirstCell();
  TCell* second = first->NextCell();
  TCell* third = second->NextCell();
  third->AddCell(10);
  EXPECT_EQ(first->NextLeafCell(true), second);
  EXPECT_EQ(second->NextLeafCell(true), third->FirstCell());
  EXPECT_EQ(third->NextLeafCell(true), first);
  EXPECT_EQ(third->LastCell()->NextLeafCell(true), third->FirstCell());
  EXPECT_EQ(second->NextLeafCell(false), first);
  EXPECT_EQ(first->NextLeafCell(false), row->LastChildLeaf());
  EXPECT_EQ(control.Root()->NextLeafCell(true), control.Root());
}

}  // namespace
}  // namespace tabrix
