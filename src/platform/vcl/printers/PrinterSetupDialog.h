#pragma once
// TPrinterSetupDialog: the platform's printer-setup dialog, in which the user
// chooses the printer, its paper and orientation and the copies; a
// confirmed dialog leaves its choices in the process's printer (Printer()).
//
// The dialog is the desktop's (TWindowBackend::PrintSetupDialog; the GTK
// back end shows the toolkit's print dialog). Headless a test scripts the
// answer (ScriptedPrinterSetup); without one the dialog is cancelled. A
// dialog confirmed on a printer that is none of the process's destinations
// changes nothing: there is nothing to select.

#include <functional>
#include <optional>

#include "platform/vcl/printers/Printers.h"
#include "platform/win/window/WindowBackend.h"

namespace tabrix {

// A headless answer: confirmed or cancelled, and what a confirmed dialog
// chose (unset: left as it was).
struct TPrinterSetupAnswer {
  bool Confirmed = false;
  std::optional<int> PrinterIndex;
  std::optional<TPrinterOrientation> Orientation;
  std::optional<int> Copies;
  std::optional<TPrinterMedia> Media;
};
std::function<bool(TPrintSetupRequest& request)> ScriptedPrinterSetup(TPrinterSetupAnswer answer);

class TPrinterSetupDialog {
 public:
  // True when the user confirmed.
  bool Execute();
};

}  // namespace tabrix
