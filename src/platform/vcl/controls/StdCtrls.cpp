// Buttons, check boxes, radio buttons, group boxes and labels.

#include "platform/vcl/controls/StdCtrls.h"

#include <algorithm>

#include "platform/vcl/controls/ControlPaint.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Side of the check box and radio mark; the caption starts 4 pixels after it.
constexpr int kMarkSize = 13;  // check box and radio mark, in pixels

// Client coordinates; the right and bottom edges are outside.
bool Inside(const TControl* c, int x, int y) { return x >= 0 && y >= 0 && x < c->Width() && y < c->Height(); }

// Focus for a control that a click moves the focus to, when it can take it.
void FocusOnClick(TWinControl* c) {
  if (c->CanFocus() && !c->Focused()) c->SetFocus();
}

}  // namespace

// ---------------------------------------------------------------------------
// What buttons, check boxes and radio buttons share

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
  TabStop = true;
  SetColor(clBtnFace);
  // A release over the control acts through Toggle, not through the
  // control level's click.
  ControlStyle &= ~csClickEvents;
}

void TButtonControl::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Without double-click messages, a quick second press arrives as another button down and toggles
  // again.
  p.WindowClassStyle &= ~CS_DBLCLKS;
}

void TButtonControl::SetPressed(bool pressed) {
  if (pressed == FPressed) return;
  FPressed = pressed;
  Invalidate();
}

void TButtonControl::AccelPressed() {
  // An accelerator acts as a full click: focus first, then Toggle.
  SetFocus();
  Toggle();
}

void TButtonControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGCHAR:
      // Result 1 tells the dialog handling the character was taken; 0 lets other controls try it.
      if (IsAccel(static_cast<char16_t>(m.WParam), Caption()) && CanFocus()) {
        AccelPressed();
        m.Result = 1;
        return;
      }
      m.Result = 0;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TCustomControl::WndProc(m);
      // Losing focus mid-press cancels both the space-bar and the mouse press without Toggle, so
      // the later key-up or button-up does nothing.
      if (m.Msg == WM_KILLFOCUS) {
        FSpaceDown = false;
        FPressed = false;
      }
      // Focus frame, disabled look and caption all change the painting.
      Invalidate();
      return;
    default: TCustomControl::WndProc(m); return;
  }
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    FocusOnClick(this);
    SetPressed(true);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TButtonControl::MouseMove(TShiftState shift, int x, int y) {
  // While the left button is held the pressed look follows the pointer: dragging off unpresses,
  // coming back presses again.
  if (ControlState & csLButtonDown) SetPressed(Inside(this, x, y));
  TCustomControl::MouseMove(shift, x, y);
}

void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Toggle runs only if the release is over the control while still pressed; releasing outside
  // does nothing.
  if (button == TMouseButton::mbLeft && FPressed) {
    SetPressed(false);
    if (Inside(this, x, y)) Toggle();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TButtonControl::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Space only presses; the action waits for its release in KeyUp, and key repeat leaves the
  // pressed state as it is.
  if (key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
  }
}

void TButtonControl::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  // Only a space whose press this control saw acts.
  if (key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    SetPressed(false);
    Toggle();
  }
}

// ---------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool value) {
  if (value == FDefault) return;
  FDefault = value;
  // Repainted because the default button is drawn with an extra frame.
  Invalidate();
}

// A focused button of the form is the active one; otherwise the default is. With OK default and
// Cancel focused, Cancel is active; with an edit focused, OK is.
bool TButton::Active() const {
  TCustomForm* form = GetParentForm(const_cast<TButton*>(this));
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  if (focused && dynamic_cast<TButton*>(focused) && focused->Focused()) return focused == this;
  return FDefault;
}

void TButton::Click() {
  // The form's ModalResult is set before the click handlers run.
  if (ModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TButtonControl::Click();
}

// Which button looks like the default changes with the focus.
void TButton::InvalidateButtons() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
        // Every button anywhere under the form repaints, recursing into containers, since a focus
        // change may move which one is active.
        if (dynamic_cast<TButton*>(w)) w->Invalidate();
        walk(w);
      }
  };
  walk(form);
}

