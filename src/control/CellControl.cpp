#include "control/CellControl.h"

#include <algorithm>

#include "control/CellLayout.h"
#include "control/CellPainter.h"
#include "control/ImageMenus.h"
#include "control/InplaceEdit.h"
#include "control/InplaceEditing.h"
#include "document/Root.h"
#include "foundation/ControlLook.h"
#include "platform/base/Numeric.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/gdi/MulDiv.h"
#include "render/CellPrint.h"

namespace tabrix {

namespace {

// Characters that open the editor when typed on a selected cell: backspace
// and every printable character, Cyrillic included.
bool StartsEditing(char16_t ch) { return ch == 8 || (ch >= 32 && ch != 127 && !(ch >= 0x80 && ch < 0xA0)); }

TRect Around(std::int32_t x, std::int32_t y) { return TRect(x - 2, y - 2, x + 2, y + 2); }

}  // namespace

// The control as its document's view: every answer is the window's.
class TCellControl::TWindowView final : public TCellView {
 public:
  explicit TWindowView(TCellControl* control) : FControl(control) {}
  bool Visible() const override { return FControl->HandleAllocated() && FControl->Showing(); }
  bool Focused() const override { return FControl->Focused(); }
  std::int32_t ClientWidth() const override { return FControl->ClientWidth(); }
  std::int32_t ClientHeight() const override { return FControl->ClientHeight(); }
  void Repaint() override { FControl->Repaint(); }
  void HideEditor(bool commit) override { FControl->HideEditor(commit); }
  void SetEditorText(const UnicodeString& text) override { FControl->SetEditorText(text); }
  void UpdateEditor(TCell* cell) override { FControl->UpdateEditor(cell); }
  void InvalidateCell(TCell* cell, bool workSpace) override { FControl->InvalidateCell(cell, workSpace); }
  void UpdateScrollBars() override { FControl->UpdateScrollBars(); }
  bool ScrollBarVisible(bool horizontal) const override { return FControl->ShowsBar(horizontal); }
  void MoveScrollPosition(bool horizontal, std::int32_t delta) override {
    FControl->MoveScrollPosition(horizontal, delta);
  }
  void ResetScrollPositions() override { FControl->ResetScrollPositions(); }
  bool IsMarked() const override { return FControl->IsMarked(); }
  TCell* MarkedSelection() override { return FControl->MarkedSelection(); }
  bool MarkSelection(TCell* previous, TCell* value) override { return FControl->MarkSelection(previous, value); }
  void CellFreed(TCell* cell) override { FControl->CellFreed(cell); }
  void MakeDataScroller(TCell* cell, TCell* dataCell) override {
    FControl->FEmbedded->MakeDataScroller(cell, dataCell);
  }
  void UpdateDataScroller(TCell* cell, TCell* dataCell) override {
    FControl->FEmbedded->UpdateDataScroller(cell, dataCell);
  }
  void RemoveInplaceControl(TCell* cell) override { FControl->FEmbedded->DestroyInplaceControl(cell); }
  void UpdateInplaceControlText(TCell* cell) override { FControl->FEmbedded->UpdateText(cell); }

 private:
  TCellControl* FControl;
};

TCellControl::TCellControl(TComponent* owner)
    : TCustomControl(owner),
      FHorzScrollBar(std::make_unique<TRootScrollBar>(BarHost(), TScrollBarKind::sbHorizontal)),
      FVertScrollBar(std::make_unique<TRootScrollBar>(BarHost(), TScrollBarKind::sbVertical)),
      FMarkedCell(std::make_unique<TMarkedCell>(this, static_cast<TMarkedCellHost*>(this))),
      FInplaceEditing(std::make_unique<TInplaceEditing>(static_cast<TInplaceEditorHost*>(this))),
      FEmbedded(std::make_unique<TEmbeddedControls>(static_cast<TEmbeddedControlsHost*>(this))),
      FWindowView(std::make_unique<TWindowView>(this)) {
  SetView(FWindowView.get());
  FEditor = FInplaceEditing.get();
  TabStop = true;
  // Opaque: its painting covers every pixel it repaints.
  ControlStyle = (ControlStyle & ~(csAcceptsControls | csSetCaption)) | csOpaque;
  TControl::SetColor(TCustomCellControl::Color());
}

TCellControl::~TCellControl() {
  BeginDestroy();
  FEditor = nullptr;
  // The proxy goes first: while it is freed it must find no proxy to tell.
  std::unique_ptr<TMarkedCell> proxy = std::move(FMarkedCell);
  proxy.reset();
  DestroyHandle();
  // The document frees its cells after the control's parts are gone; it
  // tells no view of them.
  SetView(nullptr);
}

void TCellControl::SetColor(TColor value) {
  TCustomCellControl::SetColor(value);
  TControl::SetColor(value);
}

// ---- The view's answers

void TCellControl::HideEditor(bool commit) {
  if (EditorMode()) {
    FEditor->HideEditor(commit);
    ShowFocusedLook(StoredSelectedCell());
  }
  SetInplaceCell(nullptr);
}

void TCellControl::SetEditorMode(bool value) {
  if (value)
    ShowEditor(true);
  else
    HideEditor(true);
}

void TCellControl::SetEditorText(const UnicodeString& text) {
  if (FEditor) FEditor->SetEditorText(text);
}

void TCellControl::UpdateEditor(TCell* cell) {
  if (FEditor) FEditor->UpdateEditor(cell);
}

void TCellControl::EditorKeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(static_cast<TWinControl*>(this), key, shift);
}

