#pragma once
// TPrinterBackend: where the platform printer (Printers.h) finds its printers
// and sends finished documents. The CUPS back end (cups/CupsPrinters.h, a
// library of its own so that programs that never print do not link libcups)
// answers the system's destinations; tests install a recording one. Without
// any back end there are no printers.
//
// Contract:
//   - Destinations() is asked when the printer list is first needed and on
//     TPrinter::Refresh; it answers the destinations in a stable order, at
//     most one marked as the default, and never raises (a server that cannot
//     be reached has no destinations).
//   - Submit() is called once per finished document, from EndDoc, with the
//     complete PDF file in memory; it returns when the destination accepted
//     the job and raises EPrinter with the server's message otherwise. It
//     writes no file of its own.
//   - Main thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/printers/PrinterTypes.h"
#include "platform/win/PrinterMedia.h"

namespace tabrix {

// One destination as the printing system describes it.
struct TPrinterDestination {
  UnicodeString Name;
  bool IsDefault = false;
  // The destination's default media with its printable margins; a size of
  // 0 when it names none (A4 is taken).
  TPrinterMedia Media;
  // Dots per inch; 0 when the destination says nothing (600 is taken).
  std::int32_t ResolutionX = 0;
  std::int32_t ResolutionY = 0;
  // The destination makes several copies of one job itself.
  bool CopiesSupported = false;
  // The destination is processing a job (busy) rather than idle.
  bool Processing = false;
};

class TPrinterBackend {
 public:
  virtual ~TPrinterBackend() = default;
  virtual std::vector<TPrinterDestination> Destinations() = 0;
  // Sends `pdf` to `destination` as one job named `title`, with `copies`
  // (1 unless the destination makes copies itself). `orientation` is how
  // the pages were laid out on the destination's media: landscape pages are
  // that paper turned a quarter.
  virtual void Submit(const TPrinterDestination& destination, const UnicodeString& title, int copies,
                      TPrinterOrientation orientation, std::span<const Byte> pdf) = 0;
};

}  // namespace tabrix
