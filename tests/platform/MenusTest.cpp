// Menus of the class library: popup menus navigated with the keyboard,
// shortcuts answered by the form, checked, disabled and separator items,
// and owner drawing.

#include <gtest/gtest.h>

#include "ControlsTestKit.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix::test {
namespace {

// The fixture is a popup menu of five items, owned by the form. Each click is logged as "click"
// and the item's index, and each opening of the menu is logged as "popup".
class Menus : public ControlsForm {
 protected:
  void SetUp() override {
    ControlsForm::SetUp();
    // The popup and its items are created with the form as owner, so they are destroyed with the
    // form.
    popup = new TPopupMenu(form.get());
    print = Item(popup->Items(), u"&Печать ...", TextToShortCut(u"Ctrl+P"));
    save = Item(popup->Items(), u"&Сохранить документ ...", TextToShortCut(u"Ctrl+S"));
    edit = Item(popup->Items(), u"Редактировать", TextToShortCut(u"Ctrl+E"));
    // This item stays disabled, so the tests can check its grayed state and that its shortcut is
    // ignored.
    edit->SetEnabled(false);
    // A caption of "-" makes a separator, at index 3, with no shortcut and no handler use.
    Item(popup->Items(), u"-");
    close = Item(popup->Items(), u"&Закрыть", TextToShortCut(u"Alt+X"));
    popup->OnPopup = [this](TObject*) { log.push_back("popup"); };
  }
  TMenuItem* Item(TMenuItem* parent, const UnicodeString& caption, TShortCut shortCut = scNone) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    // The index is read at click time, so an item logs its current position in its parent.
    item->OnClick = [this, item](TObject*) { log.push_back("click " + std::to_string(item->MenuIndex())); };
    parent->Add(item);
    return item;
  }
  TPopupMenu* popup = nullptr;
  TMenuItem *print = nullptr, *save = nullptr, *edit = nullptr, *close = nullptr;
};

// Checks that shortcuts turn into text and back.
TEST(ShortCuts, TextAndBack) {
  struct Case {
    TShortCut shortCut;
    const char16_t* text;
  };
  for (const Case& c : {Case{ShortCut('P', ssCtrl), u"Ctrl+P"}, Case{ShortCut('X', ssAlt), u"Alt+X"},
                        Case{ShortCut(VK_F5, ssShift), u"Shift+F5"}, Case{ShortCut(VK_DELETE, 0), u"Del"},
                        Case{ShortCut(VK_NEXT, ssCtrl | ssShift), u"Shift+Ctrl+PgDn"}}) {
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
  }
  // Modifier and key names parse without regard to case. A missing key or an unknown modifier
  // gives scNone, and scNone turns into empty text.
  EXPECT_EQ(TextToShortCut(u"ctrl+p"), ShortCut('P', ssCtrl));
  EXPECT_EQ(TextToShortCut(u"Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut(u"Hyper+Q"), scNone);
  EXPECT_EQ(ShortCutToText(scNone), u"");
}

TEST_F(Menus, TheWindowMenuShowsCaptionsShortcutsAndStates) {
  // Handle returns the popup's window menu, whose items the test then reads through the Win32 menu
  // calls.
  const HMENU h = popup->Handle();
  ASSERT_EQ(GetMenuItemCount(h), 5);
  WCHAR text[64];
  MENUITEMINFOW info;
  info.fMask = MIIM_STRING | MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
  info.dwTypeData = text;
  info.cch = 64;
  ASSERT_TRUE(GetMenuItemInfoW(h, 0, TRUE, &info));
  // The shortcut text follows the caption after a tab.
  EXPECT_EQ(std::u16string(text), u"&Печать ...\tCtrl+P");
  EXPECT_EQ(info.wID, print->Command());
  // The item data stored in the window menu leads back to the TMenuItem object.
  EXPECT_EQ(TMenuItem::FromItemData(info.dwItemData), print);
  EXPECT_TRUE(GetMenuState(h, 2, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(h, 3, MF_BYPOSITION) & MF_SEPARATOR);
  // Changes reach the window menu; hidden items leave it.
  save->SetChecked(true);
  edit->SetVisible(false);
  // Hiding edit removes it from the window menu, so save stays at position 1 and close moves to
  // position 3.
  EXPECT_EQ(GetMenuItemCount(popup->Handle()), 4);
  EXPECT_TRUE(GetMenuState(popup->Handle(), 1, MF_BYPOSITION) & MF_CHECKED);
  // An item with children becomes a submenu.
  TMenuItem* sub = Item(close, u"Вложенный");
  // Adding a child to close turns its window-menu entry into a submenu with close's own handle.
  EXPECT_EQ(GetSubMenu(popup->Handle(), 3), close->Handle());
  EXPECT_EQ(GetMenuItemID(close->Handle(), 0), sub->Command());
}

TEST_F(Menus, PopupIsNavigatedByKeysPassingSeparators) {
  ShowForm();
  // Down and Down reach "Сохранить"; the disabled item takes the highlight
  // but cannot be chosen; the next Down passes the separator.
  for (int i = 0; i < 4; ++i) user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RETURN, u"\r");
  popup->Popup(150, 150);
  // The item chosen is close, at index 4.
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "click 4"}));
  log.clear();
  user.Later().Key(VK_DOWN);
  // Escape closes the menu without choosing anything, so only the opening is logged.
  user.Later().Key(VK_ESCAPE, u"\x1b");
  popup->Popup(150, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"popup"}));
}

