/*
 * Wraps the ExtTextOutW calls of one layout: the constructor turns tdfClip into ETO_CLIPPED and
 * arms a single fill, and each Out draws with the same rectangle, adding ETO_OPAQUE only on the
 * first call.
 */
#include "foundation/TextPainter.h"

#include "platform/win/gdi/Gdi.h"

namespace tabrix {

TTextPainter::TTextPainter(HDC dc, const TRect& rect, TTextDrawFlags flags) : FDC(dc), FRect(rect) {
  if (flags & tdfClip) FOptions |= ETO_CLIPPED;
  FOpaquePending = (flags & tdfOpaque) != 0;
}

void TTextPainter::Out(std::int64_t x, std::int64_t y, const char16_t* text, std::size_t count, const INT* dx) {
  if (count == 0 && !FOpaquePending) return;
  const UINT options = FOptions | (FOpaquePending ? ETO_OPAQUE : 0);
  FOpaquePending = false;
  const RECT rect = FRect;
  // Count and coordinates are clamped to 32 bits, the range ExtTextOutW takes.
  const auto n = static_cast<UINT>(ClampInt64ToInt32(static_cast<std::int64_t>(count)));
  ExtTextOutW(FDC, ClampInt64ToInt32(x), ClampInt64ToInt32(y), options, &rect, text, n, dx);
}

}  // namespace tabrix
