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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk/GtkWindowManager.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/StartUp.h"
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

// Gives the keyboard of the X server at `display` the XKB layouts
// `layouts` ("ru,us": Russian first, and active) and `options`
// ("grp:alt_shift_toggle": Alt+Shift switches), as a person's desktop sets
// them; false when setxkbmap failed. Programs already connected read the
// new map when the server announces it.
bool SetKeyboardLayouts(const std::string& display, const std::string& layouts, const std::string& options = "");

// The lowest group in which GTK's keyboard map has the key symbol `keyval`
// (a GDK_KEY_*) on a key without a modifier; -1 when none: a new layout is
// in place once the program's map has it.
int KeyboardGroupOf(unsigned keyval);

// Makes the display `name` GTK's default one when GTK opened another before
// (an earlier test's server, in the same process); false when it cannot be
// opened. GTK opens the first display itself.
bool UseGtkDisplay(const std::string& name);

// A private Xvfb on a display number it picks itself (-displayfd), its
// keyboard with the Russian group (-noreset: the server keeps the map when
// its last client goes), its screen `screen` (Xvfb's WxHxD); stopped by the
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
  pid_t Pid() const { return FPid; }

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

// Runs the loop until `done` holds or `ms` pass; whether it holds. The
// bound is only there for a test that fails: one that passes goes on as soon
// as what it waits for has happened.
template <typename F>
bool SettleUntil(int ms, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Application().ProcessMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    WindowBackend().Wait(10);
  }
}

// Everything the program asked of the display has been carried out by the
// server, and what the server had for the program has been handled.
void SyncDisplay();

// Waits, without reading, until the display's connection holds something
// the server sent the program; whether it came within `ms`.
bool WaitUnreadFromServer(int ms = 20000);

// Whether the X server shows the top-level `window` (it is mapped there),
// and whether its keyboard goes to it. A window without a caption is found
// by its place and size.
bool IsOnScreen(HWND window);
bool HasKeyboard(HWND window);
// The same of a window of the toolkit's own (the file chooser, the print
// dialog), by its title.
bool ToolkitWindowShown(const std::string& title);
bool ToolkitWindowHasKeyboard(const std::string& title);
// Whether the X server has the toolkit's window `title` transient for the
// top-level `owner` (WM_TRANSIENT_FOR, what a window manager reads).
bool ToolkitWindowTransientFor(const std::string& title, HWND owner);

// Run the loop until `window` is on the screen / has the keyboard, at most
// `ms`; then the display is synced. Whether it came.
bool WaitOnScreen(HWND window, int ms = 20000);
bool WaitKeyboard(HWND window, int ms = 20000);

// What a person does on the display, step by step, as the program shows
// it: each step waits until its moment holds (a form is up and has the
// keyboard, a file is written), then acts (xdotool, a screenshot). The
// steps run inside whatever loop the program is in at that moment - a
// modal form's, a menu's, a dialog of the toolkit's - from GLib's main
// context, for the life of the object. A step whose moment does not come
// within `boundMs` of the step before ends the loops that are open (menus,
// the toolkit's dialogs, modal forms), so that a failing test ends, and
// Failure() tells which step it was.
//   TSteps user;
//   user.Then("the preview is up", [&] { return PreviewHasKeyboard(); },
//             [&] { Shell("xdotool key Next"); });
//   report.Preview(u"Sample");
//   EXPECT_EQ(user.Failure(), "");
class TSteps {
 public:
  explicit TSteps(int boundMs = 30000);
  ~TSteps();
  TSteps(const TSteps&) = delete;
  TSteps& operator=(const TSteps&) = delete;
  TSteps& Then(std::string what, std::function<bool()> when, std::function<void()> act);
  // A step that acts as soon as the one before has.
  TSteps& Then(std::string what, std::function<void()> act);
  bool Finished() const;
  // Every step ran, or the script gave up.
  bool Over() const { return Finished() || FGaveUp; }
  // Empty when every step ran; else the step waited for.
  std::string Failure() const;

 private:
  struct TStep;
  void Tick();
  std::vector<std::unique_ptr<TStep>> FSteps;
  std::size_t FNext = 0;
  int FBoundMs;
  std::chrono::steady_clock::time_point FSince;
  unsigned FSource = 0;
  bool FBusy = false;
  bool FGaveUp = false;
};

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

