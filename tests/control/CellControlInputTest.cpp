// The control worked as a person works it: clicks that select and open the
// editor, typed characters, arrow and page keys, Ctrl changes of sizes and
// splits, dragging cell edges and the root's frame, the wheel and zoom.

#include <functional>
#include <string>

#include "control/CellControlFixture.h"
#include "document/Cluster.h"
#include "platform/win/gdi/MulDiv.h"
#include "support/DataRecords.h"

namespace tabrix::test {
namespace {

TEST_F(CellControlTest, ClickSelectsAndAClickOnTheSelectedCellOpensTheEditor) {
  MakeGrid(2, 3);
  std::vector<TCell*> selected;
  control->OnSelectCell = [&](TObject*, TCell* cell) { selected.push_back(cell); };
  Click(150, 50);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(0, 1));
  EXPECT_EQ(selected, std::vector<TCell*>{Cell(0, 1)});
  EXPECT_TRUE(editor.Opens.empty());
  Click(160, 60);
  ASSERT_EQ(editor.Opens.size(), 1u);
  EXPECT_EQ(editor.Opens[0].Cell, Cell(0, 1));
  EXPECT_TRUE(editor.Opens[0].LoadText);
  // Outside the root nothing is selected.
  Click(350, 250);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(0, 1));
  // Another cell: the editor closes with its text kept.
  Click(250, 150);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 2));
  EXPECT_EQ(editor.Closes, std::vector<bool>{true});
}

TEST_F(CellControlTest, TypedCharactersOpenTheEditorWithThatCharacter) {
  MakeGrid(2, 2);
  Click(150, 50);
  std::vector<char16_t> pressed;
  control->OnKeyPress = [&](TObject*, char16_t& key) { pressed.push_back(key); };
  struct Case {
    std::u16string Typed;
    char16_t First;
  };
  // Latin, Cyrillic (from the input method) and backspace all start editing.
  for (const Case& c : {Case{u"a", u'a'}, Case{u"Ж", u'Ж'}, Case{u"я", u'я'}, Case{u"\b", u'\b'}}) {
    SCOPED_TRACE(static_cast<int>(c.First));
    editor.Opens.clear();
    editor.Open = false;
    user.Type(c.Typed);
    ASSERT_EQ(editor.Opens.size(), 1u);
    EXPECT_EQ(editor.Opens[0].Cell, Cell(0, 1));
    EXPECT_FALSE(editor.Opens[0].LoadText);
    EXPECT_EQ(editor.Opens[0].FirstChar, c.First);
  }
  EXPECT_TRUE(pressed.empty());
  // Without in-place editing characters are swallowed: no editor, no event.
  editor.Open = false;
  editor.Opens.clear();
  RemoveOption(rpEditing);
  user.Type(u"b");
  EXPECT_TRUE(editor.Opens.empty());
  EXPECT_TRUE(pressed.empty());
}

TEST_F(CellControlTest, ArrowAndPageKeysMoveTheSelection) {
  MakeGrid(6, 3);
  Click(50, 50);
  struct Step {
    int Key;
    int Row, Col;
  };
  const Step steps[] = {{VK_RIGHT, 0, 1}, {VK_RIGHT, 0, 2}, {VK_RIGHT, 0, 2}, {VK_DOWN, 1, 2},
                        {VK_LEFT, 1, 1},  {VK_UP, 0, 1},    {VK_UP, 0, 1},    {VK_NEXT, 3, 1},
                        {VK_END, 5, 2},   {VK_PRIOR, 1, 2}, {VK_HOME, 0, 0}};
  // A page key moves by the client height (300) from the selected cell's
  // edge; a probe on the edge between two rows finds the upper one.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Key);
    user.Key(s.Key);
    EXPECT_EQ(control->StoredSelectedCell(), Cell(s.Row, s.Col));
  }
  // Escape moves to the parent row.
  user.Key(VK_ESCAPE);
  EXPECT_EQ(control->StoredSelectedCell(), control->Root()->Children());
}

TEST_F(CellControlTest, UpAndDownProbeInClientCoordinatesWhereverTheControlSits) {
  // The control far from the form's left edge: the probes still start at
  // the selected cell's left edge in the control.
  control->SetLeft(150);
  form->SetWidth(600);
  MakeGrid(3, 3);
  Click(50, 50);
  user.Key(VK_DOWN);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 0));
  user.Key(VK_DOWN);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(2, 0));
  user.Key(VK_UP);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 0));
}

