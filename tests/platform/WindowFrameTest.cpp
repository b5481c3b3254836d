// The frame of top-level windows: the caption with its boxes, hit testing,
// the close box, moving by the caption and sizing by the frame, and the menu
// bar with the mouse and the keyboard.
//
// The scene: "frame", an overlapped window (caption, system menu, thick
// frame, minimise and maximise boxes) at screen (100, 100), 300 x 200. Its
// frame is 4 pixels, the caption 19 (screen y 104..122, boxes at y 106..119:
// close x 378..393, maximise 360..375, minimise 344..359; the icon x
// 105..120), and with a menu the bar lies at screen y 123..141.

#include <gtest/gtest.h>

#include <functional>

#include "WindowTestKit.h"
#include "platform/win/window/Menus.h"
#include "support/PngShot.h"

namespace tabrix::test {
namespace {

using Strings = std::vector<std::string>;

class WindowFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = kit.Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    SetWindowTextW(frame, u"Frame");
    // WM_CLOSE is logged and kept: the window stays for the test to look at.
    kit.Handle(frame, [this](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
      if (m == WM_CLOSE) return true;
      if (m == WM_COMMAND) commands.push_back(LOWORD(wp));
      if (m == WM_GETMINMAXINFO && minTrack.x > 0) {
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = minTrack;
        r = 0;
        return true;
      }
      return false;
    });
    UpdateAllWindows();
  }

  COLORREF Pixel(int x, int y) { return WindowSurface(frame)->GetPixelColor(x, y); }

  // A menu bar "&File" (&Open 8, E&xit 9) and "&Edit" (&Copy 21, &Paste 22).
  void AddMenuBar() {
    bar = CreateMenu();
    const HMENU file = CreatePopupMenu(), edit = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 8, u"&Open");
    AppendMenuW(file, MF_STRING, 9, u"E&xit");
    AppendMenuW(edit, MF_STRING, 21, u"&Copy");
    AppendMenuW(edit, MF_STRING, 22, u"&Paste");
    AppendMenuW(bar, MF_POPUP, static_cast<UINT_PTR>(file.Id), u"&File");
    AppendMenuW(bar, MF_POPUP, static_cast<UINT_PTR>(edit.Id), u"&Edit");
    SetMenu(frame, bar);
    UpdateAllWindows();
  }

  // The screen x where bar item `index` starts: items are as wide as their
  // text in the menu font and 8 pixels on either side.
  int BarItemLeft(int index) {
    NONCLIENTMETRICSW m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
    const HDC dc = GetDC(nullptr);
    const HFONT font = CreateFontIndirectW(&m.lfMenuFont);
    const HGDIOBJ old = SelectObject(dc, font);
    int x = 104;
    for (int i = 0; i < index; ++i) {
      const std::u16string text = i == 0 ? u"&File" : u"&Edit";
      RECT r{0, 0, 0, 0};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
      x += r.right + 16;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return x;
  }

  TWindowKit kit;
  THeadlessUser user;
  HWND frame;
  HMENU bar;
  POINT minTrack{0, 0};
  std::vector<int> commands;
};

struct THitCase {
  POINT screen;
  LRESULT hit;
};

TEST_F(WindowFrame, HitTestFindsTheCaptionItsBoxesAndTheThickFrame) {
  const THitCase cases[] = {
      {{200, 110}, HTCAPTION}, {{385, 112}, HTCLOSE},    {{367, 112}, HTMAXBUTTON},  {{351, 112}, HTMINBUTTON},
      {{110, 110}, HTSYSMENU}, {{377, 112}, HTCAPTION},  // between the boxes
      {{101, 200}, HTLEFT},    {{398, 200}, HTRIGHT},    {{200, 101}, HTTOP},        {{200, 298}, HTBOTTOM},
      {{101, 101}, HTTOPLEFT}, {{398, 101}, HTTOPRIGHT}, {{101, 298}, HTBOTTOMLEFT}, {{398, 298}, HTBOTTOMRIGHT},
      {{200, 200}, HTCLIENT},  {{99, 200}, HTNOWHERE},
  };
  for (const THitCase& c : cases)
    EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(c.screen.x, c.screen.y)), c.hit)
        << c.screen.x << "," << c.screen.y;
  // A dialog frame has no border codes, a tool window no icon and no
  // minimise or maximise box.
  const HWND tool =
      kit.Make("tool", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 500, 500, 200, 100, HWND(), WS_EX_TOOLWINDOW);
  EXPECT_EQ(SendMessageW(tool, WM_NCHITTEST, 0, MAKELPARAM(505, 505)), HTCAPTION);
  EXPECT_EQ(SendMessageW(tool, WM_NCHITTEST, 0, MAKELPARAM(500, 550)), HTBORDER);
}

