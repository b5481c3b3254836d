#pragma once
// TCustomCellControl: the owner of one cell document (its root, page
// parameters, name list, variable manager and evaluation stack) and of the
// canvas the document is measured against.
//
// This is the whole non-visual core, and it is a control in its own right:
// the invisible control (the converter's, and that of report resources and
// previews) is this class itself, made by CreateInvisible. What the
// document asks of a window (is it shown, its client size, drawing a cell,
// the editor, the scroll bars, marks, embedded controls) goes through its
// view (CellView.h), which the windowed control of the control layer sets;
// without one, nothing is shown, so nothing is drawn and no editor is ever
// open. Nothing in this layer depends on the window side.
//
// A control made by CreateInvisible never redraws, and its selection setter
// stores nothing (it only fires OnSelectCell).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "document/AutomationLink.h"
#include "document/CellTypes.h"
#include "document/CellView.h"
#include "document/ChildIndex.h"
#include "document/PageParameters.h"
#include "platform/base/Set.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {

class TCell;
class TRoot;
class TCustomCellControl;
class TCellWriter;
class TReader;
class TStream;

using TCellNotifyEvent = std::function<void(TObject* sender, TCell* cell)>;
using TRecordOperationEvent = std::function<void(TCell* cell, TCellRecordOperation operation)>;
using TRootLinkEvent = std::function<void(TCustomCellControl* control)>;
using TCellLinkEvent = std::function<void(TCell* cell)>;

// A listener for selection changes, registered with IncludeCellLink (not
// owned by the control).
class TCellLink : public TPersistent {
 public:
  TRootLinkEvent OnSelectRoot;
  TCellLinkEvent OnSelectCell;
  void SelectRoot(TCustomCellControl* control) {
    if (OnSelectRoot) OnSelectRoot(control);
  }
  void SelectCell(TCell* cell) {
    if (OnSelectCell) OnSelectCell(cell);
  }
};

enum TCellControlOption : std::uint8_t { rpCellSizing, rpEditing, rpSizing, rpUpdate, rpLeaveFocus };

using TCellControlOptions = TSet<TCellControlOption, 5>;

// The deepest nesting of BeginUpdate.
constexpr int kMaxUpdateCount = 255;
// The scale pair of a new control: document units equal pixels.
constexpr std::uint16_t kDefaultScale = 13;

class TCustomCellControl : public TPersistent {
 public:
  // A control that may be shown (the window side decides when it is).
  TCustomCellControl();
  // A control that is never shown and never redraws; its canvas measures on
  // the screen device context.
  struct InvisibleTag {};
  explicit TCustomCellControl(InvisibleTag);
  // The invisible control: the converter's, and that of report resources
  // and previews. It measures on the screen device context until the caller
  // gives its canvas another one.
  static std::unique_ptr<TCustomCellControl> CreateInvisible();
  ~TCustomCellControl() override;
  TCustomCellControl(const TCustomCellControl&) = delete;
  TCustomCellControl& operator=(const TCustomCellControl&) = delete;

