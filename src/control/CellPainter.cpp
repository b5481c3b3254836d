#include "control/CellPainter.h"

#include <algorithm>

#include "control/CellLayout.h"
#include "control/EmbeddedControls.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/TextLayout.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiEdges.h"
#include "render/CellPrint.h"

namespace tabrix {

namespace {

constexpr TColor kRecordSeparatorColor = 0x808080;
constexpr TColor kLinkTextColor = 0xFF0000;

TRect Grow(const TRect& r, std::int32_t by) {
  return TRect(SatAdd(r.Left, -by), SatAdd(r.Top, -by), SatAdd(r.Right, by), SatAdd(r.Bottom, by));
}

TRect ExtendRightBottom(const TRect& r) { return TRect(r.Left, r.Top, SatAdd(r.Right, 1), SatAdd(r.Bottom, 1)); }

TRect Intersection(const TRect& a, const TRect& b) {
  return TRect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom));
}

}  // namespace

TRect EditRect(TCell* cell) { return ExtendRightBottom(cell->InnerRect(GetBounds(cell))); }

TRect PaintedArea(TCell* cell) {
  // The root's frame lies one pixel outside its bounds; a border line of
  // the widest pen reaches beyond the cell's edges by less than its width.
  const TRect r = Grow(cell->Bounds(), kMaxBorderWidth);
  return ExtendRightBottom(r);
}

TCellPainter::TCellPainter(TCustomCellControl* control, TCanvas* canvas, const TPaintOptions& options)
    : FControl(control), FCanvas(canvas), FOptions(options), FClip(control->ClipDrawRect()) {
  // Only what the canvas lets through is visited (a painting's update
  // region, a bitmap's bounds).
  RECT box{};
  const int kind = GetClipBox(FCanvas->Handle(), &box);
  if (kind == NULLREGION)
    FClip = TRect();
  else if (kind != ERROR)
    FClip = Intersection(FClip, TRect(box.left, box.top, box.right, box.bottom));
  if (FClip.Left < FClip.Right && FClip.Top < FClip.Bottom) FReach = Grow(FClip, kMaxBorderWidth + 1);
}

void TCellPainter::Draw(TCell* cell, bool workSpace) {
  if (!cell) return;
  const TView view{.WorkSpace = workSpace};
  if (cell == FControl->Root())
    DrawRoot(cell, view);
  else if (cell->Parent())
    DrawCell(cell, view);
}

TCellPainter::TView TCellPainter::ViewOf(const TCell* cell, TView view) const {
  for (const TSplitLineCell& kept : FOptions.SplitLineCells)
    if (kept.Cell == cell) {
      view.Kept = true;
      view.KeptOver = kept.OverBorders;
    }
  return view;
}

void TCellPainter::DrawLine(const TPoint& a, const TPoint& b, TColor color, TPenStyle style) {
  if (FControl->Invisible()) return;
  TPen* pen = FCanvas->Pen();
  pen->SetColor(color);
  pen->SetStyle(style);
  pen->SetWidth(1);
  FCanvas->MoveTo(a.X, a.Y);
  FCanvas->LineTo(b.X, b.Y);
}

void TCellPainter::DrawRoot(TCell* root, TView view) {
  view = ViewOf(root, view);
  const TRect d = root->Bounds();
  DrawInterior(root, view, d);
  DrawEdges(root, view, Grow(d, 1));
}

void TCellPainter::DrawCell(TCell* cell, TView view) {
  // Borders lie on the cell's bounds, outside its drawn rectangle, and a
  // wide pen reaches further: a cell whose borders reach into the clip is
  // painted though its drawn rectangle lies outside (a band a scroll
  // uncovered, whose edge runs along a row line).
  if (!Meets(PaintedArea(cell), FClip)) return;
  view = ViewOf(cell, view);
  const TRect d = GetBounds(cell);
  DrawInterior(cell, view, d);
  DrawEdges(cell, view, Grow(d, 1));
}

void TCellPainter::DrawFrame(const TRect& r, TColor color) {
  DrawLine(TPoint(r.Left, r.Top), TPoint(r.Right, r.Top), color, psSolid);
  DrawLine(TPoint(r.Right, r.Top), TPoint(r.Right, r.Bottom), color, psSolid);
  DrawLine(TPoint(r.Right, r.Bottom), TPoint(r.Left, r.Bottom), color, psSolid);
  DrawLine(TPoint(r.Left, r.Bottom), TPoint(r.Left, r.Top), color, psSolid);
}

void TCellPainter::DrawRootFrame(TCell* root, bool workSpace) {
  const TView view = ViewOf(root, TView{.WorkSpace = workSpace});
  if (view.WorkSpace || view.Kept)
    DrawFrame(Grow(root->Bounds(), 1), root->State() == csMarked ? clWhite : FOptions.SplitLineColor);
}

