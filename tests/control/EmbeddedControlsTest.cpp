// Controls embedded in cells and the cell popup menu, worked as a person
// works them: clicks into the embedded control, scrolling, a right click and
// the context-menu key, and letters typed on a form with mnemonic buttons.

#include <gtest/gtest.h>

#include "control/CellControlFixture.h"
#include "control/ImageMenus.h"
#include "control/editors/EditorResources.h"
#include "document/Cluster.h"
#include "foundation/ControlLook.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/controls/ScrollControls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/win/window/Menus.h"
#include "render/CellPrint.h"

namespace tabrix::test {
namespace {

class EmbeddedControlsTest : public CellControlTest {
 protected:
  TEmbeddedControls& Embedded() { return *control->EmbeddedControls(); }
  // The inner rectangle of the cell as painted, with the given offsets.
  TRect Expected(TCell* cell, TRect delta) {
    const TRect in = cell->InnerRect(GetBounds(cell));
    return TRect(in.Left + delta.Left, in.Top + delta.Top, in.Right + delta.Right, in.Bottom + delta.Bottom);
  }
};

TEST_F(EmbeddedControlsTest, RegisteredClassesLieOverTheirCellsWithTheirOffsets) {
  MakeGrid(2, 3);
  EXPECT_EQ(Embedded().ControlClass(Cell(0, 0)), u"nil") << "never set";
  Embedded().SetControlClass(Cell(0, 1), u"TCheckBox");
  Embedded().SetControlClass(Cell(1, 0), u"tscrollbar");
  Settle();
  TWinControl* check = Embedded().InplaceControl(Cell(0, 1));
  TWinControl* bar = Embedded().InplaceControl(Cell(1, 0));
  ASSERT_NE(dynamic_cast<TCheckBox*>(check), nullptr);
  ASSERT_NE(dynamic_cast<TScrollBar*>(bar), nullptr);
  EXPECT_EQ(check->Parent(), control);
  EXPECT_TRUE(check->Visible());
  EXPECT_EQ(Embedded().ControlClass(Cell(0, 1)), u"TCheckBox");
  // A check box one pixel larger at the right and bottom, a scroll bar one
  // pixel smaller at the left and top.
  EXPECT_EQ(check->BoundsRect(), Expected(Cell(0, 1), TRect(0, 0, 1, 1)));
  EXPECT_EQ(bar->BoundsRect(), Expected(Cell(1, 0), TRect(1, 1, 0, 0)));
  EXPECT_EQ(Embedded().FindInplaceControlCell(bar), Cell(1, 0));

  // Any name outside the table makes nothing and is not kept.
  for (const char16_t* name : {u"TForm", u"TButton", u"TCellControl", u"TPersistent"}) {
    Embedded().SetControlClass(Cell(1, 2), name);
    EXPECT_EQ(Embedded().InplaceControl(Cell(1, 2)), nullptr);
    EXPECT_EQ(Embedded().ControlClass(Cell(1, 2)), u"nil") << std::string(name, name + 3);
  }
  // Setting again replaces the control; an empty name removes it.
  Embedded().SetControlClass(Cell(0, 1), u"TComboBox");
  EXPECT_NE(dynamic_cast<TComboBox*>(Embedded().InplaceControl(Cell(0, 1))), nullptr);
  Embedded().SetControlClass(Cell(0, 1), u"");
  EXPECT_EQ(Embedded().InplaceControl(Cell(0, 1)), nullptr);
  EXPECT_EQ(Embedded().ControlClass(Cell(0, 1)), u"nil");
}

TEST_F(EmbeddedControlsTest, ScrollingMovesTheControlWithItsCell) {
  MakeGrid(8, 3, 100);
  ASSERT_TRUE(control->VertScrollBar()->Visible());
  Embedded().SetControlClass(Cell(3, 1), u"TCheckBox");
  Settle();
  TWinControl* check = Embedded().InplaceControl(Cell(3, 1));
  const int before = check->Top();
  Click(50, 50);
  user.Wheel(-120, Screen(50, 50).X, Screen(50, 50).Y);
  Settle();
  EXPECT_LT(check->Top(), before);
  EXPECT_EQ(check->BoundsRect(), Expected(Cell(3, 1), TRect(0, 0, 1, 1)));
}

TEST_F(EmbeddedControlsTest, AClickInTheControlSelectsItsCell) {
  MakeGrid(2, 3);
  Embedded().SetControlClass(Cell(1, 2), u"TCheckBox");
  Settle();
  auto* check = dynamic_cast<TCheckBox*>(Embedded().InplaceControl(Cell(1, 2)));
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(control->StoredSelectedCell(), Cell(0, 0));
  const TPoint inside = check->ClientToScreen(TPoint(5, 5));
  user.MoveTo(inside.X, inside.Y);
  user.Click(inside.X, inside.Y);
  Settle();
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 2));
  EXPECT_TRUE(check->Checked()) << "the control itself still gets its click";
}