// A program started with one argument, on the process's display; ended by
// the destructor, also when a test fails.
class TProgram {
 public:
  TProgram(const std::string& path, const std::string& argument) {
    FPid = fork();
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl(path.c_str(), path.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TProgram() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status;
      waitpid(FPid, &status, 0);
    }
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  bool Started() const { return FPid > 0; }
  // Whether it has not ended yet (it is not reaped before the destructor).
  bool Running() const {
    siginfo_t info{};
    return FPid > 0 && waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

 private:
  pid_t FPid = -1;
};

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
// end (with `inputMethod`, when given, as its input method context) into
// `parts`; false when GTK cannot open the display. The test ends `parts`
// before the server stops.
inline bool InstallGtkBackendOn(const TXvfb& xvfb, std::optional<TInstall>& parts,
                                GtkIMContext* inputMethod = nullptr) {
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  // The toolkit's settings (the file chooser's) stay in the process, out
  // of the user's, which parallel tests would share.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  if (!UseGtkDisplay(xvfb.Display())) return false;
  auto backend = CreateGtkBackend(inputMethod);
  if (!backend) return false;
  TProcessParts made;
  made.Desktop = std::move(backend);
  parts.emplace(std::move(made));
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

// A new private Xvfb, kept until the process ends. GTK keeps every display
// it opened connected for the life of the process: were the server behind
// one stopped while the process goes on, the next turn of a main loop would
// read the hang-up, and GDK ends the process on it (exit code 1: a second
// display test in the same process never reported). ctest runs each test
// in a process of its own, with its own server.
inline TXvfb& NewProcessXvfb(const std::string& screen = "1920x1440x24") {
  static std::vector<std::unique_ptr<TXvfb>> servers;
  servers.push_back(std::make_unique<TXvfb>(screen));
  return *servers.back();
}

// A private Xvfb with the GTK back end installed on it for the length of a
// scope; GTK lets go of the windows, also when an assertion ends the test
// early. A test skips when the server cannot start here and fails when it
// started but is not ready:
//   TGtkDisplay display;
//   if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
//   ASSERT_EQ(display.Failure(), "");
class TGtkDisplay {
 public:
  // `screen`: Xvfb's WxHxD. `inputMethod` (owned from then on): the GTK
  // back end's input method context; null takes the desktop's own.
  explicit TGtkDisplay(const std::string& screen = "1920x1440x24", GtkIMContext* inputMethod = nullptr)
      : FXvfb(NewProcessXvfb(screen)),
        FInstalled(Started() && FXvfb.RussianKeys() && InstallGtkBackendOn(FXvfb, FParts, inputMethod)) {}
  ~TGtkDisplay() {
    if (!FInstalled) return;
    Settle(100);
    FParts.reset();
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
  const std::string& Display() const { return FXvfb.Display(); }
  pid_t ServerPid() const { return FXvfb.Pid(); }

 private:
  TXvfb& FXvfb;
  std::optional<TInstall> FParts;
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

// Runs the loop until the screen shows the surface of the top-level
// `window` pixel for pixel, at most `ms` (the display draws what was
// presented in its own time); whether it does. `xwd` keeps the last
// picture, `first` the first pixel that differs in it.
inline bool WaitScreenShows(HWND window, TXwd& xwd, std::string& first, int ms = 20000) {
  int mismatches = -1;
  SettleUntil(ms, [&] {
    SyncDisplay();
    mismatches = GrabScreen(xwd) ? ScreenMismatches(xwd, window, first) : -1;
    return mismatches == 0;
  });
  return mismatches == 0;
}

// Shows `form` and runs the loop until the server shows it and gives it the
// keyboard.
inline ::testing::AssertionResult ShowOnScreen(TCustomForm& form, int ms = 20000) {
  form.Show();
  if (!WaitOnScreen(form.Handle(), ms)) return ::testing::AssertionFailure() << "the form never came on the screen";
  if (!WaitKeyboard(form.Handle(), ms)) return ::testing::AssertionFailure() << "the form never got the keyboard";
  return ::testing::AssertionSuccess();
}

// The modal form of type T that is active and has the keyboard, or null.
template <typename T>
T* ActiveWithKeyboard() {
  auto* form = dynamic_cast<T*>(Screen().ActiveForm());
  return form && HasKeyboard(form->Handle()) ? form : nullptr;
}

// The queue's file is whole when the PDF's end mark is near its end (the
// printer's job language closes it).
inline bool PrintJobDone(const std::filesystem::path& printed) {
  std::ifstream in(printed, std::ios::binary);
  if (!in.seekg(-256, std::ios::end)) return false;
  const std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return tail.find("%%EOF") != std::string::npos;
}

// The fixture of a real-display test: the process's Xvfb with the GTK back
// end on it for the test's length, and a window manager on it when the test
// starts one. Suites name it as their own:
//   using GtkEdit = test::TDisplayTest;
class TDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FDisplay.Started()) GTEST_SKIP() << "Xvfb could not start here";
    ASSERT_EQ(FDisplay.Failure(), "");
  }
  void TearDown() override { FManager.reset(); }
  // Starts openbox on the display, stopped after the test; false when it
  // cannot start here.
  bool StartWindowManager() {
    FManager = std::make_unique<TWindowManager>(FDisplay.Display());
    return FManager->Running();
  }

  TGtkDisplay FDisplay;
  std::unique_ptr<TWindowManager> FManager;
};

}  // namespace tabrix::test
