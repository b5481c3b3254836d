// cell-editor: opens the Zvk document named on the command line in the
// visual cell control, on the desktop (GTK 3; needs a display).
//
//   cell-editor [document.zvk]

#include <csignal>
#include <cstdio>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "foundation/TextSettings.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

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
  TInstall parts({std::move(desktop), std::make_shared<TCupsPrinterBackend>(), MakePrintPdf});
  // The text layer reads its settings for the screen the back end found:
  // on a scaled monitor the document's fonts keep their pixel sizes.
  InitializeTextLayer();
  InitializeControlModule();
  // Failures of the menu's commands are told in a message box.
  Application().OnException = [](TObject*, const Exception& e) {
    MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
  };
  int code = 0;
  {
    TCellEditorForm form(nullptr);
    Application().SetMainForm(&form);
    form.Show();
    form.Control()->SetFocus();
    // A file that cannot be read is told in a message box over the form.
    bool opened = true;
    if (argc == 2) {
      try {
        form.OpenFile(NativeToFileName(argv[1]));
      } catch (const Exception& e) {
        // A name in another encoding than UTF-8 shows as it was given.
        std::fprintf(stderr, "cell-editor: %s\n", FileNameToNative(e.Message()).c_str());
        code = 1;
        opened = false;
      }
    }
    if (opened) Application().Run();
  }
  FinalizeControlModule();
  FinalizeTextLayer();
  return code;
}
