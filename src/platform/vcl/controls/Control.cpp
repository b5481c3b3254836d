// TControl, TGraphicControl and the control canvas.

#include <algorithm>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/Forms.h"

namespace tabrix {

namespace {

// The graphic control holding the mouse capture through its parent's window.
TControl* CaptureControl = nullptr;

}  // namespace

// A negative GetKeyState result, the high bit, means the key is down.
TShiftState KeyboardStateToShiftState() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// wParam carries Shift, Ctrl and the mouse buttons but not Alt, so Alt is read from the keyboard
// state.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// Climbs to the topmost parent; the result is null when that root is not a form.
TCustomForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return dynamic_cast<TCustomForm*>(control);
}

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  BeginDestroy();
  // Clears the shared capture pointer so it never names a destroyed control.
  if (CaptureControl == this) CaptureControl = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

void TControl::FontChanged() {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

// Leaves the old parent before joining the new one; a null parent only detaches.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

// Negative sizes become 0. The parent is invalidated at both the old and new bounds so neither
// leaves stale pixels. An aligned control makes the parent lay out again.
void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (FParent && FVisible) FParent->Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (FParent && FVisible) FParent->Invalidate();
  Resize();
  if (FParent && FAlign != TAlign::alNone) FParent->AlignControls();
}

// Stores bounds as given, with no clamping, invalidation or realignment, and fires Resize only
// when the size changed.
void TControl::UpdateBoundsFrom(int left, int top, int width, int height) {
  const bool sized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (sized) Resize();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// A windowed control with a handle asks the system. Otherwise the point is offset by the control's
// position and passed up through the parents: a graphic control at (10,20) maps (5,5) to its
// parent's (15,25). With no window and no parent, the point comes back unchanged.
TPoint TControl::ClientToScreen(TPoint p) const {
  if (auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated()) {
    POINT q = p;
    ::tabrix::ClientToScreen(const_cast<TWinControl*>(w)->Handle(), &q);
    return q;
  }
  if (FParent) return FParent->ClientToScreen(TPoint(p.X + FLeft, p.Y + FTop));
  return p;
}

// The inverse of ClientToScreen, taken from the screen position of the client origin.
TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint origin = ClientToScreen(TPoint(0, 0));
  return TPoint(p.X - origin.X, p.Y - origin.Y);
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->AlignControls();
}

// VisibleChanging runs before the flag changes. A graphic control has no window, so its parent
// repaints the area.
void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  VisibleChanging();
  FVisible = visible;
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
  if (FParent) {
    if (FAlign != TAlign::alNone) FParent->AlignControls();
    if (!dynamic_cast<TWinControl*>(this)) FParent->Invalidate();
  }
}

// Needs the whole parent chain to be showing, so a control without a parent never shows unless a
// class overrides this, as the combo list does.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  if (value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetText(const UnicodeString& text) {
  if (text == FText) return;
  FText = text;
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) SetWindowTextW(w->Handle(), FText.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

LRESULT TControl::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
  TMessage m{message, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: MouseMessage(m); return;
    case CM_PARENTFONTCHANGED:
      // FontChanged clears FParentFont on every change to FFont, so the flag is restored after the
      // copy.
      if (FParentFont && FParent) {
        FFont->Assign(FParent->Font());
        FParentFont = true;  // the copy is still the parent's font
      }
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED: Invalidate(); return;
    case WM_CANCELMODE:
      if (MouseCapture()) SetMouseCapture(false);
      DefaultHandler(m);
      return;
    default: DefaultHandler(m); return;
  }
}

