#pragma once
// TPrinterSetupDialog: the platform's printer-setup dialog, in which the user
// chooses the printer, its paper and orientation and the copies; a
// confirmed dialog leaves its choices in the process's printer (Printer()).
//
// What shows the dialog is a handler installed by the window system's back
// end (the desktop one shows the toolkit's print dialog). Headless there is
// no one to ask: without a handler the dialog is cancelled, and tests
// install a scripted answer (ScriptedPrinterSetup).

#include <functional>
#include <optional>

#include "platform/vcl/printers/Printers.h"

namespace tabrix {

// Shows the dialog over `printer`; true when it was confirmed (and the
// printer then holds the choices).
using TPrinterSetupHandler = std::function<bool(TPrinter& printer)>;
// Installs the handler; answers the previous one.
TPrinterSetupHandler SetPrinterSetupHandler(TPrinterSetupHandler handler);

// A headless answer: confirmed or cancelled, and what a confirmed dialog
// chose (unset: left as it was).
struct TPrinterSetupAnswer {
  bool Confirmed = false;
  std::optional<int> PrinterIndex;
  std::optional<TPrinterOrientation> Orientation;
  std::optional<int> Copies;
  std::optional<TPrinterMedia> Media;
};
TPrinterSetupHandler ScriptedPrinterSetup(TPrinterSetupAnswer answer);

class TPrinterSetupDialog {
 public:
  // True when the user confirmed.
  bool Execute();
};

}  // namespace tabrix
