#pragma once
// TCairoTarget: a cairo context drawing into the bitmap of a raster target,
// in device pixels (y down), clipped to the target's clip region.
//
// 32-bit BI_RGB bitmaps are drawn in place (bottom-up ones through a
// flipping matrix); other formats are converted to a 32-bit copy of the
// bitmap and written back, pixel by pixel, when the target is destroyed.

#include <vector>

#include "platform/win/gdi/RasterOps.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tabrix {

// True when cairo draws on the bitmap's own pixels: 32-bit BI_RGB rows of
// the stride cairo gives RGB24 surfaces of its width.
bool CairoDrawsInPlace(const TGdiBitmap& bm);
// A context on `surface` (`height` rows) in device pixels, y down: with
// `bottomUp`, memory row 0 is the bottom of the picture. Null when cairo
// fails.
cairo_t* CreateDeviceContextOn(cairo_surface_t* surface, int height, bool bottomUp);

// Intersects the clip of `cr` with the union of `rects` (device pixels);
// no rectangle clips everything.
void ClipCairoTo(cairo_t* cr, const std::vector<RECT>& rects);

class TCairoTarget {
 public:
  explicit TCairoTarget(TRasterTarget& target);
  ~TCairoTarget();
  TCairoTarget(const TCairoTarget&) = delete;
  TCairoTarget& operator=(const TCairoTarget&) = delete;

  // Null when the target has no bitmap or cairo failed.
  cairo_t* Context() const { return FCr; }

 private:
  TRasterTarget& FTarget;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCr = nullptr;
  std::vector<unsigned char> FCopy;  // the 32-bit copy for other formats
};

}  // namespace tabrix
