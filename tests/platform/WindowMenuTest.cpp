// Popup menus tracked with the mouse and the keyboard, owner-drawn items,
// and the item functions.

#include <gtest/gtest.h>

#include "WindowTestKit.h"
#include "platform/win/window/Menus.h"
#include "support/PngShot.h"

namespace tabrix::test {
namespace {

using Strings = std::vector<std::string>;

// Answers WM_MEASUREITEM for an owner-drawn item of 80 x 20 pixels.
bool Measure80x20(UINT message, LPARAM lParam, LRESULT& result) {
  // Any other message returns false untouched, so a handler can call this first and still go on to
  // its own cases.
  if (message != WM_MEASUREITEM) return false;
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  mis->itemWidth = 80;
  mis->itemHeight = 20;
  result = TRUE;
  return true;
}

// Each test gets a visible 100 x 100 popup at the screen origin to own the menu, and an empty
// popup menu that TearDown destroys.
class WindowMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = kit.Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    menu = CreatePopupMenu();
  }
  void TearDown() override { DestroyMenu(menu); }

  // Owner-drawn items, 80 x 20 each, recording what they were drawn with.
  void OwnerDrawn(int count) {
    // Ids run 100, 101, ...; an owner-drawn item carries a value instead of text, so the pointer
    // argument holds item data 1, 2, ... that WM_DRAWITEM reports back.
    for (int i = 0; i < count; ++i) AppendMenuW(menu, MF_OWNERDRAW, 100 + i, reinterpret_cast<const WCHAR*>(i + 1));
    kit.Handle(owner, [this](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
      if (Measure80x20(m, lp, r)) return true;
      if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // Each draw is recorded as data, an optional " selected" and the top of rcItem, e.g. "2
        // selected 20" for the second item highlighted.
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
  // Queued before the call, the move and the click are played while TrackPopupMenu's loop waits;
  // the move comes first, so item 2 is highlighted before the press.
  user.Later().Click(210, 230);
  // Without TPM_RETURNCMD a choice returns nonzero and the command reaches the owner as a message,
  // which PumpMessages delivers after the loop.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 200, 0, owner, nullptr));
  PumpMessages();
  EXPECT_EQ(kit.Log,
            (Strings{"owner:WM_ENTERMENULOOP", "owner:WM_INITMENUPOPUP", "owner:WM_MEASUREITEM", "owner:WM_MEASUREITEM",
                     "owner:WM_MEASUREITEM", "owner:WM_EXITMENULOOP", "owner:WM_COMMAND"}));
  ASSERT_GE(drawn.size(), 4u);
  // The first paint goes top to bottom, each item 20 pixels below the last, none selected.
  EXPECT_EQ((Strings{drawn[0], drawn[1], drawn[2]}), (Strings{"1 0", "2 20", "3 40"}));
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "2 selected 20"), drawn.end());
  EXPECT_EQ(TrackedMenuWindow(), HWND());
}

TEST_F(WindowMenu, KeyboardSkipsSeparatorsAndEnterChooses) {
  AppendMenuW(menu, MF_STRING, 1, u"One");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"Two");
  AppendMenuW(menu, MF_STRING, 3, u"Three");
  // The first Down selects One, the second passes the separator onto the grayed Two, the third
  // reaches Three, whose id the call returns.
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RETURN, u"\r");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 3);
}

TEST_F(WindowMenu, EnterOnADisabledItemChoosesNothing) {
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"Two");
  user.Later().Key(VK_DOWN);
  // Enter on the grayed item leaves the loop open; only the Escape after it ends the loop, with 0.
  user.Later().Key(VK_RETURN, u"\r");
  user.Later().Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
}

TEST_F(WindowMenu, TheKeyThatChoosesOrLeavesTypesNothingAfterwards) {
  // Enter's or Esc's character, left behind by the loop, would act on the
  // window under the menu (a form closes on either).
  AppendMenuW(menu, MF_STRING, 1, u"One");
  // The log is never cleared, so a character left behind by the first case also fails the second.
  kit.Watch({WM_CHAR, WM_SYSCHAR});
  const struct {
    int Key;
    const char16_t* Chars;
    BOOL Chosen;
  } cases[] = {{VK_RETURN, u"\r", 1}, {VK_ESCAPE, u"\x1b", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    user.Later().Key(VK_DOWN);
    user.Later().Key(c.Key, c.Chars);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), c.Chosen);
    // Delivers whatever the loop left queued, so a stray WM_CHAR or WM_SYSCHAR would show up in
    // the log.
    PumpMessages();
    EXPECT_EQ(kit.Log, Strings{});
  }
}

