// The status bar.

#include "platform/vcl/controls/ComCtrls.h"

#include <algorithm>

namespace tabrix {

namespace {

constexpr int kPanelGap = 2;  // face between two panels

}  // namespace

void TStatusPanel::SetText(const UnicodeString& text) {
  if (text == FText) return;
  FText = text;
  FBar->Invalidate();
}

// A negative width becomes 0; the bar repaints even when the width is unchanged.
void TStatusPanel::SetWidth(int width) {
  FWidth = std::max(width, 0);
  FBar->Invalidate();
}

// The collection owns each panel; the pointer returned holds until Clear.
TStatusPanel* TStatusPanels::Add() {
  FItems.push_back(std::make_unique<TStatusPanel>(FBar));
  FBar->Invalidate();
  return FItems.back().get();
}

// An index out of range gives null.
TStatusPanel* TStatusPanels::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)].get();
}

void TStatusPanels::Clear() {
  FItems.clear();
  FBar->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 19);
  SetAlign(TAlign::alBottom);
}

// Panels run from the left, each taking its width plus kPanelGap. The last one reaches the bar's
// right edge, and the others are clipped to it. Example: widths 50, 80, 40 on a 185-pixel bar put
// panel 1 at 52 to 132 and panel 2 at 134 to 185. An index out of range gives an empty rect.
TRect TStatusBar::PanelRect(int index) {
  if (index < 0 || index >= FPanels.Count()) return TRect();
  int x = 0;
  for (int i = 0; i < index; ++i) x += FPanels[i]->Width() + kPanelGap;
  const int right = index == FPanels.Count() - 1 ? Width() : std::min(x + FPanels[index]->Width(), Width());
  return TRect(std::min(x, Width()), kPanelGap, right, Height());
}

void TStatusBar::Paint() {
  const HDC dc = Canvas()->Handle();
  const RECT all = ClientRect();
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  // The grip is as wide as a vertical scroll bar and is drawn last, over the corner of the panels.
  const int grip = SizeGrip ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  auto panel = [&](RECT r, const UnicodeString& text, TAlignment alignment) {
    // The edge is drawn first and r shrunk inside it; the text then sits 2 pixels in from each
    // side and is cut with an ellipsis.
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
    UINT format = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (alignment == TAlignment::taCenter) format |= DT_CENTER;
    if (alignment == TAlignment::taRightJustify) format |= DT_RIGHT;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, format);
  };
  for (int i = 0; i < FPanels.Count(); ++i) {
    const TRect r = PanelRect(i);
    // Panels pushed past the right edge have no width and are skipped.
    if (r.Right <= r.Left) continue;
    panel(r, FPanels[i]->Text(), FPanels[i]->Alignment);
  }
  if (grip) {
    RECT g{Width() - grip, Height() - grip, Width(), Height()};
    DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

}  // namespace tabrix
