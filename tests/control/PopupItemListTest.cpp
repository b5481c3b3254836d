// The popup item list, on its own and as the drop-down of a button edit:
// typing to search (Latin, Cyrillic, punctuation), choosing with the keys
// and the mouse, check boxes, colours, editing, inserting, deleting and
// dragging items; where the popup opens and what it shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/ImageMenus.h"
#include "control/editors/ButtonEdit.h"
#include "control/editors/EditorResources.h"
#include "control/editors/PopupItemList.h"
#include "foundation/ControlLook.h"
#include "platform/ControlsTestKit.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix {
namespace {

std::vector<std::u16string> ItemsOf(TStrings* s) {
  std::vector<std::u16string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
  return out;
}

// ---------------------------------------------------------------------------
// The list on a form

class EditList : public test::ControlsForm {
 protected:
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
    ControlsForm::SetUp();
    list = Make<TCustomEditList>(10, 10, 150, 120);
    for (const char16_t* s : {u"Banane", u"Ananas", u"Apfel"}) list->Items()->Add(s);
    ShowForm();
    list->SetFocus();
    PumpMessages();
  }
  void TearDown() override {
    ControlsForm::TearDown();
    DoneEditorResources();
    DoneImageMenus();
  }
  void Ctrl(int key) {
    user.KeyDown(VK_CONTROL);
    user.Key(key);
    user.KeyUp(VK_CONTROL);
  }
  TCustomEditList* list = nullptr;
};

TEST_F(EditList, TypingSearchesStartsFirstAndBackspaceBringsAllBack) {
  EXPECT_TRUE(list->Focused());
  user.Type(u"an");
  EXPECT_EQ(list->SearchTextValue(), u"an");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Ananas", u"Banane"}));
  user.Type(u"\b");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Ananas", u"Apfel", u"Banane"}));
  user.Type(u"\b");
  EXPECT_EQ(list->SearchTextValue(), u"");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Banane", u"Ananas", u"Apfel"}));
  // Cyrillic letters search as well, in any letter case.
  list->ResetSearch();
  list->Items()->Clear();
  for (const char16_t* s : {u"Яблоко", u"Груша", u"Виноград"}) list->Items()->Add(s);
  user.Type(u"гр");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Груша", u"Виноград"}));
  EXPECT_EQ(list->Text(), u"Груша");
}

TEST_F(EditList, SelectionScrollingAndPositions) {
  list->SetItemIndex(-1);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 1000)), 2);  // below the last row: the last item
  list->SetItemHeight(16);
  list->SetHeight(list->Height() - list->ClientHeight() + 40);
  PumpMessages();
  ASSERT_EQ(list->ClientHeight(), 40);
  list->SetItemIndex(2);
  EXPECT_EQ(list->ScrollIndex(), 1);  // 48 - 40 = 8 over: at most one row down
  user.Key(VK_UP);
  user.Key(VK_UP);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(list->ScrollIndex(), 0);
  user.Key(VK_END);  // End alone does nothing
  EXPECT_EQ(list->ItemIndex(), 0);
  Ctrl(VK_END);
  EXPECT_EQ(list->ItemIndex(), 2);
}

TEST_F(EditList, CheckBoxesToggleWithSpaceWithoutAStraySpaceInTheSearch) {
  list->SetEditStyle({ebsCheck});
  user.Type(u"b");
  ASSERT_EQ(list->Text(), u"Banane");
  user.Type(u" ");
  EXPECT_EQ(list->GetCheckState(list->ItemIndex()), mcsChecked);
  EXPECT_EQ(list->SearchTextValue(), u"b");
  user.Type(u"a");
  EXPECT_EQ(list->SearchTextValue(), u"ba");
  // A click on a row's box steps its state; the row's box shows a glyph.
  list->ResetSearch();
  const TRect r = list->ItemRect(0);
  const TMultiCheckState before = list->GetCheckState(0);
  user.Idle(1000);
  ClickOn(list, r.Height() / 2, r.Top + r.Height() / 2);
  EXPECT_EQ(list->GetCheckState(0), NextCheckState(false, before, list->MultiCheckSet()));
  user.Idle(1000);
  ClickOn(list, r.Height() / 2, r.Top + r.Height() / 2);
  EXPECT_EQ(list->GetCheckState(0), before);
}

