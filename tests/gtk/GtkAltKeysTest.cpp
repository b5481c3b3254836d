// Alt on a real X display with a window manager (openbox) and the keyboard
// layouts "ru,us" switched with Alt+Shift (grp:alt_shift_toggle), as on the
// desktops of the program's users. Releasing Alt selects the menu bar only
// when nothing came between its press and release; whatever came is the
// person's, and the keys after it go where they went before Alt:
//   - Alt+Shift switches the layout (X reports ISO_Next_Group, a key with no
//     virtual key), and the letters typed next land in the cell, on a
//     selected cell and inside an open editor;
//   - Alt+Down opens a pick list or a date picker (the control keeps the
//     key), and Down and Return choose in it;
//   - Alt with a click or the wheel (openbox keeps both for itself), Alt+Tab
//     to another window and back: the next Down moves the selection;
//   - AltGr letters of a layout that has them are typed;
//   - Alt alone still selects the bar, so that Down opens "Файл".
//
// Screenshots go to gtk-artifacts under the build folder and are kept when
// the test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/InplaceEdit.h"
#include "control/editors/ButtonEdit.h"
#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::FindCell;
using test::SettleUntil;
using test::Shell;

class GtkAltKeys : public test::TEditorTest {
 protected:
  void SetUp() override {
    TEditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
    UseLayouts("ru,us", "grp:alt_shift_toggle");
  }

  // The keyboard's layouts and options, once the program reads them.
  void UseLayouts(const std::string& layouts, const std::string& options) {
    ASSERT_TRUE(test::SetKeyboardLayouts(FDisplay.Display(), layouts, options));
    ASSERT_TRUE(SettleUntil(20000, [&] {
      return layouts == "ru,us"
                 ? test::KeyboardGroupOf(GDK_KEY_Cyrillic_ef) == 0 && test::KeyboardGroupOf(GDK_KEY_a) == 1
                 : test::KeyboardGroupOf(GDK_KEY_Cyrillic_ef) < 0;
    }));
  }

  // The sample open in the editor, its cell `text` selected.
  TCellEditorForm& OpenAt(const UnicodeString& text, TCell*& cell) {
    TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
    cell = FindCell(form.Control()->Root(), text);
    SelectCell(form.Control(), cell);
    return form;
  }

  std::string SampleBytes() const { return testing::ReadFileBytes(Folder / "sample.zvk"); }
};

// Alt held while `keys` go, then let go.
std::string WithAlt(const std::string& keys) { return "xdotool keydown Alt_L " + keys + " keyup Alt_L"; }

TEST_F(GtkAltKeys, LettersTypedAfterAltShiftLandInTheCell) {
  struct Case {
    const char* where;
    const char* before;  // keys before Alt+Shift
    const char16_t* expected;
  };
  const Case cases[] = {
      {"on a selected cell", "", u"фото"},
      {"inside an open editor", "xdotool key F2 End", u"от 13.12.2026фото"},
  };
  TCell* cell = nullptr;
  TCellEditorForm& form = OpenAt(u"от 13.12.2026", cell);
  ASSERT_FALSE(HasFatalFailure());
  TCellControl* control = form.Control();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    cell->SetText(u"от 13.12.2026");
    if (*c.before) {
      ASSERT_EQ(Shell(c.before), 0);
      ASSERT_TRUE(SettleUntil(20000, [&] { return control->EditorMode(); }));
    }
    ASSERT_EQ(Shell(WithAlt("key Shift_L")), 0);
    ASSERT_EQ(Shell("xdotool type --delay 80 'фото'"), 0);
    const UnicodeString expected = c.expected;
    SettleUntil(30000, [&] { return control->EditorMode() && control->TextEditor()->Text() == expected; });
    Picture(form, std::string("typed-") + (*c.before ? "editing" : "selected"));
    EXPECT_EQ(Utf16ToUtf8(control->TextEditor()->Text()), Utf16ToUtf8(expected));
    EXPECT_FALSE(test::ToolkitWindowShown("Открыть")) << "the letters went to the menu";
    EXPECT_EQ(TrackedMenuWindow(), HWND());
    ASSERT_EQ(Shell("xdotool key Return"), 0);
    SettleUntil(20000, [&] { return !control->EditorMode(); });
    EXPECT_EQ(Utf16ToUtf8(cell->GetText()), Utf16ToUtf8(expected));
  }
  control->SetModified(false);
}

