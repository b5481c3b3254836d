#pragma once
// The one start-up place of a program: TInstall puts every process-wide
// part in place for the life of one scope object, and puts back what was
// there before when the scope ends, in the reverse order.
//
// The parts:
//   Desktop         the window back end with every desktop service
//                   (WindowBackend.h); default: the headless one
//   Printers        the printers' back end (the CUPS one, platform/vcl/
//                   printers/cups); default: no printers
//   PrintDocuments  what makes the file a printer is sent (the PDF writer's
//                   MakePrintPdf); default: none, and printing fails
// A part left empty stays as it is, so that a scope inside another (a test
// that shows its windows on a display) replaces only what it names. Every
// scope registers the system's window classes ("EDIT") too.
//
//   int main() {
//     TInstall parts({CreateGtkBackend(), std::make_shared<TCupsPrinterBackend>(), MakePrintPdf});
//     ...
//   }
//
// Only while no window exists, at both ends of the scope.

#include <memory>

#include "platform/vcl/printers/Printers.h"
#include "platform/win/window/WindowBackend.h"

namespace tabrix {

struct TProcessParts {
  std::unique_ptr<TWindowBackend> Desktop;
  std::shared_ptr<TPrinterBackend> Printers;
  TPrintDocumentWriter PrintDocuments;
};

class TInstall {
 public:
  explicit TInstall(TProcessParts parts);
  ~TInstall();
  TInstall(const TInstall&) = delete;
  TInstall& operator=(const TInstall&) = delete;

 private:
  // What the scope replaced, put back at its end.
  TProcessParts FPrevious;
  bool FDesktop = false;
  bool FPrinters = false;
  bool FPrintDocuments = false;
};

}  // namespace tabrix
