/*
 * Implements the top cell of a document. Both constructors refuse a null owner before the base
 * cell is built. Position and size are kept in document units; the screen edges subtract the
 * scroll point and scale the extent by the owner's ScaleMul/ScaleDiv. The user-facing setters
 * clamp their input and report ncRootBounds, which Notify forwards to the owner's CellNotify
 * unless the root is being destroyed. The destructor clears the owner's pointers to the root,
 * frees the children and removes the root from the global container.
 */
#include "document/Root.h"

#include <algorithm>

#include "document/CustomCellControl.h"
#include "document/GlobalCellContainer.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

TCustomCellControl* RequireOwner(TCustomCellControl* owner) {
  // Runs inside the base-class initializer, so no part of the cell is built when it throws.
  if (!owner) throw Exception("Primary Cell Must has a Owner");
  return owner;
}

}  // namespace

TRoot::TRoot(TCustomCellControl* owner, ForLoading) : TCell(RequireOwner(owner), 0) {
  SetExtra(&TCellExtras::RefCount, 1);
  FVertical = true;
}

TRoot::TRoot(TCustomCellControl* owner) : TRoot(owner, ForLoading{}) {
  Brush()->SetColor(owner->Color());
  // The root's font copies the control's (FontEdited).
  Font()->Assign(owner->Font());
  SetName(u"Root");
}

TRoot::~TRoot() {
  if (FOwner) {
    // Clears the owner's stored pointers to this root so that the control does not keep a pointer
    // to a freed cell.
    if (FOwner->StoredSelectedCell() == this) FOwner->StoreSelectedCell(nullptr);
    if (FOwner->HandPointCell() == this) FOwner->SetHandPointCell(nullptr);
  }
  // Set before ClearChildren so that notifications raised while the children are freed stop in
  // Notify with 0.
  FDestroying = true;
  // Children are freed while the root is still a TRoot, so that their
  // reports stop here instead of reaching a control that is going away.
  ClearChildren();
  if (TGlobalCellContainer* container = GlobalCellContainer(false)) container->ExcludeRoot(this);
}

int TRoot::Notify(TCell* sender, TCellNotifyCode code) {
  if (FDestroying) return 0;
  TCell::Notify(sender, code);
  return FOwner ? FOwner->CellNotify(sender, code) : 0;
}

// Sums saturate: the position and size come from documents.
std::int32_t TRoot::GetLeft() { return ClampInt64ToInt32(static_cast<std::int64_t>(FLeft) - FScrollPoint.X); }
std::int32_t TRoot::GetTop() { return ClampInt64ToInt32(static_cast<std::int64_t>(FTop) - FScrollPoint.Y); }

std::int32_t TRoot::GetRight() {
  // Only the width is scaled, not the left edge: with width 300, ScaleMul 2 and ScaleDiv 1, the
  // right edge lies 600 past GetLeft.
  return ClampInt64ToInt32(static_cast<std::int64_t>(GetLeft()) +
                           MulDiv(FWidth, FOwner->ScaleMul(), FOwner->ScaleDiv()));
}
std::int32_t TRoot::GetBottom() {
  return ClampInt64ToInt32(static_cast<std::int64_t>(GetTop()) +
                           MulDiv(FHeight, FOwner->ScaleMul(), FOwner->ScaleDiv()));
}

// A root that is not vertical swaps its own width and height.
std::int32_t TRoot::GetSelfWidth() { return Vertical() ? Width() : Height(); }
std::int32_t TRoot::GetSelfHeight() { return Vertical() ? Height() : Width(); }

std::int32_t TRoot::GetMinExtent(bool vertical) { return std::max(TCell::GetMinExtent(vertical), kMinRootExtent); }

void TRoot::SetHeight(std::int32_t value) {
  // Values below the minimum are raised to it; kMinRootExtent puts that minimum at 17 or more.
  FHeight = std::max(value, GetMinExtent(true));
  GeometryChanged();
  Notify(this, ncRootBounds);
}

void TRoot::SetWidth(std::int32_t value) {
  FWidth = std::max(value, GetMinExtent(false));
  GeometryChanged();
  Notify(this, ncRootBounds);
}

void TRoot::SetLeft(std::int32_t value) {
  // Negative positions clamp to 0.
  FLeft = std::max(0, value);
  GeometryChanged();
  Notify(this, ncRootBounds);
}

void TRoot::SetTop(std::int32_t value) {
  FTop = std::max(0, value);
  GeometryChanged();
  Notify(this, ncRootBounds);
}

void TRoot::SetBounds(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  const std::int32_t mul = FOwner->ScaleMul(), div = FOwner->ScaleDiv();
  // Converts screen to document units by the inverse of the scale: with ScaleMul 2 and ScaleDiv 1,
  // a left of 100 becomes 50.
  FLeft = MulDiv(std::max(0, left), div, mul);
  FTop = MulDiv(std::max(0, top), div, mul);
  // The width is the scaled right edge minus the document left; a right edge lying left of the
  // left edge still yields the minimum extent.
  FWidth = std::max(ClampInt64ToInt32(static_cast<std::int64_t>(MulDiv(right, div, mul)) - FLeft), GetMinExtent(false));
  FHeight = std::max(ClampInt64ToInt32(static_cast<std::int64_t>(MulDiv(bottom, div, mul)) - FTop), GetMinExtent(true));
  GeometryChanged();
  FBoundsChanging = true;
  // The guard resets the flag even if Notify throws.
  TOnExit changed([this] { FBoundsChanging = false; });
  Notify(this, ncRootBounds);
}

// Stores the raw values without clamping or notifying, unlike the other setters.
void TRoot::SetDocBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  GeometryChanged();
}

void TRoot::SetScrollPoint(const TPoint& value) {
  // An unchanged point skips GeometryChanged.
  if (value == FScrollPoint) return;
  FScrollPoint = value;
  GeometryChanged();
}

void TRoot::SetName(const UnicodeString& value) {
  UnicodeString name = SanitizeCellName(value);
  // Registers the root in the global container, when one exists, under the sanitized name before
  // the cell takes that name.
  if (TGlobalCellContainer* container = GlobalCellContainer(false)) container->RegisterRoot(name, this);
  TCell::SetName(name);
}

void TRoot::ClearContents() {
  ClearChildren();
  FText.clear();
  SetExtra(&TCellExtras::Format, UnicodeString());
  SetExtra(&TCellExtras::Formula, UnicodeString());
  // Through the setter: a data root also gives up its cluster.
  SetBrowseType(btNone);
}

void TRoot::Draw(bool workSpace) {
  if (FOwner) FOwner->View()->InvalidateCell(this, workSpace);
}

}  // namespace tabrix