TEST_F(WindowMenu, MnemonicChoosesItsItem) {
  AppendMenuW(menu, MF_STRING, 1, u"&Open");
  AppendMenuW(menu, MF_STRING, 2, u"&Сохранить");
  // The lowercase Cyrillic letter matches the capital after the ampersand in the second item, so
  // case does not matter and non-Latin mnemonics work.
  user.Later().Type(u"с");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 2);
}

TEST_F(WindowMenu, EndMenuEndsALoopWaitingForInput) {
  AppendMenuW(menu, MF_STRING, 1, u"One");
  // Ended from outside while the loop waits; nothing is pressed after.
  HeadlessBackend()->Script([] { EXPECT_TRUE(EndMenu()); });
  // Each script step runs at a later wait of the loop, so this one runs only if the loop waits
  // again after EndMenu.
  bool waitedAgain = false;
  HeadlessBackend()->Script([&] { waitedAgain = true; });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
  EXPECT_FALSE(waitedAgain) << "the loop went on waiting after EndMenu";
  EXPECT_EQ(TrackedMenuWindow(), HWND());
  EXPECT_FALSE(EndMenu());  // no menu is open any more
  // Plays out the step the loop never reached, after waitedAgain has been checked.
  HeadlessBackend()->RunScript();
}

TEST_F(WindowMenu, PressOutsideCancels) {
  OwnerDrawn(2);
  kit.Watch({WM_COMMAND});
  // Far outside the two items at (200, 200), so the press dismisses the menu, FALSE comes back,
  // and even after pumping no command arrives.
  user.Later().Click(600, 600);
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 200, 0, owner, nullptr));
  PumpMessages();
  EXPECT_TRUE(kit.Log.empty());
}

TEST_F(WindowMenu, RightButtonChoosesOnlyWithTheFlag) {
  OwnerDrawn(2);
  // (210, 210) is on the first item (y 203..222 inside the 3-pixel frame); without TPM_RIGHTBUTTON
  // the right click chooses nothing, so Escape ends the loop.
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
    if (Measure80x20(m, lp, r)) return true;
    // Only WM_DRAWITEM is handled: the menu window exists while its items are drawn, so its placed
    // rectangle can be read there.
    if (m == WM_ENTERIDLE || m != WM_DRAWITEM) return false;
    GetWindowRect(TrackedMenuWindow(), &where);
    return true;
  });
  // The point is chosen so that the menu cannot fit below and to the right of it.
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
  // A 4-character buffer takes 3 characters and the terminator, so the text comes back cut to
  // "Нов" while cch reports the full length 5.
  WCHAR buffer[4];
  MENUITEMINFOW got;
  got.fMask = MIIM_TYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
  got.dwTypeData = buffer;
  got.cch = 4;
  // Read back by command 7 (FALSE), where the set went by position 0 (TRUE).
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
  // An item that opens a submenu has no command id of its own and reports 0xFFFFFFFF.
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
  // The bar takes exactly one SM_CYMENU from the client's height.
  EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  kit.Watch({WM_COMMAND});
  // (305, 305) is 5 pixels into the window at (300, 300), past its border and on the bar's only
  // item, id 55.
  user.Click(305, 305);  // the first item, just inside the frame
  EXPECT_EQ(kit.Log, Strings{"frame:WM_COMMAND"});
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(bar));
}

