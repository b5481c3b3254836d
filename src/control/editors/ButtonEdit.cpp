// The button edit: buttons, check box, mouse tracking, keys, up/down
// stepping, part hints and the text hint. Its popup side and the spelling
// underlines are in ButtonEditPopup.cpp.

#include "control/editors/ButtonEdit.h"

#include <algorithm>

#include "foundation/ControlLook.h"
#include "foundation/NumberText.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// The two timer ids share the edit's window, so they must differ.
constexpr UINT_PTR kHintTimer = 1;
constexpr UINT_PTR kUpDownTimer = 2;
// The hint is polled every 100 ms rather than driven by mouse-leave messages.
constexpr UINT kHintTick = 100;
// A held up/down button waits 700 ms before its first repeat, then steps every 100 ms.
constexpr UINT kUpDownDelay = 700;
constexpr UINT kUpDownRepeat = 100;
constexpr TColor kTextHintColor = 0x808080;

// Half-open test: the right and bottom edges are outside, so neighbouring button rectangles never
// both contain a point.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// The protected key handler of another control, reached the way the class
// library lets a friend unit reach it.
struct TKeyAccess : TWinControl {
  using TWinControl::KeyDown;
};

}  // namespace

// Measures text in the given font on a device context from GetDC. The previous font is selected
// back before the context is released.
SIZE ScreenTextExtent(HFONT font, const UnicodeString& text) {
  SIZE size{0, 0};
  const HDC dc = GetDC(HWND());
  const HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
  return size;
}

// The default button width is the system's vertical scroll bar width. The hint window is owned by
// this edit.
TCustomButtonEdit::TCustomButtonEdit(TComponent* owner)
    : TCustomMaskEdit(owner),
      FButtonWidth(GetSystemMetrics(SM_CXVSCROLL)),
      FPickList(std::make_unique<TStringList>()),
      FEditHints(std::make_unique<TStringList>()) {
  FHintWindow = new THintWindow(this);
  TabStop = true;
}

// If the popup list was open, the shared popup nesting count is lowered, never below 0. At zero
// the look's PopupActive flag is cleared.
TCustomButtonEdit::~TCustomButtonEdit() {
  BeginDestroy();
  if (FListVisible) {
    PopupNesting = std::max(0, PopupNesting - 1);
    if (PopupNesting == 0) ControlLook().PopupActive = false;
  }
  FreePopupControl();
  if (FImages) FImages->RemoveFreeNotification(this);
  DestroyHandle();
}

// A null parent is ignored. Otherwise the edit becomes a hidden, borderless child using the
// parent's colour and font.
void TCustomButtonEdit::LinkToParent(TWinControl* control) {
  if (!control) return;
  SetParent(control);
  TabStop = true;
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetVisible(false);
  SetColor(control->Color());
  SetFont(control->Font());
  FIsInplaced = true;
}

// The in-place flag alone is not enough: the owner must also be the current parent.
bool TCustomButtonEdit::IsInplace() const {
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  return FIsInplaced && owner && owner == Parent();
}

// ---------------------------------------------------------------------------
// Geometry

TRect TCustomButtonEdit::ButtonRect(int n) {
  // Buttons are laid from the right edge inward: 1 pick list, 2 ellipsis, 3 up/down. Example:
  // client width 100, button width 17, pick list and ellipsis set, n=3 gives offset 51, so the
  // rectangle spans 49..66. With n=1 it spans 83..100.
  int offset = FButtonWidth;
  if (n >= 2 && FEditStyle.Contains(ebsPickList)) offset += FButtonWidth;
  if (n == 3 && FEditStyle.Contains(ebsEllipsis)) offset += FButtonWidth;
  const int w = ClientWidth();
  return TRect(w - offset, 0, w - offset + FButtonWidth, ClientHeight());
}

// The check box is a square of the client height at the left edge.
bool TCustomButtonEdit::InCheckBox(int x, int y) { return Inside(TRect(0, 0, ClientHeight(), ClientHeight()), x, y); }

// Parts are numbered 1 check box, 2 pick list, 3 ellipsis, 4 up/down, and 0 for none. They also
// index the hint strings as part-1.
int TCustomButtonEdit::HintPartAt(int x, int y) {
  if (FEditStyle.Contains(ebsCheck) && InCheckBox(x, y)) return 1;
  if (FEditStyle.Contains(ebsPickList) && Inside(ButtonRect(1), x, y)) return 2;
  if (FEditStyle.Contains(ebsEllipsis) && Inside(ButtonRect(2), x, y)) return 3;
  if (FEditStyle.Contains(ebsUpDown) && Inside(ButtonRect(3), x, y)) return 4;
  return 0;
}

// In place, the text starts one pixel in and FTopDelta down, so it sits at the bottom of the cell.
TRect TCustomButtonEdit::GetEditRect() {
  if (IsInplace()) return TRect(1, FTopDelta, ClientWidth(), ClientHeight());
  return ClientRect();
}

