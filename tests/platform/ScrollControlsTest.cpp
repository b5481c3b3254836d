// Scroll bars, scroll boxes, paint boxes, the status bar and speed buttons,
// driven by mouse and keys.

#include <gtest/gtest.h>

#include "ControlsTestKit.h"
#include "platform/vcl/controls/Buttons.h"
#include "platform/vcl/controls/ComCtrls.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/ScrollControls.h"

namespace tabrix::test {
namespace {

using ScrollControls = ControlsForm;

class ScrollBarControl : public ControlsForm {
 protected:
  void SetUp() override {
    ControlsForm::SetUp();
    bar = Make<TScrollBar>(10, 10, 200, 17);
    bar->SetParams(0, 0, 100);
    bar->SmallChange = 1;
    bar->LargeChange = 10;
    bar->OnChange = [this](TObject*) { log.push_back("change " + std::to_string(bar->Position())); };
    bar->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
      codes.push_back(code);
      if (clampTo >= 0) pos = std::min(pos, clampTo);
    };
    ShowForm();
  }
  TScrollBar* bar = nullptr;
  std::vector<TScrollCode> codes;
  int clampTo = -1;
};

TEST_F(ScrollBarControl, ArrowsAndTrackStepAndRepeatWhileHeld) {
  ClickOn(bar, 195, 8);  // the right arrow
  ClickOn(bar, 150, 8);  // the track right of the thumb
  EXPECT_EQ(bar->Position(), 11);
  EXPECT_TRUE(bar->Focused());
  // Held on the left arrow: one step, then repeats after the first pause.
  const TPoint left = At(bar, 5, 8);
  user.Press(left.X, left.Y);
  EXPECT_EQ(bar->Position(), 10);
  user.Idle(400);
  user.Idle(50);
  user.Idle(50);
  user.Release(left.X, left.Y);
  EXPECT_EQ(bar->Position(), 7);
  EXPECT_EQ(codes.back(), TScrollCode::scEndScroll);
}

TEST_F(ScrollBarControl, KeysStepWhileFocused) {
  bar->SetFocus();
  user.Key(VK_RIGHT);
  user.Key(VK_NEXT);
  user.Key(VK_END);
  EXPECT_EQ(bar->Position(), 100);
  user.Key(VK_HOME);
  user.Key(VK_DOWN);  // not this bar's direction
  EXPECT_EQ(log, (std::vector<std::string>{"change 1", "change 11", "change 100", "change 0"}));
}

TEST_F(ScrollBarControl, TheThumbFollowsADragAndOnScrollMayChangeThePosition) {
  // The thumb starts at the left end, right of the arrow; half the room
  // left for it in the track is half the range.
  const int arrow = GetSystemMetrics(SM_CXHSCROLL), thumb = GetSystemMetrics(SM_CXHTHUMB);
  const TPoint grab = At(bar, arrow + 3, 8);
  user.Press(grab.X, grab.Y);
  user.MoveTo(grab.X + (200 - 2 * arrow - thumb) / 2, grab.Y);
  EXPECT_NEAR(bar->Position(), 50, 1);
  EXPECT_EQ(codes.back(), TScrollCode::scTrack);
  clampTo = 30;
  user.MoveTo(grab.X + 160, grab.Y);
  EXPECT_EQ(bar->Position(), 30);
  user.Release(grab.X + 160, grab.Y);
  EXPECT_EQ(bar->Position(), 30);
  EXPECT_EQ(codes[codes.size() - 2], TScrollCode::scPosition);
}

TEST_F(ScrollBarControl, PageSizeLimitsTheLastPositionAndParamsAreChecked) {
  bar->SetPageSize(20);
  bar->SetPosition(100);
  EXPECT_EQ(bar->Position(), 81);
  EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
  bar->SetKind(TScrollBarKind::sbVertical);
  EXPECT_EQ(bar->Width(), 17);
  EXPECT_EQ(bar->Height(), 200);
  Shoot(form->Handle(), "scroll-bar");
  // Classic look: the arrow buttons' raised faces, a checkered track.
  EXPECT_EQ(Pixel(bar, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(ScrollControls, ScrollBoxScrollsItsChildren) {
  auto* box = Make<TScrollBox>(10, 10, 200, 150);
  box->BorderSingle = false;
  auto* paint = Make<TPaintBox>(25, 25, 400, 300, box);
  int paints = 0;
  paint->OnPaint = [&](TObject*) {
    ++paints;
    paint->Canvas()->Brush()->SetColor(clWhite);
    paint->Canvas()->FillRect(TRect(0, 0, 400, 300));
    paint->Canvas()->Brush()->SetColor(clRed);
    paint->Canvas()->FillRect(TRect(100, 100, 110, 110));
  };
  std::vector<std::string> mouse;
  paint->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    mouse.push_back(std::to_string(x) + "," + std::to_string(y));
  };
  box->HorzScrollBar()->SetRange(450);
  box->VertScrollBar()->SetRange(350);
  ShowForm();
  EXPECT_GT(paints, 0);
  // Both bars show: the contents exceed the box both ways.
  EXPECT_TRUE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_HSCROLL);
  box->VertScrollBar()->SetPosition(60);
  box->HorzScrollBar()->SetPosition(40);
  EXPECT_EQ(paint->Top(), 25 - 60);
  EXPECT_EQ(paint->Left(), 25 - 40);
  EXPECT_EQ(Pixel(box, 25 - 40 + 105, 25 - 60 + 105), RGB(255, 0, 0));
  ClickOn(box, 25 - 40 + 105, 25 - 60 + 105);
  EXPECT_EQ(mouse, (std::vector<std::string>{"105,105"}));
  // Positions stop at the range less the client extent.
  box->VertScrollBar()->SetPosition(1000);
  RECT client;
  GetClientRect(box->Handle(), &client);
  EXPECT_EQ(box->VertScrollBar()->Position(), 350 - client.bottom);
  EXPECT_EQ(GetScrollPos(box->Handle(), SB_VERT), box->VertScrollBar()->Position());
  // The window's own bar scrolls it: a line down from the top.
  box->VertScrollBar()->SetPosition(0);
  SendMessageW(box->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(box->VertScrollBar()->Position(), 8);
  EXPECT_EQ(paint->Top(), 25 - 8);
  Shoot(form->Handle(), "scroll-box");
  // A short range hides the bar and scrolls back.
  box->VertScrollBar()->SetRange(50);
  EXPECT_FALSE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(paint->Top(), 25);
}

TEST_F(ScrollControls, StatusBarPanelsShareTheBar) {
  auto* bar = new TStatusBar(form.get());
  bar->SetParent(form.get());
  for (const char16_t* text : {u"Всего страниц:", u"3", u"Принтер:", u"PDF"}) {
    TStatusPanel* p = bar->Panels()->Add();
    p->SetText(text);
    p->SetWidth(80);
  }
  ShowForm();
  EXPECT_EQ(bar->Top(), 220 - 19);
  EXPECT_EQ(bar->Width(), 320);
  EXPECT_EQ(bar->PanelRect(1).Left, 82);
  EXPECT_EQ(bar->PanelRect(3).Right, 320);  // the last one takes the rest
  EXPECT_EQ(bar->Panels()->Items(4), nullptr);
  // Sunken panels: shadow on top, highlight at the bottom.
  EXPECT_EQ(Pixel(bar, 10, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(bar, 10, 18), GetSysColor(COLOR_BTNHIGHLIGHT));
  Shoot(form->Handle(), "status-bar");
}

TEST_F(ScrollControls, SpeedButtonsOfAGroupHoldOneDown) {
  TBitmap glyph(16, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph.Canvas()->Brush()->SetColor(clNavy);
  glyph.Canvas()->FillRect(TRect(4, 4, 12, 12));
  std::vector<TSpeedButton*> b;
  for (int i = 0; i < 3; ++i) {
    b.push_back(Make<TSpeedButton>(10 + 25 * i, 10, 23, 22));
    b.back()->GroupIndex = 1;
    b.back()->SetGlyph(&glyph);
    b.back()->OnClick = [this, i](TObject*) { log.push_back("click " + std::to_string(i)); };
  }
  auto* plain = Make<TSpeedButton>(100, 10, 23, 22);
  plain->SetGlyph(&glyph);
  plain->Flat = true;
  plain->OnClick = [this](TObject*) { log.push_back("plain"); };
  ShowForm();
  ClickOn(b[0], 5, 5);
  ClickOn(b[2], 5, 5);
  ClickOn(b[2], 5, 5);  // without AllowAllUp a held button stays down
  EXPECT_FALSE(b[0]->Down());
  EXPECT_TRUE(b[2]->Down());
  ClickOn(plain, 5, 5);
  EXPECT_FALSE(plain->Down());
  EXPECT_EQ(log, (std::vector<std::string>{"click 0", "click 2", "click 2", "plain"}));
  // The glyph is drawn transparent (its corner colour shows the face), and
  // a held button shows it moved by one pixel.
  EXPECT_EQ(Pixel(b[0], 11, 11), RGB(0, 0, 128));
  EXPECT_EQ(Pixel(b[0], 4, 4), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(b[2], 15, 15), RGB(0, 0, 128));
  EXPECT_NE(Pixel(b[0], 15, 15), RGB(0, 0, 128));
  // A press shows the button pushed; a release outside is no click.
  const TPoint p = At(plain, 5, 5);
  user.Press(p.X, p.Y);
  EXPECT_EQ(plain->State(), TButtonState::bsDown);
  user.MoveTo(p.X + 100, p.Y);
  EXPECT_EQ(plain->State(), TButtonState::bsUp);
  user.Release(p.X + 100, p.Y);
  EXPECT_EQ(log.size(), 4u);
  b[1]->SetEnabled(false);
  Shoot(form->Handle(), "speed-buttons");
}

}  // namespace
}  // namespace tabrix::test
