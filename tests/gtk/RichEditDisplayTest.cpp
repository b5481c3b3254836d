// The rich-edit control on a real X display: xdotool types Russian text
// into a TRichEdit on a GTK-backed form, the text reads back exactly, and
// the screen shows the surface the window system painted.

#include <gtest/gtest.h>

#include <string>

#include "control/richedit/RichEdit.h"
#include "gtk/GtkTestSupport.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::Settle;
using test::Shell;

TEST(GtkRichEdit, RussianTypedOnTheDisplayReadsBackExactly) {
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  SetSystemCodePage(1251);

  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Редактор", 100, 100, 360, 150);
    auto* edit = test::PlaceControl<TRichEdit>(form, 10, 10, 330, 100);
    edit->Font()->SetName(u"Arial");
    edit->Font()->SetSize(12);
    form.Show();
    edit->SetFocus();
    Settle(800);

    // A click puts the focus and the caret into the editor.
    const TPoint origin = edit->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(test::Click(TPoint(origin.X + 40, origin.Y + 20)), 0);
    Settle(300);
    ASSERT_TRUE(edit->Focused());
    // The back end handles events while xdotool runs; the Russian letters
    // come on the keys of the keyboard's second group.
    ASSERT_EQ(Shell("xdotool type --delay 150 'Съешь ещё' &"), 0);
    test::SettleUntil(10000, [&] { return edit->Text() == u"Съешь ещё"; });
    EXPECT_EQ(edit->Text(), u"Съешь ещё");
    EXPECT_EQ(edit->SelStart(), 9);

    // The focus goes to the form (no caret left to blink): the screen
    // shows the surface pixel for pixel.
    ::tabrix::SetFocus(form.Handle());
    Settle(500);
    test::TXwd xwd;
    ASSERT_TRUE(test::GrabScreen(xwd));
    test::WriteScreenShot(xwd, "gtk-richedit-screen");
    std::string first;
    EXPECT_EQ(test::ScreenMismatches(xwd, form.Handle(), first), 0) << "first at " << first;
  }
}

}  // namespace
}  // namespace tabrix
