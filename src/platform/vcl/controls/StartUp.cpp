/*
 * Installs the given process-wide back ends for the life of one object and restores them at its
 * end. Each flag records whether its part was given, so only those are put back, in the reverse
 * order of installation.
 */
#include "platform/vcl/controls/StartUp.h"

#include <utility>

#include "platform/win/controls/SystemClasses.h"

namespace tabrix {

TInstall::TInstall(TProcessParts parts)
    : FDesktop(parts.Desktop != nullptr),
      FPrinters(parts.Printers != nullptr),
      FPrintDocuments(static_cast<bool>(parts.PrintDocuments)) {
  if (FDesktop) FPrevious.Desktop = SetWindowBackend(std::move(parts.Desktop));
  if (FPrinters) FPrevious.Printers = SetPrinterBackend(std::move(parts.Printers));
  if (FPrintDocuments) FPrevious.PrintDocuments = SetPrintDocumentWriter(std::move(parts.PrintDocuments));
  RegisterSystemClasses();
}

TInstall::~TInstall() {
  if (FPrintDocuments) SetPrintDocumentWriter(std::move(FPrevious.PrintDocuments));
  if (FPrinters) SetPrinterBackend(std::move(FPrevious.Printers));
  if (FDesktop) SetWindowBackend(std::move(FPrevious.Desktop));
}

}  // namespace tabrix
