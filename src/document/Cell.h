#pragma once
// TCell: one rectangle of a cell document.
//
// A cell is either a leaf that carries content or a container split into
// children along one direction (FVertical: stacked top to bottom, else side
// by side). A child is placed by one number, its offset from the parent's
// leading edge along the split, in document units; it runs to the next
// sibling's offset (the last child to the parent's end) and always spans the
// parent across the split. Everything read as Left/Top/Right/Bottom/Width/
// Height is in screen units through the owner control's scale pair; a cell
// works its edges out from its parent's and keeps them until the owner's
// geometry changes (TCustomCellControl::ForgetGeometry), so that reading
// every cell of a tree costs in proportion to its cells, not their depth.
//
// Ownership: a cell owns its children (through the first child and each
// child's next-sibling link), its picture, and the block of rarely set
// fields (TCellExtras) with the pick list. Its font and brush values are
// shared with other cells that have equal ones (a new cell, a
// child and its parent, cells read from a document) and become the cell's
// own when it changes them through Font() or Brush(). Parent
// and previous-sibling links are plain back pointers. A cell is freed only
// after it has been unlinked from its siblings; while it is freed it still
// names its former parent, so that its ncDestroyed report reaches the
// control. Every cell of a tree has the same owner control, which outlives
// the tree.
//
// Changes are reported upward with Notify(Sender, Code): through the parents
// to the root and from there to the control (TCustomCellControl::CellNotify).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "document/Borders.h"
#include "document/CellTypes.h"
#include "document/ChildIndex.h"
#include "document/SharedValue.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

class TCustomCellControl;
class TRoot;
class TCluster;
struct TRichInfo;

class TCell;
// Plain callbacks of the tree walks, with an untyped argument.
using TCellProc = void (*)(TCell* cell, void* data);
using TCellFunc = bool (*)(TCell* cell, void* data);

class TCell : public TPersistent {
 public:
  // A cell linked nowhere yet; `owner` must outlive it.
  TCell(TCustomCellControl* owner, std::int32_t offset);
  ~TCell() override;
  TCell(const TCell&) = delete;
  TCell& operator=(const TCell&) = delete;
  // Plain cells come from one pool of cell-sized slots shared by every
  // control (foundation/SlotPool.h); derived cells, being larger, from the
  // heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* cell, std::size_t size) noexcept;

  // A new child of `parent` at `offset` that takes the parent's look (font,
  // brush, alignments, options, output type, borders) and the opposite split
  // direction. Its parent link is set, but it is not yet a sibling of
  // anything: the caller links it.
  static std::unique_ptr<TCell> NewChild(TCell* parent, std::int32_t offset);

  // ---- Links
  TCustomCellControl* Owner() const { return FOwner; }
  TCell* Parent() const { return FParent; }
  TCell* PrevCell() const { return FPrev; }
  TCell* NextCell() const { return FNext.get(); }
  TCell* Children() const { return FChilds.get(); }
  TCell* FirstCell() const { return FChilds.get(); }
  TCell* LastCell() const;
  // The nearest TRoot among the cell and its ancestors; null when none.
  TRoot* RootCell();
  // Follows first children down to a leaf (the cell itself when a leaf).
  TCell* FirstLeaf();
  // The first leaf below the last child (the cell itself when a leaf).
  TCell* LastChildLeaf();
  bool IsLeaf() const { return !FChilds; }
  // True when `cell` is this cell or lies below it.
  bool Contains(const TCell* cell) const;

  // ---- Geometry (screen units unless said otherwise)
  virtual void SetHeight(std::int32_t value);
  virtual void SetWidth(std::int32_t value);
  virtual std::int32_t GetSelfWidth();
  virtual std::int32_t GetSelfHeight();
  virtual std::int32_t GetLeft();
  virtual std::int32_t GetTop();
  virtual std::int32_t GetRight();
  virtual std::int32_t GetBottom();
  std::int32_t Left() { return GetLeft(); }
  std::int32_t Top() { return GetTop(); }
  std::int32_t Right() { return GetRight(); }
  std::int32_t Bottom() { return GetBottom(); }
  std::int32_t Width() { return ClampInt64ToInt32(static_cast<std::int64_t>(GetRight()) - GetLeft()); }
  std::int32_t Height() { return ClampInt64ToInt32(static_cast<std::int64_t>(GetBottom()) - GetTop()); }
  std::int32_t SelfWidth() { return GetSelfWidth(); }
  std::int32_t SelfHeight() { return GetSelfHeight(); }
  // Height when the cell splits vertically, else Width.
  std::int32_t Extension() { return FVertical ? Height() : Width(); }
  TRect Bounds() { return TRect(Left(), Top(), Right(), Bottom()); }
  // The extent the children share along this cell's split (the record size
  // of a data cell that repeats in that direction).
  std::int32_t SplitExtent();