TEST_F(EmbeddedControlsTest, ALoadedDocumentGetsItsControlsAsItShowsAndDeletedCellsTakeThemAlong) {
  MakeGrid(2, 2);
  // As the document reader does: the names alone are stored.
  Cell(0, 1)->SetControlClass(u"TCheckBox");
  Cell(1, 1)->SetControlClass(u"TNoSuchClass");
  control->Invalidate();
  Settle();
  EXPECT_NE(Embedded().InplaceControl(Cell(0, 1)), nullptr);
  EXPECT_EQ(Embedded().ControlClass(Cell(1, 1)), u"nil");
  // The cell's text shows in its control.
  Cell(0, 1)->SetText(u"Да");
  EXPECT_EQ(Embedded().InplaceControl(Cell(0, 1))->Text(), u"Да");
  // Deleting the cell frees its control.
  const int before = control->ComponentCount();
  Cell(0, 1)->DeleteCell(true);
  Settle();
  EXPECT_EQ(control->ComponentCount(), before - 1);
}

// A plain cell linked to a data cell carries a scroll bar over the data
// cell's records. The document: a row of two plain cells, a narrow one
// (0..40) and a wide one (40..300), 60 high, above a data cell of 12
// records of 20 units whose current record is 3.
TEST_F(EmbeddedControlsTest, ADataScrollLinkPutsAScrollBarOverTheRecordsIntoThePlainCell) {
  TRoot* root = control->Root();
  root->SetDocBounds(0, 0, 300, 180);
  root->Split(2);
  TCell* row = root->FirstCell();
  TCell* data = row->NextCell();
  data->SetOffset(60);
  row->Split(2);
  TCell* narrow = row->FirstCell();
  TCell* wide = narrow->NextCell();
  wide->SetOffset(40);
  narrow->SetName(u"Narrow");
  wide->SetName(u"Wide");
  data->SetName(u"Data");
  data->Split(2);
  data->SetBrowseType(btDown);
  data->SetRecordSize(20);
  for (std::int32_t r = 0; r < 12; ++r) {
    data->Cluster()->SetRecordIndex(r);
    data->FirstCell()->Cluster()->SetText(u"v");
  }
  data->SetRecordIndex(3);
  control->UpdateScrollBars();
  Settle();

  // Set from either cell of the pair, the bar goes into the plain one; its
  // kind follows the cell's shape.
  data->SetLinkOperation(loDataScroll);
  data->SetLinkedCell(u"Narrow");
  wide->SetLinkOperation(loDataScroll);
  wide->SetLinkedCell(u"Data");
  Settle();
  auto* upright = dynamic_cast<TScrollBar*>(Embedded().InplaceControl(narrow));
  auto* bar = dynamic_cast<TScrollBar*>(Embedded().InplaceControl(wide));
  ASSERT_NE(upright, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(upright->Kind(), TScrollBarKind::sbVertical);
  EXPECT_EQ(bar->Kind(), TScrollBarKind::sbHorizontal);
  EXPECT_EQ(upright->BoundsRect(), Expected(narrow, TRect(1, 1, 0, 0)));
  EXPECT_EQ(bar->BoundsRect(), Expected(wide, TRect(1, 1, 0, 0)));
  EXPECT_EQ(bar->Parent(), control);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(Embedded().ControlClass(wide), u"TScrollBar");
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 11);
  EXPECT_EQ(bar->Position(), 3);
  EXPECT_EQ(bar->LargeChange, data->VisibleRecordCount());
  EXPECT_EQ(data->LinkedCell(), u"Wide");

  // Moving the bar moves the data cell; moving the data cell moves the bar.
  bar->SetPosition(7);
  EXPECT_EQ(data->RecordIndex(), 7);
  EXPECT_EQ(bar->Position(), 7);
  data->Next();
  EXPECT_EQ(bar->Position(), 8);
  // A click on the bar's right arrow, as a person clicks it.
  const TPoint arrow = bar->ClientToScreen(TPoint(bar->Width() - 4, bar->Height() / 2));
  user.MoveTo(arrow.X, arrow.Y);
  user.Click(arrow.X, arrow.Y);
  Settle();
  EXPECT_EQ(data->RecordIndex(), 9);
  EXPECT_EQ(bar->Position(), 9);

  // Other operations keep the bar; none removes it.
  wide->SetLinkOperation(loSelection);
  EXPECT_EQ(Embedded().InplaceControl(wide), bar);
  wide->SetLinkOperation(loNone);
  EXPECT_EQ(Embedded().InplaceControl(wide), nullptr);
  EXPECT_EQ(Embedded().ControlClass(wide), u"nil");
}

