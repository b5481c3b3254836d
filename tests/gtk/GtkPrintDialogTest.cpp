// The printer-setup dialog on a real display: a private CUPS server with two
// queues, a private Xvfb, a form of ours in front, and the toolkit's print
// dialog opened over it and answered with keys as a person would. Every key
// goes once the dialog shows what it acts on (its printer list read from the
// server, the chosen queue's details in) and has handled the key before.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gtk/GtkTestSupport.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/PrinterSetupDialog.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "support/PdfTools.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

namespace tabrix {
namespace {

using test::Shell;
using test::TSteps;

constexpr const char* kDialogTitle = "Настройка печати";

// The toolkit's print dialog while it is shown, else null.
GtkPrintUnixDialog* ShownDialog() {
  GtkPrintUnixDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l && !found; l = l->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_PRINT_UNIX_DIALOG(l->data);
  g_list_free(all);
  return found;
}

// The first widget of `type` inside `root`, the toolkit's own parts of it
// included, depth first; null when there is none.
GtkWidget* FindWidget(GtkWidget* root, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  struct TSearch {
    GType Type;
    GtkWidget* Found = nullptr;
  } search{type};
  gtk_container_forall(
      GTK_CONTAINER(root),
      +[](GtkWidget* child, gpointer data) {
        auto* s = static_cast<TSearch*>(data);
        if (!s->Found) s->Found = FindWidget(child, s->Type);
      },
      &search);
  return search.Found;
}

// The dialog's printer list: its only tree view.
GtkTreeView* PrinterList(GtkPrintUnixDialog* dialog) {
  GtkWidget* list = FindWidget(GTK_WIDGET(dialog), GTK_TYPE_TREE_VIEW);
  return list ? GTK_TREE_VIEW(list) : nullptr;
}

// The names of the printers the list shows, in its order: each row holds
// its printer in a column of objects.
std::vector<std::string> ListedPrinters(GtkTreeView* list) {
  std::vector<std::string> names;
  GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
  if (!model) return names;
  const int columns = gtk_tree_model_get_n_columns(model);
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row))
    for (int c = 0; c < columns; ++c) {
      if (!g_type_is_a(gtk_tree_model_get_column_type(model, c), G_TYPE_OBJECT)) continue;
      GObject* object = nullptr;
      gtk_tree_model_get(model, &row, c, &object, -1);
      const bool printer = object && GTK_IS_PRINTER(object);
      if (printer) names.emplace_back(gtk_printer_get_name(GTK_PRINTER(object)));
      if (object) g_object_unref(object);
      if (printer) break;
    }
  return names;
}

// The row of the list's cursor; -1 when it has none.
int CursorRow(GtkTreeView* list) {
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_cursor(list, &path, nullptr);
  if (!path) return -1;
  const int row = gtk_tree_path_get_depth(path) > 0 ? gtk_tree_path_get_indices(path)[0] : -1;
  gtk_tree_path_free(path);
  return row;
}

std::string SelectedPrinter(GtkPrintUnixDialog* dialog) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  return printer ? gtk_printer_get_name(printer) : "";
}

// The copies the dialog would answer now.
int CopiesShown(GtkPrintUnixDialog* dialog) {
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  const int copies = gtk_print_settings_get_n_copies(settings);
  g_object_unref(settings);
  return copies;
}

// The selected queue's details (its papers, its options) have come from
// the server, and the dialog lets its choice be confirmed.
bool DetailsIn(GtkPrintUnixDialog* dialog) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return printer && gtk_printer_has_details(printer) && ok && gtk_widget_is_sensitive(ok);
}

GtkWidget* FocusedWidget(GtkPrintUnixDialog* dialog) { return gtk_window_get_focus(GTK_WINDOW(dialog)); }

// A person at the dialog, one key at a time: a key goes once the dialog has
// handled the one before (its release reached the dialog), so that what it
// shows after a key is what that key did, however slow the machine.
class TDialogUser {
 public:
  TDialogUser() = default;
  TDialogUser(const TDialogUser&) = delete;
  TDialogUser& operator=(const TDialogUser&) = delete;

