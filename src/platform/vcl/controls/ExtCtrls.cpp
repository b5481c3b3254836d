// Panels, radio groups and paint boxes.

#include "platform/vcl/controls/ExtCtrls.h"

#include <algorithm>

#include "platform/vcl/controls/ControlPaint.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Any value other than raised, including lowered, gives a sunken edge; bvNone never gets here
// because Paint checks for it first.
UINT BevelEdge(TBevelCut cut) { return cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER; }

}  // namespace

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  // This flag lets other controls be placed on the panel.
  ControlStyle |= csAcceptsControls;
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TPanel::Paint() {
  const HDC dc = Canvas()->Handle();
  RECT r = ClientRect();
  // The face brush is made and freed on every paint, so it always follows the current Color.
  const HBRUSH face = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(dc, &r, face);
  DeleteObject(face);
  // BF_ADJUST shrinks r past each edge drawn, so the inner bevel lies inside the outer one and the
  // caption is centred in what remains.
  if (BevelOuter != TBevelCut::bvNone) DrawEdge(dc, &r, BevelEdge(BevelOuter), BF_RECT | BF_ADJUST);
  if (BevelInner != TBevelCut::bvNone) DrawEdge(dc, &r, BevelEdge(BevelInner), BF_RECT | BF_ADJUST);
  if (Caption().empty()) return;
  SelectObject(dc, Font()->Handle());
  // DT_VCENTER works only with DT_SINGLELINE; left justification adds no flag.
  UINT format = DT_VCENTER | DT_SINGLELINE;
  if (Alignment == TAlignment::taCenter) format |= DT_CENTER;
  if (Alignment == TAlignment::taRightJustify) format |= DT_RIGHT;
  DrawCaption(dc, Caption(), r, format, ColorToRGB(Font()->Color()), Enabled());
}

// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomGroupBox(owner), FItems(std::make_unique<TStringList>()) {
  // Any change to Items rebuilds and relabels the buttons.
  FItems->OnChange = [this](TObject*) { UpdateButtons(); };
}

TRadioGroup::~TRadioGroup() {
  BeginDestroy();
  // The callback is cleared so that no change to the list during teardown reaches UpdateButtons.
  FItems->OnChange = nullptr;
}

TRadioButton* TRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= static_cast<int>(FButtons.size())) return nullptr;
  return FButtons[static_cast<std::size_t>(index)];
}

void TRadioGroup::SetItemIndex(int index) {
  // An index outside the range becomes -1; for example, 5 with three items unchecks every button.
  if (index < -1 || index >= FItems->Count()) index = -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  // While FUpdating is set, ButtonClick ignores clicks, so checking buttons from code does not
  // fire Click.
  FUpdating = true;
  if (index >= 0)
    FButtons[static_cast<std::size_t>(index)]->SetChecked(true);
  else
    for (TRadioButton* b : FButtons) b->SetChecked(false);
  FUpdating = false;
}

void TRadioGroup::SetBounds(int left, int top, int width, int height) {
  TCustomGroupBox::SetBounds(left, top, width, height);
  // The buttons are laid out again after every size change.
  ArrangeButtons();
}

void TRadioGroup::ButtonClick(TRadioButton* button) {
  // Clicks caused by this class's own updates are ignored, and so are clicks that leave the button
  // unchecked.
  if (FUpdating || !button->Checked()) return;
  const auto it = std::find(FButtons.begin(), FButtons.end(), button);
  if (it == FButtons.end()) return;
  FItemIndex = static_cast<int>(it - FButtons.begin());
  Click();
}

void TRadioGroup::UpdateButtons() {
  // One button per item; buttons beyond the items go.
  while (static_cast<int>(FButtons.size()) > FItems->Count()) {
    // Buttons are deleted directly; FButtons holds the only list of them.
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (static_cast<int>(FButtons.size()) < FItems->Count()) {
    // Each button has no owner but is parented to the group, and the lambda captures the button so
    // the handler knows which item was clicked.
    auto* b = new TRadioButton(nullptr);
    b->SetParent(this);
    b->OnClick = [this, b](TObject*) { ButtonClick(b); };
    FButtons.push_back(b);
  }
  FUpdating = true;
  for (int i = 0; i < FItems->Count(); ++i) {
    TRadioButton* b = FButtons[static_cast<std::size_t>(i)];
    b->SetCaption(FItems->Strings(i));
    b->SetChecked(i == FItemIndex);
  }
  FUpdating = false;
  // This runs after the check loop, so an index past a shortened list becomes -1; its button was
  // already gone, and no other button was checked for it.
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  // A memory DC compatible with the screen is used only to measure the font's height.
  const HDC dc = CreateCompatibleDC(HDC());
  const HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The buttons share the room below the caption evenly.
  const int count = static_cast<int>(FButtons.size());
  // The buttons are 10 pixels narrower than the group and start 8 pixels in.
  const int buttonWidth = Width() - 10;
  const int room = Height() - tm.tmHeight - 5;
  // Example: Height 100, tmHeight 16, 3 buttons gives room 79, button height 26 and remainder 1,
  // so topMargin is 17 and the buttons sit at 17, 43 and 69. A height of at least 1 holds even
  // when room is small or negative.
  const int buttonHeight = std::max(room / count, 1);
  const int topMargin = tm.tmHeight + 1 + (room % count) / 2;
  for (int i = 0; i < count; ++i)
    FButtons[static_cast<std::size_t>(i)]->SetBounds(8, i * buttonHeight + topMargin, buttonWidth, buttonHeight);
}

void TRadioGroup::WndProc(TMessage& m) {
  TCustomGroupBox::WndProc(m);
  // The base handler runs first, so the layout is measured with the new font.
  if (m.Msg == CM_FONTCHANGED || m.Msg == CM_PARENTFONTCHANGED) ArrangeButtons();
}

// ---------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  // Nothing is drawn when OnPaint is not set.
  if (OnPaint) OnPaint(this);
}

}  // namespace tabrix
