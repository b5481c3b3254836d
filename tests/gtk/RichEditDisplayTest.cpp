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

using test::Shell;

using GtkRichEdit = test::TDisplayTest;

TEST_F(GtkRichEdit, RussianTypedOnTheDisplayReadsBackExactly) {
  SetSystemCodePage(1251);

  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Редактор", 100, 100, 360, 150);
    auto* edit = test::PlaceControl<TRichEdit>(form, 10, 10, 330, 100);
    edit->Font()->SetName(u"Arial");
    edit->Font()->SetSize(12);
    ASSERT_TRUE(test::ShowOnScreen(form));
    edit->SetFocus();

    // A click puts the focus and the caret into the editor.
    const TPoint origin = edit->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(test::Click(TPoint(origin.X + 40, origin.Y + 20)), 0);
    ASSERT_TRUE(test::SettleUntil(20000, [&] { return edit->Focused(); }));
    // The back end handles events while xdotool runs; the Russian letters
    // come on the keys of the keyboard's second group.
    ASSERT_EQ(Shell("xdotool type --delay 150 'Съешь ещё'"), 0);
    test::SettleUntil(20000, [&] { return edit->Text() == u"Съешь ещё"; });
    EXPECT_EQ(edit->Text(), u"Съешь ещё");
    EXPECT_EQ(edit->SelStart(), 9);

    // The focus goes to the form (no caret left to blink): the screen
    // shows the surface pixel for pixel.
    ::tabrix::SetFocus(form.Handle());
    test::TXwd xwd;
    std::string first;
    EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << "first at " << first;
    test::WriteScreenShot(xwd, "gtk-richedit-screen");
  }
}

}  // namespace
}  // namespace tabrix
