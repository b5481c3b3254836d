/*
 * Implements region arithmetic on banded rectangle lists. Operations that change the shape collect
 * the top and bottom edges of their inputs, ask for the x spans inside each band between
 * consecutive edges, and let BuildBands turn those spans into rectangles, merging a band into the
 * one above when both have the same spans. Normalize does this for one rectangle list, Combine for
 * two with a set operation per span, and RGN_AND first tries shortcuts for single rectangles.
 * Contains and the raster code rely on the result being sorted by top.
 */
#include "platform/win/gdi/GdiRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/base/Numeric.h"

namespace tabrix {

namespace {

using TSpan = std::pair<LONG, LONG>;  // [first, second)
using TSpans = std::vector<TSpan>;

// The x spans of the rectangles that cover the band [y0, y1). Bands are cut
// at every rectangle edge, so a rectangle covers a band wholly or not at all.
TSpans SpansInBand(const std::vector<RECT>& rects, LONG y0, LONG y1) {
  TSpans spans;
  for (const RECT& r : rects) {
    if (r.top <= y0 && r.bottom >= y1) spans.emplace_back(r.left, r.right);
  }
  std::sort(spans.begin(), spans.end());
  TSpans merged;
  for (const TSpan& s : spans) {
    // Touching spans merge as well as overlapping ones: [0, 5) and [5, 9) become [0, 9), so
    // rectangles within a band never touch.
    if (!merged.empty() && s.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, s.second);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

bool Encloses(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Inside(const TSpans& spans, LONG x) {
  for (const TSpan& s : spans) {
    if (x >= s.first && x < s.second) return true;
  }
  return false;
}

bool Apply(bool a, bool b, int mode) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    // Any other mode keeps a's membership, so the result is a itself.
    default: return a;
  }
}

TSpans CombineSpans(const TSpans& a, const TSpans& b, int mode) {
  std::vector<LONG> xs;
  for (const TSpan& s : a) {
    xs.push_back(s.first);
    xs.push_back(s.second);
  }
  for (const TSpan& s : b) {
    xs.push_back(s.first);
    xs.push_back(s.second);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  TSpans out;
  // Each interval between neighbouring distinct edges lies wholly inside or outside every span, so
  // testing its left end decides it. Example: a = [0, 10), b = [5, 15) with RGN_XOR gives edges 0,
  // 5, 10, 15 and keeps [0, 5) and [10, 15).
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    if (!Apply(Inside(a, xs[i]), Inside(b, xs[i]), mode)) continue;
    // Kept intervals that touch are joined here, so the output needs no separate merge.
    if (!out.empty() && out.back().second == xs[i]) {
      out.back().second = xs[i + 1];
    } else {
      out.emplace_back(xs[i], xs[i + 1]);
    }
  }
  return out;
}

// Builds banded rectangles from a span function over the y edges.
template <class F>
std::vector<RECT> BuildBands(std::vector<LONG> ys, F spansOf) {
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  // prevStart and prevCount mark the rectangles of the last band written; a count of zero means
  // there is nothing to coalesce with.
  std::size_t prevStart = 0, prevCount = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const LONG y0 = ys[i], y1 = ys[i + 1];
    TSpans spans = spansOf(y0, y1);
    if (spans.empty()) {
      // A gap band resets the count, so the band after it starts afresh even when its spans match.
      prevCount = 0;
      continue;
    }
    // Coalesce with the band above when it touches and has the same spans.
    bool same = prevCount == spans.size() && out[prevStart].bottom == y0;
    for (std::size_t k = 0; same && k < spans.size(); ++k) {
      same = out[prevStart + k].left == spans[k].first && out[prevStart + k].right == spans[k].second;
    }
    if (same) {
      // Extending the bottoms to y1 keeps the next band's bottom == y0 test true for a run of
      // equal bands.
      for (std::size_t k = 0; k < spans.size(); ++k) out[prevStart + k].bottom = y1;
      continue;
    }
    prevStart = out.size();
    prevCount = spans.size();
    for (const TSpan& s : spans) out.push_back(RECT{s.first, y0, s.second, y1});
  }
  return out;
}

}  // namespace

RECT NormalizedRect(const RECT& r) {
  RECT n = r;
  if (n.left > n.right) std::swap(n.left, n.right);
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return n;
}

bool IsRectEmptyStrict(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

TRegion::TRegion(const RECT& rect) {
  const RECT n = NormalizedRect(rect);
  if (!IsRectEmptyStrict(n)) FRects.push_back(n);
}

TRegion TRegion::FromRects(const RECT* rects, std::size_t count) {
  TRegion region;
  for (std::size_t i = 0; i < count; ++i) {
    const RECT n = NormalizedRect(rects[i]);
    if (!IsRectEmptyStrict(n)) region.FRects.push_back(n);
  }
  region.Normalize();
  return region;
}

void TRegion::Normalize() {
  // Zero or one rectangle is already in band form.
  if (FRects.size() <= 1) return;
  std::vector<LONG> ys;
  for (const RECT& r : FRects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  const std::vector<RECT> source = FRects;
  FRects = BuildBands(std::move(ys), [&](LONG y0, LONG y1) { return SpansInBand(source, y0, y1); });
}

RECT TRegion::Box() const {
  if (FRects.empty()) return RECT{};
  RECT box = FRects.front();
  for (const RECT& r : FRects) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

int TRegion::Complexity() const {
  if (FRects.empty()) return NULLREGION;
  return FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegion::Contains(LONG x, LONG y) const {
  for (const RECT& r : FRects) {
    if (y < r.top) break;  // bands are sorted by top
    if (x >= r.left && x < r.right && y < r.bottom) return true;
  }
  return false;
}

bool TRegion::Intersects(const RECT& rect) const {
  const RECT n = NormalizedRect(rect);
  for (const RECT& r : FRects) {
    // Half-open overlap on both axes; an empty normalised rect has left == right or top == bottom
    // and so meets nothing.
    if (r.left < n.right && n.left < r.right && r.top < n.bottom && n.top < r.bottom) return true;
  }
  return false;
}

void TRegion::Offset(LONG dx, LONG dy) {
  for (RECT& r : FRects) {
    r.left = SatAdd(r.left, dx);
    r.right = SatAdd(r.right, dx);
    r.top = SatAdd(r.top, dy);
    r.bottom = SatAdd(r.bottom, dy);
  }
  // Rectangles squeezed against the limits may have become empty.
  std::vector<RECT> kept;
  for (const RECT& r : FRects) {
    if (!IsRectEmptyStrict(r)) kept.push_back(r);
  }
  FRects.swap(kept);
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  if (mode == RGN_COPY) return a;
  // Every drawing call meets its clip with the device's bounds and what it
  // paints with that clip, nearly always rectangles or a region inside a
  // rectangle: those answers need no bands.
  if (mode == RGN_AND) {
    if (a.IsEmpty() || b.IsEmpty()) return TRegion();
    if (a.FRects.size() == 1 && b.FRects.size() == 1) {
      const RECT &p = a.FRects.front(), &q = b.FRects.front();
      const RECT both{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                      std::min(p.bottom, q.bottom)};
      // Disjoint rectangles meet in an inverted one, which must not be
      // turned round into a rectangle.
      return IsRectEmptyStrict(both) ? TRegion() : TRegion(both);
    }
    // A region lying wholly inside a single rectangle is its own intersection with it, so the
    // other operand is answered unchanged.
    if (b.FRects.size() == 1 && Encloses(b.FRects.front(), a.Box())) return a;
    if (a.FRects.size() == 1 && Encloses(a.FRects.front(), b.Box())) return b;
  }
  // General path: bands are cut at every edge of either region, and each band's spans from a and b
  // are combined by mode.
  std::vector<LONG> ys;
  for (const RECT& r : a.FRects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (const RECT& r : b.FRects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  TRegion out;
  out.FRects = BuildBands(std::move(ys), [&](LONG y0, LONG y1) {
    return CombineSpans(SpansInBand(a.FRects, y0, y1), SpansInBand(b.FRects, y0, y1), mode);
  });
  return out;
}

TRegion TRegion::Transformed(const XFORM& x) const {
  std::vector<RECT> rects;
  rects.reserve(FRects.size());
  for (const RECT& r : FRects) {
    // Only the four corners are mapped; under a rotation or shear the box of their images holds
    // the whole image.
    const double xs[2] = {static_cast<double>(r.left), static_cast<double>(r.right)};
    const double ys[2] = {static_cast<double>(r.top), static_cast<double>(r.bottom)};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (double px : xs) {
      for (double py : ys) {
        const double tx = px * x.eM11 + py * x.eM21 + x.eDx;
        const double ty = px * x.eM12 + py * x.eM22 + x.eDy;
        if (first) {
          minX = maxX = tx;
          minY = maxY = ty;
          first = false;
        } else {
          minX = std::min(minX, tx);
          maxX = std::max(maxX, tx);
          minY = std::min(minY, ty);
          maxY = std::max(maxY, ty);
        }
      }
    }
    rects.push_back(RECT{RoundToInt32(minX), RoundToInt32(minY), RoundToInt32(maxX), RoundToInt32(maxY)});
  }
  // FromRects sorts and bands again, since mapped rectangles can overlap or change order: with
  // eM11 = -1, [0, 10) becomes [-10, 0) and the spans of a band come out reversed.
  return FromRects(rects.data(), rects.size());
}

bool operator==(const TRegion& a, const TRegion& b) {
  // Compares the rectangle lists in order, so two regions are equal only when their band forms
  // match exactly.
  if (a.FRects.size() != b.FRects.size()) return false;
  for (std::size_t i = 0; i < a.FRects.size(); ++i) {
    if (!(a.FRects[i] == b.FRects[i])) return false;
  }
  return true;
}

}  // namespace tabrix