// Turns raw mouse messages into events. A left press first cancels modes in other controls and
// captures when csCaptureMouse is set. csClicked makes Click fire only when the release lands
// inside the client rect. A double-click calls DblClick and sends MouseDown with ssDouble.
void TControl::MouseMessage(TMessage& m) {
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const TShiftState shift = KeysToShiftState(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SendCancelMode();
      DefaultHandler(m);
      if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
      if (m.Msg == WM_LBUTTONDOWN) {
        if (ControlStyle & csClickEvents) ControlState |= csClicked;
        ControlState |= csLButtonDown;
        MouseDown(TMouseButton::mbLeft, shift, x, y);
      } else {
        if (ControlStyle & csClickEvents) DblClick();
        MouseDown(TMouseButton::mbLeft, shift | ssDouble, x, y);
      }
      return;
    }
    case WM_LBUTTONUP: {
      DefaultHandler(m);
      if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
      ControlState &= ~csLButtonDown;
      if (ControlState & csClicked) {
        ControlState &= ~csClicked;
        const TRect r = ClientRect();
        // A press followed by a release outside, for example after dragging off the control, gives
        // MouseUp but no Click.
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) Click();
      }
      MouseUp(TMouseButton::mbLeft, shift, x, y);
      return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
      DefaultHandler(m);
      MouseDown(m.Msg == WM_MBUTTONDOWN ? TMouseButton::mbMiddle : TMouseButton::mbRight,
                shift | (m.Msg == WM_RBUTTONDBLCLK ? ssDouble : 0), x, y);
      return;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      DefaultHandler(m);
      MouseUp(m.Msg == WM_MBUTTONUP ? TMouseButton::mbMiddle : TMouseButton::mbRight, shift, x, y);
      return;
    default:
      DefaultHandler(m);
      MouseMove(shift, x, y);
      return;
  }
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// Sends CM_CANCELMODE to the form's focused control when that is another control, so a dropped
// combo box closes when something else is pressed. lParam carries the control pressed.
void TControl::SendCancelMode() {
  TCustomForm* form = GetParentForm(this);
  if (form && form->ActiveControl() && form->ActiveControl() != this)
    form->ActiveControl()->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(this));
}

// Invalidates, with erase, this control's bounds in the parent's window; nothing happens until the
// parent has a window.
void TControl::Invalidate() {
  if (!FParent || !FParent->HandleAllocated()) return;
  const RECT r = BoundsRect();
  InvalidateRect(FParent->Handle(), &r, TRUE);
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// Windowed controls compare the system capture with their handle; graphic controls compare with
// the module's CaptureControl.
bool TControl::MouseCapture() const {
  if (auto* w = dynamic_cast<const TWinControl*>(this)) return w->HandleAllocated() && GetCapture() == w->FHandle;
  return CaptureControl == this;
}

// A graphic control captures through its parent's window and records itself in CaptureControl, so
// CaptureControlOf can name it for that parent. Without a parent nothing happens.
void TControl::SetMouseCapture(bool capture) {
  if (capture == MouseCapture()) return;
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    if (capture)
      ::tabrix::SetCapture(w->Handle());
    else
      ReleaseCapture();
    return;
  }
  if (!FParent) return;
  if (capture) {
    CaptureControl = this;
    ::tabrix::SetCapture(FParent->Handle());
  } else {
    CaptureControl = nullptr;
    ReleaseCapture();
  }
}

// ---------------------------------------------------------------------------

TControl* CaptureControlOf(TWinControl* parent) {
  return CaptureControl && CaptureControl->Parent() == parent ? CaptureControl : nullptr;
}

// A windowed control draws on its own window's DC. A graphic control gets its parent's DC, with
// the origin moved to its top-left and clipping to its size, so Paint draws from (0,0). With no
// window, or when GetDC fails, no handle is set.
void TControlCanvas::CreateHandle() {
  TControl* target = FControl;
  int dx = 0, dy = 0;
  auto* w = dynamic_cast<TWinControl*>(target);
  if (!w) {
    w = target->Parent();
    dx = target->Left();
    dy = target->Top();
  }
  if (!w) return;
  FWindow = w->Handle();
  FOwnDc = GetDC(FWindow);
  if (!FOwnDc) return;
  if (w != target) {
    SetWindowOrgEx(FOwnDc, -dx, -dy, nullptr);
    IntersectClipRect(FOwnDc, 0, 0, target->Width(), target->Height());
  }
  SetHandle(FOwnDc);
}

// Releases only a DC this canvas obtained, detaching it from the canvas first.
void TControlCanvas::FreeHandle() {
  if (!FOwnDc) return;
  SetHandle(HDC());
  ReleaseDC(FWindow, FOwnDc);
  FOwnDc = HDC();
  FWindow = HWND();
}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), FCanvas(std::make_unique<TControlCanvas>(this)) {}

// Marks the control as being destroyed before FCanvas and the base destructors run.
TGraphicControl::~TGraphicControl() { BeginDestroy(); }

}  // namespace tabrix