void TCellControl::EditorSelectionChanged() {
  if (OnEditSelectionChange) OnEditSelectionChange(static_cast<TCustomCellControl*>(this));
}

void TCellControl::EditorListDropDown(TCell* cell, TStrings* list) {
  if (OnDropDownList) OnDropDownList(cell, list);
}

bool TCellControl::EditorListCloseUp(TCell* cell, TStrings* list, int index) {
  return OnCloseUpList ? OnCloseUpList(cell, list, index) : false;
}

void TCellControl::SetEditor(TCellEditorSeam* editor) { FEditor = editor ? editor : FInplaceEditing.get(); }

TRichInplaceEdit* TCellControl::RichEditor() { return FInplaceEditing->RichEditor(); }

TTextInplaceEdit* TCellControl::TextEditor() { return FInplaceEditing->TextEditor(); }

TWinControl* TCellControl::InplaceEditor() {
  if (TInplaceEditor* editor = FInplaceEditing->InplaceEdit()) return editor->EditorControl();
  return TextEditor();
}

bool TCellControl::ShowEditor(bool loadText, char16_t firstChar) {
  TCell* cell = StoredSelectedCell();
  if (!FEditor || !cell) return false;
  return FEditor->ShowEditor(cell, loadText, firstChar);
}

void TCellControl::InvalidateCell(TCell* cell, bool workSpace) {
  if (!cell || !CanRedraw()) return;
  // Laid out now, as drawing it did: a cell that grows moves what follows
  // it before anything is painted.
  TCellLayout(this, FEmbedded.get()).Apply(cell);
  auto kept = std::find_if(FSplitLineCells.begin(), FSplitLineCells.end(),
                           [cell](const TSplitLineCell& k) { return k.Cell == cell; });
  if (kept != FSplitLineCells.end())
    kept->OverBorders = workSpace;
  else if (workSpace)
    FSplitLineCells.push_back(TSplitLineCell{cell, true});
  const RECT area = PaintedArea(cell);
  InvalidateRect(Handle(), &area, TRUE);
}

void TCellControl::Invalidate() {
  FSplitLineCells.clear();
  TCustomControl::Invalidate();
}

HWND TCellControl::BarWindow() const { return HandleAllocated() ? const_cast<TCellControl*>(this)->Handle() : HWND(); }

void TCellControl::BarScrolled() {
  if (OnChangeScroll) OnChangeScroll(static_cast<TCustomCellControl*>(this));
}