TEST_F(EditList, EditingInsertingAndDeleting) {
  // Read-only (the default): no editor, no new rows.
  user.Key(VK_INSERT);
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_FALSE(list->EditMode());
  list->SetReadOnly(false);
  list->SetOptimalRows(10);
  std::vector<std::pair<int, std::u16string>> deleted;
  list->OnDeleteItem = [&](TObject*, TStrings*, int index, UnicodeString& text) { deleted.emplace_back(index, text); };
  // F2 opens the editor on the current item; typing replaces it; Enter keeps it.
  ClickOn(list, 30, list->ItemRect(0).Top + 3);
  ASSERT_EQ(list->ItemIndex(), 0);
  user.Key(VK_F2);
  ASSERT_TRUE(list->EditMode());
  user.Type(u"Birne");
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(list->EditMode());
  EXPECT_EQ(list->Items()->Strings(0), u"Birne");
  // Typing a letter on an editable list starts editing with it.
  user.Type(u"Q");
  ASSERT_TRUE(list->EditMode());
  user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_EQ(list->Items()->Strings(0), u"Birne");
  // Ctrl+Insert appends an empty row and opens the editor on it.
  Ctrl(VK_INSERT);
  EXPECT_EQ(list->Items()->Count(), 4);
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_TRUE(list->EditMode());
  user.Type(u"Kiwi");
  user.Key(VK_RETURN, u"\r");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Birne", u"Ananas", u"Apfel", u"Kiwi"}));
  // DeleteItem tells the index and text of the item it deletes.
  list->SetItemIndex(0);
  list->DeleteItem(2);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].first, 2);
  EXPECT_EQ(deleted[0].second, u"Apfel");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Birne", u"Ananas", u"Kiwi"}));
  EXPECT_EQ(list->ItemIndex(), 1);
  Ctrl(VK_DELETE);
  EXPECT_EQ(deleted.back().first, 1);
  EXPECT_EQ(deleted.back().second, u"Ananas");
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Birne", u"Kiwi"}));
}

TEST_F(EditList, CtrlDraggingTheFirstItemOntoTheThirdExchangesThem) {
  const TRect first = list->ItemRect(0), third = list->ItemRect(2);
  user.KeyDown(VK_CONTROL);
  const TPoint from = At(list, 30, first.Top + 3), to = At(list, 30, third.Top + 3);
  user.Press(from.X, from.Y);
  user.MoveTo(to.X, to.Y);
  user.Release(to.X, to.Y);
  user.KeyUp(VK_CONTROL);
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"Apfel", u"Ananas", u"Banane"}));
  EXPECT_EQ(list->ItemIndex(), 2);
}

TEST_F(EditList, TheCurrentRowIsHighlighted) {
  list->SetItemIndex(1);
  PumpMessages();
  const TRect r = list->ItemRect(1);
  EXPECT_EQ(Pixel(list, r.Right - 3, r.Top + 1), GetSysColor(COLOR_HIGHLIGHT));
  const TRect other = list->ItemRect(0);
  EXPECT_EQ(Pixel(list, other.Right - 3, other.Top + 1), GetSysColor(COLOR_WINDOW));
  Shoot(form->Handle(), "editlist");
}

// ---------------------------------------------------------------------------
// The list as a button edit's drop-down

class PickList : public test::ControlsForm {
 protected:
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
    ControlsForm::SetUp();
    form->SetBounds(100, 100, 320, 400);
    edit = Make<TButtonEdit>(10, 10, 200, 21);
    other = Make<TButtonEdit>(10, 300, 200, 21);
    ShowForm();
  }
  void TearDown() override {
    edit = nullptr;
    ControlsForm::TearDown();
    DoneEditorResources();
    DoneImageMenus();
    EXPECT_EQ(PopupNesting, 0);
  }
  void SetItems(std::initializer_list<const char16_t*> items) {
    TStringList s;
    for (const char16_t* i : items) s.Add(i);
    edit->SetPickList(&s);
  }
  TCustomEditList* List() { return dynamic_cast<TCustomEditList*>(edit->PopupListBox()); }
  void Alt(int key) {
    user.KeyDown(VK_MENU);
    user.Key(key);
    user.KeyUp(VK_MENU);
  }
  TButtonEdit* edit = nullptr;
  TButtonEdit* other = nullptr;
};

