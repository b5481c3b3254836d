#pragma once
// The extents plain and rich text layouts share: how long a line of a
// layout rectangle may be, and the size a layout call answers.

#include <cstdint>

#include "foundation/TextDrawFlags.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// The room for one line in `rect`: its height for tdfVertical, else its
// width (64-bit, so a rectangle spanning the whole int range does not wrap).
std::int64_t LineExtent(const TRect& rect, TTextDrawFlags flags);

// The size a layout call answers for text `width` along and `height` across
// its lines: exchanged for tdfVertical, each side clamped to the int range.
TSize OrientedExtent(std::int64_t width, std::int64_t height, TTextDrawFlags flags);

// What a layout call answers for an empty text: the extent of "x" in the
// DC's font, one more each way, oriented as above.
TSize EmptyTextExtent(HDC dc, TTextDrawFlags flags);

}  // namespace tabrix
