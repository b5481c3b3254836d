// The edit box on a real X display: xdotool types Russian and Latin text
// into a TEdit on a GTK-backed form, and the text reads back exactly; the
// keyboard's mapping stays as it was while the letters come.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/Edits.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace tabrix {
namespace {

using test::Click;
using test::Settle;
using test::SettleUntil;
using test::Shell;

// A command started in the background, with its process id written to a
// file; it is stopped when the guard goes, so that it never outlives a test
// that fails while it runs.
class TBackgroundCommand {
 public:
  explicit TBackgroundCommand(const std::string& command)
      : FPidFile(::testing::TempDir() + "tabrix-background-" + std::to_string(getpid()) + ".pid") {
    FStarted = Shell(command + " & echo $! > '" + FPidFile + "'") == 0;
  }
  ~TBackgroundCommand() {
    std::ifstream in(FPidFile);
    pid_t pid = 0;
    if (in >> pid && pid > 0) kill(pid, SIGTERM);
    std::remove(FPidFile.c_str());
  }
  TBackgroundCommand(const TBackgroundCommand&) = delete;
  TBackgroundCommand& operator=(const TBackgroundCommand&) = delete;
  bool Started() const { return FStarted; }

 private:
  std::string FPidFile;
  bool FStarted = false;
};

void CountKeymapChange(GdkKeymap*, gpointer changes) { ++*static_cast<int*>(changes); }

TEST(GtkEdit, TypedRussianTextReadsBackExactly) {
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");

  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Ввод", 100, 100, 320, 120);
    auto* edit = test::PlaceControl<TEdit>(form, 20, 30, 260, 24);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    form.Show();
    Settle(800);
    const TPoint origin = edit->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(Click(TPoint(origin.X + 10, origin.Y + 10)), 0);
    Settle(500);
    ASSERT_TRUE(edit->Focused());

    // The keyboard's first key makes the X server's core keyboard take on
    // the map of xdotool's keyboard, which GDK hears of as a change: a
    // Shift press comes first.
    ASSERT_EQ(Shell("xdotool key shift"), 0);
    Settle(300);
    // The loop runs while xdotool types. The sentence holds every Russian
    // letter: each comes on a key of the keyboard's second group, so no key
    // is mapped anew (a key mapped for a moment may be read after the
    // mapping went back, and the letter is lost).
    int keymapChanges = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    const gulong handler = g_signal_connect(keymap, "keys-changed", G_CALLBACK(CountKeymapChange), &keymapChanges);
    const std::u16string typed = u"Съешь же ещё этих мягких булок, 2024 year";
    const TBackgroundCommand typing("xdotool type --delay 120 'Съешь же ещё этих мягких булок, 2024 year'");
    ASSERT_TRUE(typing.Started());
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
