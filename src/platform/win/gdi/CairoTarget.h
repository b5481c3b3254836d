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