TEST_F(PickList, AutoSearchFindsWhatIsTypedAndEnterTakesIt) {
  edit->SetEditStyle({ebsPickList, ebsAutoSearch});
  SetItems({u"Banane", u"Ananas", u"Apfel"});
  edit->SetFocus();
  user.Type(u"an");
  ASSERT_TRUE(edit->ListVisible());
  EXPECT_EQ(ItemsOf(List()->Items()), (std::vector<std::u16string>{u"Ananas", u"Banane"}));
  EXPECT_EQ(List()->Text(), u"Ananas");
  EXPECT_EQ(edit->Text(), u"an");
  Shoot(form->Handle(), "picklist-form");
  test::ShootWindow(List()->Handle(), "picklist-popup");
  user.Key(VK_DOWN);
  EXPECT_EQ(List()->Text(), u"Banane");
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"Banane");
  // A search that finds nothing closes the list and leaves the text.
  edit->SetText(u"");
  user.Type(u"a");
  ASSERT_TRUE(edit->ListVisible());
  user.Type(u"z");
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"az");
}

TEST_F(PickList, CharactersReachTheListAsCharactersNotAsKeys) {
  edit->SetEditStyle({ebsPickList, ebsAutoSearch});
  SetItems({u"#1 номер", u"$2 доллар", u"%3 процент", u"it's", u"Ёлка", u"ель"});
  struct Case {
    const char16_t* typed;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {u"#", {u"#1 номер"}}, {u"$", {u"$2 доллар"}}, {u"%", {u"%3 процент"}},
      {u"'s", {u"it's"}},    {u"ёл", {u"Ёлка"}},     {u"е", {u"ель", u"#1 номер", u"%3 процент"}},
  };
  for (const Case& c : cases) {
    edit->SetText(u"");
    edit->SetFocus();
    user.Type(c.typed);
    ASSERT_TRUE(edit->ListVisible());
    EXPECT_EQ(ItemsOf(List()->Items()), c.shown);
    EXPECT_EQ(edit->Text(), c.typed);
    user.Key(VK_ESCAPE, u"\x1b");
    EXPECT_FALSE(edit->ListVisible());
    EXPECT_EQ(edit->Text(), c.typed);  // Escape keeps the edit's text
  }
  // With the list opened by F4, a "%" typed goes to the list's search.
  edit->SetText(u"");
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  user.Type(u"%");
  EXPECT_EQ(List()->SearchTextValue(), u"%");
  user.Key(VK_ESCAPE, u"\x1b");
}

TEST_F(PickList, AltDownOpensAndTheFollowingQuestionMarkIsNotTyped) {
  edit->SetEditStyle({ebsPickList});
  SetItems({u"один", u"два"});
  edit->SetFocus();
  Alt(VK_DOWN);
  EXPECT_TRUE(edit->ListVisible());
  user.Type(u"?");
  EXPECT_EQ(edit->Text(), u"");
  Alt(VK_UP);
  EXPECT_FALSE(edit->ListVisible());
  // The toggle with Alt marks the next "?" again; the one after is typed.
  user.Type(u"??");
  EXPECT_EQ(edit->Text(), u"?");
}

