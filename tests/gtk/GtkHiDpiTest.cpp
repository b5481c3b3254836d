// The cell editor's form on a monitor scaled by 2 (GDK_SCALE=2, a 1280 x
// 1024 screen under openbox): the window system learns the scale as 192
// pixels per inch and a screen of 1280 x 1024 device pixels, the 900 x 640
// form takes 900 x 640 of them and fits the screen, what the screen shows is
// the composed surface pixel for pixel (glyph stems one device pixel wide,
// as at a scale of 1, not doubled), and a click lands on the cell under the
// pointer. The editor program itself shows the same picture.
//
// Screenshots go to gtk-artifacts/hidpi under the build folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "foundation/FontRecord.h"
#include "foundation/TextSettings.h"
#include "gtk/GtkTestSupport.h"
#include "gtk/GtkWindowManager.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::TXwd;

const fs::path kArtifacts = fs::path(TABRIX_BINARY_DIR) / "gtk-artifacts" / "hidpi";

// GDK_SCALE for the length of a test: GTK reads it when the display opens.
struct TGdkScale {
  explicit TGdkScale(const char* scale) { setenv("GDK_SCALE", scale, 1); }
  ~TGdkScale() { unsetenv("GDK_SCALE"); }
};

// The text layer's settings, read for the screen the back end found, and
// the control's shared resources, as the editor starts them; taken down
// before the display closes.
struct TModules {
  ~TModules() { PrintSettings = TPrintSettings{}; }
  const TTextLayer TextLayer;
  const TControlModule ControlModule;
};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// Dark stretches of rows inside the window's rectangle of the screen, and
// how many of them are one pixel wide: glyph stems drawn at the screen's
// resolution have them, an enlarged picture has none (every picture pixel
// covers two screen pixels in a row, however it is filtered).
struct TStems {
  int Runs = 0;
  int Single = 0;
};

TStems DarkRuns(const TXwd& xwd, const RECT& r) {
  TStems stems;
  auto dark = [&](int x, int y) {
    const std::uint32_t c = xwd.At(x, y);
    if (c == 0xFFFFFFFFu) return false;
    return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 100;
  };
  for (int y = r.top; y < r.bottom; ++y) {
    int run = 0;
    for (int x = r.left; x <= r.right; ++x) {
      if (x < r.right && dark(x, y)) {
        ++run;
        continue;
      }
      if (run > 0) {
        ++stems.Runs;
        stems.Single += run == 1 ? 1 : 0;
      }
      run = 0;
    }
  }
  return stems;
}

// Runs the back end's loop until `done` holds or `ms` of the clock pass
// (the screen grabs `done` makes take time of their own).
template <typename F>
void WaitFor(int ms, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) test::Settle(100);
}

// Pixels where the picture of the window at `b` in `second` differs from
// the window at `a` in `first` (-1 when the sizes differ); `where`
// describes the first of them.
int SameWindow(const TXwd& first, const RECT& a, const TXwd& second, const RECT& b, std::string& where) {
  if (a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top) return -1;
  int differ = 0;
  for (int y = 0; y < a.bottom - a.top; ++y)
    for (int x = 0; x < a.right - a.left; ++x)
      if (first.At(a.left + x, a.top + y) != second.At(b.left + x, b.top + y) && differ++ == 0)
        where = std::to_string(x) + "," + std::to_string(y);
  return differ;
}

// The first cell whose text is `text`, in pre-order.
TCell* FindCell(TCell* cell, const UnicodeString& text) {
  if (cell->GetText() == text) return cell;
  for (TCell* child = cell->FirstCell(); child; child = child->NextCell())
    if (TCell* found = FindCell(child, text)) return found;
  return nullptr;
}

