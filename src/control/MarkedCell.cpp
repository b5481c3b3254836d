/*
 * Keeps the list of cells marked as a multi-cell selection and, as a cell itself, stands for them
 * all: the first cell marked copies its properties into the proxy, and each overridden setter
 * changes the proxy and then every cell still listed. Changes to the marks run through
 * ApplyToMarks, which works on a copy of the list and skips any cell that Forget has removed
 * meanwhile. The host tells Mark whether a key is down and JointResize which cell is being sized.
 * Deleting empties the list one cell at a time, so a cell freed along with an ancestor is never
 * reached.
 */
#include "control/MarkedCell.h"

#include <algorithm>

#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

TMarkedCell::TMarkedCell(TCustomCellControl* document, TMarkedCellHost* host)
    : TCell(document, 0), FControl(document), FHost(host), FPriorFont(std::make_unique<TFont>()) {
  // The prior font starts as the proxy's own font; FontEdited compares against it to find which
  // font properties changed.
  FPriorFont->Assign(&FontValue());
}

TMarkedCell::~TMarkedCell() { FCells.clear(); }

bool TMarkedCell::IsMarked(const TCell* cell) const {
  return std::find(FCells.begin(), FCells.end(), cell) != FCells.end();
}

void TMarkedCell::Forget(TCell* cell) { std::erase(FCells, cell); }

void TMarkedCell::Unmark(TCell* cell) {
  Forget(cell);
  cell->SetState(csBrowsed);
  // The cell is repainted at once only when the control can redraw; otherwise it is painted with
  // the next full redraw.
  if (FControl->CanRedraw()) cell->Draw(false);
}

void TMarkedCell::Add(TCell* cell) {
  if (FCells.empty()) {
    // The proxy shows the first marked cell; nothing repaints meanwhile.
    FControl->BeginUpdate();
    SetFont(&cell->FontValue());
    SetColor(cell->Color());
    SetOutType(cell->OutType());
    SetOutLines(cell->OutLines());
    SetExtra(&TCellExtras::Formula, cell->Formula());
    SetExtra(&TCellExtras::Format, cell->SelfFormat());
    FHorzAlignment = cell->HorzAlignment();
    FVertAlignment = cell->VertAlignment();
    SetExtra(&TCellExtras::Name, cell->Name());
    SetExtra(&TCellExtras::LinkedCell, cell->LinkedCell());
    SetExtra(&TCellExtras::LinkOperation, cell->LinkOperation());
    SetExtra(&TCellExtras::Tag, cell->Tag());
    FControl->EndUpdate();
  }
  FCells.push_back(cell);
  cell->SetState(csMarked);
}

// With A, B and C marked and a key down, marking B again unmarks C, so stepping back with Shift
// and an arrow shrinks the selection.
void TMarkedCell::Mark(TCell* cell, bool forced) {
  if (!cell) return;
  const std::size_t n = FCells.size();
  if (n >= 2 && FCells[n - 2] == cell && FHost->KeyIsDown()) {
    Unmark(FCells.back());
    return;
  }
  if (IsMarked(cell)) {
    // A forced mark keeps an already marked cell marked; an unforced one toggles it off.
    if (!forced) Unmark(cell);
    return;
  }
  Add(cell);
}

void TMarkedCell::Reset() {
  // The list is emptied before any state changes, so IsMarked answers false for every cell while
  // they are reset.
  const std::vector<TCell*> cells = std::move(FCells);
  FCells.clear();
  for (TCell* c : cells) c->SetState(csBrowsed);
}

void TMarkedCell::ApplyToMarks(const std::function<void(TCell*)>& apply) {
  if (FCells.empty()) return;
  // The copy is walked because apply may free cells, and Forget then shrinks FCells; the IsMarked
  // check skips those cells.
  const std::vector<TCell*> cells = FCells;
  FControl->BeginUpdate();
  // EndUpdate runs on every exit, including an exception from apply, so the update bracket always
  // closes.
  TOnExit done([this] { FControl->EndUpdate(); });
  for (TCell* c : cells)
    if (IsMarked(c)) apply(c);
}

void TMarkedCell::SetFont(const TFont* value) {
  TCell::SetFont(value);
  ApplyToMarks([value](TCell* c) { c->SetFont(value); });
  // The prior font follows only when marks exist; FontEdited compares against it.
  if (Ready()) FPriorFont->Assign(&FontValue());
}

void TMarkedCell::FontEdited() {
  TCell::FontEdited();
  const TFont& now = FontValue();
  // With a prior font of Arial 10 and a new one of Arial 12, each cell gets only the new size, so
  // a cell in another face keeps its face.
  ApplyToMarks([this, &now](TCell* c) {
    TFont* f = c->Font();
    if (FPriorFont->Name() != now.Name()) f->SetName(now.Name());
    if (FPriorFont->Size() != now.Size()) f->SetSize(now.Size());
    if (FPriorFont->Style() != now.Style()) f->SetStyle(now.Style());
    if (FPriorFont->Color() != now.Color()) f->SetColor(now.Color());
  });
  // The next edit is compared with this state, not with the first marked cell's font.
  FPriorFont->Assign(&now);
}

void TMarkedCell::SetColor(TColor value) {
  TCell::SetColor(value);
  ApplyToMarks([value](TCell* c) { c->SetColor(value); });
}