TEST_F(PickList, ClickingAnItemTakesItAndTheHintsComeBack) {
  edit->SetEditStyle({ebsPickList});
  SetItems({u"один", u"два", u"три"});
  edit->ShowHint = true;
  const TRect b = edit->ButtonRect(1);
  ClickOn(edit, (b.Left + b.Right) / 2, b.Height() / 2);
  ASSERT_TRUE(edit->ListVisible());
  EXPECT_FALSE(edit->ShowHint);
  TCustomEditList* list = List();
  const TRect row = list->ItemRect(2);
  user.Idle(1000);
  const TPoint p = list->ClientToScreen(TPoint(20, row.Top + 3));
  user.MoveTo(p.X - 2, p.Y);  // the first move after the drop-down keeps the selection
  user.MoveTo(p.X, p.Y);
  EXPECT_EQ(list->Text(), u"три");  // the row under the mouse is current
  user.Click(p.X, p.Y);
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"три");
  EXPECT_TRUE(edit->ShowHint);
  // A click on the button of an open list closes it, taking nothing.
  ClickOn(edit, (b.Left + b.Right) / 2, b.Height() / 2);
  ASSERT_TRUE(edit->ListVisible());
  ClickOn(edit, (b.Left + b.Right) / 2, b.Height() / 2);
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"три");
}

TEST_F(PickList, PopupSizeAndPlace) {
  edit->SetEditStyle({ebsPickList});
  edit->SetDropDownRows(7);
  TStringList many;
  for (int i = 0; i < 20; ++i) many.Add(u"пункт " + IntToStr(i));
  edit->SetPickList(&many);
  user.Key(VK_F4);  // nothing without the focus
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  TCustomEditList* list = List();
  EXPECT_EQ(list->ClientHeight(), 7 * list->ItemHeight());
  EXPECT_EQ(list->ItemHeight(), edit->ClientHeight());
  RECT pr, er;
  GetWindowRect(list->Handle(), &pr);
  GetWindowRect(edit->Handle(), &er);
  EXPECT_EQ(pr.top, er.bottom);
  EXPECT_EQ(pr.right, er.right);
  EXPECT_GE(pr.right - pr.left, er.right - er.left);
  user.Key(VK_F4);
  EXPECT_FALSE(edit->ListVisible());
  // No items: no popup.
  edit->SetPickList(nullptr);
  user.Key(VK_F4);
  EXPECT_FALSE(edit->ListVisible());
  // Near the bottom of the screen the popup opens above the edit.
  edit->SetPickList(&many);
  form->SetBounds(100, GetSystemMetrics(SM_CYSCREEN) - 80, 320, 60);
  PumpMessages();
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  GetWindowRect(list->Handle(), &pr);
  GetWindowRect(edit->Handle(), &er);
  EXPECT_EQ(pr.bottom, er.top);
  user.Key(VK_ESCAPE, u"\x1b");
}

TEST(PopupPosition, StaysInTheWorkAreaAlsoAtNegativeCoordinates) {
  struct Case {
    TRect work, edit;
    int w, h;
    TPoint expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, {100, 100, 300, 121}, 200, 100, {100, 121}},         // below, right edges aligned
      {{0, 0, 1920, 1040}, {100, 1000, 300, 1021}, 200, 100, {100, 900}},       // above near the bottom
      {{0, 0, 1920, 1040}, {10, 100, 60, 121}, 200, 100, {0, 121}},             // not left of the screen
      {{-1280, 0, 0, 1024}, {-1270, 100, -1220, 121}, 200, 100, {-1280, 121}},  // a monitor left of the main one
      {{-1280, -200, 0, 824}, {-300, 760, -100, 781}, 200, 100, {-300, 660}},   // and above, opening upwards
      {{0, 0, 1920, 1040}, {1800, 100, 1950, 121}, 200, 100, {1720, 121}},      // not past the right edge
  };
  for (const Case& c : cases) EXPECT_EQ(PopupPosition(c.work, c.edit, c.w, c.h), c.expected);
}

