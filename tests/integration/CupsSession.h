#pragma once
// The process's printer over the CUPS back end of a private cupsd and our
// PDF writer, for the duration of a test; and waiting for its jobs.

#include <cups/cups.h>

#include <chrono>
#include <string>
#include <thread>

#include "pdf/PdfPrintDocument.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "support/PdfTools.h"
#include "support/PrivateCupsd.h"

namespace tabrix::testing {

constexpr auto kJobTimeout = std::chrono::seconds(60);

// The client library points at `socket` while it lives.
class TCupsPrinting {
 public:
  explicit TCupsPrinting(const std::string& socket) : FServer(socket), FParts(Printing()) {}
  TCupsPrinting(const TCupsPrinting&) = delete;
  TCupsPrinting& operator=(const TCupsPrinting&) = delete;

 private:
  // The server is set before the printers read their destinations, and let
  // go after they are gone.
  struct TServer {
    explicit TServer(const std::string& socket) { cupsSetServer(socket.c_str()); }
    ~TServer() { cupsSetServer(nullptr); }
  };
  static TProcessParts Printing() { return {nullptr, std::make_shared<TCupsPrinterBackend>(), MakePrintPdf}; }
  TServer FServer;
  TInstall FParts;
};

// Waits until the queue's job list shows `count` completed jobs; false on
// timeout.
inline bool WaitForCompletedJobs(const TPrivateCupsd& cupsd, const char* queue, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kJobTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string out = RunProcess({kLpstat, "-W", "completed", "-o", queue}, {}, cupsd.Env()).Out;
    std::size_t lines = 0;
    for (char c : out) lines += c == '\n';
    if (lines >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace tabrix::testing
