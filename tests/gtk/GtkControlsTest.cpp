// The standard controls on a real X display: a modal dialog with a combo
// box and two buttons, driven with xdotool as a person would, closes with
// the modal result of the button that was pressed; a long dropped list
// scrolls with the wheel.

#include <gtest/gtest.h>

#include <memory>

#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix {
namespace {

using test::Shell;

struct TPrintDialog {
  TPrintDialog() : form(std::make_unique<TForm>(nullptr)) {
    form->BorderStyle = TFormBorderStyle::bsDialog;
    form->SetCaption(u"Печать...");
    form->SetBounds(200, 200, 260, 120);
    combo = test::PlaceControl<TComboBox>(*form, 10, 10, 230, 21);
    for (const char16_t* s : {u"PDF", u"Лазерный", u"Матричный"}) combo->Items()->Add(s);
    combo->SetItemIndex(0);
    ok = test::PlaceControl<TButton>(*form, 80, 60, 75, 25);
    ok->SetCaption(u"Печать");
    ok->ModalResult = mrOk;
    ok->SetDefault(true);
    cancel = test::PlaceControl<TButton>(*form, 165, 60, 75, 25);
    cancel->SetCaption(u"Отмена");
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
    form->SetActiveControl(combo);
  }
  std::string Point(TControl* c, int x, int y) const { return test::At(c->ClientToScreen(TPoint(x, y))); }
  // Shows the dialog modally while a person acts: each step of `user`
  // once the form has followed the one before; the first once the dialog
  // is on the screen with the keyboard.
  TModalResult ShowModalWhile(test::TSteps& user) {
    const TModalResult result = form->ShowModal();
    EXPECT_EQ(user.Failure(), "");
    return result;
  }
  bool Up() const { return test::HasKeyboard(form->Handle()); }
  // The list dropped and on the screen.
  bool Dropped() const {
    const TPoint below = combo->ClientToScreen(TPoint(40, combo->Height() + 4));
    const HWND list = GetAncestor(WindowFromPoint(POINT{below.X, below.Y}), GA_ROOT);
    return combo->DroppedDown() && list && list != form->Handle() && test::IsOnScreen(list);
  }
  std::unique_ptr<TForm> form;
  TComboBox* combo;
  TButton* ok;
  TButton* cancel;
};

using GtkControls = test::TDisplayTest;

TEST_F(GtkControls, ModalDialogWithAComboBoxClosesWithTheButtonsResult) {
  {
    // The mouse drops the list and picks a row, the keys move the choice,
    // the mouse presses "Печать".
    TPrintDialog d;
    int changes = 0;
    d.combo->OnChange = [&](TObject*) { ++changes; };
    const int row = d.combo->ItemHeight();
    test::TSteps user;
    user.Then(
            "the dialog up", [&] { return d.Up(); },
            [&] { Shell("xdotool mousemove " + d.Point(d.combo, 220, 10) + " click 1"); })
        .Then(
            "the list dropped", [&] { return d.Dropped(); },
            [&] {
              Shell("xdotool mousemove " + d.Point(d.combo, 40, d.combo->Height() + 1 + 2 * row + row / 2) +
                    " click 1");
            })
        // Down on the last item changes nothing; Up chooses the second.
        .Then(
            "the third row chosen", [&] { return d.combo->ItemIndex() == 2 && !d.combo->DroppedDown(); },
            [] { Shell("xdotool key Down Up"); })
        .Then(
            "the second row chosen", [&] { return d.combo->ItemIndex() == 1; },
            [&] { Shell("xdotool mousemove " + d.Point(d.ok, 30, 12) + " click 1"); });
    EXPECT_EQ(d.ShowModalWhile(user), mrOk);
    EXPECT_EQ(d.combo->ItemIndex(), 1);
    EXPECT_EQ(d.combo->Text(), u"Лазерный");
    EXPECT_EQ(changes, 2);
  }
  {
    // Alt+Down drops the list; the first Escape closes it, the second the
    // dialog with the cancel button's result.
    TPrintDialog d;
    test::TSteps user;
    user.Then(
            "the dialog up", [&] { return d.Up(); }, [] { Shell("xdotool key alt+Down"); })
        .Then(
            "the list dropped", [&] { return d.Dropped(); }, [] { Shell("xdotool key Escape"); })
        .Then(
            "the list closed", [&] { return !d.combo->DroppedDown(); }, [] { Shell("xdotool key Escape"); });
    EXPECT_EQ(d.ShowModalWhile(user), mrCancel);
    EXPECT_EQ(d.combo->ItemIndex(), 0);
    EXPECT_FALSE(d.combo->DroppedDown());
  }
  {
    // A list longer than its rows: the wheel over the dropped list scrolls
    // it, and the first row then chooses the second item.
    TPrintDialog d;
    d.combo->DropDownCount = 2;
    const int row = d.combo->ItemHeight();
    test::TSteps user;
    user.Then(
            "the dialog up", [&] { return d.Up(); },
            [&] { Shell("xdotool mousemove " + d.Point(d.combo, 220, 10) + " click 1"); })
        .Then(
            "the list dropped", [&] { return d.Dropped(); },
            [&] {
              Shell("xdotool mousemove " + d.Point(d.combo, 40, d.combo->Height() + 1 + row / 2) + " click 5 click 1");
            })
        .Then(
            "a row chosen", [&] { return !d.combo->DroppedDown(); },
            [&] { Shell("xdotool mousemove " + d.Point(d.ok, 30, 12) + " click 1"); });
    EXPECT_EQ(d.ShowModalWhile(user), mrOk);
    EXPECT_EQ(d.combo->ItemIndex(), 1);
    EXPECT_EQ(d.combo->Text(), u"Лазерный");
  }
}

}  // namespace
}  // namespace tabrix
