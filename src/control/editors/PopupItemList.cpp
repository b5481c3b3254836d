/*
 * Implements a self-painted, scrollable list whose rows come from an owned string list, with
 * selection, check glyphs, incremental search and an in-place button editor, plus a popup-window
 * variant. FItems is the one source of rows: its OnChange repaints and resizes the scroll bar,
 * while SetItemIndex and SetScrollIndex keep FItemIndex and FScrollIndex inside its bounds. Keys,
 * mouse and window messages all lead into SetItemIndex, SetCheckState, ShowEditor and HideEditor,
 * and the editor writes back into FItems only through HideEditor with update set. Search keeps a
 * full copy in FSaveItems and rebuilds FItems from it on each keystroke until ResetSearch drops
 * the copy.
 */
#include "control/editors/PopupItemList.h"

#include <algorithm>

#include "foundation/BitsAndRanges.h"
#include "platform/win/strings/CaseMap.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Row height used wherever FItemHeight is still zero, so ItemAtPos and PaintWindow never divide by
// zero.
constexpr int kDefaultItemHeight = 15;

// Upper-cases a copy through the Win32 in-place buffer call, so the search compares without regard
// to letter case for any script the system maps, not just ASCII.
UnicodeString UpperText(const UnicodeString& s) {
  UnicodeString u = s;
  CharUpperBuffW(u.data(), u.size());
  return u;
}

}  // namespace

// The default size is 150 by 200 pixels. The editor is created last so that it picks up the
// initial edit style and check set.
TCustomEditList::TCustomEditList(TComponent* owner) : TCustomControl(owner), FItems(std::make_unique<TStringList>()) {
  ControlStyle |= csOpaque;
  SetBounds(Left(), Top(), 150, 200);
  SetColor(clWindow);
  // Every change to the items, including Assign, Exchange and the search rebuild, refreshes the
  // scroll range and repaints.
  FItems->OnChange = [this](TObject*) { UpdateItems(); };
  // No handle exists yet, so this only derives FItemHeight and FTopDelta from the font; the scroll
  // bar is set up once the handle exists.
  UpdateItemHeight();
  CreateInplaceEditor();
}

TCustomEditList::~TCustomEditList() {
  BeginDestroy();
  // The change hook is removed before the items are freed, so freeing them cannot call back into a
  // control that is being destroyed.
  FItems->OnChange = nullptr;
  DestroyHandle();
}

void TCustomEditList::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The vertical bar is always requested; UpdateScrollBar passes SIF_DISABLENOSCROLL so the bar is
  // disabled rather than removed when all rows fit.
  params.Style |= WS_VSCROLL;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEditList::CreateInplaceEditor() {
  // Created hidden; ShowEditor places it over the current row and shows it.
  FInplaceEditor = new TCustomButtonEdit(this);
  FInplaceEditor->SetVisible(false);
  FInplaceEditor->LinkToParent(this);
  FInplaceEditor->SetEditStyle(FEditStyle);
  FInplaceEditor->SetMultiCheckSet(FMultiCheckSet);
  // The editor's own check glyph reads and writes the current item's state through this list, so
  // both show the same state; with no valid current item the state is left as it is.
  FInplaceEditor->OnGetCheckState = [this](TObject*, TMultiCheckState& state) {
    if (FItemIndex >= 0 && FItemIndex < FItems->Count()) state = GetCheckState(FItemIndex);
  };
  FInplaceEditor->OnSetCheckState = [this](TObject*, TMultiCheckState state) {
    if (FItemIndex >= 0 && FItemIndex < FItems->Count()) SetCheckState(FItemIndex, state);
  };
}

void TCustomEditList::SetMultiCheckSet(TMultiCheckSet value) {
  FMultiCheckSet = value;
  FInplaceEditor->SetMultiCheckSet(value);
}

// A repaint is needed because the check style changes the row layout: DrawItem then reserves a
// square at the left of each row.
void TCustomEditList::SetEditStyle(TEditorButtonStyles value) {
  FEditStyle = value;
  FInplaceEditor->SetEditStyle(value);
  Invalidate();
}

