// The edit box on a real X display: xdotool types Russian and Latin text
// into a TEdit on a GTK-backed form, and the text reads back exactly; the
// keyboard's mapping stays as it was while the letters come.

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

void CountKeymapChange(GdkKeymap*, gpointer changes) { ++*static_cast<int*>(changes); }

using GtkEdit = test::TDisplayTest;

TEST_F(GtkEdit, TypedRussianTextReadsBackExactly) {
  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Ввод", 100, 100, 320, 120);
    auto* edit = test::PlaceControl<TEdit>(form, 20, 30, 260, 24);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    ASSERT_TRUE(test::ShowOnScreen(form));
    const TPoint origin = edit->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(Click(TPoint(origin.X + 10, origin.Y + 10)), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return edit->Focused(); }));

    // The keyboard's first key makes the X server's core keyboard take on
    // the map of xdotool's keyboard, which GDK hears of as a change: a
    // Shift press comes first.
    ASSERT_EQ(Shell("xdotool key shift"), 0);
    test::SyncDisplay();
    // The loop runs while xdotool types. The sentence holds every Russian
    // letter: each comes on a key of the keyboard's second group, so no key
    // is mapped anew (a key mapped for a moment may be read after the
    // mapping went back, and the letter is lost).
    int keymapChanges = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    const gulong handler = g_signal_connect(keymap, "keys-changed", G_CALLBACK(CountKeymapChange), &keymapChanges);
    const std::u16string typed = u"Съешь же ещё этих мягких булок, 2024 year";
    ASSERT_EQ(Shell("xdotool type --delay 120 'Съешь же ещё этих мягких булок, 2024 year'"), 0);
    SettleUntil(20000, [&] { return edit->Text() == typed; });
    g_signal_handler_disconnect(keymap, handler);
    EXPECT_EQ(keymapChanges, 0);
    EXPECT_EQ(edit->Text(), typed);
    EXPECT_EQ(changes, static_cast<int>(typed.size()));
    EXPECT_EQ(edit->SelStart(), static_cast<int>(typed.size()));

    const TGdiBitmap* surface = WindowSurface(form.Handle());
    ASSERT_NE(surface, nullptr);
    test::WriteSurfaceScreenshot("gtk-edit-surface", *surface);
  }
}

}  // namespace
}  // namespace tabrix
