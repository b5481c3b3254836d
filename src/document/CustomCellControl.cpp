#include "document/CustomCellControl.h"

#include <algorithm>

#include "document/Cell.h"
#include "document/GlobalCellContainer.h"
#include "document/Root.h"
#include "foundation/RichText.h"
#include "foundation/TextLayout.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

void AttachScreenDC(TCanvas* canvas) { canvas->SetHandle(GetDC(nullptr)); }

TCellView* TCellView::None() {
  static TCellView none;
  return &none;
}

namespace {

// The character set of the control's font: Cyrillic, as the documents are.
constexpr TFontCharset kControlCharset = 204;

UnicodeString NameKey(const UnicodeString& name) { return AnsiUpperCase(name); }

}  // namespace

// ---- Creation and destruction

TCustomCellControl::TCustomCellControl() { Init(); }

TCustomCellControl::TCustomCellControl(InvisibleTag) {
  FInvisible = true;
  Init();
}

void TCustomCellControl::Init() {
  FFont = std::make_unique<TFont>();
  FFont->SetCharset(kControlCharset);
  FColor = clWhite;
  FCanvas = std::make_unique<TCanvas>();
  // Without a window the control measures on the screen; the window side or
  // the caller may give the canvas another device context.
  AttachScreenDC(FCanvas.get());
  FCellList = std::make_unique<TStringList>();
  FCellList->SetSorted(true);
  FCellList->SetDuplicates(dupIgnore);
  FCellList->SetCaseSensitive(false);
  RegisterCellList(true);
  // The root's name reports a change while the root is made; inside the
  // update bracket that marks the document modified without firing OnChange.
  {
    ++FUpdateCount;
    TOnExit unlock([this] { --FUpdateCount; });
    FRoot = std::make_unique<TRoot>(this);
  }
  FSelectedCell = FRoot->FirstLeaf();
  FOptions = {rpCellSizing, rpEditing, rpSizing, rpUpdate};
  FPageParameters = std::make_unique<TPageParameters>(this);
  FScaleMul = kDefaultScale;
  FScaleDiv = kDefaultScale;
}

std::unique_ptr<TCustomCellControl> TCustomCellControl::CreateInvisible() {
  return std::make_unique<TCustomCellControl>(InvisibleTag{});
}

TCustomCellControl::~TCustomCellControl() {
  if (FAutomationLink) FAutomationLink->ControlDestroying();
  // The cells report their names and their end while they are freed, so the
  // root goes while everything they report to is still here.
  FRoot.reset();
  FPageParameters.reset();
  RegisterCellList(false);
  FShadowNames.clear();
  FCellList.reset();
  FLinkList.clear();
  FVarManager.reset();
  FSourceList.clear();
}

void TCustomCellControl::SetRoot(std::unique_ptr<TRoot> root) {
  // Every cell of a tree reports to the control it was made for.
  if (root && root->Owner() != this) throw EInvalidOperation("The root belongs to another control");
  FSelectedCell = nullptr;
  FHandPointCell = nullptr;
  FInplaceCell = nullptr;
  FSourceList.clear();
  FRoot.reset();
  FChildIndex.Clear();
  if (!root) {
    ++FUpdateCount;
    TOnExit unlock([this] { --FUpdateCount; });
    root = std::make_unique<TRoot>(this);
  }
  FRoot = std::move(root);
  ForgetGeometry();
}

void TCustomCellControl::ReadRoot(const TRootLoader& load) {
  // The new document is shown from its start: the new root's scroll point
  // is 0, and the bars must say so too.
  FView->ResetScrollPositions();
  SetRoot(nullptr);
  BeginUpdate();
  try {
    std::unique_ptr<TRoot> root = load ? load(this) : nullptr;
    // A reader that fails half way may leave cells of the new tree behind;
    // only a whole root replaces the empty one.
    if (root) SetRoot(std::move(root));
  } catch (...) {
    // The empty root stood in while the tree was read and may have been
    // linked to parts of it (a stored data field bears its name); a fresh
    // one keeps no link into what was freed.
    SetRoot(nullptr);
    FSelectedCell = FRoot->FirstLeaf();
    EndUpdate();
    throw;
  }
  FSelectedCell = FRoot->FirstLeaf();
  // A tree read while the view has the focus shows its selection focused
  // at once, as the focus coming in would.
  ShowFocusedLook(FSelectedCell);
  EndUpdate();
}

