// The scroll-bar control and the scroll box.

#include "platform/vcl/controls/ScrollControls.h"

#include <algorithm>

#include "platform/win/window/ScrollBarParts.h"

namespace tabrix {

namespace {

// Timer id of the repeat of a held arrow or track part; one id serves both, as FPressedPart holds
// a single part at a time.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;  // held arrows and track repeat after this
constexpr UINT kRepeatMs = 50;        // and then this often

}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner) {
  TabStop = true;
  SetColor(clBtnFace);
  // The bar captures the mouse itself (SetCapture in MouseMessage) and acts on button down and up,
  // so the control level's mouse capture, click and double-click handling is switched off.
  ControlStyle &= ~(csCaptureMouse | csClickEvents | csDoubleClicks);
  // A horizontal bar by default: 121 pixels long and the system's horizontal scroll bar height
  // tall.
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

void TScrollBar::SetKind(TScrollBarKind kind) {
  if (kind == FKind) return;
  FKind = kind;
  // Swapping width and height turns the bar: a horizontal 121 by 17 bar becomes a vertical 17 by
  // 121 one.
  SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

// With a page, the page's far end must not pass Max, so the top position is Max - PageSize + 1:
// Min 0, Max 100, page 10 gives 91; std::max keeps it at Min when the page covers the range.
int TScrollBar::MaxPosition() const { return std::max(FMin, FPageSize > 0 ? FMax - FPageSize + 1 : FMax); }

void TScrollBar::SetParams(int position, int min, int max) {
  // The check comes before any field changes, so a throwing call leaves the bar as it was.
  if (max < min) throw EInvalidOperation(u"Scroll bar property out of range");
  const bool changed = min != FMin || max != FMax;
  FMin = min;
  FMax = max;
  if (changed) Invalidate();
  // SetPosition clamps the position into the new range; it repaints and fires OnChange only if the
  // position actually moves.
  SetPosition(position);
}

void TScrollBar::SetPageSize(int value) {
  // A page larger than the whole range (Max - Min + 1) is cut to it; the position is clamped again
  // because a bigger page lowers MaxPosition.
  FPageSize = std::clamp(value, 0, FMax - FMin + 1);
  SetPosition(FPosition);
  Invalidate();
}

void TScrollBar::SetPosition(int value) {
  // Clamping comes before the comparison, so a value that clamps to the current position fires no
  // OnChange.
  value = std::clamp(value, FMin, MaxPosition());
  if (value == FPosition) return;
  FPosition = value;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int pos) {
  int next = FPosition;
  switch (code) {
    case TScrollCode::scLineUp: next -= SmallChange; break;
    case TScrollCode::scLineDown: next += SmallChange; break;
    case TScrollCode::scPageUp: next -= LargeChange; break;
    case TScrollCode::scPageDown: next += LargeChange; break;
    case TScrollCode::scTop: next = FMin; break;
    case TScrollCode::scBottom: next = MaxPosition(); break;
    case TScrollCode::scTrack:
    case TScrollCode::scPosition: next = pos; break;
    // The end of a scroll keeps the current position, so OnScroll still sees it with that
    // position.
    case TScrollCode::scEndScroll: break;
  }
  // OnScroll takes `next` by reference, so a handler may change where the step lands; SetPosition
  // still clamps what it leaves.
  if (OnScroll) OnScroll(this, code, next);
  SetPosition(next);
}

TScrollBarState TScrollBar::State() const {
  TScrollBarState state;
  state.Min = FMin;
  state.Max = FMax;
  state.Page = static_cast<UINT>(FPageSize);
  state.Pos = FPosition;
  state.TrackPos = FTrackPos;
  state.Tracking = FTracking;
  return state;
}

void TScrollBar::Paint() {
  const TScrollBarState state = State();
  const RECT area = ClientRect();
  const bool vertical = FKind == TScrollBarKind::sbVertical;
  DrawScrollBarParts(Canvas()->Handle(), ScrollBarPartsOf(state, area, vertical), vertical, !Enabled(), FPressedPart);
}

void TScrollBar::MouseMessage(TMessage& m) {
  TScrollBarState state = State();
  // Parts are laid out as though no drag were running; WM_MOUSEMOVE turns tracking back on in this
  // copy when it maps the pointer to a position.
  state.Tracking = false;
  const bool vertical = FKind == TScrollBarKind::sbVertical;
  const TScrollBarParts parts = ScrollBarPartsOf(state, ClientRect(), vertical);
  const POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // The pointer's coordinate along the bar's length.
  const int along = vertical ? p.y : p.x;
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Focus is taken before the hit test, so a press anywhere on the bar focuses it.
      if (CanFocus() && !Focused()) SetFocus();
      const int hit = ScrollBarHit(parts, p);
      // A miss or a disabled bar presses nothing: FPressedPart stays -1, and the later button-up
      // is ignored.
      if (hit < 0 || !Enabled()) break;
      FPressedPart = hit;
      SetCapture(Handle());
      if (hit == SB_THUMBTRACK) {
        FTracking = true;
        FTrackPos = FPosition;
        // The offset of the press inside the thumb, so the thumb keeps that offset under the
        // pointer instead of jumping: thumb starting at 40, press at 46 gives FGrab 6.
        FGrab = along - (vertical ? parts.Thumb.top : parts.Thumb.left);
      } else {
        // The SB_ hit codes and TScrollCode share their values (SB_LINEUP 0 to SB_PAGEDOWN 3 match
        // scLineUp to scPageDown), so the cast gives the step; one step now, and the timer repeats
        // it after the first delay.
        Scroll(static_cast<TScrollCode>(hit));
        SetTimer(Handle(), kRepeatTimer, kFirstRepeatMs, nullptr);
      }
      Invalidate();
      break;
    }
    case WM_MOUSEMOVE:
      if (FTracking) {
        state.Tracking = true;
        state.TrackPos = FTrackPos;
        // The thumb's start in track pixels: pointer 80, grab 6 and track start 17 put it 57
        // pixels into the track, which ScrollPosFromThumb turns into a position.
        const int pos = ScrollPosFromThumb(state, parts, along - FGrab - parts.TrackStart);
        // Only a change of tracked position repaints and fires scTrack; scTrack also sets
        // Position, so the bar follows the drag.
        if (pos != FTrackPos) {
          FTrackPos = pos;
          Invalidate();
          Scroll(TScrollCode::scTrack, pos);
        }
      }
      break;
    case WM_LBUTTONUP:
      // Only a release after a press that hit a part does anything.
      if (FPressedPart < 0) break;
      KillTimer(Handle(), kRepeatTimer);
      if (FTracking) {
        FTracking = false;
        // A drag ends with scPosition at the last tracked position; every release then ends with
        // scEndScroll.
        Scroll(TScrollCode::scPosition, FTrackPos);
      }
      FPressedPart = -1;
      if (GetCapture() == Handle()) ReleaseCapture();
      Scroll(TScrollCode::scEndScroll);
      Invalidate();
      break;
    default: break;
  }
}

