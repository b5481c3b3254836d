// Popup menus tracked with the mouse and the keyboard, owner-drawn items,
// and the item functions.

#include <gtest/gtest.h>

#include "WindowTestKit.h"
#include "platform/win/window/Menus.h"

namespace tabrix::test {
namespace {

using Strings = std::vector<std::string>;

class WindowMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = kit.Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    menu = CreatePopupMenu();
  }
  void TearDown() override { DestroyMenu(menu); }

  // Owner-drawn items, 80 x 20 each, recording what they were drawn with.
  void OwnerDrawn(int count) {
    for (int i = 0; i < count; ++i) AppendMenuW(menu, MF_OWNERDRAW, 100 + i, reinterpret_cast<const WCHAR*>(i + 1));
    kit.Handle(owner, [this](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
      if (m == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        mis->itemWidth = 80;
        mis->itemHeight = 20;
        r = TRUE;
        return true;
      }
      if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        drawn.push_back(std::to_string(dis->itemData) + ((dis->itemState & ODS_SELECTED) ? " selected" : "") + " " +
                        std::to_string(dis->rcItem.top));
        r = TRUE;
        return true;
      }
      return false;
    });
  }

  TWindowKit kit;
  THeadlessUser user;
  HWND owner;
  HMENU menu;
  Strings drawn;
};

TEST_F(WindowMenu, ClickOnAnOwnerDrawnItemSendsItsCommand) {
  OwnerDrawn(3);
  kit.Watch({WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MEASUREITEM, WM_EXITMENULOOP, WM_COMMAND});
  // The menu's frame is 3 pixels: item 1 spans screen y 223..242.
  user.Later().MoveTo(210, 230);
  user.Later().Click(210, 230);
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 200, 0, owner, nullptr));
  PumpMessages();
  EXPECT_EQ(kit.Log,
            (Strings{"owner:WM_ENTERMENULOOP", "owner:WM_INITMENUPOPUP", "owner:WM_MEASUREITEM", "owner:WM_MEASUREITEM",
                     "owner:WM_MEASUREITEM", "owner:WM_EXITMENULOOP", "owner:WM_COMMAND"}));
  ASSERT_GE(drawn.size(), 4u);
  EXPECT_EQ((Strings{drawn[0], drawn[1], drawn[2]}), (Strings{"1 0", "2 20", "3 40"}));
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "2 selected 20"), drawn.end());
  EXPECT_EQ(TrackedMenuWindow(), HWND());
}

TEST_F(WindowMenu, KeyboardSkipsSeparatorsAndEnterChooses) {
  AppendMenuW(menu, MF_STRING, 1, u"One");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"Two");
  AppendMenuW(menu, MF_STRING, 3, u"Three");
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RETURN, u"\r");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 3);
}

TEST_F(WindowMenu, EnterOnADisabledItemChoosesNothing) {
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"Two");
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RETURN, u"\r");
  user.Later().Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
}

TEST_F(WindowMenu, MnemonicChoosesItsItem) {
  AppendMenuW(menu, MF_STRING, 1, u"&Open");
  AppendMenuW(menu, MF_STRING, 2, u"&Сохранить");
  user.Later().Type(u"с");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 2);
}

TEST_F(WindowMenu, PressOutsideCancels) {
  OwnerDrawn(2);
  kit.Watch({WM_COMMAND});
  user.Later().Click(600, 600);
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 200, 0, owner, nullptr));
  PumpMessages();
  EXPECT_TRUE(kit.Log.empty());
}

TEST_F(WindowMenu, RightButtonChoosesOnlyWithTheFlag) {
  OwnerDrawn(2);
  user.Later().Click(210, 210, VK_RBUTTON);
  user.Later().Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
  user.Later().Click(210, 210, VK_RBUTTON);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 200, 200, 0, owner, nullptr), 100);
}

TEST_F(WindowMenu, MenuStaysOnTheScreen) {
  OwnerDrawn(2);
  RECT where{};
  user.Later().Key(VK_ESCAPE);
  kit.Handle(owner, [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      mis->itemWidth = 80;
      mis->itemHeight = 20;
      return true;
    }
    if (m == WM_ENTERIDLE || m != WM_DRAWITEM) return false;
    GetWindowRect(TrackedMenuWindow(), &where);
    return true;
  });
  TrackPopupMenu(menu, TPM_RETURNCMD, 1900, 1430, 0, owner, nullptr);
  EXPECT_EQ(where.right, GetSystemMetrics(SM_CXSCREEN));  // pushed left to fit
  EXPECT_EQ(where.bottom, 1430);                          // opened above the point
}

TEST_F(WindowMenu, ItemInfoRoundTrips) {
  AppendMenuW(menu, MF_STRING, 7, u"Old");
  MENUITEMINFOW set;
  set.fMask = MIIM_TYPE | MIIM_DATA | MIIM_STATE;
  set.fType = MFT_STRING | MFT_RADIOCHECK;
  WCHAR text[] = u"Новый";
  set.dwTypeData = text;
  set.dwItemData = 42;
  set.fState = MFS_CHECKED;
  ASSERT_TRUE(SetMenuItemInfoW(menu, 0, TRUE, &set));
  WCHAR buffer[4];
  MENUITEMINFOW got;
  got.fMask = MIIM_TYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
  got.dwTypeData = buffer;
  got.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 7, FALSE, &got));
  EXPECT_EQ(std::u16string(buffer), u"Нов");
  EXPECT_EQ(got.cch, 5u);
  EXPECT_EQ(got.dwItemData, 42u);
  EXPECT_EQ(got.fType, MFT_STRING | MFT_RADIOCHECK);
  EXPECT_EQ(got.fState, MFS_CHECKED);
  EXPECT_EQ(got.wID, 7u);
  EXPECT_FALSE(GetMenuItemInfoW(menu, 8, FALSE, &got));
}

TEST_F(WindowMenu, DestroyingAMenuDestroysItsSubmenus) {
  const HMENU sub = CreatePopupMenu();
  AppendMenuW(menu, MF_POPUP, static_cast<UINT_PTR>(sub.Id), u"Sub");
  EXPECT_EQ(GetSubMenu(menu, 0), sub);
  EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu);
  DestroyMenu(menu);
  EXPECT_FALSE(IsMenu(sub));
  menu = CreatePopupMenu();
}

TEST_F(WindowMenu, MenuBarShrinksTheClientAndAClickPostsTheCommand) {
  const HWND frame = kit.Make("frame", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 300, 200, 100);
  RECT before;
  GetClientRect(frame, &before);
  const HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 55, u"Go");
  ASSERT_TRUE(SetMenu(frame, bar));
  RECT after;
  GetClientRect(frame, &after);
  EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  kit.Watch({WM_COMMAND});
  user.Click(305, 305);  // the first item, just inside the frame
  EXPECT_EQ(kit.Log, Strings{"frame:WM_COMMAND"});
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(bar));
}

}  // namespace
}  // namespace tabrix::test