  // ---- The document
  TRoot* Root() const { return FRoot.get(); }
  // Replaces the root (the document reader hands over the one it read); the
  // old root is freed first. A null root gives a new empty one; a root made
  // for another control raises EInvalidOperation.
  void SetRoot(std::unique_ptr<TRoot> root);
  // Drops the document and reads a new root with `load` (the document
  // reader), inside an update bracket; the root's first leaf becomes the
  // stored selection. When `load` fails the control keeps a new empty root
  // (never none) and the failure goes on to the caller.
  using TRootLoader = std::function<std::unique_ptr<TRoot>(TCustomCellControl* owner)>;
  void ReadRoot(const TRootLoader& load);
  // ---- Stored documents (the document stream)
  // Reads the file when it exists (a missing file changes nothing).
  void LoadFromFile(const UnicodeString& fileName);
  // Reads a whole document from the stream's position. A damaged document
  // (the readers raise an Exception) leaves a new empty root (page
  // parameters and names read before the damage are kept) and the stream
  // just after the last byte read. Any other failure (std::bad_alloc, a
  // logic error) also leaves a new empty root but goes on to the caller.
  // Answers false when the bytes were damaged (true for a null stream), for
  // readers of containers that must not go on behind a damaged document.
  bool LoadFromStream(TStream* stream);
  // Writes the document to the file through TReplacingFile: the file under
  // that name changes only once the whole document is on the disk, keeping
  // its permissions; errors go on, leaving the earlier file as it was. A
  // link at that name is followed, and a file with other hard links (or an
  // owner the user cannot give, or in a folder that takes no new file) is
  // rewritten in place: the document stays the file it was.
  void SaveToFile(const UnicodeString& fileName);
  void SaveToStream(TStream* stream);
  // The root, its tree and font table alone (as embedded in other files).
  // ReadRoot raises for damaged bytes, leaving a new empty root.
  void ReadRoot(TReader& reader);
  // Writes them and marks the document unmodified.
  void WriteRoot(TCellWriter& writer);
  // The same on a stream, from and at its position (report resources and
  // package files embed documents so). Reading leaves the stream after the
  // last byte read, also when it raises.
  void ReadStreamRoot(TStream* stream);
  void WriteStreamRoot(TStream* stream);
  TPageParameters* PageParameters() const { return FPageParameters.get(); }
  TCanvas* Canvas() const { return FCanvas.get(); }
  TFont* Font() const { return FFont.get(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  bool Invisible() const { return FInvisible; }

  std::uint16_t ScaleMul() const { return FScaleMul; }
  std::uint16_t ScaleDiv() const { return FScaleDiv; }
  // Zooming changes the numerator; a 0 is refused (nothing could be mapped).
  void SetScale(std::uint16_t mul, std::uint16_t div);
  // Random access to the children of the document's cells that have many
  // (painting and hit tests search them by offset).
  TChildIndex& ChildIndex() { return FChildIndex; }
  // A cell keeps the edges it worked out last while the geometry stamp
  // stays what it was then. Whatever changes the geometry of the document's
  // cells (links, offsets, split directions, browse types, record sizes and
  // draw records, the root's bounds and scroll point, the scale) calls
  // ForgetGeometry once the change is made, before anything reads the
  // geometry again (changes of links and offsets drop the child index too).
  std::uint64_t GeometryStamp() const { return FGeometryStamp; }
  void ForgetGeometry() { ++FGeometryStamp; }
  // Cell edges (left, top, right, bottom) worked out from the parent's since
  // the control was made: the geometry work of laying out, painting and
  // printing the document, which tests and benchmarks read.
  std::uint64_t EdgesWorkedOut() const { return FEdgesWorkedOut; }
  void CountEdgesWorkedOut(std::uint32_t edges) { FEdgesWorkedOut += edges; }
  // The child the last AddCell or AddChild linked, where the next AddCell
  // into the same parent starts its search (rows are mostly added in order);
  // null once that child is unlinked. One for the control rather than one in
  // every cell.
  TCell* AddedChild() const { return FAddedChild; }
  void SetAddedChild(TCell* cell) { FAddedChild = cell; }

  // ---- Notifications from the cells
  virtual int CellNotify(TCell* sender, TCellNotifyCode code);
  // Drops every link the control and its view keep to `cell` (selection,
  // hand point, in-place cell, evaluation stack); called by every cell as it
  // is freed.
  void ForgetCell(TCell* cell);

  // ---- Selection
  TCell* SelectedCell();
  void SetSelectedCell(TCell* value);
  // The stored selection, without the getter's fallback.
  TCell* StoredSelectedCell() const { return FSelectedCell; }
  // Stores a selection directly (creation and loading do so).
  void StoreSelectedCell(TCell* value) { FSelectedCell = value; }
  // Gives the selection (`cell`) the look it has while the view has the
  // focus: highlighted with rpLeaveFocus (the look it keeps when the focus
  // leaves), else the focus frame; a marked selection keeps its marked look,
  // an edited one the editor's. Done where the focus, the selection, its
  // marks or the whole tree change, so that painting only reads.
  void ShowFocusedLook(TCell* cell);
  UnicodeString ActiveCell();
  void SetActiveCell(const UnicodeString& value);
  void SelectLinkedCell(TCell* cell);
  TCell* HandPointCell() const { return FHandPointCell; }
  void SetHandPointCell(TCell* value) { FHandPointCell = value; }
  TCell* InplaceCell() const { return FInplaceCell; }
  // Set by the in-place editor while it edits a cell.
  void SetInplaceCell(TCell* value) { FInplaceCell = value; }

  // ---- Report cells and options
  const UnicodeString& HeaderCell() const { return FHeaderCell; }
  void SetHeaderCell(const UnicodeString& value);
  const UnicodeString& FooterCell() const { return FFooterCell; }
  void SetFooterCell(const UnicodeString& value);
  // The body name, or the root's name when none is set.
  UnicodeString BodyCell() const;
  void SetBodyCell(const UnicodeString& value);
  bool BodyCellNotEmpty() const { return !FBodyCell.empty(); }
  TCellControlOptions Options() const { return FOptions; }
  void SetOptions(TCellControlOptions value) { FOptions = value; }
  bool MovePageHorizontal() const { return FMovePageHorizontal; }
  void SetMovePageHorizontal(bool value) { FMovePageHorizontal = value; }
  // The nesting of open print runs (kept by the print path).
  std::uint8_t PrintLock() const { return FPrintLock; }
  void SetPrintLock(std::uint8_t value) { FPrintLock = value; }
  // The printing range of the document: mode, parity and page list (see
  // render/PrintRange.h), kept for the next print run.
  const UnicodeString& PrintingString() const { return FPrintingString; }
  void SetPrintingString(const UnicodeString& value) { FPrintingString = value; }
  // The copies to print; 0 and 1 both mean one.
  std::uint16_t CopyCount() const { return FCopyCount; }
  void SetCopyCount(std::uint16_t value) { FCopyCount = value; }
  // The print scale in percent; 0 prints at the report's own scale.
  std::uint16_t PrintScale() const { return FPrintScale; }
  void SetPrintScale(std::uint16_t value) { FPrintScale = value; }
  // The page counters of the layout running over this document, read by
  // page-number and page-count cells and by the page variables: the 0-based
  // index of the page being laid out, and the pages a preliminary pass
  // counted (0 when none ran). The report sets them while it lays pages
  // out; outside a layout both are 0.
  std::int32_t PrintPageIndex() const { return FPrintPageIndex; }
  void SetPrintPageIndex(std::int32_t value) { FPrintPageIndex = value; }
  std::int32_t PrintPageCount() const { return FPrintPageCount; }
  void SetPrintPageCount(std::int32_t value) { FPrintPageCount = value; }

  // ---- Modified and updates
  bool Modified() const { return FModified; }
  // Fires OnChange (also when the value did not change) unless updating.
  void SetModified(bool value);
  void BeginUpdate();
  void EndUpdate();
  std::uint8_t UpdateCount() const { return FUpdateCount; }
  bool NoRepaint() const { return FNoRepaint; }
  // Visible, not invisible and not updating.
  bool CanRedraw();
  void Recalc();
  // The rectangle the screen painting of this control clips its cells to,
  // in client pixels: the root's part of the client area as
  // UpdateClipDrawRect sets it, or unlimited as the print entry points leave
  // it. Empty in a new control.
  const TRect& ClipDrawRect() const { return FClipDrawRect; }
  void SetClipDrawRect(const TRect& value) { FClipDrawRect = value; }
  void UpdateClipDrawRect();
  void RedrawRoot();

  // ---- Names
  // Sorted, case-insensitive; each item's object is its cell.
  TStringList* CellList() const { return FCellList.get(); }
  TCell* FindCell(const UnicodeString& value) const;
  TCell* CellByName(const UnicodeString& value) const;
  TCell* CellByIndexes(std::span<const std::int32_t> indexes);
  TCell* CellByIndexes(std::initializer_list<std::int32_t> indexes) {
    return CellByIndexes(std::span<const std::int32_t>(indexes.begin(), indexes.size()));
  }
  // Moves `cell`'s registration from its current name to `newName` (empty:
  // unregistered). Registrations follow cells: another cell that bears the
  // same name keeps (or takes back) the entry.
  void UpdateCellName(TCell* cell, const UnicodeString& newName);
  void RegisterCellList(bool doRegister);
  UnicodeString GetParam(const UnicodeString& name) const;
  void SetParam(const UnicodeString& name, const UnicodeString& value);

  // ---- Commands on the selected cell
  void AddCells(TCellOrientation orientation, std::span<const std::int32_t> offsets);
  void AddCells(TCellOrientation orientation, std::initializer_list<std::int32_t> offsets) {
    AddCells(orientation, std::span<const std::int32_t>(offsets.begin(), offsets.size()));
  }
  void SplitCell(TCellOrientation orientation, std::int32_t number);
  void DeleteCell(bool fullUpdate);
  void Clear();

  // ---- Evaluation stack and variables
  void PushCell(TCell* cell) { FSourceList.push_back(cell); }
  void PopCell() {
    if (!FSourceList.empty()) FSourceList.pop_back();
  }
  // The cell under evaluation; null when the stack is empty.
  TCell* SourceCell() const { return FSourceList.empty() ? nullptr : FSourceList.back(); }
  const std::vector<TCell*>& SourceList() const { return FSourceList; }
  // The control's variable manager (owned); set by whoever builds it.
  TObject* VarManager() const { return FVarManager.get(); }
  void SetVarManager(std::unique_ptr<TObject> value) { FVarManager = std::move(value); }

  // ---- Cell links
  void IncludeCellLink(TCellLink* link);
  void ExcludeCellLink(TCellLink* link);
  void UpdateCellLinks(TCell* cell);
  void UpdateRootLinks();

  // ---- The view (the window that shows the document)
  // Never null: the do-nothing view unless a window set its own. Null sets
  // the do-nothing view back. The view is not owned (see CellView.h).
  TCellView* View() const { return FView; }
  void SetView(TCellView* view) { FView = view ? view : TCellView::None(); }
  // Closes an open in-place editor, committing its text or not.
  void HideEditor(bool commit) { FView->HideEditor(commit); }
  bool IsMarked() const { return FView->IsMarked(); }
  // Scrolls so that as much of the cell shows as the client area allows
  // (only when the control can redraw and a scroll bar is shown).
  void ScrollCellIntoView(TCell* cell);
  // Lays out the cell's display text in `rect` without drawing and answers
  // its size (used by TCell::TextSize and so by auto-sizing).
  virtual TSize MeasureCellText(TCell* cell, const TRect& rect);

  // ---- Automation
  // The object that offers the control's interfaces, attached on first
  // request (owned). It hears of every cell freed and of the control's end.
  TAutomationLink* AutomationLink() const { return FAutomationLink.get(); }
  void SetAutomationLink(std::unique_ptr<TAutomationLink> value) { FAutomationLink = std::move(value); }

  // ---- Events
  TNotifyEvent OnChange;
  TNotifyEvent OnRecalculate;
  TCellNotifyEvent OnSelectCell;
  TCellNotifyEvent OnDeleteCell;
  TCellNotifyEvent OnAppendCell;
  TCellNotifyEvent OnCellSizing;
  TCellNotifyEvent OnSetCellText;
  TCellNotifyEvent OnEditButtonClick;
  // Around every record operation of a data cell.
  TRecordOperationEvent BeforeRecordOperation;
  TRecordOperationEvent AfterRecordOperation;

 private:
  void Init();
  void ForgetRegistration(TCell* cell, const UnicodeString& key);

  bool FInvisible = false;
  TCellView* FView = TCellView::None();
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TCanvas> FCanvas;
  TColor FColor;
  TCell* FSelectedCell = nullptr;
  TCell* FHandPointCell = nullptr;
  TCell* FInplaceCell = nullptr;
  bool FModified = false;
  TCellControlOptions FOptions;
  UnicodeString FFooterCell, FHeaderCell, FBodyCell;
  bool FNoRepaint = false;
  TRect FClipDrawRect;
  std::unique_ptr<TStringList> FCellList;
  // Cells that bear a registered name whose entry names another cell, by
  // upper-cased name (only while loading can two cells share a name).
  std::multimap<UnicodeString, TCell*> FShadowNames;
  std::uint8_t FUpdateCount = 0;
  std::uint64_t FUpdateOverflow = 0;
  std::vector<TCellLink*> FLinkList;
  bool FMovePageHorizontal = false;
  std::uint8_t FPrintLock = 0;
  UnicodeString FPrintingString;
  std::uint16_t FCopyCount = 0;
  std::uint16_t FPrintScale = 0;
  std::int32_t FPrintPageIndex = 0;
  std::int32_t FPrintPageCount = 0;
  std::unique_ptr<TObject> FVarManager;
  std::vector<TCell*> FSourceList;
  std::uint16_t FScaleMul = kDefaultScale;
  std::uint16_t FScaleDiv = kDefaultScale;
  TChildIndex FChildIndex;
  // Starts above the 0 of a cell that has worked out nothing yet.
  std::uint64_t FGeometryStamp = 1;
  std::uint64_t FEdgesWorkedOut = 0;
  TCell* FAddedChild = nullptr;
  std::unique_ptr<TPageParameters> FPageParameters;
  // Goes after the root, so that it hears of every cell of the tree freed.
  std::unique_ptr<TAutomationLink> FAutomationLink;
  // Last: its cells call back into everything above while they are freed.
  std::unique_ptr<TRoot> FRoot;
};

// Gives `canvas` the screen device context, on which it measures.
void AttachScreenDC(TCanvas* canvas);

}  // namespace tabrix