void TScrollBar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      MouseMessage(m);
      TCustomControl::WndProc(m);
      return;
    case WM_TIMER:
      // Only this bar's timer while an arrow or track part is held; the thumb has no repeat, and
      // other timers go to the base class.
      if (m.WParam == kRepeatTimer && FPressedPart >= 0 && FPressedPart != SB_THUMBTRACK) {
        // Repeats only while the pressed part is still under the mouse (a
        // held track stops when the thumb reaches the pointer).
        const TScrollBarState state = State();
        POINT p;
        GetCursorPos(&p);
        const TPoint local = ScreenToClient(TPoint(p));
        const TScrollBarParts parts = ScrollBarPartsOf(state, ClientRect(), FKind == TScrollBarKind::sbVertical);
        if (ScrollBarHit(parts, POINT{local.X, local.Y}) == FPressedPart)
          Scroll(static_cast<TScrollCode>(FPressedPart));
        // Re-armed at the faster rate; it keeps running while the pointer is off the part, so
        // moving back onto it resumes the repeat until release or cancel.
        SetTimer(Handle(), kRepeatTimer, kRepeatMs, nullptr);
        return;
      }
      TCustomControl::WndProc(m);
      return;
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
      // Losing the mouse mode or the focus mid-press drops the press and stops the repeat, without
      // the final scPosition or scEndScroll; Position stays where the last step left it.
      if (FPressedPart >= 0) {
        KillTimer(Handle(), kRepeatTimer);
        FPressedPart = -1;
        FTracking = false;
        if (GetCapture() == Handle()) ReleaseCapture();
        Invalidate();
      }
      TCustomControl::WndProc(m);
      return;
    // Asks the dialog handling to leave the arrow keys to the bar, so KeyDown sees them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case CM_ENABLEDCHANGED:
      TCustomControl::WndProc(m);
      // Repainted because the disabled state is passed to the drawing.
      Invalidate();
      return;
    default: TCustomControl::WndProc(m); return;
  }
}

void TScrollBar::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const bool vertical = FKind == TScrollBarKind::sbVertical;
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      // Only arrows along the bar's axis step it (up/down when vertical, left/right when
      // horizontal); the others return with the key left as it was.
      if ((key == VK_UP) != vertical) return;
      Scroll(TScrollCode::scLineUp);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      if ((key == VK_DOWN) != vertical) return;
      Scroll(TScrollCode::scLineDown);
      break;
    case VK_PRIOR: Scroll(TScrollCode::scPageUp); break;
    case VK_NEXT: Scroll(TScrollCode::scPageDown); break;
    case VK_HOME: Scroll(TScrollCode::scTop); break;
    case VK_END: Scroll(TScrollCode::scBottom); break;
    default: return;
  }
  // A zeroed key is handled and goes no further.
  key = 0;
}

