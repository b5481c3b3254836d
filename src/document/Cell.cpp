#include "document/Cell.h"

#include <algorithm>
#include <utility>

#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/KeptAggregates.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/SlotPool.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// ---- Creation and destruction

namespace {

// The values a new cell starts with, shared by every cell that has not
// changed them. Never changed themselves: a cell copies them first.
const TSharedValue<TFont>& DefaultCellFont() {
  static const TSharedValue<TFont> font = TSharedValue<TFont>::Make();
  return font;
}

const TSharedValue<TBrush>& DefaultCellBrush() {
  static const TSharedValue<TBrush> brush = TSharedValue<TBrush>::Make();
  return brush;
}

// Everything TFont::Assign copies. Cell fonts all keep the screen's
// resolution, so Assign between them copies the height unchanged.
bool SameFont(const TFont& a, const TFont& b) {
  return a.Name() == b.Name() && a.Height() == b.Height() && a.PixelsPerInch() == b.PixelsPerInch() &&
         a.Style() == b.Style() && a.Color() == b.Color() && a.Charset() == b.Charset() && a.Pitch() == b.Pitch() &&
         a.Orientation() == b.Orientation() && a.Quality() == b.Quality();
}

// Points `slot` at a font value other cells share. It runs no cell's
// handler from now on: the cell that had it alone may still have set its
// own, and whoever changes the value next copies it and sets theirs.
void ShareFont(TSharedValue<TFont>& slot, const TSharedValue<TFont>& font) {
  slot = font;
  slot->OnChange = nullptr;
}

bool SameBrush(const TBrush& a, const TBrush& b) {
  return a.Color() == b.Color() && a.Style() == b.Style() && a.Bitmap() == b.Bitmap();
}

TSlotPool& CellPool() {
  // Never destroyed: cells still alive when the statics go (those of a
  // control kept in a static) give their slots back afterwards.
  static TSlotPool* const pool = new TSlotPool(sizeof(TCell));
  return *pool;
}

}  // namespace

void* TCell::operator new(std::size_t size) {
  return size == sizeof(TCell) ? CellPool().Allocate() : ::operator new(size);
}

void TCell::operator delete(void* cell, std::size_t size) noexcept {
  if (size == sizeof(TCell))
    CellPool().Free(cell);
  else
    ::operator delete(cell);
}

TCell::TCell(TCustomCellControl* owner, std::int32_t offset)
    : FOwner(owner), FOffset(offset), FBrush(DefaultCellBrush()), FFont(DefaultCellFont()) {
  FBorders.SetAll(psSolid, 1, 0);
}

TCell::~TCell() {
  // Children go first; each still names this cell as its parent while it is
  // freed, so its reports climb through here.
  ClearChildren();
  if (FOwner) FOwner->UpdateCellName(this, UnicodeString());
  Notify(this, ncDestroyed);
  // Whatever the notification reached (a locked or detached cell reports
  // nothing), the control must not keep a link to a freed cell.
  if (FOwner) FOwner->ForgetCell(this);
  FreeFontHandles();
  ClearRichInfo();
  // Only a font of the cell's own carries its handler.
  if (FFont && FFont.use_count() == 1) FFont->OnChange = nullptr;
  if (FExtras && FExtras->PickList) FExtras->PickList->OnChange = nullptr;
}

TCell::TCellExtras& TCell::Extras() {
  if (!FExtras) FExtras = std::make_unique<TCellExtras>();
  return *FExtras;
}

const TCell::TCellExtras& TCell::NoExtras() {
  static const TCellExtras none;
  return none;
}

TCanvas* TCell::OwnerCanvas() const { return FOwner ? FOwner->Canvas() : nullptr; }

void TCell::TakePicture(std::unique_ptr<TGraphic> picture) {
  if (picture || FExtras) Extras().Picture = std::move(picture);
}

const UnicodeString& TCell::DrawText() const {
  static const UnicodeString none;
  return FDrawText ? *FDrawText : none;
}

void TCell::SetDrawText(const UnicodeString& value) {
  if (FDrawText)
    *FDrawText = value;
  else if (!value.empty())
    FDrawText = std::make_unique<UnicodeString>(value);
}

