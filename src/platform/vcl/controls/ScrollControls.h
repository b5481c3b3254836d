#pragma once
// Scroll bars as controls of their own (TScrollBar, also embedded in cells)
// and the scroll box, which scrolls the controls it holds.

#include "platform/vcl/controls/Controls.h"
#include "platform/win/window/ScrollBarParts.h"

namespace tabrix {

enum class TScrollBarKind { sbHorizontal, sbVertical };
enum class TScrollCode {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};
using TScrollEvent = std::function<void(TObject* sender, TScrollCode code, int& scrollPos)>;

// A scroll bar control: arrows, a track and a thumb. A click on an arrow
// steps by SmallChange, on the track by LargeChange (both repeat while the
// button is held); the thumb follows a drag; the arrow keys, Page Up/Down,
// Home and End step while it has the focus. Each step goes through OnScroll
// (which may change the new position) and then sets Position; OnChange
// fires when Position changes.
class TScrollBar : public TCustomControl {
 public:
  explicit TScrollBar(TComponent* owner);
  UnicodeString ClassName() const override { return u"TScrollBar"; }

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind kind);
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  // Clamped to Min .. Max - PageSize + 1 (Max without a page).
  void SetPosition(int value);
  // Raises EInvalidOperation when max < min.
  void SetParams(int position, int min, int max);
  void SetMin(int value) { SetParams(FPosition, value, FMax); }
  void SetMax(int value) { SetParams(FPosition, FMin, value); }
  int PageSize() const { return FPageSize; }
  void SetPageSize(int value);
  int SmallChange = 1;
  int LargeChange = 1;

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;

 private:
  // One step of `code` (the thumb's position for scTrack and scPosition).
  void Scroll(TScrollCode code, int pos = 0);
  int MaxPosition() const;
  // The bar's range, page and position for the window level's geometry.
  TScrollBarState State() const;
  void MouseMessage(TMessage& message);
  TScrollBarKind FKind = TScrollBarKind::sbHorizontal;
  int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
  int FPressedPart = -1;  // SB_LINEUP, ..., SB_THUMBTRACK while the button is held
  int FGrab = 0;          // where the thumb was taken, pixels from its start
  int FTrackPos = 0;
  bool FTracking = false;
};

class TScrollBox;

// One of a scroll box's bars: Range is the extent of the contents in
// pixels; the bar shows when it exceeds the box's client extent.
class TControlScrollBar {
 public:
  TControlScrollBar(TScrollBox* box, TScrollBarKind kind) : FBox(box), FKind(kind) {}
  TScrollBarKind Kind() const { return FKind; }
  int Range() const { return FRange; }
  void SetRange(int range);
  int Position() const { return FPosition; }
  // Clamped to 0 .. Range - client extent; moves the box's controls.
  void SetPosition(int position);
  int Increment = 8;
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Tracking = false;
  // Range less the client extent, not below 0.
  int MaxPosition() const;

 private:
  friend class TScrollBox;
  void Update();
  void ScrollMessage(WORD code);
  int ClientExtent() const;
  TScrollBox* FBox;
  TScrollBarKind FKind;
  int FRange = 0;
  int FPosition = 0;
  bool FVisible = true;
};

// A box whose controls scroll with its two bars: moving a bar moves every
// control in it by the same pixels.
class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TComponent* owner);
  UnicodeString ClassName() const override { return u"TScrollBox"; }
  TControlScrollBar* HorzScrollBar() { return &FHorz; }
  TControlScrollBar* VertScrollBar() { return &FVert; }
  // Moves the controls by (dx, dy) pixels and the painted contents with them.
  void ScrollBy(int dx, int dy);
  bool BorderSingle = true;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void WndProc(TMessage& message) override;

 private:
  friend class TControlScrollBar;
  void UpdateScrollBars();
  TControlScrollBar FHorz{this, TScrollBarKind::sbHorizontal};
  TControlScrollBar FVert{this, TScrollBarKind::sbVertical};
  bool FUpdating = false;
};

}  // namespace tabrix
