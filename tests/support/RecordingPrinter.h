#pragma once
// A printer back end for tests: its destinations are set by the test, and
// every submitted job is kept (destination, title, copies, bytes). While a
// TTestPrinters lives, the process's printer uses it and the print-document
// writer keeps each document's pages (copies of the metafiles) as the job's
// bytes stand for; both are put back when it goes.

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix::test {

struct TSubmittedJob {
  UnicodeString Destination;
  // The destination as the job was sent to it (a chosen paper included).
  TPrinterDestination Sent;
  UnicodeString Title;
  int Copies = 0;
  TPrinterOrientation Orientation = poPortrait;
  std::vector<Byte> Bytes;
  // The pages the writer was given, as metafiles of their own.
  std::vector<std::unique_ptr<TMetafile>> Pages;
  TPrintDocument Document;
};

class TRecordingPrinterBackend : public TPrinterBackend {
 public:
  std::vector<TPrinterDestination> Destinations() override { return List; }
  void Submit(const TPrinterDestination& destination, const UnicodeString& title, int copies,
              TPrinterOrientation orientation, std::span<const Byte> pdf) override {
    if (!Refusal.empty()) throw EPrinter(Refusal);
    TSubmittedJob job;
    job.Destination = destination.Name;
    job.Sent = destination;
    job.Title = title;
    job.Copies = copies;
    job.Orientation = orientation;
    job.Bytes.assign(pdf.begin(), pdf.end());
    job.Pages = std::move(PendingPages);
    job.Document = PendingDocument;
    PendingPages.clear();
    Jobs.push_back(std::move(job));
  }

  // What the document writer was last given, for the job Submit adds next.
  std::vector<std::unique_ptr<TMetafile>> PendingPages;
  TPrintDocument PendingDocument;
  std::vector<TPrinterDestination> List;
  std::vector<TSubmittedJob> Jobs;
  // Raised by Submit as the printing system's message when not empty.
  UnicodeString Refusal;
};

// An A4 destination with 5 mm margins at 300 dpi.
inline TPrinterDestination TestDestination(const char16_t* name, bool copies = true) {
  TPrinterDestination d;
  d.Name = name;
  d.Media = TPrinterMedia{21000, 29700, 500, 500, 500, 500};
  d.ResolutionX = d.ResolutionY = 300;
  d.CopiesSupported = copies;
  return d;
}

class TTestPrinters {
 public:
  explicit TTestPrinters(std::vector<TPrinterDestination> destinations)
      : Backend(std::make_shared<TRecordingPrinterBackend>()) {
    Backend->List = std::move(destinations);
    FOldPrinter = SetPrinter(std::make_unique<TPrinter>(Backend));
    TRecordingPrinterBackend* backend = Backend.get();
    FOldWriter = SetPrintDocumentWriter([backend](const TPrintDocument& doc) {
      // The bytes of a job name its page count; the pages themselves go to
      // the job that Submit adds next.
      backend->PendingPages.clear();
      for (HENHMETAFILE page : doc.Pages) {
        auto copy = std::make_unique<TMetafile>();
        copy->SetHandle(CopyEnhMetaFileW(page, nullptr));
        backend->PendingPages.push_back(std::move(copy));
      }
      backend->PendingDocument = doc;
      const std::string text = "pages " + std::to_string(doc.Pages.size());
      return std::vector<Byte>(text.begin(), text.end());
    });
  }
  ~TTestPrinters() {
    SetPrintDocumentWriter(std::move(FOldWriter));
    SetPrinter(std::move(FOldPrinter));
  }
  TTestPrinters(const TTestPrinters&) = delete;
  TTestPrinters& operator=(const TTestPrinters&) = delete;

  // The jobs submitted so far, each with the pages its document had.
  std::vector<TSubmittedJob>& Jobs() { return Backend->Jobs; }

  std::shared_ptr<TRecordingPrinterBackend> Backend;

 private:
  std::unique_ptr<TPrinter> FOldPrinter;
  TPrintDocumentWriter FOldWriter;
};

}  // namespace tabrix::test