TEST(GtkHiDpi, ScaledMonitorShowsTheEditorWholeAndSharp) {
  const fs::path sample = fs::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!fs::exists(sample)) GTEST_SKIP() << "no " << sample;
  const TGdkScale scale("2");
  test::TGtkDisplay display("1280x1024x24");
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  test::TWindowManager manager(std::getenv("DISPLAY"));
  if (!manager.Running()) GTEST_SKIP() << "openbox could not start here";
  fs::remove_all(kArtifacts);
  setenv("TABRIX_SCREENSHOTS", kArtifacts.c_str(), 1);

  // The monitor as the program sees it: its device pixels, 96 per inch for
  // each step of scale.
  {
    SCOPED_TRACE("screen");
    EXPECT_EQ(Screen().PixelsPerInch(), 192);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(work.left >= 0 && work.top >= 0 && work.right <= 1280 && work.bottom <= 1024) << Text(work);
  }

  const TModules modules;
  TXwd xwd;
  // The form's picture as the screen showed it before the click.
  TXwd shown;
  RECT shownAt{};
  {
    TCellEditorForm form(nullptr);
    form.OpenFile(Utf8ToUtf16(sample.string()));
    form.Show();
    form.Control()->SetFocus();
    const std::string title = Utf16ToUtf8(GetWindowTextString(form.Handle()));
    std::string first;
    int mismatches = -1;
    WaitFor(30000, [&] {
      if (test::XGeometry(title).right == 0 || !test::GrabScreen(xwd)) return false;
      mismatches = test::ScreenMismatches(xwd, form.Handle(), first);
      return mismatches == 0;
    });
    ASSERT_TRUE(test::GrabScreen(xwd));
    const std::string shot = test::WriteScreenShot(xwd, "scaled-screen");
    RECT window;
    GetWindowRect(form.Handle(), &window);

    // The form keeps its size in device pixels and lies wholly on the
    // screen, close box and scroll bars included.
    {
      SCOPED_TRACE("fits");
      EXPECT_EQ(window.right - window.left, 900);
      EXPECT_EQ(window.bottom - window.top, 640);
      const RECT x = test::XGeometry(title);
      EXPECT_EQ(Text(x), Text(window)) << "the X window against the window system's";
      EXPECT_TRUE(x.left >= 0 && x.top >= 0 && x.right <= 1280 && x.bottom <= 1024) << Text(x) << " " << shot;
    }

    // The screen shows the surface one pixel for one, so the text is as
    // sharp as at a scale of 1.
    {
      SCOPED_TRACE("sharp");
      EXPECT_EQ(mismatches, 0) << first << " " << shot;
      const TStems stems = DarkRuns(xwd, window);
      EXPECT_GT(stems.Runs, 1000) << shot;
      EXPECT_GT(stems.Single * 2, stems.Runs) << stems.Single << " of " << stems.Runs << " one pixel wide " << shot;
    }

    shown = xwd;
    shownAt = window;

    TCellControl* control = form.Control();
    TCell* cell = FindCell(control->Root(), u"от 13.12.2026");
    ASSERT_NE(cell, nullptr);

    // The document's text keeps the pixel size its layout has, the size it
    // has at 96 pixels per inch.
    {
      SCOPED_TRACE("document font");
      const HDC screen = GetDC(nullptr);
      LOGFONTW lf;
      FontToLogFont(lf, *cell->Font(), screen);
      ReleaseDC(nullptr, screen);
      EXPECT_EQ(lf.lfHeight, -MulDiv(cell->Font()->Size(), 96, 72));
    }

    // The pointer's place reaches the window system in device pixels.
    {
      SCOPED_TRACE("click");
      const TRect b = cell->Bounds();
      const TPoint at = control->ClientToScreen(TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
      ASSERT_EQ(test::Click(at), 0);
      test::SettleUntil(3000, [&] { return control->StoredSelectedCell() == cell; });
      EXPECT_EQ(control->StoredSelectedCell(), cell) << "clicked at " << test::At(at);
    }
  }

  // The editor program on the same screen shows the same picture: it reads
  // the text layer's settings for the screen its back end found.
  {
    SCOPED_TRACE("program");
    const fs::path program = fs::path(TABRIX_BINARY_DIR) / "examples" / "cell-editor";
    ASSERT_TRUE(fs::exists(program)) << program;
    // The form of this process is gone from the screen first.
    WaitFor(10000, [] { return test::XGeometry("sample.zvk").right == 0; });
    ASSERT_EQ(test::XGeometry("sample.zvk").right, 0);
    const test::TProgram editor(program.string(), sample.string());
    ASSERT_TRUE(editor.Started());
    RECT at{};
    std::string first;
    int mismatches = -1;
    WaitFor(30000, [&] {
      at = test::XGeometry("sample.zvk");
      if (at.right == 0 || !test::GrabScreen(xwd)) return false;
      mismatches = SameWindow(shown, shownAt, xwd, at, first);
      return mismatches == 0;
    });
    const std::string shot = test::WriteScreenShot(xwd, "scaled-program");
    EXPECT_EQ(Text(at), Text(RECT{at.left, at.top, at.left + 900, at.top + 640})) << shot;
    EXPECT_EQ(mismatches, 0) << first << " " << shot;
  }
}

}  // namespace
}  // namespace tabrix