bool TCellControl::ShowsBar(bool horizontal) const {
  if (!HandleAllocated()) return false;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(const_cast<TCellControl*>(this)->Handle(), GWL_STYLE));
  return (style & (horizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

void TCellControl::MoveScrollPosition(bool horizontal, std::int32_t delta) {
  TRootScrollBar* bar = horizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  bar->SetPosition(SatAdd(bar->Position(), delta));
}

void TCellControl::ResetScrollPositions() {
  if (!HandleAllocated()) return;
  FHorzScrollBar->SetPosition(0);
  FVertScrollBar->SetPosition(0);
}

void TCellControl::UpdateScrollBars() {
  if (FUpdatingScrollBars || !HandleAllocated() || !Root() || !CanRedraw()) return;
  {
    FUpdatingScrollBars = true;
    TOnExit done([this] { FUpdatingScrollBars = false; });
    TRoot* root = Root();
    // The extent includes the space before the document, measured unscrolled.
    const TPoint saved = root->ScrollPoint();
    root->SetScrollPoint(TPoint(0, 0));
    FHorzScrollBar->StoreRange(SatAdd(root->Left(), static_cast<std::int64_t>(root->Width()) + 1));
    FVertScrollBar->StoreRange(SatAdd(root->Top(), static_cast<std::int64_t>(root->Height()) + 1));
    root->SetScrollPoint(saved);
    if (FVertScrollBar->Range() <= FVertScrollBar->ControlSize(false, false)) {
      const bool horzNeeded = FHorzScrollBar->Range() > FHorzScrollBar->ControlSize(false, false);
      FVertScrollBar->Update(false, horzNeeded);
      FHorzScrollBar->Update(true, false);
    } else {
      FHorzScrollBar->Update(false, true);
      FVertScrollBar->Update(true, false);
    }
  }
  Invalidate();
}

TCell* TCellControl::MarkedSelection() {
  // While a key is handled with Shift the selection is a cell of the tree
  // (the keys move from it); otherwise marks make the proxy the selection.
  return FMarkedCell && FMarkedCell->Ready() && !(FKeyDown && FMarkCell) ? FMarkedCell.get() : nullptr;
}

bool TCellControl::MarkSelection(TCell* previous, TCell* value) {
  if (!FMarkedCell) return false;
  if (FMarkCell) {
    // The cell the marking starts from is the first mark.
    if (!FMarkedCell->Ready() && previous && previous != value) FMarkedCell->Mark(previous, true);
    FMarkedCell->Mark(value, false);
    // Marked again, the cell the selection goes to has lost its mark.
    if (!FMarkedCell->IsMarked(value)) ShowFocusedLook(value);
    return true;
  }
  if (FMarkedCell->Ready()) {
    const std::vector<TCell*> cells = FMarkedCell->Cells();
    FMarkedCell->Reset();
    for (TCell* c : cells) c->Draw(false);
  }
  return false;
}

void TCellControl::CellFreed(TCell* cell) {
  if (FSizingCell == cell) FSizingCell = nullptr;
  if (FMarkedCell) FMarkedCell->Forget(cell);
  FEmbedded->Forget(cell);
  std::erase_if(FSplitLineCells, [cell](const TSplitLineCell& k) { return k.Cell == cell; });
}

bool TCellControl::ShowCellPopupMenu() {
  if (!PopupMenu) return false;
  if (PopupMenu->OnPopup) PopupMenu->OnPopup(PopupMenu);
  MakeMenuOwnerDraw(PopupMenu->Items(), true);
  POINT at{0, 0};
  GetCursorPos(&at);
  ControlLook().PopupActive = true;
  TrackPopupMenu(PopupMenu->Handle(), TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
  ControlLook().PopupActive = false;
  return true;
}

// ---- Painting

void TCellControl::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_HSCROLL | WS_VSCROLL;
}

bool TCellControl::Paints() const { return !FGettingFocus && !NoRepaint() && Root(); }

void TCellControl::Paint() {
  if (!Paints()) return;
  UpdateClipDrawRect();
  TCellLayout(this, FEmbedded.get()).Apply(Root());
  TCanvas* canvas = TCustomControl::Canvas();
  TRoot* root = Root();
  const std::int32_t l = root->Left(), t = root->Top(), r = root->Right(), b = root->Bottom();
  const std::int32_t w = ClientWidth(), h = ClientHeight();
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  // No erase comes before (the control is opaque): the cells cover the
  // root's area but for the end pixels of border lines on its edge (a line
  // leaves out its last pixel), which show the control's colour.
  canvas->FrameRect(TRect(l, t, SatAdd(r, 1), SatAdd(b, 1)));
  TCellPainter painter(this, canvas, TPaintOptions{.SplitLineCells = FSplitLineCells, .Ground = Color()});
  painter.Embedded = FEmbedded.get();
  painter.Draw(root, root->BoundsChanging());
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  if (l > 0) canvas->FillRect(TRect(0, 0, l, h));
  if (r < w) canvas->FillRect(TRect(SatAdd(r, 1), 0, w, h));
  if (t > 0) canvas->FillRect(TRect(l, 0, SatAdd(r, 1), t));
  if (b < h) canvas->FillRect(TRect(l, SatAdd(b, 1), SatAdd(r, 1), h));
  painter.DrawRootFrame(root, root->BoundsChanging());
}

void TCellControl::HideSplitLines() {
  FSplitLineCells.clear();
  Root()->Draw(false);
}

// ---- Zoom and scroll point

void TCellControl::ChangeScalePercent(std::uint16_t value) {
  TRoot* root = Root();
  if (!root) return;
  if (!FScaleApplied && value != 100 && ScaleMul() == ScaleDiv()) {
    // Auto-sized cells take their size at 100 percent once and keep it.
    FScaleApplied = true;
    root->ForEach([](TCell* c) {
      if (!c->IsLeaf()) return;
      c->AjustSize(false);
      c->ExcludeOutLines(TCellOutLines{olAutoSize});
    });
  }
  root->ForEach([](TCell* c) { c->FreeFontHandles(); });
  const std::int32_t mul = MulDiv(ScaleDiv(), value, 100);
  SetScale(static_cast<std::uint16_t>(std::clamp(mul, 1, 65535)), ScaleDiv());
  const TPoint saved = root->ScrollPoint();
  UpdateScrollBars();
  root->SetScrollPoint(TPoint(MulDiv(saved.X, ScaleMul(), ScaleDiv()), MulDiv(saved.Y, ScaleMul(), ScaleDiv())));
  // Invalidate also forgets the split lines kept on screen.
  Invalidate();
  UpdateScrollBars();
}

void TCellControl::ChangeScrollPoint(const TPoint& value) {
  TRoot* root = Root();
  if (!root || root->ScrollPoint() == value) return;
  root->SetScrollPoint(value);
  Invalidate();
}

TRect TCellControl::GetRootClientRect() {
  TRoot* root = Root();
  if (!root) return TRect();
  return TRect(std::max(root->Left(), 0), std::max(root->Top(), 0), std::min(root->Right(), ClientWidth()),
               std::min(root->Bottom(), ClientHeight()));
}

TCell* TCellControl::PointCell(std::int32_t x, std::int32_t y) {
  if (!Root() || !PointInRect(TPoint(x, y), GetRootClientRect())) return nullptr;
  return Root()->GetPointCell(x, y);
}

// ---- Messages

void TCellControl::WndProc(TMessage& m) {
  if (m.Msg == WM_MOUSEWHEEL) {
    // One wheel message is one line step here and another when the
    // rewritten message reaches the scroll handler again below.
    const auto delta = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(m.WParam)));
    m.Msg = WM_VSCROLL;
    m.WParam = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
    m.LParam = 0;
    WMScroll(m, false);
  }
  Dispatch(m);
}

void TCellControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE: UpdateScrollBars(); break;
    case WM_ERASEBKGND:
      // The control is opaque: the painting that follows covers every pixel
      // it repaints (each cell its own, the control's colour around the root
      // and where a cell leaves its area to a window over it), so an erase
      // would only be painted over.
      if ((ControlStyle & csOpaque) && Paints()) {
        m.Result = 1;
        return;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!m.LParam) {
        const bool horizontal = m.Msg == WM_HSCROLL;
        if ((horizontal ? FHorzScrollBar : FVertScrollBar)->Visible()) {
          WMScroll(m, horizontal);
          return;
        }
      }
      break;
    case WM_NCHITTEST: {
      TCustomControl::WndProc(m);
      const TPoint screen(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      FHitTest = ScreenToClient(screen);
      FCaptionControl = false;
      return;
    }
    case WM_SETCURSOR:
      if (FCaptionControl) return;
      if (WMSetCursor(m)) {
        m.Result = 1;
        return;
      }
      break;
    case CM_DESIGNHITTEST: WMDesignHitTest(m); return;
    case CN_KEYDOWN:
      // The form's menu shortcuts come first; every other key reaches the
      // control's own key handling, never the form's dialog keys.
      m.Result = IsMenuKey(static_cast<WORD>(m.WParam)) ? 1 : 0;
      return;
    case WM_CHAR: WMChar(m); return;
    case WM_SETFOCUS: WMSetFocus(m); break;
    case WM_KILLFOCUS: WMKillFocus(m); break;
    case WM_RBUTTONUP:
      if (EditorMode() || ShowCellPopupMenu()) return;
      break;
    case WM_GETDLGCODE:
      // Typed letters are the control's, not mnemonics of the form's
      // buttons.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_COMMAND:
      TCustomControl::WndProc(m);
      if (PopupMenu) PopupMenu->DispatchCommand(LOWORD(static_cast<std::uintptr_t>(m.WParam)));
      return;
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
      TCustomControl::WndProc(m);
      TCustomImageList* images = PopupMenu ? PopupMenu->Images : nullptr;
      if (m.Msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
        if (measure && measure->CtlType == ODT_MENU) MeasureImageMenuItem(*measure, images);
      } else {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
        if (draw && draw->CtlType == ODT_MENU) DrawImageMenuItem(*draw, images, false);
      }
      m.Result = TRUE;
      return;
    }
    default: break;
  }
  TCustomControl::WndProc(m);
}