// Narrows the formatting rectangle by one button width per button style, and by the check box plus
// 2. It returns early when nothing changed, because every paint calls it and EM_SETRECTNP would
// otherwise be sent each time.
void TCustomButtonEdit::BoundsChanged() {
  if (!HandleAllocated()) return;
  TRect r = GetEditRect();
  for (TEditorButtonStyle s : {ebsPickList, ebsEllipsis, ebsUpDown})
    if (FEditStyle.Contains(s)) r.Right -= FButtonWidth;
  if (FEditStyle.Contains(ebsCheck)) r.Left += ClientHeight() + 2;
  RECT now{};
  SendMessageW(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&now));
  if (now.left == r.Left && now.top == r.Top && now.right == r.Right && now.bottom == r.Bottom) return;
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  SendMessageW(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
  // Keeps the caret in view after the text area shrinks.
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

// Without a window the text is assumed to fill the client height minus 2. With one, the height of
// an "x" is measured: client 21 and text 16 give FTopDelta 4, clamped at 0.
void TCustomButtonEdit::UpdateFontMetrics() {
  if (!HandleAllocated()) {
    FTopDelta = 0;
    FFontHeight = ClientHeight() - 2;
    return;
  }
  const int h = ScreenTextExtent(Font()->Handle(), u"x").cy;
  FTopDelta = std::max(0, ClientHeight() - h - 1);
  FFontHeight = h;
}

// ---------------------------------------------------------------------------
// Selection and value

bool TCustomButtonEdit::LeftSide() {
  // True only for an empty selection at position 0.
  const TSelection s = Selection();
  return s.StartPos == 0 && s.EndPos == 0;
}

bool TCustomButtonEdit::RightSide() {
  const TSelection s = Selection();
  // Compares against the window's text length, so the caret must sit after the last character with
  // nothing selected.
  const int n = GetWindowTextLengthW(Handle());
  return s.StartPos == n && s.EndPos == n;
}

// An empty text with an empty selection also counts as all selected (0 == 0).
bool TCustomButtonEdit::AllSelected() {
  const TSelection s = Selection();
  return s.EndPos - s.StartPos == GetWindowTextLengthW(Handle());
}

bool TCustomButtonEdit::IsSelected() {
  const TSelection s = Selection();
  return s.EndPos > s.StartPos;
}

TSelection TCustomButtonEdit::Selection() {
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return TSelection{static_cast<int>(start), static_cast<int>(end)};
}

void TCustomButtonEdit::SetSelection(TSelection value) {
  SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(value.StartPos), value.EndPos);
}

// The replacement is undoable (TRUE), and the inserted text is then selected: start 3 with "ab"
// gives selection 3..5.
void TCustomButtonEdit::SetSelText(const UnicodeString& value) {
  const int start = Selection().StartPos;
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(value.c_str()));
  SetSelection(TSelection{start, start + static_cast<int>(value.size())});
}

int TCustomButtonEdit::Value() { return ExtractInteger(Text()); }

void TCustomButtonEdit::SetValue(int value) { SetText(IntToStr(value)); }

// A focused read-only edit hides its caret, and making it editable shows the caret again.
void TCustomButtonEdit::SetReadOnly(bool value) {
  TCustomMaskEdit::SetReadOnly(value);
  if (HandleAllocated() && Focused()) {
    if (value)
      HideCaret(Handle());
    else
      ShowCaret(Handle());
  }
}

// ---------------------------------------------------------------------------
// Properties

void TCustomButtonEdit::SetButtonWidth(int value) {
  // Widths below 7 become 7. An equal value causes no relayout.
  value = std::max(7, value);
  if (value == FButtonWidth) return;
  FButtonWidth = value;
  BoundsChanged();
  Invalidate();
}

void TCustomButtonEdit::SetEditStyle(TEditorButtonStyles value) {
  // A password edit refuses every non-empty button style, leaving the styles unchanged.
  if (Password() && !value.Empty()) return;
  FEditStyle = value;
  // The popup control is rebuilt only while its list is closed, so an open list is never freed
  // under the user.
  if (!FListVisible) {
    FreePopupControl();
    if (FEditStyle.Contains(ebsPickList)) CreatePopupControl();
  }
  BoundsChanged();
  HideHint();
  Invalidate();
}

// OnGetCheckState may replace the stored state on every read, so the shown state can differ from
// FCheckState.
TMultiCheckState TCustomButtonEdit::CheckState() {
  TMultiCheckState v = FCheckState;
  if (OnGetCheckState) OnGetCheckState(this, v);
  return v;
}

void TCustomButtonEdit::SetCheckState(TMultiCheckState value) {
  FCheckState = value;
  if (OnSetCheckState) OnSetCheckState(this, value);
  Invalidate();
}

// A null list clears the pick list. Otherwise its items are copied.
void TCustomButtonEdit::SetPickList(const TStrings* value) {
  if (value)
    FPickList->Assign(value);
  else
    FPickList->Clear();
}

void TCustomButtonEdit::SetEditHints(const TStrings* value) {
  if (value)
    FEditHints->Assign(value);
  else
    FEditHints->Clear();
  // Hint texts changed, so any hint showing for the old texts is hidden.
  HideHint();
}

