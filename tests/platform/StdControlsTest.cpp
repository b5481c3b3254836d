// The standard controls driven as a person would: buttons with default,
// cancel and mnemonics in modal forms, check boxes, radio groups, the combo
// box's dropped list, labels; and their classic look.

#include <gtest/gtest.h>

#include "ControlsTestKit.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix::test {
namespace {

using StdControls = ControlsForm;

// A modal dialog with an edit-like control that takes no keys, a default
// OK button and a cancel button.
struct TDialog {
  TDialog() : form(std::make_unique<TForm>(nullptr)) {
    form->BorderStyle = TFormBorderStyle::bsDialog;
    form->SetBounds(200, 200, 240, 120);
    ok = new TButton(form.get());
    ok->SetCaption(u"&Печать");
    ok->ModalResult = mrOk;
    ok->SetDefault(true);
    ok->SetBounds(70, 50, 75, 25);
    ok->SetParent(form.get());
    cancel = new TButton(form.get());
    cancel->SetCaption(u"Отмена");
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
    cancel->SetBounds(150, 50, 75, 25);
    cancel->SetParent(form.get());
    check = new TCheckBox(form.get());
    check->SetCaption(u"&Все");
    check->SetBounds(10, 10, 100, 17);
    check->SetParent(form.get());
  }
  std::unique_ptr<TForm> form;
  TButton* ok;
  TButton* cancel;
  TCheckBox* check;
};

struct TModalCase {
  const char* name;
  std::function<void(TDialog&, THeadlessUser)> act;
  TModalResult result;
};

class ModalKeys : public ::testing::TestWithParam<TModalCase> {};

TEST_P(ModalKeys, CloseTheFormWithTheButtonsResult) {
  TDialog d;
  THeadlessUser user;
  d.form->OnShow = [&](TObject*) { GetParam().act(d, user.Later()); };
  EXPECT_EQ(d.form->ShowModal(), GetParam().result);
  EXPECT_FALSE(d.form->Visible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ModalKeys,
                         ::testing::Values(TModalCase{"EnterAnswersTheDefaultButton",
                                                      [](TDialog&, THeadlessUser u) { u.Key(VK_RETURN, u"\r"); }, mrOk},
                                           TModalCase{"EscapeAnswersTheCancelButton",
                                                      [](TDialog&, THeadlessUser u) { u.Key(VK_ESCAPE, u"\x1b"); },
                                                      mrCancel},
                                           // With the focus on the cancel button, Enter presses that one.
                                           TModalCase{"EnterPressesTheFocusedButton",
                                                      [](TDialog& d, THeadlessUser u) {
                                                        d.cancel->SetFocus();
                                                        u.Key(VK_RETURN, u"\r");
                                                      },
                                                      mrCancel},
                                           TModalCase{"SpacePressesTheFocusedButton",
                                                      [](TDialog& d, THeadlessUser u) {
                                                        d.ok->SetFocus();
                                                        u.Key(VK_SPACE, u" ");
                                                      },
                                                      mrOk},
                                           TModalCase{"AltAndTheMnemonicPressTheButton",
                                                      [](TDialog&, THeadlessUser u) {
                                                        u.KeyDown(VK_MENU);
                                                        u.Key(0x41 + (u'П' - u'А'),
                                                              u"п");  // the key of the Cyrillic letter
                                                        u.KeyUp(VK_MENU);
                                                      },
                                                      mrOk},
                                           TModalCase{"AClickOnTheButton",
                                                      [](TDialog& d, THeadlessUser u) {
                                                        const TPoint p = d.cancel->ClientToScreen(TPoint(10, 10));
                                                        u.Click(p.X, p.Y);
                                                      },
                                                      mrCancel}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StdControls, EnterOnAFocusedCheckBoxStillReachesTheDefaultButton) {
  TDialog d;
  THeadlessUser user;
  int clicks = 0;
  d.ok->OnClick = [&](TObject*) { ++clicks; };
  d.form->OnShow = [&](TObject*) {
    d.check->SetFocus();
    user.Later().Key(VK_SPACE, u" ");
    user.Later().Key(VK_RETURN, u"\r");
  };
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_TRUE(d.check->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(StdControls, ButtonClickNeedsTheReleaseOverIt) {
  auto* b = Make<TButton>(10, 10, 75, 25);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  const TPoint in = At(b, 20, 10);
  user.Press(in.X, in.Y);
  // Pressed: the focus's black frame, one shadow line, a flat face.
  EXPECT_EQ(Pixel(b, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(Pixel(b, 1, 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(b, 2, 2), GetSysColor(COLOR_BTNFACE));
  user.Release(in.X + 200, in.Y);
  EXPECT_EQ(clicks, 0);
  ClickOn(b, 20, 10);
  ClickOn(b, 20, 10);  // quickly again: a second click, not a double click
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(b->Focused());
}

TEST_F(StdControls, CheckBoxTogglesByClickSpaceAndMnemonic) {
  auto* c = Make<TCheckBox>(10, 10, 120, 17);
  c->SetCaption(u"&Flag");
  auto* other = Make<TButton>(10, 40, 75, 25);
  std::vector<bool> states;
  c->OnClick = [&](TObject*) { states.push_back(c->Checked()); };
  ShowForm();
  ClickOn(c, 40, 8);  // on the caption
  user.Key(VK_SPACE, u" ");
  other->SetFocus();
  user.KeyDown(VK_MENU);
  user.Key('F', u"f");
  user.KeyUp(VK_MENU);
  EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(c->Focused());
  // A grayed state only with AllowGrayed: unchecked, grayed, checked.
  c->AllowGrayed = true;
  c->SetChecked(false);
  user.Key(VK_SPACE, u" ");
  EXPECT_EQ(c->State(), TCheckBoxState::cbGrayed);
}

TEST_F(StdControls, RadioGroupMovesWithTheArrowKeys) {
  auto* g = Make<TRadioGroup>(10, 10, 200, 90);
  g->SetCaption(u"Вывести на печать");
  g->Items()->Add(u"все страницы диапазона");
  g->Items()->Add(u"нечетные страницы");
  g->Items()->Add(u"четные страницы");
  g->SetItemIndex(0);
  std::vector<int> clicks;
  g->OnClick = [&](TObject*) { clicks.push_back(g->ItemIndex()); };
  ShowForm();
  g->Buttons(0)->SetFocus();
  user.Key(VK_DOWN);
  user.Key(VK_DOWN);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_TRUE(g->Buttons(2)->Focused());
  user.Key(VK_DOWN);  // round the end
  EXPECT_EQ(g->ItemIndex(), 0);
  user.Key(VK_UP);
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 0, 2}));
  EXPECT_FALSE(g->Buttons(0)->Checked());
  // Only the checked button is a tab stop.
  EXPECT_FALSE(g->Buttons(0)->TabStop);
  EXPECT_TRUE(g->Buttons(2)->TabStop);
  // A click checks its item.
  ClickOn(g->Buttons(1), 5, g->Buttons(1)->Height() / 2);
  EXPECT_EQ(g->ItemIndex(), 1);
  // Round marks: the corner of the mark's square shows the face, the
  // middle of the checked one its dot.
  TRadioButton* b = g->Buttons(1);
  const int top = (b->Height() - 13) / 2;
  EXPECT_EQ(Pixel(b, 0, top), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(b, 6, top + 6), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(Pixel(g->Buttons(0), 6, top + 6), GetSysColor(COLOR_WINDOW));
  Shoot(form->Handle(), "radio-group");
}

TEST_F(StdControls, RadioButtonsOfOneParentExcludeEachOther) {
  auto* a = Make<TRadioButton>(10, 10, 100, 17);
  auto* b = Make<TRadioButton>(10, 30, 100, 17);
  auto* c = Make<TRadioButton>(10, 50, 100, 17);
  a->SetChecked(true);
  c->SetEnabled(false);
  ShowForm();
  ClickOn(b, 5, 8);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  user.Key(VK_DOWN);  // the disabled one is passed over
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(c->Checked());
}

class Combo : public ControlsForm {
 protected:
  void SetUp() override {
    ControlsForm::SetUp();
    combo = Make<TComboBox>(10, 10, 150, 21);
    for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"}) combo->Items()->Add(s);
    combo->SetItemIndex(0);
    combo->OnChange = [this](TObject*) { log.push_back("change " + std::to_string(combo->ItemIndex())); };
    combo->OnDropDown = [this](TObject*) { log.push_back("drop"); };
    combo->OnCloseUp = [this](TObject*) { log.push_back("close"); };
    ShowForm();
    combo->SetFocus();
  }
  // The list's row `row` in screen coordinates.
  TPoint Row(int row) { return At(combo, 20, combo->Height() + 1 + row * combo->ItemHeight() + 3); }
  TComboBox* combo = nullptr;
};

TEST_F(Combo, DropsSelectsWithAKeyAndCloses) {
  user.KeyDown(VK_MENU);
  user.Key(VK_DOWN);
  user.KeyUp(VK_MENU);
  EXPECT_TRUE(combo->DroppedDown());
  Shoot(form->Handle(), "combo-dropped-form");
  user.Key(VK_DOWN);
  user.Key(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 0);  // only the highlight moved
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), u"Gamma");
  EXPECT_EQ(log, (std::vector<std::string>{"drop", "change 2", "close"}));
}

TEST_F(Combo, EscapeClosesWithoutChoosing) {
  user.Key(VK_F4);
  user.Key(VK_DOWN);
  user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"drop", "close"}));
}

TEST_F(Combo, ClosedArrowsAndLettersChooseAtOnce) {
  user.Key(VK_DOWN);
  user.Key(VK_END);
  user.Type(u"d");  // the next item starting with D
  user.Type(u"x");  // none: nothing changes
  EXPECT_EQ(log, (std::vector<std::string>{"change 1", "change 4", "change 3"}));
  EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(Combo, AClickDropsTheListAndAClickOnARowChooses) {
  ClickOn(combo, 140, 10);
  ASSERT_TRUE(combo->DroppedDown());
  const TPoint row = Row(3);
  user.MoveTo(row.X, row.Y);
  user.Click(row.X, row.Y);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 3);
  // A press outside both closes the list and chooses nothing.
  ClickOn(combo, 140, 10);
  user.Click(5, 5);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 3);
}