void TCellControl::WMScroll(TMessage& m, bool horizontal) {
  TRootScrollBar* bar = horizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  if (bar->Visible()) bar->ScrollMessage(m);
}

void TCellControl::WMDesignHitTest(TMessage& m) {
  // A form designer asks with the mouse keys and a client point. While a
  // cell edge is under the mouse the control takes the mouse and sizes the
  // cell; otherwise the designer keeps it, after a press has selected the
  // cell under the point.
  const TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  if ((m.WParam & MK_LBUTTON) && Root()) {
    if (FSizingCell) {
      if (FSizingCell->SizeToPoint(p.X, p.Y)) FSizingCell->ReDraw(true);
    } else if (TCell* cell = Root()->GetPointCell(p.X, p.Y)) {
      SetSelectedCell(cell);
    }
  }
  m.Result = FSizingCell ? -1 : 0;
}

bool TCellControl::WMSetCursor(TMessage& m) {
  if (static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(m.LParam))) != HTCLIENT || !Root()) return false;
  TRoot* root = Root();
  const TPoint p = FHitTest;
  if (Options().Contains(rpCellSizing))
    FSizingCell = PointInRect(p, GetRootClientRect()) ? root->GetOffsetCell(p.X, p.Y) : nullptr;
  TCursor cursor = crDefault;
  if (FSizingCell) {
    cursor = FSizingCell->Vertical() ? crVSplit : crHSplit;
  } else {
    FSizingState = ssNone;
    if (Options().Contains(rpSizing)) {
      const std::int32_t l = root->Left(), t = root->Top(), r = root->Right(), b = root->Bottom();
      const struct {
        TRect Area;
        TSizingState State;
        TCursor Cursor;
      } zones[] = {
          {Around(l, t), ssLeftTop, crSizeNWSE},
          {Around(r, t), ssTopRight, crSizeNESW},
          {Around(l, b), ssLeftBottom, crSizeNESW},
          {Around(r, b), ssBottomRight, crSizeNWSE},
          {TRect(l - 2, t, l + 2, b), ssLeftSide, crSizeWE},
          {TRect(l, t - 2, r, t + 2), ssTopSide, crSizeNS},
          {TRect(r - 2, t, r + 2, b), ssRightSide, crSizeWE},
          {TRect(l, b - 2, r, b + 2), ssBottomSide, crSizeNS},
      };
      for (const auto& z : zones)
        if (PointInRect(p, z.Area)) {
          FSizingState = z.State;
          cursor = z.Cursor;
          break;
        }
    }
    if (FSizingState == ssNone) {
      TCell* cell = root->GetPointCell(p.X, p.Y);
      if (cell) cell->ForgetHitRecord();
      TCell* previous = HandPointCell();
      if (cell && cell->HasOutLine(olEllipsis) && cell->HasOutLine(olReference) && !cell->GetDrawText().empty()) {
        cell->SetHandPoint(true);
        if (cell != previous) {
          if (previous) {
            previous->SetHandPoint(false);
            previous->Draw(false);
          }
          SetHandPointCell(cell);
          cell->Draw(false);
        }
        cursor = crHandPoint;
      } else if (previous) {
        previous->SetHandPoint(false);
        previous->Draw(false);
        SetHandPointCell(nullptr);
      }
    }
  }
  if (cursor == crDefault) return false;
  ::tabrix::SetCursor(Screen().Cursors(cursor));
  return true;
}

void TCellControl::WMChar(TMessage& m) {
  // Without in-place editing typed characters are swallowed.
  if (!Options().Contains(rpEditing)) return;
  const auto ch = static_cast<char16_t>(m.WParam);
  if (!EditorMode() && StartsEditing(ch)) {
    ShowEditor(false, ch);
    return;
  }
  TCustomControl::WndProc(m);
}

void TCellControl::WMSetFocus(TMessage& m) {
  UpdateClipDrawRect();
  TCell* selected = StoredSelectedCell();
  if (!EditorMode() && selected && selected->State() != csMarked) {
    ShowFocusedLook(selected);
    selected->Draw(false);
  }
}

void TCellControl::WMKillFocus(TMessage& m) {
  // Without rpLeaveFocus the selection keeps its focused look.
  if (!Options().Contains(rpLeaveFocus)) return;
  TCell* selected = StoredSelectedCell();
  if (!EditorMode() && selected && selected->State() != csMarked) {
    selected->SetState(csSelected);
    selected->Draw(false);
  }
}

