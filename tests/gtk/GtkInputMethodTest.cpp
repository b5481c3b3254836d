// The input method on a real X display is told where the caret is: the GTK
// back end hands the caret's rectangle to its input method context
// (gtk_im_context_set_cursor_location) when the caret moves. The context here
// records what it is told.

#include <gtest/gtest.h>

#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/Edits.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace tabrix {
namespace {

using test::Click;
using test::SettleUntil;
using test::Shell;

// An input method context that types nothing and keeps the last caret
// location it was told.
struct TRecordingIm {
  GtkIMContext Parent;
  GdkRectangle Location;
  int Told;
};

void RecordLocation(GtkIMContext* context, GdkRectangle* area) {
  auto* im = reinterpret_cast<TRecordingIm*>(context);
  im->Location = *area;
  ++im->Told;
}

GType RecordingImType() {
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_IM_CONTEXT, "TabrixRecordingIm", sizeof(GtkIMContextClass),
      [](gpointer klass, gpointer) { GTK_IM_CONTEXT_CLASS(klass)->set_cursor_location = RecordLocation; },
      sizeof(TRecordingIm), nullptr, GTypeFlags(0));
  return type;
}

// The caret's rectangle in its top-level's window coordinates.
GdkRectangle CaretInForm(TWinControl* control, HWND form) {
  POINT caret{};
  GetCaretPos(&caret);
  const TPoint screen = control->ClientToScreen(TPoint(caret.x, caret.y));
  RECT w;
  GetWindowRect(form, &w);
  return GdkRectangle{screen.X - w.left, screen.Y - w.top, 0, 0};
}

TEST(GtkInputMethod, IsToldWhereTheCaretIsWhenItMoves) {
  auto* im = static_cast<TRecordingIm*>(g_object_new(RecordingImType(), nullptr));
  test::TGtkDisplay display("1920x1440x24", GTK_IM_CONTEXT(im));
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Ввод", 100, 100, 320, 120);
    auto* edit = test::PlaceControl<TEdit>(form, 20, 30, 260, 24);
    edit->SetText(u"Привет, мир");
    form.Show();
    SettleUntil(5000, [&] { return form.Active(); });
    const TPoint origin = edit->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(Click(TPoint(origin.X + 200, origin.Y + 10)), 0);
    SettleUntil(5000, [&] { return edit->Focused() && im->Told > 0; });
    ASSERT_TRUE(edit->Focused());
    // At the end of the text, where the click put it.
    const auto sameX = [&] { return im->Location.x == CaretInForm(edit, form.Handle()).x; };
    SettleUntil(5000, sameX);
    const GdkRectangle atEnd = im->Location;
    EXPECT_EQ(atEnd.x, CaretInForm(edit, form.Handle()).x);
    EXPECT_EQ(atEnd.y, CaretInForm(edit, form.Handle()).y);
    EXPECT_GT(atEnd.height, 0);

    // Home moves the caret to the start: the input method hears of it.
    ASSERT_EQ(Shell("xdotool key Home"), 0);
    SettleUntil(5000, [&] { return edit->SelStart() == 0 && sameX(); });
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(im->Location.x, CaretInForm(edit, form.Handle()).x);
    EXPECT_LT(im->Location.x, atEnd.x);
  }
}

}  // namespace
}  // namespace tabrix
