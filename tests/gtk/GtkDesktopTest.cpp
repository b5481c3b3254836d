// The GTK back end as a desktop sees it: a window manager (openbox) on a
// private X server moves, resizes, maximises and places the windows, and
// the windows answer as windows of the platform do; opening the display
// costs no graphics library the window system never uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtk/GtkTestSupport.h"
#include "gtk/GtkWindowManager.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// The shared libraries mapped into this process whose names hold `part`.
std::string MappedLibraries(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos && found.find(line.substr(line.rfind(' ') + 1)) == std::string::npos)
      found += line.substr(line.rfind(' ') + 1) + "\n";
  return found;
}

using GtkStartUp = test::TDisplayTest;

TEST_F(GtkStartUp, OpeningTheDisplayLoadsNoOpenGl) {
  TForm form(nullptr);
  test::SetUpForm(form, u"GL", 50, 50, 200, 120);
  ASSERT_TRUE(test::ShowOnScreen(form));
  test::TXwd xwd;
  std::string first;
  EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << first;
  EXPECT_EQ(MappedLibraries("libGL"), "");
  EXPECT_EQ(MappedLibraries("libEGL"), "");
  EXPECT_EQ(MappedLibraries("dri.so"), "");
  EXPECT_EQ(MappedLibraries("libLLVM"), "");
}

// A form that keeps the kind of every WM_SIZE it hears (SIZE_RESTORED,
// SIZE_MAXIMIZED, SIZE_MINIMIZED).
class TSizedForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<WPARAM> Sizes;
  bool Heard(WPARAM kind) const { return std::find(Sizes.begin(), Sizes.end(), kind) != Sizes.end(); }

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_SIZE) Sizes.push_back(m.WParam);
    TForm::WndProc(m);
  }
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