void TCustomEditList::SetFocused(bool value) {
  // Returning early on an unchanged value avoids repainting the whole list.
  if (FFocused == value) return;
  FFocused = value;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Rows

void TCustomEditList::UpdateItemHeight() {
  // Measures one line of the current font. A row must be at least two pixels taller than the text,
  // so a smaller requested height is raised. For example, with text 13 px high, FItemHeight 0
  // becomes 15 and FTopDelta 1; FItemHeight 20 stays and FTopDelta becomes 6, the offset at which
  // DrawItem writes the text.
  const SIZE size = ScreenTextExtent(Font()->Handle(), u"x");
  FItemHeight = std::max<int>(size.cy + 2, FItemHeight);
  FTopDelta = std::max<int>(0, FItemHeight - size.cy - 1);
}

void TCustomEditList::SetItemHeight(int value) {
  FItemHeight = value;
  UpdateItemHeight();
  UpdateScrollBar();
  Invalidate();
}

// Only rows that fit completely are counted: a 100 px client with 15 px rows gives 6.
int TCustomEditList::VisibleRows() const { return FItemHeight > 0 ? ClientHeight() / FItemHeight : 0; }

TRect TCustomEditList::ItemRect(int index) const {
  // An out-of-range index yields an empty rectangle, so InvalidateItem(-1) repaints nothing.
  if (index < 0 || index >= FItems->Count()) return TRect(0, 0, 0, 0);
  // Rows are laid out from the scroll index, so rows above it get negative tops. For example,
  // index 7 with FScrollIndex 5 and 15 px rows spans 30 to 45.
  const int top = (index - FScrollIndex) * FItemHeight;
  return TRect(0, top, ClientWidth(), top + FItemHeight);
}

int TCustomEditList::ItemAtPos(TPoint point) const {
  const int h = FItemHeight > 0 ? FItemHeight : kDefaultItemHeight;
  // Points below the last row map to the last item. With no items this gives -1, which is why the
  // mouse handlers check Count first. For example, y 47 with 15 px rows and scroll 2 gives 3 + 2 =
  // 5.
  return std::min(point.Y / h + FScrollIndex, FItems->Count() - 1);
}

int TCustomEditList::GetCheckItemIndexAt(int x, int y) const {
  // The check column covers x from 0 to FItemHeight, which matches the square DrawItem paints, one
  // pixel wider than the row height.
  if (FEditStyle.Contains(ebsCheck) && x >= 0 && x <= FItemHeight) return ItemAtPos(TPoint(x, y));
  return -1;
}

void TCustomEditList::InvalidateItem(int index) {
  if (!HandleAllocated()) return;
  const TRect r = ItemRect(index);
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  // The background is not erased (FALSE) because PaintWindow covers every pixel itself.
  InvalidateRect(Handle(), &rect, FALSE);
}

void TCustomEditList::UpdateItems() {
  UpdateScrollBar();
  Invalidate();
}

// ---------------------------------------------------------------------------
// Items and selection

void TCustomEditList::SetItems(const TStrings* value) {
  if (value)
    FItems->Assign(value);
  else
    FItems->Clear();
  // The selection is adjusted directly, not through SetItemIndex, so no repaint, scrolling or
  // OnChangeItemIndex follows.
  FItemIndex = ClampInt(0, FItems->Count() - 1, FItemIndex);
}

UnicodeString TCustomEditList::Text() const {
  if (FItemIndex < 0 || FItemIndex >= FItems->Count()) return UnicodeString();
  return FItems->Strings(FItemIndex);
}

// A text not in the list gives IndexOf's -1, which SetItemIndex then clamps.
void TCustomEditList::SetText(const UnicodeString& value) { SetItemIndex(FItems->IndexOf(value)); }

void TCustomEditList::SetItemIndex(int value) {
  // An unchanged index returns early after clamping. That is why InsertItem, DeleteItem and
  // SearchText set FItemIndex to -1 first: it forces the repaint, scrolling and event for the same
  // position.
  value = ClampInt(0, FItems->Count() - 1, value);
  if (value == FItemIndex) return;
  // Any open edit is committed to the old row before the selection moves.
  HideEditor(true);
  InvalidateItem(FItemIndex);
  FItemIndex = value;
  InvalidateItem(FItemIndex);
  const int rows = VisibleRows();
  // Scrolls just far enough to bring the new row into view. For example, with 6 visible rows and
  // scroll 0, selecting 8 scrolls to 3, so rows 3 to 8 show.
  if (value < FScrollIndex)
    SetScrollIndex(value);
  else if (rows > 0 && value > FScrollIndex + rows - 1)
    SetScrollIndex(value - rows + 1);
  if (OnChangeItemIndex) OnChangeItemIndex(this, value);
}

void TCustomEditList::SetScrollIndex(int value) {
  int last = 0;
  if (FItemHeight > 0) {
    // last is the smallest scroll index that shows the bottom row whole. For example, 20 rows of
    // 15 px in a 100 px client give over = 200, and 200 / 15 = 13 remainder 5, so last is 14. When
    // every row fits, over is negative and the clamp below pins the index to 0.
    const int over = FItems->Count() * FItemHeight - ClientHeight();
    last = over / FItemHeight + (over % FItemHeight > 0 ? 1 : 0);
  }
  value = std::clamp(value, 0, std::max(0, last));
  if (value == FScrollIndex) return;
  FScrollIndex = value;
  // Without a handle only the index is stored; UpdateScrollBar pushes it to the window later.
  if (HandleAllocated()) {
    SetScrollPos(Handle(), SB_VERT, FScrollIndex, TRUE);
    Invalidate();
  }
}

void TCustomEditList::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // nMax is the last row index when the rows overflow the client, otherwise 0 so there is nothing
  // to scroll; the page is the number of whole visible rows.
  si.nMax = FItems->Count() * FItemHeight > ClientHeight() ? FItems->Count() - 1 : 0;
  si.nPage = static_cast<UINT>(std::max(0, VisibleRows()));
  si.nPos = FScrollIndex;
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  // A window without the vertical scroll style returns to the top row. The following
  // SetScrollIndex re-clamps the index against the current item count and size.
  if (!(static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)) & WS_VSCROLL)) FScrollIndex = 0;
  SetScrollIndex(FScrollIndex);
}