void TCustomButtonEdit::SetMultiLine(bool value) {
  FMultiLine = value;
  if (!value) SetWordWrap(false);
}

// Word wrap needs multi-line. Turning it on in a one-line edit is ignored, and a real change
// recreates the window so CreateParams takes effect.
void TCustomButtonEdit::SetWordWrap(bool value) {
  if (value == FWordWrap || (value && !FMultiLine)) return;
  FWordWrap = value;
  RecreateWnd();
}

void TCustomButtonEdit::SetImages(TCustomImageList* value) {
  if (value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = value;
  if (FImages) FImages->FreeNotification(this);
  Invalidate();
}

void TCustomButtonEdit::SetImageIndex(int value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  Invalidate();
}

// A password edit loses all buttons. Recreating the window drops ES_MULTILINE, because
// CreateParams adds it only without a password character.
void TCustomButtonEdit::SetPassword(bool value) {
  if (value) {
    SetPasswordChar(u'*');
    FEditStyle = TEditorButtonStyles();
    if (!FListVisible) FreePopupControl();
  } else {
    SetPasswordChar(0);
  }
  RecreateWnd();
}

void TCustomButtonEdit::SetTextHint(const UnicodeString& value) {
  FTextHint = value;
  Invalidate();
}

// The grey hint shows only while the edit text is empty and the edit is not focused.
bool TCustomButtonEdit::ShowingTextHint() {
  return !FTextHint.empty() && EditText().empty() && !(HandleAllocated() && Focused());
}

void TCustomButtonEdit::Notification(TComponent* component, TOperation operation) {
  TCustomMaskEdit::Notification(component, operation);
  // The image list has been freed, so the pointer is cleared before the next paint.
  if (operation == TOperation::opRemove && component == FImages) {
    FImages = nullptr;
    Invalidate();
  }
  // A freed popup list box is reported with its Tag.
  if (operation == TOperation::opRemove && component && component == FPopupListBox) PopupControlFreed(component->Tag);
}

// ---------------------------------------------------------------------------
// Window

void TCustomButtonEdit::CreateParams(TCreateParams& params) {
  TCustomMaskEdit::CreateParams(params);
  // The system edit is multi-line so that EM_SETRECTNP can keep the text clear of the buttons.
  // Edit controls honour a formatting rectangle only in multi-line style.
  if (!PasswordChar()) params.Style |= ES_MULTILINE;
  // Without auto horizontal scroll, long lines wrap inside the formatting rectangle.
  if (FWordWrap) params.Style &= ~ES_AUTOHSCROLL;
}

void TCustomButtonEdit::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  if (!HandleAllocated()) return;
  // Each new window restarts the hint polling timer. Font metrics need the handle, so they are
  // measured after it exists.
  SetTimer(Handle(), kHintTimer, kHintTick, nullptr);
  UpdateFontMetrics();
  BoundsChanged();
}

void TCustomButtonEdit::DestroyWnd() {
  if (HandleAllocated()) {
    KillTimer(Handle(), kHintTimer);
    KillTimer(Handle(), kUpDownTimer);
  }
  // Clearing the flag stops a recreated window from treating its first up/down tick as the end of
  // the initial delay.
  FWaitingUpDown = false;
  TCustomMaskEdit::DestroyWnd();
}

void TCustomButtonEdit::Invalidate() { TCustomMaskEdit::Invalidate(); }

void TCustomButtonEdit::InvalidateButton(int n) {
  if (!HandleAllocated()) return;
  const TRect r = ButtonRect(n);
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  // FALSE: the button area is repainted without erasing first.
  InvalidateRect(Handle(), &rect, FALSE);
}

