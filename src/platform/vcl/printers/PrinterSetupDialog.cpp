/*
 * Connects the printer-setup dialog to the process printer. Execute fills a request from the
 * printer's current state, lets the window back end's dialog edit it, then writes the confirmed
 * choices back. ScriptedPrinterSetup builds a callback that edits the same request headlessly from
 * a fixed answer.
 */
#include "platform/vcl/printers/PrinterSetupDialog.h"

#include <algorithm>

namespace tabrix {

std::function<bool(TPrintSetupRequest& request)> ScriptedPrinterSetup(TPrinterSetupAnswer answer) {
  return [answer](TPrintSetupRequest& request) {
    if (!answer.Confirmed) return false;
    // An index outside the request's printer list is ignored, so the printer already in the
    // request stays chosen.
    if (answer.PrinterIndex && *answer.PrinterIndex >= 0 &&
        static_cast<std::size_t>(*answer.PrinterIndex) < request.Printers.size())
      request.Printer = request.Printers[static_cast<std::size_t>(*answer.PrinterIndex)];
    // No paper chosen: the printer keeps its own.
    request.Paper = answer.Media.value_or(TPrinterMedia{});
    if (answer.Orientation) request.Landscape = *answer.Orientation == poLandscape;
    if (answer.Copies) request.Copies = *answer.Copies;
    return true;
  };
}

bool TPrinterSetupDialog::Execute() {
  TPrinter& printer = *Printer();
  // What the printer holds now is what the dialog shows first.
  TPrintSetupRequest request;
  request.Printers.assign(printer.Printers().begin(), printer.Printers().end());
  const int index = printer.PrinterIndex();
  // With no printer selected (index -1), the request keeps an empty printer and paper, so the
  // dialog starts with nothing chosen.
  if (index >= 0) {
    request.Printer = request.Printers[static_cast<std::size_t>(index)];
    request.Paper = printer.Media().value_or(printer.Destination().Media);
    request.Landscape = printer.Orientation() == poLandscape;
  }
  request.Copies = printer.Copies();
  if (!WindowBackend().PrintSetupDialog(request)) return false;
  if (!request.Printer.empty()) {
    const auto chosen = std::find(request.Printers.begin(), request.Printers.end(), request.Printer);
    // A returned name that is not in the list is treated as a cancel and answers false.
    if (chosen == request.Printers.end()) return false;
    const int at = static_cast<int>(chosen - request.Printers.begin());
    if (at != index) printer.SetPrinterIndex(at);
  }
  // Paper, orientation and copies need a selected printer; with none, nothing is applied, yet a
  // confirmed dialog still answers true.
  if (printer.PrinterIndex() < 0) return true;
  // A zero-sized paper (the scripted "no paper chosen") leaves the printer's media as it is.
  if (request.Paper.Width > 0 && request.Paper.Length > 0) printer.SetMedia(request.Paper);
  printer.SetOrientation(request.Landscape ? poLandscape : poPortrait);
  printer.SetCopies(request.Copies);
  return true;
}

}  // namespace tabrix