void TCellPainter::DrawEdges(TCell* cell, TView view, const TRect& r) {
  const bool marked = cell->State() == csMarked;
  const bool borders = !view.WorkSpace && !marked && cell->IsLeaf();
  const bool lines = view.WorkSpace || view.Kept || marked;
  if (borders && view.KeptOver) DrawBorders(cell, r);
  if (lines) {
    const TColor color = marked ? clWhite : FOptions.SplitLineColor;
    if (cell == FControl->Root()) {
      DrawFrame(r, color);
    } else if (cell->PrevCell()) {
      // Along the edge shared with the previous cell of the split.
      if (cell->Vertical())
        DrawLine(TPoint(r.Left, r.Top), TPoint(r.Right, r.Top), color, psSolid);
      else
        DrawLine(TPoint(r.Left, r.Bottom), TPoint(r.Left, r.Top), color, psSolid);
    }
  }
  if (borders && !view.KeptOver) DrawBorders(cell, r);
}

void TCellPainter::DrawInterior(TCell* cell, TView view, const TRect& d) {
  if (cell->IsLeaf()) {
    // A control embedded in a cell outside data cells paints itself as a
    // window of its own (the layout step has placed it over the cell).
    if (Embedded && !InsideDataCell(cell) && Embedded->InplaceControl(cell)) {
      FillGround(d);
      return;
    }
    DrawContents(cell, d);
    return;
  }
  const TBrowseType browse = cell->BrowseType();
  const std::int32_t size = cell->RecordSize();
  const TShownSlots slots = ShownSlots(cell, d, FReach);
  const std::int32_t drawn = cell->DrawRecord();
  const bool separators =
      browse != btNone && (view.WorkSpace || view.Kept || cell->State() == csSelected || cell->State() == csFocused);
  ForEachShownSlot(cell, slots, [&](std::int32_t slot) {
    // Only the children near the clip along the split can meet it;
    // DrawCell still tests each against the clip.
    const TChildRange children = ChildrenNear(FControl, cell, FReach);
    for (TCell* child = children.First; child != children.End; child = child->NextCell()) DrawCell(child, view);
    if (!separators) return;
    const TColor color = cell->State() == csSelected ? clWhite : kRecordSeparatorColor;
    const std::int32_t at = SatAdd(static_cast<std::int32_t>(std::min<std::int64_t>(
                                       static_cast<std::int64_t>(slot + 1) * (size > 0 ? size : 0), INT32_MAX)),
                                   -1);
    if (browse == btDown) {
      const std::int32_t y = SatAdd(d.Top, at);
      DrawLine(TPoint(d.Left, y), TPoint(SatAdd(d.Right, 1), y), color, psSolid);
    } else {
      const std::int32_t x = SatAdd(d.Left, at);
      DrawLine(TPoint(x, d.Bottom), TPoint(x, SatAdd(d.Top, -1)), color, psSolid);
    }
  });
  cell->RestoreCurrentSlot();
  cell->SetDrawRecord(drawn);
  if (!slots.Slotted || FControl->Invisible()) return;
  // The rest of the cell after the last whole slot shows the cell's brush.
  const std::int64_t used = static_cast<std::int64_t>(size) * slots.Count;
  TRect rest = ExtendRightBottom(d);
  if (browse == btDown) {
    if (d.Top + used >= d.Bottom) return;
    rest.Top = ClampInt64ToInt32(d.Top + used);
  } else {
    if (d.Left + used >= d.Right) return;
    rest.Left = ClampInt64ToInt32(d.Left + used);
  }
  FCanvas->SetBrush(&cell->BrushValue());
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->FillRect(rest);
}

void TCellPainter::DrawContents(TCell* cell, const TRect& rect) {
  const bool current = cell->IsDrawRecordCurrent();
  if (cell->State() == csEditing && current) {
    // The editor covers the cell; a rich-text editor leaves a frame.
    FillGround(rect);
    if (cell->HasOutLine(olRichText) && !FControl->Invisible()) {
      FCanvas->SetBrush(&cell->BrushValue());
      FCanvas->Brush()->SetStyle(bsSolid);
      FCanvas->FrameRect(ExtendRightBottom(rect));
      FCanvas->FrameRect(TRect(SatAdd(rect.Left, 1), SatAdd(rect.Top, 1), rect.Right, rect.Bottom));
    }
    return;
  }
  if (FControl->Invisible()) return;
  FCanvas->SetBrush(&cell->BrushValue());
  TColor textColor = cell->FontValue().Color();
  // The selected and marked looks draw every character in their own colour.
  bool stateColours = true;
  if (cell->State() == csSelected && current) {
    FCanvas->Brush()->SetColor(clHighlight);
    textColor = clHighlightText;
  } else if (cell->State() == csMarked) {
    FCanvas->Brush()->SetColor(clBlack);
    textColor = clWhite;
  } else {
    stateColours = false;
  }
  if (!stateColours && cell->HandPoint()) textColor = kLinkTextColor;
  DrawBackground(cell, rect);
  FCanvas->Brush()->SetStyle(bsClear);
  if (!cell->HasOutLine(olHideText)) {
    FCanvas->Font()->SetColor(textColor);
    SetTextColor(FCanvas->Handle(), ColorToRGB(textColor));
    DrawText(cell, rect, stateColours);
  }
  if (cell->State() == csFocused && current) {
    FCanvas->Brush()->SetStyle(bsSolid);
    const TRect f = ExtendRightBottom(cell->InnerRect(rect));
    const RECT r = f;
    DrawFocusRect(FCanvas->Handle(), &r);
  }
}

