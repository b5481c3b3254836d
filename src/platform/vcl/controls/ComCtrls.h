#pragma once
// The status bar: a row of sunken panels at the bottom of a form, the last
// one taking what is left, with a size grip at the right.

#include <memory>
#include <vector>

#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix {

class TStatusBar;

class TStatusPanel {
 public:
  explicit TStatusPanel(TStatusBar* bar) : FBar(bar) {}
  const UnicodeString& Text() const { return FText; }
  void SetText(const UnicodeString& text);
  int Width() const { return FWidth; }
  void SetWidth(int width);
  TAlignment Alignment = TAlignment::taLeftJustify;

 private:
  TStatusBar* FBar;
  UnicodeString FText;
  int FWidth = 50;
};

class TStatusPanels {
 public:
  explicit TStatusPanels(TStatusBar* bar) : FBar(bar) {}
  TStatusPanel* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  // Null outside the range.
  TStatusPanel* Items(int index) const;
  TStatusPanel* operator[](int index) const { return Items(index); }
  void Clear();

 private:
  TStatusBar* FBar;
  std::vector<std::unique_ptr<TStatusPanel>> FItems;
};

class TStatusBar : public TCustomControl {
 public:
  explicit TStatusBar(TComponent* owner);
  UnicodeString ClassName() const override { return u"TStatusBar"; }
  TStatusPanels* Panels() { return &FPanels; }
  bool SizeGrip = true;
  // The rectangle of panel `index` in client coordinates (empty outside).
  TRect PanelRect(int index);

 protected:
  void Paint() override;

 private:
  TStatusPanels FPanels{this};
};

}  // namespace tabrix
