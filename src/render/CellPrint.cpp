#include "render/CellPrint.h"

#include <algorithm>

#include "document/Cluster.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/TextLayout.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix {

const std::array<TSidePenOffsets, 4> BorderPenOffsets = {{
    {{{0, 0, 0, 0}, {0, 1, 1, 1}, {-1, 2, 1, 2}}},      // left
    {{{0, 0, 0, 0}, {0, 1, 0, -1}, {-1, 2, -1, -2}}},   // right
    {{{0, 0, 0, 0}, {1, -1, 1, 1}, {1, -2, 1, 2}}},     // top
    {{{0, 0, 0, 0}, {1, -1, 0, -1}, {1, -2, -1, -2}}},  // bottom
}};

namespace {

const TRect kUnlimitedRect(0, 0, kUnlimitedCoord, kUnlimitedCoord);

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
// The run notes whether the control has a display zoom before it goes.
class TUnitScale {
 public:
  TUnitScale(TPrintRun& run, TCustomCellControl* control) : FScale(NoteScale(run, control)) {}

 private:
  static TCustomCellControl* NoteScale(TPrintRun& run, TCustomCellControl* control) {
    run.PrintHasScale = control->ScaleMul() != control->ScaleDiv();
    return control;
  }
  TDocumentScale FScale;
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

// The record slots of a data cell worth visiting on this page: [First, End).
struct TSlotRange {
  std::int32_t First = 0;
  std::int32_t End = 0;
};

// The document rows one record slot's descendants cover, taken at slot 0,
// and whether every descendant prints like a plain cell: a leaf or an
// ordinary container that is drawn when it fits and left for later when it
// does not, with nothing repeated, skipped, broken or moved by its options.
struct TSlotExtent {
  std::int64_t Top = 0;
  std::int64_t Bottom = 0;
  bool Plain = false;
};

TSlotExtent SlotExtent(TCell* cell, std::int32_t slot) {
  TSlotExtent e;
  const std::int32_t saved = cell->DrawRecord();
  cell->SetDrawRecord(slot);
  e.Top = INT64_MAX;
  e.Bottom = INT64_MIN;
  const TCell* stop = cell->FindFirst([&e, cell](TCell* c) {
    if (c == cell) return false;
    if (c->BrowseType() != btNone || !c->Title().empty() || c->HasOutLine(olDontPrint) || c->HasOutLine(olWholePrint) ||
        c->HasOutLine(olPageBreaker) || c->IsHeader() || c->IsFooter())
      return true;
    const std::int32_t top = c->Top(), bottom = c->Bottom();
    if (bottom < top) return true;
    e.Top = std::min<std::int64_t>(e.Top, top);
    e.Bottom = std::max<std::int64_t>(e.Bottom, bottom);
    return false;
  });
  cell->SetDrawRecord(saved);
  e.Plain = !stop && e.Top <= e.Bottom;
  return e;
}

// The page row of document row `y`: MapPrintRect's mapping of one edge.
std::int32_t MapPrintY(const TPrintRun& run, std::int64_t y, const TRect& target, double scaleY) {
  const double d = (static_cast<double>(y) - run.PrintOriginY) * scaleY;
  return ClampInt64ToInt32(static_cast<std::int64_t>(target.Top) + RoundHalfEvenToInt32(d));
}

// A data cell that repeats downwards visits every slot on every page, and
// a slot wholly above the page or below it prints nothing: its cells are
// all left for later. Visiting them made each page cost as much as the
// whole record list, so a long report took time in the square of its
// pages. For plain slots (SlotExtent) the slots above the page are
// skipped, and of those below only the first is visited (it sets the next
// page's top; the later ones would only offer tops below it). The last
// visited slot leaves its cells in the state every skipped one would, so
// the outcome is the same. Anything else visits every slot.
TSlotRange PrintableSlots(const TPrintRun& run, TCell* cell, std::int32_t slots, const TRect& target, double scaleY) {
  const TSlotRange all{0, slots};
  const std::int64_t size = cell->RecordSize();
  if (cell->BrowseType() != btDown || slots < 3 || size <= 0 || !(scaleY > 0) || target.Top > target.Bottom) return all;
  const TSlotExtent first = SlotExtent(cell, 0);
  if (!first.Plain) return all;
  // Every slot is the first one moved down by whole records, unless some
  // edge saturated on the way.
  const TSlotExtent last = SlotExtent(cell, slots - 1);
  const std::int64_t shift = size * (slots - 1);
  if (!last.Plain || last.Top != first.Top + shift || last.Bottom != first.Bottom + shift) return all;
  const auto above = [&](std::int32_t i) {
    return MapPrintY(run, first.Bottom + size * i, target, scaleY) < target.Top;
  };
  const auto below = [&](std::int32_t i) {
    return MapPrintY(run, first.Top + size * i, target, scaleY) > target.Bottom;
  };
  // The first slot for which `test` holds; `test` is false and then true
  // along the slots (slots when never).
  const auto firstWhere = [slots](auto test) {
    std::int32_t lo = 0, hi = slots;
    while (lo < hi) {
      const std::int32_t mid = lo + (hi - lo) / 2;
      if (test(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  const std::int32_t firstOnPage = firstWhere([&](std::int32_t i) { return !above(i); });
  const std::int32_t firstBelow = firstWhere(below);
  TSlotRange r;
  r.First = std::min(firstOnPage, slots - 1);
  r.End = std::max(std::min(firstBelow + 1, slots), r.First + 1);
  return r;
}

// True when visiting `cell` on a page it lies wholly below would only leave
// its cells for later: each cell not printed is set so, and its top offered
// as the next page's, which is never above the cell's own. That holds unless
// some cell of the subtree is marked by its options (one not to print that
// is not marked yet; the header or footer cell, which their own prints
// mark again), repeats a title, is bound to records, or is placed above its
// parent. A cell not to print stays marked once marked: only resets clear
// it, the body's, which forgets every container's entry, and a title's,
// which marks the title again once it is printed.
bool PassesBelowPage(TCell* cell) {
  return !cell->FindFirst([cell](TCell* c) {
    if (c->HasOutLine(olDontPrint) && c->IsPrinted() != 2) return true;
    if (c->IsHeader() || c->IsFooter()) return true;
    if (c->BrowseType() != btNone || c->Cluster() || !c->Title().empty()) return true;
    return c != cell && c->Vertical() && c->Offset() < 0;
  });
}

// The order of a container's children and those a page must visit wherever
// they lie; the children are taken up from the first.
TPrintRun::TOpenChildren LearnChildren(TCell* cell) {
  TPrintRun::TOpenChildren open;
  open.First = cell->Children();
  open.Ordered = true;
  // Side by side, every child's top is the container's.
  if (cell->SplitsVertically()) {
    std::int32_t offset = INT32_MIN;
    for (TCell* c = open.First; c && open.Ordered; c = c->NextCell()) {
      if (c->Offset() < offset) open.Ordered = false;
      offset = c->Offset();
    }
  }
  // Children out of order are all visited: none is passed over.
  if (!open.Ordered) return open;
  std::int32_t index = 0;
  for (TCell* c = open.First; c; c = c->NextCell(), ++index)
    if (!PassesBelowPage(c)) open.AlwaysVisit.emplace_back(index, c);
  return open;
}

// `child` and, the children being ordered, every one after it lie wholly
// below the page, and none of them can offer the next page a top above the
// one found already.
bool BelowPage(const TPrintRun& run, TCell* child, const TRect& target, double scaleY) {
  if (!(scaleY > 0)) return false;
  const std::int32_t top = child->Top();
  return run.NextPageTop <= top && MapPrintY(run, top, target, scaleY) > target.Bottom;
}

void PrintCellText(const TPrintRun& run, TCell* cell, TCanvas* canvas, const TRect& textRect, double scaleX,
                   double scaleY) {
  const UnicodeString text = cell->GetDrawText();
  if (text.empty()) return;
  const int orientation = OutLinesToOrientation(cell->OutLines());
  HDC pageDC = canvas->Handle();
  HDC measureDC = cell->Owner()->Canvas()->Handle();
  // The page font is the measuring font grown by ScaleY: its height comes
  // from the measuring device's resolution, as the layout's does. The page's
  // own resolution (a printer's 600 dpi) is already in ScaleY.
  HFONT pageFont = GetScaledFontHandle(cell->FontValue(), measureDC, scaleY, orientation);
  HGDIOBJ oldFont = SelectObject(pageDC, pageFont);
  SetTextColor(pageDC, ColorToRGB(cell->FontValue().Color()));

  HFONT measureFont = nullptr;
  if (run.PrintHasScale) {
    measureFont = GetFontHandle(cell->FontValue(), measureDC, orientation, 1, 1);
    SelectObject(measureDC, measureFont);
  } else {
    cell->SelectFont();
  }
  const TTextDrawFlags flags = CellTextFlags(cell, TTextSurface::Page);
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
  const std::int32_t L = m.Left, T = m.Top, R = m.Right, B = m.Bottom;
  for (int side = 0; side < 4; ++side) {
    if (!cell->HasOutLine(BorderSides[static_cast<std::size_t>(side)])) continue;
    const TBorderRec& rec = cell->Borders().Info[static_cast<std::size_t>(side)];
    // Widths outside 1..3 have no offsets: such a side draws nothing.
    if (rec.Width < 1 || rec.Width > kMaxBorderWidth) continue;
    const TScaledPenOffsets o = RescalePenOffsets(side, rec.Width, scaleX, scaleY);
    if (rec.Width == 1 || rec.Style != psSolid) {
      TPen* pen = canvas->Pen();
      pen->SetColor(rec.Color);
      pen->SetStyle(rec.Style);
      pen->SetWidth(rec.Style == psSolid ? o.E4 : 1);
      const TBorderLine line = BorderSideLine(side, m, o);
      canvas->MoveTo(line.From.X, line.From.Y);
      canvas->LineTo(line.To.X, line.To.Y);
    } else {
      canvas->Brush()->SetColor(rec.Color);
      canvas->Brush()->SetStyle(bsSolid);
      const std::int64_t w = o.E4;
      switch (side) {
        case 0: canvas->FillRect(TRect(L, T, SatAdd(L, w), B)); break;
        case 1: canvas->FillRect(TRect(SatAdd(R, 1 - w), T, SatAdd(R, 1), B)); break;
        case 2: canvas->FillRect(TRect(L, T, R, SatAdd(T, w))); break;
        default: canvas->FillRect(TRect(L, SatAdd(B, 1 - w), R, SatAdd(B, 1))); break;
      }
    }
  }
}

// `bounds` is the cell's Bounds(), which nothing here changes.
void DrawLeaf(const TPrintRun& run, TCell* cell, const TRect& bounds, TCanvas* canvas, const TRect& target,
              double scaleX, double scaleY) {
  canvas->SetBrush(&cell->BrushValue());
  canvas->Brush()->SetStyle(bsSolid);
  const TRect inner = AdjustRect(bounds, 1, 1, -1, -1);
  const TRect f = MapPrintRect(run, TRect(inner.Left, inner.Top, SatAdd(inner.Right, 2), SatAdd(inner.Bottom, 2)),
                               target, scaleX, scaleY);
  if (TGraphic* graphic = cell->Graphic(); graphic && !graphic->Empty()) {
    if (cell->HasOutLine(olStretch)) {
      canvas->StretchDraw(f, graphic);
    } else {
      const TRect own = MapPrintRect(
          run, TRect(inner.Left, inner.Top, SatAdd(inner.Left, graphic->Width()), SatAdd(inner.Top, graphic->Height())),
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
    const TRect textRect = MapPrintRect(run, AdjustRect(cell->InnerRect(bounds), 3, 3, -1, -1), target, scaleX, scaleY);
    canvas->Brush()->SetStyle(bsClear);
    SetBkMode(canvas->Handle(), TRANSPARENT);
    PrintCellText(run, cell, canvas, textRect, scaleX, scaleY);
  }
  PrintBorders(cell, canvas, MapPrintRect(run, bounds, target, scaleX, scaleY), scaleX, scaleY);
}

// Repeats a container's title cell at the top of a page it continues on.
void PrintTitleCell(TPrintRun& run, TCell* cell, TCanvas* canvas, std::int32_t& resultHeight, const TRect& target,
                    double scaleX, double scaleY, TPrintState state) {
  TCell* title = cell->FindTabCell(cell->Title());
  if (!title || title == cell || title->Contains(cell) || !CellIsPrinted(title)) return;
  const std::int32_t savedOrigin = run.PrintOriginY, savedNext = run.NextPageTop, savedResult = resultHeight,
                     savedCount = run.PrintedCount;
  TRoot* root = cell->RootCell();
  {
    std::unique_ptr<TScrollPointSwap> swap;
    if (root) swap = std::make_unique<TScrollPointSwap>(root, TPoint(0, 0));
    const double topInDoc = scaleY != 0 ? static_cast<double>(target.Top) / scaleY : 0.0;
    run.PrintOriginY = ClampInt64ToInt32(static_cast<std::int64_t>(title->Top()) - RoundHalfEvenToInt32(topInDoc));
    resultHeight = 0;
    ResetPrinted(run, title);
    PrintCellToCanvas(run, title, canvas, resultHeight, TRect(target.Left, 0, target.Right, kUnlimitedCoord), scaleX,
                      scaleY, false, state);
    MarkPrinted(title, 0);
  }
  run.PrintOriginY = savedOrigin;
  if (run.PrintOffsetX == 0)
    run.PrintOriginY = ClampInt64ToInt32(static_cast<std::int64_t>(run.PrintOriginY) - title->Height());
  run.NextPageTop = savedNext;
  resultHeight = savedResult;
  run.PrintedCount = savedCount;
}

// Fits a body wider than the target to its width, unless pages run
// horizontally.
void FitToWidth(const TPrintRun& run, std::int32_t width, const TRect& target, double& scaleX, double& scaleY) {
  if (run.PrintMovePageHorizontal || width <= 0 || scaleX == 0) return;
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
  const std::int32_t h = ClampInt64ToInt32((static_cast<std::int64_t>(o.E4) - width) / 2);
  o.E5 = AwayFromZero(e[0], h);
  o.E6 = AwayFromZero(e[1], h);
  o.E7 = AwayFromZero(e[2], h);
  return o;
}

TBorderLine BorderSideLine(int side, const TRect& r, const TScaledPenOffsets& o) {
  const std::int32_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  switch (side) {
    case 0: return {TPoint(SatAdd(L, o.E7), SatAdd(B, o.E5)), TPoint(SatAdd(L, o.E7), SatAdd(T, o.E6))};
    case 1: return {TPoint(SatAdd(R, o.E7), SatAdd(B, o.E5)), TPoint(SatAdd(R, o.E7), SatAdd(T, o.E6))};
    case 2: return {TPoint(SatAdd(L, o.E5), SatAdd(T, o.E7)), TPoint(SatAdd(R, o.E6), SatAdd(T, o.E7))};
    default: return {TPoint(SatAdd(L, o.E5), SatAdd(B, o.E7)), TPoint(SatAdd(R, o.E6), SatAdd(B, o.E7))};
  }
}

TTextDrawFlags CellTextFlags(TCell* cell, TTextSurface surface) {
  TTextDrawFlags flags = tdfClip;
  if (cell->HasOutLine(olVerticalText)) flags |= tdfVertical;
  if (cell->HasOutLine(olOppositeText)) flags |= tdfOpposite;
  bool advances = cell->HasOutLine(olExactPrint);
  if (surface == TTextSurface::Page) {
    const TCellOutType t = cell->OutType();
    advances = advances || t == otMoney || t == otWeight || t == otInteger || t == otFloat;
  }
  if (advances) flags |= tdfCharAdvances;
  return flags;
}

TRect MapPrintRect(const TPrintRun& run, const TRect& bounds, const TRect& target, double scaleX, double scaleY) {
  auto mapX = [&](std::int32_t x) {
    return ClampInt64ToInt32(static_cast<std::int64_t>(target.Left) + RoundHalfEvenToInt32(x * scaleX) -
                             run.PrintOffsetX);
  };
  auto mapY = [&](std::int32_t y) { return MapPrintY(run, y, target, scaleY); };
  TRect r(mapX(bounds.Left), mapY(bounds.Top), mapX(bounds.Right), mapY(bounds.Bottom));
  const std::int64_t height = static_cast<std::int64_t>(r.Bottom) - r.Top;
  const std::int64_t targetHeight = static_cast<std::int64_t>(target.Bottom) - target.Top;
  if (height > targetHeight && r.Top >= target.Top && r.Top <= target.Bottom) r.Bottom = target.Bottom;
  return r;
}

bool FitsTarget(const TRect& r, const TRect& target, bool whole) {
  const bool vertical =
      target.Top <= r.Top && r.Top <= target.Bottom && target.Top <= r.Bottom && r.Bottom <= target.Bottom;
  if (!vertical) return false;
  return whole || (r.Left <= target.Right && r.Right >= target.Left);
}

TDocumentScale::TDocumentScale(TCustomCellControl* control)
    : FControl(control), FMul(control->ScaleMul()), FDiv(control->ScaleDiv()) {
  FControl->SetScale(FDiv, FDiv);
}

TDocumentScale::~TDocumentScale() { FControl->SetScale(FMul, FDiv); }

TRect GetBounds(TCell* cell) { return AdjustRect(cell->Bounds(), 1, 1, -1, -1); }

void ResetPrinted(TPrintRun& run, TCell* cell) {
  // The containers of the subtree take up their children from the first
  // again; those outside keep their places, as their children's states do.
  const bool ajust = run.PrintAjustSize;
  cell->ForEach([&run, ajust](TCell* c) {
    if (!c->IsLeaf() && !run.OpenChildren.empty()) run.OpenChildren.erase(c);
    c->SetIsPrinted(0);
    if (ajust && c->IsLeaf()) c->AjustSize(false);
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

namespace {

// The children of `cell` from position `from` on lie wholly below the page:
// of them only those that do more than wait for a later page are visited.
// One that has come to only wait (its cells not to print are marked now)
// is not visited again.
void PrintChildrenBelowPage(TPrintRun& run, TCell* cell, std::int32_t from, TCanvas* canvas, std::int32_t& resultHeight,
                            const TRect& target, double scaleX, double scaleY, TPrintState state) {
  auto it = run.OpenChildren.find(cell);
  if (it == run.OpenChildren.end()) return;
  using TEntry = std::pair<std::int32_t, TCell*>;
  const std::vector<TEntry>& always = it->second.AlwaysVisit;
  const auto start =
      std::lower_bound(always.begin(), always.end(), from, [](const TEntry& e, std::int32_t i) { return e.first < i; });
  // Visiting may add and drop other containers' entries, never this one's.
  const std::vector<TEntry> due(start, always.end());
  std::size_t visited = 0;
  for (const TEntry& e : due) {
    if (run.PageBreakPending) break;
    PrintCellToCanvas(run, e.second, canvas, resultHeight, target, scaleX, scaleY, false, state);
    ++visited;
  }
  it = run.OpenChildren.find(cell);
  if (it == run.OpenChildren.end() || visited == 0) return;
  const std::int32_t last = due[visited - 1].first;
  std::erase_if(it->second.AlwaysVisit, [from, last](const TEntry& e) {
    return e.first >= from && e.first <= last && PassesBelowPage(e.second);
  });
}

}  // namespace

void PrintCellToCanvas(TPrintRun& run, TCell* cell, TCanvas* canvas, std::int32_t& resultHeight, const TRect& target,
                       double scaleX, double scaleY, bool printAsHeader, TPrintState state) {
  ++run.CellsVisited;
  if (!canvas) return;
  if ((run.PageBreakPending || CellIsPrinted(cell)) && !printAsHeader) return;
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
    if (!cell->Title().empty()) PrintTitleCell(run, cell, canvas, resultHeight, target, scaleX, scaleY, state);
    if (cell->HasOutLine(olWholePrint)) {
      m = MapPrintRect(run, cell->Bounds(), target, scaleX, scaleY);
      leftForLater = !FitsTarget(m, target, true);
    }
    if (!leftForLater) {
      const std::int32_t slots = RecordSlots(cell);
      cell->SetSlotCount(slots);
      const std::int32_t savedDrawRecord = cell->DrawRecord();
      TCluster* cluster = cell->Cluster();
      const bool useHint = !printAsHeader && cell->Owner()->PrintLock() > 0 && !InDataCell(cell);
      TCell* first = cell->Children();
      std::int32_t firstIndex = 0;
      bool ordered = false;
      if (useHint) {
        auto [it, added] = run.OpenChildren.try_emplace(cell);
        if (added) it->second = LearnChildren(cell);
        first = it->second.First;
        firstIndex = it->second.FirstIndex;
        ordered = it->second.Ordered;
      }
      const TSlotRange range = PrintableSlots(run, cell, slots, target, scaleY);
      for (std::int32_t i = range.First; i < range.End; ++i) {
        cell->SetDrawRecord(i);
        if (cluster && state != psPreliminary) cluster->SetRecordIndex(SatAdd(i, cell->DataScrollPos()));
        std::int32_t index = firstIndex;
        for (TCell* child = first; child; child = child->NextCell(), ++index) {
          if (run.PageBreakPending && !printAsHeader) break;
          if (ordered && BelowPage(run, child, target, scaleY)) {
            PrintChildrenBelowPage(run, cell, index, canvas, resultHeight, target, scaleX, scaleY, state);
            break;
          }
          PrintCellToCanvas(run, child, canvas, resultHeight, target, scaleX, scaleY, printAsHeader, state);
        }
      }
      cell->SetDrawRecord(savedDrawRecord);
      if (cluster && state != psPreliminary)
        cluster->SetRecordIndex(SatAdd(cell->CurrentRecord(), cell->DataScrollPos()));
      bool allPrinted;
      if (useHint) {
        while (first && first->IsPrinted() == 2) {
          first = first->NextCell();
          ++firstIndex;
        }
        allPrinted = !first;
        // A container printed whole is skipped as a whole from now on: its
        // entry would only grow the map by one per row of the document.
        if (allPrinted) {
          run.OpenChildren.erase(cell);
        } else if (auto it = run.OpenChildren.find(cell); it != run.OpenChildren.end()) {
          it->second.First = first;
          it->second.FirstIndex = firstIndex;
        }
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
    m = MapPrintRect(run, b, target, scaleX, scaleY);
    if (!FitsTarget(m, target, false)) {
      leftForLater = true;
    } else {
      if (state != psPreliminary && b.Right > b.Left && b.Bottom > b.Top)
        DrawLeaf(run, cell, b, canvas, target, scaleX, scaleY);
      const bool cutAtRight = run.PrintMovePageHorizontal && !(m.Right >= target.Left && m.Right <= target.Right);
      cell->SetIsPrinted(cutAtRight ? 1 : 2);
      cell->SetPageNum(cell->Owner()->PrintPageIndex());
      ++run.PrintedCount;
      resultHeight = std::max(resultHeight, m.Bottom);
    }
  }
  if (leftForLater) {
    if (m.Bottom > target.Bottom && run.NextPageTop > cell->Top()) run.NextPageTop = cell->Top();
    cell->SetIsPrinted(0);
  }
  if (cell->HasOutLine(olPageBreaker) && cell->IsPrinted() != 0) {
    run.PageBreakPending = true;
    run.NextPageTop = cell->Bottom();
  }
}

void BeginPrint(TPrintRun& run, TCustomCellControl* control) {
  run.OpenChildren.clear();
  if (control->PrintLock() == 0) MarkPrinted(control->Root(), -1);
  if (control->PrintLock() < 255) control->SetPrintLock(static_cast<std::uint8_t>(control->PrintLock() + 1));
}

void EndPrint(TPrintRun& run, TCustomCellControl* control) {
  if (control->PrintLock() == 0) return;
  control->SetPrintLock(static_cast<std::uint8_t>(control->PrintLock() - 1));
  if (control->PrintLock() == 0) {
    MarkPrinted(control->Root(), 0);
    run.OpenChildren.clear();
  }
}

std::int32_t InitializePrint(TPrintRun& run, TCustomCellControl* control, bool ajust) {
  TUnitScale unit(run, control);
  control->SetClipDrawRect(kUnlimitedRect);
  run.PrintOriginY = 0;
  run.NextPageTop = 0;
  run.PrintAjustSize = ajust;
  run.PrintScrollPoint = TPoint(0, 0);
  TCell* body = BodyOf(control);
  ResetPrinted(run, body);
  run.NextPageTop = ClampInt64ToInt32(static_cast<std::int64_t>(body->Top()) + control->Root()->ScrollPoint().Y);
  return body->Width();
}

bool PrintControlToCanvas(TPrintRun& run, TCustomCellControl* control, TCanvas* canvas, const TRect& target,
                          std::int32_t& resultHeight, double scaleX, double scaleY, TPrintState state) {
  TUnitScale unit(run, control);
  control->HideEditor(true);
  if (!canvas) return false;
  TRoot* root = control->Root();
  run.PageBreakPending = false;
  control->SetClipDrawRect(kUnlimitedRect);
  // Every edge of the run, the root's bottom included, is read at the
  // run's own scroll point: the view's would move the next page's top by
  // wherever the person left the window.
  TScrollPointSwap swap(root, run.PrintScrollPoint);
  if (run.PrintOffsetX == 0) {
    run.PrintOriginY = run.NextPageTop;
    run.NextPageTop = root->Bottom();
  }
  // Further columns of a page row keep what the earlier columns found: the
  // next row must start at the least top left over in any column, or cells
  // of an earlier column would fall above it and never print.
  resultHeight = target.Top;
  run.PrintedCount = 0;
  TCell* body = BodyOf(control);
  FitToWidth(run, body->Width(), target, scaleX, scaleY);
  PrintCellToCanvas(run, body, canvas, resultHeight, target, scaleX, scaleY, false, state);
  run.PrintScrollPoint = root->ScrollPoint();
  return run.PrintedCount == 0 || body->IsPrinted() == 2;
}

bool BodyPrinted(TCustomCellControl* control) { return BodyOf(control)->IsPrinted() == 2; }

void PrintHeaderToCanvas(TPrintRun& run, TCustomCellControl* control, TCanvas* canvas, std::int32_t& resultHeight,
                         const TRect& target, double scaleX, double scaleY, bool header, TPrintState state) {
  if (!canvas) return;
  const UnicodeString& name = header ? control->HeaderCell() : control->FooterCell();
  if (name.empty()) return;
  TUnitScale unit(run, control);
  struct TRestore {
    TPrintRun& run;
    std::int32_t offsetX, originY;
    ~TRestore() {
      run.PrintOffsetX = offsetX;
      run.PrintOriginY = originY;
    }
  } restore{run, run.PrintOffsetX, run.PrintOriginY};
  run.PrintOffsetX = 0;
  TCell* cell = control->CellByName(name);
  cell->ForEach([](TCell* c) { c->SetPrepared(false); });
  TRoot* root = control->Root();
  resultHeight = target.Top;
  run.PrintOriginY = ClampInt64ToInt32(static_cast<std::int64_t>(cell->Top()) + root->ScrollPoint().Y);
  TScrollPointSwap swap(root, TPoint(0, 0));
  FitToWidth(run, cell->Width(), target, scaleX, scaleY);
  PrintCellToCanvas(run, cell, canvas, resultHeight, target, scaleX, scaleY, true, state);
}

void AjustSize(TCustomCellControl* control) {
  control->SetClipDrawRect(kUnlimitedRect);
  control->Root()->ForEach([](TCell* c) {
    if (c->IsLeaf()) c->AjustSize(false);
  });
}

}  // namespace tabrix
