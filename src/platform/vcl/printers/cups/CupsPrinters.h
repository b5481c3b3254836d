#pragma once
// The printers of the CUPS server the client library reaches (CUPS_SERVER,
// the user's and the system's client settings): every destination with its
// default media, printable margins, resolution, copies support and state,
// and PDF jobs submitted straight from memory.
//
// This unit is its own library (tabrix_platform_cups), the only one that
// links libcups: a program that prints links it and installs the back end
// at start-up (TInstall's Printers); the converter does not.

#include <memory>

#include "platform/vcl/printers/PrinterBackend.h"

namespace tabrix {

class TCupsPrinterBackend final : public TPrinterBackend {
 public:
  std::vector<TPrinterDestination> Destinations() override;
  // One job of one PDF document with the title as job name and, above 1,
  // the copies; a failure cancels the job and raises EPrinter with the
  // server's message. The job asks for the paper the pages were laid out
  // on; landscape pages ask for that paper turned (fed long edge first)
  // when the destination lists it as one of its sizes, and otherwise for
  // the paper itself, onto which the server turns them.
  void Submit(const TPrinterDestination& destination, const UnicodeString& title, int copies,
              TPrinterOrientation orientation, std::span<const Byte> pdf) override;
};

}  // namespace tabrix
