#pragma once
// Screen painting of a cell tree: the twin of the print path without page
// logic. Cells are painted at the control's display scale onto a canvas
// given by the window side (the paint DC while the window paints), only
// where they meet both the control's ClipDrawRect and what the canvas lets
// through (a painting's update region), with the colours of selection,
// marking, focus and links, and, in the work-space view, the split lines
// between cells.
//
// Painting only reads the document: the layout step (CellLayout.h) has run
// over the same cells before, so auto-sized cells have their height, data
// cells their slot count and embedded controls their place. What painting
// writes is the slot selected while a data cell paints its record slots one
// by one, which it puts back afterwards; each cell's drawn rectangle (its
// bounds shrunk by 1, the root's own bounds) is worked out as the cell is
// painted and handed down, never kept in the cell. Fonts come from the
// cells' cached handles (made at the control's scale on first use);
// nothing here owns a GDI object beyond a call. Main thread only.

#include <span>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Colors.h"

namespace tabrix {

class TEmbeddedControls;

// A cell shown with its split lines (the root: its frame; data cells: their
// record separators) on top of the normal view, each with its subtree:
// over its borders (as while its edge is dragged), or under them (as after
// it was drawn in the work-space view and then in the normal one).
struct TSplitLineCell {
  TCell* Cell = nullptr;
  bool OverBorders = false;
};

// How a painting looks beyond what the cells' own states say.
struct TPaintOptions {
  // The root's frame and the split lines of the work-space view.
  TColor SplitLineColor = clGrayText;
  std::span<const TSplitLineCell> SplitLineCells;
  // The control's colour: a cell that leaves its area to a window over it
  // (an embedded control, the editor of the edited cell) shows it there, as
  // the window shows it around the root, so that a painting covers every
  // pixel it repaints without an erase before it.
  TColor Ground = clWhite;
};

class TCellPainter {
 public:
  // `canvas` must have a device context for the whole life of the painter;
  // its clip is read once, here.
  TCellPainter(TCustomCellControl* control, TCanvas* canvas, const TPaintOptions& options = {});

  // Paints `cell` and its subtree (the root by its own rules: its frame in
  // the work-space view). A cell without parent other than the root paints
  // nothing.
  void Draw(TCell* cell, bool workSpace);

  // The root's frame alone, when it shows as split lines (the work-space
  // view, kept lines): the window draws it again over what it paints
  // around the root.
  void DrawRootFrame(TCell* root, bool workSpace);

  // One solid-or-styled pen line of width 1 from `a` to `b`.
  void DrawLine(const TPoint& a, const TPoint& b, TColor color, TPenStyle style);

  // The controls embedded in cells: a leaf with one paints nothing (null:
  // none).
  TEmbeddedControls* Embedded = nullptr;

 private:
  // What a cell shows around its contents: the work-space view draws split
  // lines instead of borders; kept split lines come with the borders, under
  // or over them.
  struct TView {
    bool WorkSpace = false;
    bool Kept = false;
    bool KeptOver = false;
  };
  // `view` with what is kept for `cell` itself.
  TView ViewOf(const TCell* cell, TView view) const;
  void DrawRoot(TCell* root, TView view);
  void DrawCell(TCell* cell, TView view);
  // `d`: the cell's drawn rectangle.
  void DrawInterior(TCell* cell, TView view, const TRect& d);
  // The split line (the root: its frame) and the borders of a painted cell
  // along `r`, its drawn rectangle grown by 1.
  void DrawEdges(TCell* cell, TView view, const TRect& r);
  void DrawFrame(const TRect& r, TColor color);
  void DrawContents(TCell* cell, const TRect& rect);
  void DrawBackground(TCell* cell, const TRect& rect);
  // The control's colour over a cell's area (its right and bottom edge
  // included) that the cell leaves to a window over it.
  void FillGround(const TRect& rect);
  // `stateColours`: the DC's text colour is the look's, for every run.
  void DrawText(TCell* cell, const TRect& rect, bool stateColours);
  void DrawBorders(TCell* cell, const TRect& r);

  TCustomCellControl* FControl;
  TCanvas* FCanvas;
  TPaintOptions FOptions;
  // The control's ClipDrawRect cut to the canvas's clip.
  TRect FClip;
  // The cells whose painting can reach into FClip lie within this (their
  // borders included); empty with FClip.
  TRect FReach;
};

// The place of an in-place editor: the inner rectangle of the shrunk
// bounds with right and bottom + 1.
TRect EditRect(TCell* cell);

// Every pixel painting `cell` (and its subtree) may touch: its bounds with
// the reach of the root's frame and of the widest border line.
TRect PaintedArea(TCell* cell);

}  // namespace tabrix
