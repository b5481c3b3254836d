#pragma once
// The cell print path: a cell tree printed onto any canvas at a scale, one
// page of one column per call, with the state that lets the report carry on
// where the last page stopped.
//
// Pagination is not decided here. A cell either fits the page target and is
// drawn, or is left for a later page; the report loops until everything is
// printed. The position between calls lives in the run's TPrintRun below
// and in each cell's IsPrinted (0 not printed, 1 printed in part: its right
// edge continues in the next column, 2 printed) and PageNum.
//
// A run's TPrintRun belongs to whoever drives the run (the report) and is
// passed to every call of that run; nothing here keeps state of its own, so
// runs over different controls may interleave. One control takes part in
// one run at a time: its cells carry the run's progress.
//
// Coordinates: cell bounds are read with the control's scale pair set to 1
// (document units); the target and everything drawn are in page pixels.
// Main thread only.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "foundation/TextDrawFlags.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {

// psPreliminary counts pages: nothing is drawn and clusters are not moved.
enum TPrintState : std::uint8_t { psPrint = 0, psPreview = 1, psPreliminary = 2 };

// The largest coordinate of an unlimited rectangle.
constexpr std::int32_t kUnlimitedCoord = 2147483647;

// ---- The state of one print run (all lengths 32-bit signed)
struct TPrintRun {
  // Page pixels subtracted from every mapped x: the column's offset on a
  // horizontally paged page; 0 while a header or footer prints.
  std::int32_t PrintOffsetX = 0;
  // The document y printed at the target's top on the current page.
  std::int32_t PrintOriginY = 0;
  // The document y where the next page row starts.
  std::int32_t NextPageTop = 0;
  // Leaves drawn (or counted) during the current control print call.
  std::int32_t PrintedCount = 0;
  // A page-breaking cell has printed; the rest of the page is skipped.
  bool PageBreakPending = false;
  // Leaves are auto-sized when their print state is reset.
  bool PrintAjustSize = false;
  // The scroll point the root takes while the body prints, carried between
  // page calls.
  TPoint PrintScrollPoint;
  // Wide content is paged horizontally instead of being fitted to the width.
  bool PrintMovePageHorizontal = false;
  // The control being printed has a display zoom: its text is measured with
  // fonts at scale 1 rather than the cells' cached ones (set on entry by the
  // control's print calls below).
  bool PrintHasScale = false;
  // Per container not printed whole and outside data cells (whose children
  // print once per record slot): where a body call takes up its children.
  // Kept only inside a BeginPrint/EndPrint bracket, in which the tree does
  // not change; a container's entry goes when its states are reset and
  // when it has printed whole, and every entry at both ends of the bracket.
  struct TOpenChildren {
    // The first child not yet printed, and its position among the children.
    // The children before it are printed and stay so until their states are
    // reset, and a body call would only skip them one by one: without this,
    // each page of a long document walks every row printed before it.
    TCell* First = nullptr;
    std::int32_t FirstIndex = 0;
    // The children's tops never decrease along the list (a side-by-side
    // split, or stacked children in the order of their offsets).
    bool Ordered = false;
    // By position, the children a page must visit even when they lie wholly
    // below it, because visiting them does more than leave them for later
    // (some cell of theirs is not to print and not yet marked, is the header
    // or footer, repeats a title, is bound to records or lies above its
    // parent); in an ordered list the others, once below the page, are
    // passed over. Without this, each page walks every row after it.
    std::vector<std::pair<std::int32_t, TCell*>> AlwaysVisit;
  };
  std::unordered_map<const TCell*, TOpenChildren> OpenChildren;
  // Cells the print calls of the run have visited, the measure of its work.
  std::int64_t CellsVisited = 0;
};

// ---- Border pen offsets
// Per side (left, right, top, bottom) and width 1..3: e0 and e1 move the
// ends of the border line along it, e2 moves it across, e3 is the side's
// text inset.
using TPenOffsetRow = std::array<std::int32_t, 4>;
using TSidePenOffsets = std::array<TPenOffsetRow, 3>;
extern const std::array<TSidePenOffsets, 4> BorderPenOffsets;

