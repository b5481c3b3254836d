// The GTK back end on a real X display: a private Xvfb, a form with a custom
// control driven by xdotool as a person would, and a screenshot (xwd) that
// must show exactly the surface the window system painted.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gtk/GtkTestSupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/win/window/Menus.h"
#include "support/PngShot.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace tabrix {
namespace {

using test::Click;
using test::Settle;
using test::SettleUntil;
using test::Shell;
using test::TSteps;
using test::TXwd;

// A windowed control that paints a frame and a stripe, and keeps what it
// receives.
class TProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<TPoint> Downs;
  std::u16string Typed;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(TRect(0, 0, Width(), 10));
    Canvas()->Brush()->SetColor(clNavy);
    Canvas()->FrameRect(ClientRect());
  }
  void MouseDown(TMouseButton, TShiftState, int x, int y) override { Downs.push_back(TPoint(x, y)); }
  void KeyPress(char16_t& key) override { Typed += key; }
};

using GtkDisplay = test::TDisplayTest;

// Places a probe on `form` and shows the form, with the keyboard on the probe.
::testing::AssertionResult ShowWithProbe(TForm& form, const char16_t* caption, TProbe*& probe) {
  test::SetUpForm(form, caption, 100, 100, 300, 200);
  probe = test::PlaceControl<TProbe>(form, 20, 30, 150, 100);
  ::testing::AssertionResult shown = test::ShowOnScreen(form);
  if (shown) probe->SetFocus();
  return shown;
}

TEST_F(GtkDisplay, FormReceivesClicksAndTextAndShowsItsSurface) {
  TForm form(nullptr);
  TProbe* probe = nullptr;
  ASSERT_TRUE(ShowWithProbe(form, u"Проба", probe));

  // Client origin of the probe on the screen: the form's frame and caption
  // come first.
  const TPoint origin = probe->ClientToScreen(TPoint(0, 0));
  ASSERT_EQ(Click(TPoint(origin.X + 30, origin.Y + 40)), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return !probe->Downs.empty(); }));
  ASSERT_EQ(probe->Downs.size(), 1u);
  EXPECT_EQ(probe->Downs[0], TPoint(30, 40));

  // Russian letters come on the keys of the keyboard's second group.
  ASSERT_EQ(Shell("xdotool type --delay 50 'abжЖ'"), 0);
  SettleUntil(20000, [&] { return probe->Typed.size() >= 4; });
  EXPECT_EQ(probe->Typed, u"abжЖ");

  // The screen shows what the window system painted, pixel for pixel.
  TXwd xwd;
  std::string first;
  EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << "first at " << first;
  test::WriteScreenShot(xwd, "gtk-display-screen");
  const TGdiBitmap* surface = WindowSurface(form.Handle());
  ASSERT_NE(surface, nullptr);
  test::WriteSurfaceScreenshot("gtk-display-surface", *surface);
}

// A key that has reached the program's connection, still unread, is taken
// before the paint that waits, and the character it types too: keys typed
// ahead are all handled before the window shows their result.
TEST_F(GtkDisplay, AKeyWaitingOnTheConnectionComesBeforeAWaitingPaint) {
  TForm form(nullptr);
  TProbe* probe = nullptr;
  ASSERT_TRUE(ShowWithProbe(form, u"Ahead", probe));
  test::SyncDisplay();
  Application().ProcessMessages();
  ASSERT_TRUE(probe->Typed.empty());

  InvalidateRect(probe->Handle(), nullptr, FALSE);
  // Once xdotool has ended, the server has sent the key to the program.
  ASSERT_EQ(Shell("xdotool key a"), 0);
  ASSERT_TRUE(test::WaitUnreadFromServer()) << "the key never reached the program";

  std::vector<UINT> taken;
  std::u16string typedAtPaint = u"(no paint)";
  MSG msg;
  while (taken.size() < 16 && PeekMessageW(&msg, HWND(), 0, 0, PM_REMOVE)) {
    taken.push_back(msg.message);
    if (msg.message == WM_PAINT) typedAtPaint = probe->Typed;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (msg.message == WM_PAINT) break;
  }
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(typedAtPaint, u"a");
}

