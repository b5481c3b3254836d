#pragma once
// The screen the window system shows on: its size in device pixels, its
// pixels per inch and the part of it that windows may take (the work area).
// Without a desktop it is the virtual screen: 1920 x 1440 pixels at 96 dpi,
// a task bar of 30 pixels at the bottom. A desktop back end puts its
// monitor's own in place before the first window or DC is made, in device
// pixels and at 96 x the monitor's scale pixels per inch, as the platform
// tells a program that is aware of the monitor's scale; the screen DC's
// caps (LOGPIXELSX/Y, HORZRES, HORZSIZE), the system metrics (SM_CXSCREEN)
// and SPI_GETWORKAREA read it.

#include "platform/win/WinTypes.h"

namespace tabrix {

struct TScreenMetrics {
  int Width = 1920;
  int Height = 1440;
  int PixelsPerInch = 96;
  RECT WorkArea{0, 0, 1920, 1410};
};

// Only while no window exists: a window's geometry is never converted.
void SetScreenMetrics(const TScreenMetrics& metrics);
const TScreenMetrics& ScreenMetrics();

}  // namespace tabrix