TEST_F(CellControlTest, CtrlKeysChangeSizesOffsetsAndSplits) {
  MakeGrid(2, 2);
  Click(50, 50);
  std::vector<TCell*> sized;
  control->OnCellSizing = [&](TObject*, TCell* cell) { sized.push_back(cell); };
  // At any zoom the extent changes by one document unit.
  control->ChangeScalePercent(200);
  WithKey(VK_CONTROL, [&] { user.Key(VK_RIGHT); });
  {
    const TCell* c = Cell(0, 1);
    EXPECT_EQ(c->Offset(), 101);
  }
  WithKey(VK_CONTROL, [&] { user.Key(VK_DOWN); });
  EXPECT_EQ(control->Root()->CellByIndexes({1})->Offset(), 101);
  control->ChangeScalePercent(100);
  EXPECT_EQ(Cell(0, 0)->Width(), 101);
  EXPECT_EQ(sized.size(), 2u);
  // Numeric plus and minus move the cell's offset; digits split it.
  Click(150, 50);
  ASSERT_EQ(control->StoredSelectedCell(), Cell(0, 1));
  WithKey(VK_CONTROL, [&] { user.Key(VK_SUBTRACT); });
  EXPECT_EQ(Cell(0, 1)->Offset(), 100);
  EXPECT_EQ(sized.back(), Cell(0, 1));
  std::vector<WORD> passed;
  control->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    if (key != VK_CONTROL) passed.push_back(key);
  };
  WithKey(VK_CONTROL, [&] { user.Key('3'); });
  EXPECT_EQ(Cell(0, 1)->CellCount(), 3);
  // Ctrl with a digit is acted on and still passed on; arrows are not.
  EXPECT_EQ(passed, std::vector<WORD>{'3'});
  WithKey(VK_CONTROL, [&] { user.Key('Q'); });
  EXPECT_EQ(Cell(0, 1)->Orientation(), coHorizontal);
  // So is Ctrl+Q.
  EXPECT_EQ(passed, (std::vector<WORD>{'3', 'Q'}));
}

TEST_F(CellControlTest, ReturnAndEscapeOpenAndCloseTheEditor) {
  MakeGrid(2, 2);
  Click(150, 50);
  user.Key(VK_RETURN);
  ASSERT_EQ(editor.Opens.size(), 1u);
  EXPECT_TRUE(editor.Opens[0].LoadText);
  user.Key(VK_RETURN);
  EXPECT_EQ(editor.Closes, std::vector<bool>{true});
  user.Key(VK_F2);
  user.Key(VK_ESCAPE);
  EXPECT_EQ(editor.Closes, (std::vector<bool>{true, false}));
  // Escape without an editor goes to the parent.
  user.Key(VK_ESCAPE);
  EXPECT_EQ(control->StoredSelectedCell(), control->Root()->Children());
}

TEST_F(CellControlTest, ShiftDeleteDeletesTheCellAndDeleteAloneDoesNothing) {
  MakeGrid(2, 3);
  Click(150, 50);
  user.Key(VK_DELETE);
  EXPECT_EQ(control->Root()->Children()->CellCount(), 3);
  WithKey(VK_SHIFT, [&] { user.Key(VK_DELETE); });
  EXPECT_EQ(control->Root()->Children()->CellCount(), 2);
  EXPECT_NE(control->StoredSelectedCell(), nullptr);
}

TEST_F(CellControlTest, DraggingACellEdgeResizesItAndTellsOnRelease) {
  MakeGrid(2, 3);
  std::vector<TCell*> sized;
  control->OnCellSizing = [&](TObject*, TCell* cell) { sized.push_back(cell); };
  control->SetModified(false);
  MoveTo(100, 50);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_HSPLIT);
  Drag(100, 50, 140, 50);
  EXPECT_EQ(Cell(0, 0)->Width(), 140);
  EXPECT_EQ(Cell(0, 1)->Left(), 140);
  // The other row keeps its edge.
  EXPECT_EQ(Cell(1, 0)->Width(), 100);
  EXPECT_EQ(sized, std::vector<TCell*>{Cell(0, 1)});
  EXPECT_TRUE(control->Modified());
  // A row edge gives the other split cursor.
  MoveTo(50, 100);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_VSPLIT);
}

// A form designer asks whether the control takes the mouse at a point: it
// does while a cell edge is under the mouse, and moves that edge while the
// left button is down; elsewhere a press selects the cell at the point.
TEST_F(CellControlTest, DesignTimeHitTestSizesAtAnEdgeAndSelectsElsewhere) {
  MakeGrid(2, 3);
  auto hit = [&](WPARAM keys, int x, int y) { return control->Perform(CM_DESIGNHITTEST, keys, MAKELPARAM(x, y)); };
  MoveTo(100, 50);
  ASSERT_EQ(control->SizingCell(), Cell(0, 1));
  EXPECT_EQ(hit(0, 130, 50), -1);
  EXPECT_EQ(Cell(0, 1)->Left(), 100) << "no button, no move";
  EXPECT_EQ(hit(MK_LBUTTON, 130, 50), -1);
  EXPECT_EQ(Cell(0, 1)->Left(), 130);
  EXPECT_EQ(Cell(0, 0)->Width(), 130);

  MoveTo(250, 150);
  ASSERT_EQ(control->SizingCell(), nullptr);
  EXPECT_EQ(hit(0, 250, 150), 0);
  EXPECT_EQ(control->SelectedCell(), Cell(0, 0));
  EXPECT_EQ(hit(MK_LBUTTON, 250, 150), 0);
  EXPECT_EQ(control->SelectedCell(), Cell(1, 2));
}

