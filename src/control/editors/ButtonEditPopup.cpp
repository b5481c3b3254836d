// The button edit's popup side: which popup an edit gets, how it is filled,
// placed, shown and closed, how the chosen value comes back, how keys and
// the mouse are shared with the open popup; and the spelling underlines.

#include <algorithm>

#include "control/editors/ButtonEdit.h"
#include "control/editors/DatePicker.h"
#include "control/editors/PopupItemList.h"
#include "control/spell/HunSpell.h"
#include "foundation/BitsAndRanges.h"
#include "foundation/ControlLook.h"
#include "foundation/DateText.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CaseMap.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Half-open test: the right and bottom edges are outside, so for r = (0,0,10,10) the point x = 10
// is not inside. ListMouseUp uses it to tell a release inside the popup's client area from one
// outside it.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Letters are whatever IsCharAlphaW accepts, but only the ASCII digits 0 to 9 count as digits.
bool IsWordChar(char16_t c) { return IsCharAlphaW(c) || (c >= u'0' && c <= u'9'); }

}  // namespace

// Each pass skips non-word characters, then grows the word while the next unit is a word
// character, or an apostrophe followed by one. For "rock' n'roll" this gives {0,"rock"},
// {6,"n'roll"}: the trailing apostrophe of "rock'" is dropped.
std::vector<TTextWord> SplitWords(const UnicodeString& text) {
  std::vector<TTextWord> words;
  const int n = static_cast<int>(text.size());
  int i = 0;
  while (i < n) {
    while (i < n && !IsWordChar(text[static_cast<std::size_t>(i)])) ++i;
    // Only separators were left, so no more words; empty text gives an empty vector.
    if (i >= n) break;
    const int start = i;
    // An apostrophe between two letters belongs to the word ("don't").
    while (i < n &&
           (IsWordChar(text[static_cast<std::size_t>(i)]) || (text[static_cast<std::size_t>(i)] == u'\'' && i + 1 < n &&
                                                              IsWordChar(text[static_cast<std::size_t>(i + 1)]))))
      ++i;
    // Start is the UTF-16 index of the word's first unit. DrawSpellingUnderlines passes it to
    // EM_POSFROMCHAR.
    words.push_back(
        TTextWord{start, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))});
  }
  return words;
}

// Trace with work area (0,0,1920,1040), edit (100,1000,300,1020) and a 250x150 popup: x = 300-250
// = 50, y = 1020; 1020+150 passes 1040, so y = 1000-150 = 850; x stays 50. The left clamp runs
// last, so a popup wider than the work area sticks to its left edge; y is clamped only at the top.
TPoint PopupPosition(const TRect& workArea, const TRect& edit, int popupWidth, int popupHeight) {
  int x = edit.Right - popupWidth;
  int y = edit.Bottom;
  if (y + popupHeight > workArea.Bottom) y = edit.Top - popupHeight;
  y = std::max<int>(y, workArea.Top);
  x = std::min<int>(x, workArea.Right - popupWidth);
  x = std::max<int>(x, workArea.Left);
  return TPoint(x, y);
}

// The dynamic_cast shows which kind of popup is open. At most one of these two is non-null, and
// both are null while there is no popup.
TCustomEditList* TCustomButtonEdit::PopupList() const { return dynamic_cast<TCustomEditList*>(FPopupListBox); }
TDatePicker* TCustomButtonEdit::PopupPicker() const { return dynamic_cast<TDatePicker*>(FPopupListBox); }

// ---------------------------------------------------------------------------
// Creating and freeing the popup

