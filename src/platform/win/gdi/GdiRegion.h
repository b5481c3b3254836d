#pragma once
// TRegion: a set of pixels made of non-overlapping rectangles, the value
// behind HRGN objects and the clip and meta regions of device contexts.
//
// Rectangles are half-open ([left, right) x [top, bottom)), kept in y-x
// bands: sorted by top, then left; rectangles of one band share top and
// bottom; touching rectangles of a band are merged. An empty region has no
// rectangle. Coordinates are whatever the owner says (HRGN objects: the
// units the caller used; clip regions: device pixels).

#include <vector>

#include "platform/win/WinTypes.h"

namespace tabrix {

class TRegion {
 public:
  TRegion() = default;
  // A rectangle region; an empty or inverted rectangle gives the empty region
  // (the corners are normalised first, as CreateRectRgn does).
  explicit TRegion(const RECT& rect);
  // The union of `rects` (any order, may overlap).
  static TRegion FromRects(const RECT* rects, std::size_t count);

  bool IsEmpty() const { return FRects.empty(); }
  const std::vector<RECT>& Rects() const { return FRects; }
  // Bounding box; all zero when empty.
  RECT Box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;

  bool Contains(LONG x, LONG y) const;
  // True when any pixel of `rect` is in the region.
  bool Intersects(const RECT& rect) const;
  void Offset(LONG dx, LONG dy);

  // The RGN_AND / RGN_OR / RGN_XOR / RGN_DIFF combination of two regions
  // (RGN_COPY answers `a`).
  static TRegion Combine(const TRegion& a, const TRegion& b, int mode);

  // The region mapped by `xform`. Scaling and translation map each rectangle
  // exactly (rounded to whole units); a rotation or shear maps each rectangle
  // to the bounding box of its image.
  TRegion Transformed(const XFORM& xform) const;

  friend bool operator==(const TRegion& a, const TRegion& b);

 private:
  void Normalize();
  std::vector<RECT> FRects;
};

// Normalises a rectangle so that left <= right and top <= bottom.
RECT NormalizedRect(const RECT& r);
// True when the rectangle holds no pixel.
bool IsRectEmptyStrict(const RECT& r);

}  // namespace tabrix