// The system edit has painted its text; the parts of the button edit go over
// the rest of the client area.
void TCustomButtonEdit::PaintWindow(HDC dc) {
  // w tracks the left edge of the leftmost button drawn. Each part is clipped out so later drawing
  // cannot cover it.
  int w = ClientWidth();
  const int ch = ClientHeight();
  TBrush brush;
  brush.SetColor(Color());
  if (FEditStyle.Contains(ebsPickList)) {
    const TRect r = ButtonRect(1);
    // A button that would start at or left of x=0 is not drawn.
    if (r.Left > 0) {
      // The pick-list button looks disabled when there is no popup list box to drop.
      const int flags = (FButtonState[0].Pressed ? kButtonPressed : 0) | (FPopupListBox ? 0 : kButtonDisabled);
      DrawEditButton(dc, r, &brush, FImages, FEditStyle.Contains(ebsCalendar) ? ebkCalendar : ebkDropDown, flags,
                     FImageIndex);
      ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
      w = r.Left;
    }
  }
  if (FEditStyle.Contains(ebsEllipsis)) {
    const TRect r = ButtonRect(2);
    if (r.Left > 0) {
      // An image wins over the calendar glyph, and the calendar glyph goes to the ellipsis only
      // when there is no pick-list button to carry it.
      TEditButtonKind kind = ebkEllipsis;
      if (FImages && FImageIndex != -1)
        kind = ebkImage;
      else if (FEditStyle.Contains(ebsCalendar) && !FEditStyle.Contains(ebsPickList))
        kind = ebkCalendar;
      DrawEditButton(dc, r, &brush, FImages, kind, FButtonState[1].Pressed ? kButtonPressed : 0, FImageIndex);
      ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
      w = r.Left;
    }
  }
  if (FEditStyle.Contains(ebsUpDown)) {
    const TRect r = ButtonRect(3);
    // Each half is half the height rounded down, so an odd height leaves the middle row undrawn.
    const int half = r.Height() / 2;
    const bool pressed = FButtonState[2].Pressed;
    // The pressed look goes only to the half that was clicked, as FUpping records.
    DrawEditButton(dc, TRect(r.Left, r.Top, r.Right, r.Top + half), &brush, nullptr, ebkUpHalf,
                   FUpping && pressed ? kButtonPressed : 0, -1);
    DrawEditButton(dc, TRect(r.Left, r.Bottom - half, r.Right, r.Bottom), &brush, nullptr, ebkDownHalf,
                   !FUpping && pressed ? kButtonPressed : 0, -1);
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    w = r.Left;
  }
  // The check box is drawn only if it fits left of the leftmost button.
  if (FEditStyle.Contains(ebsCheck) && ch + 1 < w) {
    RECT box{0, 0, ch + 1, ch};
    if (ControlLook().LookStyle == 0) DrawEdge(dc, &box, BDR_SUNKENINNER, BF_RECT);
    TColor color = 0;
    if (FEditStyle.Contains(ebsColorBox))
      color = OnCheckBoxColor ? static_cast<TColor>(ColorToRGB(OnCheckBoxColor(this))) : ColorFromText(Text());
    DrawCheckGlyph(dc, TRect(2, 1, ch + 1, ch - 1), CheckState(), color,
                   FEditStyle.Contains(ebsColorBox) ? kButtonPressed : 0);
    ExcludeClipRect(dc, 0, 0, ch + 1, ch);
  }
  // The rectangle is brought up to date before the text hint reads it back with EM_GETRECT.
  BoundsChanged();
  if (ShowingTextHint()) {
    RECT r{};
    SendMessageW(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(kTextHintColor));
    ExtTextOutW(dc, r.left, r.top, ETO_CLIPPED, &r, FTextHint.c_str(), static_cast<UINT>(FTextHint.size()), nullptr);
    SelectObject(dc, old);
  }
  if (SpellCheckActive() && MisspelledWords() && MisspelledWords()->Count() > 0) DrawSpellingUnderlines(dc);
}

// ---------------------------------------------------------------------------
// Mouse

bool TCustomButtonEdit::ButtonMouseDown(TMessage& m) {
  // Returns whether the press hit a part. On a hit the mouse is captured and the click is noted;
  // otherwise capture is released and an open list closes.
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const TShiftState shift = KeysToShiftState(m.WParam);
  FEditButtonActive = FSettingCheck = false;
  bool handled = true;
  if (FEditStyle.Contains(ebsCheck) && InCheckBox(x, y)) {
    // The check toggles on the press itself, backwards with Shift.
    ToggleCheck(shift & ssShift);
    FSettingCheck = FEditButtonActive = true;
  } else if (FEditStyle.Contains(ebsPickList) && Inside(ButtonRect(1), x, y)) {
    // Pressing the pick-list button while its list is open closes the list without taking a value.
    if (FListVisible) {
      CloseUp(false);
    } else {
      FButtonState[0] = TEditButtonState{true, true};
      InvalidateButton(1);
      DropDown();
    }
    FEditButtonActive = true;
  } else if (FEditStyle.Contains(ebsEllipsis) && Inside(ButtonRect(2), x, y)) {
    FButtonState[1] = TEditButtonState{true, true};
    InvalidateButton(2);
    FEditButtonActive = true;
  } else if (FEditStyle.Contains(ebsUpDown) && Inside(ButtonRect(3), x, y)) {
    // The upper half of the client height steps up, the lower half steps down.
    FUpping = y < ClientHeight() / 2;
    FButtonState[2] = TEditButtonState{true, true};
    InvalidateButton(3);
    FEditButtonActive = true;
    FWaitingUpDown = true;
    // The first timer tick only ends the initial delay; stepping starts with the repeat timer.
    SetTimer(Handle(), kUpDownTimer, kUpDownDelay, nullptr);
  } else {
    handled = false;
    if (FListVisible) CloseUp(false);
  }
  if (handled) {
    // Other controls are told to cancel their mouse modes before this edit takes capture.
    SendCancelMode();
    SetMouseCapture(true);
    if (ControlStyle & csClickEvents) ControlState |= csClicked;
  } else {
    SetMouseCapture(false);
  }
  return handled;
}

