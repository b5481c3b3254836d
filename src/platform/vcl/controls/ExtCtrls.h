#pragma once
// Panels, radio groups and paint boxes.

#include <memory>
#include <vector>

#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A raised (or lowered) face holding other controls, with an optional
// caption in its middle.
class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* owner);
  UnicodeString ClassName() const override { return u"TPanel"; }
  TBevelCut BevelOuter = TBevelCut::bvRaised;
  TBevelCut BevelInner = TBevelCut::bvNone;
  TAlignment Alignment = TAlignment::taCenter;

 protected:
  void Paint() override;
};

// A group box of radio buttons made from Items, one below the other; ItemIndex is the
// checked one (-1: none). The arrow keys move the check among the items;
// OnClick fires when the check moves.
class TRadioGroup : public TCustomGroupBox {
 public:
  explicit TRadioGroup(TComponent* owner);
  ~TRadioGroup() override;
  UnicodeString ClassName() const override { return u"TRadioGroup"; }

  TStrings* Items() { return FItems.get(); }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  // The radio button of an item (null outside the range).
  TRadioButton* Buttons(int index) const;
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void WndProc(TMessage& message) override;

 private:
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClick(TRadioButton* button);
  std::unique_ptr<TStringList> FItems;
  std::vector<TRadioButton*> FButtons;  // children of this group, freed with it
  int FItemIndex = -1;
  bool FUpdating = false;
};

// A control without a window on which OnPaint draws through Canvas.
class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* owner);
  UnicodeString ClassName() const override { return u"TPaintBox"; }
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

}  // namespace tabrix