void TCustomCellControl::SetScale(std::uint16_t mul, std::uint16_t div) {
  if (mul == 0 || div == 0 || (mul == FScaleMul && div == FScaleDiv)) return;
  FScaleMul = mul;
  FScaleDiv = div;
  FChildIndex.Clear();
  ForgetGeometry();
}

// ---- Notifications

int TCustomCellControl::CellNotify(TCell* sender, TCellNotifyCode code) {
  const bool updating = FUpdateCount != 0;
  switch (code) {
    case ncDestroyed:
      ForgetCell(sender);
      if (!updating) {
        Recalc();
        RedrawRoot();
        SetModified(true);
      }
      return 0;
    case ncChanged:
      sender->SetPrepared(false);
      if (!updating) Recalc();
      if (sender == FInplaceCell)
        FView->UpdateEditor(sender);
      else if (CanRedraw())
        sender->ReDraw(false);
      SetModified(true);
      return 0;
    case ncRecalc:
      sender->SetPrepared(false);
      if (!updating) Recalc();
      SetModified(true);
      return 0;
    case ncRedrawAll:
      if (!updating) RedrawRoot();
      SetModified(true);
      return 0;
    case ncIsFooter: return !FFooterCell.empty() && sender->Name() == FFooterCell ? 1 : 0;
    case ncIsHeader: return !FHeaderCell.empty() && sender->Name() == FHeaderCell ? 1 : 0;
    case ncSplit:
      HideEditor(true);
      if (CanRedraw()) {
        sender->Draw(true);
        sender->Draw(false);
      }
      SetModified(true);
      return 0;
    case ncSelect: SetSelectedCell(sender); return 0;
    case ncRootBounds: FView->UpdateScrollBars(); return 0;
    case ncRecordChanged:
      if (CanRedraw()) {
        if (FSelectedCell) SetSelectedCell(FSelectedCell);
        sender->Draw(false);
        Recalc();
      }
      return 0;
    case ncModified: SetModified(true); return 0;
    case ncAutoText:
      if (sender != FInplaceCell && CanRedraw()) sender->Draw(false);
      return 0;
    case ncBeginUpdate: BeginUpdate(); return 0;
    case ncEndUpdate: EndUpdate(); return 0;
    default: return 0;
  }
}

void TCustomCellControl::ForgetCell(TCell* cell) {
  if (FSelectedCell == cell) FSelectedCell = nullptr;
  if (FHandPointCell == cell) FHandPointCell = nullptr;
  if (FInplaceCell == cell) FInplaceCell = nullptr;
  if (FAddedChild == cell) FAddedChild = nullptr;
  std::erase(FSourceList, cell);
  FView->CellFreed(cell);
  if (FAutomationLink) FAutomationLink->CellFreed(cell);
}

// ---- Selection

TCell* TCustomCellControl::SelectedCell() {
  if (TCell* proxy = FView->MarkedSelection()) return proxy;
  if (FSelectedCell) return FSelectedCell;
  if (!FRoot) return nullptr;
  TCell* leaf = FRoot->FirstLeaf();
  SetSelectedCell(leaf);
  return leaf;
}

void TCustomCellControl::ShowFocusedLook(TCell* cell) {
  if (FView->Focused() && cell && cell->State() != csMarked && cell->State() != csEditing)
    cell->SetState(FOptions.Contains(rpLeaveFocus) ? csSelected : csFocused);
}