void TCustomButtonEdit::TrackButton(int x, int y, int n) {
  // Parts 1..3 map to FButtonState[0..2]. The button redraws only when its pressed look changes as
  // the mouse crosses its edge.
  TEditButtonState& s = FButtonState[static_cast<std::size_t>(n - 1)];
  const bool pressed = Inside(ButtonRect(n), x, y);
  if (pressed == s.Pressed) return;
  s.Pressed = pressed;
  InvalidateButton(n);
}

void TCustomButtonEdit::StopTracking(int n) {
  // Only a tracked button releases capture, so repeated calls are harmless.
  TEditButtonState& s = FButtonState[static_cast<std::size_t>(n - 1)];
  if (!s.Tracking) return;
  const bool was = s.Pressed;
  s.Pressed = false;
  s.Tracking = false;
  if (was) InvalidateButton(n);
  SetMouseCapture(false);
}

void TCustomButtonEdit::ToggleCheck(bool reverse) {
  SetCheckState(NextCheckState(reverse, CheckState(), FMultiCheckSet));
}

void TCustomButtonEdit::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}

// A handler replaces the built-in stepping entirely.
void TCustomButtonEdit::UpDownClick() {
  if (OnUpDownButtonClick)
    OnUpDownButtonClick(this, FUpping);
  else
    DoUpDown();
}

void TCustomButtonEdit::DblClick() {
  // A double click that lands on the check box does not also raise a double-click.
  if (FSettingCheck) return;
  TCustomMaskEdit::DblClick();
}

// Selects the run between separators around the caret. For "12:30:45" with the caret at 4, the run
// grows from 3 to 5 and selects "30".
void TCustomButtonEdit::SelectMaskSegment() {
  const UnicodeString text = EditText();
  const int n = static_cast<int>(text.size());
  const char16_t dateSep = FormatSettings().DateSeparator;
  auto stop = [&](char16_t c) {
    return c == u'-' || c == u'.' || c == u'/' || c == u':' || c == u'\\' || c == dateSep;
  };
  int caret = std::clamp(Selection().StartPos, 0, n);
  int start = caret, end = caret;
  while (start > 0 && !stop(text[static_cast<std::size_t>(start - 1)])) --start;
  while (end < n && !stop(text[static_cast<std::size_t>(end)])) ++end;
  SetSelection(TSelection{start, end});
}

// ---------------------------------------------------------------------------
// Up/down stepping

UnicodeString TCustomButtonEdit::NumberFallback() {
  // For a masked edit, builds a template from the mask slots in the selection, or all slots when
  // nothing is selected. Digit slots become '0', other input slots their kind character, and
  // literals stay. A 99:99 mask gives "00:00".
  if (IsMasked()) {
    const std::vector<TMaskSlot> slots = MaskSlots(EditMask());
    TSelection s = Selection();
    // Selection positions index mask slots directly.
    if (s.EndPos <= s.StartPos) s = TSelection{0, static_cast<int>(slots.size())};
    UnicodeString part;
    for (int i = std::max(0, s.StartPos); i < std::min<int>(s.EndPos, static_cast<int>(slots.size())); ++i) {
      const TMaskSlot& slot = slots[static_cast<std::size_t>(i)];
      if (!slot.Input)
        part += slot.Literal;
      else
        part += (slot.Kind == u'#' || slot.Kind == u'0' || slot.Kind == u'9') ? u'0' : slot.Kind;
    }
    if (!part.empty()) return part;
  }
  // An unmasked edit falls back to "0" only when its text is empty.
  return Text().empty() ? UnicodeString(u"0") : UnicodeString();
}

void TCustomButtonEdit::DoUpDown() {
  const bool keep = IsMasked();
  const UnicodeString fallback = NumberFallback();
  // Without a selection the whole text is stepped by 1; otherwise only the selected part is
  // replaced. A masked edit keeps its layout.
  if (!IsSelected()) {
    const UnicodeString t = Text();
    SetText(FUpping ? IncNumberText(t, fallback, 1, keep) : DecNumberText(t, fallback, 1, keep));
  } else {
    const UnicodeString t = SelText();
    SetSelText(FUpping ? IncNumberText(t, fallback, 1, keep) : DecNumberText(t, fallback, 1, keep));
  }
  SetModified(true);
}

// ---------------------------------------------------------------------------
// Keys

bool TCustomButtonEdit::ValidateChar(char16_t ch) { return OnValidateChar ? OnValidateChar(ch) : true; }

void TCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
  // Ctrl+Enter (no Shift or Alt) clicks the ellipsis button. The queued Enter character is removed
  // so no line break reaches the multi-line edit.
  if (FEditStyle.Contains(ebsEllipsis) && key == VK_RETURN && mods == ssCtrl) {
    RemovePendingMessage(Handle(), WM_CHAR);
    EditButtonClick();
  }
  // Space toggles the check only when read-only or with Ctrl, so plain Space still types.
  if (key == VK_SPACE && FEditStyle.Contains(ebsCheck) && (GetReadOnly() || (shift & ssCtrl))) {
    ToggleCheck(shift & ssShift);
    RemovePendingMessage(Handle(), WM_CHAR);
  }
  // In place, the owning control sees the key first and can consume it by zeroing it.
  if (IsInplace() && key) {
    // The member pointer is taken through TKeyAccess because KeyDown is protected in TWinControl.
    auto handler = &TKeyAccess::KeyDown;
    (static_cast<TWinControl*>(Owner())->*handler)(key, shift);
  }
  if (!key) return;
  TCustomMaskEdit::KeyDown(key, shift);
  // A multi-line edit keeps Enter, Escape and Ctrl keys for itself.
  if (!key || FMultiLine) return;
  if (key == VK_RETURN || key == VK_ESCAPE) {
    // Enter and Escape select the whole text and discard their characters.
    SelectAll();
    RemovePendingMessage(Handle(), WM_CHAR);
    return;
  }
  if (!(shift & ssCtrl)) return;
  const char16_t* insert = nullptr;
  // Ctrl with bracket, comma or period keys types the literal character. Ctrl+A selects all. Other
  // Ctrl keys pass on untouched.
  switch (key) {
    case VK_OEM_4: insert = u"["; break;
    case VK_OEM_6: insert = u"]"; break;
    case VK_OEM_COMMA: insert = u"<"; break;
    case VK_OEM_PERIOD: insert = u">"; break;
    case 'A': break;
    default: return;
  }
  if (insert)
    SetSelText(insert);
  else
    SelectAll();
  RemovePendingMessage(Handle(), WM_CHAR);
  // The key is consumed so the base edit does not act on it again.
  key = 0;
}

