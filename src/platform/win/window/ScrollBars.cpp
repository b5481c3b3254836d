// Scroll bars of a window: their values, their visibility against the page
// and range, and the mouse tracking of DefWindowProc that turns presses on
// arrows, track and thumb into WM_HSCROLL/WM_VSCROLL.

#include <algorithm>

#include "platform/win/window/ScrollBarParts.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// Repeat delays of a held arrow or page area.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kNextRepeatMs = 50;
// The timer id that DefNcLButtonDown sets on the pressed window. Its loop recognises the timer by
// this window and id, and it kills the same id when tracking ends.
constexpr UINT_PTR kRepeatTimer = 0xFFFE;

// A half-open test: the right and bottom edges lie outside. Parts that share an edge, such as
// Arrow1 and Track, therefore never both claim a point.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Marks the frame as needing a repaint and as stale. It is used after any change that alters how a
// bar or its pressed part looks.
void RedrawFrame(TWindow* w) {
  w->FrameNeeded = true;
  MarkFrameStale(w);
}

// What a bar shows: where it and its parts lie, and whether it is enabled.
// A bar whose look stays as it was is not drawn again: a long document's
// thumb moves a pixel only every so many lines.
struct TBarLook {
  RECT Area{};
  TScrollBarParts Parts;
  bool Disabled = false;

  bool operator==(const TBarLook&) const = default;
};

// Computes a bar's look from its current state and area. SetScrollInfo compares the look before
// and after a change to decide whether a redraw is needed at all.
TBarLook LookOf(const TWindow* w, int bar) {
  const RECT area = ScrollBarRect(w, bar);
  return TBarLook{area, ScrollBarPartsOf(w->Bars[bar], area, bar == SB_VERT), w->Bars[bar].Disabled};
}

