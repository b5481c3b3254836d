#pragma once
// Plain text layout: one font, wrapped into lines inside a rectangle,
// aligned, justified, turned by 0, 90, 180 or 270 degrees, drawn with
// ExtTextOutW (or only measured).
//
// Characters are measured one at a time with the platform's extents, so a
// line breaks exactly where the screen breaks it; the print twin lays the
// text out with the character widths of the design DC times the print scale
// and draws into another DC, passing the resulting advances. The font, text
// colour and background mode are whatever the caller selected into the DCs;
// nothing here selects anything. Lines are drawn from their reference point
// with the DC's text alignment as the caller left it (top-left).

#include <cstdint>
#include <vector>

#include "foundation/TextDrawFlags.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// One laid-out line.
struct TTextLine {
  std::int32_t Start = 0;   // 1-based index of its first character
  std::int32_t Count = 0;   // characters, without the line end
  std::int32_t Width = 0;   // pixels along the text direction
  std::int32_t Height = 0;  // tallest character of the line
  bool Justify = false;     // draw justified (a wrapped line of alHorzWidth text)
};

// The result of laying a text out (what drawing uses).
struct TTextLayout {
  UnicodeString Text;         // the text with its tabs turned into spaces
  std::vector<INT> Advances;  // one per character of Text
  std::vector<TTextLine> Lines;
  std::int32_t LineHeight = 0;  // H: every line is spaced by it
  bool HadTab = false;          // tabs force the advances on drawing
};

// Lays `text` out for a line extent of `lineExtent` pixels with the font
// selected in `dc` (GetTextExtentPointW per character).
TTextLayout LayoutText(HDC dc, std::int64_t lineExtent, const UnicodeString& text, THorzAlignment horz);

// Lays out and draws `text` in `rect` of `dc`; answers the extent of the
// laid-out text (largest line width + 1, H x lines + 1; exchanged with
// tdfVertical), with tdfMeasureOnly too. An empty text answers the extent
// of "x" + 1 and draws nothing.
TSize DrawTextRect(HDC dc, const TRect& rect, const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz,
                   TVertAlignment vert);
// Print twin: laid out in `measureDC` times the scales, drawn in `dc`;
// `rect` is in dc's coordinates.
TSize DrawTextRectScaled(HDC measureDC, HDC dc, const TRect& rect, double scaleX, double scaleY,
                         const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz, TVertAlignment vert);

}  // namespace tabrix