void TCustomButtonEdit::KeyPress(char16_t& key) {
  // The window is a multi-line system edit, which would take a tab as text;
  // Tab is a key that moves on (or, with the popup open, does nothing).
  if (key == u'\t') {
    key = 0;
    return;
  }
  // Only printable characters go to OnValidateChar, and not while the list is open. A rejection
  // beeps and drops the character.
  if (key >= u' ' && !FListVisible && !ValidateChar(key)) {
    MessageBeep(0);
    key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(key);
}

// ---------------------------------------------------------------------------
// Part hints

void TCustomButtonEdit::HideHint() {
  // Clearing FHintObject makes the next hover over any part show its hint afresh.
  if (FHintWindow && FHintWindow->Showing()) ShowWindow(FHintWindow->Handle(), SW_HIDE);
  FHintObject = 0;
}

void TCustomButtonEdit::UpdateHint() {
  // Called from the polling timer. With no hint texts, no parent or a hidden edit, nothing shows.
  if (FEditHints->Count() == 0 || !Parent() || !Showing()) {
    HideHint();
    return;
  }
  POINT p;
  GetCursorPos(&p);
  const TPoint local = ScreenToClient(TPoint(p));
  bool overHint = false;
  if (FHintWindow->Showing()) {
    RECT hr;
    GetWindowRect(FHintWindow->Handle(), &hr);
    overHint = p.x >= hr.left && p.x < hr.right && p.y >= hr.top && p.y < hr.bottom;
  }
  // The hint stays while the cursor is over the edit or over the hint window itself.
  if (!Inside(ClientRect(), local.X, local.Y) && !overHint) {
    HideHint();
    return;
  }
  int part = HintPartAt(local.X, local.Y);
  UnicodeString text = part > 0 && part - 1 < FEditHints->Count() ? FEditHints->Strings(part - 1) : UnicodeString();
  if (text.empty()) part = 0;
  if (part == 0 || FListVisible) {
    HideHint();
    return;
  }
  // The same part keeps its hint where it is, so polling does not make it flicker.
  if (part == FHintObject) return;
  FHintObject = part;
  FHintWindow->SetFont(Font());
  FHintWindow->Font()->SetColor(clInfoText);
  FHintWindow->SetColor(clInfoBk);
  const SIZE size = ScreenTextExtent(Font()->Handle(), text);
  const int width = size.cx + 10, height = size.cy + 1;
  // The hint sits just below the edit. The check box's hint aligns left; a button's hint ends at
  // that button's right edge.
  const TPoint below = Parent()->ClientToScreen(TPoint(Left(), Top() + Height()));
  int x = below.X;
  const int right = below.X + Width();
  if (part == 2) x = right - width;
  // Example: button width 17 with a pick list, so the ellipsis hint ends 17 pixels left of the
  // edit's right edge.
  if (part == 3) x = right - width - (FEditStyle.Contains(ebsPickList) ? FButtonWidth : 0);
  if (part == 4)
    x = right - width - (FEditStyle.Contains(ebsPickList) ? FButtonWidth : 0) -
        (FEditStyle.Contains(ebsEllipsis) ? FButtonWidth : 0);
  FHintWindow->ActivateHint(Bounds(x, below.Y, width, height), text);
}

// ---------------------------------------------------------------------------
// The window procedure

void TCustomButtonEdit::WndProc(TMessage& m) {
  // The popup side sees every message first; false means it consumed the message.
  if (!PopupWndProc(m)) return;
  switch (m.Msg) {
    case WM_PAINT: {
      // The rectangle is set before the system edit paints its text, then the parts are painted
      // over a fresh device context.
      BoundsChanged();
      TCustomMaskEdit::WndProc(m);
      if (!HandleAllocated()) return;
      const HDC dc = GetDC(Handle());
      PaintWindow(dc);
      ReleaseDC(Handle(), dc);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press within the double-click time after ClickTime is turned into a double click. The
      // unsigned difference also holds when the message clock wraps.
      if (m.Msg == WM_LBUTTONDOWN && ClickTime != 0 &&
          static_cast<DWORD>(GetMessageTime() - static_cast<DWORD>(ClickTime)) < GetDoubleClickTime())
        m.Msg = WM_LBUTTONDBLCLK;
      ClickTime = 0;
      // A double click on a button is treated as one more press, so fast clicks on a button all
      // count.
      if (m.Msg == WM_LBUTTONDBLCLK && FEditButtonActive) m.Msg = WM_LBUTTONDOWN;
      if (m.Msg == WM_LBUTTONDOWN && ButtonMouseDown(m)) return;
      // A double click in the check box column (only x is tested) toggles again instead of
      // reaching the edit.
      if (m.Msg == WM_LBUTTONDBLCLK && (FEditStyle.Contains(ebsCheck) && InCheckBox(GET_X_LPARAM(m.LParam), 0))) {
        ButtonMouseDown(m);
        return;
      }
      const bool dbl = m.Msg == WM_LBUTTONDBLCLK;
      TCustomMaskEdit::WndProc(m);
      if (dbl && IsMasked() && SelectMaskedText) SelectMaskSegment();
      // In place, the owner's mouse-down handler gets the press in its own coordinates, with
      // ssDouble for double clicks.
      if (IsInplace() && Parent()->OnMouseDown) {
        const TPoint p =
            Parent()->ScreenToClient(ClientToScreen(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam))));
        Parent()->OnMouseDown(Parent(), TMouseButton::mbLeft, KeysToShiftState(m.WParam) | (dbl ? ssDouble : 0), p.X,
                              p.Y);
      }
      return;
    }
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
      // While the pick-list button is held, dragging into the open list hands the press to the
      // list box, so press-drag-release picks an item.
      if (FButtonState[0].Tracking) {
        TrackButton(x, y, 1);
        if (FListVisible && FPopupListBox) {
          const TPoint p = FPopupListBox->ScreenToClient(ClientToScreen(TPoint(x, y)));
          if (Inside(FPopupListBox->ClientRect(), p.X, p.Y)) {
            StopTracking(1);
            SendMessageW(FPopupListBox->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
          }
        }
        return;
      }
      // A tracked ellipsis or up/down button takes the move alone; the edit's own selection
      // dragging does not run.
      if (FButtonState[1].Tracking) return TrackButton(x, y, 2);
      if (FButtonState[2].Tracking) return TrackButton(x, y, 3);
      TCustomMaskEdit::WndProc(m);
      if (IsInplace() && Parent()->OnMouseMove) {
        const TPoint p = Parent()->ScreenToClient(ClientToScreen(TPoint(x, y)));
        Parent()->OnMouseMove(Parent(), KeysToShiftState(m.WParam), p.X, p.Y);
      }
      return;
    }
    case WM_LBUTTONUP: {
      // Releasing ends any auto-repeat before the buttons' states are read.
      if (HandleAllocated()) KillTimer(Handle(), kUpDownTimer);
      FWaitingUpDown = false;
      const bool any = FButtonState[0].Tracking || FButtonState[1].Tracking || FButtonState[2].Tracking;
      // The pressed states are read before StopTracking clears them. A button fires only if it is
      // released while the pointer is still over it.
      const bool ellipsis = FButtonState[1].Pressed, upDown = FButtonState[2].Pressed;
      StopTracking(2);
      StopTracking(1);
      StopTracking(3);
      if (ellipsis) EditButtonClick();
      if (upDown) UpDownClick();
      // A release that ends button tracking or a check box press is swallowed, and the click flags
      // are cleared so no OnClick follows.
      if (any || FSettingCheck) {
        ControlState &= ~(csLButtonDown | csClicked);
        return;
      }
      TCustomMaskEdit::WndProc(m);
      if (IsInplace() && Parent()->OnMouseUp) {
        const TPoint p =
            Parent()->ScreenToClient(ClientToScreen(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam))));
        Parent()->OnMouseUp(Parent(), TMouseButton::mbLeft, KeysToShiftState(m.WParam), p.X, p.Y);
      }
      return;
    }
    case WM_RBUTTONDOWN:
      // A right press in the check box resets it to the first state of its set. The matching
      // release is swallowed below.
      if (FEditStyle.Contains(ebsCheck) && InCheckBox(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam))) {
        SetCheckState(FirstCheckState(FMultiCheckSet));
        FRightPressInCheck = true;
        return;
      }
      break;
    case WM_RBUTTONUP:
      if (FRightPressInCheck) {
        FRightPressInCheck = false;
        return;
      }
      break;
    case WM_TIMER:
      if (m.WParam == kHintTimer) {
        UpdateHint();
        return;
      }
      if (m.WParam == kUpDownTimer) {
        // The first tick only ends the 700 ms delay and switches to the 100 ms repeat.
        if (FWaitingUpDown) {
          KillTimer(Handle(), kUpDownTimer);
          SetTimer(Handle(), kUpDownTimer, kUpDownRepeat, nullptr);
          FWaitingUpDown = false;
        } else if (MouseCapture() && FButtonState[2].Pressed) {
          UpDownClick();
        }
        return;
      }
      break;
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      const TPoint local = ScreenToClient(TPoint(p));
      // An arrow cursor over any part, or over a read-only edit, instead of the text I-beam.
      if (GetReadOnly() || HintPartAt(local.X, local.Y) != 0) {
        ::tabrix::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        m.Result = 1;
        return;
      }
      break;
    }
    case WM_CANCELMODE:
      StopTracking(1);
      StopTracking(2);
      break;
    case WM_SETFOCUS:
      TCustomMaskEdit::WndProc(m);
      // A read-only edit keeps its caret hidden. The repaint removes the text hint once focus
      // arrives.
      if (HandleAllocated() && GetReadOnly()) HideCaret(Handle());
      Invalidate();
      return;
    case WM_KILLFOCUS:
      // The list closes on focus loss unless focus moved into the popup itself.
      if (FListVisible && !PopupHasFocus(HWND::FromId(static_cast<std::uint32_t>(m.WParam)))) CloseUp(false);
      TCustomMaskEdit::WndProc(m);
      Invalidate();
      return;
    case WM_PASTE:
      TCustomMaskEdit::WndProc(m);
      // A paste counts as a modification even though it did not come through key handling.
      SetModified(true);
      return;
    case WM_SIZE:
    case CM_FONTCHANGED:
      TCustomMaskEdit::WndProc(m);
      // A new size or font changes the text height, so the metrics are measured again and the
      // rectangle is recomputed.
      UpdateFontMetrics();
      BoundsChanged();
      return;
    case CM_TEXTCHANGED:
      TCustomMaskEdit::WndProc(m);
      // A multi-line system edit does not tell of text set from outside.
      if (!HandleAllocated() || IsMultiLine()) Change();
      return;
    case WM_GETDLGCODE:
      // The system edit is multi-line only to lay the text out beside the
      // buttons. A one-line edit on a form leaves Enter and Escape to the
      // form's default and cancel buttons (it keeps them where the form has
      // none); an in-place editor hands them to its control itself.
      TCustomMaskEdit::WndProc(m);
      if (!FMultiLine && !IsInplace()) m.Result &= ~DLGC_WANTALLKEYS;
      return;
    case CM_WANTSPECIALKEY:
      // Ctrl+Enter is the ellipsis button's key, on a form too.
      m.Result = m.WParam == VK_RETURN && FEditStyle.Contains(ebsEllipsis) &&
                 (KeyboardStateToShiftState() & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
      return;
    case WM_DESTROY:
      // The timers die with the window, whatever path destroys it.
      KillTimer(Handle(), kHintTimer);
      KillTimer(Handle(), kUpDownTimer);
      break;
    default: break;
  }
  TCustomMaskEdit::WndProc(m);
}

