// The drop-down-list combo box and the popup window of its list.
//
// While the list is dropped the combo box holds the mouse capture: presses
// and moves over the list come to the combo box, which maps them onto the
// list's rows; a press anywhere else closes the list.

#include <algorithm>

#include "platform/vcl/controls/ControlPaint.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

// The dropped list: a top-level popup with a one-pixel frame, showing up to
// DropDownCount rows from FTop, the highlighted one in the selection colours.
class TComboListWindow final : public TCustomControl {
 public:
  // The window is made without an owner; the combo box's FList unique_ptr alone holds it. It stays
  // hidden until SetDroppedDown shows it.
  explicit TComboListWindow(TComboBox* combo) : TCustomControl(nullptr), FCombo(combo) {
    SetVisible(false);
    SetColor(clWindow);
  }
  UnicodeString ClassName() const override { return u"TComboListWindow"; }
  // The popup has no parent, and TControl::Showing needs one, so its own visibility decides.
  bool Showing() const override { return Visible(); }

  // DropDownCount capped by the item count: with 8 and 3 items, 3 rows.
  int Rows() const { return std::min(FCombo->DropDownCount, FCombo->Items()->Count()); }
  // The row under a screen point, or -1.
  int ItemAtScreen(TPoint p) const {
    // Maps to client coordinates and divides by the item height. With FTop 5 and height 16, local
    // Y 40 gives row 2, which is item 7. Points outside the client area, including the scroll bar,
    // and rows past the last item give -1.
    if (!Visible()) return -1;
    const TPoint local = ScreenToClient(p);
    if (local.X < 0 || local.X >= ClientWidth() || local.Y < 0 || local.Y >= ClientHeight()) return -1;
    const int index = FTop + local.Y / FCombo->ItemHeight();
    return index < FCombo->Items()->Count() ? index : -1;
  }
  // Clamps to the items and scrolls just enough to bring the item into view. With 8 rows, FTop 0
  // and index 10, FTop becomes 3 and item 10 is the last row. On an empty list it does nothing and
  // FHot keeps its value.
  void SetHot(int index) {
    const int count = FCombo->Items()->Count();
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    if (index < FTop) FTop = index;
    if (index >= FTop + Rows()) FTop = index - Rows() + 1;
    FHot = index;
    UpdateScrollBar();
    Invalidate();
  }
  int Hot() const { return FHot; }
  int Top() const { return FTop; }
  // Run each time the list drops. It scrolls to the top and, when `hot` is a real index,
  // highlights it and brings it into view. The closing UpdateScrollBar covers the -1 case, where
  // SetHot is never called.
  void Reset(int hot) {
    FTop = 0;
    FHot = -1;
    if (hot >= 0) SetHot(hot);
    UpdateScrollBar();
  }
  // More items than rows: the list scrolls.
  bool Scrolls() const { return FCombo->Items()->Count() > FCombo->DropDownCount; }
  // The first row shows item `top` (kept inside the items).
  void SetTop(int top) {
    // The highest top still fills a page: with 20 items and 8 rows it is 12. The outer max keeps
    // the bound at 0 when there are fewer items than rows, and SB_BOTTOM's item count lands here.
    top = std::clamp(top, 0, std::max(0, FCombo->Items()->Count() - Rows()));
    if (top == FTop) return;
    FTop = top;
    UpdateScrollBar();
    Invalidate();
  }
  void UpdateScrollBar() {
    // Without a window there is no scroll bar to set; CreateParams adds WS_VSCROLL when the window
    // is made.
    if (!HandleAllocated()) return;
    ShowScrollBar(Handle(), SB_VERT, Scrolls());
    if (!Scrolls()) return;
    SCROLLINFO info;
    // With nPage equal to the row count, the thumb spans one page and the system limits the
    // position to Count - Rows, the same bound SetTop uses.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = FCombo->Items()->Count() - 1;
    info.nPage = static_cast<UINT>(Rows());
    info.nPos = FTop;
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
  }
  // Uses the window's own hit test to decide whether a screen point lies on its vertical scroll
  // bar; ComboMouse hands presses there to the list.
  bool OnScrollBar(TPoint screen) {
    return Visible() && Scrolls() &&
           SendMessageW(Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y)) == HTVSCROLL;
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    // A bordered top-level popup with no parent window, kept topmost and off the taskbar as a tool
    // window. The scroll bar is present from creation only if the items already exceed
    // DropDownCount.
    p.Style = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN | (Scrolls() ? WS_VSCROLL : 0);
    p.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    p.WndParent = HWND();
  }
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_MOUSEWHEEL) {
      // The wheel over the list scrolls it as over the box.
      m.Result = FCombo->Perform(m.Msg, m.WParam, m.LParam);
      return;
    }
    if (m.Msg != WM_VSCROLL) {
      TCustomControl::WndProc(m);
      return;
    }
    // Every scroll request goes through SetTop, whose clamp keeps each case in range. For example,
    // a line-up at top 0 stays at 0.
    const auto w = static_cast<std::uintptr_t>(m.WParam);
    switch (LOWORD(w)) {
      case SB_LINEUP: SetTop(FTop - 1); break;
      case SB_LINEDOWN: SetTop(FTop + 1); break;
      case SB_PAGEUP: SetTop(FTop - Rows()); break;
      case SB_PAGEDOWN: SetTop(FTop + Rows()); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: SetTop(static_cast<int>(HIWORD(w))); break;
      case SB_TOP: SetTop(0); break;
      case SB_BOTTOM: SetTop(FCombo->Items()->Count()); break;
      default: break;
    }
    m.Result = 0;
  }
  // Clears the client area, then draws each row from FTop at row times ItemHeight, with the text
  // inset two pixels on each side. Only the FHot row gets the selection colours. The box's font
  // and item height are used, so rows line up with ItemAtScreen.
  void Paint() override {
    const HDC dc = Canvas()->Handle();
    SelectObject(dc, FCombo->Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    const int h = FCombo->ItemHeight();
    const RECT all = ClientRect();
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    for (int row = 0; row < Rows(); ++row) {
      const int index = FTop + row;
      if (index >= FCombo->Items()->Count()) break;
      RECT r{0, row * h, ClientWidth(), (row + 1) * h};
      const bool hot = index == FHot;
      if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
      const UnicodeString text = FCombo->Items()->Strings(index);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }

 private:
  // The owning box: its items, font, item height and DropDownCount drive every row.
  TComboBox* FCombo;
  // Item shown in the first row.
  int FTop = 0;
  // Highlighted item, or -1 for none.
  int FHot = -1;
};

TComboBox::TComboBox(TComponent* owner)
    : TCustomControl(owner), FItems(std::make_unique<TStringList>()), FList(std::make_unique<TComboListWindow>(this)) {
  TabStop = true;
  SetColor(clWindow);
  // ComboMouse handles capture and the drop-down itself, so the base class's automatic capture and
  // click events are turned off.
  ControlStyle &= ~(csCaptureMouse | csClickEvents);
  // Any change to the items goes through ItemsChanged, so a selection past the new end is cleared.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
  // The default height follows the font's item height.
  SetBounds(0, 0, 145, ItemHeight() + 8);
}

// Marks destruction early, then unhooks the items' change event so nothing calls back into a
// half-destroyed box. The list window is freed while the box is still whole.
TComboBox::~TComboBox() {
  BeginDestroy();
  FItems->OnChange = nullptr;
  FList.reset();
}

// Measures the current font on a memory DC compatible with the screen, on every call. The result
// is at least 1, so ItemAtScreen can divide by it.
int TComboBox::ItemHeight() const {
  const HDC dc = CreateCompatibleDC(HDC());
  const HGDIOBJ old = SelectObject(dc, const_cast<TComboBox*>(this)->Font()->Handle());
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(tm.tmHeight, 1);
}

void TComboBox::ItemsChanged() {
  // Only a selection at or past the new end is cleared, which also empties the text; smaller
  // indices are kept.
  if (FItemIndex >= FItems->Count()) SetItemIndex(-1);
  Invalidate();
}

// An out-of-range index, such as 5 with 3 items, becomes -1 and empties the text. OnChange is not
// fired here; Choose fires it.
void TComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= FItems->Count()) index = -1;
  FItemIndex = index;
  SetText(index < 0 ? UnicodeString() : FItems->Strings(index));
  Invalidate();
}