void TCustomCellControl::SetSelectedCell(TCell* value) {
  if (!value) return;
  if (value == FSelectedCell && !value->DataParent()) return;
  HideEditor(true);
  if (CanRedraw()) {
    UpdateClipDrawRect();
    const bool marking = FView->MarkSelection(FSelectedCell, value);
    if (FSelectedCell && FSelectedCell != value && !marking) {
      FSelectedCell->SetState(csBrowsed);
      FSelectedCell->ReDraw(false);
    }
    FSelectedCell = value;
    // Highlighted with rpLeaveFocus, focused or not (the look it keeps when
    // the focus leaves); else the focus frame.
    if (!marking) value->SetState(FOptions.Contains(rpLeaveFocus) ? csSelected : csFocused);
    // A field is one cell for every record: the record the cell was found
    // in (a click, an arrow key) becomes the current one, and with it what
    // the editor and the view show.
    value->ApplyCurrentRecord();
    ScrollCellIntoView(value);
    value->ReDraw(false);
    UpdateCellLinks(value);
  }
  if (OnSelectCell) OnSelectCell(this, value);
}

void TCustomCellControl::ScrollCellIntoView(TCell* cell) {
  if (!cell || !CanRedraw() || !(FView->ScrollBarVisible(true) || FView->ScrollBarVisible(false))) return;
  const TRect b = cell->Bounds();
  const std::int64_t w = FView->ClientWidth(), h = FView->ClientHeight();
  const std::int64_t width = static_cast<std::int64_t>(b.Right) - b.Left;
  const std::int64_t height = static_cast<std::int64_t>(b.Bottom) - b.Top;
  auto move = [this](bool horizontal, std::int64_t delta) {
    FView->MoveScrollPosition(horizontal, ClampInt64ToInt32(delta));
  };
  if (b.Right > w) {
    // A cell wider than the client area shows its left edge.
    if (width >= w) {
      if (b.Left > w) move(true, b.Left);
    } else {
      move(true, b.Right - w + 1);
    }
  }
  if (b.Left < 0 && (width < w || b.Right < 0)) move(true, b.Left);
  if (b.Bottom > h) {
    if (height >= h)
      move(false, b.Top);
    else
      move(false, b.Bottom - h + 1);
  }
  if (b.Top < 0) move(false, b.Top);
}

UnicodeString TCustomCellControl::ActiveCell() {
  TCell* cell = SelectedCell();
  return cell ? cell->Name() : UnicodeString();
}

void TCustomCellControl::SetActiveCell(const UnicodeString& value) {
  if (TCell* cell = FindCell(value)) SetSelectedCell(cell);
}

void TCustomCellControl::SelectLinkedCell(TCell* cell) {
  if (!cell) return;
  if (cell->LinkOperation() == loSelection) {
    TCell* linked = FindCell(cell->LinkedCell());
    if (linked && linked != FSelectedCell) {
      SetSelectedCell(linked);
      return;
    }
  }
  SetSelectedCell(cell);
}

// ---- Report cells

void TCustomCellControl::SetHeaderCell(const UnicodeString& value) {
  FHeaderCell = value;
  SetModified(true);
}

void TCustomCellControl::SetFooterCell(const UnicodeString& value) {
  FFooterCell = value;
  SetModified(true);
}

UnicodeString TCustomCellControl::BodyCell() const {
  if (!FBodyCell.empty() || !FRoot) return FBodyCell;
  return FRoot->Name();
}

void TCustomCellControl::SetBodyCell(const UnicodeString& value) {
  FBodyCell = value;
  SetModified(true);
}

// ---- Modified and updates

