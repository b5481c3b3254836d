#pragma once
// TMarkedCell: the proxy of a multi-cell selection. While cells are marked
// (with Shift) the control answers this cell as its selected cell; it
// belongs to no tree, shows the properties of the first marked cell, and
// its property setters apply each change to every marked cell at once,
// inside one update bracket of the control (so the document repaints once).
//
// Ownership: the control owns the proxy (made and freed with it; nothing
// else may free it). The marked cells belong to the document; a marked cell
// freed by any means leaves the list (the control calls Forget when its
// document's view hears of the freed cell), and a change applied to the marks skips every cell an earlier
// step of the same change has freed, so a cell and its ancestor may both be
// marked. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "control/MarkedCellHost.h"
#include "document/Cell.h"

namespace tabrix {

class TMarkedCell : public TCell {
 public:
  // The proxy of `document`'s selection, in the control `host`.
  TMarkedCell(TCustomCellControl* document, TMarkedCellHost* host);
  ~TMarkedCell() override;

  // Marks `cell` (nil is ignored). Going back with Shift and an arrow key
  // onto the second-to-last mark unmarks the last one; otherwise a marked
  // cell is unmarked unless `forced`, and a new one is added (the first one
  // lends the proxy its properties).
  void Mark(TCell* cell, bool forced);
  // Every marked cell back to csBrowsed; the list emptied.
  void Reset();
  bool Ready() const { return !FCells.empty(); }
  TCell* LastMarked() const { return FCells.empty() ? nullptr : FCells.back(); }
  const std::vector<TCell*>& Cells() const { return FCells; }
  bool IsMarked(const TCell* cell) const;
  // Drops `cell` from the list (it is being freed).
  void Forget(TCell* cell);
  // Moves the edges of the marked cells that line up with the control's
  // sizing cell to `point`; false when the sizing cell is not marked.
  bool JointResize(const TPoint& point);

  void SetFont(const TFont* value) override;
  void SetColor(TColor value) override;
  void SetName(const UnicodeString& value) override;
  void SetVertAlignment(TVertAlignment value) override;
  void SetHorzAlignment(THorzAlignment value) override;
  void SetFormula(const UnicodeString& value) override;
  void SetFormat(const UnicodeString& value) override;
  void SetCellCount(std::int32_t value) override;
  void SetOrientation(TCellOrientation value) override;
  void SetOutType(TCellOutType value) override;
  void SetOutLines(TCellOutLines value) override;
  void SetTag(std::int64_t value) override;
  void SetLinkedCell(const UnicodeString& value) override;
  void SetLinkOperation(TLinkOperation value) override;
  void IncludeOutLines(TCellOutLines values) override;
  void ExcludeOutLines(TCellOutLines values) override;
  // Deletes every marked cell; answers the cell that takes the last one's
  // place (null without marks).
  TCell* DeleteCell(bool fullUpdate) override;
  // The proxy's font changed: each marked cell takes the font properties
  // that changed (name, size, style, colour), and keeps the others.
  void FontEdited() override;

 private:
  void Unmark(TCell* cell);
  void Add(TCell* cell);
  // Runs `apply` on each cell still marked when its turn comes, inside the
  // control's update bracket.
  void ApplyToMarks(const std::function<void(TCell*)>& apply);

  TCustomCellControl* FControl;
  TMarkedCellHost* FHost;
  std::vector<TCell*> FCells;
  std::unique_ptr<TFont> FPriorFont;
};

}  // namespace tabrix