TEST_F(GtkAltKeys, AltDownOpensAPickListAndDownAndReturnChooseInIt) {
  TCell* cell = nullptr;
  TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
  TCellControl* control = form.Control();
  cell = FindCell(control->Root(), u"Контрагент / Counterparty");
  ASSERT_NE(cell, nullptr);
  cell->IncludeOutLines(TCellOutLines{olPickList});
  cell->PickList()->Add(u"Контрагент / Counterparty");
  cell->PickList()->Add(u"Получатель / Payee");
  SelectCell(control, cell);
  control->SetModified(false);
  const std::string saved = SampleBytes();
  ASSERT_EQ(Shell("xdotool key F2"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->EditorMode(); }));
  ASSERT_EQ(Shell(WithAlt("key Down")), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->TextEditor()->ListVisible(); }));
  ASSERT_EQ(Shell("xdotool key Down Return"), 0);
  SettleUntil(20000, [&] { return control->TextEditor()->Text() == u"Получатель / Payee"; });
  Picture(form, "chosen");
  EXPECT_EQ(Utf16ToUtf8(control->TextEditor()->Text()), "Получатель / Payee");
  EXPECT_TRUE(control->EditorMode());
  EXPECT_EQ(TrackedMenuWindow(), HWND());
  EXPECT_TRUE(SampleBytes() == saved) << "the document was saved unasked";
  ASSERT_EQ(Shell("xdotool key Return"), 0);
  SettleUntil(20000, [&] { return !control->EditorMode(); });
  EXPECT_EQ(Utf16ToUtf8(cell->GetText()), "Получатель / Payee");
  control->SetModified(false);
}

// A form of its own: "&Файл" with "&Сохранить" on its menu bar, whose
// choice is counted, and a date edit whose drop-down is the calendar.
TEST_F(GtkAltKeys, AltDownOpensADatePickerAndDownAndReturnChooseInIt) {
  TForm form(nullptr);
  test::SetUpForm(form, u"Дата", 100, 100, 360, 300);
  auto* menu = new TMainMenu(&form);
  auto* file = new TMenuItem(&form);
  file->SetCaption(u"&Файл");
  menu->Items()->Add(file);
  int saves = 0;
  auto* save = new TMenuItem(&form);
  save->SetCaption(u"&Сохранить");
  save->OnClick = [&](TObject*) { ++saves; };
  file->Add(save);
  form.SetMenu(menu);
  auto* edit = test::PlaceControl<TButtonEdit>(form, 10, 10, 150, 21);
  edit->SetEditStyle({ebsPickList, ebsCalendar});
  edit->SetText(DateToStr(EncodeDate(2020, 6, 15)));
  ASSERT_TRUE(test::ShowOnScreen(form));
  edit->SetFocus();
  ASSERT_TRUE(SettleUntil(20000, [&] { return edit->Focused(); }));
  ASSERT_EQ(Shell(WithAlt("key Down")), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return edit->ListVisible(); }));
  // Down is a week later.
  ASSERT_EQ(Shell("xdotool key Down Return"), 0);
  SettleUntil(20000, [&] { return !edit->ListVisible(); });
  Picture(form, "date-chosen");
  EXPECT_EQ(Utf16ToUtf8(edit->Text()), Utf16ToUtf8(DateToStr(EncodeDate(2020, 6, 22))));
  EXPECT_EQ(saves, 0) << "Return chose from the menu";
  EXPECT_EQ(TrackedMenuWindow(), HWND());
}

