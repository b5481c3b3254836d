// GtkFileChooserDialog in save mode (open mode for an open dialog): the
// dialog's filters become the chooser's, a change of filter is told to the
// dialog (which may rename the file), and the confirmed name comes back.

#include "platform/gtk/GtkFileDialog.h"

#include <string>
#include <vector>

#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace tabrix {

namespace {

// Shared between the dialog's setup and the filter-change handler; Filters holds the chooser's
// filters in the dialog's order, so a position in it maps to the dialog's 1-based filter index.
struct TChooser {
  GtkFileChooser* Chooser = nullptr;
  std::vector<GtkFileFilter*> Filters;
  TFileDialogRequest* Request = nullptr;
};

// Finds the newly chosen filter in Filters; a filter not in the list, or the index the request
// already holds, changes nothing.
void FilterChanged(GObject*, GParamSpec*, gpointer data) {
  auto* c = static_cast<TChooser*>(data);
  GtkFileFilter* current = gtk_file_chooser_get_filter(c->Chooser);
  for (std::size_t i = 0; i < c->Filters.size(); ++i) {
    if (c->Filters[i] != current) continue;
    const int index = static_cast<int>(i) + 1;
    if (index == c->Request->FilterIndex) return;
    c->Request->FilterIndex = index;
    // The chooser's typed name goes to the dialog, which may change it.
    if (gchar* typed = gtk_file_chooser_get_current_name(c->Chooser)) {
      c->Request->FileName = Utf8ToUtf16(typed);
      g_free(typed);
    }
    const UnicodeString before = c->Request->FileName;
    if (c->Request->TypeChanged) c->Request->TypeChanged(index);
    // Only a name the callback actually changed is written back, and only its file part. For
    // example, "report.txt" becoming "report.csv" replaces the typed name.
    if (c->Request->FileName != before)
      gtk_file_chooser_set_current_name(c->Chooser, Utf16ToUtf8(ExtractFileName(c->Request->FileName)).c_str());
    return;
  }
}

}  // namespace

bool RunGtkFileDialog(TFileDialogRequest& request, GtkWindow* parent) {
  const UnicodeString defaultTitle = request.Open ? u"Открыть" : u"Сохранить как";
  const std::string title = Utf16ToUtf8(request.Title.empty() ? defaultTitle : request.Title);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), parent, request.Open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "Отмена",
      GTK_RESPONSE_CANCEL, request.Open ? "Открыть" : "Сохранить", GTK_RESPONSE_ACCEPT, nullptr);
  TChooser c;
  c.Chooser = GTK_FILE_CHOOSER(dialog);
  c.Request = &request;
  if (!request.Open) gtk_file_chooser_set_do_overwrite_confirmation(c.Chooser, TRUE);
  // Each filter's patterns are split at ';', and empty pieces are skipped. For example,
  // "*.txt;;*.csv;" adds "*.txt" and "*.csv".
  for (const auto& [name, patterns] : FileDialogFilters(request.Filter)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Utf16ToUtf8(name).c_str());
    std::size_t start = 0;
    while (start <= patterns.size()) {
      const std::size_t semi = patterns.find(u';', start);
      const UnicodeString one =
          patterns.substr(start, semi == UnicodeString::npos ? UnicodeString::npos : semi - start);
      if (!one.empty()) gtk_file_filter_add_pattern(filter, Utf16ToUtf8(one).c_str());
      if (semi == UnicodeString::npos) break;
      start = semi + 1;
    }
    gtk_file_chooser_add_filter(c.Chooser, filter);  // the chooser owns it
    c.Filters.push_back(filter);
  }
  // FilterIndex is 1-based, so 2 selects Filters[1]; an index out of range leaves GTK's default
  // selection.
  if (request.FilterIndex >= 1 && request.FilterIndex <= static_cast<int>(c.Filters.size()))
    gtk_file_chooser_set_filter(c.Chooser, c.Filters[static_cast<std::size_t>(request.FilterIndex - 1)]);
  UnicodeString folder = request.InitialDir;
  // Without an initial folder, the folder part of the given file name is used instead.
  if (folder.empty()) folder = ExtractFilePath(request.FileName);
  if (!folder.empty()) gtk_file_chooser_set_current_folder(c.Chooser, FileNameToNative(folder).c_str());
  if (request.Open) {
    if (!request.FileName.empty()) gtk_file_chooser_set_filename(c.Chooser, FileNameToNative(request.FileName).c_str());
  } else {
    gtk_file_chooser_set_current_name(c.Chooser, Utf16ToUtf8(ExtractFileName(request.FileName)).c_str());
  }
  // Connected only after the initial filter is set, so that setup does not call TypeChanged; &c
  // stays valid because the dialog is destroyed before c goes out of scope.
  g_signal_connect(dialog, "notify::filter", G_CALLBACK(FilterChanged), &c);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  const bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
  if (confirmed)
    if (gchar* name = gtk_file_chooser_get_filename(c.Chooser)) {
      request.FileName = NativeToFileName(name);
      g_free(name);
    }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return confirmed;
}

}  // namespace tabrix