void TCustomCellControl::SetModified(bool value) {
  FModified = value;
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TCustomCellControl::BeginUpdate() {
  // Levels beyond the counter's range are only counted, so that every
  // EndUpdate still meets its own BeginUpdate.
  if (FUpdateCount >= kMaxUpdateCount) {
    ++FUpdateOverflow;
    return;
  }
  if (++FUpdateCount == 1) FNoRepaint = true;
}

void TCustomCellControl::EndUpdate() {
  if (FUpdateOverflow > 0) {
    --FUpdateOverflow;
    return;
  }
  if (FUpdateCount == 0) return;
  if (--FUpdateCount != 0) return;
  FNoRepaint = false;
  FView->UpdateScrollBars();
  if (FRoot) FRoot->ForEach([](TCell* c) { c->SetPrepared(false); });
  RedrawRoot();
  UpdateRootLinks();
}

bool TCustomCellControl::CanRedraw() { return FView->Visible() && !FInvisible && FUpdateCount == 0; }

void TCustomCellControl::RedrawRoot() {
  if (CanRedraw() && FRoot) FRoot->Draw(false);
}

void TCustomCellControl::UpdateClipDrawRect() {
  if (!FRoot) return;
  FClipDrawRect =
      TRect(std::max(0, FRoot->Left()), std::max(0, FRoot->Top()), std::min(FRoot->Right(), FView->ClientWidth()) + 1,
            std::min(FRoot->Bottom(), FView->ClientHeight()) + 1);
}

void TCustomCellControl::Recalc() {
  const bool redraw = CanRedraw();
  if (redraw) UpdateClipDrawRect();
  if (FRoot) {
    TCell* inplace = FInplaceCell;
    FRoot->ForEach([inplace, redraw](TCell* c) {
      if (c->BrowseType() != btNone) {
        if (!c->DataParent() && redraw) c->Draw(false);
        return;
      }
      const bool conditional = c->LinkOperation() == loCondition && !c->LinkedCell().empty();
      if (!conditional &&
          (c == inplace || !c->IsLeaf() || c->DataParent() || (c->Formula().empty() && c->SelfFormat().empty())))
        return;
      if (c->HasOutLine(olAutoSize)) c->AjustSize(false);
      c->SetPrepared(false);
      if (redraw) c->Draw(false);
    });
  }
  if (OnRecalculate) OnRecalculate(this);
}

// ---- Names

TCell* TCustomCellControl::FindCell(const UnicodeString& value) const {
  int index = 0;
  if (!FCellList || !FCellList->Find(value, index)) return nullptr;
  return static_cast<TCell*>(FCellList->Objects(index));
}

TCell* TCustomCellControl::CellByName(const UnicodeString& value) const {
  if (TCell* cell = FindCell(value)) return cell;
  throw Exception(Format(U("Ячейка с именем \"%s\" не найдена"), {value}));
}

TCell* TCustomCellControl::CellByIndexes(std::span<const std::int32_t> indexes) {
  return FRoot->CellByIndexes(indexes);
}

void TCustomCellControl::ForgetRegistration(TCell* cell, const UnicodeString& name) {
  if (name.empty() || !FCellList) return;
  const UnicodeString key = NameKey(name);
  int index = 0;
  if (FCellList->Find(name, index) && FCellList->Objects(index) == cell) {
    // Another cell that bears the same name takes the entry over.
    auto shadow = FShadowNames.find(key);
    if (shadow != FShadowNames.end()) {
      FCellList->PutObject(index, shadow->second);
      FShadowNames.erase(shadow);
    } else {
      FCellList->Delete(index);
    }
    return;
  }
  for (auto [it, end] = FShadowNames.equal_range(key); it != end; ++it) {
    if (it->second == cell) {
      FShadowNames.erase(it);
      return;
    }
  }
}

void TCustomCellControl::UpdateCellName(TCell* cell, const UnicodeString& newName) {
  if (!cell || !FCellList) return;
  ForgetRegistration(cell, cell->Name());
  if (newName.empty()) return;
  int index = 0;
  if (FCellList->Find(newName, index)) {
    TCell* holder = static_cast<TCell*>(FCellList->Objects(index));
    if (holder != cell) {
      if (holder) FShadowNames.emplace(NameKey(newName), holder);
      FCellList->PutObject(index, cell);
    }
  } else {
    FCellList->AddObject(newName, cell);
  }
}

void TCustomCellControl::RegisterCellList(bool doRegister) {
  if (TGlobalCellContainer* container = GlobalCellContainer(false))
    container->RegisterList(FCellList.get(), doRegister);
}

UnicodeString TCustomCellControl::GetParam(const UnicodeString& name) const {
  return FRoot ? FRoot->GetParam(name) : UnicodeString();
}

void TCustomCellControl::SetParam(const UnicodeString& name, const UnicodeString& value) {
  if (FRoot) FRoot->SetParam(name, value);
}

// ---- Commands on the selected cell

void TCustomCellControl::AddCells(TCellOrientation orientation, std::span<const std::int32_t> offsets) {
  TCell* s = SelectedCell();
  if (!s) return;
  s->SetVertical(orientation == coVertical);
  s->SetCellCount(0);
  // A control that cannot redraw stores no selection; the children then go
  // to the cell the getter answered, which is the one the caller sees.
  TCell* target = FSelectedCell ? FSelectedCell : s;
  for (std::int32_t offset : offsets) target->AddCell(offset);
  SetSelectedCell(s->FirstLeaf());
  if (CanRedraw()) FView->Repaint();
}

void TCustomCellControl::SplitCell(TCellOrientation orientation, std::int32_t number) {
  if (number < 2) return;
  TCell* s = SelectedCell();
  if (!s) return;
  s->SetVertical(orientation == coVertical);
  s->Split(number);
  SetSelectedCell(s->FirstLeaf());
  if (CanRedraw()) FView->Repaint();
}

void TCustomCellControl::DeleteCell(bool fullUpdate) {
  HideEditor(false);
  TCell* cell = SelectedCell();
  if (!cell || cell == FRoot.get()) return;
  TCell* parent = cell->Parent();
  TCell* next = cell->DeleteCell(fullUpdate);
  if (parent) {
    FSelectedCell = parent;
    parent->Draw(false);
  }
  FSelectedCell = nullptr;
  SetSelectedCell(next);
}

void TCustomCellControl::Clear() {
  if (FRoot) FRoot->ClearContents();
  if (CanRedraw()) FView->Repaint();
}

// ---- Cell links

void TCustomCellControl::IncludeCellLink(TCellLink* link) {
  if (link) FLinkList.push_back(link);
}

void TCustomCellControl::ExcludeCellLink(TCellLink* link) {
  auto it = std::find(FLinkList.begin(), FLinkList.end(), link);
  if (it != FLinkList.end()) FLinkList.erase(it);
}

void TCustomCellControl::UpdateCellLinks(TCell* cell) {
  for (TCellLink* link : std::vector<TCellLink*>(FLinkList)) link->SelectCell(cell);
}

void TCustomCellControl::UpdateRootLinks() {
  for (TCellLink* link : std::vector<TCellLink*>(FLinkList)) link->SelectRoot(this);
}

TSize TCustomCellControl::MeasureCellText(TCell* cell, const TRect& rect) {
  HDC dc = FCanvas->Handle();
  cell->SelectFont();
  TTextDrawFlags flags = tdfMeasureOnly;
  if (cell->HasOutLine(olVerticalText)) flags |= tdfVertical;
  if (cell->HasOutLine(olOppositeText)) flags |= tdfOpposite;
  UnicodeString text = cell->GetText();
  if (text.empty()) text.assign(1, u'x');
  if (cell->DrawInfo())
    return DrawRichTextRect(dc, rect, text, flags, cell->HorzAlignment(), cell->VertAlignment(), cell->DrawInfo());
  return DrawTextRect(dc, rect, text, flags, cell->HorzAlignment(), cell->VertAlignment());
}

}  // namespace tabrix