  // The dialog on the screen, and the keyboard given to it by its window
  // (there is no window manager to give it); then it has shown the request's
  // printer, selected in its list once the server named it.
  TDialogUser& Opens(const std::string& requestPrinter) {
    FSteps
        .Then(
            "the dialog on the screen",
            [this] { return (FDialog = ShownDialog()) && test::ToolkitWindowShown(kDialogTitle); },
            [this] {
              FReleased.clear();
              g_signal_connect(FDialog, "key-release-event",
                               G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) {
                                 ++static_cast<TDialogUser*>(self)->FReleased[gdk_keyval_to_lower(key->keyval)];
                                 return FALSE;
                               }),
                               this);
              const unsigned long window = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(FDialog)));
              Shell("xdotool windowfocus --sync " + std::to_string(window));
            })
        .Then(
            "the dialog with the keyboard and " + requestPrinter + " selected",
            [this, requestPrinter] {
              return test::ToolkitWindowHasKeyboard(kDialogTitle) && SelectedPrinter(FDialog) == requestPrinter;
            },
            [] {});
    return *this;
  }

  // The key `key` answers (an X key name) pressed until `done` holds; no key
  // while it answers none.
  TDialogUser& PressUntil(const std::string& what, std::function<std::string()> key, std::function<bool()> done) {
    FSteps.Then(
        what,
        [this, key, done, sent = std::map<guint, int>()]() mutable {
          if (done()) return true;
          for (const auto& [value, count] : sent)
            if (FReleased[value] < count) return false;
          const std::string name = key();
          if (name.empty()) return false;
          ++sent[gdk_keyval_to_lower(gdk_keyval_from_name(name.c_str()))];
          Shell("xdotool key " + name);
          return false;
        },
        [] {});
    return *this;
  }

  // The queue `printer` chosen in the list with the arrow keys. The dialog
  // selects the printer of the list's cursor in its own time (a key may
  // move the cursor well before the selection follows), so no key goes
  // while the cursor is on the queue's row: one more would move it off.
  TDialogUser& Chooses(const std::string& printer) {
    FChosen = printer;
    auto row = [this, printer] {
      const std::vector<std::string> names = ListedPrinters(PrinterList(FDialog));
      return static_cast<int>(std::find(names.begin(), names.end(), printer) - names.begin());
    };
    PressUntil(
        "the printer list focused", [] { return "Tab"; },
        [this] { return FocusedWidget(FDialog) == GTK_WIDGET(PrinterList(FDialog)); });
    return PressUntil(
        printer + " chosen",
        [this, row]() -> std::string {
          const int cursor = CursorRow(PrinterList(FDialog)), target = row();
          return cursor == target ? "" : cursor < target ? "Down" : "Up";
        },
        [this, row, printer] {
          return CursorRow(PrinterList(FDialog)) == row() && SelectedPrinter(FDialog) == printer;
        });
  }

  // The copies typed into their field, reached by its mnemonic.
  TDialogUser& Copies(int copies) {
    FSteps.Then("the copies' mnemonic", [] { Shell("xdotool key alt+s"); })
        .Then(
            "the copies field focused", [this] { return GTK_IS_SPIN_BUTTON(FocusedWidget(FDialog)); },
            [copies] { Shell("xdotool key ctrl+a " + std::to_string(copies) + " Tab"); })
        .Then(
            std::to_string(copies) + " copies", [this, copies] { return CopiesShown(FDialog) == copies; }, [] {});
    return *this;
  }

  // The last key, once the chosen queue's details are in.
  TDialogUser& Answers(const std::string& key) {
    FSteps.Then(
        "the chosen queue's details", [this] { return SelectedPrinter(FDialog) == FChosen && DetailsIn(FDialog); },
        [key] { Shell("xdotool key " + key); });
    return *this;
  }

  // Empty when every step ran; else the step waited for.
  std::string Failure() const { return FSteps.Failure(); }

 private:
  TSteps FSteps{60000};
  GtkPrintUnixDialog* FDialog = nullptr;
  std::string FChosen;
  // Key releases the dialog has had, by key value.
  std::map<guint, int> FReleased;
};

TEST(GtkPrintDialog, ChoosesTheQueueAndTheCopiesOrLeavesAllAsItWas) {
  testing::TempFolder folder;
  testing::TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  const std::filesystem::path first = folder / "out/first.pdf", second = folder / "out/second.pdf";
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixFirst", first, true), "");
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixSecond", second, false), "");
  // Both our printers and the toolkit's list come from the private server.
  setenv("CUPS_SERVER", cupsd.Socket().c_str(), 1);
  cupsSetServer(cupsd.Socket().c_str());
  TInstall printers({nullptr, std::make_shared<TCupsPrinterBackend>(), MakePrintPdf});
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");

  TPrinter* printer = Printer();
  ASSERT_EQ(printer->Printers(), (std::vector<UnicodeString>{u"TabrixFirst", u"TabrixSecond"}));
  ASSERT_EQ(printer->PrinterIndex(), 0);
  {
    TForm form(nullptr);
    form.SetCaption(u"Отчёт");
    form.SetBounds(100, 100, 300, 200);
    ASSERT_TRUE(test::ShowOnScreen(form));
    TPrinterSetupDialog dialog;

    // Another queue and three copies, then Escape: nothing changes.
    {
      TDialogUser user;
      user.Opens("TabrixFirst").Chooses("TabrixSecond").Copies(3).Answers("Escape");
      EXPECT_FALSE(dialog.Execute());
      EXPECT_EQ(user.Failure(), "");
    }
    EXPECT_EQ(printer->PrinterIndex(), 0);
    EXPECT_EQ(printer->Copies(), 1);
    EXPECT_FALSE(printer->Media());
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));

    // The same, confirmed with Enter.
    {
      TDialogUser user;
      user.Opens("TabrixFirst").Chooses("TabrixSecond").Copies(3).Answers("Return");
      EXPECT_TRUE(dialog.Execute());
      EXPECT_EQ(user.Failure(), "");
    }
    EXPECT_EQ(printer->PrinterIndex(), 1);
    EXPECT_EQ(printer->Copies(), 3);
    // The paper shown was the queue's own, and stays so.
    ASSERT_TRUE(printer->Media());
    EXPECT_EQ(printer->Media()->Width, printer->Destination().Media.Width);
    EXPECT_EQ(printer->Media()->Length, printer->Destination().Media.Length);
    EXPECT_EQ(printer->Orientation(), poPortrait);
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  }

  // A page printed now goes to the chosen queue, three times.
  printer->BeginDoc();
  printer->Canvas()->TextOut(100, 100, u"Печать");
  printer->EndDoc();
  // Whichever queue the job reached, once it has.
  EXPECT_TRUE(test::SettleUntil(120000, [&] { return test::PrintJobDone(first) || test::PrintJobDone(second); }))
      << cupsd.ErrorLog();
  EXPECT_TRUE(test::PrintJobDone(second));
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(testing::PdfInfo(second).Pages, 3);
  cupsSetServer(nullptr);
  unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace tabrix
