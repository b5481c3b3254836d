// The rich-edit control on a real X display: xdotool types Russian text
// into a TRichEdit on a GTK-backed form, the text reads back exactly, and
// the screen shows the surface the window system painted.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "control/richedit/RichEdit.h"
#include "gtk/GtkTestSupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/win/strings/CodePages.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

using test::Settle;
using test::Shell;

TEST(GtkRichEdit, RussianTypedOnTheDisplayReadsBackExactly) {
  test::TXvfb xvfb;
  if (xvfb.Display().empty()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_TRUE(test::InstallGtkBackendOn(xvfb)) << "GTK could not open " << xvfb.Display();
  SetSystemCodePage(1251);

  {
    TForm form(nullptr);
    form.BorderStyle = TFormBorderStyle::bsSingle;
    form.SetCaption(u"Редактор");
    form.SetBounds(100, 100, 360, 150);
    auto* edit = new TRichEdit(&form);
    edit->SetBounds(10, 10, 330, 100);
    edit->Font()->SetName(u"Arial");
    edit->Font()->SetSize(12);
    edit->SetParent(&form);
    form.Show();
    edit->SetFocus();
    Settle(800);

    // A click puts the focus and the caret into the editor.
    const TPoint origin = edit->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(
        Shell("xdotool mousemove " + std::to_string(origin.X + 40) + " " + std::to_string(origin.Y + 20) + " click 1"),
        0);
    Settle(300);
    ASSERT_TRUE(edit->Focused());
    // Letters outside the keyboard's layout are typed on keys xdotool maps
    // for the moment: the back end handles events while xdotool runs.
    ASSERT_EQ(Shell("xdotool type --delay 150 'Съешь ещё' &"), 0);
    Settle(4000);
    EXPECT_EQ(edit->Text(), u"Съешь ещё");
    EXPECT_EQ(edit->SelStart(), 9);

    // The focus goes to the form (no caret left to blink): the screen
    // shows the surface pixel for pixel.
    ::tabrix::SetFocus(form.Handle());
    Settle(500);
    const std::string shot = ::testing::TempDir() + "/tabrix-gtk-richedit.xwd";
    ASSERT_EQ(Shell("xwd -root -silent -out " + shot), 0);
    test::TXwd xwd;
    ASSERT_TRUE(xwd.Read(shot));
    std::remove(shot.c_str());
    test::WriteScreenshot("gtk-richedit-screen", xwd.Width, xwd.Height,
                          [&](int x, int y) { return xwd.Pixels[static_cast<std::size_t>(y) * xwd.Width + x]; });
    std::string first;
    EXPECT_EQ(test::ScreenMismatches(xwd, form.Handle(), first), 0) << "first at " << first;
  }
  Settle(100);
  CloseGtkBackend();
}

}  // namespace
}  // namespace tabrix
