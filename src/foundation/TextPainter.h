#pragma once
// The ExtTextOutW calls of one text layout (plain or rich): one place that
// turns the layout flags into ETO_* options and 64-bit layout positions into
// the 32-bit coordinates GDI takes.

#include <cstddef>
#include <cstdint>

#include "foundation/TextDrawFlags.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// With tdfOpaque only the first call of a layout fills the rectangle: a fill
// at every line or run would wipe out what was drawn before it.
class TTextPainter {
 public:
  TTextPainter(HDC dc, const TRect& rect, TTextDrawFlags flags);
  // Draws `count` characters at (x, y); `dx` (may be null) holds their
  // advances. Nothing is drawn for no characters once the fill is done.
  void Out(std::int64_t x, std::int64_t y, const char16_t* text, std::size_t count, const INT* dx);
  HDC DC() const { return FDC; }
  const TRect& Rect() const { return FRect; }

 private:
  HDC FDC;
  TRect FRect;
  UINT FOptions = 0;
  bool FOpaquePending = false;
};

}  // namespace tabrix