void TCustomEditList::DragItemTo(int index) {
  // A drag must be in progress, both rows must exist and they must differ.
  if (FDragIndex < 0 || index < 0 || index >= FItems->Count() || FDragIndex >= FItems->Count() || index == FDragIndex)
    return;
  // Exchange swaps the two rows, and FDragIndex then follows the moved item, so the next mouse
  // move continues from its new place.
  FItems->Exchange(FDragIndex, index);
  FDragIndex = index;
  SetItemIndex(index);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Check states and colours

TMultiCheckState TCustomEditList::GetCheckState(int index) {
  // The list's own handler wins; otherwise a colour-box list always reports unchecked, and any
  // other list reads the state kept with the item.
  if (OnGetCheckState) return OnGetCheckState(this, FItems.get(), index);
  if (FEditStyle.Contains(ebsColorBox)) return mcsUnchecked;
  return GetListCheckState(FItems.get(), index);
}

void TCustomEditList::SetCheckState(int index, TMultiCheckState value) {
  if (OnSetCheckState)
    OnSetCheckState(this, FItems.get(), index, value);
  else
    SetListCheckState(FItems.get(), index, value);
  // Only the changed row is repainted, whichever path stored the state.
  InvalidateItem(index);
}

TColor TCustomEditList::ItemColor(int index) {
  // Without an editor colour handler, the colour is the item's object pointer value cast to
  // TColor.
  if (FInplaceEditor->OnGetListColor) return FInplaceEditor->OnGetListColor(this, FItems.get(), index);
  return static_cast<TColor>(reinterpret_cast<std::intptr_t>(FItems->Objects(index)));
}

// ---------------------------------------------------------------------------
// Painting

void TCustomEditList::PaintWindow(HDC dc) {
  // While editing, the editor's rectangle is clipped out so the list does not paint over the child
  // window.
  if (FEditMode) {
    const TRect e = FInplaceEditor->BoundsRect();
    ExcludeClipRect(dc, e.Left, e.Top, e.Right, e.Bottom);
  }
  if (FItemHeight == 0) FItemHeight = kDefaultItemHeight;
  const HGDIOBJ old = SelectObject(dc, Font()->Handle());
  int bottom = 0;
  if (FItems->Count() > 0) {
    // One row past the whole visible rows is drawn so that a partly visible bottom row is painted.
    // For example, a 100 px client with 15 px rows and scroll 2 draws up to min(Count - 1, 9).
    const int last = std::min(FItems->Count() - 1, FScrollIndex + ClientHeight() / FItemHeight + 1);
    for (int i = FScrollIndex; i <= last; ++i) {
      const TRect r = ItemRect(i);
      DrawItem(dc, r, i);
      bottom = r.Bottom;
    }
  }
  // The previous font goes back into the device context before the background fill.
  SelectObject(dc, old);
  // The area below the last row is filled with the background colour; with no items it is the
  // whole client area.
  if (bottom < ClientHeight()) {
    const RECT rest{0, bottom, ClientWidth(), ClientHeight()};
    const HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &rest, brush);
    DeleteObject(brush);
  }
}