TEST_F(GtkDisplay, MovesAndResizesGoBothWays) {
  TForm form(nullptr);
  test::SetUpForm(form, u"Moves", 200, 150, 300, 200);
  ASSERT_TRUE(test::ShowOnScreen(form));
  EXPECT_EQ(test::XGeometry("Moves"), (RECT{200, 150, 500, 350}));
  // The program moves and resizes: the real window follows.
  form.SetBounds(260, 180, 340, 230);
  SettleUntil(20000, [&] { return test::XGeometry("Moves") == RECT{260, 180, 600, 410}; });
  EXPECT_EQ(test::XGeometry("Moves"), (RECT{260, 180, 600, 410}));
  // The desktop moves and resizes it: the window system and the form hear
  // of it (WM_MOVE, WM_SIZE), and nothing bounces back.
  const std::string id = test::Output("xdotool search --name '^Moves$' | head -1");
  RECT r;
  const auto rect = [&] {
    GetWindowRect(form.Handle(), &r);
    return r;
  };
  ASSERT_EQ(Shell("xdotool windowmove " + id.substr(0, id.find('\n')) + " 420 330"), 0);
  SettleUntil(20000, [&] { return rect() == RECT{420, 330, 760, 560}; });
  EXPECT_EQ(rect(), (RECT{420, 330, 760, 560}));
  EXPECT_EQ(form.Left(), 420);
  EXPECT_EQ(form.Top(), 330);
  ASSERT_EQ(Shell("xdotool windowsize " + id.substr(0, id.find('\n')) + " 360 250"), 0);
  SettleUntil(20000, [&] { return rect() == RECT{420, 330, 780, 580}; });
  EXPECT_EQ(rect(), (RECT{420, 330, 780, 580}));
  EXPECT_EQ(form.Width(), 360);
  test::SyncDisplay();
  EXPECT_EQ(test::XGeometry("Moves"), (RECT{420, 330, 780, 580}));
}

// A form whose popup menus are owner-drawn, 80 x 20 an item, as the cell
// control's image menus are.
class TMenuForm : public TForm {
 public:
  using TForm::TForm;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      mis->itemWidth = 80;
      mis->itemHeight = 20;
      m.Result = TRUE;
      return;
    }
    if (m.Msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      const HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 255));
      FillRect(dis->hDC, &dis->rcItem, b);
      DeleteObject(b);
      m.Result = TRUE;
      return;
    }
    TForm::WndProc(m);
  }
};

// The window of ours the screen shows at `p` (a menu's), when the server
// shows it.
HWND ShownAt(int x, int y) {
  const HWND w = GetAncestor(WindowFromPoint(POINT{x, y}), GA_ROOT);
  return w && test::IsOnScreen(w) ? w : HWND();
}

TEST_F(GtkDisplay, CascadingPopupSubmenuItemIsChosenWithTheMouse) {
  TMenuForm form(nullptr);
  form.SetCaption(u"Menus");
  form.SetBounds(300, 300, 200, 100);
  ASSERT_TRUE(test::ShowOnScreen(form));
  const HMENU menu = CreatePopupMenu(), sub = CreatePopupMenu();
  AppendMenuW(sub, MF_OWNERDRAW, 200, nullptr);
  AppendMenuW(sub, MF_OWNERDRAW, 201, nullptr);
  AppendMenuW(menu, MF_OWNERDRAW, 100, nullptr);
  AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, static_cast<UINT_PTR>(sub.Id), nullptr);
  // The menu at (400, 400): its second item at screen y 423..442; the
  // submenu opens beside it, its second item at x 489..568, y 443..462.
  // The mouse rests on the menu's second item until the submenu shows, then
  // clicks the submenu's second item.
  HWND shownMenu;
  TSteps user;
  user.Then(
          "the menu on the screen", [&] { return (shownMenu = ShownAt(410, 430)) != HWND(); },
          [] { Shell("xdotool mousemove 410 430"); })
      .Then(
          "the submenu on the screen", [&] { return ShownAt(500, 450) && ShownAt(500, 450) != shownMenu; },
          [] { Shell("xdotool mousemove 500 450 click 1"); });
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 400, 400, 0, form.Handle(), nullptr);
  EXPECT_EQ(user.Failure(), "");
  EXPECT_EQ(chosen, 201);
  DestroyMenu(menu);
}

// A borderless window owned by another, as drop-down lists, menus and a
// modal form's window over its owner are.
class TOwnedForm : public TForm {
 public:
  TOwnedForm(TComponent* owner, HWND ownerWindow) : TForm(owner), FOwnerWindow(ownerWindow) {}

 protected:
  void CreateParams(TCreateParams& p) override {
    TForm::CreateParams(p);
    p.WndParent = FOwnerWindow;
  }

 private:
  HWND FOwnerWindow;
};

