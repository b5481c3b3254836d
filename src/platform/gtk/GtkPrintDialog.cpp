#include "platform/gtk/GtkPrintDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/WinUser.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

namespace tabrix {

namespace {

// The longest paper side believed from the toolkit, in mm (10 m), as the
// printer believes no longer media.
constexpr double kMaxPaperMM = 10000.0;

std::int32_t HundredthsMM(double mm) {
  return static_cast<std::int32_t>(std::lround(std::clamp(mm, 0.0, kMaxPaperMM) * 100.0));
}

// The toolkit's page setup as a paper for the printer: the paper's portrait
// size, and the margins, which the page setup keeps for the portrait paper
// whatever its orientation.
TPrinterMedia MediaOf(GtkPageSetup* setup) {
  GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup);
  TPrinterMedia media;
  media.Width = HundredthsMM(gtk_paper_size_get_width(paper, GTK_UNIT_MM));
  media.Length = HundredthsMM(gtk_paper_size_get_height(paper, GTK_UNIT_MM));
  media.MarginLeft = HundredthsMM(gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM));
  media.MarginTop = HundredthsMM(gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM));
  media.MarginRight = HundredthsMM(gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM));
  media.MarginBottom = HundredthsMM(gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM));
  return media;
}

// A paper the toolkit knows by name for `media` (the printers' paper lists
// name theirs), else a custom one of its size.
constexpr double kSamePaperMM = 0.5;
GtkPaperSize* PaperFor(const TPrinterMedia& media) {
  const double width = media.Width / 100.0, length = media.Length / 100.0;
  GList* papers = gtk_paper_size_get_paper_sizes(FALSE);
  GtkPaperSize* found = nullptr;
  for (GList* p = papers; p && !found; p = p->next) {
    auto* paper = static_cast<GtkPaperSize*>(p->data);
    if (std::abs(gtk_paper_size_get_width(paper, GTK_UNIT_MM) - width) < kSamePaperMM &&
        std::abs(gtk_paper_size_get_height(paper, GTK_UNIT_MM) - length) < kSamePaperMM)
      found = gtk_paper_size_copy(paper);
  }
  g_list_free_full(papers, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
  return found ? found : gtk_paper_size_new_custom("custom", "Custom", width, length, GTK_UNIT_MM);
}

// The page setup the request shows first: its paper and orientation.
GtkPageSetup* PageSetupOf(const TPrintSetupRequest& request) {
  TPrinterMedia media = request.Paper;
  if (media.Width <= 0 || media.Length <= 0) {
    media.Width = kA4WidthHundredthsMM;
    media.Length = kA4LengthHundredthsMM;
  }
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper = PaperFor(media);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_paper_size_free(paper);
  gtk_page_setup_set_left_margin(setup, media.MarginLeft / 100.0, GTK_UNIT_MM);
  gtk_page_setup_set_top_margin(setup, media.MarginTop / 100.0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, media.MarginRight / 100.0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, media.MarginBottom / 100.0, GTK_UNIT_MM);
  gtk_page_setup_set_orientation(setup,
                                 request.Landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  return setup;
}

// Takes a confirmed dialog's choice into the request; false when no printer
// was chosen.
bool Apply(TPrintSetupRequest& request, GtkPrintUnixDialog* dialog) {
  GtkPrinter* chosen = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (!chosen) return false;
  request.Printer = Utf8ToUtf16(gtk_printer_get_name(chosen));
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  request.Copies = gtk_print_settings_get_n_copies(settings);
  g_object_unref(settings);
  GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(dialog);
  request.Paper = MediaOf(setup);
  const GtkPageOrientation orientation = gtk_page_setup_get_orientation(setup);
  request.Landscape =
      orientation == GTK_PAGE_ORIENTATION_LANDSCAPE || orientation == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
  return true;
}

}  // namespace

bool RunGtkPrintSetup(TPrintSetupRequest& request, GtkWindow* parent) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  GtkPageSetup* setup = nullptr;
  if (!request.Printer.empty()) {
    gtk_print_settings_set_printer(settings, Utf16ToUtf8(request.Printer).c_str());
    setup = PageSetupOf(request);
  }
  gtk_print_settings_set_n_copies(settings, request.Copies);

  // The dialog and the disabled owner, given back also on an exception.
  struct TOpen {
    GtkWidget* Widget;
    HWND Owner;
    bool Disabled = false;
    ~TOpen() {
      gtk_widget_destroy(Widget);
      if (Disabled) EnableWindow(Owner, TRUE);
    }
  } open{gtk_print_unix_dialog_new("Настройка печати", parent), GetActiveWindow()};
  auto* dialog = GTK_PRINT_UNIX_DIALOG(open.Widget);
  gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
  gtk_print_unix_dialog_set_settings(dialog, settings);
  g_object_unref(settings);
  if (setup) {
    gtk_print_unix_dialog_set_page_setup(dialog, setup);
    g_object_unref(setup);
  }
  // The dialog confirms a setting; it prints nothing.
  if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(open.Widget), GTK_RESPONSE_OK)) {
    gtk_button_set_label(GTK_BUTTON(ok), "_OK");
    gtk_button_set_use_underline(GTK_BUTTON(ok), TRUE);
  }
  gtk_window_set_modal(GTK_WINDOW(open.Widget), TRUE);

  // Escape and the window's close button answer without destroying it.
  g_signal_connect(open.Widget, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  int response = GTK_RESPONSE_NONE;
  g_signal_connect(open.Widget, "response",
                   G_CALLBACK(+[](GtkDialog*, gint r, gpointer answer) { *static_cast<int*>(answer) = r; }), &response);
  open.Disabled = open.Owner && IsWindowEnabled(open.Owner);
  if (open.Disabled) EnableWindow(open.Owner, FALSE);
  gtk_widget_show(open.Widget);
  // The window system goes on as in a modal form until the user answers.
  while (response == GTK_RESPONSE_NONE && !Application().Terminated())
    if (!Application().HandleMessage()) break;
  gtk_widget_hide(open.Widget);
  return (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_APPLY) && Apply(request, dialog);
}

}  // namespace tabrix