// ---------------------------------------------------------------------------
// TButtonEdit

void TButtonEdit::FireTextEvent(const TNotifyEvent& event) {
  // Only a form edit (not in place) with a change fires the event. The modified flag is always
  // cleared, so each change is reported once.
  if (!IsInplace() && Modified() && event) event(this);
  SetModified(false);
}

void TButtonEdit::KeyDown(WORD& key, TShiftState shift) {
  // The key is saved before the base handler may zero it, so Enter and Escape still raise their
  // events.
  const WORD pressed = key;
  const bool plain = (shift & (ssShift | ssAlt | ssCtrl)) == 0;
  TCustomButtonEdit::KeyDown(key, shift);
  if (!plain) return;
  if (pressed == VK_RETURN) {
    // Plain Enter marks the text modified first, so accept fires even without a change. Escape
    // rejects only a modified text.
    SetModified(true);
    FireTextEvent(OnAcceptText);
  } else if (pressed == VK_ESCAPE) {
    FireTextEvent(OnRejectText);
  }
}

void TButtonEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    // Leaving the edit accepts any pending change, then the base handles the exit.
    case CM_EXIT: FireTextEvent(OnAcceptText); break;
    case CM_ENTER:
      TCustomButtonEdit::WndProc(m);
      // Entering selects all the text, once the window exists.
      if (HandleAllocated()) SelectAll();
      return;
    default: break;
  }
  TCustomButtonEdit::WndProc(m);
}

void TButtonEdit::SetListValue(const UnicodeString& value) {
  // A value picked from the list is accepted at once.
  TCustomButtonEdit::SetListValue(value);
  FireTextEvent(OnAcceptText);
}

void TButtonEdit::DoUpDown() {
  // Each up/down step is accepted immediately, because DoUpDown marks the text modified.
  TCustomButtonEdit::DoUpDown();
  FireTextEvent(OnAcceptText);
}

}  // namespace tabrix