TEST_F(CellControlTest, DraggingTheRootFrameMovesItsEdges) {
  MakeGrid(2, 2);
  std::vector<TCell*> sized;
  control->OnCellSizing = [&](TObject*, TCell* cell) { sized.push_back(cell); };
  struct Case {
    int X, Y;
    unsigned Cursor;
  };
  // Corners win over sides; a point 1 pixel outside the left edge sizes it.
  for (const Case& c : {Case{200, 200, IDC_SIZENWSE}, Case{200, 0, IDC_SIZENESW}, Case{201, 100, IDC_SIZEWE},
                        Case{100, 201, IDC_SIZENS}}) {
    MoveTo(c.X, c.Y);
    EXPECT_EQ(HeadlessBackend()->CursorShape(), c.Cursor) << c.X << "," << c.Y;
  }
  Drag(200, 200, 260, 240);
  const TRoot* root = control->Root();
  EXPECT_EQ(root->DocWidth(), 260);
  EXPECT_EQ(root->DocHeight(), 240);
  EXPECT_EQ(sized, std::vector<TCell*>{control->Root()});
}

TEST_F(CellControlTest, ScrollMessagesKeepToTheRange) {
  MakeGrid(10, 2);
  TRootScrollBar* bar = control->VertScrollBar();
  const int page = control->ClientHeight();
  ASSERT_EQ(bar->CalcRange(), 1001 - page);
  struct Step {
    WORD Code;
    int Expected;
  };
  const Step steps[] = {{SB_LINEDOWN, 20},
                        {SB_PAGEDOWN, 20 + page},
                        {SB_BOTTOM, 1001 - page},
                        {SB_LINEDOWN, 1001 - page},
                        {SB_PAGEUP, 1001 - 2 * page},
                        {SB_TOP, 0},
                        {SB_LINEUP, 0}};
  int scrolled = 0;
  control->OnChangeScroll = [&](TObject*) { ++scrolled; };
  for (const Step& s : steps) {
    control->Perform(WM_VSCROLL, s.Code, 0);
    EXPECT_EQ(bar->Position(), s.Expected) << s.Code;
    EXPECT_EQ(control->Root()->ScrollPoint().Y, s.Expected);
    EXPECT_EQ(GetScrollPos(control->Handle(), SB_VERT), s.Expected);
  }
  EXPECT_EQ(scrolled, 5);
}

TEST_F(CellControlTest, ASelectionOutsideTheWindowIsScrolledIntoItsClientArea) {
  // A window smaller than the document (and than a document's size without
  // a window): its own client area decides how far the bars move and where
  // painting is clipped.
  control->SetBounds(kLeft, kTop, 250, 180);
  MakeGrid(4, 4);
  const int w = control->ClientWidth(), h = control->ClientHeight();
  ASSERT_TRUE(control->ShowsBar(true) && control->ShowsBar(false));
  TCell* far = Cell(3, 3);
  control->SetSelectedCell(far);
  Settle();
  EXPECT_EQ(far->Right(), w - 1);
  EXPECT_EQ(far->Bottom(), h - 1);
  EXPECT_EQ(control->HorzScrollBar()->Position(), 401 - w);
  EXPECT_EQ(control->VertScrollBar()->Position(), 401 - h);
  // The root now ends one pixel inside the client area.
  EXPECT_EQ(control->ClipDrawRect(), TRect(0, 0, w, h));
  // Back to the first cell: its top left edge shows again.
  control->SetSelectedCell(Cell(0, 0));
  EXPECT_EQ(Cell(0, 0)->Left(), 0);
  EXPECT_EQ(Cell(0, 0)->Top(), 0);
}