void TButton::Paint() {
  const HDC dc = Canvas()->Handle();
  RECT r = ClientRect();
  // The active button gets an outer window-frame line and its face is drawn one pixel in.
  if (Active()) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (Pressed()) {
    // Pressed: a flat face inside one shadow line.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  SelectObject(dc, Font()->Handle());
  RECT text = ClientRect();
  // The caption moves one pixel down and right while pressed.
  if (Pressed()) OffsetRect(&text, 1, 1);
  DrawCaption(dc, Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, ColorToRGB(Font()->Color()), Enabled());
  if (Focused()) {
    RECT f = ClientRect();
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGKEY:
      // Enter goes to the active button, Escape to any button with Cancel; a hidden or disabled
      // one declines with Result 0.
      if (((m.WParam == VK_RETURN && Active()) || (m.WParam == VK_ESCAPE && Cancel)) && Visible() && Enabled()) {
        Click();
        m.Result = 1;
        return;
      }
      m.Result = 0;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TButtonControl::WndProc(m);
      // After the base class has moved the focus, all buttons repaint to show the new active one.
      InvalidateButtons();
      return;
    default: TButtonControl::WndProc(m); return;
  }
}

// ---------------------------------------------------------------------------
// Check boxes and radio buttons

TCheckMarkControl::TCheckMarkControl(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckMarkControl::SetChecked(bool value) {
  // This path only repaints; it fires no click.
  SetStateValue(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TCheckMarkControl::SetStateValue(TCheckBoxState state) {
  if (state == FState) return;
  FState = state;
  Invalidate();
}

void TCheckMarkControl::Paint() {
  const HDC dc = Canvas()->Handle();
  const RECT all = ClientRect();
  FillColorRect(dc, all, Color());
  // The mark is centred vertically: a height of 17 puts its top at 2.
  const int top = (Height() - kMarkSize) / 2;
  RECT mark{0, top, kMarkSize, top + kMarkSize};
  UINT style = MarkStyle();
  // A grayed box draws the mark checked and, below, inactive.
  if (FState != TCheckBoxState::cbUnchecked) style |= DFCS_CHECKED;
  if (Pressed()) style |= DFCS_PUSHED;
  if (!Enabled() || FState == TCheckBoxState::cbGrayed) style |= DFCS_INACTIVE;
  DrawFrameControl(dc, &mark, DFC_BUTTON, style);
  SelectObject(dc, Font()->Handle());
  RECT text{kMarkSize + 4, 0, Width(), Height()};
  DrawCaption(dc, Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ColorToRGB(Font()->Color()), Enabled());
  if (Focused()) {
    // The focus frame hugs the caption.
    RECT calc{0, 0, 0, 0};
    const UnicodeString plain = StripHotkey(Caption());
    DrawTextW(dc, plain.c_str(), static_cast<int>(plain.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The caption is vertically centred, and the frame runs one pixel round it, cut at the
    // control's right edge.
    const int textTop = (Height() - calc.bottom) / 2;
    RECT f{text.left - 1, textTop - 1, std::min<LONG>(text.left + calc.right + 1, Width()), textTop + calc.bottom + 1};
    DrawFocusRect(dc, &f);
  }
}

TCheckBox::TCheckBox(TComponent* owner) : TCheckMarkControl(owner) {}

UINT TCheckBox::MarkStyle() const { return DFCS_BUTTONCHECK; }

void TCheckBox::SetState(TCheckBoxState state) {
  if (state == FState) return;
  SetStateValue(state);
  // Click fires only on a real change, since equal states return above.
  TControl::Click();
}

void TCheckBox::Toggle() {
  switch (FState) {
    case TCheckBoxState::cbUnchecked:
      // The cycle is unchecked, grayed (with AllowGrayed only), checked, unchecked; without
      // AllowGrayed it switches between unchecked and checked.
      SetState(AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
  }
}

// A radio button is a tab stop only while checked (SetChecked sets TabStop), so Tab reaches only
// the checked one of a group.
TRadioButton::TRadioButton(TComponent* owner) : TCheckMarkControl(owner) { TabStop = false; }

UINT TRadioButton::MarkStyle() const { return DFCS_BUTTONRADIO; }

namespace {

// The group is every radio button under the same parent, this one included; without a parent only
// this one.
std::vector<TRadioButton*> RadioGroupOf(TRadioButton* button) {
  std::vector<TRadioButton*> group;
  if (TWinControl* parent = button->Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(parent->Controls(i))) group.push_back(r);
  } else {
    group.push_back(button);
  }
  return group;
}

}  // namespace

void TRadioButton::SetChecked(bool value) {
  if (value == Checked()) return;
  SetStateValue(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
  TabStop = value;
  if (!value) return;
  // Unchecking the others ends there: for them the false branch returns before reaching the group.
  for (TRadioButton* other : RadioGroupOf(this))
    if (other != this) other->SetChecked(false);
  // Click fires once the others are cleared, and only on becoming checked.
  TControl::Click();
}

void TRadioButton::WndProc(TMessage& m) {
  if (m.Msg == WM_GETDLGCODE) {
    // Keeps the arrow keys so KeyDown can move within the group.
    m.Result = DLGC_WANTARROWS;
    return;
  }
  TCheckMarkControl::WndProc(m);
}

void TRadioButton::KeyDown(WORD& key, TShiftState shift) {
  TCheckMarkControl::KeyDown(key, shift);
  int step = 0;
  if (key == VK_DOWN || key == VK_RIGHT) step = 1;
  if (key == VK_UP || key == VK_LEFT) step = -1;
  if (!step) return;
  // The arrow is consumed even when no other button can take the focus.
  key = 0;
  // The next button of the group that can take the focus, round the end.
  std::vector<TRadioButton*> group = RadioGroupOf(this);
  const auto n = static_cast<int>(group.size());
  const int at = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
  for (int i = 1; i < n; ++i) {
    // The index wraps both ways: 3 buttons, at 0, step -1 gives (-1 % 3 + 3) % 3 = 2; moving the
    // focus checks the button too.
    TRadioButton* next = group[static_cast<std::size_t>(((at + step * i) % n + n) % n)];
    if (!next->CanFocus()) continue;
    next->SetFocus();
    next->SetChecked(true);
    return;
  }
}

// ---------------------------------------------------------------------------
// Group boxes

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::Paint() {
  const HDC dc = Canvas()->Handle();
  FillColorRect(dc, ClientRect(), Color());
  SelectObject(dc, Font()->Handle());
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  RECT frame = ClientRect();
  // The frame starts half a text line down, so its top line runs through the caption.
  frame.top = tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (Caption().empty()) return;
  const UnicodeString plain = StripHotkey(Caption());
  RECT calc{0, 0, 0, 0};
  DrawTextW(dc, plain.c_str(), static_cast<int>(plain.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // The caption's background blanks the frame line from 8 pixels in, text width plus 2, and stops
  // 2 pixels short of the right edge.
  RECT text{8, 0, std::min<LONG>(8 + calc.right + 2, Width() - 2), tm.tmHeight};
  FillColorRect(dc, text, Color());
  text.left += 1;
  DrawCaption(dc, Caption(), text, DT_LEFT | DT_TOP | DT_SINGLELINE, ColorToRGB(Font()->Color()), Enabled());
}

// ---------------------------------------------------------------------------
// Labels

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 65, 17);
  ControlStyle &= ~csCaptureMouse;
}

UINT TLabel::TextFormat() const {
  // Word wrap breaks lines; otherwise the text is one line.
  UINT f = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  switch (Alignment) {
    case TAlignment::taLeftJustify: f |= DT_LEFT; break;
    case TAlignment::taRightJustify: f |= DT_RIGHT; break;
    case TAlignment::taCenter: f |= DT_CENTER; break;
  }
  // Vertical layout applies only to single-line text, as DT_VCENTER and DT_BOTTOM work only with
  // DT_SINGLELINE.
  if (!FWordWrap) {
    if (Layout == TTextLayout::tlCenter) f |= DT_VCENTER;
    if (Layout == TTextLayout::tlBottom) f |= DT_BOTTOM;
  }
  return f;
}

void TLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool value) {
  FWordWrap = value;
  AdjustBounds();
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize) return;
  // A memory device context compatible with the screen, used only to measure the text.
  const HDC dc = CreateCompatibleDC(HDC());
  const HGDIOBJ old = SelectObject(dc, Font()->Handle());
  // With ShowAccelChar the hotkey marks are not drawn, so the text is measured without them.
  const UnicodeString text = ShowAccelChar ? StripHotkey(Caption()) : Caption();
  // Wrapped text keeps the width and measures the height; single-line text measures both.
  RECT r{0, 0, FWordWrap ? Width() : 0, 0};
  // An empty caption is measured as a space, so the label keeps one line's height.
  DrawTextW(dc, text.empty() ? u" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  DeleteDC(dc);
  SetBounds(Left(), Top(), FWordWrap ? Width() : r.right, r.bottom);
}

void TLabel::Paint() {
  const HDC dc = Canvas()->Handle();
  if (!Transparent) FillColorRect(dc, ClientRect(), Color());
  SelectObject(dc, Font()->Handle());
  const RECT r = ClientRect();
  const COLORREF color = ColorToRGB(Font()->Color());
  // DrawCaption draws the hotkey underline and the disabled look.
  if (ShowAccelChar) {
    DrawCaption(dc, Caption(), r, TextFormat(), color, Enabled());
    return;
  }
  // Without accelerator characters the caption is drawn as it is, '&' included.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Enabled() ? color : GetSysColor(COLOR_GRAYTEXT));
  RECT t = r;
  DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &t, TextFormat() | DT_NOPREFIX);
}

void TLabel::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGCHAR:
      // The label's accelerator moves the focus to its focus control, when there is one that can
      // take it.
      if (ShowAccelChar && FFocusControl && IsAccel(static_cast<char16_t>(m.WParam), Caption()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        m.Result = 1;
        return;
      }
      m.Result = 0;
      return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      TGraphicControl::WndProc(m);
      // Size and look depend on the text and the font.
      AdjustBounds();
      Invalidate();
      return;
    default: TGraphicControl::WndProc(m); return;
  }
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // A freed focus control is forgotten.
  if (operation == TOperation::opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TLabel::SetFocusControl(TWinControl* control) {
  // The old control's free notification is dropped first, so only the current one notifies this
  // label.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = control;
  if (control) control->FreeNotification(this);
}

}  // namespace tabrix
