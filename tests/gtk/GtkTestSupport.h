#pragma once
// What the real-display tests share: a private Xvfb with the GTK back end
// on it, running the back end's loop for a while, shell commands (xdotool,
// xwd), screenshots and the pixels of an XWD picture.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/window/WinUser.h"
#include "platform/win/window/WindowBackend.h"
#include "support/PngShot.h"

namespace tabrix::test {

// Gives the keyboard of the X server at `display` a second group with the
// Russian letters on the keys of the Russian layout, as a keyboard with a
// Latin and a Russian layout has. xdotool then types a Russian letter on
// its own key with the second group chosen for that key press: the group
// travels in the key event, so a display program reads the letter however
// late it gets to the event. (With one group xdotool would map each letter
// onto a spare key for a moment, and a program that reads the key after
// the mapping went back would read another letter or none.) False when a
// letter found no key or the server could not be reached.
bool AddRussianKeyboardGroup(const std::string& display);

// A private Xvfb on a display number it picks itself (-displayfd), its
// keyboard with the Russian group (-noreset: the server keeps the map when
// its last client goes), its screen `screen` (WxHxDEPTH); stopped by the
// destructor, also when a test fails.
class TXvfb {
 public:
  explicit TXvfb(const std::string& screen = "1920x1440x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (FPid < 0) {
      close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) FDisplay = ":" + number;
    FRussianKeys = !FDisplay.empty() && AddRussianKeyboardGroup(FDisplay);
  }
  ~TXvfb() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status;
      waitpid(FPid, &status, 0);
    }
  }
  const std::string& Display() const { return FDisplay; }
  bool RussianKeys() const { return FRussianKeys; }

 private:
  pid_t FPid = -1;
  std::string FDisplay;
  bool FRussianKeys = false;
};

// Runs the back end's loop for a while: GTK events in, messages handled.
inline void Settle(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    Application().ProcessMessages();
    WindowBackend().Wait(10);
  }
  Application().ProcessMessages();
}

// Runs the loop until `done` holds or `ms` pass.
template <typename F>
void SettleUntil(int ms, F done) {
  for (int waited = 0; waited < ms && !done(); waited += 100) Settle(100);
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

// A screen point as xdotool takes it: "x y"; the mouse moved there; a click
// of `button` there.
inline std::string At(const TPoint& p) { return std::to_string(p.X) + " " + std::to_string(p.Y); }
inline std::string Move(const TPoint& p) { return "mousemove " + At(p); }
inline int Click(const TPoint& p, int button = 1) {
  return Shell("xdotool " + Move(p) + " click " + std::to_string(button));
}

// The pixels of an XWD file (ZPixmap, 24 or 32 bits per pixel) as 0x00RRGGBB.
struct TXwd {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto card = [&](std::size_t i) -> std::uint32_t {
      if (i * 4 + 4 > b.size()) return 0;
      const unsigned char* p = b.data() + i * 4;
      return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    const std::uint32_t headerSize = card(0), format = card(2), byteOrder = card(7), bpp = card(11),
                        bytesPerLine = card(12), redMask = card(14), greenMask = card(15), blueMask = card(16),
                        colors = card(19);
    Width = static_cast<int>(card(4));
    Height = static_cast<int>(card(5));
    if (format != 2 || (bpp != 32 && bpp != 24) || Width <= 0 || Height <= 0) return false;
    const std::size_t start = headerSize + static_cast<std::size_t>(colors) * 12;
    if (start + static_cast<std::size_t>(bytesPerLine) * Height > b.size()) return false;
    auto shiftOf = [](std::uint32_t mask) {
      int s = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++s;
      return s;
    };
    Pixels.resize(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const unsigned char* p = b.data() + start + static_cast<std::size_t>(y) * bytesPerLine + x * (bpp / 8);
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < bpp / 8; ++k)
          v |= std::uint32_t(p[k]) << (byteOrder == 0 ? 8 * k : 8 * (bpp / 8 - 1 - k));
        const std::uint32_t r = (v & redMask) >> shiftOf(redMask), g = (v & greenMask) >> shiftOf(greenMask),
                            bl = (v & blueMask) >> shiftOf(blueMask);
        Pixels[static_cast<std::size_t>(y) * Width + x] = (r << 16) | (g << 8) | bl;
      }
    return true;
  }
  // The pixel at (x, y); 0xFFFFFFFF, no colour, outside the picture.
  std::uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height ? Pixels[static_cast<std::size_t>(y) * Width + x] : 0xFFFFFFFFu;
  }
};

