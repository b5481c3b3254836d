/*
 * Implements one scroll bar of the control's window: the position is kept in pixels within
 * 0..CalcRange, and each change scrolls the window contents, moves the root's scroll point and
 * tells the host. Update works out the page and CalcRange, pushes range, page and position to the
 * window bar, and then reclamps the position. Scroll messages become a target position that
 * SetPosition clamps.
 */
#include "control/RootScrollBar.h"

#include <algorithm>

#include "document/Root.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/format/Rounding.h"

namespace tabrix {

// 0 becomes 1, so a line step always moves.
void TRootScrollBar::SetIncrement(std::uint16_t value) { FIncrement = std::clamp<std::uint16_t>(value, 1, 32767); }

void TRootScrollBar::SetPosition(std::int32_t value) {
  // A negative CalcRange counts as 0; with a CalcRange of 300, a value of 500 becomes 300.
  value = std::clamp(value, 0, std::max(FCalcRange, 0));
  const bool vertical = FKind == TScrollBarKind::sbVertical;
  if (value != FPosition) {
    // The delta is the old position minus the new: going from 100 to 150 scrolls the contents by
    // -50, up or left.
    const std::int32_t delta = SatAdd(FPosition, -value);
    if (const HWND window = FHost->BarWindow())
      ScrollWindow(window, vertical ? 0 : delta, vertical ? delta : 0, nullptr, nullptr);
    FPosition = value;
    if (TRoot* root = FHost->ScrolledRoot()) {
      TPoint p = root->ScrollPoint();
      (vertical ? p.Y : p.X) = value;
      root->SetScrollPoint(p);
    }
    FHost->BarScrolled();
  }
  const HWND window = FHost->BarWindow();
  // Also runs when the position is unchanged, which keeps the window's thumb in step after Update
  // has set the scroll info.
  if (window && GetScrollPos(window, Bar()) != FPosition) SetScrollPos(window, Bar(), FPosition, TRUE);
}

void TRootScrollBar::SetRange(std::int32_t value) {
  StoreRange(value);
  FHost->UpdateScrollBars();
}

std::int32_t TRootScrollBar::ControlSize(bool fixed, bool otherShows) const {
  const bool vertical = FKind == TScrollBarKind::sbVertical;
  std::int32_t size = FHost->ClientExtent(vertical);
  const HWND window = FHost->BarWindow();
  if (fixed || !window) return size;
  // The other bar takes room across this one: a horizontal bar shortens
  // the client height, a vertical one the width.
  const std::int32_t thickness = GetSystemMetrics(vertical ? SM_CYHSCROLL : SM_CXVSCROLL);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const std::int32_t frame = (style & (WS_BORDER | WS_THICKFRAME)) ? 1 : 0;
  // The other bar: horizontal for this vertical one, and back.
  const bool other = FHost->ShowsBar(vertical);
  // For example, a vertical bar whose horizontal partner is about to show, with a thickness of 17
  // and a bordered window, loses 16 pixels of page.
  if (otherShows && !other) size -= thickness - frame;
  if (!otherShows && other) size += thickness - frame;
  return size;
}

void TRootScrollBar::Update(bool fixed, bool otherShows) {
  const std::int32_t page = ControlSize(fixed, otherShows);
  // With a range of 1000 and a page of 400, CalcRange is 600; a hidden bar or a page larger than
  // the range gives 0.
  FCalcRange = FVisible ? std::max(SatAdd(FRange, -page), 0) : 0;
  if (const HWND window = FHost->BarWindow()) {
    SCROLLINFO info;
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    info.nMin = 0;
    // A maximum of 0 tells the window bar there is nothing to scroll.
    info.nMax = FCalcRange < 1 ? 0 : FRange;
    info.nPage = static_cast<UINT>(std::max(SatAdd(page, 1), 0));
    info.nPos = FPosition;
    info.nTrackPos = FPosition;
    SetScrollInfo(window, Bar(), &info, TRUE);
  }
  SetPosition(FPosition);
}

void TRootScrollBar::ScrollMessage(const TMessage& message) {
  const std::int64_t pos = FPosition;
  // Targets are worked out in 64 bits so that adding an increment or a page cannot overflow;
  // SetPosition then clamps them.
  std::int64_t target = pos;
  switch (LOWORD(static_cast<std::uintptr_t>(message.WParam))) {
    case SB_LINEUP: target = pos - FIncrement; break;
    case SB_LINEDOWN: target = pos + FIncrement; break;
    case SB_PAGEUP: target = pos - ControlSize(true, false); break;
    case SB_PAGEDOWN: target = pos + ControlSize(true, false); break;
    case SB_THUMBTRACK:
      // Thumb drags scroll live only while Tracking is on; otherwise only the final
      // SB_THUMBPOSITION moves the document.
      if (!FTracking) return;
      [[fallthrough]];
    case SB_THUMBPOSITION: {
      SCROLLINFO info;
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      const HWND window = FHost->BarWindow();
      if (!window || !GetScrollInfo(window, Bar(), &info)) return;
      target = info.nTrackPos;
      break;
    }
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = FCalcRange; break;
    default: return;
  }
  SetPosition(ClampInt64ToInt32(target));
}

}  // namespace tabrix