// A screen point inside the part of the form's frame whose hit test answers
// `hit`: the middle of its first row that is some pixels wide, a few rows
// down.
bool FramePoint(TWinControl& form, LRESULT hit, TPoint& at) {
  const RECT r = WindowRect(form);
  for (int y = r.top; y < r.top + 40; ++y) {
    int first = -1, last = -1;
    for (int x = r.left; x < r.right; ++x)
      if (SendMessageW(form.Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) {
        if (first < 0) first = x;
        last = x;
      }
    if (first >= 0 && last - first >= 6) {
      at = TPoint((first + last) / 2, y + 4);
      return true;
    }
  }
  return false;
}

// A private server with a window manager on it, and the GTK back end.
class GtkDesktop : public test::TDisplayTest {
 protected:
  void SetUp() override {
    test::TDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  }

  // Shows `form` sizeable under `title`, and waits until the desktop shows it.
  bool ShowSizeable(TForm& form, const char16_t* title, TFormBorderStyle style = TFormBorderStyle::bsSizeable) {
    form.BorderStyle = style;
    form.SetCaption(title);
    form.SetBounds(200, 150, 400, 300);
    form.Show();
    const std::string name = Utf16ToUtf8(title);
    // Bounds for a loaded machine: a window manager's answer can take long
    // there, and only a failing run waits them out.
    return test::WaitOnScreen(form.Handle(), 60000) &&
           test::SettleUntil(60000, [&] { return !test::XWindow(name).empty(); });
  }
};

TEST_F(GtkDesktop, TheDesktopMaximisesAndRestoresASizeableForm) {
  TSizedForm form(nullptr);
  ASSERT_TRUE(ShowSizeable(form, u"DesktopMax"));
  const RECT normal = WindowRect(form);

  ASSERT_EQ(test::Shell("wmctrl -r DesktopMax -b add,maximized_vert,maximized_horz"), 0);
  test::SettleUntil(20000, [&] { return IsZoomed(form.Handle()) && form.Width() == Screen().Width(); });
  test::SyncDisplay();
  EXPECT_TRUE(IsZoomed(form.Handle()));
  EXPECT_TRUE(form.Heard(SIZE_MAXIMIZED));
  EXPECT_EQ(Text(WindowRect(form)), Text(test::XGeometry("DesktopMax")));
  EXPECT_EQ(form.Width(), Screen().Width());

  ASSERT_EQ(test::Shell("wmctrl -r DesktopMax -b remove,maximized_vert,maximized_horz"), 0);
  test::SettleUntil(20000, [&] { return !IsZoomed(form.Handle()) && Text(WindowRect(form)) == Text(normal); });
  test::SyncDisplay();
  EXPECT_FALSE(IsZoomed(form.Handle()));
  EXPECT_EQ(Text(WindowRect(form)), Text(normal));
  EXPECT_EQ(Text(test::XGeometry("DesktopMax")), Text(normal));
  ASSERT_FALSE(form.Sizes.empty());
  EXPECT_EQ(form.Sizes.back(), SIZE_RESTORED);
}

TEST_F(GtkDesktop, TheCaptionsBoxAndADoubleClickMaximiseAndRestore) {
  TSizedForm form(nullptr);
  ASSERT_TRUE(ShowSizeable(form, u"CaptionMax"));
  const RECT normal = WindowRect(form);
  TPoint box, caption;
  ASSERT_TRUE(FramePoint(form, HTMAXBUTTON, box));
  ASSERT_TRUE(FramePoint(form, HTMINBUTTON, caption));  // the minimise box is drawn too

  // Each way there and back: the box (the restore box when maximised) and
  // a double click on the caption.
  for (const char* way : {"box", "double click"}) {
    SCOPED_TRACE(way);
    auto act = [&] {
      if (std::string(way) == "box") {
        ASSERT_TRUE(FramePoint(form, HTMAXBUTTON, box));
        ASSERT_EQ(test::Click(box), 0);
      } else {
        ASSERT_TRUE(FramePoint(form, HTCAPTION, caption));
        ASSERT_EQ(test::Shell("xdotool " + test::Move(caption) + " click --repeat 2 --delay 100 1"), 0);
      }
    };
    act();
    test::SettleUntil(20000, [&] {
      return IsZoomed(form.Handle()) && form.Width() == Screen().Width() &&
             Text(test::XGeometry("CaptionMax")) == Text(WindowRect(form));
    });
    test::SyncDisplay();
    EXPECT_TRUE(IsZoomed(form.Handle()));
    EXPECT_EQ(Text(test::XGeometry("CaptionMax")), Text(WindowRect(form)));
    EXPECT_EQ(form.Width(), Screen().Width());
    act();
    test::SettleUntil(20000, [&] { return !IsZoomed(form.Handle()) && Text(WindowRect(form)) == Text(normal); });
    test::SyncDisplay();
    EXPECT_FALSE(IsZoomed(form.Handle()));
    EXPECT_EQ(Text(WindowRect(form)), Text(normal));
    EXPECT_EQ(Text(test::XGeometry("CaptionMax")), Text(normal));
  }
  EXPECT_TRUE(form.Heard(SIZE_MAXIMIZED));
}

TEST_F(GtkDesktop, TheDesktopResizesAndMinimisesASizeableForm) {
  TSizedForm form(nullptr);
  ASSERT_TRUE(ShowSizeable(form, u"DesktopSize"));
  ASSERT_EQ(test::Shell("xdotool windowsize " + test::XWindow("DesktopSize") + " 520 380"), 0);
  test::SettleUntil(20000, [&] { return form.Width() == 520 && form.Height() == 380; });
  test::SyncDisplay();
  EXPECT_EQ(form.Width(), 520);
  EXPECT_EQ(form.Height(), 380);
  EXPECT_EQ(Text(test::XGeometry("DesktopSize")), Text(WindowRect(form)));
  // The screen shows the form repainted at its new size (once the display
  // has drawn what was presented).
  test::TXwd xwd;
  std::string first;
  int mismatches = -1;
  test::SettleUntil(10000, [&] {
    mismatches = test::GrabScreen(xwd) ? test::ScreenMismatches(xwd, form.Handle(), first) : -1;
    return mismatches == 0;
  });
  EXPECT_EQ(mismatches, 0) << first;

  ASSERT_EQ(test::Shell("xdotool windowminimize " + test::XWindow("DesktopSize")), 0);
  test::SettleUntil(20000, [&] { return IsIconic(form.Handle()) != FALSE; });
  EXPECT_TRUE(IsIconic(form.Handle()));
  EXPECT_TRUE(form.Heard(SIZE_MINIMIZED));
  ASSERT_EQ(test::Shell("wmctrl -a DesktopSize"), 0);
  test::SettleUntil(20000, [&] { return !IsIconic(form.Handle()); });
  EXPECT_FALSE(IsIconic(form.Handle()));
  EXPECT_EQ(form.Width(), 520);
}

TEST_F(GtkDesktop, AFixedDialogStaysItsSize) {
  TSizedForm form(nullptr);
  ASSERT_TRUE(ShowSizeable(form, u"FixedDialog", TFormBorderStyle::bsDialog));
  const RECT before = WindowRect(form);
  TPoint box;
  EXPECT_FALSE(FramePoint(form, HTMAXBUTTON, box));
  ASSERT_EQ(test::Shell("wmctrl -r FixedDialog -b add,maximized_vert,maximized_horz"), 0);
  ASSERT_EQ(test::Shell("xdotool windowsize " + test::XWindow("FixedDialog") + " 600 500"), 0);
  // Nothing should happen. The window manager handles requests in the order
  // the server took them, and whatever it does to a window reaches the
  // server before its next request is handled: once a later request has
  // shown its effect, the two above have had theirs, and a sync brings
  // their news to the form.
  ASSERT_EQ(test::Shell("wmctrl -r FixedDialog -b add,above"), 0);
  const std::string window = test::XWindow("FixedDialog");
  EXPECT_TRUE(test::SettleUntil(20000, [&] {
    return test::Output("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos;
  })) << "the window manager never answered a later request";
  test::SyncDisplay();
  EXPECT_FALSE(IsZoomed(form.Handle()));
  EXPECT_EQ(Text(WindowRect(form)), Text(before));
  EXPECT_EQ(Text(test::XGeometry("FixedDialog")), Text(before));
}

// The pixels of the screen inside `r` (screen coordinates), row by row.
std::vector<std::uint32_t> ScreenPart(const test::TXwd& xwd, const RECT& r) {
  std::vector<std::uint32_t> part;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) part.push_back(xwd.At(x, y));
  return part;
}

// Closing the desktop's file chooser over a form shows the form again at
// once: nothing else happens after it (no input, no timer) that could wake
// the program to draw.
TEST_F(GtkDesktop, AClosedFileChooserLeavesNoPictureBehind) {
  TForm form(nullptr);
  form.BorderStyle = TFormBorderStyle::bsSingle;
  form.SetCaption(u"Beneath");
  form.SetBounds(0, 0, Screen().Width(), Screen().Height());
  form.Show();
  // The window manager's answer can take long on a loaded machine.
  ASSERT_TRUE(test::WaitOnScreen(form.Handle(), 60000));
  RECT client;
  GetClientRect(form.Handle(), &client);
  MapWindowPoints(form.Handle(), HWND(), reinterpret_cast<POINT*>(&client), 2);
  test::TXwd xwd;
  std::string first;
  ASSERT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first, 60000)) << first;
  const std::vector<std::uint32_t> before = ScreenPart(xwd, client);

  // Another thread watches the screen: it closes the chooser by its key once
  // it is drawn, then waits for the form's client area to come back and only
  // then wakes this thread.
  std::atomic<bool> drawn{false}, restored{false}, done{false};
  const DWORD loopThread = GetCurrentThreadId();
  std::thread watcher([&] {
    auto until = [&](int ms, auto predicate) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      test::TXwd seen;
      while (std::chrono::steady_clock::now() < end)
        if (test::GrabScreen(seen) && predicate(ScreenPart(seen, client))) return true;
      return false;
    };
    if (test::Shell("xdotool search --sync --onlyvisible --name '^Открыть$' >/dev/null") == 0)
      drawn = until(60000, [&](const std::vector<std::uint32_t>& part) { return part != before; });
    if (drawn) {
      test::Shell("xdotool search --onlyvisible --name '^Открыть$' windowfocus --sync key Escape");
      restored = until(30000, [&](const std::vector<std::uint32_t>& part) { return part == before; });
    }
    done = true;
    PostThreadMessageW(loopThread, WM_NULL, 0, 0);
  });
  TOpenDialog dialog(nullptr);
  dialog.Filter = u"Cells|*.zvk";
  EXPECT_FALSE(dialog.Execute());
  MSG m;
  while (!done && GetMessageW(&m, HWND(), 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  watcher.join();
  ASSERT_TRUE(drawn) << "the chooser never showed over the form";
  EXPECT_TRUE(restored) << "the chooser's picture stayed on the form";
  if (!restored && test::GrabScreen(xwd)) test::WriteScreenShot(xwd, "closed-chooser");
}

}  // namespace
}  // namespace tabrix