class CellPopupMenuTest : public CellControlTest {
 protected:
  void SetUp() override {
    CellControlTest::SetUp();
    InitImageMenus();
    InitEditorResources();
    menu = std::make_unique<TPopupMenu>(nullptr);
    for (const char16_t* caption : {u"Вырезать", u"Копировать"}) {
      auto* item = new TMenuItem(menu.get());
      item->SetCaption(caption);
      item->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
      menu->Items()->Add(item);
    }
    menu->OnPopup = [this](TObject* sender) { popups.push_back(sender); };
  }
  void TearDown() override {
    control->PopupMenu = nullptr;
    menu.reset();
    DoneEditorResources();
    DoneImageMenus();
    CellControlTest::TearDown();
  }
  std::unique_ptr<TPopupMenu> menu;
  std::vector<std::u16string> clicked;
  std::vector<TObject*> popups;
};

TEST_F(CellPopupMenuTest, ARightClickShowsTheOwnerDrawnMenuAtTheMouseAndItsCommandArrives) {
  MakeGrid(2, 2);
  control->PopupMenu = menu.get();
  RECT where{};
  COLORREF column = 0, text = 0;
  HeadlessBackend()->Script([&] {
    const HWND w = TrackedMenuWindow();
    GetWindowRect(w, &where);
    const TGdiBitmap* s = WindowSurface(w);
    // Inside the frame: the check column starts at the window colour, the
    // text area is the window colour (the flat look's owner drawing).
    column = s->GetPixelColor(4, 6);
    text = s->GetPixelColor(40, 4);
  });
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RETURN);
  const TPoint at = Screen(150, 50);
  user.MoveTo(at.X, at.Y);
  user.Click(at.X, at.Y, VK_RBUTTON);
  Settle();
  EXPECT_EQ(where.left, at.X);
  EXPECT_EQ(where.top, at.Y);
  EXPECT_EQ(popups, std::vector<TObject*>{menu.get()});
  EXPECT_EQ(clicked, std::vector<std::u16string>{u"Копировать"});
  EXPECT_EQ(text, ColorToRGB(clWindow));
  EXPECT_NE(column, ColorToRGB(clMenu)) << "not the window level's own drawing";
  EXPECT_FALSE(ControlLook().PopupActive);
}

TEST_F(CellPopupMenuTest, TheContextMenuKeyShowsItTooAndWithoutAMenuNothingOpens) {
  MakeGrid(2, 2);
  Click(50, 50);
  HWND seen{};
  HeadlessBackend()->Script([&] { seen = TrackedMenuWindow(); });
  user.Later().Key(VK_ESCAPE);
  control->PopupMenu = menu.get();
  user.Key(VK_APPS);
  EXPECT_NE(seen, HWND());
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_TRUE(clicked.empty());

  control->PopupMenu = nullptr;
  const TPoint at = Screen(150, 50);
  user.Click(at.X, at.Y, VK_RBUTTON);
  user.Key(VK_APPS);
  Settle();
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(TrackedMenuWindow(), HWND());
  // With Ctrl the key shows no menu; the Escape that would have closed one
  // is spent here.
  control->PopupMenu = menu.get();
  user.Later().Key(VK_ESCAPE);
  WithKey(VK_CONTROL, [&] { user.Key(VK_APPS); });
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_TRUE(HeadlessBackend()->HasScript());
  HeadlessBackend()->RunScript();
}

TEST_F(CellControlTest, LettersReachTheControlOnAFormWithMnemonicButtons) {
  auto* button = new TButton(form.get());
  button->SetCaption(u"&Save");
  button->SetBounds(kLeft, kTop + kHeight + 2, 60, 16);
  button->SetParent(form.get());
  int pressed = 0;
  button->OnClick = [&](TObject*) { ++pressed; };
  MakeGrid(2, 2);
  Click(150, 50);
  user.Type(u"s");
  EXPECT_EQ(pressed, 0);
  ASSERT_EQ(editor.Opens.size(), 1u);
  EXPECT_EQ(editor.Opens[0].FirstChar, u's');
}

}  // namespace
}  // namespace tabrix::test