TEST_F(WindowFrame, CaptionIsDrawnActiveAndInactive) {
  EXPECT_EQ(Pixel(150, 10), GetSysColor(COLOR_ACTIVECAPTION));
  // The close box: a raised face with its X in the button text colour.
  EXPECT_EQ(Pixel(280, 8), GetSysColor(COLOR_BTNFACE));
  int ink = 0;
  for (int y = 6; y < 20; ++y)
    for (int x = 278; x < 294; ++x) ink += Pixel(x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GE(ink, 20);
  kit.Make("other", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50);
  UpdateAllWindows();
  EXPECT_EQ(Pixel(150, 10), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST_F(WindowFrame, CloseBoxShowsPressedAndReleasingOnItCloses) {
  kit.Watch({WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_CLOSE});
  COLORREF pressed = 0;
  HeadlessBackend()->Script([&] { pressed = Pixel(278, 6); });
  user.Later().Release(385, 112);
  user.Press(385, 112);
  EXPECT_EQ(pressed, GetSysColor(COLOR_BTNSHADOW));  // a pushed box is framed in the shadow colour
  EXPECT_NE(Pixel(278, 6), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(kit.Log, (Strings{"frame:WM_NCLBUTTONDOWN", "frame:WM_SYSCOMMAND 0xF060", "frame:WM_CLOSE"}));
  EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(WindowFrame, ReleasingOffTheCloseBoxCancels) {
  kit.Watch({WM_SYSCOMMAND, WM_CLOSE});
  COLORREF away = 0;
  user.Later().MoveTo(300, 200);
  HeadlessBackend()->Script([&] { away = Pixel(278, 6); });
  user.Later().Release(300, 200);
  user.Press(385, 112);
  EXPECT_NE(away, GetSysColor(COLOR_BTNSHADOW));  // off the box it shows raised again
  EXPECT_TRUE(kit.Log.empty());
  EXPECT_EQ(GetCapture(), HWND());
}

// Maximising, minimising and restoring a top-level by its boxes, a double
// click on its caption and system commands: the window hears each state in
// WM_SIZE and keeps its normal rectangle to go back to.
TEST_F(WindowFrame, BoxesCaptionAndCommandsMaximiseMinimiseAndRestore) {
  std::vector<WPARAM> sizes;
  kit.Handle(frame, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    if (m == WM_SIZE) sizes.push_back(wp);
    return m == WM_CLOSE;
  });
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT normal{100, 100, 400, 300};
  auto rect = [&] {
    RECT r;
    GetWindowRect(frame, &r);
    return r;
  };
  auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
  // The maximise (or restore) box of the window as it is now.
  auto box = [&] {
    const RECT r = rect();
    for (int x = r.right - 1; x > r.left; --x)
      if (SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(x, r.top + 12)) == HTMAXBUTTON)
        return POINT{x - 7, r.top + 12};
    return POINT{-1, -1};
  };

  // A box press runs its loop until the release.
  auto clickBox = [&](POINT at) {
    user.Later().Release(at.x, at.y);
    user.Press(at.x, at.y);
  };
  // The first press on the caption of a window that is not maximised runs
  // the moving loop until its release; the second is the double click.
  auto doubleClick = [&](int x, int y) {
    if (IsZoomed(frame)) {
      user.Click(x, y);
    } else {
      user.Later().Release(x, y);
      user.Press(x, y);
    }
    user.Click(x, y);
  };
  clickBox(POINT{367, 112});
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_TRUE(same(rect(), work));
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), SIZE_MAXIMIZED);
  // Maximised, the frame sizes nothing; the placement keeps the old place.
  EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(work.right - 1, 300)), HTBORDER);
  WINDOWPLACEMENT placement;
  GetWindowPlacement(frame, &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_TRUE(same(placement.rcNormalPosition, normal));

  clickBox(box());
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_TRUE(same(rect(), normal));
  EXPECT_EQ(sizes.back(), SIZE_RESTORED);

  doubleClick(200, 110);
  EXPECT_TRUE(IsZoomed(frame));
  doubleClick(500, work.top + 12);
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_TRUE(same(rect(), normal));

  // Minimised from maximised, restoring goes back to maximised.
  SendMessageW(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessageW(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(frame));
  EXPECT_EQ(sizes.back(), SIZE_MINIMIZED);
  SendMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_TRUE(IsZoomed(frame));
  SendMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_TRUE(same(rect(), normal));
}

TEST_F(WindowFrame, AStoredMaximisedPlacementComesBackMaximisedAndHidden) {
  const HWND hidden = kit.Make("hidden", WS_OVERLAPPEDWINDOW, 50, 50, 200, 100);
  WINDOWPLACEMENT stored;
  stored.showCmd = SW_SHOWMAXIMIZED;
  stored.rcNormalPosition = RECT{60, 70, 260, 170};
  ASSERT_TRUE(SetWindowPlacement(hidden, &stored));
  EXPECT_TRUE(IsZoomed(hidden));
  EXPECT_FALSE(IsWindowVisible(hidden));
  WINDOWPLACEMENT now;
  GetWindowPlacement(hidden, &now);
  EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_HIDE));
  EXPECT_TRUE(EqualRect(&now.rcNormalPosition, &stored.rcNormalPosition));
  ShowWindow(hidden, SW_RESTORE);
  RECT r;
  GetWindowRect(hidden, &r);
  EXPECT_TRUE(EqualRect(&r, &stored.rcNormalPosition));
}

