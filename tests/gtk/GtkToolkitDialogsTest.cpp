// The toolkit's file choosers belong to the window that opened them, on a
// real X display with and without a window manager (openbox): Открыть and
// Сохранить как from the editor's menu, Сохранить документ (Ctrl+S) from
// the preview. Each chooser is transient for that window, so that a
// window manager shows it over the window; and when Escape closes it, the
// keyboard is that window's again, also with the pointer elsewhere and no
// window manager to give it back.
//
// Screenshots go to gtk-artifacts under the build folder and are kept when
// the test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <gtest/gtest.h>

#include <string>

#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"

namespace tabrix {
namespace {

using test::SettleUntil;
using test::Shell;
using test::TSteps;

class GtkToolkitDialogs : public test::TEditorTest {
 protected:
  // Each chooser, opened, looked at and cancelled; the window that opened
  // it has the keyboard afterwards.
  void EachChooserBelongsToItsWindow(bool windowManager) {
    // The preview shows the pages of a printer.
    if (const std::string failed = StartPrinting("TabrixDialogs", Folder / "out/printed.pdf"); !failed.empty())
      GTEST_SKIP() << failed;
    TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
    ASSERT_FALSE(HasFatalFailure());
    TCellControl* control = form.Control();
    SelectCell(control, test::FindCell(control->Root(), u"от 13.12.2026"));
    // Nothing to ask about before Открыть.
    control->SetModified(false);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));

    struct Case {
      const char* what;
      const char* title;
      bool fromThePreview;  // else from the editor's menu
      int item;
    };
    const Case cases[] = {
        {"Открыть", "Открыть", false, test::kFileOpen},
        {"Сохранить как", "Сохранить как", false, test::kFileSaveAs},
        {"the preview's Сохранить документ", "Сохранить как", true, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string title = c.title;
      TCustomForm* owner = nullptr;
      bool transient = false;
      TSteps user(20000);
      if (c.fromThePreview)
        user.Then("the File menu's Preview", [] { Shell(test::FileMenuKeys(test::kFilePreview)); })
            .Then(
                "the preview with the keyboard",
                [&] { return (owner = test::ActiveWithKeyboard<TfmReportPreview>()) != nullptr; },
                [] { Shell("xdotool key ctrl+s"); });
      else
        user.Then("the File menu's item", [&] {
          owner = &form;
          Shell(test::FileMenuKeys(c.item));
        });
      // Without a window manager the chooser is given the keyboard by name.
      user.Then(
              "the chooser on the screen", [&] { return test::ToolkitWindowShown(title); },
              [&] {
                if (!windowManager) Shell("xdotool search --name '^" + title + "$' windowfocus --sync");
              })
          .Then(
              "the chooser with the keyboard", [&] { return test::ToolkitWindowHasKeyboard(title); },
              [&] {
                transient = test::ToolkitWindowTransientFor(title, owner->Handle());
                Picture(*owner, std::string("chooser-over-") + (c.fromThePreview ? "preview" : "editor"));
                // The pointer away from the window: the keyboard may not
                // follow it back.
                Shell("xdotool mousemove 1910 1430 key Escape");
              })
          .Then(
              "the keyboard back in the window", [&] { return test::HasKeyboard(owner->Handle()); },
              [&] {
                if (c.fromThePreview) Shell("xdotool key Escape");
              })
          .Then(
              "the editor active", [&] { return Screen().ActiveForm() == &form; }, [] {});
      SettleUntil(240000, [&] { return user.Over(); });
      EXPECT_EQ(user.Failure(), "");
      EXPECT_TRUE(transient) << "the chooser is not transient for the window that opened it";
    }
    // Keys reach the editor: a typed letter opens the cell's editor.
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
    ASSERT_EQ(Shell("xdotool key x"), 0);
    EXPECT_TRUE(SettleUntil(20000, [&] { return control->EditorMode(); }));
    ASSERT_EQ(Shell("xdotool key Escape"), 0);
    SettleUntil(20000, [&] { return !control->EditorMode(); });
    control->SetModified(false);
  }
};

TEST_F(GtkToolkitDialogs, EachChooserBelongsToItsWindowWithAWindowManager) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  EachChooserBelongsToItsWindow(true);
}

TEST_F(GtkToolkitDialogs, EachChooserGivesTheKeyboardBackWithoutAWindowManager) {
  EachChooserBelongsToItsWindow(false);
}

}  // namespace
}  // namespace tabrix
