#include "control/CellPainter.h"

#include <algorithm>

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

bool Meets(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TRect Grow(const TRect& r, std::int32_t by) {
  return TRect(SatAdd(r.Left, -by), SatAdd(r.Top, -by), SatAdd(r.Right, by), SatAdd(r.Bottom, by));
}

TRect ExtendRightBottom(const TRect& r) { return TRect(r.Left, r.Top, SatAdd(r.Right, 1), SatAdd(r.Bottom, 1)); }

bool InsideDataCell(const TCell* cell) {
  for (const TCell* p = cell->Parent(); p; p = p->Parent())
    if (p->BrowseType() != btNone) return true;
  return false;
}

}  // namespace

TRect EditRect(TCell* cell) { return ExtendRightBottom(cell->InnerRect(GetBounds(cell))); }

void TCellPainter::Draw(TCell* cell, bool workSpace) {
  if (!cell) return;
  if (cell == FControl->Root())
    DrawRoot(cell, workSpace);
  else if (cell->Parent())
    DrawCell(cell, workSpace);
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

void TCellPainter::DrawRoot(TCell* root, bool workSpace) {
  root->SetDrawRect(root->Bounds());
  DrawInterior(root, workSpace);
  const TRect r = Grow(root->DrawRect(), 1);
  root->SetDrawRect(r);
  if (!workSpace && root->State() != csMarked) {
    if (root->IsLeaf()) DrawBorders(root);
    return;
  }
  const TColor color = root->State() == csMarked ? clWhite : FOptions.SplitLineColor;
  DrawLine(TPoint(r.Left, r.Top), TPoint(r.Right, r.Top), color, psSolid);
  DrawLine(TPoint(r.Right, r.Top), TPoint(r.Right, r.Bottom), color, psSolid);
  DrawLine(TPoint(r.Right, r.Bottom), TPoint(r.Left, r.Bottom), color, psSolid);
  DrawLine(TPoint(r.Left, r.Bottom), TPoint(r.Left, r.Top), color, psSolid);
}

void TCellPainter::DrawCell(TCell* cell, bool workSpace) {
  cell->SetDrawRect(GetBounds(cell));
  if (!Meets(cell->DrawRect(), FControl->ClipDrawRect())) return;
  DrawInterior(cell, workSpace);
  const TRect r = Grow(cell->DrawRect(), 1);
  cell->SetDrawRect(r);
  const bool marked = cell->State() == csMarked;
  if (!workSpace && !marked) {
    if (cell->IsLeaf()) DrawBorders(cell);
    return;
  }
  if (!cell->PrevCell()) return;
  const TColor color = marked ? clWhite : FOptions.SplitLineColor;
  if (cell->Vertical())
    DrawLine(TPoint(r.Left, r.Top), TPoint(r.Right, r.Top), color, psSolid);
  else
    DrawLine(TPoint(r.Left, r.Bottom), TPoint(r.Left, r.Top), color, psSolid);
}

void TCellPainter::DrawInterior(TCell* cell, bool workSpace) {
  if (cell->IsLeaf()) {
    // A control embedded in a cell outside data cells paints itself as a
    // window of its own, following its cell wherever the cell is painted.
    if (Embedded && !InsideDataCell(cell) && Embedded->PlaceInplaceControl(cell)) return;
    DrawContents(cell, cell->DrawRect());
    return;
  }
  const TRect d = cell->DrawRect();
  const TRect& clip = FControl->ClipDrawRect();
  const TBrowseType browse = cell->BrowseType();
  const std::int32_t size = cell->RecordSize();
  // A record size of 0 or below (a damaged document) leaves one slot.
  const bool slotted = browse != btNone && size > 0;
  std::int32_t first = 0, last = 0;
  std::int64_t extent = 0;
  if (slotted) {
    const bool down = browse == btDown;
    const std::int64_t lead = down ? d.Top : d.Left;
    extent = (down ? static_cast<std::int64_t>(d.Bottom) - d.Top : static_cast<std::int64_t>(d.Right) - d.Left) + 2;
    const std::int64_t clipLead = down ? clip.Top : clip.Left;
    const std::int64_t clipTrail = down ? clip.Bottom : clip.Right;
    first = ClampInt64ToInt32(std::max<std::int64_t>(clipLead - lead, 0) / size - 1);
    last = ClampInt64ToInt32(std::min<std::int64_t>(extent, clipTrail - lead) / size + 1);
  }
  const std::int32_t count = slotted ? cell->SlotsInExtent(ClampInt64ToInt32(extent)) : 1;
  cell->SetSlotCount(count);
  const std::int32_t restore = std::min(cell->DrawRecord(), count - 1);
  cell->SetCurrentRecord(std::clamp(cell->CurrentRecord(), 0, count - 1));
  const bool separators = browse != btNone && (workSpace || cell->State() == csSelected || cell->State() == csFocused);
  // Only the children near the clip along the split can meet it; DrawCell
  // still tests each against the clip.
  const bool across = cell->SplitsVertically();
  const std::int64_t clipFrom = across ? clip.Top : clip.Left, clipTo = across ? clip.Bottom : clip.Right;
  TChildIndex& index = FControl->ChildIndex();
  for (std::int32_t slot = std::max(first, 0); slot <= std::min(last, count - 1); ++slot) {
    cell->SelectRecordSlot(slot);
    const TChildRange children = index.Along(cell, clipFrom, clipTo);
    for (TCell* child = children.First; child != children.End; child = child->NextCell()) DrawCell(child, workSpace);
    if (!separators) continue;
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
  }
  cell->RestoreCurrentSlot();
  cell->SetDrawRecord(restore);
  if (!slotted || FControl->Invisible()) return;
  // The rest of the cell after the last whole slot shows the cell's brush.
  const std::int64_t used = static_cast<std::int64_t>(size) * count;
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

void TCellPainter::DrawContents(TCell* cell, TRect rect) {
  const bool current = cell->IsDrawRecordCurrent();
  if (cell->State() == csEditing && current) {
    // The editor covers the cell; a rich-text editor leaves a frame.
    if (cell->HasOutLine(olRichText) && !FControl->Invisible()) {
      FCanvas->SetBrush(&cell->BrushValue());
      FCanvas->Brush()->SetStyle(bsSolid);
      FCanvas->FrameRect(ExtendRightBottom(rect));
      FCanvas->FrameRect(TRect(SatAdd(rect.Left, 1), SatAdd(rect.Top, 1), rect.Right, rect.Bottom));
    }
    return;
  }
  if (cell->HasOutLine(olAutoSize)) {
    const std::int32_t needed = cell->AddBorderHeight(cell->TextSize().cy);
    if (needed > cell->Height()) {
      cell->SetHeight(needed);
      rect = GetBounds(cell);
      cell->SetDrawRect(rect);
    }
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

void TCellPainter::DrawBorders(TCell* cell) {
  if (FControl->Invisible()) return;
  const TRect d = cell->DrawRect();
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