TEST_F(WindowFrame, SystemCommandCloseBecomesWmClose) {
  kit.Watch({WM_CLOSE});
  SendMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(kit.Log, Strings{"frame:WM_CLOSE"});
}

TEST_F(WindowFrame, DraggingTheCaptionMovesTheWindow) {
  kit.Watch({WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE,
             WM_CAPTURECHANGED, WM_EXITSIZEMOVE});
  user.Later().MoveTo(230, 120);
  user.Later().Release(230, 120);
  user.Press(200, 110);
  EXPECT_EQ(kit.Log, (Strings{"frame:WM_SYSCOMMAND 0xF010", "frame:WM_ENTERSIZEMOVE", "frame:WM_MOVING",
                              "frame:WM_WINDOWPOSCHANGING", "frame:WM_WINDOWPOSCHANGED", "frame:WM_MOVE",
                              "frame:WM_CAPTURECHANGED", "frame:WM_EXITSIZEMOVE"}));
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 110);
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WindowFrame, EscapePutsAMovedWindowBack) {
  user.Later().MoveTo(260, 150);
  user.Later().Key(VK_ESCAPE);
  user.Press(200, 110);
  user.Release(260, 150);
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
}

TEST_F(WindowFrame, DraggingTheFrameSizesWithinTheTrackingSizes) {
  minTrack = POINT{150, 100};
  kit.Watch({WM_SYSCOMMAND, WM_GETMINMAXINFO, WM_ENTERSIZEMOVE, WM_SIZING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
             WM_MOVE, WM_SIZE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE});
  RECT mid{};
  user.Later().MoveTo(348, 248);
  HeadlessBackend()->Script([&] { GetWindowRect(frame, &mid); });
  user.Later().MoveTo(150, 120);  // smaller than the window allows
  user.Later().Release(150, 120);
  user.Press(398, 298);
  EXPECT_EQ(mid.right - mid.left, 250);
  EXPECT_EQ(mid.bottom - mid.top, 150);
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r, (RECT{100, 100, 250, 200}));
  const Strings step{"frame:WM_SIZING", "frame:WM_WINDOWPOSCHANGING", "frame:WM_WINDOWPOSCHANGED", "frame:WM_SIZE"};
  Strings expected{"frame:WM_SYSCOMMAND 0xF000", "frame:WM_GETMINMAXINFO", "frame:WM_ENTERSIZEMOVE"};
  expected.insert(expected.end(), step.begin(), step.end());
  expected.insert(expected.end(), step.begin(), step.end());
  expected.insert(expected.end(), {"frame:WM_CAPTURECHANGED", "frame:WM_EXITSIZEMOVE"});
  EXPECT_EQ(kit.Log, expected);
}

TEST_F(WindowFrame, LeftEdgeKeepsTheRightEdgeWhereItWas) {
  user.Later().MoveTo(141, 200);
  user.Later().Release(141, 200);
  user.Press(101, 200);
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r, (RECT{140, 100, 400, 300}));
}