TEST_F(Combo, TheDroppedListIsAPopupBelowTheBox) {
  user.Key(VK_F4);
  const HWND list = WindowFromPoint(POINT{Row(1).X, Row(1).Y});
  ASSERT_TRUE(list);
  EXPECT_NE(list, form->Handle());
  EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_POPUP, static_cast<LONG>(WS_POPUP));
  UpdateAllWindows();
  const TGdiBitmap* s = WindowSurface(list);
  ASSERT_NE(s, nullptr);
  // Row 0 (the chosen item) is highlighted, row 1 is not.
  EXPECT_EQ(s->GetPixelColor(s->Width() - 3, 1 + combo->ItemHeight() / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(s->GetPixelColor(s->Width() - 3, 1 + combo->ItemHeight() + combo->ItemHeight() / 2),
            GetSysColor(COLOR_WINDOW));
  Shoot(list, "combo-list");
  // Losing the focus closes it.
  auto* other = Make<TButton>(10, 100, 75, 25);
  other->SetFocus();
  EXPECT_FALSE(combo->DroppedDown());
}

// More items than rows: the dropped list gets a scroll bar; the wheel and
// the bar's arrows scroll it without moving the highlight, and a click then
// chooses the row as shown.
TEST_F(Combo, ALongListScrollsByWheelAndByItsScrollBar) {
  combo->DropDownCount = 3;
  user.Key(VK_F4);
  ASSERT_TRUE(combo->DroppedDown());
  const HWND list = WindowFromPoint(POINT{Row(1).X, Row(1).Y});
  ASSERT_TRUE(list);
  ASSERT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
  auto position = [&] {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(list, SB_VERT, &info);
    return std::vector<int>{info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos};
  };
  EXPECT_EQ(position(), (std::vector<int>{0, 4, 3, 0}));
  // One notch down scrolls three rows, as far as the last row allows.
  user.Wheel(-WHEEL_DELTA, Row(1).X, Row(1).Y);
  EXPECT_EQ(position()[3], 2);
  EXPECT_TRUE(combo->DroppedDown());
  // The highlighted first item is out of view: no row shows the highlight
  // (looked at left of the scroll bar, right of the texts).
  UpdateAllWindows();
  const TGdiBitmap* s = WindowSurface(list);
  const int x = s->Width() - 1 - GetSystemMetrics(SM_CXVSCROLL) - 3;
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(s->GetPixelColor(x, 1 + row * combo->ItemHeight() + combo->ItemHeight() / 2), GetSysColor(COLOR_WINDOW))
        << row;
  Shoot(list, "combo-list-scrolled");
  // The up arrow at the bar's top steps one row back.
  RECT r;
  GetWindowRect(list, &r);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const TPoint up(r.right - 1 - bar / 2, r.top + 1 + GetSystemMetrics(SM_CYVSCROLL) / 2);
  user.MoveTo(up.X, up.Y);
  user.Click(up.X, up.Y);
  EXPECT_EQ(position()[3], 1);
  EXPECT_TRUE(combo->DroppedDown()) << "a click on the bar keeps the list";
  const TPoint down(up.X, r.bottom - 2 - GetSystemMetrics(SM_CYVSCROLL) / 2);
  user.MoveTo(down.X, down.Y);
  user.Click(down.X, down.Y);
  user.Click(down.X, down.Y);
  EXPECT_EQ(position()[3], 2) << "not past the last row";
  user.Wheel(WHEEL_DELTA, Row(1).X, Row(1).Y);
  EXPECT_EQ(position()[3], 0);
  user.Click(down.X, down.Y);
  // The first row now shows the second item: a click there chooses it.
  user.MoveTo(Row(0).X, Row(0).Y);
  user.Click(Row(0).X, Row(0).Y);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), u"Beta");
}

