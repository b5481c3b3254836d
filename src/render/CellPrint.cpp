#include "render/CellPrint.h"

#include <algorithm>
#include <unordered_map>

#include "document/Cluster.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/TextLayout.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Rounding.h"
#include "platform/win/Gdi.h"
#include "platform/win/GdiObjects.h"

namespace tabrix {

std::int32_t PrintOffsetX = 0;
std::int32_t PrintOriginY = 0;
std::int32_t NextPageTop = 0;
std::int32_t PrintedCount = 0;
bool PageBreakPending = false;
bool PrintAjustSize = false;
TPoint PrintScrollPoint;
bool PrintMovePageHorizontal = false;

const std::array<TSidePenOffsets, 4> BorderPenOffsets = {{
    {{{0, 0, 0, 0}, {0, 1, 1, 1}, {-1, 2, 1, 2}}},      // left
    {{{0, 0, 0, 0}, {0, 1, 0, -1}, {-1, 2, -1, -2}}},    // right
    {{{0, 0, 0, 0}, {1, -1, 1, 1}, {1, -2, 1, 2}}},      // top
    {{{0, 0, 0, 0}, {1, -1, 0, -1}, {1, -2, -1, -2}}},   // bottom
}};

namespace {

// Whether the control being printed has a display zoom (its text is then
// measured with fonts at scale 1 rather than the cells' cached ones).
bool gPrintHasScale = false;

const TRect kUnlimitedRect(0, 0, kUnlimitedCoord, kUnlimitedCoord);

// Per container, the first child that was not yet printed when it last
// printed (null: none). The children before it are printed and stay so
// until their states are reset, and a body call would only skip them one by
// one: without this, each page of a long document walks every row printed
// before it. Kept only for containers outside data cells (whose children
// print once per record slot), and only inside a BeginPrint/EndPrint
// bracket, in which the tree does not change; forgotten whenever states are
// reset and at both ends of the bracket.
std::unordered_map<const TCell*, TCell*> gFirstOpenChild;

bool InDataCell(TCell* cell) {
  for (TCell* p = cell; p; p = p->Parent())
    if (p->BrowseType() != btNone) return true;
  return false;
}

std::int32_t AwayFromZero(std::int32_t value, std::int32_t by) {
  if (value > 0) return value + by;
  if (value < 0) return value - by;
  return 0;
}

// Measures cells at scale 1 for the duration of a print call.
class TUnitScale {
 public:
  explicit TUnitScale(TCustomCellControl* control)
      : FControl(control), FMul(control->ScaleMul()), FDiv(control->ScaleDiv()) {
    gPrintHasScale = FMul != FDiv;
    FControl->SetScale(FDiv, FDiv);
  }
  ~TUnitScale() { FControl->SetScale(FMul, FDiv); }
  TUnitScale(const TUnitScale&) = delete;
  TUnitScale& operator=(const TUnitScale&) = delete;

 private:
  TCustomCellControl* FControl;
  std::uint16_t FMul, FDiv;
};

// The root's scroll point replaced for a call and restored on every exit.
class TScrollPointSwap {
 public:
  TScrollPointSwap(TRoot* root, const TPoint& point) : FRoot(root), FSaved(root->ScrollPoint()) {
    FRoot->SetScrollPoint(point);
  }
  ~TScrollPointSwap() { FRoot->SetScrollPoint(FSaved); }
  TScrollPointSwap(const TScrollPointSwap&) = delete;
  TScrollPointSwap& operator=(const TScrollPointSwap&) = delete;