  // Document units. The setter clamps between the neighbours and notifies.
  std::int32_t Offset() const { return FOffset; }
  void SetOffset(std::int32_t value);
  std::int32_t SelfOffset() const { return FOffset; }
  void SetSelfOffset(std::int32_t value);
  std::int32_t ScaledOffset() const;

  TCellOrientation Orientation() const { return FVertical ? coVertical : coHorizontal; }
  virtual void SetOrientation(TCellOrientation value);
  // The direction the cell itself lies in: its parent's split (for a cell
  // without parent the negation of its own). The setters store raw.
  bool Vertical() const { return FParent ? FParent->FVertical : !FVertical; }
  bool Horizontal() const { return !Vertical(); }
  void SetVertical(bool value);
  void SetHorizontal(bool value) { SetVertical(!value); }
  // The cell's own split direction (True: children stacked top to bottom).
  bool SplitsVertically() const { return FVertical; }

  // Minimum height (`vertical`) or width of the cell, in document units.
  virtual std::int32_t GetMinExtent(bool vertical);
  // The display text laid out in the cell, plus 3 in each direction.
  TSize TextSize();
  // Moves the cell's leading edge to a screen point (mouse sizing); False
  // when the point lies outside the room between the neighbours. Sends no
  // notification.
  bool SizeToPoint(std::int32_t x, std::int32_t y);

  // ---- Walks and lookups
  // Pre-order over the cell and its subtree. The next cell is read after the
  // callback returns; a callback must not unlink the cell it is given.
  void ForEach(TCellProc proc, void* data);
  void ForEach(const std::function<void(TCell*)>& proc);
  TCell* FindFirst(TCellFunc func, void* data);
  TCell* FindFirst(const std::function<bool(TCell*)>& func);
  // Null for an empty name; else the first cell whose tab matches without
  // regard to letter case.
  TCell* FindTabCell(const UnicodeString& tabName);
  TCell* CellByTab(const UnicodeString& tabName);
  TCell* CellByIndex(std::int32_t index);
  // Walks the path of buf[1..buf[0]] down from this cell; null as soon as a
  // position does not exist, and for a count outside 1..127.
  TCell* CellByList(const TChildBuf& list);
  // The same for a list of positions; raises when nothing is found. More
  // positions than a path holds find nothing (and raise).
  TCell* CellByIndexes(std::span<const std::int32_t> indexes);
  TCell* CellByIndexes(std::initializer_list<std::int32_t> indexes) {
    return CellByIndexes(std::span<const std::int32_t>(indexes.begin(), indexes.size()));
  }
  std::int32_t CellCount() const;
  // Deepest cell under a screen point (bounds inflated by 1).
  TCell* GetPointCell(std::int32_t x, std::int32_t y);
  // The cell whose leading edge is under a screen point; never a first child.
  TCell* GetOffsetCell(std::int32_t x, std::int32_t y);

  // ---- Notifications
  virtual int Notify(TCell* sender, TCellNotifyCode code);
  // The cell and its whole subtree stop (Lock) or resume (Unlock) reporting
  // and auto-sizing.
  void Lock();
  void Unlock();
  std::uint16_t LockCount() const { return FLockCount; }
  void BeginUpdate();
  void EndUpdate();

