#pragma once
// A small window manager (openbox) on a test's private X server, so that the
// desktop's own moves, resizes, maximising and placement reach the windows
// as they do on a person's desktop; stopped by the destructor, also when a
// test fails.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tabrix::test {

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
        FRunning = true;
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

}  // namespace tabrix::test