TEST_F(WindowFrame, AltAndAMnemonicOpenABarMenuAndALetterChooses) {
  AddMenuBar();
  kit.Watch({WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSCOMMAND, WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP,
             WM_COMMAND});
  COLORREF fileItem = 0;
  HeadlessBackend()->Script([&] { fileItem = Pixel(BarItemLeft(0) - 100 + 2, 25); });
  user.Later().KeyUp('F');
  user.Later().KeyUp(VK_MENU);
  user.Later().Type(u"x");
  user.KeyDown(VK_MENU);
  user.Key('F', u"f");
  EXPECT_EQ(kit.Log, (Strings{"frame:WM_SYSKEYDOWN 18", "frame:WM_SYSKEYDOWN 70", "frame:WM_SYSCHAR U+0066",
                              "frame:WM_SYSCOMMAND 0xF100", "frame:WM_ENTERMENULOOP", "frame:WM_INITMENU",
                              "frame:WM_INITMENUPOPUP", "frame:WM_EXITMENULOOP", "frame:WM_COMMAND"}));
  EXPECT_EQ(commands, std::vector<int>{9});
  EXPECT_EQ(fileItem, GetSysColor(COLOR_HIGHLIGHT));  // the open bar item is selected
}

TEST_F(WindowFrame, AltAloneSelectsTheBarAndArrowsWalkIt) {
  AddMenuBar();
  // Right to "Edit", Down opens it on its first item, Right wraps to "File"
  // with its menu open, Enter chooses its first item.
  for (int key : {VK_RIGHT, VK_DOWN, VK_RIGHT, VK_RETURN}) user.Later().Key(key, key == VK_RETURN ? u"\r" : u"");
  user.KeyDown(VK_MENU);
  user.KeyUp(VK_MENU);
  EXPECT_EQ(commands, std::vector<int>{8});
  // Alt with another key in between is no menu key.
  kit.Watch({WM_ENTERMENULOOP});
  user.KeyDown(VK_MENU);
  user.Key(VK_SHIFT);
  user.KeyUp(VK_MENU);
  EXPECT_TRUE(kit.Log.empty());
}

// Alt's release selects the bar only when nothing at all came since its
// press: not only a key that reaches the default procedure, but a key the
// focus window keeps for itself (a list's Alt+Down opens its drop-down), a
// button, the wheel, a change of focus, and what the desktop tells of
// without a message (the layout switch of Alt+Shift).
TEST_F(WindowFrame, AltReleasedAfterAnythingElseSelectsNoMenu) {
  AddMenuBar();
  const HWND list = kit.Make("list", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, frame);
  const HWND other = kit.Make("other", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, frame);
  kit.Handle(list, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
    r = 0;
    return m == WM_SYSKEYDOWN && wp == VK_DOWN;
  });
  struct Case {
    const char* between;
    std::function<void()> act;
    bool selects;
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"a key the focus window keeps", [&] { user.Key(VK_DOWN); }, false},
      {"a click", [&] { user.Click(300, 250); }, false},
      {"the wheel", [&] { user.Wheel(-WHEEL_DELTA, 300, 250); }, false},
      {"the focus moved", [&] { SetFocus(other); }, false},
      // The layout switch, a click the window manager keeps, the keyboard
      // away to another program and back.
      {"input that makes no message", [] { InputWithoutMessage(); }, false},
  };
  for (const Case& c : cases) {
    SetFocus(list);
    kit.Watch({WM_ENTERMENULOOP});
    user.KeyDown(VK_MENU);
    c.act();
    user.KeyUp(VK_MENU);
    EXPECT_EQ(kit.Log.empty(), !c.selects) << c.between;
  }
}

// Keys typed faster than the program handles them: Alt+Shift, then Alt
// down again, all waiting before the first release is handled. That
// release selects nothing; the second, alone, does.
TEST_F(WindowFrame, AltPressedAgainBeforeItsFirstReleaseIsHandledKeepsEachReleaseItsOwn) {
  AddMenuBar();
  SetFocus(frame);
  kit.Watch({WM_SYSKEYUP, WM_ENTERMENULOOP});
  InputKey(VK_MENU, true);
  InputKey(VK_SHIFT, true);
  InputKey(VK_SHIFT, false);
  InputKey(VK_MENU, false);
  InputKey(VK_MENU, true);
  PumpMessages();
  EXPECT_EQ(kit.Log, (Strings{"frame:WM_SYSKEYUP 16", "frame:WM_SYSKEYUP 18"}));
  InputKey(VK_MENU, false);
  PumpMessages();
  EXPECT_EQ(kit.Log, (Strings{"frame:WM_SYSKEYUP 16", "frame:WM_SYSKEYUP 18", "frame:WM_SYSKEYUP 18",
                              "frame:WM_ENTERMENULOOP"}));
}