void TMarkedCell::SetName(const UnicodeString& value) {
  SetExtra(&TCellExtras::Name, value);
  // Each marked cell is named after the proxy and its place in the marking
  // (Total\0, Total\1, ...) unless that name is taken.
  const std::vector<TCell*> cells = FCells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!IsMarked(cells[i])) continue;
    // An empty value clears each cell's name, and an empty name is never checked against FindCell.
    const UnicodeString name = value.empty() ? UnicodeString() : value + u"\\" + IntToStr(static_cast<std::int64_t>(i));
    if (!name.empty() && FControl->FindCell(name)) continue;
    cells[i]->SetName(name);
  }
}

void TMarkedCell::SetVertAlignment(TVertAlignment value) {
  FVertAlignment = value;
  ApplyToMarks([value](TCell* c) { c->SetVertAlignment(value); });
}

void TMarkedCell::SetHorzAlignment(THorzAlignment value) {
  FHorzAlignment = value;
  ApplyToMarks([value](TCell* c) { c->SetHorzAlignment(value); });
}

void TMarkedCell::SetFormula(const UnicodeString& value) {
  SetExtra(&TCellExtras::Formula, value);
  ApplyToMarks([&value](TCell* c) { c->SetFormula(value); });
}

void TMarkedCell::SetFormat(const UnicodeString& value) {
  SetExtra(&TCellExtras::Format, value);
  ApplyToMarks([&value](TCell* c) { c->SetFormat(value); });
}

void TMarkedCell::SetCellCount(std::int32_t value) {
  TCell::SetCellCount(value);
  ApplyToMarks([value](TCell* c) { c->SetCellCount(value); });
}

void TMarkedCell::SetOrientation(TCellOrientation value) {
  TCell::SetOrientation(value);
  ApplyToMarks([value](TCell* c) { c->SetOrientation(value); });
}

void TMarkedCell::SetOutType(TCellOutType value) {
  TCell::SetOutType(value);
  ApplyToMarks([value](TCell* c) { c->SetOutType(value); });
}

void TMarkedCell::SetOutLines(TCellOutLines value) {
  TCell::SetOutLines(value);
  ApplyToMarks([value](TCell* c) { c->SetOutLines(value); });
}

void TMarkedCell::IncludeOutLines(TCellOutLines values) {
  TCell::IncludeOutLines(values);
  ApplyToMarks([values](TCell* c) { c->IncludeOutLines(values); });
}

void TMarkedCell::ExcludeOutLines(TCellOutLines values) {
  TCell::ExcludeOutLines(values);
  ApplyToMarks([values](TCell* c) { c->ExcludeOutLines(values); });
}

void TMarkedCell::SetTag(std::int64_t value) {
  SetExtra(&TCellExtras::Tag, value);
  // Without marks only the proxy's value changes and the document is not flagged as modified.
  if (!Ready()) return;
  ApplyToMarks([value](TCell* c) { c->SetTag(value); });
  FControl->SetModified(true);
}

void TMarkedCell::SetLinkedCell(const UnicodeString& value) {
  SetExtra(&TCellExtras::LinkedCell, value);
  if (!Ready()) return;
  ApplyToMarks([&value](TCell* c) { c->SetSelfLinkedCell(value); });
  FControl->SetModified(true);
}

void TMarkedCell::SetLinkOperation(TLinkOperation value) {
  SetExtra(&TCellExtras::LinkOperation, value);
  if (!Ready()) return;
  ApplyToMarks([value](TCell* c) { c->SetSelfLinkOperation(value); });
  FControl->SetModified(true);
}

TCell* TMarkedCell::DeleteCell(bool fullUpdate) {
  if (FCells.empty()) return nullptr;
  TCell* result = nullptr;
  // A cell freed with an ancestor deleted before it leaves the list as it
  // goes (Forget), so every turn takes a cell that still exists.
  while (!FCells.empty()) {
    TCell* cell = FCells.front();
    // The cell leaves the list before it is deleted, so a Forget on it during the deletion finds
    // nothing to remove.
    FCells.erase(FCells.begin());
    cell->SetState(csBrowsed);
    // The root cannot go; it stays as the result.
    result = cell->Parent() ? cell->DeleteCell(fullUpdate) : cell;
  }
  FControl->SetModified(true);
  return result;
}

bool TMarkedCell::JointResize(const TPoint& point) {
  TCell* sizing = FHost->SizingCell();
  // Only a sizing cell that is itself marked drags the others with it.
  if (FCells.empty() || !sizing || !IsMarked(sizing)) return false;
  const bool vertical = sizing->Vertical();
  const std::int32_t edge = vertical ? sizing->Top() : sizing->Left();
  std::vector<TCell*> lined;
  for (TCell* c : FCells)
    if (c->Vertical() == vertical && (vertical ? c->Top() : c->Left()) == edge) lined.push_back(c);
  bool changed = false;
  for (TCell* c : lined) {
    // A resize may free other cells; any cell no longer marked when its turn comes is skipped.
    if (!IsMarked(c)) continue;
    if (c->SizeToPoint(point.X, point.Y)) {
      TRoot* root = c->RootCell();
      // The redraw is told whether the root's bounds are changing.
      c->ReDraw(root && root->BoundsChanging());
      changed = true;
    }
  }
  return changed;
}

}  // namespace tabrix