TEST_F(PickList, ColourBoxListsTheColoursAndPicksByNameOrTag) {
  edit->SetEditStyle({ebsCheck, ebsPickList, ebsColorBox, ebsCheckList});
  edit->SetText(u"Белый");
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  TCustomEditList* list = List();
  EXPECT_EQ(list->Items()->Count(), 17);
  EXPECT_EQ(list->Text(), u"Белый");
  test::ShootWindow(list->Handle(), "colourbox-popup");
  // Each row's box is filled with its colour.
  const int red = list->Items()->IndexOf(u"Красный");
  ASSERT_GE(red, 0);
  list->SetItemIndex(red);
  PumpMessages();
  const TRect row = list->ItemRect(red);
  const TPoint swatch = list->ClientToScreen(TPoint(row.Height() / 2 + 1, row.Top + row.Height() / 2));
  UpdateAllWindows();
  RECT pr;
  GetWindowRect(list->Handle(), &pr);
  EXPECT_EQ(WindowSurface(list->Handle())->GetPixelColor(swatch.X - pr.left, swatch.Y - pr.top), RGB(255, 0, 0));
  user.Key(VK_RETURN, u"\r");
  EXPECT_EQ(edit->Text(), u"Красный");
  // The edit's own box shows the colour of its text.
  PumpMessages();
  const int h = edit->ClientHeight();
  EXPECT_EQ(Pixel(edit, h / 2 + 1, h / 2), RGB(255, 0, 0));
  // An unknown text: the item whose colour is the edit's Tag.
  edit->SetText(u"морская волна");
  edit->Tag = 0xFF0000;
  user.Key(VK_F4);
  EXPECT_EQ(list->Text(), u"Голубой");
  user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_EQ(edit->Text(), u"морская волна");
}

// A popup of the host's that keeps what the edit tells it.
class TRecordingList : public TPopupEditList {
 public:
  using TPopupEditList::TPopupEditList;
  std::vector<std::u16string> Texts;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == BEM_POPUPTEXT) {
      auto* text = reinterpret_cast<UnicodeString*>(m.LParam);
      Texts.push_back(*text);
      delete text;
      return;
    }
    TPopupEditList::WndProc(m);
  }
};

TEST_F(PickList, TheTextMessageCarriesACopyThatOutlivesThePost) {
  TRecordingList* recording = nullptr;
  edit->OnCreatePopupControl = [&](TObject*) {
    recording = new TRecordingList(nullptr);
    return recording;
  };
  edit->SetEditStyle({ebsPickList, ebsEditList});
  SetItems({u"alpha", u"beta"});
  ASSERT_NE(recording, nullptr);
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  // The texts are posted: set twice before the queue runs, both arrive
  // intact after the edit moved on.
  edit->SetText(u"первый");
  edit->SetText(u"второй");
  EXPECT_TRUE(recording->Texts.empty());
  PumpMessages();
  EXPECT_EQ(recording->Texts, (std::vector<std::u16string>{u"первый", u"второй"}));
  user.Key(VK_ESCAPE, u"\x1b");
  // A popup that is no list is refused.
  edit->OnCreatePopupControl = [](TObject*) -> TWinControl* { return new TPanel(nullptr); };
  EXPECT_THROW(edit->SetEditStyle({ebsPickList}), EInvalidCast);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

TEST_F(PickList, PressOnTheButtonDragIntoTheListAndRelease) {
  edit->SetEditStyle({ebsPickList});
  SetItems({u"один", u"два", u"три", u"четыре"});
  user.Idle(1000);
  const TRect b = edit->ButtonRect(1);
  const TPoint press = At(edit, (b.Left + b.Right) / 2, b.Height() / 2);
  user.Press(press.X, press.Y);
  ASSERT_TRUE(edit->ListVisible());
  EXPECT_TRUE(ControlLook().PopupActive);
  TCustomEditList* list = List();
  const TPoint second = list->ClientToScreen(TPoint(30, list->ItemRect(1).Top + 3));
  const TPoint third = list->ClientToScreen(TPoint(30, list->ItemRect(2).Top + 3));
  user.MoveTo(second.X, second.Y);
  user.MoveTo(third.X, third.Y);
  EXPECT_EQ(list->Text(), u"три");
  user.Release(third.X, third.Y);
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_FALSE(ControlLook().PopupActive);
  EXPECT_EQ(edit->Text(), u"три");
}

TEST_F(PickList, CheckListBoxesToggleAndTheListStaysOpen) {
  edit->SetEditStyle({ebsPickList, ebsCheckList});
  SetItems({u"красный", u"зелёный", u"синий"});
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  TCustomEditList* list = List();
  const TRect row = list->ItemRect(1);
  user.Idle(1000);
  const TPoint box = list->ClientToScreen(TPoint(row.Height() / 2, row.Top + row.Height() / 2));
  user.Click(box.X, box.Y);
  EXPECT_TRUE(edit->ListVisible());
  EXPECT_EQ(GetListCheckState(edit->PickList(), 1), mcsChecked);  // kept in the edit's pick list
  // Space toggles the current row and types nothing.
  user.Key(VK_DOWN);
  user.Key(VK_DOWN);
  user.Key(VK_SPACE, u" ");
  EXPECT_EQ(GetListCheckState(edit->PickList(), 2), mcsChecked);
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_EQ(list->SearchTextValue(), u"");
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"синий");
}

