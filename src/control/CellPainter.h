#pragma once
// Screen painting of a cell tree: the twin of the print path without page
// logic. Cells are painted at the control's display scale onto a canvas
// given by the window side (the paint DC while the window paints, a window
// DC otherwise), only where they meet the control's ClipDrawRect, with the
// colours of selection, marking, focus and links, and, in the work-space
// view, the split lines between cells.
//
// Each painted cell records the rectangle it was painted in (DrawRect). A
// data cell paints only the record slots inside the clip rectangle (one
// slot of margin on each side) and puts its current record back afterwards.
// Fonts come from the cells' cached handles (made at the control's scale on
// first use); nothing here owns a GDI object beyond a call. Main thread only.

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Colors.h"

namespace tabrix {

class TEmbeddedControls;

// How a painting looks beyond what the cells' own states say.
struct TPaintOptions {
  // The root's frame and the split lines of the work-space view; the
  // control's own colour paints them out again.
  TColor SplitLineColor = clGrayText;
};

class TCellPainter {
 public:
  // `canvas` must have a device context for the whole life of the painter.
  TCellPainter(TCustomCellControl* control, TCanvas* canvas, const TPaintOptions& options = {})
      : FControl(control), FCanvas(canvas), FOptions(options) {}

  // Paints `cell` and its subtree (the root by its own rules: its frame in
  // the work-space view). A cell without parent other than the root paints
  // nothing.
  void Draw(TCell* cell, bool workSpace);

  // One solid-or-styled pen line of width 1 from `a` to `b`.
  void DrawLine(const TPoint& a, const TPoint& b, TColor color, TPenStyle style);

  // The controls embedded in cells, placed over each leaf as it paints
  // (null: none).
  TEmbeddedControls* Embedded = nullptr;

 private:
  void DrawRoot(TCell* root, bool workSpace);
  void DrawCell(TCell* cell, bool workSpace);
  void DrawInterior(TCell* cell, bool workSpace);
  void DrawContents(TCell* cell, TRect rect);
  void DrawBackground(TCell* cell, const TRect& rect);
  // `stateColours`: the DC's text colour is the look's, for every run.
  void DrawText(TCell* cell, const TRect& rect, bool stateColours);
  void DrawBorders(TCell* cell);

  TCustomCellControl* FControl;
  TCanvas* FCanvas;
  TPaintOptions FOptions;
};

// The place of an in-place editor: the inner rectangle of the shrunk
// bounds with right and bottom + 1.
TRect EditRect(TCell* cell);

}  // namespace tabrix