void TCustomEditList::DrawItem(HDC dc, TRect rect, int index) {
  if (index < 0 || index >= FItems->Count()) return;
  if (FEditStyle.Contains(ebsCheck)) {
    // The check square is one pixel wider than the row is high, and the text area then starts at
    // its right edge.
    const RECT square{rect.Left, rect.Top, rect.Left + rect.Height() + 1, rect.Bottom};
    const HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &square, brush);
    DeleteObject(brush);
    DrawCheckGlyph(dc, TRect(square.left + 2, square.top + 1, square.right, square.bottom - 1), GetCheckState(index),
                   ItemColor(index), FEditStyle.Contains(ebsColorBox) ? kButtonPressed : 0);
    rect.Left = square.right;
  }
  TColor fore = Font()->Color(), back = Color();
  // The selected row uses highlight colours while focused and button-face colours otherwise, so
  // the selection stays visible after focus leaves.
  if (index == FItemIndex) {
    fore = FFocused ? clHighlightText : clBtnText;
    back = FFocused ? clHighlight : clBtnFace;
  }
  SetTextColor(dc, ColorToRGB(fore));
  SetBkColor(dc, ColorToRGB(back));
  const UnicodeString& text = FItems->Strings(index);
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  // ETO_OPAQUE fills the rest of the row with the back colour, so the row needs no separate
  // background fill. The text is indented one pixel and lowered by FTopDelta.
  ExtTextOutW(dc, rect.Left + 1, rect.Top + FTopDelta, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}

// ---------------------------------------------------------------------------
// Search

void TCustomEditList::SearchText(const char16_t* textToSearch) {
  // The first search copies the full list. Later searches filter that copy, not the already
  // filtered items, until ResetSearch discards it.
  if (!FSaveItems) {
    FSaveItems = std::make_unique<TStringList>();
    FSaveItems->Assign(FItems.get());
  }
  // The current text is kept so the same item can be selected again after the rebuild.
  const UnicodeString kept = Text();
  const UnicodeString wanted = textToSearch ? UnicodeString(textToSearch) : UnicodeString();
  // The rebuild is wrapped in BeginUpdate and EndUpdate so the change handler runs for the
  // finished list rather than for each insert.
  FItems->BeginUpdate();
  if (!wanted.empty()) {
    FItems->Clear();
    const UnicodeString up = UpperText(wanted);
    int top = 0;
    for (int i = 0; i < FSaveItems->Count(); ++i) {
      const std::size_t at = UpperText(FSaveItems->Strings(i)).find(up);
      // A match at position 0 is inserted after the earlier prefix matches, and any other match is
      // appended. For example, searching for AN turns BANANA, ANT, PLAN, ANVIL into ANT, ANVIL,
      // BANANA, PLAN.
      if (at == 0)
        FItems->InsertObject(top++, FSaveItems->Strings(i), FSaveItems->Objects(i));
      else if (at != UnicodeString::npos)
        FItems->AddObject(FSaveItems->Strings(i), FSaveItems->Objects(i));
    }
  } else {
    FItems->Assign(FSaveItems.get());
  }
  FItems->EndUpdate();
  // Forces SetItemIndex past its no-change check, so the kept item is selected and scrolled into
  // view if the filter kept it.
  FItemIndex = -1;
  SetItemIndex(FItems->IndexOf(kept));
  Invalidate();
}

void TCustomEditList::SetSearchText(const UnicodeString& text) {
  FSearchText = text;
  SearchText(FSearchText.c_str());
}

void TCustomEditList::ResetSearch() {
  // Only the saved copy and the search text are dropped; FItems keeps whatever the last search
  // left in it.
  FSaveItems.reset();
  FSearchText.clear();
}

