/*
 * Computes the room for a line and the size a text layout answers, exchanging width and height for
 * vertical text.
 */
#include "foundation/TextExtent.h"

#include "platform/base/Numeric.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

std::int64_t LineExtent(const TRect& rect, TTextDrawFlags flags) {
  // Widened before subtracting: Right 2147483647 minus Left -2147483648 gives 4294967295 rather
  // than wrapping.
  return (flags & tdfVertical) ? static_cast<std::int64_t>(rect.Bottom) - rect.Top
                               : static_cast<std::int64_t>(rect.Right) - rect.Left;
}

TSize OrientedExtent(std::int64_t width, std::int64_t height, TTextDrawFlags flags) {
  return (flags & tdfVertical) ? TSize(ClampInt64ToInt32(height), ClampInt64ToInt32(width))
                               : TSize(ClampInt64ToInt32(width), ClampInt64ToInt32(height));
}

TSize EmptyTextExtent(HDC dc, TTextDrawFlags flags) {
  SIZE size{};
  GetTextExtentPointW(dc, u"x", 1, &size);
  // An "x" measured at 7 by 16 answers 8 by 17, or 17 by 8 for vertical text.
  return OrientedExtent(static_cast<std::int64_t>(size.cx) + 1, static_cast<std::int64_t>(size.cy) + 1, flags);
}

}  // namespace tabrix
