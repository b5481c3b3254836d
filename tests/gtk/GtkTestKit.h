#pragma once
// What a real-display test needs: a private Xvfb, the back end's loop run
// for a while, a shell command, and the pixels of an xwd screenshot.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
};

}  // namespace tabrix