// What comes between Alt's press and release, and whether the bar is then
// selected: Down opens "Файл", else it moves the selection a cell down.
TEST_F(GtkAltKeys, AltWithAClickTheWheelOrAnotherWindowSelectsNoMenu) {
  // Another program's window to go to with Alt+Tab.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(other), "Другое окно");
  gtk_window_move(GTK_WINDOW(other), 1300, 100);
  gtk_window_set_default_size(GTK_WINDOW(other), 300, 200);
  gtk_widget_show_all(other);
  struct TDestroy {
    GtkWidget* Widget;
    ~TDestroy() { gtk_widget_destroy(Widget); }
  } destroy{other};

  TCell* cell = nullptr;
  TCellEditorForm& form = OpenAt(u"Документ / Document", cell);
  ASSERT_FALSE(HasFatalFailure());
  TCellControl* control = form.Control();
  const std::string click = "mousemove " + test::At(control->ClientToScreen(test::Middle(cell))) + " click 1";
  struct Case {
    const char* between;
    const char* shot;
    std::string keys;
    bool selects;
  };
  const Case cases[] = {
      {"nothing", "alt-alone", WithAlt(""), true},
      {"a click", "alt-click", WithAlt(click), false},
      // openbox goes to the next desktop and back.
      {"the wheel", "alt-wheel", WithAlt("click 5 sleep 0.3 click 4"), false},
      {"Alt+Tab to another window and back", "alt-tab",
       "xdotool keydown Alt_L key Tab keyup Alt_L sleep 0.5 keydown Alt_L key Tab keyup Alt_L", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    SelectCell(control, cell);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
    // The steps run inside the menu's loop when the bar is selected.
    bool menu = false, moved = false;
    test::TSteps user;
    user.Then("Alt and " + std::string(c.between), [&] { Shell(c.keys); })
        .Then(
            "the keyboard back in the editor", [&] { return test::HasKeyboard(form.Handle()); },
            [] { Shell("xdotool key Down"); })
        .Then(
            "the menu open or the selection moved",
            [&] { return TrackedMenuWindow() != HWND() || control->StoredSelectedCell() != cell; },
            [&] {
              menu = TrackedMenuWindow() != HWND();
              moved = control->StoredSelectedCell() != cell;
              Picture(form, c.shot);
              if (menu) Shell("xdotool key Escape Escape");
            })
        .Then(
            "no menu open", [] { return TrackedMenuWindow() == HWND(); }, [] {});
    SettleUntil(120000, [&] { return user.Over(); });
    EXPECT_EQ(user.Failure(), "");
    EXPECT_EQ(menu, c.selects);
    EXPECT_EQ(moved, !c.selects);
  }
}

// AltGr (ISO_Level3_Shift) with a letter of the German layout types that
// layout's character, and selects no menu.
TEST_F(GtkAltKeys, AltGrLettersAreTyped) {
  UseLayouts("de", "");
  TCell* cell = nullptr;
  TCellEditorForm& form = OpenAt(u"от 13.12.2026", cell);
  ASSERT_FALSE(HasFatalFailure());
  TCellControl* control = form.Control();
  ASSERT_EQ(Shell("xdotool key ISO_Level3_Shift+q ISO_Level3_Shift+e"), 0);
  SettleUntil(20000, [&] { return control->EditorMode() && control->TextEditor()->Text() == u"@€"; });
  EXPECT_EQ(Utf16ToUtf8(control->TextEditor()->Text()), "@€");
  EXPECT_EQ(TrackedMenuWindow(), HWND());
  ASSERT_EQ(Shell("xdotool key Return"), 0);
  SettleUntil(20000, [&] { return !control->EditorMode(); });
  EXPECT_EQ(Utf16ToUtf8(cell->GetText()), "@€");
  control->SetModified(false);
}

}  // namespace
}  // namespace tabrix