// ---------------------------------------------------------------------------
// The item editor

bool TCustomEditList::EditorFocused() {
  // True only while the editor's window exists and holds the keyboard focus.
  return FInplaceEditor->HandleAllocated() && GetFocus() == FInplaceEditor->Handle();
}

void TCustomEditList::ShowEditor(bool update) {
  // Nothing opens in a read-only list or when no valid row is selected.
  if (FReadOnly || FItemIndex < 0 || FItemIndex >= FItems->Count()) return;
  // The focused window and its caret are saved so HideEditor can restore both.
  FFocusControl = GetFocus();
  POINT caret{};
  GetCaretPos(&caret);
  FCaretPos = TPoint(caret.x, caret.y);
  const TRect r = ItemRect(FItemIndex);
  FInplaceEditor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // With update false the editor keeps its current text; WM_CHAR relies on this and then forwards
  // the typed character.
  if (update) FInplaceEditor->SetText(FItems->Strings(FItemIndex));
  // An editor that has a button-click handler gets the ellipsis button added if it lacks it.
  if (FInplaceEditor->OnEditButtonClick && !FInplaceEditor->EditStyle().Contains(ebsEllipsis))
    FInplaceEditor->SetEditStyle(FInplaceEditor->EditStyle() + TEditorButtonStyles{ebsEllipsis});
  FInplaceEditor->Show();
  FInplaceEditor->Invalidate();
  // Editing before the focus moves: a button edit whose popup this is sees
  // the editor taking the focus as its popup keeping it.
  FEditMode = true;
  ::tabrix::SetFocus(FInplaceEditor->Handle());
  // Selecting all the text means the first typed character replaces it.
  FInplaceEditor->SelectAll();
}

void TCustomEditList::HideEditor(bool update) {
  // The mode is cleared even when there is nothing to save, so the flag does not outlive an
  // invalid selection.
  if (!FEditMode || FItemIndex < 0 || FItemIndex >= FItems->Count()) {
    FEditMode = false;
    return;
  }
  FEditMode = false;
  FInplaceEditor->Hide();
  InvalidateItem(FItemIndex);
  // Only a modified text is written back, and OnModifyItem sees it before it is stored in the row.
  // Hiding without update leaves the row unchanged.
  if (update && FInplaceEditor->Modified()) {
    UnicodeString s = FInplaceEditor->Text();
    if (OnModifyItem) OnModifyItem(this, FItems.get(), FItemIndex, s);
    FItems->Put(FItemIndex, s);
    FInplaceEditor->SetModified(false);
  }
  // Focus and caret go back only if the saved window still exists.
  if (FFocusControl && IsWindow(FFocusControl)) {
    ::tabrix::SetFocus(FFocusControl);
    SetCaretPos(FCaretPos.X, FCaretPos.Y);
  }
}

// Grows the control when fewer whole rows fit than the smaller of FOptimalRows and the item count
// plus delta. For example, with 15 px rows, a 90 px client (6 rows), FOptimalRows 10, 8 items and
// delta 1, 6 < min(10, 9), so the height becomes the frame plus 7 rows plus 2 pixels.
void TCustomEditList::CheckHeight(int delta) {
  if (FItemHeight <= 0) return;
  const int rows = ClientHeight() / FItemHeight;
  if (rows < std::min(FOptimalRows, FItems->Count() + delta))
    SetHeight(Height() - ClientHeight() + (rows + delta) * FItemHeight + 2);
}

void TCustomEditList::InsertItem(int index) {
  if (FReadOnly) return;
  CheckHeight(1);
  HideEditor(true);
  // Count itself is allowed, so the new row can be appended at the end.
  index = std::clamp(index, 0, FItems->Count());
  FItems->Insert(index, UnicodeString());
  // Resetting the index forces SetItemIndex to select and scroll to the new empty row, and the
  // editor then opens on it.
  FItemIndex = -1;
  SetItemIndex(index);
  ShowEditor(true);
}

