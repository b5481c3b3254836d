// cell-editor: opens the Zvk document named on the command line in the
// visual cell control, on the desktop (GTK 3; needs a display).
//
//   cell-editor [document.zvk]

#include <csignal>
#include <cstdio>

#include "CellEditorRun.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"

using namespace tabrix;

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: cell-editor [document.zvk]\n");
    return 2;
  }
  // Past a file-size limit a save then fails (EFBIG) and says so, as on a
  // full disk, instead of the signal ending the editor with the unsaved
  // document.
  std::signal(SIGXFSZ, SIG_IGN);
  auto desktop = CreateGtkBackend();
  if (!desktop) {
    std::fprintf(stderr, "cell-editor: cannot open the display\n");
    return 1;
  }
  return RunCellEditor({std::move(desktop), std::make_shared<TCupsPrinterBackend>(), MakePrintPdf},
                       argc == 2 ? argv[1] : nullptr);
}
