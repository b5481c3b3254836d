// The GTK back end on a real X display: a private Xvfb, a form with a custom
// control driven by xdotool as a person would, and a screenshot (xwd) that
// must show exactly the surface the window system painted.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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
using test::Shell;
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

// One private display for the whole suite: GTK opens its display once per
// process.
class GtkDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = new test::TGtkDisplay; }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!Server || !Server->Started()) GTEST_SKIP() << "Xvfb could not start here";
    ASSERT_EQ(Server->Failure(), "");
  }

  static test::TGtkDisplay* Server;
};

test::TGtkDisplay* GtkDisplay::Server = nullptr;

// The output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The X window of a top-level, by its title, and its geometry as the X
// server has it.
RECT XGeometry(const std::string& title) {
  const std::string id = Output("xdotool search --name '^" + title + "$' | head -1");
  const std::string info = Output("xwininfo -id " + id);
  auto field = [&](const std::string& name) {
    const std::size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
  };
  const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
  return RECT{x, y, x + field("Width:"), y + field("Height:")};
}

TEST_F(GtkDisplay, FormReceivesClicksAndTextAndShowsItsSurface) {
  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Проба", 100, 100, 300, 200);
    auto* probe = test::PlaceControl<TProbe>(form, 20, 30, 150, 100);
    form.Show();
    probe->SetFocus();
    Settle(800);

    // Client origin of the probe on the screen: the form's frame and caption
    // come first.
    const TPoint origin = probe->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(Click(TPoint(origin.X + 30, origin.Y + 40)), 0);
    Settle(500);
    ASSERT_EQ(probe->Downs.size(), 1u);
    EXPECT_EQ(probe->Downs[0], TPoint(30, 40));

    ASSERT_EQ(Shell("xdotool type --delay 50 'ab'"), 0);
    Settle(500);
    // Russian letters come on the keys of the keyboard's second group.
    ASSERT_EQ(Shell("xdotool type --delay 200 'жЖ' &"), 0);
    test::SettleUntil(5000, [&] { return probe->Typed.size() >= 4; });
    EXPECT_EQ(probe->Typed, u"abжЖ");

    // The screen shows what the window system painted, pixel for pixel.
    TXwd xwd;
    ASSERT_TRUE(test::GrabScreen(xwd));
    const TGdiBitmap* surface = WindowSurface(form.Handle());
    ASSERT_NE(surface, nullptr);
    test::WriteScreenShot(xwd, "gtk-display-screen");
    test::WriteSurfaceScreenshot("gtk-display-surface", *surface);
    std::string first;
    const int mismatches = test::ScreenMismatches(xwd, form.Handle(), first);
    EXPECT_EQ(mismatches, 0) << "first at " << first;
  }
}

