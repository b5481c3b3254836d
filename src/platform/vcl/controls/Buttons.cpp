// The speed button.

#include "platform/vcl/controls/Buttons.h"

#include <algorithm>

#include "platform/vcl/controls/ControlPaint.h"

namespace tabrix {

TSpeedButton::TSpeedButton(TComponent* owner)
    : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>()), FGlyphs(std::make_unique<TImageList>(nullptr)) {
  SetColor(clBtnFace);
  // The default size is 23 by 22 pixels.
  SetBounds(0, 0, 23, 22);
  ControlStyle &= ~csClickEvents;  // MouseUp decides about the click
}

TSpeedButton::~TSpeedButton() { BeginDestroy(); }

// The glyph is copied into the button's own bitmap, then the image list is rebuilt from it.
void TSpeedButton::SetGlyph(const TBitmap* glyph) {
  FGlyph->Assign(glyph);
  UpdateGlyphs();
}

// The list is rebuilt from scratch: an empty glyph leaves it empty, and Paint then draws the
// caption alone. The width is kept at 1 or more.
void TSpeedButton::UpdateGlyphs() {
  FGlyphs->Clear();
  if (!FGlyph->Empty()) {
    FGlyphs->SetSize(std::max(FGlyph->Width(), 1), FGlyph->Height());
    FGlyphs->AddMasked(FGlyph.get(), clDefault);
  }
  Invalidate();
}

// The checks run in order. Outside a group, value is forced to false. An unchanged value returns.
// A held button without AllowAllUp refuses to go up, so with GroupIndex 1 and the button down,
// SetDown(false) stops at the third check.
void TSpeedButton::SetDown(bool value) {
  if (GroupIndex == 0) value = false;
  if (value == FDown) return;
  if (FDown && !AllowAllUp) return;
  FDown = value;
  FState = value ? TButtonState::bsExclusive : TButtonState::bsUp;
  Invalidate();
  // Only going down releases the other buttons of the group.
  if (value) UpdateExclusive();
}

// Other buttons are released through their fields, not SetDown, so their AllowAllUp check cannot
// keep them down.
void TSpeedButton::UpdateExclusive() {
  if (GroupIndex == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (!other || other == this || other->GroupIndex != GroupIndex || !other->FDown) continue;
    other->FDown = false;
    other->FState = TButtonState::bsUp;
    other->Invalidate();
  }
}

void TSpeedButton::Click() { TControl::Click(); }

void TSpeedButton::Paint() {
  const HDC dc = Canvas()->Handle();
  RECT r = ClientRect();
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  const bool pushed = FState == TButtonState::bsDown || FState == TButtonState::bsExclusive;
  // BF_ADJUST shrinks r inside the edge, so the checker fills only the face within it.
  if (Flat) {
    if (pushed) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  } else {
    DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  // While the mouse is held on the button, the checker is not drawn.
  if (FState == TButtonState::bsExclusive && !FDragging) {
    // A held button of a group shows the checker of face and highlight.
    const HBRUSH checker = CreateCheckerBrush();
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r, checker);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    DeleteObject(checker);
  }
  // Glyph and caption side by side, centred together.
  const int offset = pushed ? 1 : 0;
  SelectObject(dc, Font()->Handle());
  const UnicodeString plain = StripHotkey(Caption());
  SIZE text{0, 0};
  if (!plain.empty()) {
    RECT calc{0, 0, 0, 0};
    DrawTextW(dc, plain.c_str(), static_cast<int>(plain.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    text = SIZE{calc.right, calc.bottom};
  }
  const bool hasGlyph = FGlyphs->Count() > 0;
  const int glyphWidth = hasGlyph ? FGlyphs->Width() : 0;
  // Example: a 16-pixel glyph, a 40-pixel caption and Spacing 4 give a total of 60; on a 100-pixel
  // button, x starts at 20, or 21 when pushed.
  const int total = glyphWidth + (hasGlyph && text.cx ? Spacing : 0) + text.cx;
  int x = (Width() - total) / 2 + offset;
  if (hasGlyph) {
    const int y = (Height() - FGlyphs->Height()) / 2 + offset;
    // One image: drawn greyed while disabled.
    FGlyphs->Draw(Canvas(), x, y, 0, TDrawingStyle::dsTransparent, TImageType::itImage, Enabled());
    x += glyphWidth + Spacing;
  }
  if (text.cx) {
    RECT t{x, offset, x + text.cx + 1, Height() + offset};
    DrawCaption(dc, Caption(), t, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ColorToRGB(Font()->Color()), Enabled());
  }
}

void TSpeedButton::WndProc(TMessage& m) {
  // The glyph and caption are drawn greyed while disabled, so a change of enabled state repaints.
  if (m.Msg == CM_ENABLEDCHANGED) {
    TGraphicControl::WndProc(m);
    Invalidate();
    return;
  }
  TGraphicControl::WndProc(m);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  // Only the left button starts a drag, and only while enabled; a held button keeps its exclusive
  // state.
  if (button != TMouseButton::mbLeft || !Enabled()) return;
  FDragging = true;
  if (!FDown) FState = TButtonState::bsDown;
  Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!FDragging) return;
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  // A held button stays exclusive wherever the mouse is; any other shows down inside and up
  // outside.
  const TButtonState state = inside ? (FDown ? TButtonState::bsExclusive : TButtonState::bsDown)
                                    : (FDown ? TButtonState::bsExclusive : TButtonState::bsUp);
  if (state != FState) {
    FState = state;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!FDragging || button != TMouseButton::mbLeft) return;
  FDragging = false;
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  // An ungrouped button pops up and clicks only if released inside.
  if (GroupIndex == 0) {
    FState = TButtonState::bsUp;
    Invalidate();
    if (inside) Click();
    return;
  }
  if (inside) {
    // SetDown may refuse to let the button up, so FState is set again from FDown afterwards; Click
    // fires either way.
    SetDown(!FDown);
    FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    Invalidate();
    Click();
  } else {
    FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    Invalidate();
  }
}

}  // namespace tabrix