// The offsets of one side and width at a print scale.
struct TScaledPenOffsets {
  std::int32_t E4 = 0;  // the line's thickness in page pixels
  std::int32_t E5 = 0;  // e0, e1, e2 moved away from zero by (E4 - width) div 2
  std::int32_t E6 = 0;
  std::int32_t E7 = 0;
};
// `side` 0..3 and `width` 1..3; any other pair answers all zero.
TScaledPenOffsets RescalePenOffsets(int side, std::int32_t width, double scaleX, double scaleY);

// ---- What the screen painter and the print path draw alike
// The outlines that frame a cell, by side index (left, right, top, bottom).
constexpr std::array<TCellOutLine, 4> BorderSides = {olLeft, olRight, olTop, olBottom};
// The border line of `side` on a frame whose edges are `r`, with the side's
// offsets; every end saturates (mapped edges may lie at the ends of the
// coordinate range).
struct TBorderLine {
  TPoint From, To;
};
TBorderLine BorderSideLine(int side, const TRect& r, const TScaledPenOffsets& o);
// The flags a cell's text is drawn with. A page also gives numbers their
// own advances, so that their digits line up as the measuring device laid
// them out; the screen draws them as its fonts space them.
enum class TTextSurface : std::uint8_t { Screen, Page };
TTextDrawFlags CellTextFlags(TCell* cell, TTextSurface surface);

// ---- Geometry helpers of the print path
// A document rectangle in page pixels for the run's PrintOffsetX and
// PrintOriginY. A result taller than the target whose top lies within it
// is cut at the target's bottom.
TRect MapPrintRect(const TPrintRun& run, const TRect& bounds, const TRect& target, double scaleX, double scaleY);
// R lies vertically inside the target; unless `whole`, it must also meet
// the target horizontally.
bool FitsTarget(const TRect& r, const TRect& target, bool whole);
// The cell's bounds shrunk by 1 on each side.
TRect GetBounds(TCell* cell);
// The control's scale pair set to 1 for the life of the object, so that
// cell extents are read and set in document units.
class TDocumentScale {
 public:
  explicit TDocumentScale(TCustomCellControl* control);
  ~TDocumentScale();
  TDocumentScale(const TDocumentScale&) = delete;
  TDocumentScale& operator=(const TDocumentScale&) = delete;

 private:
  TCustomCellControl* FControl;
  std::uint16_t FMul, FDiv;
};

// ---- The cell's print operation
// Prints `cell` and its subtree. `resultHeight` grows to the lowest page y
// drawn. A null canvas prints nothing.
void PrintCellToCanvas(TPrintRun& run, TCell* cell, TCanvas* canvas, std::int32_t& resultHeight, const TRect& target,
                       double scaleX, double scaleY, bool printAsHeader, TPrintState state);

// ---- Tree visitors
// Marks the subtree not printed (auto-sizing its leaves when the run asks
// for it).
void ResetPrinted(TPrintRun& run, TCell* cell);
void MarkPrinted(TCell* cell, std::int32_t pageIndex);
// True when some cell of the subtree (the cell included) is not printed.
bool SubtreeNotPrinted(TCell* cell);

// ---- The control's print entry points
// Opens a print run (nesting): the outermost call marks every cell printed
// on page -1.
void BeginPrint(TPrintRun& run, TCustomCellControl* control);
// Closes one level; the last one marks every cell printed on page 0.
void EndPrint(TPrintRun& run, TCustomCellControl* control);
// Prepares a print run of the body (the cell named by BodyCell, else the
// root); answers the body's width in document units.
std::int32_t InitializePrint(TPrintRun& run, TCustomCellControl* control, bool ajust);
// Prints one page of one column of the body; True when the body is done
// (nothing left, or nothing could be printed on this page).
bool PrintControlToCanvas(TPrintRun& run, TCustomCellControl* control, TCanvas* canvas, const TRect& target,
                          std::int32_t& resultHeight, double scaleX, double scaleY, TPrintState state);
// True when no cell of the body is left to print.
bool BodyPrinted(TCustomCellControl* control);
// Prints the header cell (`header` True) or the footer cell into `target`.
// Nothing without a canvas or a name; an unknown name raises.
void PrintHeaderToCanvas(TPrintRun& run, TCustomCellControl* control, TCanvas* canvas, std::int32_t& resultHeight,
                         const TRect& target, double scaleX, double scaleY, bool header, TPrintState state);
// Auto-sizes every leaf.
void AjustSize(TCustomCellControl* control);

}  // namespace tabrix