// Cascading submenus: owner-drawn items 80 x 20 in a menu at (200, 200) whose
// second item opens a submenu of two more. The menu's items span screen x
// 203..283 (its frame is 3 pixels), y 203 + 20 i; the submenu opens beside
// the second item: its items span x 289..369, y 223 + 20 i.
class WindowSubmenu : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = kit.Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    menu = CreatePopupMenu();
    sub = CreatePopupMenu();
    // Submenu items carry data 20 and 21, ids 200 and 201; the main items carry 10, 11, 12, the
    // middle one opening sub.
    AppendMenuW(sub, MF_OWNERDRAW, 200, reinterpret_cast<const WCHAR*>(20));
    AppendMenuW(sub, MF_OWNERDRAW, 201, reinterpret_cast<const WCHAR*>(21));
    AppendMenuW(menu, MF_OWNERDRAW, 100, reinterpret_cast<const WCHAR*>(10));
    AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, static_cast<UINT_PTR>(sub.Id), reinterpret_cast<const WCHAR*>(11));
    AppendMenuW(menu, MF_OWNERDRAW, 102, reinterpret_cast<const WCHAR*>(12));
    kit.Handle(owner, [this](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
      // Names a menu by its handle id for the log, giving "?" for any other handle.
      auto which = [this](std::uint32_t id) { return id == menu.Id ? "menu" : id == sub.Id ? "sub" : "?"; };
      if (m == WM_INITMENUPOPUP) log.push_back(std::string("init ") + which(static_cast<std::uint32_t>(wp)));
      // A high word of 0xFFFF is skipped; for a popup item the low word is its position, so the
      // second item logs "select 1 popup of menu".
      if (m == WM_MENUSELECT && HIWORD(wp) != 0xFFFF)
        log.push_back(std::string("select ") + std::to_string(LOWORD(wp)) + ((HIWORD(wp) & MF_POPUP) ? " popup" : "") +
                      " of " + which(static_cast<std::uint32_t>(lp)));
      // Logged before Measure80x20 answers it, so every measure shows even though that call
      // returns early.
      if (m == WM_MEASUREITEM)
        log.push_back("measure " + std::to_string(reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemData));
      if (Measure80x20(m, lp, r)) return true;
      if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // For a menu item hwndItem carries the menu handle, so which() names the level that drew.
        drawn.push_back(std::to_string(dis->itemData) + ((dis->itemState & ODS_SELECTED) ? " selected" : "") + " of " +
                        which(dis->hwndItem.Id));
        r = TRUE;
        return true;
      }
      if (m == WM_COMMAND) log.push_back("command " + std::to_string(LOWORD(wp)));
      return false;
    });
  }
  void TearDown() override { DestroyMenu(menu); }

  TWindowKit kit;
  THeadlessUser user;
  HWND owner;
  HMENU menu, sub;
  Strings log, drawn;
};

TEST_F(WindowSubmenu, RestingOnItsItemOpensItAndAClickChoosesInIt) {
  // (210, 230) is on the second item (y 223..242), the one that opens sub.
  user.Later().MoveTo(210, 230);
  // Resting 399 ms and then 1 ms more puts the two snapshots on either side of the 400 ms delay.
  user.Later().Idle(399);
  HWND before, after;
  HeadlessBackend()->Script([&] { before = TrackedMenuWindow(); });
  user.Later().Idle(1);
  HeadlessBackend()->Script([&] { after = TrackedMenuWindow(); });
  // (300, 250) is inside sub's second item (x 289..369, y 243..262), id 201.
  user.Later().MoveTo(300, 250);
  user.Later().Click(300, 250);
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 200, 0, owner, nullptr));
  PumpMessages();
  EXPECT_NE(before, after);  // the submenu opened only once the mouse had rested 400 ms
  // Moving onto the popup item selects it first; sub is initialised and measured only once the
  // delay has passed.
  EXPECT_EQ(log, (Strings{"init menu", "measure 10", "measure 11", "measure 12", "select 1 popup of menu", "init sub",
                          "measure 20", "measure 21", "select 201 of sub", "command 201"}));
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "21 selected of sub"), drawn.end());
  EXPECT_EQ(TrackedMenuWindow(), HWND());
}

TEST_F(WindowSubmenu, OpensBesideItsItem) {
  RECT where{};
  user.Later().MoveTo(210, 230);
  user.Later().Click(210, 230);  // a click opens it at once
  HeadlessBackend()->Script([&] { GetWindowRect(TrackedMenuWindow(), &where); });
  user.Later().Key(VK_ESCAPE);
  // The first Escape closes sub, the second the menu, hence 0.
  user.Later().Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
  // 286 and 220 are the first item's 289 and 223 less the 3-pixel frame.
  EXPECT_EQ(where.left, 286);
  EXPECT_EQ(where.top, 220);
}

TEST_F(WindowSubmenu, KeysOpenCloseAndChooseInIt) {
  // Down twice to the submenu's item, Right opens it on its first item,
  // Down moves there, Left closes it, Enter opens it again, Enter chooses.
  for (int key : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_LEFT, VK_RETURN, VK_RETURN})
    user.Later().Key(key, key == VK_RETURN ? u"\r" : u"");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 200);
  // Left adds nothing to the log, and reopening with Enter initialises and measures sub again
  // before selecting its first item.
  EXPECT_EQ(log, (Strings{"init menu", "measure 10", "measure 11", "measure 12", "select 100 of menu",
                          "select 1 popup of menu", "init sub", "measure 20", "measure 21", "select 200 of sub",
                          "select 201 of sub", "init sub", "measure 20", "measure 21", "select 200 of sub"}));
}