void TCellPainter::FillGround(const TRect& rect) {
  if (FControl->Invisible()) return;
  FCanvas->Brush()->SetColor(FOptions.Ground);
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->FillRect(ExtendRightBottom(rect));
}

void TCellPainter::DrawBackground(TCell* cell, const TRect& rect) {
  FCanvas->Brush()->SetStyle(bsSolid);
  const TRect area = ExtendRightBottom(rect);
  TGraphic* graphic = cell->Graphic();
  if (!graphic || graphic->Empty()) {
    FCanvas->FillRect(area);
    return;
  }
  if (cell->HasOutLine(olStretch)) {
    FCanvas->StretchDraw(area, graphic);
    return;
  }
  FCanvas->FillRect(area);
  // The picture at its own size, cut at the cell's edges (a clip region
  // rather than a bitmap of the cell's size, which a huge cell would make
  // huge).
  HDC dc = FCanvas->Handle();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
  FCanvas->StretchDraw(
      TRect(area.Left, area.Top, SatAdd(area.Left, graphic->Width()), SatAdd(area.Top, graphic->Height())), graphic);
  RestoreDC(dc, saved);
}

void TCellPainter::DrawText(TCell* cell, const TRect& rect, bool stateColours) {
  const UnicodeString text = cell->GetDrawText();
  if (text.empty()) return;
  HDC dc = FCanvas->Handle();
  cell->SelectFont();
  HFONT font = cell->FontHandle();
  if (cell->HandPoint()) {
    if (!cell->HandPointFont()) {
      TFont underlined;
      underlined.Assign(&cell->FontValue());
      TFontStyles style = underlined.Style();
      style.Include(fsUnderline);
      underlined.SetStyle(style);
      cell->SetHandPointFont(GetFontHandle(underlined, dc, OutLinesToOrientation(cell->OutLines()),
                                           FControl->ScaleMul(), FControl->ScaleDiv()));
    }
    font = cell->HandPointFont();
  }
  const HGDIOBJ old = SelectObject(dc, font);
  TTextDrawFlags flags = CellTextFlags(cell, TTextSurface::Screen);
  if (stateColours) flags |= tdfOneColour;
  const TRect inner = cell->InnerRect(rect);
  const TRect textRect(SatAdd(inner.Left, 2), SatAdd(inner.Top, 2), inner.Right, inner.Bottom);
  SetBkMode(dc, TRANSPARENT);
  if (cell->DrawInfo())
    DrawRichTextRect(dc, textRect, text, flags, cell->HorzAlignment(), cell->VertAlignment(), cell->DrawInfo());
  else
    DrawTextRect(dc, textRect, text, flags, cell->HorzAlignment(), cell->VertAlignment());
  SelectObject(dc, old);
}

void TCellPainter::DrawBorders(TCell* cell, const TRect& d) {
  if (FControl->Invisible()) return;
  for (int side = 0; side < 4; ++side) {
    if (!cell->HasOutLine(BorderSides[static_cast<std::size_t>(side)])) continue;
    const TBorderRec& rec = cell->Borders().Info[static_cast<std::size_t>(side)];
    if (rec.Width < 1 || rec.Width > kMaxBorderWidth) continue;
    TPen* pen = FCanvas->Pen();
    pen->SetColor(rec.Color);
    pen->SetStyle(rec.Style);
    pen->SetWidth(rec.Width);
    // The screen draws at the document's own scale: the offsets unscaled,
    // every style with the side's own width.
    const TBorderLine line = BorderSideLine(side, d, RescalePenOffsets(side, rec.Width, 1.0, 1.0));
    FCanvas->MoveTo(line.From.X, line.From.Y);
    FCanvas->LineTo(line.To.X, line.To.Y);
  }
}

}  // namespace tabrix