// A window opened over a form that is already on the screen shows its own
// pixels there, as a capture of the whole screen (xwd -root) reads them.
TEST_F(GtkDisplay, OwnedWindowOpenedOverAShownFormShowsItsSurface) {
  TForm form(nullptr);
  test::SetUpForm(form, u"Owner", 100, 100, 400, 300);
  ASSERT_TRUE(test::ShowOnScreen(form));
  TOwnedForm popup(nullptr, form.Handle());
  popup.BorderStyle = TFormBorderStyle::bsNone;
  popup.SetBounds(150, 150, 200, 120);
  auto* probe = test::PlaceControl<TProbe>(popup, 0, 0, 200, 120);
  popup.Show();
  ASSERT_TRUE(test::WaitOnScreen(popup.Handle()));
  ASSERT_NE(GetWindow(popup.Handle(), GW_OWNER), HWND());
  // Every pixel the window system painted is on the screen ...
  TXwd xwd;
  std::string first;
  EXPECT_TRUE(test::WaitScreenShows(popup.Handle(), xwd, first)) << "first at " << first;
  test::WriteScreenShot(xwd, "gtk-display-owned");
  // ... the probe's red stripe, inside its navy frame, among them.
  EXPECT_EQ(test::RedPixels(xwd, probe, TRect(0, 0, 200, 10)), 198 * 9);
}

// A control whose content is a pattern of its scroll offset, scrolled with
// ScrollWindow as a list scrolls: only the strip uncovered is painted.
class TScrollingProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void ScrollBy(int dx, int dy) {
    Offset.X -= dx;
    Offset.Y -= dy;
    ScrollWindow(Handle(), dx, dy, nullptr, nullptr);
  }
  TPoint Offset{0, 0};
  int Shade = 0;  // added to every colour painted from now on

 protected:
  void Paint() override {
    for (int y = 0; y < Height(); y += 3)
      for (int x = 0; x < Width(); x += 4) {
        const int px = x + Offset.X, py = y + Offset.Y;
        Canvas()->Brush()->SetColor(
            static_cast<TColor>(RGB((py * 29 + Shade) & 255, (px * 41 + Shade) & 255, ((px + py) * 13 + Shade) & 255)));
        Canvas()->FillRect(TRect(x, y, x + 4, y + 3));
      }
  }
};

// `form`, titled `title`, shown on the screen with a scrolling probe of
// `width` x `height` pixels 10 pixels inside it; null when the screen does
// not show it (`first` then tells where).
TScrollingProbe* ShowScrollingProbe(TForm& form, const char16_t* title, int width, int height, TXwd& xwd,
                                    std::string& first) {
  test::SetUpForm(form, title, 100, 100, width + 60, height + 80);
  auto* probe = test::PlaceControl<TScrollingProbe>(form, 10, 10, width, height);
  if (!test::ShowOnScreen(form) || !test::WaitScreenShows(form.Handle(), xwd, first)) return nullptr;
  return probe;
}