// The path for user choices: invalid indices and the current index are ignored, so OnChange fires
// only on a real change.
void TComboBox::Choose(int index) {
  if (index < 0 || index >= FItems->Count() || index == FItemIndex) return;
  SetItemIndex(index);
  if (OnChange) OnChange(this);
}

// Searches cyclically from the item after `from`, or from item 0 when `from` is -1, comparing
// upper-cased first characters. With 5 items and from 3, it checks 4, 0, 1, 2, 3. An empty list
// skips the loop, so there is no modulo by zero, and the result is -1.
int TComboBox::NextStartingWith(char16_t key, int from) const {
  const int count = FItems->Count();
  const UnicodeString wanted = AnsiUpperCase(UnicodeString(1, key));
  for (int i = 1; i <= count; ++i) {
    const int index = ((from < 0 ? -1 : from) + i) % count;
    const UnicodeString item = FItems->Strings(index);
    if (!item.empty() && AnsiUpperCase(item.substr(0, 1)) == wanted) return index;
  }
  return -1;
}

void TComboBox::SetDroppedDown(bool value) {
  if (value == FDropped) return;
  if (!value) {
    CloseUp(false);
    return;
  }
  // OnDropDown fires before measuring, so a handler can still fill Items.
  if (OnDropDown) OnDropDown(this);
  FList->SetFont(Font());
  // At least one row even with no items. The +2 below covers the one-pixel frame on each side: 8
  // rows of 16 pixels gives 130.
  const int rows = std::max(1, std::min(DropDownCount, FItems->Count()));
  const int height = rows * ItemHeight() + 2;
  TPoint p = ClientToScreen(TPoint(0, Height()));
  // Above the box when the screen has no room below it.
  if (p.Y + height > GetSystemMetrics(SM_CYSCREEN)) p.Y -= Height() + height;
  FList->SetBounds(p.X, p.Y, Width(), height);
  // FDropped is set before the list shows. The capture taken last brings every mouse message to
  // ComboMouse while the list is dropped.
  FDropped = true;
  FList->Show();
  FList->Reset(FItemIndex);
  SetCapture(Handle());
  Invalidate();
}