void TCustomEditList::DeleteItem(int index) {
  if (FReadOnly || index < 0 || index >= FItems->Count()) return;
  // OnDeleteItem runs while the row still exists and receives a copy of its text.
  if (OnDeleteItem) {
    UnicodeString text = FItems->Strings(index);
    OnDeleteItem(this, FItems.get(), index, text);
  }
  HideEditor(true);
  FItems->Delete(index);
  FItemIndex = -1;
  // The row above becomes current; deleting the first row passes -1, which SetItemIndex clamps.
  SetItemIndex(index - 1);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Keys

void TCustomEditList::KeyDown(WORD& key, TShiftState shift) {
  // Every key handled in the switch is set to 0 at the end, while keys that return early keep
  // their value.
  TCustomControl::KeyDown(key, shift);
  const bool ctrl = shift & ssCtrl;
  const int count = FItems->Count();
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      SetItemIndex(FItemIndex + (key == VK_UP ? -1 : 1));
      // Marks a keyboard move so the next MouseMove does not pull the selection back under the
      // mouse.
      FIsTracking = true;
      break;
    case VK_PRIOR: SetItemIndex(FItemIndex - std::max(1, VisibleRows())); break;
    case VK_NEXT: SetItemIndex(FItemIndex + std::max(1, VisibleRows())); break;
    case VK_HOME:
      // Home and End act only with Ctrl held.
      if (!ctrl) return;
      SetItemIndex(0);
      break;
    case VK_END:
      if (!ctrl) return;
      SetItemIndex(count - 1);
      break;
    case VK_F2:
      if (FEditMode)
        HideEditor(true);
      else
        ShowEditor(true);
      break;
    case VK_DELETE:
      if (!ctrl) return;
      DeleteItem(FItemIndex);
      break;
    // Ctrl+Insert appends a row, and a plain Insert places the new row before the current one.
    case VK_INSERT: InsertItem(ctrl ? count : FItemIndex); break;
    case VK_RETURN:
    // Return commits the edit and Escape discards it.
    case VK_ESCAPE: HideEditor(key == VK_RETURN); break;
    case VK_SPACE:
      // Space toggles the box only in a read-only list or with Ctrl. In an editable list a plain
      // space goes on to WM_CHAR, which opens the editor.
      if (!FEditStyle.Contains(ebsCheck) || FItemIndex < 0 || FItemIndex >= count || !(FReadOnly || ctrl)) return;
      SetCheckState(FItemIndex, NextCheckState(shift & ssShift, GetCheckState(FItemIndex), FMultiCheckSet));
      break;
    default: return;
  }
  key = 0;
}

void TCustomEditList::KeyPress(char16_t& key) {
  TCustomControl::KeyPress(key);
  // Backspace shortens the search text and filters again from the saved full list.
  if (key == 8) {
    if (!FSearchText.empty()) FSearchText.pop_back();
    SearchText(FSearchText.c_str());
    key = 0;
  } else if (key == 0x1B) {
    FSearchText.clear();
    SearchText(nullptr);
  } else if (key >= u' ') {
    // A space in a list of check boxes toggles the current box (KeyDown),
    // and is no part of the search.
    if (key == u' ' && FEditStyle.Contains(ebsCheck)) return;
    FSearchText += key;
    SearchText(FSearchText.c_str());
    key = 0;
  }
}

// ---------------------------------------------------------------------------
// Mouse