TEST_F(PickList, EventsFillTheListAndDecideTheValue) {
  edit->SetEditStyle({ebsPickList});
  int drops = 0;
  edit->OnDropDownList = [&](TObject*, TStrings* items) {
    ++drops;
    items->Clear();
    items->Add(u"вчера");
    items->Add(u"сегодня");
  };
  std::vector<std::u16string> values;
  edit->OnSetListValue = [&](const UnicodeString& v) { values.push_back(v); };
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(ItemsOf(List()->Items()), (std::vector<std::u16string>{u"вчера", u"сегодня"}));
  user.Key(VK_DOWN);
  user.Key(VK_RETURN, u"\r");
  EXPECT_EQ(values, (std::vector<std::u16string>{u"сегодня"}));
  EXPECT_EQ(edit->Text(), u"");  // the event took the value instead of the text
  edit->OnSetListValue = nullptr;
  int asked = 0;
  edit->OnCloseUpList = [&](TObject*, TStrings* items, int index) {
    ++asked;
    return items->Strings(index) == u"вчера";  // handled: no text
  };
  user.Key(VK_F4);
  user.Key(VK_RETURN, u"\r");
  EXPECT_EQ(edit->Text(), u"");
  user.Key(VK_F4);
  user.Key(VK_DOWN);
  user.Key(VK_RETURN, u"\r");
  EXPECT_EQ(edit->Text(), u"сегодня");
  EXPECT_EQ(asked, 2);
}

TEST_F(PickList, AnEditableListIsEditedThroughTheEditsKeys) {
  edit->SetEditStyle({ebsPickList, ebsEditList});
  SetItems({u"alpha", u"beta"});
  std::vector<std::pair<int, bool>> modified;  // index, list visible during the call
  edit->OnModifyListItem = [&](TObject*, TStrings*, int index, UnicodeString& text) {
    modified.emplace_back(index, edit->ListVisible());
    text += u"!";
  };
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  TCustomEditList* list = List();
  user.Key(VK_DOWN);
  user.Key(VK_F2);
  ASSERT_TRUE(list->EditMode());
  EXPECT_TRUE(edit->ListVisible());  // the item editor's focus keeps the popup
  user.Key(VK_END);
  user.Type(u"2");
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(list->EditMode());
  EXPECT_TRUE(edit->ListVisible());
  EXPECT_EQ(ItemsOf(list->Items()), (std::vector<std::u16string>{u"alpha", u"beta2!"}));
  ASSERT_EQ(modified.size(), 1u);
  EXPECT_EQ(modified[0], std::make_pair(1, false));
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"beta2!");
}