// Reads the hot row before hiding. Clearing FDropped first means the WM_CAPTURECHANGED from
// ReleaseCapture finds the list already closed. With accept, Choose applies the hot row, ignoring
// -1 or an unchanged row. OnCloseUp fires either way.
void TComboBox::CloseUp(bool accept) {
  if (!FDropped) return;
  FDropped = false;
  FButtonDown = false;
  const int hot = FList->Hot();
  FList->Hide();
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  if (accept) Choose(hot);
  if (OnCloseUp) OnCloseUp(this);
  Invalidate();
}

// BF_ADJUST shrinks r to inside the sunken edge. The arrow button, one scroll-bar width wide, is
// drawn pressed while FButtonDown. The text area shows the highlight and focus rectangle only when
// the box is focused and closed.
void TComboBox::Paint() {
  const HDC dc = Canvas()->Handle();
  RECT r = ClientRect();
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  const HBRUSH face = CreateSolidBrush(ColorToRGB(Enabled() ? Color() : clBtnFace));
  FillRect(dc, &r, face);
  DeleteObject(face);
  const int button = GetSystemMetrics(SM_CXVSCROLL);
  RECT arrow{r.right - button, r.top, r.right, r.bottom};
  DrawFrameControl(dc, &arrow, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (FButtonDown ? DFCS_PUSHED | DFCS_FLAT : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  RECT text{r.left + 1, r.top + 1, arrow.left - 1, r.bottom - 1};
  const bool selected = Focused() && !FDropped;
  if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  SelectObject(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, !Enabled() ? GetSysColor(COLOR_GRAYTEXT)
                   : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : ColorToRGB(Font()->Color()));
  RECT t{text.left + 2, text.top, text.right - 1, text.bottom};
  DrawTextW(dc, Text().c_str(), static_cast<int>(Text().size()), &t,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (selected) DrawFocusRect(dc, &text);
}

// LParam holds the box's client coordinates even when the pointer is over the list, because the
// box holds the capture. The point is mapped to the screen, then to a list row.
void TComboBox::ComboMouse(TMessage& m) {
  const TPoint local(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  const TPoint screen = ClientToScreen(local);
  // Whether the point lies within the closed box's own bounds.
  const bool overBox = local.X >= 0 && local.Y >= 0 && local.X < Width() && local.Y < Height();
  const int row = FList->ItemAtScreen(screen);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on the closed box focuses it and drops the list. The arrow stays pressed until the
      // button comes up.
      if (!FDropped) {
        if (CanFocus() && !Focused()) SetFocus();
        FButtonDown = true;
        SetDroppedDown(true);
      } else if (FList->OnScrollBar(screen)) {
        // The list's scroll bar tracks the press itself, then the combo
        // box takes the mouse back.
        FListScrolling = true;
        // SendMessage returns only after the scroll bar's own tracking loop ends. FListScrolling
        // stops the WM_CAPTURECHANGED from that loop from closing the list. The capture is taken
        // back unless the list closed meanwhile.
        SendMessageW(FList->Handle(), WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.X, screen.Y));
        FListScrolling = false;
        if (FDropped && HandleAllocated()) SetCapture(Handle());
        return;
      } else if (row < 0) {
        // A press on the box itself or outside both closes the list.
        CloseUp(false);
      }
      break;
    case WM_MOUSEMOVE:
      // Moves highlight the row under the pointer; moving off the rows keeps the last highlight.
      if (FDropped && row >= 0 && row != FList->Hot()) FList->SetHot(row);
      break;
    case WM_LBUTTONUP:
      if (FButtonDown) {
        FButtonDown = false;
        Invalidate();
      }
      // Releasing over a row accepts it, so press, drag and release chooses in one gesture. A
      // release anywhere else leaves the list open.
      if (FDropped && row >= 0) CloseUp(true);
      break;
    default: break;
  }
  // A press outside both the box and the list has just closed the list, and it is swallowed rather
  // than passed on as a press on the box.
  if (m.Msg == WM_LBUTTONDOWN && !overBox && !FDropped) return;
  TCustomControl::WndProc(m);
}

void TComboBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: ComboMouse(m); return;
    // Arrow keys and characters come to KeyDown and KeyPress instead of moving dialog focus.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_MOUSEWHEEL:
      // While the list is dropped, the wheel scrolls it by the system's lines per notch: one notch
      // up (delta 120) with 3 lines moves FTop back by 3. A delta under WHEEL_DELTA gives 0
      // notches.
      if (FDropped) {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int notches = GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA;
        FList->SetTop(FList->Top() - notches * static_cast<int>(lines));
        m.Result = 0;
        return;
      }
      TCustomControl::WndProc(m);
      return;
    case CM_WANTSPECIALKEY:
      // Enter and Escape close a dropped list instead of reaching the form.
      m.Result = FDropped && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE) ? 1 : 0;
      return;
    // Losing focus or a cancel-mode request closes the list without choosing.
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      CloseUp(false);
      TCustomControl::WndProc(m);
      Invalidate();
      return;
    case WM_CAPTURECHANGED:
      // The list closes when another window took the capture, except during the list's own scroll
      // tracking.
      if (FDropped && !FListScrolling && GetCapture() != Handle()) CloseUp(false);
      TCustomControl::WndProc(m);
      return;
    // Paint depends on Focused() and Enabled(), so the box is repainted when either changes.
    case WM_SETFOCUS:
    case CM_ENABLEDCHANGED:
      TCustomControl::WndProc(m);
      Invalidate();
      return;
    default: TCustomControl::WndProc(m); return;
  }
}

