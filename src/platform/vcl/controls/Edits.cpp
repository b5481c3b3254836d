/*
 * Wraps the system edit control as a class-library control. The constructor and CreateParams turn
 * the fields (alignment, read-only, hide-selection, border) into window styles, and CreateWnd
 * sends the font, length limit, password character and kept modified flag once a window exists.
 * Selection, clipboard and undo calls are single messages to the window. The setters for
 * style-backed fields call RecreateWnd, and DestroyWnd saves the modified flag in FKeptModified so
 * the next CreateWnd can restore it. WndProc copies the text on each EN_CHANGE before firing
 * OnChange, and paints the text and background on the colour messages using FBrush.
 */
#include "platform/vcl/controls/Edits.h"

#include <algorithm>
#include <climits>

#include "platform/vcl/controls/Forms.h"

namespace tabrix {

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  // This is an assignment, not an OR, so any flags the base constructor set are replaced by these
  // four.
  ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  SetBounds(0, 0, 121, 21);
  TabStop = true;
  // The brush must exist before the first colour message, because WndProc hands FBrush to the
  // window there; CM_COLORCHANGED rebuilds it later.
  UpdateBrush();
}

TCustomEdit::~TCustomEdit() {
  // BeginDestroy comes first so that Change, which checks Destroying, fires no OnChange while the
  // window is taken down.
  BeginDestroy();
  DestroyHandle();
  // The brush is freed only after the window is gone, since the window may still ask for it in a
  // colour message until then.
  if (FBrush) DeleteObject(FBrush);
}

void TCustomEdit::UpdateBrush() {
  // The old brush is freed before it is replaced; the window picks up the new one at its next
  // colour message.
  if (FBrush) DeleteObject(FBrush);
  FBrush = CreateSolidBrush(ColorToRGB(Color()));
}

void TCustomEdit::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  // The window is built on the system edit class, so text, caret and selection are handled by that
  // control.
  CreateSubClass(p, kEditClassName);
  p.Style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (FAlignment == TAlignment::taRightJustify) p.Style |= ES_RIGHT;
  if (FAlignment == TAlignment::taCenter) p.Style |= ES_CENTER;
  if (FReadOnly) p.Style |= ES_READONLY;
  // ES_NOHIDESEL is added only when FHideSelection is false, which keeps the selection drawn while
  // the control lacks the focus.
  if (!FHideSelection) p.Style |= ES_NOHIDESEL;
  if (FBorderStyle == TFormBorderStyle::bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // If creation failed, nothing is sent and FKeptModified keeps its value for a later attempt.
  if (!HandleAllocated()) return;
  const HWND h = Handle();
  SendMessageW(h, WM_SETFONT, static_cast<WPARAM>(Font()->Handle().Id), 0);
  // FMaxLength is sent on every creation, so a limit set before the window existed still takes
  // effect; 0 goes through as is.
  SendMessageW(h, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  if (FPasswordChar) SendMessageW(h, EM_SETPASSWORDCHAR, FPasswordChar, 0);
  if (FKeptModified) SendMessageW(h, EM_SETMODIFY, TRUE, 0);
  // The flag is cleared once it has been used, so a later, unrelated window does not inherit it.
  FKeptModified = false;
}

void TCustomEdit::DestroyWnd() {
  // A window made again (a style changed) keeps the modified flag.
  FKeptModified = Modified();
  // The flag must be read before the base class destroys the handle, because Modified reports
  // false once there is no handle.
  TWinControl::DestroyWnd();
}

void TCustomEdit::RecreateWnd() {
  // Without a window there is nothing to rebuild; the new styles apply when the window is first
  // made.
  if (!HandleAllocated()) return;
  // Focus is read first because destroying the handle takes the focus away.
  const bool focused = Focused();
  DestroyHandle();
  UpdateShowing();
  // UpdateShowing makes the window again when the control is showing; focus returns only if the
  // control can still take it.
  if (focused && CanFocus()) SetFocus();
}

bool TCustomEdit::IsMultiLine() {
  // This reads the live window's style rather than a field, so Handle() is needed; any
  // ES_MULTILINE added in CreateParams counts.
  return (static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)) & ES_MULTILINE) != 0;
}

int TCustomEdit::SelStart() {
  DWORD start = 0, end = 0;
  // EM_GETSEL writes the anchor-ordered start and end positions into the two DWORDs.
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

// Passing start as both ends collapses the selection to a caret at that position.
void TCustomEdit::SetSelStart(int start) { SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(start), start); }

int TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int length) {
  const int start = SelStart();
  // The sum is widened so it cannot overflow an int, then clamped: start 5 with length -10 gives
  // end 0, which selects 0 to 5; start 10 with length INT_MAX gives end INT_MAX.
  const long long end = std::clamp(static_cast<long long>(start) + length, 0LL, static_cast<long long>(INT_MAX));
  SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

UnicodeString TCustomEdit::SelText() {
  const int start = SelStart();
  // Positions are UTF-16 units, the same units as UnicodeString indexes; for example, text "hello"
  // selected from 1 to 3 gives "el".
  return GetWindowTextString(Handle()).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()));
}

void TCustomEdit::SetSelText(const UnicodeString& text) {
  // A wParam of TRUE puts the replacement on the undo buffer.
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// A range from 0 to -1 selects the whole text.
void TCustomEdit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }
// WM_CLEAR deletes the selection without touching the clipboard.
void TCustomEdit::ClearSelection() { SendMessageW(Handle(), WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessageW(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessageW(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessageW(Handle(), WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { SendMessageW(Handle(), WM_UNDO, 0, 0); }
bool TCustomEdit::CanUndo() { return SendMessageW(Handle(), EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::ClearUndo() { SendMessageW(Handle(), EM_EMPTYUNDOBUFFER, 0, 0); }

void TCustomEdit::SetMaxLength(int length) {
  // A negative length becomes 0, so -5 is stored as 0. Without a window the value is sent later by
  // CreateWnd.
  FMaxLength = std::max(0, length);
  if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
  // The field is kept as well as sent, so CreateParams can give a re-created window ES_READONLY.
  FReadOnly = readOnly;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void TCustomEdit::SetPasswordChar(WCHAR c) {
  if (c == FPasswordChar) return;
  FPasswordChar = c;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETPASSWORDCHAR, c, 0);
}

// Without a window this reports false and does not force one into existence.
bool TCustomEdit::Modified() { return HandleAllocated() && SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SetModified(bool modified) {
  // Without a window the request has no effect; FKeptModified is left unchanged.
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETMODIFY, modified ? TRUE : FALSE, 0);
}

void TCustomEdit::SetBorderStyle(TFormBorderStyle style) {
  if (style == FBorderStyle) return;
  FBorderStyle = style;
  // The border is a window style, so the window must be rebuilt for it to take effect.
  RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment alignment) {
  if (alignment == FAlignment) return;
  FAlignment = alignment;
  // Alignment maps to ES_RIGHT or ES_CENTER, which are creation styles, so the window is rebuilt.
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool hide) {
  if (hide == FHideSelection) return;
  FHideSelection = hide;
  RecreateWnd();
}

void TCustomEdit::Change() {
  // No OnChange fires while the control is being destroyed.
  if (!Destroying() && OnChange) OnChange(this);
}

void TCustomEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      // The reflected EN_CHANGE first copies the window's text into Text and then fires OnChange,
      // so handlers read the new text. The base WndProc is not run for CN_COMMAND.
      if (HIWORD(m.WParam) == EN_CHANGE && HandleAllocated()) {
        SetTextFromWindow(GetWindowTextString(Handle()));
        Change();
      }
      return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: {
      // The window paints with the font colour on the Color background, and the returned brush
      // fills the rest. CN_CTLCOLORSTATIC covers the read-only and disabled states, for which the
      // system sends the static variant.
      const HDC dc = HDC::FromId(static_cast<std::uint32_t>(m.WParam));
      SetTextColor(dc, ColorToRGB(Font()->Color()));
      SetBkColor(dc, ColorToRGB(Color()));
      m.Result = static_cast<LRESULT>(FBrush.Id);
      return;
    }
    // The brush is rebuilt, and the message then continues to the base handler.
    case CM_COLORCHANGED: UpdateBrush(); break;
    case CM_FONTCHANGED:
      // The lParam of TRUE makes the window redraw with the new font.
      if (HandleAllocated()) SendMessageW(Handle(), WM_SETFONT, static_cast<WPARAM>(Font()->Handle().Id), TRUE);
      break;
    case CM_ENTER:
      // Select-all is skipped when the control was entered by a left click, so the click can place
      // the caret, and it is also skipped in multiline edits.
      if (AutoSelect && !(ControlState & csLButtonDown) && HandleAllocated() && !IsMultiLine()) SelectAll();
      break;
    default: break;
  }
  TWinControl::WndProc(m);
}

}  // namespace tabrix