void TCustomButtonEdit::CreatePopupControl() {
  // An existing popup is reused as it is; only FreePopupControl or PopupControlFreed clears the
  // field.
  if (FPopupListBox) return;
  // Both popup kinds end a click through ListMouseUp, which decides whether to accept or cancel.
  auto mouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    ListMouseUp(sender, button, shift, x, y);
  };
  // The calendar style wins over every list style, and OnCreatePopupControl is not asked.
  if (FEditStyle.Contains(ebsCalendar)) {
    auto* picker = new TPopupDatePicker(nullptr);
    picker->SetVisible(false);
    picker->OnMouseUp = mouseUp;
    FPopupListBox = picker;
    return;
  }
  // A control from the event must derive from TCustomEditList. Otherwise it is deleted and
  // EInvalidCast is thrown, leaving FPopupListBox null.
  TWinControl* control = OnCreatePopupControl ? OnCreatePopupControl(this) : nullptr;
  if (!control) control = new TPopupEditList(nullptr);
  auto* list = dynamic_cast<TCustomEditList*>(control);
  if (!list) {
    delete control;
    throw EInvalidCast(u"Invalid class typecast");
  }
  list->SetVisible(false);
  list->SetMultiCheckSet(FMultiCheckSet);
  list->TrackMouse = true;
  list->OnMouseUp = mouseUp;
  // The list's check, colour and item events go through the edit's Do methods. These use the
  // edit's own events when set and fall back to FPickList otherwise.
  list->OnGetCheckState = [this](TObject*, TStrings* items, int index) { return DoGetListCheckState(items, index); };
  list->OnSetCheckState = [this](TObject*, TStrings* items, int index, TMultiCheckState state) {
    DoSetListCheckState(items, index, state);
  };
  list->InplaceEditor()->OnGetListColor = [this](TObject*, TStrings* items, int index) {
    return DoGetListColor(items, index);
  };
  list->OnDeleteItem = [this](TObject*, TStrings* items, int index, UnicodeString& text) {
    DoListItemEvent(OnDeleteListItem, items, index, text);
  };
  list->OnModifyItem = [this](TObject*, TStrings* items, int index, UnicodeString& text) {
    DoListItemEvent(OnModifyListItem, items, index, text);
  };
  // The list's Tag carries two things: -1 from auto-search, read by PrepareDropDown, and the saved
  // ShowHint (1 or 0), written by DropDown.
  list->Tag = 0;
  // A control from the event may belong to another component, which can
  // free it first.
  list->FreeNotification(this);
  FPopupListBox = list;
}

// Undoes what DropDown did without touching the freed control, which is why the saved hint flag
// comes in as a parameter. It does nothing more when the popup was closed.
void TCustomButtonEdit::PopupControlFreed(int popupTag) {
  FPopupListBox = nullptr;
  if (!FListVisible) return;
  FListVisible = false;
  // PopupNesting counts open popups across all button edits, and ControlLook().PopupActive stays
  // true while it is positive. Clamping to 0 keeps an extra close from driving it negative.
  if (--PopupNesting <= 0) {
    ControlLook().PopupActive = false;
    PopupNesting = 0;
  }
  // The popup's tag kept the edit's hints of before the drop-down.
  ShowHint = popupTag == 1;
  Invalidate();
}

// A BEM_POPUPTEXT that was posted but not yet taken would never reach its receiver. Its string is
// deleted here so it is not lost.
void TCustomButtonEdit::FreePopupControl() {
  if (!FPopupListBox) return;
  // Texts posted to the popup and not taken yet are the edit's to free.
  if (FPopupListBox->HandleAllocated()) {
    MSG msg;
    while (PeekMessageW(&msg, FPopupListBox->Handle(), BEM_POPUPTEXT, BEM_POPUPTEXT, PM_REMOVE))
      delete reinterpret_cast<UnicodeString*>(msg.lParam);
  }
  TWinControl* popup = FPopupListBox;
  // The field is cleared and the free notification removed before the delete, so the edit is not
  // notified of its own deletion.
  FPopupListBox = nullptr;
  popup->RemoveFreeNotification(this);
  delete popup;
}

// ---------------------------------------------------------------------------
// Events of the list, routed through the edit

TMultiCheckState TCustomButtonEdit::DoGetListCheckState(TStrings* list, int index) {
  // The order is OnGetListCheckState first, then unchecked for colour boxes, then the state stored
  // in FPickList. The fallback ignores `list` and reads FPickList by index.
  if (OnGetListCheckState) return OnGetListCheckState(this, list, index);
  if (FEditStyle.Contains(ebsColorBox)) return mcsUnchecked;
  return GetListCheckState(FPickList.get(), index);
}

