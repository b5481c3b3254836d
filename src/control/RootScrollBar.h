#pragma once
// TRootScrollBar: one of the cell control's own pair of window scroll bars.
// It scrolls the document by moving the root cell's scroll point (pixels)
// and the window's contents; the document itself never changes.
//
// Owned by the control (made and freed with it). Positions are clamped to
// 0..CalcRange (the range less the page); a bar shows only while its range
// exceeds its page. Main thread, inside window messages.

#include <cstdint>

#include "control/RootScrollBarHost.h"
#include "platform/vcl/controls/ControlMessages.h"
#include "platform/vcl/controls/ScrollControls.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

class TRootScrollBar : public TPersistent {
 public:
  TRootScrollBar(TRootScrollBarHost* host, TScrollBarKind kind) : FHost(host), FKind(kind) {}

  TScrollBarKind Kind() const { return FKind; }
  std::int32_t ScrollPos() const { return FVisible ? FPosition : 0; }
  std::int32_t Position() const { return FPosition; }
  // Clamps, scrolls the client area by the change, moves the root's scroll
  // point and tells the host (the control fires OnChangeScroll).
  void SetPosition(std::int32_t value);
  std::int32_t Range() const { return FRange; }
  // Negative ranges count as 0; the control's bars are then updated.
  void SetRange(std::int32_t value);
  // Set directly, without updating the bars (the control's UpdateScrollBars).
  void StoreRange(std::int32_t value) { FRange = value < 0 ? 0 : value; }
  std::int32_t CalcRange() const { return FCalcRange; }
  std::uint16_t Increment() const { return FIncrement; }
  // 1..32767.
  void SetIncrement(std::uint16_t value);
  std::uint16_t Margin() const { return FMargin; }
  void SetMargin(std::uint16_t value) { FMargin = value; }
  bool Tracking() const { return FTracking; }
  void SetTracking(bool value) { FTracking = value; }
  bool Visible() const { return FVisible; }

  // The page extent along the bar, corrected for the other bar (see the
  // control's UpdateScrollBars).
  std::int32_t ControlSize(bool fixed, bool otherShows) const;
  // New calculated range and window bar state, then the position clamped.
  void Update(bool fixed, bool otherShows);
  // A WM_HSCROLL/WM_VSCROLL of the control's own bar.
  void ScrollMessage(const TMessage& message);

 private:
  int Bar() const { return FKind == TScrollBarKind::sbVertical ? SB_VERT : SB_HORZ; }

  TRootScrollBarHost* FHost;
  std::uint16_t FIncrement = 20;
  std::int32_t FPosition = 0;
  std::int32_t FRange = 0;
  std::int32_t FCalcRange = 0;
  TScrollBarKind FKind;
  std::uint16_t FMargin = 0;
  bool FVisible = true;
  bool FTracking = false;
};

}  // namespace tabrix
