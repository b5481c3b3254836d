// The standard controls on a real X display: a modal dialog with a combo
// box and two buttons, driven with xdotool as a person would, closes with
// the modal result of the button that was pressed; a long dropped list
// scrolls with the wheel.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace tabrix {
namespace {

using test::Shell;

// Runs xdotool commands one after another on a thread of their own while
// the modal loop runs on this one.
class TXdotool {
 public:
  explicit TXdotool(std::vector<std::string> commands)
      : FThread([commands] {
          for (const std::string& c : commands) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (Shell("xdotool " + c) != 0) return;
          }
        }) {}
  ~TXdotool() { FThread.join(); }

 private:
  std::thread FThread;
};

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
  // Shows the dialog modally while a person runs the xdotool commands
  // `actions` gives; they are made once the form has its window, when the
  // positions are known.
  TModalResult ShowModalWhile(const std::function<std::vector<std::string>()>& actions) {
    std::unique_ptr<TXdotool> user;
    form->OnShow = [&](TObject*) { user = std::make_unique<TXdotool>(actions()); };
    const TModalResult result = form->ShowModal();
    user.reset();
    return result;
  }
  std::unique_ptr<TForm> form;
  TComboBox* combo;
  TButton* ok;
  TButton* cancel;
};

// One test per process and display: GTK keeps its first display for the
// life of the process.
TEST(GtkControls, ModalDialogWithAComboBoxClosesWithTheButtonsResult) {
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  {
    // The mouse drops the list and picks a row, the keys move the choice,
    // the mouse presses "Печать".
    TPrintDialog d;
    int changes = 0;
    d.combo->OnChange = [&](TObject*) { ++changes; };
    const TModalResult result = d.ShowModalWhile([&] {
      const int row = d.combo->ItemHeight();
      return std::vector<std::string>{
          "mousemove " + d.Point(d.combo, 220, 10) + " click 1",  // drops the list
          "mousemove " + d.Point(d.combo, 40, d.combo->Height() + 1 + 2 * row + row / 2) + " click 1",  // third row
          "key Down",  // already the last item: no change
          "key Up",    // the second item
          "mousemove " + d.Point(d.ok, 30, 12) + " click 1"};
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(d.combo->ItemIndex(), 1);
    EXPECT_EQ(d.combo->Text(), u"Лазерный");
    EXPECT_EQ(changes, 2);
  }
  {
    // Alt+Down drops the list; the first Escape closes it, the second the
    // dialog with the cancel button's result.
    TPrintDialog d;
    const TModalResult result = d.ShowModalWhile([] {
      return std::vector<std::string>{"key alt+Down", "key Escape", "key Escape"};
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(d.combo->ItemIndex(), 0);
    EXPECT_FALSE(d.combo->DroppedDown());
  }
  {
    // A list longer than its rows: the wheel over the dropped list scrolls
    // it, and the first row then chooses the second item.
    TPrintDialog d;
    d.combo->DropDownCount = 2;
    const TModalResult result = d.ShowModalWhile([&] {
      const int row = d.combo->ItemHeight();
      return std::vector<std::string>{
          "mousemove " + d.Point(d.combo, 220, 10) + " click 1",                              // drops the list
          "mousemove " + d.Point(d.combo, 40, d.combo->Height() + 1 + row / 2) + " click 5",  // wheel down
          "click 1",                                                                          // the first row shown
          "mousemove " + d.Point(d.ok, 30, 12) + " click 1"};
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(d.combo->ItemIndex(), 1);
    EXPECT_EQ(d.combo->Text(), u"Лазерный");
  }
}

}  // namespace
}  // namespace tabrix
