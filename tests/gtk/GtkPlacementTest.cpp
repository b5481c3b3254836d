// Where forms open on a desktop: a screen smaller than the window system's
// own virtual one, a window manager (openbox) and a panel that takes the
// bottom of the screen. Dialogs and message boxes open centred over their
// owner and within the work area; the main window goes where the window
// manager places new windows, unless a stored placement names a place.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gtk/GtkTestSupport.h"
#include "gtk/GtkWindowManager.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/win/strings/CodePages.h"

// Last: Xlib's macros (None, Status, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tabrix {
namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024, kPanelHeight = 40;
constexpr RECT kWorkArea{0, 0, kScreenWidth, kScreenHeight - kPanelHeight};

// A dock along the bottom of the screen, as a desktop's panel is: the window
// manager takes its strut out of the work area (_NET_WORKAREA).
class TPanel {
 public:
  explicit TPanel(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {
    if (!FDisplay) return;
    const int top = kScreenHeight - kPanelHeight;
    FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, top, kScreenWidth, kPanelHeight, 0, 0, 0);
    Atom dock = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(FDisplay, FWindow, XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each edge's strut.
    long strut[12] = {0, 0, 0, kPanelHeight, 0, 0, 0, 0, 0, 0, 0, kScreenWidth - 1};
    XChangeProperty(FDisplay, FWindow, XInternAtom(FDisplay, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(FDisplay, FWindow, XInternAtom(FDisplay, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 4);
    Map();
  }
  // Asks for the panel to show. A window manager that has only just started
  // may drop the request (openbox does, for a moment after it has taken the
  // screen): ask again until the work area shows the panel.
  void Map() {
    if (!FDisplay) return;
    XMapWindow(FDisplay, FWindow);
    XFlush(FDisplay);
  }
  ~TPanel() {
    if (FDisplay) XCloseDisplay(FDisplay);
  }
  TPanel(const TPanel&) = delete;
  TPanel& operator=(const TPanel&) = delete;

 private:
  Display* FDisplay;
  Window FWindow = 0;
};

RECT WindowRect(TWinControl& form) {
  RECT r;
  GetWindowRect(form.Handle(), &r);
  return r;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// `size` centred over `over`, then moved within `work`.
RECT CentredWithin(const RECT& over, SIZE size, const RECT& work) {
  const int left =
      std::max<int>(work.left, std::min<int>((over.left + over.right - size.cx) / 2, work.right - size.cx));
  const int top = std::max<int>(work.top, std::min<int>((over.top + over.bottom - size.cy) / 2, work.bottom - size.cy));
  return RECT{left, top, left + size.cx, top + size.cy};
}

class GtkPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FDisplay.Started()) GTEST_SKIP() << "Xvfb could not start here";
    ASSERT_EQ(FDisplay.Failure(), "");
    FManager = std::make_unique<test::TWindowManager>(std::getenv("DISPLAY"));
    if (!FManager->Running()) GTEST_SKIP() << "openbox could not start here";
    FPanel = std::make_unique<TPanel>(std::getenv("DISPLAY"));
    test::SettleUntil(10000, [&] {
      if (Text(PublishedWorkArea()) == Text(kWorkArea)) return true;
      FPanel->Map();
      return false;
    });
    ASSERT_EQ(Text(PublishedWorkArea()), Text(kWorkArea));
  }
  void TearDown() override {
    FPanel.reset();
    FManager.reset();
  }

  // Shows `form` and waits until the desktop shows it under `title`, where
  // it ends up.
  static bool ShowAndWait(TForm& form, const char16_t* title) {
    form.SetCaption(title);
    form.Show();
    const std::string name = Utf16ToUtf8(title);
    // Shown once the window manager has placed it and the window system
    // holds the same rectangle as the X server.
    return test::WaitOnScreen(form.Handle()) && test::SettleUntil(20000, [&] {
             return !test::XWindow(name).empty() && Text(test::XGeometry(name)) == Text(WindowRect(form));
           });
  }

  // The work area as the window manager publishes it.
  static RECT PublishedWorkArea() {
    const std::string out = test::Output("xprop -root _NET_WORKAREA");
    int x = 0, y = 0, w = 0, h = 0;
    const std::size_t eq = out.find('=');
    if (eq == std::string::npos || std::sscanf(out.c_str() + eq + 1, " %d, %d, %d, %d", &x, &y, &w, &h) != 4)
      return RECT{};
    return RECT{x, y, x + w, y + h};
  }

  test::TGtkDisplay FDisplay{std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"};
  std::unique_ptr<test::TWindowManager> FManager;
  std::unique_ptr<TPanel> FPanel;
};

TEST_F(GtkPlacement, DialogsAndMessageBoxesOpenCentredOverTheirOwnerWithinTheWorkArea) {
  const RECT work = kWorkArea;
  // Owners in the middle of the screen and near its bottom-right corner,
  // where a dialog centred over them would reach past the panel.
  for (const RECT owned : {RECT{300, 200, 900, 650}, RECT{820, 640, 1240, 960}}) {
    SCOPED_TRACE(Text(owned));
    TForm owner(nullptr);
    owner.BorderStyle = TFormBorderStyle::bsSingle;
    owner.SetBounds(owned.left, owned.top, owned.right - owned.left, owned.bottom - owned.top);
    ASSERT_TRUE(ShowAndWait(owner, u"Owner"));
    ASSERT_EQ(Text(test::XGeometry("Owner")), Text(owned));

    // What the editor shows when print preview is chosen with no printer.
    auto box = CreateMessageDialog(u"Нет доступных принтеров", TMsgDlgType::mtError, TMsgDlgButtons{mbOK});
    ASSERT_TRUE(ShowAndWait(*box, u"Box"));
    const SIZE boxSize{box->Width(), box->Height()};
    EXPECT_EQ(Text(test::XGeometry("Box")), Text(CentredWithin(owned, boxSize, work)));
    EXPECT_EQ(Text(WindowRect(*box)), Text(test::XGeometry("Box")));
    box.reset();

    TForm dialog(&owner);
    dialog.BorderStyle = TFormBorderStyle::bsDialog;
    dialog.Position = TPosition::poOwnerFormCenter;
    dialog.SetBounds(0, 0, 384, 312);
    ASSERT_TRUE(ShowAndWait(dialog, u"Owned"));
    EXPECT_EQ(Text(test::XGeometry("Owned")), Text(CentredWithin(owned, SIZE{384, 312}, work)));
    EXPECT_EQ(Text(WindowRect(dialog)), Text(test::XGeometry("Owned")));
  }

  TForm setup(nullptr);
  setup.BorderStyle = TFormBorderStyle::bsDialog;
  setup.Position = TPosition::poScreenCenter;
  setup.SetBounds(0, 0, 384, 312);
  ASSERT_TRUE(ShowAndWait(setup, u"Centred"));
  EXPECT_EQ(Text(test::XGeometry("Centred")),
            Text(CentredWithin(RECT{0, 0, kScreenWidth, kScreenHeight}, SIZE{384, 312}, work)));
}

TEST_F(GtkPlacement, TheMainWindowGoesWhereTheDesktopPlacesItUnlessAPlacementIsStored) {
  TForm main(nullptr);
  main.BorderStyle = TFormBorderStyle::bsSizeable;
  main.Position = TPosition::poDefaultPosOnly;
  main.SetBounds(80, 60, 600, 400);
  ASSERT_TRUE(ShowAndWait(main, u"Main"));
  // The window manager was told no position, and its choice came back.
  const std::string hints = test::Output("xprop -id " + test::XWindow("Main") + " WM_NORMAL_HINTS");
  EXPECT_EQ(hints.find("specified location"), std::string::npos) << hints;
  test::SettleUntil(3000, [&] { return Text(WindowRect(main)) == Text(test::XGeometry("Main")); });
  EXPECT_EQ(Text(WindowRect(main)), Text(test::XGeometry("Main")));
  EXPECT_EQ(main.Width(), 600);

  TForm stored(nullptr);
  stored.BorderStyle = TFormBorderStyle::bsSizeable;
  stored.Position = TPosition::poDefaultPosOnly;
  stored.SetBounds(80, 60, 500, 300);
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(GetWindowPlacement(stored.Handle(), &wp));
  wp.showCmd = SW_HIDE;
  wp.rcNormalPosition = RECT{150, 120, 650, 420};
  ASSERT_TRUE(SetWindowPlacement(stored.Handle(), &wp));
  ASSERT_TRUE(ShowAndWait(stored, u"Stored"));
  EXPECT_EQ(Text(test::XGeometry("Stored")), Text(RECT{150, 120, 650, 420}));
}

}  // namespace
}  // namespace tabrix
