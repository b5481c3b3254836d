#pragma once
// The class library's point, size and rectangle records. Same layout as the
// Win32 POINT, SIZE and RECT, and convertible both ways, so that a TRect can
// go to any GDI function taking a RECT.

#include "platform/win/WinTypes.h"

namespace tabrix {

struct TPoint {
  LONG X = 0;
  LONG Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(LONG x, LONG y) : X(x), Y(y) {}
  constexpr TPoint(const POINT& p) : X(p.x), Y(p.y) {}
  constexpr operator POINT() const { return POINT{X, Y}; }
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  LONG cx = 0;
  LONG cy = 0;
  constexpr TSize() = default;
  constexpr TSize(LONG w, LONG h) : cx(w), cy(h) {}
  constexpr TSize(const SIZE& s) : cx(s.cx), cy(s.cy) {}
  constexpr operator SIZE() const { return SIZE{cx, cy}; }
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  LONG Left = 0;
  LONG Top = 0;
  LONG Right = 0;
  LONG Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(LONG left, LONG top, LONG right, LONG bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
  constexpr TRect(const RECT& r) : Left(r.left), Top(r.top), Right(r.right), Bottom(r.bottom) {}
  constexpr operator RECT() const { return RECT{Left, Top, Right, Bottom}; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;

  // Differences in 64 bits would not fit the platform's 32-bit results; the
  // platform answers the wrapped 32-bit difference, and so do we.
  constexpr LONG Width() const { return static_cast<LONG>(static_cast<ULONG>(Right) - static_cast<ULONG>(Left)); }
  constexpr LONG Height() const { return static_cast<LONG>(static_cast<ULONG>(Bottom) - static_cast<ULONG>(Top)); }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
};

constexpr TPoint Point(LONG x, LONG y) { return {x, y}; }
constexpr TRect Rect(LONG left, LONG top, LONG right, LONG bottom) { return {left, top, right, bottom}; }
// The rectangle of `width` x `height` at (left, top).
constexpr TRect Bounds(LONG left, LONG top, LONG width, LONG height) {
  return {left, top, static_cast<LONG>(static_cast<ULONG>(left) + static_cast<ULONG>(width)),
          static_cast<LONG>(static_cast<ULONG>(top) + static_cast<ULONG>(height))};
}

}  // namespace tabrix