TEST_F(CellControlTest, ZoomScalesTheDocumentAndTheScrollPoint) {
  MakeGrid(10, 2);
  control->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  const int y = control->Root()->ScrollPoint().Y;
  ASSERT_GT(y, 0);
  control->ChangeScalePercent(150);
  // MulDiv rounds 19.5 up.
  EXPECT_EQ(control->ScaleMul(), 20);
  EXPECT_EQ(Cell(0, 0)->Width(), 154);
  control->ChangeScalePercent(200);
  EXPECT_EQ(control->Root()->ScrollPoint().Y, MulDiv(MulDiv(y, 20, 13), 26, 13));
  const int at200 = control->Root()->ScrollPoint().Y;
  // Back to 100 percent the remembered point is multiplied by 13/13: it
  // stays as it was at 200 percent.
  control->ChangeScalePercent(100);
  EXPECT_EQ(control->Root()->ScrollPoint().Y, at200);
  EXPECT_EQ(Cell(0, 0)->Width(), 100);
}

// A title row of 20 over a data table of `records` records of 20: two
// fields side by side, 100 wide, the first showing "n<record>".
TCell* MakeDataTable(TCellControl* control, int records) {
  TRoot* root = control->Root();
  root->SetDocBounds(0, 0, 200, 20 + 20 * records);
  root->SetVertical(true);
  root->AddCell(20);
  TCell* data = root->LastCell();
  testing::MakeDataRecords(data, records, 20, 100);
  control->UpdateScrollBars();
  return data;
}

// Every record of a data table is reached as a person reaches a row: the
// arrows, the page keys and a click make the record of the cell they land
// on current, and the editor then edits that record. The mouse passing
// over other records on the way picks none of them.
TEST_F(CellControlTest, KeysAndClicksReachEveryRecordOfADataTable) {
  TCell* data = MakeDataTable(control, 40);
  TCell* name = data->FirstCell();
  TCell* other = data->LastCell();
  Settle();
  // The client row of the middle of record `r` as the view shows it now.
  const auto rowOf = [&](int r) { return control->Root()->Top() + 20 + 20 * r + 10; };
  Click(50, rowOf(0));
  ASSERT_EQ(control->StoredSelectedCell(), name);
  struct Step {
    const char* what;
    std::function<void()> act;
    TCell* selected;
    int record;
  };
  const Step steps[] = {
      {"Down", [&] { user.Key(VK_DOWN); }, name, 1},
      {"Down again", [&] { user.Key(VK_DOWN); }, name, 2},
      {"Up", [&] { user.Key(VK_UP); }, name, 1},
      {"Right", [&] { user.Key(VK_RIGHT); }, other, 1},
      {"a click on record 5", [&] { Click(50, rowOf(5)); }, name, 5},
      // From record 5's bottom (140) down by the client height (300), to
      // the edge of records 20 and 21, which finds the upper one.
      {"PageDown", [&] { user.Key(VK_NEXT); }, name, 20},
      {"PageUp", [&] { user.Key(VK_PRIOR); }, name, 4},
      {"the mouse over records 8 and 9, then Right",
       [&] {
         MoveTo(50, rowOf(8));
         MoveTo(150, rowOf(9));
         user.Key(VK_RIGHT);
       },
       other, 4},
      {"the mouse over record 9, then a click on the selected cell's record",
       [&] {
         MoveTo(150, rowOf(9));
         Click(50, rowOf(4));
       },
       name, 4},
      {"Shift held while the mouse is dragged over record 8, then Right",
       [&] {
         WithKey(VK_SHIFT, [&] { Drag(50, rowOf(4), 50, rowOf(8)); });
         user.Key(VK_RIGHT);
       },
       other, 4},
      {"Left", [&] { user.Key(VK_LEFT); }, name, 4},
      {"Ctrl+Down", [&] { WithKey(VK_CONTROL, [&] { user.Key(VK_DOWN); }); }, name, 5},
      {"End", [&] { user.Key(VK_END); }, other, 39},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    Settle();
    EXPECT_EQ(control->StoredSelectedCell(), s.selected);
    EXPECT_EQ(data->RecordIndex(), s.record);
    EXPECT_EQ(data->CurrentRecord() + data->DataScrollPos(), s.record);
  }
  EXPECT_TRUE(editor.Opens.empty()) << "a click on another record only selects";
  // A click on a record opens nothing until the record is current; then the
  // editor opens on it, and F2 opens it on the current record.
  Click(50, rowOf(30));
  EXPECT_TRUE(editor.Opens.empty());
  EXPECT_EQ(data->RecordIndex(), 30);
  Click(50, rowOf(30));
  ASSERT_EQ(editor.Opens.size(), 1u);
  EXPECT_EQ(editor.Opens[0].Cell, name);
  EXPECT_EQ(name->GetText(), u"n30");
  user.Key(VK_ESCAPE);
  user.Key(VK_DOWN);
  user.Key(VK_F2);
  ASSERT_EQ(editor.Opens.size(), 2u);
  EXPECT_EQ(data->RecordIndex(), 31);
  EXPECT_EQ(name->GetText(), u"n31");
}

}  // namespace
}  // namespace tabrix::test