std::unique_ptr<TCell> TCell::NewChild(TCell* parent, std::int32_t offset) {
  auto child = std::make_unique<TCell>(parent->FOwner, offset);
  child->FParent = parent;
  child->ShareLookOf(parent);
  child->FVertAlignment = parent->FVertAlignment;
  child->FHorzAlignment = parent->FHorzAlignment;
  child->FOutLines = parent->FOutLines;
  child->FOutType = parent->FOutType;
  child->FBorders.Info = parent->FBorders.Info;
  child->FVertical = !parent->FVertical;
  return child;
}

TFont* TCell::Font() {
  if (FFont.use_count() > 1) {
    auto own = TSharedValue<TFont>::Make();
    own->Assign(FFont.get());
    FFont = std::move(own);
  }
  // Set on every call: a font shared earlier and left to this cell alone
  // still carries no handler.
  FFont->OnChange = [this](TObject*) { FontEdited(); };
  return FFont.get();
}

TBrush* TCell::Brush() {
  if (FBrush.use_count() > 1) {
    auto own = TSharedValue<TBrush>::Make();
    own->Assign(FBrush.get());
    FBrush = std::move(own);
  }
  return FBrush.get();
}

void TCell::ShareLookOf(const TCell* source) {
  if (FFont != source->FFont) ShareFont(FFont, source->FFont);
  FBrush = source->FBrush;
  FreeFontHandles();
}

void TCell::ShareEqualLookOf(const TCell* other) {
  if (!other) return;
  if (FFont != other->FFont && SameFont(*FFont, *other->FFont)) ShareFont(FFont, other->FFont);
  if (FBrush != other->FBrush && SameBrush(*FBrush, *other->FBrush)) FBrush = other->FBrush;
}

void TCell::AdoptFont(const TFont& font, const TCell* alike) {
  if (!SameFont(*FFont, font)) {
    if (alike && SameFont(*alike->FFont, font)) {
      ShareFont(FFont, alike->FFont);
    } else {
      FFont = TSharedValue<TFont>::Make();
      FFont->Assign(&font);
    }
  }
  FreeFontHandles();
}

void TCell::AdoptBrush(const TBrush& brush) {
  if (SameBrush(*FBrush, brush)) return;
  FBrush = TSharedValue<TBrush>::Make();
  FBrush->Assign(&brush);
}

void TCell::FreeFontHandles() {
  if (FFontHandle) ReleaseFontHandle(FFontHandle);
  FFontHandle = HFONT();
  if (FExtras && FExtras->HandPointFont) {
    ReleaseFontHandle(FExtras->HandPointFont);
    FExtras->HandPointFont = HFONT();
  }
}

void TCell::SelectFont() {
  TCanvas* canvas = OwnerCanvas();
  if (!canvas) return;
  HDC dc = canvas->Handle();
  if (!FFontHandle) {
    const std::int32_t mul = FOwner ? FOwner->ScaleMul() : 1;
    const std::int32_t div = FOwner ? FOwner->ScaleDiv() : 1;
    FFontHandle = GetFontHandle(*FFont, dc, OutLinesToOrientation(FOutLines), mul, div);
  }
  SelectObject(dc, FFontHandle);
}

// Runs read from a document before their fonts were made (FRichInfoLoaded)
// hold no font-cache references yet, so only made runs give fonts back.
void TCell::FreeRichRuns() {
  if (FExtras) {
    if (FExtras->DrawRuns == FExtras->RichRuns) FExtras->DrawRuns = nullptr;
    FreeRichInfo(FExtras->RichRuns, !FRichInfoLoaded);
  }
  FRichInfoLoaded = false;
}

void TCell::FreeTextRuns() {
  if (!FExtras) return;
  if (FExtras->DrawRuns == FExtras->TextRuns) FExtras->DrawRuns = nullptr;
  FreeRichInfo(FExtras->TextRuns, true);
}

void TCell::ClearRichInfo() {
  FreeRichRuns();
  FreeTextRuns();
}

void TCell::SetRichInfo(TRichInfo* runs) {
  FreeRichRuns();
  SetExtra(&TCellExtras::RichRuns, runs);
}

void TCell::SetTextInfo(TRichInfo* runs) {
  FreeTextRuns();
  SetExtra(&TCellExtras::TextRuns, runs);
}

void TCell::RotateRuns() {
  if (!FRichInfoLoaded && FExtras) RotateRichInfo(FExtras->RichRuns, OutLinesToOrientation(FOutLines));
}

[[noreturn]] void TCell::RaiseDataCluster() {
  throw Exception(U("Невозможно изменить структуру ячейки, так как она входит в кластер данных"));
}