TEST_F(GtkDisplay, MovesAndResizesGoBothWays) {
  TForm form(nullptr);
  test::SetUpForm(form, u"Moves", 200, 150, 300, 200);
  form.Show();
  Settle(500);
  EXPECT_EQ(XGeometry("Moves"), (RECT{200, 150, 500, 350}));
  // The program moves and resizes: the real window follows.
  form.SetBounds(260, 180, 340, 230);
  Settle(500);
  EXPECT_EQ(XGeometry("Moves"), (RECT{260, 180, 600, 410}));
  // The desktop moves and resizes it: the window system and the form hear
  // of it (WM_MOVE, WM_SIZE), and nothing bounces back.
  const std::string id = Output("xdotool search --name '^Moves$' | head -1");
  ASSERT_EQ(Shell("xdotool windowmove " + id.substr(0, id.find('\n')) + " 420 330"), 0);
  Settle(500);
  RECT r;
  GetWindowRect(form.Handle(), &r);
  EXPECT_EQ(r, (RECT{420, 330, 760, 560}));
  EXPECT_EQ(form.Left(), 420);
  EXPECT_EQ(form.Top(), 330);
  ASSERT_EQ(Shell("xdotool windowsize " + id.substr(0, id.find('\n')) + " 360 250"), 0);
  Settle(500);
  GetWindowRect(form.Handle(), &r);
  EXPECT_EQ(r, (RECT{420, 330, 780, 580}));
  EXPECT_EQ(form.Width(), 360);
  EXPECT_EQ(XGeometry("Moves"), (RECT{420, 330, 780, 580}));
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

TEST_F(GtkDisplay, CascadingPopupSubmenuItemIsChosenWithTheMouse) {
  TMenuForm form(nullptr);
  form.SetCaption(u"Menus");
  form.SetBounds(300, 300, 200, 100);
  form.Show();
  Settle(300);
  const HMENU menu = CreatePopupMenu(), sub = CreatePopupMenu();
  AppendMenuW(sub, MF_OWNERDRAW, 200, nullptr);
  AppendMenuW(sub, MF_OWNERDRAW, 201, nullptr);
  AppendMenuW(menu, MF_OWNERDRAW, 100, nullptr);
  AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, static_cast<UINT_PTR>(sub.Id), nullptr);
  // The menu at (400, 400): its second item at screen y 423..442; the
  // submenu opens beside it, its second item at x 489..568, y 443..462.
  // The mouse rests on the submenu's item, then goes to its second item.
  ASSERT_EQ(Shell("(sleep 0.5; xdotool mousemove 410 430; sleep 1; xdotool mousemove 500 450; sleep 0.3; "
                  "xdotool click 1) &"),
            0);
  // Should no input come, the menu ends after a while rather than wait.
  SetTimer(form.Handle(), 77, 10000, [](HWND w, UINT, UINT_PTR id, DWORD) {
    KillTimer(w, id);
    EndMenu();
  });
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 400, 400, 0, form.Handle(), nullptr);
  KillTimer(form.Handle(), 77);
  EXPECT_EQ(chosen, 201);
  DestroyMenu(menu);
  Settle(200);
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
  form.Show();
  Settle(500);
  {
    TOwnedForm popup(nullptr, form.Handle());
    popup.BorderStyle = TFormBorderStyle::bsNone;
    popup.SetBounds(150, 150, 200, 120);
    auto* probe = test::PlaceControl<TProbe>(popup, 0, 0, 200, 120);
    popup.Show();
    Settle(800);
    ASSERT_NE(GetWindow(popup.Handle(), GW_OWNER), HWND());
    TXwd xwd;
    ASSERT_TRUE(test::GrabScreen(xwd));
    test::WriteScreenShot(xwd, "gtk-display-owned");
    // The probe's red stripe, inside its navy frame, is on the screen ...
    EXPECT_EQ(test::RedPixels(xwd, probe, TRect(0, 0, 200, 10)), 198 * 9);
    // ... and so is every other pixel the window system painted.
    std::string first;
    EXPECT_EQ(test::ScreenMismatches(xwd, popup.Handle(), first), 0) << "first at " << first;
  }
  Settle(200);
}

TEST_F(GtkDisplay, CaptionDragMovesAndCloseBoxAndTheDesktopsCloseGiveWmClose) {
  TForm form(nullptr);
  test::SetUpForm(form, u"Closing", 100, 100, 300, 200);
  int closes = 0;
  form.OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    action = TCloseAction::caNone;
  };
  form.Show();
  Settle(500);
  // A drag on our caption moves the real window.
  ASSERT_EQ(Shell("xdotool mousemove 200 110 mousedown 1 sleep 0.2 mousemove 230 140 sleep 0.2 mousemove 260 150 "
                  "sleep 0.2 mouseup 1"),
            0);
  Settle(500);
  EXPECT_EQ(form.Left(), 160);
  EXPECT_EQ(form.Top(), 140);
  EXPECT_EQ(XGeometry("Closing"), (RECT{160, 140, 460, 340}));
  // Our close box: 16 x 14 pixels, 2 inside the right end of the caption.
  ASSERT_EQ(Click(TPoint(445, 152)), 0);
  Settle(500);
  EXPECT_EQ(closes, 1);
  // A desktop closes a window by asking its toolkit (the window manager's
  // close button; Xvfb has no window manager, so GTK is asked directly, as
  // the window manager's request would).
  for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l))
    if (const char* title = gtk_window_get_title(GTK_WINDOW(l->data)); title && std::string(title) == "Closing")
      gtk_window_close(GTK_WINDOW(l->data));
  Settle(500);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(form.Visible());
}

}  // namespace
}  // namespace tabrix