void TComboBox::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (!key) return;
  const bool alt = (shift & ssAlt) != 0;
  // F4 or Alt+Up/Down toggles the list; closing it this way accepts the hot row.
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (FDropped)
      CloseUp(true);
    else
      SetDroppedDown(true);
    key = 0;
    return;
  }
  const int count = FItems->Count();
  // Navigation moves the hot row while the list is dropped and the selection otherwise. A page is
  // DropDownCount - 1, at least 1: with 8, PgDn from 2 goes to 9.
  const int current = FDropped ? FList->Hot() : FItemIndex;
  const int page = std::max(1, DropDownCount - 1);
  int next = -2;
  switch (key) {
    case VK_UP:
    // With nothing selected (-1), both Up and Down land on item 0.
    case VK_LEFT: next = current < 0 ? 0 : current - 1; break;
    case VK_DOWN:
    case VK_RIGHT: next = current + 1; break;
    case VK_PRIOR: next = current - page; break;
    // PgDn with nothing selected lands on page - 1: with DropDownCount 8, item 6.
    case VK_NEXT: next = current < 0 ? page - 1 : current + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_RETURN:
      if (FDropped) {
        CloseUp(true);
        key = 0;
      }
      return;
    case VK_ESCAPE:
      if (FDropped) {
        CloseUp(false);
        key = 0;
      }
      return;
    default: return;
  }
  key = 0;
  if (count == 0) return;
  // Every target is clamped, so Up at 0 stays 0 and End goes to the last item. Closed, Choose
  // fires OnChange; dropped, only the highlight moves.
  next = std::clamp(next, 0, count - 1);
  if (FDropped)
    FList->SetHot(next);
  else
    Choose(next);
}

// Control characters below space pass through. Any other character jumps to the next item starting
// with it and is consumed even when no item matches.
void TComboBox::KeyPress(char16_t& key) {
  TCustomControl::KeyPress(key);
  if (key < u' ') return;
  const int index = NextStartingWith(key, FDropped ? FList->Hot() : FItemIndex);
  key = 0;
  if (index < 0) return;
  if (FDropped)
    FList->SetHot(index);
  else
    Choose(index);
}

}  // namespace tabrix