void TCustomButtonEdit::DoSetListCheckState(TStrings* list, int index, TMultiCheckState state) {
  if (OnSetListCheckState)
    OnSetListCheckState(this, list, index, state);
  else
    SetListCheckState(FPickList.get(), index, state);
}

TColor TCustomButtonEdit::DoGetListColor(TStrings* list, int index) {
  if (OnGetListColor) return OnGetListColor(this, list, index);
  // The colour is stored as an integer in the item's object pointer. An index outside the list
  // gives 0.
  if (!list || index < 0 || index >= list->Count()) return 0;
  return static_cast<TColor>(reinterpret_cast<std::intptr_t>(list->Objects(index)));
}

// With FListVisible false during the handler, CloseUp returns at once and Change posts no text to
// the popup. Afterwards the flag is set back to true whatever it was before.
void TCustomButtonEdit::DoListItemEvent(const TListItemEvent& event, TStrings* list, int index, UnicodeString& text) {
  if (!event) return;
  FListVisible = false;
  event(this, list, index, text);
  FListVisible = true;
}

// ---------------------------------------------------------------------------
// Dropping down and closing

bool TCustomButtonEdit::IsEmptyDateText() {
  // A masked edit also counts as empty when its edit text equals the mask applied to an empty
  // string, that is, only the literals and blanks.
  return Text().empty() || (IsMasked() && EditText() == FormatMaskText(EditMask(), UnicodeString()));
}

// Returning false cancels the drop-down. For a picker, an empty date text with a nonzero Tag opens
// on the date stored in Tag; otherwise the date is parsed from the text.
bool TCustomButtonEdit::PrepareDropDown() {
  if (TDatePicker* picker = PopupPicker()) {
    if (IsEmptyDateText() && Tag != 0)
      picker->SetUsedDate(static_cast<TDateTime>(Tag));
    else
      picker->SetUsedDate(TextToDate(Text()));
    return true;
  }
  TCustomEditList* list = PopupList();
  if (!list) return false;
  // OnDropDownList may refill FPickList; the BeginUpdate/EndUpdate pair around it batches its
  // changes.
  if (OnDropDownList) {
    FPickList->BeginUpdate();
    OnDropDownList(this, FPickList.get());
    FPickList->EndUpdate();
  }
  list->SetMultiCheckSet(FMultiCheckSet);
  // The list's style is derived from the edit's: ebsCheckList turns into ebsCheck on the list, and
  // ebsColorBox passes through. A colour box with fewer than two items gets ColorList.
  TEditorButtonStyles style;
  if (FEditStyle.Contains(ebsCheckList)) style.Include(ebsCheck);
  if (FEditStyle.Contains(ebsColorBox)) {
    style.Include(ebsColorBox);
    if (FPickList->Count() < 2) FPickList->Assign(ColorList());
  }
  list->SetEditStyle(style);
  // The list's items can be edited only with ebsEditList.
  list->SetReadOnly(!FEditStyle.Contains(ebsEditList));
  list->SetOptimalRows(FDropDownRows);
  list->SetColor(Color());
  list->SetFont(Font());
  list->SetItems(FPickList.get());
  list->SetItemHeight(ClientHeight());
  list->HandleNeeded();
  // frame is the list's non-client height. Three rows of 20 pixels with a frame of 2 give a height
  // of 62.
  const int frame = list->Height() - list->ClientHeight();
  list->SetHeight(ClampInt(1, FDropDownRows, list->Items()->Count()) * list->ItemHeight() + frame);
  list->ResetSearch();
  // Tag -1 means the list was opened by auto-search typing. The typed text seeds the list's search
  // once, and the flag is cleared.
  if (list->Tag == -1 && !Text().empty()) {
    list->Tag = 0;
    list->SetSearchText(Text());
  }
  // The item is chosen by its text first, then by an object equal to the edit's Tag; when neither
  // matches, no item is selected (-1).
  int index = list->Items()->IndexOf(Text());
  if (index < 0) index = list->Items()->IndexOfObject(reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Tag)));
  list->SetItemIndex(index);
  // An empty list that cannot be edited has nothing to show, so the drop-down is cancelled after
  // the setup.
  if (list->Items()->Count() == 0 && !FEditStyle.Contains(ebsEditList)) return false;
  // The width is the widest item text, plus one item height for the check column, plus 3 and the
  // frame, and never narrower than the client width. Example: client width 150, text 120, check
  // column 20 gives 140, so the width is 150 + 3 + frame.
  int widest = 0;
  for (int i = 0; i < list->Items()->Count(); ++i)
    widest = std::max<int>(widest, ScreenTextExtent(list->Font()->Handle(), list->Items()->Strings(i)).cx);
  if (list->EditStyle().Contains(ebsCheck)) widest += list->ItemHeight();
  const int frameWidth = list->Width() - list->ClientWidth();
  list->SetWidth(std::max(list->ClientWidth(), widest) + 3 + frameWidth);
  list->SetFocused(true);
  list->SetTracking(true);
  return true;
}