// ---------------------------------------------------------------------------
// The scroll box

int TControlScrollBar::ClientExtent() const {
  const TRect r = FBox->ClientRect();
  // The client extent along this bar: width for the horizontal one, height for the vertical one.
  return FKind == TScrollBarKind::sbHorizontal ? r.Width() : r.Height();
}

// Contents of 500 pixels in a 300 pixel client give a top position of 200.
int TControlScrollBar::MaxPosition() const { return std::max(0, FRange - ClientExtent()); }

void TControlScrollBar::SetRange(int range) {
  FRange = std::max(range, 0);
  FBox->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool visible) {
  FVisible = visible;
  FBox->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int position) {
  // Delta is old minus new position, so scrolling forward moves the controls back: position 0 to
  // 30 calls ScrollBy with -30.
  position = std::clamp(position, 0, MaxPosition());
  const int bar = FKind == TScrollBarKind::sbHorizontal ? SB_HORZ : SB_VERT;
  if (position != FPosition) {
    const int delta = FPosition - position;
    FPosition = position;
    if (FKind == TScrollBarKind::sbHorizontal)
      FBox->ScrollBy(delta, 0);
    else
      FBox->ScrollBy(0, delta);
  }
  // The window-level bar is set only when the window exists and its position differs, avoiding
  // needless redraws.
  if (FBox->HandleAllocated() && GetScrollPos(FBox->Handle(), bar) != FPosition)
    SetScrollPos(FBox->Handle(), bar, FPosition, TRUE);
}

void TControlScrollBar::Update() {
  if (!FBox->HandleAllocated()) return;
  const int bar = FKind == TScrollBarKind::sbHorizontal ? SB_HORZ : SB_VERT;
  // The bar shows only when wanted and the contents exceed the client extent.
  const bool show = FVisible && FRange > ClientExtent();
  ShowScrollBar(FBox->Handle(), bar, show ? TRUE : FALSE);
  if (show) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The window-level range is inclusive, so 0 to Range - 1 spans Range pixels; with the client
    // extent as page its top position equals MaxPosition.
    info.nMax = FRange - 1;
    info.nPage = static_cast<UINT>(ClientExtent());
    // Only the shown position is clamped here; FPosition itself is clamped by the SetPosition
    // calls at the end of UpdateScrollBars.
    info.nPos = std::min(FPosition, MaxPosition());
    SetScrollInfo(FBox->Handle(), bar, &info, TRUE);
  }
}

void TControlScrollBar::ScrollMessage(WORD code) {
  switch (code) {
    case SB_LINEUP: SetPosition(FPosition - Increment); break;
    case SB_LINEDOWN: SetPosition(FPosition + Increment); break;
    // Page steps move by one client extent.
    case SB_PAGEUP: SetPosition(FPosition - ClientExtent()); break;
    case SB_PAGEDOWN: SetPosition(FPosition + ClientExtent()); break;
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(MaxPosition()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // Without Tracking a thumb drag moves the contents only when the thumb is released.
      if (code == SB_THUMBTRACK && !Tracking) break;
      SCROLLINFO info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(FBox->Handle(), FKind == TScrollBarKind::sbHorizontal ? SB_HORZ : SB_VERT, &info);
      SetPosition(info.nTrackPos);
      break;
    }
    default: break;
  }
}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  if (BorderSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::CreateWnd() {
  TWinControl::CreateWnd();
  // The bars are set once the window exists, since Update does nothing before it.
  UpdateScrollBars();
}

void TScrollBox::ScrollBy(int dx, int dy) {
  if (!dx && !dy) return;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Each direct child moves by the same offset; the contents are then repainted, not scrolled as
    // pixels.
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  Invalidate();
}

void TScrollBox::UpdateScrollBars() {
  // FUpdating stops re-entry: showing or hiding a bar changes the client area, which comes back as
  // WM_SIZE and another UpdateScrollBars.
  if (FUpdating || !HandleAllocated()) return;
  FUpdating = true;
  // Twice: one bar showing narrows the room of the other.
  for (int pass = 0; pass < 2; ++pass) {
    FHorz.Update();
    FVert.Update();
  }
  FUpdating = false;
  // Once the bars settle, positions are clamped to the new MaxPosition, moving the controls back
  // if the client grew.
  FHorz.SetPosition(FHorz.FPosition);
  FVert.SetPosition(FVert.FPosition);
}

void TScrollBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A zero LParam marks the box's own window bars; messages from scroll-bar child controls go
      // to the base class.
      if (!m.LParam) {
        (m.Msg == WM_HSCROLL ? FHorz : FVert).ScrollMessage(LOWORD(m.WParam));
        m.Result = 0;
        return;
      }
      break;
    case WM_SIZE:
      // The base class runs first, so ClientRect has the new size when the bars are updated.
      TWinControl::WndProc(m);
      UpdateScrollBars();
      return;
    default: break;
  }
  TWinControl::WndProc(m);
}

}  // namespace tabrix
