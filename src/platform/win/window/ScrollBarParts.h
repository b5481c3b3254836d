#pragma once
// The geometry of a classic scroll bar: two arrow buttons at the ends, the
// track between them, and the thumb, whose length is the page's share of
// the range (at least kMinThumb pixels; a bar without a page has a square
// thumb). Window scroll bars and scroll-bar controls share it.

#include "platform/win/window/WindowTypes.h"

namespace tabrix {

// The range, page and position of one bar.
struct TScrollBarState {
  int Min = 0;
  int Max = 0;
  UINT Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  bool Tracking = false;
  bool Disabled = false;
  // Changed without being drawn (asked not to redraw): drawn at the next
  // call that redraws, whatever it changes.
  bool Undrawn = false;
};

struct TScrollBarParts {
  RECT Arrow1;    // up or left
  RECT Arrow2;    // down or right
  RECT Track;     // between the arrows
  RECT Thumb;     // empty when there is none
  RECT PageUp;    // the track before the thumb
  RECT PageDown;  // the track after the thumb
  bool HasThumb = false;
  int TrackStart = 0;  // pixels along the bar, from the bar's start
  int TrackLength = 0;
  int ThumbLength = 0;

  bool operator==(const TScrollBarParts&) const = default;
};

constexpr int kMinThumb = 8;

// The parts of a bar over `area`, with the thumb at the tracking position
// while the thumb is dragged.
TScrollBarParts ScrollBarPartsOf(const TScrollBarState& state, const RECT& area, bool vertical);
// The scroll position for a thumb whose leading edge is `offset` pixels into
// the track (clamped to the range).
int ScrollPosFromThumb(const TScrollBarState& state, const TScrollBarParts& parts, int offset);
// SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBTRACK for the thumb,
// or -1 outside the bar; `p` in the coordinates of `area`.
int ScrollBarHit(const TScrollBarParts& parts, POINT p);
// The largest position the bar can take: max - (page - 1), not below min.
int MaxScrollPos(const TScrollBarState& state);
// Paints the arrows, track and thumb in the classic look; `pressed` is the
// part held down (SB_LINEUP, SB_PAGEDOWN, ...) or -1.
void DrawScrollBarParts(HDC dc, const TScrollBarParts& parts, bool vertical, bool disabled, int pressed);

}  // namespace tabrix