TEST_F(Combo, AShortListHasNoScrollBarAndTheWheelLeavesIt) {
  user.Key(VK_F4);
  const HWND list = WindowFromPoint(POINT{Row(1).X, Row(1).Y});
  ASSERT_TRUE(list);
  EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
  user.Wheel(-WHEEL_DELTA, Row(1).X, Row(1).Y);
  user.MoveTo(Row(0).X, Row(0).Y);
  user.Click(Row(0).X, Row(0).Y);
  EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(StdControls, LabelMnemonicFocusesItsControl) {
  auto* label = Make<TLabel>(10, 10, 0, 0);
  label->SetCaption(u"&Число копий:");
  auto* target = Make<TButton>(10, 40, 75, 25);
  auto* other = Make<TButton>(100, 40, 75, 25);
  label->SetFocusControl(target);
  ShowForm();
  EXPECT_GT(label->Width(), 40);  // sized to its text
  EXPECT_LT(label->Height(), 20);
  other->SetFocus();
  user.KeyDown(VK_MENU);
  user.Key(0x41 + (u'Ч' - u'А'), u"ч");
  user.KeyUp(VK_MENU);
  EXPECT_TRUE(target->Focused());
  delete target;  // the label lets go of it
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(StdControls, ClassicLookOfButtonsBoxesAndPanels) {
  auto* panel = Make<TPanel>(0, 0, 320, 30);
  panel->SetCaption(u"Панель");
  auto* button = Make<TButton>(10, 40, 75, 25);
  button->SetCaption(u"&OK");
  button->SetDefault(true);
  auto* group = Make<TGroupBox>(100, 40, 200, 80);
  group->SetCaption(u"Страницы");
  auto* check = Make<TCheckBox>(10, 20, 100, 17, group);
  check->SetCaption(u"все");
  check->SetChecked(true);
  auto* combo = Make<TComboBox>(10, 130, 150, 21);
  combo->Items()->Add(u"Принтер");
  combo->SetItemIndex(0);
  ShowForm();
  Shoot(form->Handle(), "std-controls");
  // The default button: a black frame, then the raised edges.
  EXPECT_EQ(Pixel(button, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(Pixel(button, 73, 23), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(Pixel(button, 72, 22), GetSysColor(COLOR_BTNSHADOW));
  // The panel's raised bevel.
  EXPECT_EQ(Pixel(panel, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(panel, 319, 29), GetSysColor(COLOR_BTNSHADOW));
  // The check box's mark: a white well with a dark check in it.
  EXPECT_EQ(Pixel(check, 2, 4), GetSysColor(COLOR_WINDOW));
  bool dark = false;
  for (int y = 3; y < 11; ++y)
    for (int x = 3; x < 11; ++x) dark = dark || Pixel(check, x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(dark);
  // The combo box: sunken edge, white field, the arrow button.
  EXPECT_EQ(Pixel(combo, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(combo, 4, 10), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(combo, 150 - 15, 4), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
}  // namespace tabrix::test
