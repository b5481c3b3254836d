#pragma once
// What a real-display test needs: a private Xvfb, a loop that lets the GTK
// back end and the window system run for a while, and a shell for xdotool
// and xwd.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/vcl/controls/Forms.h"

namespace tabrix {

// A private Xvfb on a display number it picks itself (-displayfd); stopped by
// the destructor, also when a test fails.
class TXvfb {
 public:
  TXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1440x24", "-nolisten", "tcp", "-noreset",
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
  }
  ~TXvfb() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status;
      waitpid(FPid, &status, 0);
    }
  }
  const std::string& Display() const { return FDisplay; }

 private:
  pid_t FPid = -1;
  std::string FDisplay;
};

// The one Xvfb of the test process: GTK opens its display once and keeps
// the connection, so every display test of the process uses the same
// server, stopped when the process ends.
inline TXvfb& SharedXvfb() {
  static TXvfb xvfb;
  return xvfb;
}

// Runs the back end's loop for a while: GTK events in, messages handled.
inline void Settle(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    Application().ProcessMessages();
    WindowBackend().Wait(10);
  }
  Application().ProcessMessages();
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace tabrix
