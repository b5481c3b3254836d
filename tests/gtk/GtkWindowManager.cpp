/*
 * Asks an X display whether its window manager now shows windows: a 16-pixel probe window is
 * mapped, mapped again each second, and polled every 20 ms until it is viewable or 20 s pass.
 */
#include "GtkWindowManager.h"

#include <X11/Xlib.h>

namespace tabrix::test {

bool ManagesWindows(const std::string& display) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 16, 16, 0, 0, 0);
  bool shown = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!shown && std::chrono::steady_clock::now() < end) {
    // Mapping again each round covers a map sent before the window manager took over, which would
    // otherwise stay unmapped.
    XMapWindow(x, probe);
    XSync(x, False);
    const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!shown && std::chrono::steady_clock::now() < again) {
      XWindowAttributes a;
      shown = XGetWindowAttributes(x, probe, &a) && a.map_state == IsViewable;
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  XDestroyWindow(x, probe);
  XCloseDisplay(x);
  return shown;
}

}  // namespace tabrix::test
