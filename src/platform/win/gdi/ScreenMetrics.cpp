/*
 * Holds one process-wide screen description in a function-local static; setting it copies the
 * whole struct, then raises width, height and pixels per inch to at least 1.
 */
#include "platform/win/gdi/ScreenMetrics.h"

#include <algorithm>

namespace tabrix {

namespace {

TScreenMetrics& Current() {
  static TScreenMetrics metrics;
  return metrics;
}

}  // namespace

void SetScreenMetrics(const TScreenMetrics& metrics) {
  TScreenMetrics& m = Current();
  m = metrics;
  m.Width = std::max(m.Width, 1);
  m.Height = std::max(m.Height, 1);
  m.PixelsPerInch = std::max(m.PixelsPerInch, 1);
}

const TScreenMetrics& ScreenMetrics() { return Current(); }

}  // namespace tabrix