void TCustomButtonEdit::DropDown() {
  if (!FPopupListBox || FListVisible) return;
  // p is the edit's top-left corner in screen coordinates, taken through the parent's client
  // coordinates.
  const TPoint p = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
  const bool picker = PopupPicker() != nullptr;
  // With a plain check box the popup is the edit's width less ClientHeight()-1. Other list popups
  // match the edit's width, and a picker keeps its own width.
  if (FEditStyle.Contains(ebsCheck) && !FEditStyle.Contains(ebsCheckList) && !FEditStyle.Contains(ebsCalendar))
    FPopupListBox->SetWidth(Width() - ClientHeight() + 1);
  else if (!picker)
    FPopupListBox->SetWidth(Width());
  if (!PrepareDropDown()) return;
  // This runs after PrepareDropDown has read the auto-search -1. From here on the Tag holds the
  // hint flag that CloseUp and PopupControlFreed restore. Hints stay off while the popup is open.
  FPopupListBox->Tag = ShowHint ? 1 : 0;
  ShowHint = false;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TPoint at =
      PopupPosition(TRect(work.left, work.top, work.right, work.bottom), TRect(p.X, p.Y, p.X + Width(), p.Y + Height()),
                    FPopupListBox->Width(), FPopupListBox->Height());
  if (PopupNesting == 0) ControlLook().PopupActive = true;
  ++PopupNesting;
  FPopupListBox->SetBounds(at.X, at.Y, FPopupListBox->Width(), FPopupListBox->Height());
  // The popup is shown topmost without activation, so the focus stays with the edit, which then
  // takes it explicitly.
  SetWindowPos(FPopupListBox->Handle(), HWND_TOPMOST, at.X, at.Y, FPopupListBox->Width(), FPopupListBox->Height(),
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FListVisible = true;
  Invalidate();
  if (HandleAllocated() && IsWindowVisible(Handle())) ::tabrix::SetFocus(Handle());
  SendMessageW(FPopupListBox->Handle(), BEM_POPUPSHOWN, 0, 0);
}

// A picker gives its date as a string; a list gives the text of its selected item; anything else
// gives an empty string.
UnicodeString TCustomButtonEdit::GetListValue() {
  if (TDatePicker* picker = PopupPicker()) return DateToStr(picker->UsedDate());
  if (TCustomEditList* list = PopupList()) {
    const int i = list->ItemIndex();
    if (i >= 0 && i < list->Items()->Count()) return list->Items()->Strings(i);
  }
  return UnicodeString();
}

// OnSetListValue replaces the default completely. The default sets the text and marks the edit
// modified.
void TCustomButtonEdit::SetListValue(const UnicodeString& value) {
  if (OnSetListValue) {
    OnSetListValue(value);
    return;
  }
  SetText(value);
  SetModified(true);
}

void TCustomButtonEdit::CloseUp(bool accept) {
  // FCloseUpping blocks a CloseUp reached again from inside the accept handlers below.
  if (!FListVisible || FCloseUpping || !FPopupListBox) return;
  // Any mouse capture, such as the list's tracking, is cancelled before the value is read. The
  // value is read before the item editor is hidden.
  if (const HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  const UnicodeString value = GetListValue();
  TCustomEditList* list = PopupList();
  if (list) list->HideEditor(false);
  SetWindowPos(FPopupListBox->Handle(), HWND(), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  if (--PopupNesting <= 0) {
    ControlLook().PopupActive = false;
    PopupNesting = 0;
  }
  Invalidate();
  // Modified is reset first, so only SetListValue decides the final state. If OnCloseUpList
  // returns true, the value is not applied. If its index is out of range, nothing is applied. A
  // picker with the event still applies the value.
  if (accept) {
    SetModified(false);
    FCloseUpping = true;
    if (!OnCloseUpList) {
      SetListValue(value);
    } else if (list) {
      const int i = list->ItemIndex();
      if (i >= 0 && i < list->Items()->Count() && !OnCloseUpList(this, list->Items(), i)) SetListValue(value);
    } else {
      SetListValue(value);
    }
    FCloseUpping = false;
  }
  // The flag is cleared only after the accept step, so a Change raised by SetListValue still sees
  // the popup as open.
  FListVisible = false;
  // The hints the edit had before the drop-down come back.
  ShowHint = FPopupListBox->Tag == 1;
  // The focus may have moved into the popup's item editor; it is taken back to the edit here.
  if (HandleAllocated() && IsWindowVisible(Handle()) && GetFocus() != Handle()) ::tabrix::SetFocus(Handle());
  SendMessageW(FPopupListBox->Handle(), BEM_POPUPHIDDEN, 0, 0);
}

void TCustomButtonEdit::TogglePopup() {
  if (FListVisible)
    CloseUp(false);
  else
    DropDown();
}

// Three checks in turn: the window taking the focus is the popup or one of its children; the
// list's editor is focused, the list is in edit mode, or the list itself has the focus; and
// finally the popup's own BEM_POPUPHASFOCUS answer.
bool TCustomButtonEdit::PopupHasFocus(HWND newFocus) {
  if (!FPopupListBox) return false;
  // The window taking the focus is the popup's own (its item editor).
  if (newFocus && FPopupListBox->HandleAllocated() &&
      (newFocus == FPopupListBox->Handle() || IsChild(FPopupListBox->Handle(), newFocus)))
    return true;
  const HWND focus = GetFocus();
  if (TCustomEditList* list = PopupList()) {
    if (list->EditorFocused() || list->EditMode()) return true;
    if (list->HandleAllocated() && focus == list->Handle()) return true;
  }
  return SendMessageW(FPopupListBox->Handle(), BEM_POPUPHASFOCUS, 0, 0) != 0;
}

// Only the left button counts. A release on an item's check box leaves the list open so more items
// can be checked. A release elsewhere accepts when it is inside the popup's client area and
// cancels otherwise.
void TCustomButtonEdit::ListMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != TMouseButton::mbLeft || !FPopupListBox) return;
  if (TCustomEditList* list = PopupList(); list && list->GetCheckItemIndexAt(x, y) != -1) return;
  CloseUp(Inside(FPopupListBox->ClientRect(), x, y));
}

// ---------------------------------------------------------------------------
// Keys shared with the popup

bool TCustomButtonEdit::HandlePopupKeys(TMessage& m) {
  const WORD key = static_cast<WORD>(m.WParam);
  const TShiftState shift = KeyboardStateToShiftState();
  const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
  if ((key == VK_UP || key == VK_DOWN) && (shift & ssAlt)) {
    TogglePopup();
    // The character that the key press would produce is removed so it does not reach the edit's
    // text.
    RemovePendingMessage(Handle(), WM_CHAR);
    // The next WM_CHAR of '?' is swallowed once, in PopupWndProc.
    FAltPressed = true;
    return true;
  }
  if (key == VK_F4 && mods == 0) {
    TogglePopup();
    return true;
  }
  if ((key == VK_RETURN || key == VK_ESCAPE) && !(shift & ssAlt) && FListVisible) {
    CloseUp(key == VK_RETURN);
    RemovePendingMessage(Handle(), WM_CHAR);
    return true;
  }
  return false;
}

// The return value is true to let the message go on to normal handling, and false once it has been
// used here.
bool TCustomButtonEdit::PopupWndProc(TMessage& m) {
  switch (m.Msg) {
    // While the popup is open the wheel scrolls the popup. An in-place editor hands it to its
    // owner, which is cast to TWinControl.
    case WM_MOUSEWHEEL:
      if (FListVisible && FPopupListBox) {
        m.Result = SendMessageW(FPopupListBox->Handle(), m.Msg, m.WParam, m.LParam);
        return false;
      }
      if (IsInplace()) {
        m.Result = static_cast<TWinControl*>(Owner())->Perform(m.Msg, m.WParam, m.LParam);
        return false;
      }
      return true;
    // Switching the spelling off also empties the list of misspelled words, so no stale underlines
    // are drawn.
    case BEM_SPELLCHECK:
      SetSpellCheckActive(m.LParam != 0);
      if (!SpellCheckActive() && MisspelledWords()) MisspelledWords()->Clear();
      Invalidate();
      return true;
    // While the popup is open, a CN_KEYDOWN answered with 0 leaves the key to the edit's own key
    // handling below, where the popup gets it.
    case CN_KEYDOWN:
      if (FListVisible) {
        m.Result = 0;
        return false;
      }
      return true;
    // A cancel mode from another control closes the popup without accepting. One from the edit,
    // the popup or a direct child of the popup keeps it open.
    case CM_CANCELMODE: {
      auto* from = reinterpret_cast<TControl*>(m.LParam);
      if (FListVisible && from != this && from != FPopupListBox &&
          !(from && FPopupListBox && from->Parent() == FPopupListBox))
        CloseUp(false);
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR: break;
    default: return true;
  }
  const bool keyDown = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
  if (FEditStyle.Contains(ebsEllipsis) && m.Msg == WM_KEYDOWN && m.WParam == VK_RETURN &&
      (KeyboardStateToShiftState() & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
    // KeyPreview is off only for this one message, and TOnExit restores it even if the handler
    // throws, so the form does not see Ctrl+Enter first.
    if (TCustomForm* form = GetParentForm(this); form && form->KeyPreview) {
      form->KeyPreview = false;
      TOnExit restore([form] { form->KeyPreview = true; });
      TCustomMaskEdit::WndProc(m);
      return false;
    }
  }
  // Everything below applies only to pick-list edits.
  if (!FEditStyle.Contains(ebsPickList)) return true;
  if (FAltPressed && m.Msg == WM_CHAR && m.WParam == u'?') {
    FAltPressed = false;
    return false;
  }
  // The popup can name a window, such as its item editor, that gets the key. For Tab, Enter and
  // Escape the pending WM_CHAR is removed so the edit does not also receive it.
  if (FListVisible && FPopupListBox) {
    const auto target = HWND::FromId(
        static_cast<std::uint32_t>(SendMessageW(FPopupListBox->Handle(), BEM_POPUPKEYTARGET, m.WParam, m.LParam)));
    if (target) {
      SendMessageW(target, m.Msg, m.WParam, m.LParam);
      if (keyDown && (m.WParam == VK_TAB || m.WParam == VK_RETURN || m.WParam == VK_ESCAPE))
        RemovePendingMessage(Handle(), WM_CHAR);
      return false;
    }
  }
  if (keyDown && HandlePopupKeys(m)) return false;
  // While a calendar is open, navigation key-downs are forwarded to it, and every other key and
  // character is dropped.
  if (FListVisible && PopupPicker()) {
    switch (m.WParam) {
      case VK_PRIOR:
      case VK_NEXT:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (keyDown) SendMessageW(FPopupListBox->Handle(), m.Msg, m.WParam, m.LParam);
        break;
      default: break;
    }
    return false;
  }
  TCustomEditList* list = PopupList();
  const TShiftState shift = KeyboardStateToShiftState();
  // pass decides whether the message is sent to the list, and stop decides whether it ends here.
  // Left is passed to neither, so the caret moves. Down without Shift goes to the list only; with
  // Shift it reaches both. In an edit list, every character goes to the list only.
  if (FListVisible && list) {
    // Key codes and characters are told apart: "#", "$", "%" and "'" are
    // characters for the list, not End, Home, Left and Right.
    bool pass = m.WParam != 0;
    bool stop = false;
    if (keyDown) {
      switch (m.WParam) {
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT: pass = false; break;
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_UP:
        case VK_INSERT:
        case VK_F2: stop = true; break;
        case VK_DOWN: stop = !(shift & ssShift); break;
        // Space checks an item in a check list, but with auto-search it is typed text.
        case VK_SPACE: stop = FEditStyle.Contains(ebsCheckList) && !FEditStyle.Contains(ebsAutoSearch); break;
        case VK_DELETE: stop = (shift & ssCtrl) != 0; break;
        default: break;
      }
    } else if (m.Msg == WM_CHAR) {
      stop = m.WParam == u'\r' || m.WParam == 0x1B || FEditStyle.Contains(ebsEditList) ||
             (m.WParam == u' ' && FEditStyle.Contains(ebsCheckList) && !FEditStyle.Contains(ebsAutoSearch));
    }
    if (pass) SendMessageW(list->Handle(), m.Msg, m.WParam, m.LParam);
    if (stop) return false;
  }
  // Backspace (8) or a printable character is first applied to the edit. Then the list opens with
  // Tag -1, so it searches for the text, or it closes when it is open and has no items.
  if (FEditStyle.Contains(ebsAutoSearch) && m.Msg == WM_CHAR && !(shift & (ssCtrl | ssAlt)) && list &&
      (m.WParam == 8 || m.WParam >= 32)) {
    TCustomMaskEdit::WndProc(m);
    if (!FListVisible && !Text().empty()) {
      list->Tag = -1;
      DropDown();
    } else if (FListVisible && list->Items()->Count() == 0) {
      CloseUp(false);
    }
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Spell checking

void TCustomButtonEdit::Change() {
  // The open popup gets a heap copy of the text, which it deletes.
  TCustomMaskEdit::Change();
  if (FListVisible && FPopupListBox && FPopupListBox->HandleAllocated())
    PostMessageW(FPopupListBox->Handle(), BEM_POPUPTEXT, 0, reinterpret_cast<LPARAM>(new UnicodeString(Text())));
  // The misspelled list is rebuilt from scratch on each change. Each distinct word is checked only
  // once, thanks to the IndexOf test.
  if (!SpellCheckActive() || !SpellChecker() || !MisspelledWords()) return;
  TStringList* words = MisspelledWords();
  words->Clear();
  const UnicodeString text = Text();
  for (const TTextWord& w : SplitWords(text))
    if (words->IndexOf(w.Text) < 0 && !SpellChecker()->Spell(w.Text, UnicodeString())) words->Add(w.Text);
}

// The pen and the edit's font are selected into the DC for the loop and put back afterwards,
// before the pen is deleted.
void TCustomButtonEdit::DrawSpellingUnderlines(HDC dc) {
  const HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const UnicodeString text = EditText();
  TStringList* bad = MisspelledWords();
  // The words come from EditText, and only words exactly equal to an entry in the misspelled list
  // are underlined. A word is skipped when EM_POSFROMCHAR returns -1.
  for (const TTextWord& w : SplitWords(text)) {
    bool misspelled = false;
    for (int i = 0; i < bad->Count() && !misspelled; ++i) misspelled = bad->Strings(i) == w.Text;
    if (!misspelled) continue;
    const LRESULT pos = SendMessageW(Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(w.Start), 0);
    if (pos == -1) continue;
    const int x = GET_X_LPARAM(pos), top = GET_Y_LPARAM(pos);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, w.Text.c_str(), static_cast<int>(w.Text.size()), &size);
    // The line runs one pixel below the baseline, for the word's extent in the edit's font.
    const int y = top + tm.tmAscent + 1;
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + size.cx, y);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace tabrix