// Pixels of the top-level `window` where the screen differs from its
// surface, outside `hidden` (screen coordinates: a window over it).
int MismatchesOutside(const TXwd& xwd, HWND window, const RECT& hidden) {
  const TGdiBitmap* surface = WindowSurface(window);
  RECT wr;
  GetWindowRect(window, &wr);
  int mismatches = 0;
  for (int y = 0; y < surface->Height(); ++y)
    for (int x = 0; x < surface->Width(); ++x) {
      const POINT p{wr.left + x, wr.top + y};
      if (PtInRect(&hidden, p)) continue;
      const COLORREF c = surface->GetPixelColor(x, y);
      mismatches +=
          xwd.At(p.x, p.y) != static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
  return mismatches;
}

// Scrolls move the window's pixels on the screen as on its surface: after
// scrolls in every direction, some before the last ones were drawn, and
// scrolls that move pixels out from under a window lying over the form, the
// screen shows the surface.
TEST_F(GtkDisplay, ScrolledPixelsShowAsTheSurfaceHoldsThem) {
  TForm form(nullptr);
  TXwd xwd;
  std::string first;
  auto* probe = ShowScrollingProbe(form, u"Scrolls", 300, 200, xwd, first);
  ASSERT_NE(probe, nullptr) << "first at " << first;
  const std::pair<int, int> moves[] = {{0, -7}, {0, -7}, {0, 5}, {-6, 0}, {9, 0}, {0, -12}, {3, -4}};
  for (int round = 0; round < 3; ++round)
    for (const auto& [dx, dy] : moves) {
      probe->ScrollBy(dx, dy);
      // Now and then the loop runs, so that some moves find the pixels
      // before them drawn and some do not.
      if (round == 1) probe->Update();
    }
  EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << "first at " << first;

  // A window over the probe's lower half: the pixels under it move out.
  TOwnedForm cover(nullptr, form.Handle());
  cover.BorderStyle = TFormBorderStyle::bsNone;
  const TPoint at = probe->ClientToScreen(TPoint(40, 120));
  cover.SetBounds(at.X, at.Y, 200, 60);
  cover.Show();
  ASSERT_TRUE(test::WaitOnScreen(cover.Handle()));
  const RECT hidden{at.X, at.Y, at.X + 200, at.Y + 60};
  for (int i = 0; i < 4; ++i) probe->ScrollBy(0, -20);
  int mismatches = -1;
  SettleUntil(20000, [&] {
    test::SyncDisplay();
    mismatches = test::GrabScreen(xwd) ? MismatchesOutside(xwd, form.Handle(), hidden) : -1;
    return mismatches == 0;
  });
  EXPECT_EQ(mismatches, 0);
  test::WriteScreenShot(xwd, "gtk-display-scrolled-under-a-window");
  cover.Hide();
  EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << "first at " << first;
}

// Holds the X server still until this thread next waits on anything (the
// server, as the only thing this thread can wait on in between), then lets
// it go; lets it go at the end of the scope, or after 20 s, in any case.
class TServerHold {
 public:
  explicit TServerHold(pid_t server) : FServer(server), FThread(gettid()) {
    if (FServer <= 0 || kill(FServer, SIGSTOP) != 0) return;
    FWatch = std::thread([this] {
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!FEnd && !Waiting() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
      kill(FServer, SIGCONT);
    });
  }
  ~TServerHold() {
    FEnd = true;
    if (FWatch.joinable()) FWatch.join();
  }

 private:
  bool Waiting() const {
    std::ifstream in("/proc/self/task/" + std::to_string(FThread) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
  }
  pid_t FServer;
  pid_t FThread;
  std::atomic<bool> FEnd{false};
  std::thread FWatch;
};

// Large changes go to the screen through memory shared with the server,
// which reads it only when it carries the put out: a change written there
// again before that, and moved aside in between, would show where the first
// one was moved. The server is held still through each round, so that it
// carries out nothing it is not waited for.
TEST_F(GtkDisplay, LargeChangesMovedBeforeTheServerDrewThemShowAsTheSurfaceHoldsThem) {
  TForm form(nullptr);
  TXwd xwd;
  std::string first;
  auto* probe = ShowScrollingProbe(form, u"Large", 600, 300, xwd, first);
  ASSERT_NE(probe, nullptr) << "first at " << first;
  for (int round = 1; round <= 4; ++round) {
    const TServerHold hold(FDisplay.ServerPid());
    probe->Shade = round * 40;
    probe->Invalidate();
    UpdateAllWindows();     // all of it again
    probe->ScrollBy(9, 0);  // the left half's last columns to the right half's first
    probe->Shade += 20;
    const RECT half{0, 0, 300, 300};
    InvalidateRect(probe->Handle(), &half, TRUE);
    UpdateAllWindows();  // the left half again, and the strip the scroll uncovered
  }
  EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << "first at " << first;
}

TEST_F(GtkDisplay, CaptionDragMovesAndCloseBoxAndTheDesktopsCloseGiveWmClose) {
  TForm form(nullptr);
  test::SetUpForm(form, u"Closing", 100, 100, 300, 200);
  int closes = 0;
  form.OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    action = TCloseAction::caNone;
  };
  ASSERT_TRUE(test::ShowOnScreen(form));
  // A drag on our caption moves the real window: each move once the window
  // system has followed the one before, inside its move loop.
  {
    TSteps user;
    user.Then("a press on the caption", [] { Shell("xdotool mousemove 200 110 mousedown 1"); })
        .Then(
            "the move loop", [&] { return GetCapture() == form.Handle(); }, [] { Shell("xdotool mousemove 230 140"); })
        .Then(
            "the first move", [&] { return form.Left() == 130; }, [] { Shell("xdotool mousemove 260 150"); })
        .Then(
            "the second move", [&] { return form.Left() == 160; }, [] { Shell("xdotool mouseup 1"); });
    SettleUntil(40000, [&] { return user.Over() && !GetCapture(); });
    EXPECT_EQ(user.Failure(), "");
  }
  EXPECT_EQ(form.Left(), 160);
  EXPECT_EQ(form.Top(), 140);
  SettleUntil(20000, [&] { return test::XGeometry("Closing") == RECT{160, 140, 460, 340}; });
  EXPECT_EQ(test::XGeometry("Closing"), (RECT{160, 140, 460, 340}));
  // Our close box: 16 x 14 pixels, 2 inside the right end of the caption.
  ASSERT_EQ(Click(TPoint(445, 152)), 0);
  SettleUntil(20000, [&] { return closes == 1; });
  EXPECT_EQ(closes, 1);
  // A desktop closes a window by asking its toolkit (the window manager's
  // close button; Xvfb has no window manager, so GTK is asked directly, as
  // the window manager's request would).
  for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l))
    if (const char* title = gtk_window_get_title(GTK_WINDOW(l->data)); title && std::string(title) == "Closing")
      gtk_window_close(GTK_WINDOW(l->data));
  SettleUntil(20000, [&] { return closes == 2; });
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(form.Visible());
}

}  // namespace
}  // namespace tabrix
