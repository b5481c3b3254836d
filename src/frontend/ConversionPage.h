#pragma once
// Page geometry and page preparation shared by the document and envelope
// conversions.
//
// The PDF page size comes from the report's print area (the body of the
// virtual sheet in screen pixels) times a factor per side, halves to even.
// The report records every page with the sheet's top-left corner as origin,
// margins, header and footer included, so that size alone can be too small
// for what a page draws: a wide left or top margin, a header or a footer
// would then fall off the page. PageSizeHolding enlarges such a page just
// enough to hold the drawing, with a right (bottom) margin equal to the left
// (top) one; a page that already holds it keeps the print-area size.

#include "frontend/Limits.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

class TMetafile;

struct TPageFactors {
  double Width;
  double Height;
};

// Vector pages: PDF points per print-area pixel, per side.
constexpr TPageFactors kVectorPageFactors{0.78, 0.79};
// Raster pages: bitmap pixels (one pixel is one PDF point) per print-area
// pixel, per side.
constexpr TPageFactors kRasterPageFactors{1.036, 1.076};

struct TPageSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TPageSize&) const = default;
};

// Each side of `bounds` times its factor, to the nearest whole number with
// halves to even; never below 1 nor above kMaxPageSide.
TPageSize PrintAreaPageSize(const TRect& bounds, TPageFactors factors);

// `size`, widened and heightened where `drawn` (the area a page draws, in
// the page's own units, origin the sheet's top-left corner, right and bottom
// exclusive) reaches beyond it, keeping a right (bottom) margin equal to
// the left (top) one. An empty `drawn` changes nothing.
TPageSize PageSizeHolding(TPageSize size, const TRect& drawn);

// The area a page metafile draws in its own pixels (from its header's
// bounds, made exclusive); empty when it draws nothing.
TRect MetafileDrawnArea(HENHMETAFILE metafile);

// The metafile's frame in its own device pixels: drawn into this rectangle,
// every record lands on the pixel it was recorded for. Raster pages are
// drawn so, as the vector replay maps them, so that both place every cell
// alike: a frame that does not start at the origin (it follows what the
// page drew, margins and a picture's overhang included) moves nothing.
// Empty for no readable metafile.
TRect MetafileFrameArea(HENHMETAFILE metafile);

// Makes `metafile` ready to be drawn on a raster page and answers it.
//
// Raster pages draw their text antialiased: every font the page creates is
// switched to ANTIALIASED_QUALITY, also one recorded without antialiasing.
// The page image is shown scaled by every reader, and one-pixel stems
// without grey levels break up there; text a document drew without
// antialiasing for a screen is better served smooth on paper. The metafile
// keeps its sizes; only the quality byte of its font records changes.
TMetafile* PrepareMetafile(TMetafile* metafile);

}  // namespace tabrix