 private:
  TRoot* FRoot;
  TPoint FSaved;
};

// The outermost enclosing data cell, or the cell itself when it has none:
// cells inside a data cell print once per record slot, so only the data
// cell knows whether they are done.
bool CellIsPrinted(TCell* cell) {
  TCell* judge = cell;
  for (TCell* p = cell->Parent(); p; p = p->Parent())
    if (p->BrowseType() != btNone) judge = p;
  return judge->IsPrinted() == 2;
}

// Every container's own state already sums up its subtree (it is set from
// its children each time it prints, and nothing else changes them), so one
// level is enough; walking whole subtrees here made every page cost as much
// as the document printed so far.
bool DescendantsPrinted(TCell* cell) {
  for (TCell* c = cell->Children(); c; c = c->NextCell())
    if (c->IsPrinted() != 2) return false;
  return true;
}

// The slots a data cell repeats its children in (one for a record size of
// 0 or below from a damaged document).
std::int32_t RecordSlots(TCell* cell) {
  return cell->SlotsInExtent(cell->BrowseType() == btRight ? cell->Width() : cell->Height());
}

TTextDrawFlags PrintTextFlags(TCell* cell) {
  TTextDrawFlags flags = tdfClip;
  if (cell->HasOutLine(olVerticalText)) flags |= tdfVertical;
  if (cell->HasOutLine(olOppositeText)) flags |= tdfOpposite;
  const TCellOutType t = cell->OutType();
  if (cell->HasOutLine(olExactPrint) || t == otMoney || t == otWeight || t == otInteger || t == otFloat)
    flags |= tdfCharAdvances;
  return flags;
}

void PrintCellText(TCell* cell, TCanvas* canvas, const TRect& textRect, double scaleX, double scaleY) {
  const UnicodeString text = cell->GetDrawText();
  if (text.empty()) return;
  const int orientation = OutLinesToOrientation(cell->OutLines());
  HDC pageDC = canvas->Handle();
  HFONT pageFont = GetScaledFontHandle(*cell->Font(), pageDC, scaleY, orientation);
  HGDIOBJ oldFont = SelectObject(pageDC, pageFont);
  SetTextColor(pageDC, ColorToRGB(cell->Font()->Color()));

  HDC measureDC = cell->Owner()->Canvas()->Handle();
  HFONT measureFont = nullptr;
  if (gPrintHasScale) {
    measureFont = GetFontHandle(*cell->Font(), measureDC, orientation, 1, 1);
    SelectObject(measureDC, measureFont);
  } else {
    cell->SelectFont();
  }
  const TTextDrawFlags flags = PrintTextFlags(cell);
  if (cell->DrawInfo())
    DrawRichTextRectScaled(measureDC, pageDC, textRect, scaleX, scaleY, text, flags, cell->HorzAlignment(),
                           cell->VertAlignment(), cell->DrawInfo());
  else
    DrawTextRectScaled(measureDC, pageDC, textRect, scaleX, scaleY, text, flags, cell->HorzAlignment(),
                       cell->VertAlignment());
  SelectObject(pageDC, oldFont);
  if (measureFont) {
    // The cell's own font goes back before the temporary one is given up.
    cell->SelectFont();
    ReleaseFontHandle(measureFont);
  }
  ReleaseFontHandle(pageFont);
}

void PrintBorders(TCell* cell, TCanvas* canvas, const TRect& m, double scaleX, double scaleY) {
  static constexpr TCellOutLine kSides[4] = {olLeft, olRight, olTop, olBottom};
  const std::int32_t L = m.Left, T = m.Top, R = m.Right, B = m.Bottom;
  for (int side = 0; side < 4; ++side) {
    if (!cell->HasOutLine(kSides[side])) continue;
    const TBorderRec& rec = cell->Borders().Info[static_cast<std::size_t>(side)];
    // Widths outside 1..3 have no offsets: such a side draws nothing.
    if (rec.Width < 1 || rec.Width > kMaxBorderWidth) continue;
    const TScaledPenOffsets o = RescalePenOffsets(side, rec.Width, scaleX, scaleY);
    if (rec.Width == 1 || rec.Style != psSolid) {
      TPen* pen = canvas->Pen();
      pen->SetColor(rec.Color);
      pen->SetStyle(rec.Style);
      pen->SetWidth(rec.Style == psSolid ? o.E4 : 1);
      switch (side) {
        case 0: canvas->MoveTo(L + o.E7, B + o.E5); canvas->LineTo(L + o.E7, T + o.E6); break;
        case 1: canvas->MoveTo(R + o.E7, B + o.E5); canvas->LineTo(R + o.E7, T + o.E6); break;
        case 2: canvas->MoveTo(L + o.E5, T + o.E7); canvas->LineTo(R + o.E6, T + o.E7); break;
        default: canvas->MoveTo(L + o.E5, B + o.E7); canvas->LineTo(R + o.E6, B + o.E7); break;
      }
    } else {
      canvas->Brush()->SetColor(rec.Color);
      canvas->Brush()->SetStyle(bsSolid);
      switch (side) {
        case 0: canvas->FillRect(TRect(L, T, L + o.E4, B)); break;
        case 1: canvas->FillRect(TRect(R - o.E4 + 1, T, R + 1, B)); break;
        case 2: canvas->FillRect(TRect(L, T, R, T + o.E4)); break;
        default: canvas->FillRect(TRect(L, B - o.E4 + 1, R, B + 1)); break;
      }
    }
  }
}

// `bounds` is the cell's Bounds(), which nothing here changes.
void DrawLeaf(TCell* cell, const TRect& bounds, TCanvas* canvas, const TRect& target, double scaleX, double scaleY) {
  canvas->SetBrush(cell->Brush());
  canvas->Brush()->SetStyle(bsSolid);
  const TRect inner = AdjustRect(bounds, 1, 1, -1, -1);
  const TRect f = MapPrintRect(TRect(inner.Left, inner.Top, inner.Right + 2, inner.Bottom + 2), target, scaleX, scaleY);
  if (TGraphic* graphic = cell->Graphic(); graphic && !graphic->Empty()) {
    if (cell->HasOutLine(olStretch)) {
      canvas->StretchDraw(f, graphic);
    } else {
      const TRect own = MapPrintRect(TRect(inner.Left, inner.Top, inner.Left + graphic->Width(),
                                           inner.Top + graphic->Height()),
                                     target, scaleX, scaleY);
      HDC dc = canvas->Handle();
      HRGN clip = CreateRectRgn(std::max(own.Left, f.Left), std::max(own.Top, f.Top), std::min(own.Right, f.Right),
                                std::min(own.Bottom, f.Bottom));
      SelectClipRgn(dc, clip);
      canvas->StretchDraw(own, graphic);
      SelectClipRgn(dc, nullptr);
      DeleteObject(clip);
    }
  } else {
    canvas->FillRect(AdjustRect(f, 1, 1, -1, -1));
  }
  if (!cell->HasOutLine(olHideText)) {
    const TRect textRect = MapPrintRect(AdjustRect(cell->InnerRect(bounds), 3, 3, -1, -1), target, scaleX, scaleY);
    canvas->Brush()->SetStyle(bsClear);
    SetBkMode(canvas->Handle(), TRANSPARENT);
    PrintCellText(cell, canvas, textRect, scaleX, scaleY);
  }
  PrintBorders(cell, canvas, MapPrintRect(bounds, target, scaleX, scaleY), scaleX, scaleY);
}

// Repeats a container's title cell at the top of a page it continues on.
void PrintTitleCell(TCell* cell, TCanvas* canvas, std::int32_t& resultHeight, const TRect& target, double scaleX,
                    double scaleY, TPrintState state) {
  TCell* title = cell->FindTabCell(cell->Title());
  if (!title || title == cell || title->Contains(cell) || !CellIsPrinted(title)) return;
  const std::int32_t savedOrigin = PrintOriginY, savedNext = NextPageTop, savedResult = resultHeight,
                     savedCount = PrintedCount;
  TRoot* root = cell->RootCell();
  {
    std::unique_ptr<TScrollPointSwap> swap;
    if (root) swap = std::make_unique<TScrollPointSwap>(root, TPoint(0, 0));
    const double topInDoc = scaleY != 0 ? static_cast<double>(target.Top) / scaleY : 0.0;
    PrintOriginY = ClampInt64ToInt32(static_cast<std::int64_t>(title->Top()) - RoundHalfEvenToInt32(topInDoc));
    resultHeight = 0;
    ResetPrinted(title);
    PrintCellToCanvas(title, canvas, resultHeight, TRect(target.Left, 0, target.Right, kUnlimitedCoord), scaleX,
                      scaleY, false, state);
    MarkPrinted(title, 0);
  }
  PrintOriginY = savedOrigin;
  if (PrintOffsetX == 0) PrintOriginY = ClampInt64ToInt32(static_cast<std::int64_t>(PrintOriginY) - title->Height());
  NextPageTop = savedNext;
  resultHeight = savedResult;
  PrintedCount = savedCount;
}

// Fits a body wider than the target to its width, unless pages run
// horizontally.
void FitToWidth(std::int32_t width, const TRect& target, double& scaleX, double& scaleY) {
  if (PrintMovePageHorizontal || width <= 0 || scaleX == 0) return;
  const double targetWidth = static_cast<double>(target.Right) - target.Left;
  if (width * scaleX > targetWidth) {
    const double k = targetWidth / width;
    scaleY = scaleY * k / scaleX;
    scaleX = k;
  }
}

TCell* BodyOf(TCustomCellControl* control) {
  TCell* body = control->BodyCellNotEmpty() ? control->FindCell(control->BodyCell()) : nullptr;
  return body ? body : control->Root();
}

}  // namespace

TScaledPenOffsets RescalePenOffsets(int side, std::int32_t width, double scaleX, double scaleY) {
  TScaledPenOffsets o;
  if (side < 0 || side > 3 || width < 1 || width > kMaxBorderWidth) return o;
  const TPenOffsetRow& e = BorderPenOffsets[static_cast<std::size_t>(side)][static_cast<std::size_t>(width - 1)];
  o.E4 = RoundHalfEvenToInt32(width * (side < 2 ? scaleX : scaleY));
  const std::int32_t h = (o.E4 - width) / 2;
  o.E5 = AwayFromZero(e[0], h);
  o.E6 = AwayFromZero(e[1], h);
  o.E7 = AwayFromZero(e[2], h);
  return o;
}

TRect MapPrintRect(const TRect& bounds, const TRect& target, double scaleX, double scaleY) {
  auto mapX = [&](std::int32_t x) {
    return ClampInt64ToInt32(static_cast<std::int64_t>(target.Left) + RoundHalfEvenToInt32(x * scaleX) -
                             PrintOffsetX);
  };
  auto mapY = [&](std::int32_t y) {
    const double d = (static_cast<double>(y) - PrintOriginY) * scaleY;
    return ClampInt64ToInt32(static_cast<std::int64_t>(target.Top) + RoundHalfEvenToInt32(d));
  };
  TRect r(mapX(bounds.Left), mapY(bounds.Top), mapX(bounds.Right), mapY(bounds.Bottom));
  const std::int64_t height = static_cast<std::int64_t>(r.Bottom) - r.Top;
  const std::int64_t targetHeight = static_cast<std::int64_t>(target.Bottom) - target.Top;
  if (height > targetHeight && r.Top >= target.Top && r.Top <= target.Bottom) r.Bottom = target.Bottom;
  return r;
}

bool FitsTarget(const TRect& r, const TRect& target, bool whole) {
  const bool vertical = target.Top <= r.Top && r.Top <= target.Bottom && target.Top <= r.Bottom &&
                        r.Bottom <= target.Bottom;
  if (!vertical) return false;
  return whole || (r.Left <= target.Right && r.Right >= target.Left);
}

TRect GetBounds(TCell* cell) { return AdjustRect(cell->Bounds(), 1, 1, -1, -1); }

void ResetPrinted(TCell* cell) {
  gFirstOpenChild.clear();
  cell->ForEach([](TCell* c) {
    c->SetIsPrinted(0);
    if (PrintAjustSize && c->IsLeaf()) c->AjustSize(false);
  });
}

void MarkPrinted(TCell* cell, std::int32_t pageIndex) {
  cell->ForEach([pageIndex](TCell* c) {
    c->SetIsPrinted(2);
    c->SetPageNum(pageIndex);
  });
}

bool SubtreeNotPrinted(TCell* cell) {
  return cell->FindFirst([](TCell* c) { return c->IsPrinted() != 2; }) != nullptr;
}

void PrintCellToCanvas(TCell* cell, TCanvas* canvas, std::int32_t& resultHeight, const TRect& target,
                       double scaleX, double scaleY, bool printAsHeader, TPrintState state) {
  if (!canvas) return;
  if ((PageBreakPending || CellIsPrinted(cell)) && !printAsHeader) return;
  if (cell->HasOutLine(olDontPrint)) {
    MarkPrinted(cell, 0);
    return;
  }
  if (!printAsHeader && (cell->IsFooter() || cell->IsHeader())) {
    MarkPrinted(cell, 0);
    return;
  }
  bool leftForLater = false;
  TRect m;
  if (!cell->IsLeaf()) {
    if (!cell->Title().empty()) PrintTitleCell(cell, canvas, resultHeight, target, scaleX, scaleY, state);
    if (cell->HasOutLine(olWholePrint)) {
      m = MapPrintRect(cell->Bounds(), target, scaleX, scaleY);
      leftForLater = !FitsTarget(m, target, true);
    }
    if (!leftForLater) {
      const std::int32_t slots = RecordSlots(cell);
      cell->SetSlotCount(slots);
      const std::int32_t savedDrawRecord = cell->DrawRecord();
      TCluster* cluster = cell->Cluster();
      const bool useHint = !printAsHeader && cell->Owner()->PrintLock() > 0 && !InDataCell(cell);
      TCell* first = cell->Children();
      if (useHint) {
        if (auto it = gFirstOpenChild.find(cell); it != gFirstOpenChild.end()) first = it->second;
      }
      for (std::int32_t i = 0; i < slots; ++i) {
        cell->SetDrawRecord(i);
        if (cluster && state != psPreliminary) cluster->SetRecordIndex(i + cell->DataScrollPos());
        for (TCell* child = first; child; child = child->NextCell()) {
          if (PageBreakPending && !printAsHeader) break;
          PrintCellToCanvas(child, canvas, resultHeight, target, scaleX, scaleY, printAsHeader, state);
        }
      }
      cell->SetDrawRecord(savedDrawRecord);
      if (cluster && state != psPreliminary) cluster->SetRecordIndex(cell->CurrentRecord() + cell->DataScrollPos());
      bool allPrinted;
      if (useHint) {
        while (first && first->IsPrinted() == 2) first = first->NextCell();
        gFirstOpenChild[cell] = first;
        allPrinted = !first;
      } else {
        allPrinted = DescendantsPrinted(cell);
      }
      if (allPrinted) {
        cell->SetIsPrinted(2);
        cell->SetPageNum(cell->Owner()->PrintPageIndex());
      } else {
        cell->SetIsPrinted(0);
      }
    }
  } else {
    const TRect b = cell->Bounds();
    m = MapPrintRect(b, target, scaleX, scaleY);
    if (!FitsTarget(m, target, false)) {
      leftForLater = true;
    } else {
      if (state != psPreliminary && b.Right > b.Left && b.Bottom > b.Top) DrawLeaf(cell, b, canvas, target, scaleX, scaleY);
      const bool cutAtRight = PrintMovePageHorizontal && !(m.Right >= target.Left && m.Right <= target.Right);
      cell->SetIsPrinted(cutAtRight ? 1 : 2);
      cell->SetPageNum(cell->Owner()->PrintPageIndex());
      ++PrintedCount;
      resultHeight = std::max(resultHeight, m.Bottom);
    }
  }
  if (leftForLater) {
    if (m.Bottom > target.Bottom && NextPageTop > cell->Top()) NextPageTop = cell->Top();
    cell->SetIsPrinted(0);
  }
  if (cell->HasOutLine(olPageBreaker) && cell->IsPrinted() != 0) {
    PageBreakPending = true;
    NextPageTop = cell->Bottom();
  }
}

void BeginPrint(TCustomCellControl* control) {
  gFirstOpenChild.clear();
  if (control->PrintLock() == 0) MarkPrinted(control->Root(), -1);
  if (control->PrintLock() < 255) control->SetPrintLock(static_cast<std::uint8_t>(control->PrintLock() + 1));
}

void EndPrint(TCustomCellControl* control) {
  if (control->PrintLock() == 0) return;
  control->SetPrintLock(static_cast<std::uint8_t>(control->PrintLock() - 1));
  if (control->PrintLock() == 0) {
    MarkPrinted(control->Root(), 0);
    gFirstOpenChild.clear();
  }
}

std::int32_t InitializePrint(TCustomCellControl* control, bool ajust) {
  TUnitScale unit(control);
  control->SetClipDrawRect(kUnlimitedRect);
  PrintOriginY = 0;
  NextPageTop = 0;
  PrintAjustSize = ajust;
  PrintScrollPoint = TPoint(0, 0);
  TCell* body = BodyOf(control);
  ResetPrinted(body);
  NextPageTop = ClampInt64ToInt32(static_cast<std::int64_t>(body->Top()) + control->Root()->ScrollPoint().Y);
  return body->Width();
}

bool PrintControlToCanvas(TCustomCellControl* control, TCanvas* canvas, const TRect& target,
                          std::int32_t& resultHeight, double scaleX, double scaleY, TPrintState state) {
  TUnitScale unit(control);
  control->HideEditor(true);
  if (!canvas) return false;
  TRoot* root = control->Root();
  PageBreakPending = false;
  control->SetClipDrawRect(kUnlimitedRect);
  if (PrintOffsetX == 0) {
    PrintOriginY = NextPageTop;
    NextPageTop = root->Bottom();
  }
  // Further columns of a page row keep what the earlier columns found: the
  // next row must start at the least top left over in any column, or cells
  // of an earlier column would fall above it and never print.
  resultHeight = target.Top;
  PrintedCount = 0;
  TCell* body = BodyOf(control);
  {
    TScrollPointSwap swap(root, PrintScrollPoint);
    FitToWidth(body->Width(), target, scaleX, scaleY);
    PrintCellToCanvas(body, canvas, resultHeight, target, scaleX, scaleY, false, state);
    PrintScrollPoint = root->ScrollPoint();
  }
  return PrintedCount == 0 || body->IsPrinted() == 2;
}

bool BodyPrinted(TCustomCellControl* control) { return BodyOf(control)->IsPrinted() == 2; }

void PrintHeaderToCanvas(TCustomCellControl* control, TCanvas* canvas, std::int32_t& resultHeight,
                         const TRect& target, double scaleX, double scaleY, bool header, TPrintState state) {
  if (!canvas) return;
  const UnicodeString& name = header ? control->HeaderCell() : control->FooterCell();
  if (name.empty()) return;
  TUnitScale unit(control);
  const std::int32_t savedOffsetX = PrintOffsetX;
  PrintOffsetX = 0;
  struct TRestore {
    std::int32_t offsetX, originY;
    ~TRestore() {
      PrintOffsetX = offsetX;
      PrintOriginY = originY;
    }
  } restore{savedOffsetX, PrintOriginY};
  TCell* cell = control->CellByName(name);
  cell->ForEach([](TCell* c) { c->SetPrepared(false); });
  TRoot* root = control->Root();
  resultHeight = target.Top;
  PrintOriginY = ClampInt64ToInt32(static_cast<std::int64_t>(cell->Top()) + root->ScrollPoint().Y);
  TScrollPointSwap swap(root, TPoint(0, 0));
  FitToWidth(cell->Width(), target, scaleX, scaleY);
  PrintCellToCanvas(cell, canvas, resultHeight, target, scaleX, scaleY, true, state);
}

void AjustSize(TCustomCellControl* control) {
  control->SetClipDrawRect(kUnlimitedRect);
  control->Root()->ForEach([](TCell* c) {
    if (c->IsLeaf()) c->AjustSize(false);
  });
}

}  // namespace tabrix