TEST_F(WindowSubmenu, EscapeClosesOneLevelAtATime) {
  HWND first, second, afterEscape;
  HeadlessBackend()->Script([&] { first = TrackedMenuWindow(); });
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RIGHT);
  HeadlessBackend()->Script([&] { second = TrackedMenuWindow(); });
  user.Later().Key(VK_ESCAPE);
  HeadlessBackend()->Script([&] { afterEscape = TrackedMenuWindow(); });
  user.Later().Key(VK_ESCAPE);
  user.Later().Key(VK_RETURN, u"\r");  // never reached: the menu is closed
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(afterEscape, first);  // the first level stayed open
  HeadlessBackend()->RunScript();
}

TEST_F(WindowSubmenu, ItemOfASubmenuShowsItsArrow) {
  // The owner draws nothing: what shows in the item is the system's arrow,
  // in the menu text colour, in the column at the item's right end.
  int arrowPixels = 0, elsewhere = 0;
  HeadlessBackend()->Script([&] {
    const TGdiBitmap* s = WindowSurface(TrackedMenuWindow());
    // Rows 23..42 and columns 3..82 cover the second item inside the 3-pixel frame; columns
    // 67..82, its last 16 pixels, count as the arrow.
    for (int y = 23; y < 43; ++y)
      for (int x = 3; x < 83; ++x)
        if (s->GetPixelColor(x, y) == GetSysColor(COLOR_MENUTEXT)) ++(x >= 67 ? arrowPixels : elsewhere);
  });
  user.Later().Key(VK_ESCAPE);
  TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
  EXPECT_GE(arrowPixels, 10);
  EXPECT_EQ(elsewhere, 0);
}

TEST(WindowMenuText, MnemonicsOpenASubmenuAndChooseInIt) {
  TWindowKit kit;
  const HWND owner = kit.Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  const HMENU menu = CreatePopupMenu(), recent = CreatePopupMenu();
  AppendMenuW(recent, MF_STRING, 11, u"&First");
  AppendMenuW(recent, MF_STRING, 12, u"&Second");
  AppendMenuW(menu, MF_STRING, 1, u"&Open\tCtrl+O");
  AppendMenuW(menu, MF_STRING | MF_POPUP, static_cast<UINT_PTR>(recent.Id), u"&Recent");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 3, u"E&xit");
  THeadlessUser user;
  HWND first, second;
  HeadlessBackend()->Script([&] { first = TrackedMenuWindow(); });
  // The mnemonic of Recent opens its submenu, and that level opens with its first item selected.
  user.Later().Type(u"r");
  HeadlessBackend()->Script([&] {
    // Both levels on the desktop's colour, for a person to look at.
    second = TrackedMenuWindow();
    RECT a, b;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    const TGdiBitmap* s1 = WindowSurface(first);
    const TGdiBitmap* s2 = WindowSurface(second);
    auto rgb = [](COLORREF c) {
      return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    // The picture spans both menus with a 4-pixel margin on every side; points outside both take a
    // fixed background colour.
    WriteScreenshot("window-cascading-menu", b.right - a.left + 8, std::max(a.bottom, b.bottom) - a.top + 8,
                    [&](int x, int y) {
                      // Maps picture coordinates to the screen, testing the submenu first so that
                      // it is drawn over the menu where the two overlap.
                      const POINT p{x + a.left - 4, y + a.top - 4};
                      if (PtInRect(&b, p)) return rgb(s2->GetPixelColor(p.x - b.left, p.y - b.top));
                      if (PtInRect(&a, p)) return rgb(s1->GetPixelColor(p.x - a.left, p.y - a.top));
                      return 0x3A6EA5u;
                    });
    // The submenu lies beside its item, its first item selected.
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(s2->GetPixelColor(10, 5), GetSysColor(COLOR_HIGHLIGHT));
  });
  // Typed at the second level, "s" picks &Second, id 12, and ends both levels.
  user.Later().Type(u"s");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 12);
  DestroyMenu(menu);
}

}  // namespace
}  // namespace tabrix::test
