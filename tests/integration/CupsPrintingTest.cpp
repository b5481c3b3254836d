// Printing a report on a real CUPS server: the test starts its own cupsd
// with a private configuration in a temporary folder (its own socket; no
// system service is touched), adds a queue whose device is a file in that
// folder, prints, and judges the file the job produced with the PDF readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CupsSession.h"
#include "Fixtures.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "render/PrintSetupForm.h"
#include "support/PdfTools.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::RunProcess;

using testing::kLpstat;
using testing::kPdfPrinterPpd;
using testing::TCupsPrinting;
using testing::TPrivateCupsd;
using testing::WaitForCompletedJobs;

TEST(CupsPrinting, ARangeOfAReportWithTwoCopiesReachesTheQueuesFile) {
  testing::TempFolder folder;
  TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  ASSERT_TRUE(fs::exists(kPdfPrinterPpd)) << "the PDF printer driver of cups-filters is missing";
  const fs::path device = folder / "out/job.pdf";
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixTest", device, true), "");

  TCupsPrinting printing(cupsd.Socket());
  ASSERT_EQ(Printer()->Printers(), std::vector<UnicodeString>{u"TabrixTest"});
  EXPECT_TRUE(Printer()->Capabilities().Contains(pcCopies));
  EXPECT_FALSE(Printer()->Destination().Processing);

  // Three rows, each too tall to share a page with another: three pages.
  testing::RowsDocument rows;
  rows.Texts = {"Page one", "Page two", "Page three"};
  rows.RowHeight = 700;
  const fs::path document = folder / "report.zvk";
  testing::WriteFileBytes(document, testing::BuildRowsDocument(rows));
  auto control = TCustomCellControl::CreateInvisible();
  control->LoadFromFile(Utf8ToUtf16(document.string()));
  control->SetPrintingString(u"numall2-3");
  TCellReport report;
  report.SetBackGround(control.get());
  report.SetCopyCount(2);
  SetPrintSetupForm([](TPrintSetupFields&, bool) { return true; });
  report.Print(u"Tabrix printing test");
  SetPrintSetupForm(nullptr);

  ASSERT_TRUE(WaitForCompletedJobs(cupsd, "TabrixTest", 1)) << cupsd.ErrorLog();
  const std::string jobs = RunProcess({kLpstat, "-W", "completed", "-o", "TabrixTest"}, {}, cupsd.Env()).Out;
  EXPECT_EQ(jobs.find("TabrixTest-1 "), 0u) << jobs;  // one job: the copies are the server's

  std::string check;
  EXPECT_TRUE(testing::QpdfCheck(device, &check)) << check;
  const testing::PdfInfoResult info = testing::PdfInfo(device);
  ASSERT_TRUE(info.Ok);
  // Pages 2 and 3, twice.
  ASSERT_EQ(info.Pages, 4);
  int two = 0, three = 0;
  for (int page = 1; page <= info.Pages; ++page) {
    const std::string text = testing::PdfText(device, page, page);
    EXPECT_EQ(text.find("Page one"), std::string::npos) << page;
    two += text.find("Page two") != std::string::npos;
    three += text.find("Page three") != std::string::npos;
  }
  EXPECT_EQ(two, 2);
  EXPECT_EQ(three, 2);
  // The fonts travel with the job: every font is embedded.
  const auto fonts = RunProcess({"/usr/bin/pdffonts", device.string()});
  ASSERT_EQ(fonts.ExitCode, 0);
  const std::size_t emb = fonts.Out.find("emb");
  ASSERT_NE(emb, std::string::npos) << fonts.Out;
  std::size_t line = fonts.Out.find("\n---");
  ASSERT_NE(line, std::string::npos) << fonts.Out;
  int embedded = 0;
  for (line = fonts.Out.find('\n', line + 1); line != std::string::npos && line + 1 < fonts.Out.size();
       line = fonts.Out.find('\n', line + 1)) {
    EXPECT_EQ(fonts.Out.substr(line + 1 + emb, 3), "yes") << fonts.Out;
    ++embedded;
  }
  EXPECT_GE(embedded, 1) << fonts.Out;
}

// A private server with one default PDF queue whose paper is A4, not the
// driver's Letter: the test's printer prints to it.
class CupsQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FCupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << FCupsd.Failure();
    ASSERT_TRUE(fs::exists(kPdfPrinterPpd)) << "the PDF printer driver of cups-filters is missing";
    ASSERT_EQ(FCupsd.AddPdfQueue("TabrixA4", Device(), true), "");
    ASSERT_EQ(RunProcess({testing::kLpadmin, "-p", "TabrixA4", "-o", "PageSize=A4"}, {}, FCupsd.Env()).ExitCode, 0);
    FPrinting = std::make_unique<TCupsPrinting>(FCupsd.Socket());
  }
  void TearDown() override {
    SetPrintSetupForm(nullptr);
    FPrinting.reset();
  }
  fs::path Device() const { return FFolder / "out/job.pdf"; }

  // Prints the rows as one report (pages `range`, "" for all) and waits for
  // the job's file.
  void PrintRows(const std::vector<std::string>& texts, const std::u16string& range, int copies) {
    testing::RowsDocument rows;
    rows.Texts = texts;
    rows.RowHeight = 700;  // one row a page
    const fs::path document = FFolder / "report.zvk";
    testing::WriteFileBytes(document, testing::BuildRowsDocument(rows));
    auto control = TCustomCellControl::CreateInvisible();
    control->LoadFromFile(Utf8ToUtf16(document.string()));
    if (!range.empty()) control->SetPrintingString(range);
    TCellReport report;
    report.SetBackGround(control.get());
    report.SetCopyCount(copies);
    SetPrintSetupForm([](TPrintSetupFields&, bool) { return true; });
    report.Print(u"Tabrix paper test");
    ASSERT_TRUE(WaitForCompletedJobs(FCupsd, "TabrixA4", 1)) << FCupsd.ErrorLog();
  }

  testing::TempFolder FFolder;
  TPrivateCupsd FCupsd{FFolder.Path()};
  std::unique_ptr<TCupsPrinting> FPrinting;
};

TEST_F(CupsQueue, TheQueuesDefaultPaperIsThePagesPaper) {
  ASSERT_EQ(Printer()->Printers(), std::vector<UnicodeString>{u"TabrixA4"});
  // The driver states A4 in whole points.
  EXPECT_NEAR(Printer()->Destination().Media.Width, 21000, 20);
  EXPECT_NEAR(Printer()->Destination().Media.Length, 29700, 20);
  PrintRows({"First"}, u"", 1);
  const testing::PdfInfoResult info = testing::PdfInfo(Device());
  ASSERT_TRUE(info.Ok);
  ASSERT_EQ(info.PageSizes.size(), 1u);
  EXPECT_NEAR(info.PageSizes[0].Width, 595, 1);
  EXPECT_NEAR(info.PageSizes[0].Height, 842, 1);
}

TEST_F(CupsQueue, CopiesOfARangeComeOutCollated) {
  PrintRows({"Alpha", "Bravo", "Charlie"}, u"numall2-3", 2);
  const testing::PdfInfoResult info = testing::PdfInfo(Device());
  ASSERT_EQ(info.Pages, 4);
  std::string order;
  for (int page = 1; page <= info.Pages; ++page) {
    const std::string text = testing::PdfText(Device(), page, page);
    order += text.find("Bravo") != std::string::npos ? "2" : text.find("Charlie") != std::string::npos ? "3" : "?";
  }
  EXPECT_EQ(order, "2323");
}

}  // namespace
}  // namespace tabrix