// ---- Mouse

void TCellControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  if (!Focused()) {
    // Painting waits until the click has been handled.
    FGettingFocus = true;
    TOnExit done([this] { FGettingFocus = false; });
    SetFocus();
  }
  FMarkCell = (shift & ssShift) != 0;
  FMousePoint = TPoint(x, y);
  TObject* sender = static_cast<TCustomCellControl*>(this);
  if (FSizingCell || FSizingState != ssNone) {
    Root()->Draw(true);
    if (FSizingCell) FSizingCell->RestoreSizingRecord();
    return;
  }
  TCell* cell = PointCell(x, y);
  if (!cell) return;
  const bool link = cell == HandPointCell();
  if (cell == StoredSelectedCell() && cell->IsNewRecordCurrent() && !(shift & ssShift)) {
    if (!(shift & ssCtrl) && link) {
      if (OnEditButtonClick) OnEditButtonClick(sender, cell);
    } else {
      ShowEditor(true);
    }
    return;
  }
  SelectLinkedCell(cell);
  if (!(shift & (ssCtrl | ssShift)) && link && OnEditButtonClick) OnEditButtonClick(sender, cell);
}

void TCellControl::MouseMove(TShiftState shift, int x, int y) {
  if ((shift & ssLeft) && Root()) {
    if (FSizingCell) {
      if (!FMarkedCell->JointResize(TPoint(x, y))) {
        if (FSizingCell->SizeToPoint(x, y)) FSizingCell->ReDraw(true);
        SetModified(true);
      }
      if (EditorMode() && InplaceCell()) FEditor->MoveEditor(EditRect(InplaceCell()));
    } else if (FSizingState != ssNone) {
      TRoot* root = Root();
      std::int32_t l = root->Left(), t = root->Top(), r = root->Right(), b = root->Bottom();
      switch (FSizingState) {
        case ssLeftTop: l = x, t = y; break;
        case ssTopSide: t = y; break;
        case ssTopRight: t = y, r = x; break;
        case ssLeftSide: l = x; break;
        case ssLeftBottom: l = x, b = y; break;
        case ssBottomSide: b = y; break;
        case ssBottomRight: r = x, b = y; break;
        case ssRightSide: r = x; break;
        default: break;
      }
      root->SetBounds(l, t, r, b);
      SetModified(true);
    } else if ((shift & ssShift) && TPoint(x, y) != FMousePoint) {
      // A move message that did not move (some pointers send one before
      // the button comes up) must not mark back a cell a Shift-click has
      // just unmarked.
      TCell* cell = PointCell(x, y);
      if (cell) cell->ForgetHitRecord();
      if (cell && cell != FMarkedCell->LastMarked()) {
        FMarkedCell->Mark(cell, true);
        if (CanRedraw()) cell->Draw(false);
      }
    }
  }
  FMousePoint = TPoint(x, y);
  TCustomControl::MouseMove(shift, x, y);
}

void TCellControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && Root() && (FSizingCell || FSizingState != ssNone)) {
    if (FSizingCell) FSizingCell->ApplyCurrentRecord();
    if (OnCellSizing) OnCellSizing(static_cast<TCustomCellControl*>(this), FSizingCell ? FSizingCell : Root());
    HideSplitLines();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// ---- Keyboard

void TCellControl::ChangeExtent(TCell* cell, bool height, std::int32_t delta) {
  {
    TDocumentScale unit(this);
    if (height)
      cell->SetHeight(SatAdd(cell->Height(), delta));
    else
      cell->SetWidth(SatAdd(cell->Width(), delta));
  }
  SetModified(true);
  if (OnCellSizing) OnCellSizing(static_cast<TCustomCellControl*>(this), cell);
}

void TCellControl::ChangeOffset(TCell* cell, std::int32_t delta) {
  cell->SetOffset(SatAdd(cell->Offset(), delta));
  if (OnCellSizing) OnCellSizing(static_cast<TCustomCellControl*>(this), cell);
}

// The cell a key acts on and where its moves start.
struct TCellControl::TKeyCell {
  TCellControl& Control;
  TRoot* Root;
  TCell* Selected;
  // Geometry comes from a cell of the tree: the proxy of marked cells has
  // none, so moves start from the cell selected last.
  TCell* At;
  // The probes start inside the client area whatever the control's place
  // on its form.
  std::int32_t Left;
  TShiftState Shift;
  WORD Key;

  void Select(std::int32_t x, std::int32_t y) const { Control.SelectLinkedCell(Root->GetPointCell(x, y)); }
  void MoveTo(std::int32_t x, std::int32_t y) const { Control.SetSelectedCell(Root->GetPointCell(x, y)); }
  void ToggleEditor() const {
    if (!Control.EditorMode())
      Control.ShowEditor(true);
    else
      Control.HideEditor(true);
  }
  // Ctrl with Up or Down: the record before or after in a data cell, else
  // the cell's height.
  void StepRecordOrHeight(bool up) const {
    if (TCell* data = At->DataParent()) {
      Control.HideEditor(true);
      if (up)
        data->Prior();
      else
        data->Next();
    } else {
      Control.ChangeExtent(Selected, true, up ? -1 : 1);
    }
  }
};

namespace {

// Alone: without Shift, Ctrl or Alt.
enum class TCtrl : std::uint8_t { Any, Down, Up, Alone };

}  // namespace

// A key, or a range of keys, with Ctrl down or up (or either, or alone),
// and what it
// does; no action is a key taken without effect. A key that changes the
// document's rows is left unhandled where the document cannot be updated.
// With Shift the selection's moves mark cells, but for the keys that say
// not. A key acted on is taken from the control but for those passed on.
// The popup key, alone, shows the cell's popup menu before anything else
// where there is one, and is else passed on untouched.
struct TCellControl::TKey {
  WORD Key;
  TCtrl Ctrl;
  bool ChangesRows = false;
  void (*Act)(const TKeyCell&) = nullptr;
  bool Marks = true;
  bool PassedOn = false;
  bool Popup = false;
  // The last key of a range that starts at Key (0: Key alone).
  WORD Last = 0;
};

const TCellControl::TKey* TCellControl::FindKey(WORD key, TShiftState shift) {
  static constexpr TKey kKeys[] = {
      {VK_RIGHT, TCtrl::Down, false, [](const TKeyCell& k) { k.Control.ChangeExtent(k.Selected, false, 1); }},
      {VK_RIGHT, TCtrl::Up, false,
       [](const TKeyCell& k) { k.Select(SatAdd(k.At->Right(), 2), SatAdd(k.At->Top(), 2)); }},
      {VK_LEFT, TCtrl::Down, false, [](const TKeyCell& k) { k.Control.ChangeExtent(k.Selected, false, -1); }},
      {VK_LEFT, TCtrl::Up, false,
       [](const TKeyCell& k) { k.Select(SatAdd(k.At->Left(), -2), SatAdd(k.At->Top(), 2)); }},
      {VK_UP, TCtrl::Down, false, [](const TKeyCell& k) { k.StepRecordOrHeight(true); }},
      {VK_UP, TCtrl::Up, false, [](const TKeyCell& k) { k.Select(k.Left, SatAdd(k.At->Top(), -2)); }},
      {VK_DOWN, TCtrl::Down, false, [](const TKeyCell& k) { k.StepRecordOrHeight(false); }},
      {VK_DOWN, TCtrl::Up, false, [](const TKeyCell& k) { k.Select(k.Left, SatAdd(k.At->Bottom(), 2)); }},
      {VK_PRIOR, TCtrl::Any, false,
       [](const TKeyCell& k) {
         k.MoveTo(k.Left, std::max(SatAdd(k.At->Top(), -static_cast<std::int64_t>(k.Control.ClientHeight())),
                                   SatAdd(k.Root->Top(), 2)));
       }},
      {VK_NEXT, TCtrl::Any, false,
       [](const TKeyCell& k) {
         k.MoveTo(k.Left, std::min(SatAdd(k.At->Bottom(), k.Control.ClientHeight()), SatAdd(k.Root->Bottom(), -2)));
       }},
      {VK_HOME, TCtrl::Any, false,
       [](const TKeyCell& k) { k.MoveTo(SatAdd(k.Root->Left(), 2), SatAdd(k.Root->Top(), 2)); }},
      {VK_END, TCtrl::Any, false,
       [](const TKeyCell& k) { k.MoveTo(SatAdd(k.Root->Right(), -2), SatAdd(k.Root->Bottom(), -2)); }},
      {.Key = VK_TAB,
       .Ctrl = TCtrl::Any,
       .Act =
           [](const TKeyCell& k) {
             k.ToggleEditor();
             k.Control.SetSelectedCell(k.At->NextLeafCell(!(k.Shift & ssShift)));
           },
       .Marks = false},
      {VK_RETURN, TCtrl::Any, false, [](const TKeyCell& k) { k.ToggleEditor(); }},
      {VK_F2, TCtrl::Any, false, [](const TKeyCell& k) { k.ToggleEditor(); }},
      {VK_ESCAPE, TCtrl::Any, false,
       [](const TKeyCell& k) {
         if (k.Control.EditorMode())
           k.Control.HideEditor(false);
         else if (k.At->Parent())
           k.Control.SetSelectedCell(k.At->Parent());
       }},
      {VK_F8, TCtrl::Any, false,
       [](const TKeyCell& k) {
         k.Root->Draw(true);
         k.Root->Draw(false);
       }},
      {VK_ADD, TCtrl::Down, false, [](const TKeyCell& k) { k.Control.ChangeOffset(k.Selected, 1); }},
      {VK_ADD, TCtrl::Up, false, nullptr},
      {VK_SUBTRACT, TCtrl::Down, false, [](const TKeyCell& k) { k.Control.ChangeOffset(k.Selected, -1); }},
      {VK_SUBTRACT, TCtrl::Up, false, nullptr},
      {VK_INSERT, TCtrl::Any, true,
       [](const TKeyCell& k) {
         k.Control.HideEditor(true);
         if (TCell* data = k.At->DataParent()) {
           if (k.Shift & ssCtrl)
             data->Insert();
           else
             data->Append();
         } else {
           k.Control.SetSelectedCell(k.At->AppendRow());
         }
       }},
      {.Key = VK_DELETE,
       .Ctrl = TCtrl::Any,
       .ChangesRows = true,
       .Act =
           [](const TKeyCell& k) {
             const bool ctrl = (k.Shift & ssCtrl) != 0;
             if (k.Shift & ssShift) {
               k.Control.DeleteCell(ctrl);
             } else if (ctrl) {
               if (TCell* data = k.At->DataParent())
                 data->Delete();
               else
                 k.Control.SetSelectedCell(k.At->DeleteRow());
             }
           },
       .Marks = false},
      {.Key = 'Q',
       .Ctrl = TCtrl::Down,
       .Act =
           [](const TKeyCell& k) {
             TCell* cell = k.Selected;
             cell->SetOrientation(cell->Orientation() == coVertical ? coHorizontal : coVertical);
             k.Control.CellNotify(cell, ncSplit);
           },
       .PassedOn = true},
      // Ctrl with a digit splits the cell into that many.
      {.Key = '0',
       .Ctrl = TCtrl::Down,
       .Act =
           [](const TKeyCell& k) {
             k.Selected->SetCellCount(k.Key - '0');
             k.Control.CellNotify(k.Selected, ncSplit);
           },
       .PassedOn = true,
       .Last = '9'},
      {.Key = VK_APPS, .Ctrl = TCtrl::Alone, .Popup = true},
  };

  const bool ctrl = (shift & ssCtrl) != 0;
  for (const TKey& k : kKeys) {
    if (key != k.Key && (k.Last == 0 || key < k.Key || key > k.Last)) continue;
    if ((k.Ctrl == TCtrl::Down && !ctrl) || (k.Ctrl == TCtrl::Up && ctrl)) continue;
    if (k.Ctrl == TCtrl::Alone && (shift & (ssShift | ssCtrl | ssAlt))) continue;
    return &k;
  }
  return nullptr;
}

bool TCellControl::HandleKey(const TKey* entry, WORD key, TShiftState shift) {
  TRoot* root = Root();
  TCell* s = SelectedCell();
  if (!root || !s || !entry || entry->Popup) return false;
  if (entry->ChangesRows && !Options().Contains(rpUpdate)) return false;
  TCell* at = s == FMarkedCell.get() && StoredSelectedCell() ? StoredSelectedCell() : s;
  if (entry->Act) entry->Act(TKeyCell{*this, root, s, at, std::max(at->Left(), 0) + 2, shift, key});
  return true;
}

void TCellControl::KeyDown(WORD& key, TShiftState shift) {
  const TKey* entry = FindKey(key, shift);
  if (entry && entry->Popup && ShowCellPopupMenu()) {
    key = 0;
    return;
  }
  FMarkCell = (shift & ssShift) && (!entry || entry->Marks);
  bool handled = false;
  {
    FKeyDown = true;
    TOnExit done([this] { FKeyDown = false; });
    handled = HandleKey(entry, key, shift);
  }
  if (handled && !entry->PassedOn) {
    key = 0;
    return;
  }
  TCustomControl::KeyDown(key, shift);
}

}  // namespace tabrix