void TCustomEditList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && FItems->Count() > 0) {
    const int i = ItemAtPos(TPoint(x, y));
    // A click in the check column toggles the state; Ctrl+click starts a drag; a click on another
    // row selects it; a click on the selected row of a focused list opens the editor.
    if (FEditStyle.Contains(ebsCheck) && x >= 0 && x <= FItemHeight) {
      SetCheckState(i, NextCheckState(shift & ssShift, GetCheckState(i), FMultiCheckSet));
    } else if (shift & ssCtrl) {
      FDragIndex = i;
      SetItemIndex(i);
      SetCursor(crHandPoint);
    } else if (i != FItemIndex) {
      SetItemIndex(i);
    } else if (FFocused) {
      ShowEditor(true);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomEditList::MouseMove(TShiftState shift, int x, int y) {
  if (FItems->Count() > 0) {
    const int i = ItemAtPos(TPoint(x, y));
    // Without a button held, the selection follows the mouse only in a read-only list with
    // TrackMouse set, and not right after a keyboard move.
    if (!(shift & ssLeft)) {
      if (!FIsTracking && TrackMouse && FReadOnly) SetItemIndex(i);
    } else if (shift & ssCtrl) {
      DragItemTo(i);
    } else {
      SetItemIndex(i);
    }
  }
  // Tracking lasts only until the first mouse move after the key.
  FIsTracking = false;
  TCustomControl::MouseMove(shift, x, y);
}

void TCustomEditList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Releasing any button ends a drag and restores the cursor.
  FDragIndex = -1;
  SetCursor(crDefault);
  TCustomControl::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------------------
// The window procedure

void TCustomEditList::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
      FFocused = true;
      Invalidate();
      break;
    case WM_KILLFOCUS:
      FFocused = false;
      Invalidate();
      break;
    // Tells the dialog manager that the list wants the arrow keys.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case WM_SIZE:
      // The base handler runs first so the client height is already the new one.
      TCustomControl::WndProc(m);
      UpdateScrollBar();
      return;
    case CM_FONTCHANGED:
      TCustomControl::WndProc(m);
      UpdateItemHeight();
      UpdateScrollBar();
      return;
    case WM_VSCROLL: {
      // The page step is at least one row, even when no row fits whole.
      const int rows = std::max(1, VisibleRows());
      switch (LOWORD(m.WParam)) {
        case SB_LINEUP: SetScrollIndex(FScrollIndex - 1); break;
        case SB_LINEDOWN: SetScrollIndex(FScrollIndex + 1); break;
        case SB_PAGEUP: SetScrollIndex(FScrollIndex - rows); break;
        case SB_PAGEDOWN: SetScrollIndex(FScrollIndex + rows); break;
        case SB_THUMBPOSITION:
        // The thumb position is the high word read as a signed 16-bit value. SB_BOTTOM below
        // passes Count, which SetScrollIndex clamps to the last scroll index.
        case SB_THUMBTRACK: SetScrollIndex(static_cast<SHORT>(HIWORD(m.WParam))); break;
        case SB_TOP: SetScrollIndex(0); break;
        case SB_BOTTOM: SetScrollIndex(FItems->Count()); break;
        default: break;
      }
      return;
    }
    case WM_MOUSEWHEEL:
      // Each wheel message scrolls one row, its direction taken from the sign of the wheel delta.
      Perform(WM_VSCROLL, static_cast<SHORT>(HIWORD(m.WParam)) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return;
    case WM_CHAR: {
      const char16_t c = static_cast<char16_t>(m.WParam);
      const TShiftState shift = KeyboardStateToShiftState();
      // Any letter (Cyrillic too) starts editing an editable list.
      if ((c == 8 || c >= u' ') && !(shift & (ssCtrl | ssAlt)) && !FReadOnly && !FEditMode) {
        ShowEditor(false);
        // ShowEditor can return without opening, so the mode is checked before posting.
        if (FEditMode) PostMessageW(FInplaceEditor->Handle(), WM_CHAR, m.WParam, m.LParam);
        return;
      }
      break;
    }
    case BEM_POPUPTEXT:
      // The edit's text, posted for the list to own.
      delete reinterpret_cast<UnicodeString*>(m.LParam);
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------
// TPopupEditList

void TPopupEditList::CreateParams(TCreateParams& params) {
  TCustomEditList::CreateParams(params);
  // Replaces the inherited styles rather than adding to them: a parentless, topmost tool window
  // with a sizing border, which floats over other windows and stays off the taskbar.
  params.Style = WS_POPUP | WS_BORDER | WS_THICKFRAME | WS_VSCROLL | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = HWND();
}

void TPopupEditList::CreateWnd() {
  TCustomEditList::CreateWnd();
  // Sends itself WM_SETFOCUS so it draws its selection as focused, since clicks do not activate
  // the popup (see WM_MOUSEACTIVATE below).
  if (HandleAllocated()) Perform(WM_SETFOCUS, 0, 0);
}

void TPopupEditList::WndProc(TMessage& m) {
  switch (m.Msg) {
    case BEM_POPUPKEYTARGET:
      // Answers with the editor's window id while editing and 0 otherwise.
      m.Result =
          EditMode() && InplaceEditor()->HandleAllocated() ? static_cast<LRESULT>(InplaceEditor()->Handle().Id) : 0;
      return;
    // Clicks do not activate the popup, so activation stays with the window that opened it.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    default: break;
  }
  TCustomEditList::WndProc(m);
}

}  // namespace tabrix
