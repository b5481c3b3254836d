#include "platform/vcl/printers/PrinterSetupDialog.h"

#include <utility>

namespace tabrix {

namespace {

TPrinterSetupHandler& Handler() {
  static auto* handler = new TPrinterSetupHandler;
  return *handler;
}

}  // namespace

TPrinterSetupHandler SetPrinterSetupHandler(TPrinterSetupHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

TPrinterSetupHandler ScriptedPrinterSetup(TPrinterSetupAnswer answer) {
  return [answer](TPrinter& printer) {
    if (!answer.Confirmed) return false;
    if (answer.PrinterIndex) printer.SetPrinterIndex(*answer.PrinterIndex);
    if (answer.Media) printer.SetMedia(*answer.Media);
    if (answer.Orientation) printer.SetOrientation(*answer.Orientation);
    if (answer.Copies) printer.SetCopies(*answer.Copies);
    return true;
  };
}

bool TPrinterSetupDialog::Execute() {
  const TPrinterSetupHandler handler = Handler();
  return handler ? handler(*Printer()) : false;
}

}  // namespace tabrix