TEST_F(Menus, PopupItemIsChosenByItsMnemonicAndByAClick) {
  ShowForm();
  // Typing the mnemonic letter in lower case chooses the item with "&С", at index 1.
  user.Later().Type(u"с");
  popup->Popup(150, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "click 1"}));
  log.clear();
  // A click on the first item: the menu opens at the point, with its frame.
  user.Later().Click(150 + 10, 150 + 3 + 5);
  popup->Popup(150, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "click 0"}));
}

TEST_F(Menus, TheFormAnswersShortcutsOfItsMenus) {
  // The button takes the focus, so the keys reach a child control and the form still answers the
  // menu shortcuts.
  auto* button = Make<TButton>(10, 10, 75, 25);
  ShowForm();
  button->SetFocus();
  user.KeyDown(VK_CONTROL);
  user.Key('P', u"\x10");
  user.Key('E', u"\x05");  // disabled: no answer
  user.KeyUp(VK_CONTROL);
  user.KeyDown(VK_MENU);
  user.Key('X', u"x");
  user.KeyUp(VK_MENU);
  // Ctrl+P clicks print (0), Ctrl+E on the disabled edit logs nothing, and Alt+X clicks close (4).
  EXPECT_EQ(log, (std::vector<std::string>{"click 0", "click 4"}));
  // The menu bar's shortcuts too, and its commands reach their items.
  auto* bar = new TMainMenu(form.get());
  TMenuItem* report = Item(bar->Items(), u"&Отчет");
  TMenuItem* closeItem = Item(report, u"&Закрыть", TextToShortCut(u"Ctrl+W"));
  // SetMenu attaches the bar's window menu to the form's window.
  form->SetMenu(bar);
  EXPECT_EQ(GetMenu(form->Handle()), bar->Handle());
  log.clear();
  user.KeyDown(VK_CONTROL);
  user.Key('W', u"\x17");
  user.KeyUp(VK_CONTROL);
  // WM_COMMAND with the item's command id reaches the same OnClick as the shortcut does, and
  // closeItem is index 0 within report.
  SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(closeItem->Command(), 0), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"click 0", "click 0"}));
  // Deleting the bar also detaches it from the form.
  delete bar;
  EXPECT_EQ(form->Menu(), nullptr);
}

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnByTheirHandlers) {
  // With owner drawing on, each item is sized and painted by its own handlers.
  popup->SetOwnerDraw(true);
  std::vector<std::string> drawn;
  for (int i = 0; i < popup->Items()->Count(); ++i) {
    TMenuItem* item = popup->Items()->Items(i);
    // Every item is 120 by 22, so the item tops come out at 0, 22, 44, 66 and 88.
    item->OnMeasureItem = [](TObject*, TCanvas*, int& w, int& h) {
      w = 120;
      h = 22;
    };
    item->OnDrawItem = [&drawn, item](TObject*, TCanvas* canvas, const TRect& r, bool selected) {
      canvas->Brush()->SetColor(selected ? clRed : clWhite);
      canvas->FillRect(r);
      // Each entry records the index, whether the item is selected, and the top of the rectangle
      // it was given.
      drawn.push_back(std::to_string(item->MenuIndex()) + (selected ? " selected " : " ") + std::to_string(r.Top));
    };
  }
  ShowForm();
  user.Later().Key(VK_DOWN);
  COLORREF selectedPixel = 0, otherPixel = 0;
  // The script runs while the popup is shown. It samples the middle of the first item (60, 11) and
  // of the second item, both past a 3-pixel frame.
  HeadlessBackend()->Script([&] {
    UpdateAllWindows();
    const TGdiBitmap* s = WindowSurface(TrackedMenuWindow());
    ASSERT_NE(s, nullptr);
    selectedPixel = s->GetPixelColor(3 + 60, 3 + 11);
    otherPixel = s->GetPixelColor(3 + 60, 3 + 22 + 11);
    Shoot(TrackedMenuWindow(), "menu-owner-drawn");
  });
  user.Later().Key(VK_ESCAPE, u"\x1b");
  popup->Popup(150, 150);
  // The selected first item is filled red and the second one white, as the handler paints them.
  EXPECT_EQ(selectedPixel, RGB(255, 0, 0));
  EXPECT_EQ(otherPixel, RGB(255, 255, 255));
  // Each item was drawn at its measured height; the first one again once
  // the arrow selected it.
  ASSERT_GE(drawn.size(), 5u);
  EXPECT_EQ(drawn[0], "0 0");
  EXPECT_EQ(drawn[1], "1 22");
  EXPECT_EQ(drawn[4], "4 88");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "0 selected 0"), drawn.end());
}

}  // namespace
}  // namespace tabrix::test