TEST_F(PickList, ClickingElsewhereClosesWithoutTakingAndTheWheelScrolls) {
  edit->SetEditStyle({ebsPickList});
  TStringList many;
  for (int i = 0; i < 20; ++i) many.Add(u"строка " + IntToStr(i));
  edit->SetPickList(&many);
  edit->SetText(u"начало");
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  const TPoint p = At(edit, 20, 5);
  user.Wheel(-120, p.X, p.Y);
  EXPECT_EQ(List()->ScrollIndex(), 1);
  user.Key(VK_DOWN);
  ClickOn(other, 10, 5);
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), u"начало");
  EXPECT_TRUE(other->Focused());
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Tab is the key that leaves the edit; it never becomes a character of a
// single-line edit's text, with the list open or closed.
TEST_F(PickList, TabNeverTypesATabIntoTheText) {
  edit->SetEditStyle({ebsPickList});
  SetItems({u"один", u"два"});
  edit->SetText(u"x");
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  user.Key(VK_TAB, u"\t");
  EXPECT_EQ(edit->Text(), u"x");
  if (edit->ListVisible()) user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_FALSE(edit->ListVisible());
  edit->SetText(u"x");
  edit->SetFocus();
  user.Key(VK_TAB, u"\t");
  EXPECT_EQ(edit->Text(), u"x");
  EXPECT_TRUE(other->Focused());
}

// While an item of the popup is being edited its editor has the focus; a
// click on another control still closes the popup and gives that control
// the focus, the item's edit dropped.
TEST_F(PickList, ClickingElsewhereWhileAnItemIsEditedClosesThePopup) {
  edit->SetEditStyle({ebsPickList, ebsEditList});
  SetItems({u"один", u"два"});
  edit->SetText(u"один");
  edit->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(edit->ListVisible());
  user.Key(VK_F2);
  ASSERT_TRUE(List()->EditMode());
  user.Type(u"три");
  ClickOn(other, 10, 5);
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_FALSE(List()->EditMode());
  EXPECT_FALSE(IsWindowVisible(List()->Handle()));
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(edit->Text(), u"один");
  EXPECT_EQ(edit->PickList()->Strings(0), u"один");
}

// A popup list from OnCreatePopupControl may belong to another component
// (here the form), which frees it when it likes: the edit then goes on
// without a popup, and freeing the edit later frees nothing twice.
TEST_F(PickList, APopupFreedByItsOwnerIsForgottenByTheEdit) {
  auto* e = Make<TButtonEdit>(10, 100, 200, 21);
  TPopupEditList* popup = nullptr;
  e->OnCreatePopupControl = [&](TObject*) {
    popup = new TPopupEditList(form.get());
    return popup;
  };
  e->SetEditStyle({ebsPickList});
  TStringList items;
  items.Add(u"один");
  e->SetPickList(&items);
  ASSERT_EQ(e->PopupListBox(), popup);
  e->SetFocus();
  user.Key(VK_F4);
  ASSERT_TRUE(e->ListVisible());
  delete popup;
  EXPECT_EQ(e->PopupListBox(), nullptr);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(PopupNesting, 0);
  // Without a popup F4 and typing do nothing harmful.
  user.Key(VK_F4);
  EXPECT_FALSE(e->ListVisible());
  user.Type(u"д");
  EXPECT_EQ(e->Text(), u"д");
  delete e;
  PumpMessages();
}

// An edit freed while its popup is open, with texts still posted to the
// popup and its item editor open: nothing is left behind (run under ASan),
// and no popup counts as open any more.
TEST_F(PickList, AnEditFreedWithItsPopupOpenLeavesNothingBehind) {
  for (const bool calendar : {false, true}) {
    auto* e = Make<TButtonEdit>(10, 100, 200, 21);
    e->SetEditStyle(calendar ? TEditorButtonStyles{ebsPickList, ebsCalendar}
                             : TEditorButtonStyles{ebsPickList, ebsEditList});
    TStringList items;
    items.Add(u"один");
    items.Add(u"два");
    e->SetPickList(&items);
    e->SetFocus();
    user.Key(VK_F4);
    ASSERT_TRUE(e->ListVisible()) << calendar;
    EXPECT_TRUE(ControlLook().PopupActive);
    if (!calendar) user.Key(VK_F2);
    e->SetText(u"первый");
    e->SetText(u"второй");
    delete e;
    PumpMessages();
    EXPECT_EQ(PopupNesting, 0) << calendar;
    EXPECT_FALSE(ControlLook().PopupActive) << calendar;
  }
}

}  // namespace
}  // namespace tabrix