// The whole screen of the current display as an XWD picture.
inline bool GrabScreen(TXwd& xwd) {
  const std::string shot = ::testing::TempDir() + "/tabrix-gtk-" + std::to_string(getpid()) + ".xwd";
  if (Shell("xwd -root -silent -out " + shot) != 0) return false;
  const bool read = xwd.Read(shot);
  std::remove(shot.c_str());
  return read;
}

// The whole screen as the PNG `name`; its path, empty when not written.
inline std::string WriteScreenShot(const TXwd& xwd, const std::string& name) {
  return WriteScreenshot(name, xwd.Width, xwd.Height, [&](int x, int y) { return xwd.At(x, y); });
}

// What the screen shows of the top-level `window`, as the PNG `name`.
inline std::string WriteWindowShot(const TXwd& xwd, HWND window, const std::string& name) {
  RECT wr;
  GetWindowRect(window, &wr);
  return WriteScreenshot(name, wr.right - wr.left, wr.bottom - wr.top,
                         [&](int x, int y) { return xwd.At(wr.left + x, wr.top + y); });
}

// Pure red pixels of the screen inside `r`, in client coordinates of
// `window`: a spelling underline.
inline int RedPixels(const TXwd& xwd, TWinControl* window, const TRect& r) {
  int red = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TPoint s = window->ClientToScreen(TPoint(x, y));
      red += xwd.At(s.X, s.Y) == 0xFF0000 ? 1 : 0;
    }
  return red;
}

// Points the process at `xvfb` (X11, no Wayland) and installs the GTK back
// end; false when GTK cannot open the display. The test ends with
// CloseGtkBackend before the server stops.
inline bool InstallGtkBackendOn(const TXvfb& xvfb) {
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  auto backend = CreateGtkBackend();
  if (!backend) return false;
  SetWindowBackend(std::move(backend));
  return true;
}

// `form` as the display tests show theirs: a single border, `caption`, at
// (left, top) of the screen, `width` x `height`.
inline void SetUpForm(TForm& form, const char16_t* caption, int left, int top, int width, int height) {
  form.BorderStyle = TFormBorderStyle::bsSingle;
  form.SetCaption(caption);
  form.SetBounds(left, top, width, height);
}

// A new control of type T owned by `parent` and placed on it at (left,
// top) of its client area, `width` x `height`.
template <typename T, typename TParent>
T* PlaceControl(TParent& parent, int left, int top, int width, int height) {
  auto* control = new T(&parent);
  control->SetBounds(left, top, width, height);
  control->SetParent(&parent);
  return control;
}

// A private Xvfb with the GTK back end installed on it for the length of a
// scope; GTK lets go of the display before the server stops, also when an
// assertion ends the test early. A test skips when the server cannot start
// here and fails when it started but is not ready:
//   TGtkDisplay display;
//   if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
//   ASSERT_EQ(display.Failure(), "");
class TGtkDisplay {
 public:
  explicit TGtkDisplay(const std::string& screen = "1920x1440x24")
      : FXvfb(screen), FInstalled(Started() && FXvfb.RussianKeys() && InstallGtkBackendOn(FXvfb)) {}
  ~TGtkDisplay() {
    if (!FInstalled) return;
    Settle(100);
    CloseGtkBackend();
  }
  TGtkDisplay(const TGtkDisplay&) = delete;
  TGtkDisplay& operator=(const TGtkDisplay&) = delete;
  bool Started() const { return !FXvfb.Display().empty(); }
  // Empty when the back end is installed; else what went wrong.
  std::string Failure() const {
    if (FInstalled) return "";
    if (!Started()) return "Xvfb could not start";
    if (!FXvfb.RussianKeys()) return "the keyboard of " + FXvfb.Display() + " got no Russian group";
    return "GTK could not open " + FXvfb.Display();
  }

 private:
  TXvfb FXvfb;
  bool FInstalled;
};

// Pixels where the screen differs from the composed surface of the
// top-level `window`; `first` describes the first of them.
inline int ScreenMismatches(const TXwd& xwd, HWND window, std::string& first) {
  const TGdiBitmap* surface = WindowSurface(window);
  if (!surface) return -1;
  RECT wr;
  GetWindowRect(window, &wr);
  int mismatches = 0;
  for (int y = 0; y < surface->Height(); ++y)
    for (int x = 0; x < surface->Width(); ++x) {
      const COLORREF c = surface->GetPixelColor(x, y);
      const std::uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      const std::uint32_t seen = xwd.At(wr.left + x, wr.top + y);
      if (seen != expected && mismatches++ == 0)
        first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(seen) + " for " +
                std::to_string(expected);
    }
  return mismatches;
}

}  // namespace tabrix::test
