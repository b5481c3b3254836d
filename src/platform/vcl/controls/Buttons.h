#pragma once
// The speed button: a tool-bar button without a window, with a glyph and an
// optional caption. Buttons of one parent with the same non-zero GroupIndex
// work as a group: pressing one holds it down and lets the others up (with
// AllowAllUp, pressing the held one lets it up too). Flat buttons show no
// frame while up.

#include <memory>

#include "platform/vcl/controls/ImgList.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix {

enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;
  UnicodeString ClassName() const override { return u"TSpeedButton"; }

  bool Flat = false;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return FDown; }
  // Without a group a button cannot stay down; a held button of a group
  // without AllowAllUp stays down until another one is pressed.
  void SetDown(bool value);
  // The glyph, one image for every state; the colour of its bottom-left
  // pixel is transparent.
  TBitmap* Glyph() { return FGlyph.get(); }
  void SetGlyph(const TBitmap* glyph);
  int Spacing = 4;  // between glyph and caption
  TButtonState State() const { return FState; }
  void Click() override;

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void UpdateGlyphs();
  void UpdateExclusive();
  std::unique_ptr<TBitmap> FGlyph;
  std::unique_ptr<TImageList> FGlyphs;  // the glyph as one image
  bool FDown = false;
  bool FDragging = false;
  TButtonState FState = TButtonState::bsUp;
};

}  // namespace tabrix