// Resolves a handle and bar index to that bar's state. It returns null for an unknown window and
// for any bar but SB_HORZ and SB_VERT (SB_BOTH included). When `out` is given, it receives the
// window object.
TScrollBarState* BarOf(HWND window, int bar, TWindow** out = nullptr) {
  TWindow* w = FindWindowObject(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  if (out) *out = w;
  return &w->Bars[bar];
}

void SetBarShown(TWindow* w, int bar, bool show) {
  const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // Returns early when the style bit already matches, so repeated calls with the same visibility
  // cause no frame recalculation.
  if (static_cast<bool>(w->Style & bit) == show) return;
  if (show)
    w->Style |= bit;
  else
    w->Style &= ~bit;
  // The client area changes: the frame is recalculated and WM_SIZE follows.
  SetWindowPos(w->Handle(), HWND(), 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Example: Min 0, Max 99, Page 10 gives 99 - 9 = 90; with Page 0 the result is Max itself. The
// long long arithmetic keeps Max near INT_MAX with a large page from overflowing before the clamp
// to Min.
int MaxScrollPos(const TScrollBarState& s) {
  const long long page = s.Page > 0 ? static_cast<long long>(s.Page) - 1 : 0;
  return static_cast<int>(std::max<long long>(s.Min, static_cast<long long>(s.Max) - page));
}

TScrollBarParts ScrollBarPartsOf(const TScrollBarState& s, const RECT& area, bool vertical) {
  TScrollBarParts p;
  const int length = vertical ? area.bottom - area.top : area.right - area.left;
  // Each arrow is at most half the bar's length, so a short bar shows two half-length arrows and a
  // zero-length track.
  const int arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
  auto span = [&](int from, int to) {
    return vertical ? RECT{area.left, area.top + from, area.right, area.top + to}
                    : RECT{area.left + from, area.top, area.left + to, area.bottom};
  };
  p.Arrow1 = span(0, arrow);
  p.Arrow2 = span(length - arrow, length);
  p.TrackStart = arrow;
  p.TrackLength = std::max(length - 2 * arrow, 0);
  p.Track = span(arrow, arrow + p.TrackLength);
  const long long range = static_cast<long long>(s.Max) - s.Min;
  const int positions = MaxScrollPos(s) - s.Min;
  // No thumb when the range is empty or there is no position to scroll to; only the arrows and
  // track are set.
  if (range <= 0 || positions <= 0) return p;
  int thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (s.Page > 0) {
    // The thumb length is the page's share of range + 1. Example: Page 10, Min 0, Max 99 and a 200
    // px track give 10 * 200 / 100 = 20 px. A result under kMinThumb is raised to 8.
    const long long share = static_cast<long long>(s.Page) * p.TrackLength / (range + 1);
    thumb = static_cast<int>(std::max<long long>(share, kMinThumb));
  }
  // A thumb longer than the track leaves the bar without a thumb rather than overflowing it.
  if (thumb > p.TrackLength) return p;
  // While the thumb is dragged, the layout follows TrackPos rather than Pos, so the thumb moves
  // with the pointer before the window accepts the position.
  const int pos = std::clamp(s.Tracking ? s.TrackPos : s.Pos, s.Min, MaxScrollPos(s));
  // Maps the position linearly onto the room left beside the thumb. Example: position 45 of 90, a
  // 200 px track and a 20 px thumb give 45 * 180 / 90 = 90 px.
  const int offset = static_cast<int>(static_cast<long long>(pos - s.Min) * (p.TrackLength - thumb) / positions);
  p.HasThumb = true;
  p.ThumbLength = thumb;
  p.Thumb = span(arrow + offset, arrow + offset + thumb);
  p.PageUp = span(arrow, arrow + offset);
  p.PageDown = span(arrow + offset + thumb, arrow + p.TrackLength);
  return p;
}

int ScrollPosFromThumb(const TScrollBarState& s, const TScrollBarParts& parts, int offset) {
  const int room = parts.TrackLength - parts.ThumbLength;
  const int positions = MaxScrollPos(s) - s.Min;
  // Returns Min when the thumb cannot move or nothing can be scrolled, which also avoids dividing
  // by zero.
  if (room <= 0 || positions <= 0) return s.Min;
  offset = std::clamp(offset, 0, room);
  // Rounded to the nearest position, so the thumb lands where it was dropped.
  return s.Min + static_cast<int>((static_cast<long long>(offset) * positions + room / 2) / room);
}

// Arrows are tested first. The thumb and page areas are tested only when HasThumb is set, so a bar
// without a thumb answers only for its arrows.
int ScrollBarHit(const TScrollBarParts& parts, POINT p) {
  if (InRect(parts.Arrow1, p)) return SB_LINEUP;
  if (InRect(parts.Arrow2, p)) return SB_LINEDOWN;
  if (parts.HasThumb) {
    if (InRect(parts.Thumb, p)) return SB_THUMBTRACK;
    if (InRect(parts.PageUp, p)) return SB_PAGEUP;
    if (InRect(parts.PageDown, p)) return SB_PAGEDOWN;
  }
  return -1;
}

// Applies range, then page, then position, so the page is capped by the new range and the position
// clamped by the new page. It then updates visibility and redraws only if the look changed.
// Returns the clamped position.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  TWindow* w = nullptr;
  TScrollBarState* s = BarOf(window, bar, &w);
  if (!s || !info) return 0;
  const TBarLook before = LookOf(w, bar);
  if (info->fMask & SIF_RANGE) {
    s->Min = info->nMin;
    // A range given backwards collapses to the single value nMin.
    s->Max = std::max(info->nMax, info->nMin);
  }
  if (info->fMask & SIF_PAGE) s->Page = info->nPage;
  const long long span = static_cast<long long>(s->Max) - s->Min + 1;
  // The page is capped at the number of values, Max - Min + 1. Example: range 0..9 with page 20
  // stores page 10.
  if (static_cast<long long>(s->Page) > span) s->Page = static_cast<UINT>(span);
  if (info->fMask & SIF_POS) s->Pos = info->nPos;
  s->Pos = std::clamp(s->Pos, s->Min, MaxScrollPos(*s));
  // The result is kept before SetBarShown, whose SetWindowPos runs further window code. The window
  // is looked up again below for the same reason.
  const int pos = s->Pos;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar shows while there is something to scroll; SIF_DISABLENOSCROLL
    // keeps it shown, disabled, when there is not.
    const bool needed = MaxScrollPos(*s) > s->Min;
    if (needed) {
      s->Disabled = false;
      SetBarShown(w, bar, true);
    } else if (info->fMask & SIF_DISABLENOSCROLL) {
      s->Disabled = true;
      SetBarShown(w, bar, true);
    } else {
      SetBarShown(w, bar, false);
    }
  }
  if ((w = FindWindowObject(window)) != nullptr) {
    TScrollBarState& now = w->Bars[bar];
    const bool changed = now.Undrawn || !(LookOf(w, bar) == before);
    // Undrawn carries a change made with redraw off into the next redrawing call, so that call
    // repaints even if its own change alters nothing.
    now.Undrawn = changed && !redraw;
    if (changed && redraw) RedrawFrame(w);
  }
  return pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  TScrollBarState* s = BarOf(window, bar);
  if (!s || !info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->Min;
    info->nMax = s->Max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->Page;
  if (info->fMask & SIF_POS) info->nPos = s->Pos;
  // Outside a drag the track position reports Pos.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->Tracking ? s->TrackPos : s->Pos;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  TScrollBarState* s = BarOf(window, bar);
  if (!s) return 0;
  const int old = s->Pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(window, bar, &si, redraw);
  // Returns the previous position, where SetScrollInfo returns the new one.
  return old;
}

int GetScrollPos(HWND window, int bar) {
  TScrollBarState* s = BarOf(window, bar);
  return s ? s->Pos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!BarOf(window, bar)) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(window, bar, &si, redraw);
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarShown(w, SB_HORZ, show);
  // The window is looked up again after the horizontal bar changes, because that goes through
  // SetWindowPos.
  if ((w = FindWindowObject(window)) != nullptr && (bar == SB_VERT || bar == SB_BOTH)) SetBarShown(w, SB_VERT, show);
  return TRUE;
}

// A press on an arrow or page area sends its code at once and repeats on a timer. A thumb press
// sends SB_THUMBTRACK as the pointer moves, then SB_THUMBPOSITION on release. Every press ends
// with SB_ENDSCROLL.
void DefNcLButtonDown(TWindow* w, WPARAM hit, POINT screen) {
  if (hit != static_cast<WPARAM>(HTVSCROLL) && hit != static_cast<WPARAM>(HTHSCROLL)) return;
  const int bar = hit == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ;
  const HWND h = w->Handle();
  if (w->Bars[bar].Disabled) return;
  const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  // Each conversion and layout finds the window again by handle, because messages sent during
  // tracking may move it, change its bars or destroy it.
  auto windowPoint = [h](POINT s) {
    TWindow* t = FindWindowObject(h);
    const POINT o = t ? WindowScreenOrigin(t) : POINT{};
    return POINT{s.x - o.x, s.y - o.y};
  };
  auto partsNow = [h, bar]() {
    TWindow* t = FindWindowObject(h);
    return ScrollBarPartsOf(t->Bars[bar], ScrollBarRect(t, bar), bar == SB_VERT);
  };
  TScrollBarParts parts = partsNow();
  const POINT start = windowPoint(screen);
  const int part = ScrollBarHit(parts, start);
  if (part < 0) return;
  const bool vertical = bar == SB_VERT;
  // The grip is the pointer's distance from the thumb's leading edge, so the thumb does not jump
  // to put its edge under the pointer. Example: a press at 57 on a thumb starting at 50 keeps 7
  // px.
  const int grip = part == SB_THUMBTRACK ? (vertical ? start.y - parts.Thumb.top : start.x - parts.Thumb.left) : 0;
  w->PressedBar = bar;
  w->PressedPart = part;
  RedrawFrame(w);
  SetCapture(h);
  auto send = [&](WORD code, int pos) { SendMessageW(h, message, MAKEWPARAM(code, pos), 0); };
  if (part != SB_THUMBTRACK) {
    send(static_cast<WORD>(part), 0);
    // The first repeat comes after 400 ms; each repeat then rearms the timer at 50 ms.
    SetTimer(h, kRepeatTimer, kFirstRepeatMs, nullptr);
  }

  // The tracking loop: it ends with the button's release, with the capture
  // taken away, or when no more input can come.
  for (;;) {
    if (!IsWindow(h) || GetCapture() != h) break;
    MSG m;
    if (!NextModalMessage(m)) break;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.hwnd == h && m.message == WM_TIMER && m.wParam == kRepeatTimer) {
      // A held arrow or page area repeats while the pointer stays on it.
      POINT cursor;
      GetCursorPos(&cursor);
      parts = partsNow();
      // While the pointer is off the pressed part, the timer keeps running but nothing is sent
      // until the pointer returns to it.
      if (ScrollBarHit(parts, windowPoint(cursor)) == part) send(static_cast<WORD>(part), 0);
      SetTimer(h, kRepeatTimer, kNextRepeatMs, nullptr);
      continue;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (part != SB_THUMBTRACK) continue;
      POINT cursor;
      GetCursorPos(&cursor);
      const POINT p = windowPoint(cursor);
      TWindow* t = FindWindowObject(h);
      if (!t) break;
      TScrollBarState& s = t->Bars[bar];
      const bool wasTracking = s.Tracking;
      s.Tracking = false;
      parts = partsNow();
      // The pointer's offset along the bar, less the grip and the arrow, is the thumb's leading
      // edge within the track. Example: bar start 0, pointer 120, grip 7, arrow 17 give 96 px.
      const int along = (vertical ? p.y : p.x) - (vertical ? ScrollBarRect(t, bar).top : ScrollBarRect(t, bar).left);
      const int pos = ScrollPosFromThumb(s, parts, along - grip - parts.TrackStart);
      const int previous = wasTracking ? s.TrackPos : s.Pos;
      s.Tracking = true;
      s.TrackPos = pos;
      // SB_THUMBTRACK goes out only when the position changes, plus once on the first move of a
      // drag.
      if (pos != previous || !wasTracking) {
        RedrawFrame(t);
        send(SB_THUMBTRACK, pos);
      }
      continue;
    }
    DispatchWhileTracking(m);
  }

  if (IsWindow(h)) {
    KillTimer(h, kRepeatTimer);
    TWindow* t = FindWindowObject(h);
    if (part == SB_THUMBTRACK) {
      TScrollBarState& s = t->Bars[bar];
      // A thumb that was pressed but never moved still sends SB_THUMBPOSITION, carrying Pos.
      const int pos = s.Tracking ? s.TrackPos : s.Pos;
      // The window reads where the thumb was let go (GetScrollInfo's track
      // position) while it handles SB_THUMBPOSITION.
      s.Tracking = true;
      s.TrackPos = pos;
      send(SB_THUMBPOSITION, pos);
      if ((t = FindWindowObject(h)) != nullptr) t->Bars[bar].Tracking = false;
    }
    send(SB_ENDSCROLL, 0);
    if ((t = FindWindowObject(h)) != nullptr) {
      t->PressedBar = -1;
      t->PressedPart = -1;
      RedrawFrame(t);
    }
    // Capture is released only if still held, since losing capture is one of the ways the loop
    // ends.
    if (GetCapture() == h) ReleaseCapture();
  }
}

}  // namespace tabrix