// ---- Links

TCell* TCell::LastCell() const {
  TCell* c = FChilds.get();
  if (!c) return nullptr;
  while (c->FNext) c = c->FNext.get();
  return c;
}

TRoot* TCell::RootCell() {
  for (TCell* c = this; c; c = c->FParent)
    if (auto* root = dynamic_cast<TRoot*>(c)) return root;
  return nullptr;
}

TCell* TCell::FirstLeaf() {
  TCell* c = this;
  while (c->FChilds) c = c->FChilds.get();
  return c;
}

TCell* TCell::LastChildLeaf() {
  TCell* last = LastCell();
  return last ? last->FirstLeaf() : this;
}

bool TCell::Contains(const TCell* cell) const {
  for (const TCell* c = cell; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

std::int32_t TCell::CellCount() const {
  std::int32_t n = 0;
  for (TCell* c = FChilds.get(); c; c = c->FNext.get()) ++n;
  return n;
}

void TCell::OrderChanged() {
  if (!FOwner) return;
  FOwner->ChildIndex().Clear();
  FOwner->ForgetGeometry();
}

void TCell::GeometryChanged() {
  if (FOwner) FOwner->ForgetGeometry();
}

void TCell::SetSelfOffset(std::int32_t value) {
  FOffset = value;
  OrderChanged();
}

void TCell::SetRawRecordSize(std::int32_t value) {
  SetExtra(&TCellExtras::RecordSize, value);
  GeometryChanged();
}

void TCell::SetRawBrowseType(TBrowseType value) {
  FBrowseType = value;
  GeometryChanged();
}

void TCell::SetVertical(bool value) {
  FVertical = value;
  GeometryChanged();
}

void TCell::SetDrawRecord(std::int32_t value) {
  if (value == FDrawRecord) return;
  FDrawRecord = value;
  GeometryChanged();
}

TCell* TCell::LinkChild(std::unique_ptr<TCell> child, TCell* after) {
  TCell* raw = child.get();
  raw->FParent = this;
  if (!after) {
    raw->FPrev = nullptr;
    raw->FNext = std::move(FChilds);
    if (raw->FNext) raw->FNext->FPrev = raw;
    FChilds = std::move(child);
  } else {
    raw->FPrev = after;
    raw->FNext = std::move(after->FNext);
    if (raw->FNext) raw->FNext->FPrev = raw;
    after->FNext = std::move(child);
  }
  OrderChanged();
  return raw;
}

std::unique_ptr<TCell> TCell::UnlinkChild(TCell* child) {
  std::unique_ptr<TCell> owned;
  if (child->FPrev) {
    owned = std::move(child->FPrev->FNext);
    child->FPrev->FNext = std::move(child->FNext);
    if (child->FPrev->FNext) child->FPrev->FNext->FPrev = child->FPrev;
  } else {
    owned = std::move(FChilds);
    FChilds = std::move(child->FNext);
    if (FChilds) FChilds->FPrev = nullptr;
  }
  child->FPrev = nullptr;
  OrderChanged();
  if (FOwner && FOwner->AddedChild() == child) FOwner->SetAddedChild(nullptr);
  return owned;
}

void TCell::FreeUnlinked(std::unique_ptr<TCell> child) { child.reset(); }

void TCell::ClearChildren() {
  if (!FChilds) return;
  Notify(this, ncBeginUpdate);
  // Leaves are freed first, deepest first, each while its parent is still
  // in place (so its report climbs to the control); walking instead of
  // recursing keeps the stack flat however deep or wide the subtree is.
  TCell* c = this;
  for (;;) {
    while (c->FChilds) c = c->FChilds.get();
    if (c == this) break;
    TCell* parent = c->FParent;
    FreeUnlinked(parent->UnlinkChild(c));
    c = parent;
  }
  Notify(this, ncEndUpdate);
}

// ---- Geometry

std::int32_t TCell::ScaledOffset() const {
  if (!FOwner) return FOffset;
  return MulDiv(FOffset, FOwner->ScaleMul(), FOwner->ScaleDiv());
}

// Geometry sums run in 64 bits and saturate: offsets and record sizes come
// from documents, and no value of a damaged one may overflow.
namespace {
std::int32_t Sum(std::int64_t value) { return ClampInt64ToInt32(value); }
}  // namespace

const TRect& TCell::Edges() {
  if (!FOwner) return FEdges = WorkOutEdges();
  const std::uint64_t stamp = FOwner->GeometryStamp();
  if (FEdgesStamp == stamp) return FEdges;
  FEdges = WorkOutEdges();
  FEdgesStamp = stamp;
  FOwner->CountEdgesWorkedOut(4);
  return FEdges;
}

// The leading edges follow the parent's (on its draw record's slot) and
// the offset; the trailing ones the cell's extents, which the parent's
// extents and the next sibling's offset give.
TRect TCell::WorkOutEdges() {
  std::int64_t x = 0, y = 0;
  if (FParent) {
    x = FParent->Left();
    y = FParent->Top();
    const std::int64_t slot = static_cast<std::int64_t>(FParent->FDrawRecord) * FParent->RecordSize();
    if (FParent->FBrowseType == btRight) x += slot;
    if (FParent->FBrowseType == btDown) y += slot;
    (Horizontal() ? x : y) += ScaledOffset();
  }
  const std::int32_t left = Sum(x), top = Sum(y);
  if (Vertical())
    return TRect(left, top, Sum(static_cast<std::int64_t>(left) + SelfWidth()),
                 Sum(static_cast<std::int64_t>(top) + SelfHeight() - 1));
  return TRect(left, top, Sum(static_cast<std::int64_t>(left) + SelfHeight() - 1),
               Sum(static_cast<std::int64_t>(top) + SelfWidth()));
}

std::int32_t TCell::GetLeft() { return Edges().Left; }
std::int32_t TCell::GetTop() { return Edges().Top; }
std::int32_t TCell::GetRight() { return Edges().Right; }
std::int32_t TCell::GetBottom() { return Edges().Bottom; }

std::int32_t TCell::GetSelfWidth() {
  if (!FParent) return 0;
  if (Vertical()) return FParent->FBrowseType == btRight ? FParent->RecordSize() : FParent->Width();
  return FParent->FBrowseType == btDown ? FParent->RecordSize() : FParent->Height();
}

std::int32_t TCell::GetSelfHeight() {
  if (!FParent) return 0;
  if (FNext) return Sum(static_cast<std::int64_t>(FNext->ScaledOffset()) - ScaledOffset() + 1);
  std::int32_t along;
  if (Vertical())
    along = FParent->FBrowseType == btDown ? FParent->RecordSize() : FParent->Height();
  else
    along = FParent->FBrowseType == btRight ? FParent->RecordSize() : FParent->Width();
  return Sum(static_cast<std::int64_t>(along) - ScaledOffset() + 1);
}

std::int32_t TCell::SplitExtent() {
  if (FVertical) return FBrowseType == btDown ? RecordSize() : Height();
  return FBrowseType == btRight ? RecordSize() : Width();
}

std::int32_t TCell::GetMinExtent(bool vertical) {
  if (!FChilds) {
    if (!FOutLines.Contains(olAutoSize)) return 0;
    if (!vertical) return MinCellSize;
    if (FLockCount != 0) return 0;
    return std::max(MinCellSize, AddBorderHeight(TextSize().cy));
  }
  if (FVertical != vertical) {
    std::int32_t best = 0;
    for (TCell* c = FChilds.get(); c; c = c->FNext.get()) best = std::max(best, c->GetMinExtent(vertical));
    return best;
  }
  TCell* last = LastCell();
  return Sum(static_cast<std::int64_t>(last->FOffset) + last->GetMinExtent(vertical));
}

TSize TCell::TextSize() {
  if (!FOwner) return TSize(3, 3);
  const TRect r = AdjustRect(InnerRect(), 2, 2, 0, 0);
  TSize s = FOwner->MeasureCellText(this, r);
  return TSize(Sum(static_cast<std::int64_t>(s.cx) + 3), Sum(static_cast<std::int64_t>(s.cy) + 3));
}

std::int32_t TCell::AddBorderHeight(std::int32_t h) const {
  std::int64_t result = h;
  if (FOutLines.Contains(olTop)) result += BorderTextInset(2, FBorders.Info[2].Width);
  if (FOutLines.Contains(olBottom)) result -= BorderTextInset(3, FBorders.Info[3].Width);
  return Sum(result);
}

TRect TCell::InnerRect(const TRect& bounds) const {
  auto inset = [this](TCellOutLine side, int index) {
    return FOutLines.Contains(side) ? BorderTextInset(index, FBorders.Info[static_cast<std::size_t>(index)].Width) : 0;
  };
  return AdjustRect(bounds, inset(olLeft, 0), inset(olTop, 2), inset(olRight, 1), inset(olBottom, 3));
}

void TCell::ParentTakesHeight(std::int32_t value) {
  if (!FParent) return;
  if (FParent->FBrowseType == btDown) {
    if (FParent->FChilds) value = std::max(value, FParent->GetMinExtent(true));
    FParent->SetRawRecordSize(value);
  } else {
    FParent->SetHeight(value);
  }
}

void TCell::ParentTakesWidth(std::int32_t value) {
  if (!FParent) return;
  if (FParent->FBrowseType == btRight) {
    if (FParent->FChilds) value = std::max(value, FParent->GetMinExtent(false));
    FParent->SetRawRecordSize(value);
  } else {
    FParent->SetWidth(value);
  }
}

void TCell::SetHeight(std::int32_t value) {
  if (DataParent() && DataParent()->FBrowseType == btDown) return;
  const std::int32_t h = std::max(GetMinExtent(true), value);
  if (!FParent) return;
  if (Vertical()) {
    // A sibling's height depends on its own offset and the next one's only:
    // each is read before either moves, and the kept edges are forgotten
    // once all have moved.
    std::int64_t e = static_cast<std::int64_t>(FOffset) + h;
    for (TCell* s = FNext.get(); s; s = s->FNext.get()) {
      const std::int32_t old = s->Height();
      s->FOffset = Sum(e);
      e += old;
    }
    OrderChanged();
    ParentTakesHeight(Sum(e));
  } else {
    ParentTakesHeight(h);
  }
}

void TCell::SetWidth(std::int32_t value) {
  if (DataParent() && DataParent()->FBrowseType == btRight) return;
  std::int32_t w = std::max(GetMinExtent(false), value);
  if (!FParent) return;
  if (Vertical()) {
    ParentTakesWidth(w);
    return;
  }
  // Each later cell of the row moves by the change and keeps its width (its
  // own SetWidth with its previous width); a loop instead of that chain of
  // calls, so that a long row cannot exhaust the stack. As in SetHeight,
  // each width is read before the cell or the next one moves.
  TCell* cell = this;
  while (cell->FNext) {
    TCell* next = cell->FNext.get();
    const std::int32_t old = next->Width();
    next->FOffset = Sum(static_cast<std::int64_t>(cell->FOffset) + w);
    if (next->DataParent() && next->DataParent()->FBrowseType == btRight) {
      OrderChanged();
      return;
    }
    w = std::max(next->GetMinExtent(false), old);
    cell = next;
  }
  OrderChanged();
  cell->ParentTakesWidth(Sum(static_cast<std::int64_t>(cell->FOffset) + w));
}

void TCell::SetOffset(std::int32_t value) {
  std::int32_t lower = 0;
  std::int32_t upper = 0;
  if (FPrev) {
    const bool dir = Vertical();
    lower = Sum(static_cast<std::int64_t>(FPrev->FOffset) + (FPrev->FChilds ? FPrev->GetMinExtent(dir) : 0));
    const std::int32_t own = FChilds ? GetMinExtent(dir) : 0;
    upper = Sum(static_cast<std::int64_t>(FNext ? FNext->FOffset : (FParent ? FParent->Extension() : 0)) - own);
  }
  SetSelfOffset(std::max(lower, std::min(value, upper)));
  Notify(this, ncChanged);
}

void TCell::SetOrientation(TCellOrientation value) {
  SetVertical(value == coVertical);
  Notify(this, ncChanged);
}

bool TCell::SizeToPoint(std::int32_t x, std::int32_t y) {
  if (!FParent || !FOwner) return false;
  const bool dir = Vertical();
  const std::int32_t d =
      Sum(dir ? static_cast<std::int64_t>(y) - FParent->Top() : static_cast<std::int64_t>(x) - FParent->Left());
  const std::int32_t lower =
      FPrev ? Sum(static_cast<std::int64_t>(FPrev->FOffset) + FPrev->GetMinExtent(dir)) : MinCellSize;
  const std::int32_t upper =
      Sum(static_cast<std::int64_t>(FNext ? FNext->FOffset : FParent->SplitExtent()) - GetMinExtent(dir));
  if (d < lower || d > upper || d == FOffset) return false;
  SetSelfOffset(MulDiv(d, FOwner->ScaleDiv(), FOwner->ScaleMul()));
  // The cells of a linked table with the same Tab follow the dragged edge.
  ApplyOffsetLink();
  return true;
}

// ---- Walks and lookups

namespace {

// The next cell of a pre-order walk of `top`'s subtree after `c`, reading
// the links only now (after the callback on `c` has run).
TCell* NextInPreOrder(TCell* c, TCell* top) {
  if (c->Children()) return c->Children();
  while (c && c != top) {
    if (c->NextCell()) return c->NextCell();
    c = c->Parent();
  }
  return nullptr;
}

}  // namespace

void TCell::ForEach(TCellProc proc, void* data) {
  ForEach([proc, data](TCell* c) { proc(c, data); });
}

void TCell::ForEach(const std::function<void(TCell*)>& proc) {
  for (TCell* c = this; c; c = NextInPreOrder(c, this)) {
    // A walk of a large document waits on memory for every cell: the next
    // sibling (visited after this cell's subtree) is fetched meanwhile.
    if (TCell* next = c->FNext.get()) __builtin_prefetch(next);
    proc(c);
  }
}

TCell* TCell::FindFirst(TCellFunc func, void* data) {
  return FindFirst([func, data](TCell* c) { return func(c, data); });
}

TCell* TCell::FindFirst(const std::function<bool(TCell*)>& func) {
  for (TCell* c = this; c; c = NextInPreOrder(c, this))
    if (func(c)) return c;
  return nullptr;
}

TCell* TCell::FindTabCell(const UnicodeString& tabName) {
  if (tabName.empty()) return nullptr;
  return FindFirst([&tabName](TCell* c) { return AnsiSameText(c->Tab(), tabName); });
}

TCell* TCell::CellByTab(const UnicodeString& tabName) {
  if (TCell* c = FindTabCell(tabName)) return c;
  throw Exception(Format(U("Ячейка с идентификатором \"%s\" не найдена"), {tabName}));
}

TCell* TCell::CellByIndex(std::int32_t index) {
  if (index >= 0) {
    std::int32_t i = 0;
    for (TCell* c = FChilds.get(); c; c = c->FNext.get(), ++i)
      if (i == index) return c;
  }
  throw Exception(Format(U("Ячейка с индексом \"%d\" не найдена"), {index}));
}

TCell* TCell::CellByList(const TChildBuf& list) {
  const std::int32_t n = list[0];
  if (n < 1 || n > kMaxChildPath) return nullptr;
  TCell* c = this;
  for (std::int32_t k = 1; k <= n && c; ++k) {
    const std::int32_t pos = list[static_cast<std::size_t>(k)];
    if (pos < 0) return nullptr;
    TCell* child = c->FChilds.get();
    for (std::int32_t i = 0; child && i < pos; ++i) child = child->FNext.get();
    c = child;
  }
  return c;
}

TCell* TCell::CellByIndexes(std::span<const std::int32_t> indexes) {
  TCell* found = nullptr;
  if (!indexes.empty() && indexes.size() <= static_cast<std::size_t>(kMaxChildPath)) {
    TChildBuf buf{};
    buf[0] = static_cast<std::int32_t>(indexes.size());
    std::copy(indexes.begin(), indexes.end(), buf.begin() + 1);
    found = CellByList(buf);
  }
  if (found) return found;
  UnicodeString path = Name();
  for (std::int32_t i : indexes) {
    path.push_back(u'\\');
    path.append(IntToStr(i));
  }
  throw Exception(Format(U("Ячейка с индексами \"%s\" не найдена"), {path}));
}

bool PointInRect(const TPoint& point, const TRect& rect) {
  return point.X >= rect.Left && point.X <= rect.Right && point.Y >= rect.Top && point.Y <= rect.Bottom;
}

TRect AdjustRect(const TRect& rect, std::int32_t dl, std::int32_t dt, std::int32_t dr, std::int32_t db) {
  return TRect(Sum(static_cast<std::int64_t>(rect.Left) + dl), Sum(static_cast<std::int64_t>(rect.Top) + dt),
               Sum(static_cast<std::int64_t>(rect.Right) + dr), Sum(static_cast<std::int64_t>(rect.Bottom) + db));
}

bool PointNearLine(const TPoint& point, const TPoint& a, const TPoint& b) {
  constexpr std::int32_t kNear = 2;
  if (a.Y == b.Y) {
    const auto lo = std::min(a.X, b.X), hi = std::max(a.X, b.X);
    return point.X >= lo && point.X <= hi && std::abs(static_cast<std::int64_t>(point.Y) - a.Y) <= kNear;
  }
  if (a.X == b.X) {
    const auto lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
    return point.Y >= lo && point.Y <= hi && std::abs(static_cast<std::int64_t>(point.X) - a.X) <= kNear;
  }
  return false;
}

// The children that can hold the point, for the current draw record (the
// others lie wholly before or after it along the split).
TChildRange TCell::NearChildren(std::int32_t x, std::int32_t y) {
  if (!FOwner) return {FChilds.get(), nullptr};
  const std::int32_t along = FVertical ? y : x;
  return FOwner->ChildIndex().Along(this, along, along);
}

TCell* TCell::GetPointCell(std::int32_t x, std::int32_t y) {
  if (!PointInRect(TPoint(x, y), AdjustRect(Bounds(), -1, -1, 1, 1))) return nullptr;
  if (!FChilds) return this;
  const std::int32_t saved = FDrawRecord;
  const std::int32_t records = std::max(1, FRecordCount);
  TCell* hit = nullptr;
  for (std::int32_t r = 0; r < records && !hit; ++r) {
    SetDrawRecord(r);
    const TChildRange near = NearChildren(x, y);
    for (TCell* c = near.First; c != near.End && !hit; c = c->FNext.get()) hit = c->GetPointCell(x, y);
    if (hit && FBrowseType != btNone && r != CurrentRecord()) SetExtra(&TCellExtras::NewCurrentRecord, r);
  }
  SetDrawRecord(saved);
  return hit;
}

TCell* TCell::GetOffsetCell(std::int32_t x, std::int32_t y) {
  const std::int32_t left = Left(), top = Top(), right = Right(), bottom = Bottom();
  if (!PointInRect(TPoint(x, y), TRect(left, top, right, bottom))) return nullptr;
  const bool near = Vertical() ? PointNearLine(TPoint(x, y), TPoint(left, top), TPoint(right, top))
                               : PointNearLine(TPoint(x, y), TPoint(left, bottom), TPoint(left, top));
  if (near && FPrev) return this;
  const std::int32_t saved = FDrawRecord;
  const std::int32_t records = std::max(1, FRecordCount);
  TCell* hit = nullptr;
  for (std::int32_t r = 0; r < records && !hit; ++r) {
    SetDrawRecord(r);
    const TChildRange near = NearChildren(x, y);
    for (TCell* c = near.First; c != near.End && !hit; c = c->FNext.get()) hit = c->GetOffsetCell(x, y);
    if (hit && FBrowseType != btNone) SetExtra(&TCellExtras::SizingRecord, r);
  }
  SetDrawRecord(saved);
  return hit;
}

// ---- Notifications

int TCell::Notify(TCell* sender, TCellNotifyCode code) {
  // Every notice but a question, a move to another record or the
  // selection tells of a change, also where a lock stops it here.
  switch (code) {
    case ncIsFooter:
    case ncIsHeader:
    case ncSelect:
    case ncRecordChanged:
    case ncBeginUpdate:
    case ncEndUpdate: break;
    default: TKeptAggregate::DocumentChanged(); break;
  }
  if (FLockCount != 0) return 1;
  if (!FParent) return 0;
  if (FBrowseType != btNone && code == ncChanged) return FParent->Notify(this, ncChanged);
  return FParent->Notify(sender, code);
}

void TCell::Lock() {
  ForEach([](TCell* c) {
    if (c->FLockCount < 0xFFFF) ++c->FLockCount;
  });
}

void TCell::Unlock() {
  ForEach([](TCell* c) {
    if (c->FLockCount > 0) --c->FLockCount;
  });
}

void TCell::BeginUpdate() { Notify(this, ncBeginUpdate); }
void TCell::EndUpdate() { Notify(this, ncEndUpdate); }

void TCell::Draw(bool workSpace) {
  if (FOwner) FOwner->View()->InvalidateCell(this, workSpace);
}

// Repaints through the outermost enclosing data cell (its records repeat
// the cell), else through the parent (whose split lines touch the cell).
void TCell::ReDraw(bool workSpace) {
  TCell* outer = nullptr;
  for (TCell* p = FParent; p; p = p->FParent)
    if (p->FBrowseType != btNone) outer = p;
  if (!outer) outer = FParent ? FParent : this;
  outer->Draw(workSpace);
}

}  // namespace tabrix
