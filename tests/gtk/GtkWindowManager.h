#pragma once
// A small window manager (openbox) on a test's private X server, so that the
// desktop's own moves, resizes, maximising and placement reach the windows
// as they do on a person's desktop; stopped by the destructor, also when a
// test fails. And what the X server says of a top-level window.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win/WinTypes.h"

namespace tabrix::test {

// Whether the window manager on `display` shows a window mapped now: openbox
// names itself (wmctrl) a moment before it manages windows, and a window
// mapped in that moment stays unmapped. A probe window is mapped, and mapped
// again each second, until the window manager shows it (20 s at most).
bool ManagesWindows(const std::string& display);

class TWindowManager {
 public:
  // Starts openbox on `display` and waits until it has taken the screen
  // (wmctrl then names it); Running() tells whether it did.
  explicit TWindowManager(const std::string& display) {
    FPid = fork();
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      setenv("DISPLAY", display.c_str(), 1);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (FPid < 0) return;
    const std::string ask = "DISPLAY=" + display + " wmctrl -m >/dev/null 2>&1";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      int status;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return;
      }
      if (std::system(ask.c_str()) == 0) {
        FRunning = ManagesWindows(display);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~TWindowManager() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status;
      waitpid(FPid, &status, 0);
    }
  }
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;
  bool Running() const { return FRunning; }

 private:
  pid_t FPid = -1;
  bool FRunning = false;
};

// The output of a shell command.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The X window of a top-level by its title, and its frame's geometry as the
// X server has it (empty when no such window shows).
inline std::string XWindow(const std::string& title) {
  std::string id = Output("xdotool search --onlyvisible --name '^" + title + "$' | head -1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

inline RECT XGeometry(const std::string& title) {
  const std::string id = XWindow(title);
  if (id.empty()) return RECT{};
  const std::string info = Output("xwininfo -id " + id);
  auto field = [&](const std::string& name) {
    const std::size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
  };
  const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
  return RECT{x, y, x + field("Width:"), y + field("Height:")};
}

}  // namespace tabrix::test
