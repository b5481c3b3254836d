#pragma once
// TRoot: the top cell of a document, owned by its control.
//
// Unlike other cells it is placed by its own position and size in document
// units (and a scroll point in pixels), and it is the gateway of every
// notification to the control's CellNotify.

#include <cstdint>

#include "document/Cell.h"

namespace tabrix {

// The smallest width or height of a root, in document units.
constexpr std::int32_t kMinRootExtent = 17;
constexpr std::int32_t kDefaultRootWidth = 300;
constexpr std::int32_t kDefaultRootHeight = 200;

class TRoot : public TCell {
 public:
  // Raises "Primary Cell Must has a Owner" without an owner. The root is 300 x
  // 200 document units at (0, 0), split vertically, named "Root".
  explicit TRoot(TCustomCellControl* owner);
  // A root whose state the document reader fills in (no name, no defaults
  // beyond those of a cell). Raises without an owner too.
  struct ForLoading {};
  TRoot(TCustomCellControl* owner, ForLoading);
  ~TRoot() override;

  void SetHeight(std::int32_t value) override;
  void SetWidth(std::int32_t value) override;
  std::int32_t GetSelfWidth() override;
  std::int32_t GetSelfHeight() override;
  std::int32_t GetLeft() override;
  std::int32_t GetTop() override;
  std::int32_t GetRight() override;
  std::int32_t GetBottom() override;
  int Notify(TCell* sender, TCellNotifyCode code) override;
  void SetName(const UnicodeString& value) override;
  std::int32_t GetMinExtent(bool vertical) override;
  void Draw(bool workSpace) override;
  // A change of the root's font is no change of the layout (the root is
  // never auto-sized), but the cached handle must still go, or the root
  // would keep drawing with the old font.
  void FontEdited() override { FreeFontHandles(); }

  virtual void SetLeft(std::int32_t value);
  virtual void SetTop(std::int32_t value);
  // A screen rectangle to document position and size; one ncRootBounds.
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // True only while SetBounds reports its change (the user drags the
  // root's frame: the screen shows the split lines meanwhile).
  bool BoundsChanging() const { return FBoundsChanging; }
  TPoint ScrollPoint() const { return FScrollPoint; }
  // Set by the window side when it scrolls.
  void SetScrollPoint(const TPoint& value);
  // Document units, raw (the stream stores them).
  std::int32_t DocLeft() const { return FLeft; }
  std::int32_t DocTop() const { return FTop; }
  std::int32_t DocWidth() const { return FWidth; }
  std::int32_t DocHeight() const { return FHeight; }
  void SetDocBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  bool Destroying() const { return FDestroying; }

  // Children freed; text, format and formula emptied; no longer a data cell.
  void ClearContents();

 private:
  std::int32_t FLeft = 0;
  std::int32_t FTop = 0;
  std::int32_t FWidth = kDefaultRootWidth;
  std::int32_t FHeight = kDefaultRootHeight;
  bool FDestroying = false;
  bool FBoundsChanging = false;
  TPoint FScrollPoint;
};

}  // namespace tabrix