// Alt went down in a window that the desktop then closed, and its release
// never came: the next key, with the desktop saying no Alt is held, lets
// Alt go (no menu) and types its character.
TEST_F(WindowFrame, AltWhoseReleaseWentElsewhereGoesUpWithTheNextKey) {
  AddMenuBar();
  SetFocus(frame);
  user.KeyDown(VK_MENU);
  kit.Watch({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR, WM_ENTERMENULOOP});
  InputModifiersHeld(false, false, false);
  user.Key('A', u"a");
  EXPECT_EQ(kit.Log,
            (Strings{"frame:WM_SYSKEYUP 18", "frame:WM_KEYDOWN 65", "frame:WM_CHAR U+0061", "frame:WM_KEYUP 65"}));
  EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
  // A modifier the desktop says is held stays down.
  user.KeyDown(VK_CONTROL);
  InputModifiersHeld(false, true, false);
  EXPECT_NE(GetAsyncKeyState(VK_CONTROL), 0);
  user.KeyUp(VK_CONTROL);
}

TEST_F(WindowFrame, EscapeLeavesTheBarSelectedThenLeavesIt) {
  AddMenuBar();
  user.Later().Key(VK_ESCAPE);
  user.Later().Key(VK_ESCAPE);
  user.Later().Key(VK_RETURN, u"\r");  // left for after the loop: the bar is no longer selected
  user.KeyDown(VK_MENU);
  user.Key('E', u"e");
  user.KeyUp(VK_MENU);
  HeadlessBackend()->RunScript();
  EXPECT_TRUE(commands.empty());
}

TEST_F(WindowFrame, F10SelectsTheBar) {
  AddMenuBar();
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RETURN, u"\r");
  user.Key(VK_F10);
  EXPECT_EQ(commands, std::vector<int>{9});
}

TEST_F(WindowFrame, ClickOnTheBarOpensItsMenuAndTheMouseMovesAlongTheBar) {
  AddMenuBar();
  kit.Watch({WM_INITMENUPOPUP});
  RECT open{};
  const int edit = BarItemLeft(1) + 5;
  user.Later().MoveTo(edit, 130);
  HeadlessBackend()->Script([&] { GetWindowRect(TrackedMenuWindow(), &open); });
  HeadlessBackend()->Script([&] { InputMouseMove(open.left + 10, open.top + 30); });
  HeadlessBackend()->Script([&] { InputMouseButton(VK_LBUTTON, true, open.left + 10, open.top + 30); });
  HeadlessBackend()->Script([&] { InputMouseButton(VK_LBUTTON, false, open.left + 10, open.top + 30); });
  user.Click(110, 130);
  EXPECT_EQ(kit.Log, (Strings{"frame:WM_INITMENUPOPUP", "frame:WM_INITMENUPOPUP"}));
  EXPECT_EQ(open.left, BarItemLeft(1));
  EXPECT_EQ(open.top, 142);                   // just below the bar
  EXPECT_EQ(commands, std::vector<int>{22});  // the second item of "Edit"
}

TEST_F(WindowFrame, ScreenshotOfCaptionMenuBarAndOpenMenu) {
  AddMenuBar();
  const HMENU file = GetSubMenu(bar, 0);
  const HMENU recent = CreatePopupMenu();
  AppendMenuW(recent, MF_STRING, 31, u"&1 report.zvk");
  AppendMenuW(recent, MF_STRING | MF_CHECKED, 32, u"&2 Отчёт.zvk");
  InsertMenuW(file, 1, MF_BYPOSITION | MF_POPUP, static_cast<UINT_PTR>(recent.Id), u"&Recent");
  InsertMenuW(file, 2, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  // File opens on "Open"; Down and Right open "Recent" beside it.
  user.Later().Key(VK_DOWN);
  user.Later().Key(VK_RIGHT);
  HeadlessBackend()->Script([&] {
    const HWND second = TrackedMenuWindow();
    const HWND first = FindWindowExW(HWND(), second, u"#32768", nullptr);
    ASSERT_TRUE(first);
    RECT f, a, b;
    GetWindowRect(frame, &f);
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    auto rgb = [](COLORREF c) {
      return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    const std::string path = WriteScreenshot("window-frame-menus", 420, 260, [&](int x, int y) {
      const POINT p{x + 90, y + 90};
      for (auto [w, r] : {std::pair{second, b}, std::pair{first, a}, std::pair{frame, f}})
        if (PtInRect(&r, p)) return rgb(WindowSurface(w)->GetPixelColor(p.x - r.left, p.y - r.top));
      return 0x3A6EA5u;
    });
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(b.left, a.right);
  });
  user.Later().Key(VK_ESCAPE);
  user.Later().Key(VK_ESCAPE);
  user.Later().Key(VK_ESCAPE);
  user.KeyDown(VK_MENU);
  user.Key('F', u"f");
  user.KeyUp(VK_MENU);
  HeadlessBackend()->RunScript();
}

}  // namespace
}  // namespace tabrix::test