  // ---- Properties
  const UnicodeString& Name() const { return ExtrasValue().Name; }
  virtual void SetName(const UnicodeString& value);
  // The cell's own font, to change: a font shared with other cells is
  // copied first, and its changes run the cell's font change handling.
  TFont* Font();
  // The font for reading; valid until the cell's font changes.
  const TFont& FontValue() const { return *FFont; }
  virtual void SetFont(const TFont* value);
  TColor Color() const;
  virtual void SetColor(TColor value);
  // The same for the brush (which has no change handling).
  TBrush* Brush();
  const TBrush& BrushValue() const { return *FBrush; }
  void SetBrush(const TBrush* value);
  TVertAlignment VertAlignment() const { return FVertAlignment; }
  virtual void SetVertAlignment(TVertAlignment value);
  THorzAlignment HorzAlignment() const { return FHorzAlignment; }
  virtual void SetHorzAlignment(THorzAlignment value);
  const UnicodeString& Formula() const { return ExtrasValue().Formula; }
  virtual void SetFormula(const UnicodeString& value);
  // Empty for a rich-text cell, whose format field holds its rich source.
  virtual UnicodeString GetFormat();
  virtual void SetFormat(const UnicodeString& value);
  // The raw format field (the rich source of a rich-text cell).
  const UnicodeString& SelfFormat() const { return ExtrasValue().Format; }
  void SetSelfFormat(const UnicodeString& value) { SetExtra(&TCellExtras::Format, value); }
  TCellOutType OutType() const { return FOutType; }
  virtual void SetOutType(TCellOutType value);
  TCellAggregate Aggregate() const { return FAggregate; }
  void SetAggregate(TCellAggregate value);
  TCellOutLines OutLines() const { return FOutLines; }
  virtual void SetOutLines(TCellOutLines value);
  bool HasOutLine(TCellOutLine value) const { return FOutLines.Contains(value); }
  virtual void IncludeOutLines(TCellOutLines values);
  virtual void ExcludeOutLines(TCellOutLines values);
  bool StretchImage() const { return FOutLines.Contains(olStretch); }
  void SetStretchImage(bool value);
  // Splits into `value` equal parts (see Split); raises for a cell bound to
  // a data cluster.
  virtual void SetCellCount(std::int32_t value);
  const UnicodeString& Mask() const { return ExtrasValue().Mask; }
  void SetMask(const UnicodeString& value);
  // The raw field, without notifying.
  void SetSelfMask(const UnicodeString& value) { SetExtra(&TCellExtras::Mask, value); }
  const UnicodeString& EditMask() const { return ExtrasValue().EditMask; }
  void SetEditMask(const UnicodeString& value);
  std::int64_t Tag() const { return ExtrasValue().Tag; }
  virtual void SetTag(std::int64_t value);
  bool GetBitTag(int index) const;
  void SetBitTag(int index, bool value);
  const UnicodeString& Tab() const { return ExtrasValue().Tab; }
  void SetTab(const UnicodeString& value);
  const UnicodeString& Title() const { return ExtrasValue().Title; }
  void SetTitle(const UnicodeString& value);
  // Made on first request; every change of it reports ncModified.
  TStringList* PickList();
  bool HasPickList() const { return static_cast<bool>(ExtrasValue().PickList); }
  void SetPickList(const TStrings* value);
  const TBorders& Borders() const { return FBorders; }
  // Changes through the sides themselves notify nothing.
  TBorders& Borders() { return FBorders; }
  void SetBorders(const TBorders& value);
  // TBorders::SetStyle and SetColor on side `index`, then ncChanged (for
  // every style and index, as a setter of the cell's look).
  void SetBorderStyle(int index, TBorderStyle style);
  void SetBorderColor(int index, TColor color);
  TGraphic* Graphic() const { return ExtrasValue().Picture.get(); }
  void SetGraphic(const TGraphic* value);
  TCellState State() const { return FState; }
  void SetState(TCellState value);
  // The cell's own text as typed.
  const UnicodeString& SelfText() const { return FText; }
  void SetSelfText(const UnicodeString& value) { FText = value; }
  // ---- Values and display text (CellValue.cpp, CellText.cpp)
  // The text shown: the source value (own text, record, counter, page
  // number or count, conditional text, or the formula's or aggregate's
  // result) formatted by the output type and mask, then put through the
  // Format template. Computed at every call. A malformed conditional text
  // raises; evaluation limits end in their message as the text.
  virtual UnicodeString GetText();
  // Writes user input back: into the own text, or for a field of a data
  // cell into the current record. A text equal to the raw value changes
  // nothing; otherwise ncChanged is reported.
  virtual void SetText(const UnicodeString& value);
  // What the cell holds before any evaluation: own text, current record,
  // page number or count, counter, or conditional text.
  UnicodeString GetRawValue();
  // The raw value evaluated as a text expression, or the result of the
  // formula or aggregate (the raw value while the cell's own formula is
  // being evaluated).
  UnicodeString GetValue();
  UnicodeString Value() { return GetValue(); }
  // Stores like SetText, without the mask and output-type conversions.
  void SetValue(const UnicodeString& value);
  UnicodeString EvaluateFormula();
  UnicodeString AggregateChildren();
  double AsFloat();
  void SetAsFloat(double value);
  std::int32_t AsInteger();
  void SetAsInteger(std::int32_t value);
  // The value read as a date (missing parts are today's); written as the
  // short date of the process regional settings.
  TDateTime AsDateTime();
  void SetAsDateTime(TDateTime value);
  // The text drawing uses; cached until the next notification, except for
  // data fields, page cells and cells of invisible controls.
  UnicodeString GetDrawText();
  // The text an editor starts from, and its setter (also the open in-place
  // editor's text).
  UnicodeString GetEditText();
  void SetEditText(const UnicodeString& value);
  // The neighbouring leaf for keyboard navigation.
  TCell* NextLeafCell(bool forward);
  // Puts the raw value's lines into the rich text's in-place fields.
  void UpdateInplaceFields();
  UnicodeString AsString() { return GetText(); }
  void SetAsString(const UnicodeString& value) { SetText(value); }
  void* Data() const { return ExtrasValue().Data; }
  void SetData(void* value) { SetExtra(&TCellExtras::Data, value); }
  std::int32_t DesignInfo() const { return ExtrasValue().DesignInfo; }
  void SetDesignInfo(std::int32_t value) { SetExtra(&TCellExtras::DesignInfo, value); }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool value) { FPrepared = value; }
  bool IsHeader();
  bool IsFooter();
  // The own text read as name=value lines; SetParam writes back silently.
  UnicodeString GetParam(const UnicodeString& name) const;
  void SetParam(const UnicodeString& name, const UnicodeString& value);
  void SetClusterRoot(TCluster* cluster, TCell* dataParent, bool overwrite);
  void LoadPictureFromStream(TStream* stream);
  void LoadPictureFromFile(const UnicodeString& fileName);
  void SelectCell();
  // ---- Fonts and runs shared by measuring, painting and printing
  // Makes the cached font handle on first use (from the font cache, at the
  // control's scale, turned as the options say) and selects it into the
  // canvas's device context.
  void SelectFont();
  HFONT FontHandle() const { return FFontHandle; }
  // Gives the cached font handles back to the font cache.
  void FreeFontHandles();
  // Frees the stored rich-text runs (with their fonts) and the runs of the
  // display text.
  void ClearRichInfo();
  // Takes over a run list read or built for the cell (each font run holds
  // one font-cache reference, which the cell now owns).
  void SetRichInfo(TRichInfo* runs);
  void SetTextInfo(TRichInfo* runs);
  // The runs drawing uses: the stored or the display-text runs (not owned).
  void SetDrawInfo(TRichInfo* runs) { SetExtra(&TCellExtras::DrawRuns, runs); }
  // H plus the text insets of the drawn top and bottom borders.
  std::int32_t AddBorderHeight(std::int32_t h) const;
  // The bounds less the drawn borders' text insets (no 2-pixel margin).
  TRect InnerRect() { return InnerRect(Bounds()); }
  // The same from bounds the caller already has.
  TRect InnerRect(const TRect& bounds) const;
  // Grows (or, with `minimal`, fits) an auto-sized cell's height to its text.
  void AjustSize(bool minimal);
  // The change handler of the cell's font.
  void FontChanged();
  // What a change made through Font() runs: FontChanged here.
  virtual void FontEdited() { FontChanged(); }

  // Links to other cells and controls embedded in the cell.
  const UnicodeString& LinkedCell() const { return ExtrasValue().LinkedCell; }
  virtual void SetLinkedCell(const UnicodeString& value);
  TLinkOperation LinkOperation() const { return ExtrasValue().LinkOperation; }
  virtual void SetLinkOperation(TLinkOperation value);
  // The raw fields, without re-evaluating the link or notifying.
  void SetSelfLinkedCell(const UnicodeString& value) { SetExtra(&TCellExtras::LinkedCell, value); }
  void SetSelfLinkOperation(TLinkOperation value) { SetExtra(&TCellExtras::LinkOperation, value); }
  const UnicodeString& ControlClass() const { return ExtrasValue().ControlClass; }
  void SetControlClass(const UnicodeString& value) { SetExtra(&TCellExtras::ControlClass, value); }
  TRect DeltaRect() const { return ExtrasValue().DeltaRect; }
  void SetDeltaRect(const TRect& value) { SetExtra(&TCellExtras::DeltaRect, value); }
  // The cell shows as a link (hand cursor over it); its underlined font is
  // made by the screen painter on first use and freed by FreeFontHandles.
  bool HandPoint() const { return ExtrasValue().HandPoint; }
  void SetHandPoint(bool value) { SetExtra(&TCellExtras::HandPoint, value); }
  HFONT HandPointFont() const { return ExtrasValue().HandPointFont; }
  void SetHandPointFont(HFONT value) { SetExtra(&TCellExtras::HandPointFont, value); }

  // ---- Data binding (raw state; the record logic lives with the clusters)
  TCluster* Cluster() const { return ExtrasValue().Cluster; }
  TCell* DataParent() const { return ExtrasValue().DataParent; }
  TBrowseType BrowseType() const { return FBrowseType; }
  // Record slots of a data cell as painting and printing last laid them out.
  std::int32_t SlotCount() const { return FRecordCount; }
  void SetSlotCount(std::int32_t value) { FRecordCount = value; }
  std::int32_t RecordSize() const { return ExtrasValue().RecordSize; }
  std::int32_t DrawRecord() const { return FDrawRecord; }
  void SetDrawRecord(std::int32_t value);
  std::int32_t CurrentRecord() const { return ExtrasValue().CurrentRecord; }
  void SetCurrentRecord(std::int32_t value) { SetExtra(&TCellExtras::CurrentRecord, value); }
  std::int32_t NewCurrentRecord() const { return ExtrasValue().NewCurrentRecord; }
  std::int32_t SizingRecord() const { return ExtrasValue().SizingRecord; }
  bool Loading() const { return FLoading; }
  void SetLoading(bool value) { FLoading = value; }
  std::int32_t PageNum() const { return FPageIndex; }
  void SetPageNum(std::int32_t value) { FPageIndex = value; }
  std::uint8_t IsPrinted() const { return FIsPrinted; }
  void SetIsPrinted(std::uint8_t value) { FIsPrinted = value; }
  bool Calculating() const { return FCalculating; }
  void SetCalculating(bool value) { FCalculating = value; }
  bool IsNullFormula() const { return FIsNullFormula; }
  void SetIsNullFormula(bool value) { FIsNullFormula = value; }
  const UnicodeString& DrawText() const;
  void SetDrawText(const UnicodeString& value);
  TRichInfo* RichInfo() const { return ExtrasValue().RichRuns; }
  TRichInfo* TextInfo() const { return ExtrasValue().TextRuns; }
  TRichInfo* DrawInfo() const { return ExtrasValue().DrawRuns; }

  // ---- Data records (CellRecords.cpp)
  // A cell with a browse type repeats its children once per record of its
  // data cluster, in slots of RecordSize along the browse direction; every
  // descendant is a field bound by name to a field cluster.
  void SetBrowseType(TBrowseType value);
  // Records of the cluster (0 without one).
  std::int32_t RecordCount() const;
  // Data cells only; reports ncChanged.
  void SetRecordSize(std::int32_t value);
  // Slots the cell's extent holds (1 without browse type or record size).
  std::int32_t VisibleRecordCount();
  void SetVisibleRecordCount(std::int32_t value);
  // The record slots painting and printing lay out over `extent` along the
  // browse direction: max(extent div RecordSize, 1), and 1 without browse
  // type or with a record size of 0 or below (never a division by it).
  std::int32_t SlotsInExtent(std::int32_t extent) const;
  std::int32_t RecordIndex() const;
  // Moves to a record (clamped, setting Bof/Eof), scrolling it into view.
  void SetRecordIndex(std::int32_t value);
  std::int32_t DataScrollPos() const { return ExtrasValue().DataScrollPos; }
  void SetDataScrollPos(std::int32_t value);
  void First();
  void Prior();
  void Next();
  void Last();
  void Delete();
  void Insert();
  void Append();
  bool Bof() const;
  bool Eof() const;
  std::int32_t GetRecordLeft();
  std::int32_t GetRecordTop();
  std::int32_t GetRecordWidth();
  std::int32_t GetRecordHeight();
  // Announces a record operation through the control's events; after a
  // modification the counter and default fields of the record are filled.
  void RecordOperation(TCellRecordOperation operation, bool before);
  void ApplyCurrentRecord();
  void RestoreSizingRecord();
  // Drops the records a hit test found in the enclosing data cells, so that
  // a point only looked at (the cursor passing over a record) is not made
  // current by a later selection.
  void ForgetHitRecord();
  bool IsNewRecordCurrent();
  bool IsDrawRecordCurrent();
  // The print state 2 (done) of the outermost enclosing data cell, or of
  // the cell itself outside data cells.
  bool IsPrintFinished();
  // Puts the children on slot `slot` (geometry and field values), as
  // painting and printing do for each record copy they lay out.
  void SelectRecordSlot(std::int32_t slot);
  // Back on the current slot after laying out others.
  void RestoreCurrentSlot();
  // A field's value in the current record of its data cell (its own text
  // outside data cells).
  UnicodeString RecordText();
  // Writes a field's value into the current record, announcing roModify on
  // its data cell around the write; the own text outside data cells.
  void SetRecordText(const UnicodeString& value);
  // Takes over a main cluster read for this data cell, with the browse type
  // and record size stored with it (no notification, no binding: the
  // cluster reader has bound the fields).
  void LoadDataCell(TBrowseType browseType, std::int32_t recordSize, std::unique_ptr<TCluster> cluster);

  // ---- Links (CellLinks.cpp)
  // Re-evaluates the link: a data-scroll link is made two-way and puts the
  // control's scroller into the plain cell of the pair.
  void UpdateLink();
  // A data cell has its linked scroller refreshed.
  void UpdateLinks();
  // The scroller of a data-scroll link moved to `position`.
  void ScrollLinkedData(std::int32_t position);
  std::int32_t GetOffsetInTable(TCell* table);
  void SetOffsetInTable(TCell* table, std::int32_t value);
  // After a sizing drag: every cell of the linked table with the same Tab
  // takes the same offset in the table.
  void ApplyOffsetLink();

  // ---- Repaint requests: nothing is painted here. Draw asks the document's
  // view to invalidate the cell (a window lays it out at once and paints it
  // on its next WM_PAINT); ReDraw asks it for the outermost enclosing data
  // cell, whose records repeat the cell, else for the parent. The windowless
  // view of a converted document ignores both.
  virtual void Draw(bool workSpace);
  void ReDraw(bool workSpace);

  // ---- Tree edits
  // Frees all children and makes `number` equal parts when at least two fit
  // (MinCellSize each); False when the cell is left a leaf or unchanged.
  bool Split(std::int32_t number);
  // A new child at `offset` (document units), after any sibling with the
  // same offset. A leaf first gets a first child at 0 that takes its text.
  TCell* AddCell(std::int32_t offset);
  // A new child appended at the end whatever its offset.
  TCell* AddChild(std::int32_t offset, const UnicodeString& tab, const UnicodeString& format,
                  const UnicodeString& mask);
  // Unlinks the child `cell` and hands it back (parent link cleared); null
  // when `cell` is not a child. When one leaf child remains it merges back.
  std::unique_ptr<TCell> RemoveCell(TCell* cell);
  // ExtractCell(fullUpdate) with the cell freed; answers the cell that takes
  // its place (next sibling or the parent's first leaf). `this` is gone
  // afterwards when it had a parent.
  virtual TCell* DeleteCell(bool fullUpdate);
  // Unlinks the cell from its parent; with `detached` null the cell is freed,
  // else its ownership goes to *detached. Answers the next sibling when it is
  // still a child, else the parent's first leaf; the cell itself without
  // parent. Raises for a cell inside a data cell.
  TCell* ExtractCell(bool fullUpdate, std::unique_ptr<TCell>* detached);
  // A copy of the cell and its subtree inserted right after it; null when
  // refused (no parent, inside a data cell).
  TCell* Replicate();
  // Puts `source` in the place of the child `dest` (which takes `size` first
  // and is then freed). Refused (False, `source` untouched) unless `dest` is
  // a child of this cell and `source` is a free cell of the same control
  // (no parent, no siblings, no root, not `dest`).
  bool ReplaceCell(TCell* dest, std::unique_ptr<TCell>& source, TSize size);
  TCell* AppendRow();
  TCell* DeleteRow();
  // The child of the nearest vertically split ancestor that contains the cell.
  TCell* RowOf();
  // Frees every child, bracketed by ncBeginUpdate/ncEndUpdate.
  void ClearChildren();
  static void CopySubtree(TCell* source, TCell* dest);
  static void CopyCellContents(TCell* source, TCell* dest);

 protected:
  // Raises the structural-change refusal for a cell bound to data.
  [[noreturn]] static void RaiseDataCluster();
  // Inserts an unlinked child after `after` (null: as first child).
  TCell* LinkChild(std::unique_ptr<TCell> child, TCell* after);
  // Unlinks a child from the sibling list; its parent link stays so that
  // freeing it still reports to the control.
  std::unique_ptr<TCell> UnlinkChild(TCell* child);
  // RemoveCell that leaves the removed cell's parent link in place.
  std::unique_ptr<TCell> RemoveChildKeepingLink(TCell* cell);
  // Frees a child unlinked by UnlinkChild.
  static void FreeUnlinked(std::unique_ptr<TCell> child);
  // Applies a new height to the parent as its own SetHeight or record size.
  void ParentTakesHeight(std::int32_t value);
  TChildRange NearChildren(std::int32_t x, std::int32_t y);
  // Every change of links or offsets calls this once it is made, before the
  // geometry is read again: the owner's child index (ChildIndex.h) and the
  // edges the cells keep describe them.
  void OrderChanged();
  // The same for every other change of the geometry (split directions,
  // browse types, record sizes, draw records), which the child index does
  // not depend on.
  void GeometryChanged();
  // The record size and the browse type stored raw (then GeometryChanged),
  // as SetSelfOffset stores the offset.
  void SetRawRecordSize(std::int32_t value);
  void SetRawBrowseType(TBrowseType value);
  void ParentTakesWidth(std::int32_t value);

  // The links, the offset, the print state and the prepared flag lead the
  // object: whole-tree walks (every print resets and marks every cell, every
  // update unprepares them) then read one cache line per cell.
  TCustomCellControl* FOwner;
  std::uint8_t FIsPrinted = 0;
  bool FPrepared = false;
  bool FVertical = false;
  bool FLoading = false;
  std::uint16_t FLockCount = 0;
  bool FCalculating = false;
  bool FCheckingLink = false;
  TCell* FParent = nullptr;
  TCell* FPrev = nullptr;
  std::unique_ptr<TCell> FNext;
  std::int32_t FOffset;
  std::int32_t FPageIndex = 0;
  std::unique_ptr<TCell> FChilds;
  // The edges last worked out, valid while FEdgesStamp is the owner's
  // geometry stamp (never 0, so a new cell works its edges out first).
  TRect FEdges;
  std::uint64_t FEdgesStamp = 0;
  // Shared (see the head comment); a shared font has no change handler.
  TSharedValue<TBrush> FBrush;
  TSharedValue<TFont> FFont;
  HFONT FFontHandle;
  TCellOutLines FOutLines = kDefaultOutLines;
  TBorders FBorders;
  TVertAlignment FVertAlignment = alVertTop;
  THorzAlignment FHorzAlignment = alHorzLeft;
  TCellOutType FOutType = otNone;
  TCellAggregate FAggregate = agNone;
  TCellState FState = csBrowsed;
  TBrowseType FBrowseType = btNone;
  bool FIsNullFormula = false;
  bool FRichInfoLoaded = false;
  // The cached display text (GetDrawText), made on the first one kept.
  std::unique_ptr<UnicodeString> FDrawText;
  UnicodeString FText;
  // Record slots: geometry and printing read and set them on every cell
  // (the record size and the current, new current and sizing records are
  // only ever other than 0 in data cells, and live in the extras block).
  std::int32_t FRecordCount = 0, FDrawRecord = 0;

  struct TClusterDeleter {
    void operator()(TCluster* cluster) const;
  };
  // What most cells of a document leave at its default: name, formula and
  // format, edit and link settings, tab and title, the data binding and the
  // record state of a data cell, the picture, the text runs, the user's
  // data. Made by the first write of a value other than the default
  // (Extras()); until then every read sees the defaults (ExtrasValue()).
  struct TCellExtras {
    UnicodeString Name, Formula, Format;
    UnicodeString ControlClass, Mask, EditMask, LinkedCell, Tab, Title;
    TRect DeltaRect;
    std::unique_ptr<TStringList> PickList;
    std::int64_t Tag = 0;
    TLinkOperation LinkOperation = loNone;
    bool Eof = false, Bof = false;
    std::int32_t DataScrollPos = 0;
    TCell* DataParent = nullptr;
    TCluster* Cluster = nullptr;
    std::int32_t RecordSize = 0, CurrentRecord = 0, NewCurrentRecord = 0, SizingRecord = 0;
    std::unique_ptr<TGraphic> Picture;
    // The formatted text's runs (rich text), the display text's runs, and
    // which of the two drawing uses (or runs set for it alone).
    TRichInfo *RichRuns = nullptr, *TextRuns = nullptr, *DrawRuns = nullptr;
    void* Data = nullptr;
    std::int32_t DesignInfo = 0;
    std::int32_t RefCount = 0;
    // The mouse is over the cell's reference; drawn with the underlined font.
    bool HandPoint = false;
    HFONT HandPointFont;
    // The main cluster of a data cell (Cluster then points to it). Last, so
    // that it goes first and the links above still hold while it is freed.
    std::unique_ptr<TCluster, TClusterDeleter> MainCluster;
  };
  TCellExtras& Extras();
  const TCellExtras& ExtrasValue() const { return FExtras ? *FExtras : NoExtras(); }
  static const TCellExtras& NoExtras();
  // Stores `value` in an extras field; a default value makes no extras.
  template <class T, class V>
  void SetExtra(T TCellExtras::*field, const V& value) {
    if (FExtras || !(value == NoExtras().*field)) Extras().*field = value;
  }
  std::unique_ptr<TCellExtras> FExtras;

 private:
  friend class TRoot;
  // The document stream reads and writes the raw fields.
  friend class TCellRecordIO;
  // Display-text helpers (CellText.cpp): Format template fields ("*" or the
  // cell's own name is the cell itself, `own` its formatted value), and the
  // write-back of a new raw value.
  bool IsSelfField(const UnicodeString& path) const;
  UnicodeString TemplateField(const UnicodeString& path, const UnicodeString& param, const UnicodeString& own);
  UnicodeString ExpandPlainTemplate(const UnicodeString& own);
  UnicodeString ExpandRichTemplate(const UnicodeString& own);
  void StoreValue(const UnicodeString& value);
  // The owner control's canvas, which cells measure with (null without an
  // owner).
  TCanvas* OwnerCanvas() const;
  // The kept edges, worked out again when the geometry has changed since
  // (at every call without an owner).
  const TRect& Edges();
  TRect WorkOutEdges();
  // Makes `picture` the cell's picture (null: none).
  void TakePicture(std::unique_ptr<TGraphic> picture);
  // Takes `source`'s font and brush values, sharing them.
  void ShareLookOf(const TCell* source);
  // Shares `other`'s font or brush where it equals the cell's own.
  void ShareEqualLookOf(const TCell* other);
  // Takes the font `font` describes: the current one stays when equal, else
  // `alike`'s is shared when equal, else the cell gets a font of its own.
  void AdoptFont(const TFont& font, const TCell* alike = nullptr);
  void AdoptBrush(const TBrush& brush);
  void FreeRichRuns();
  void FreeTextRuns();
  void RotateRuns();
};

// Characters a cell name never holds once set outside loading.
constexpr std::u16string_view NameInvalidChars = u" #%&()*+,-./:;<=>?^|";
// Each character of NameInvalidChars replaced by "_".
UnicodeString SanitizeCellName(const UnicodeString& name);

// Point and rectangle helpers shared with the painting and mouse code.
// Edges inclusive.
bool PointInRect(const TPoint& point, const TRect& rect);
TRect AdjustRect(const TRect& rect, std::int32_t dl, std::int32_t dt, std::int32_t dr, std::int32_t db);
// True when `point` lies within 2 pixels of the horizontal or vertical
// segment from `a` to `b`, between its ends.
bool PointNearLine(const TPoint& point, const TPoint& a, const TPoint& b);

}  // namespace tabrix
