// Printing a report on a real CUPS server: the test starts its own cupsd
// with a private configuration in a temporary folder (its own socket; no
// system service is touched), adds a queue whose device is a file in that
// folder, prints, and judges the file the job produced with the PDF readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CupsSession.h"
#include "Fixtures.h"
#include "document/CustomCellControl.h"
#include "document/PageParameters.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "render/PrintSetupForm.h"
#include "support/PdfTools.h"
#include "support/PrivateCupsd.h"
#include "support/SeamScope.h"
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
  {
    const testing::TSeamScope<TPrintSetupForm> form(SetPrintSetupForm, [](TPrintSetupFields&, bool) { return true; });
    report.Print(u"Tabrix printing test");
  }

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

// A PDF printer of A4 paper that can also take it turned a quarter (fed
// long edge first), so that a landscape page fits it unturned.
constexpr const char* kTurnablePaperPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TBXTURN.PPD"
*Manufacturer: "Tabrix"
*Product: "(Tabrix Turnable Paper PDF Printer)"
*ModelName: "Tabrix Turnable Paper PDF Printer"
*ShortNickName: "Tabrix Turnable Paper PDF Printer"
*NickName: "Tabrix Turnable Paper PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A4Rotated/A4 Long Edge First: "<</PageSize[842 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A4Rotated/A4 Long Edge First: "<</PageSize[842 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea A4Rotated/A4 Long Edge First: "18 18 824 577"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A4Rotated/A4 Long Edge First: "842 595"
)ppd";

// The box around what is drawn on a rendered page within [x0, x1) x
// [y0, y1) (right and bottom exclusive); empty when nothing is.
struct TInkBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};
TInkBox InkBox(const testing::RgbPicture& picture, int x0, int y0, int x1, int y1) {
  TInkBox box{x1, y1, x0, y0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (picture.CountInked(x, y, x + 1, y + 1)) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box.Right > box.Left ? box : TInkBox{};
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
  // The file a queue prints into.
  fs::path Device(const std::string& queue = "TabrixA4") const { return FFolder / ("out/" + queue + ".pdf"); }

  // Prints the document of `rows` as one report (pages `range`, "" for
  // all) on the selected printer, which is `queue`, and waits for the job's
  // file.
  void Print(const testing::RowsDocument& rows, const std::u16string& range, int copies,
             TPrinterOrientation orientation = poPortrait, const char* queue = "TabrixA4") {
    const fs::path document = FFolder / "report.zvk";
    testing::WriteFileBytes(document, testing::BuildRowsDocument(rows));
    auto control = TCustomCellControl::CreateInvisible();
    control->LoadFromFile(Utf8ToUtf16(document.string()));
    if (!range.empty()) control->SetPrintingString(range);
    control->PageParameters()->SetOrientation(orientation);
    TCellReport report;
    report.SetBackGround(control.get());
    report.SetCopyCount(copies);
    SetPrintSetupForm([](TPrintSetupFields&, bool) { return true; });
    report.Print(u"Tabrix paper test");
    ASSERT_TRUE(WaitForCompletedJobs(FCupsd, queue, 1)) << FCupsd.ErrorLog();
  }
  // The rows, one a page.
  void PrintRows(const std::vector<std::string>& texts, const std::u16string& range, int copies) {
    testing::RowsDocument rows;
    rows.Texts = texts;
    rows.RowHeight = 700;  // one row a page
    Print(rows, range, copies);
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

// A landscape report as a person sees the printed file. Where the queue
// can take its paper turned, the page is that landscape sheet and the text
// runs left to right along its top, upright. Where the paper only goes in
// upright (an A4 portrait queue, like most physical printers), the page is
// the printer's A4 with the whole report turned onto it.
TEST_F(CupsQueue, ALandscapeReportPrintsOnTheQueuesPaperUprightWhereItCanBeTurned) {
  const fs::path ppd = FFolder / "turnable.ppd";
  testing::WriteFileBytes(ppd, kTurnablePaperPpd);
  ASSERT_EQ(FCupsd.AddQueue("TabrixTurnable", Device("TabrixTurnable"), ppd, false), "");
  Printer()->Refresh();
  ASSERT_EQ(Printer()->Printers().size(), 2u);

  struct TCase {
    const char* Queue;
    bool Upright;  // else turned onto portrait paper
  };
  for (const TCase c : {TCase{"TabrixTurnable", true}, TCase{"TabrixA4", false}}) {
    SCOPED_TRACE(c.Queue);
    const auto& names = Printer()->Printers();
    const auto at = std::find(names.begin(), names.end(), Utf8ToUtf16(c.Queue));
    ASSERT_NE(at, names.end());
    Printer()->SetPrinterIndex(static_cast<int>(at - names.begin()));
    testing::RowsDocument rows;
    rows.Texts = {"Landscape report reads upright"};
    rows.FontSize = 14;
    Print(rows, u"", 1, poLandscape, c.Queue);

    const fs::path device = Device(c.Queue);
    ASSERT_EQ(testing::PdfInfo(device).Pages, 1);
    EXPECT_NE(testing::PdfText(device).find("Landscape report reads upright"), std::string::npos);
    // As a viewer shows the page: the page's own rotation applied. The
    // cell's frame holds the text; the text alone is what lies inside it.
    const testing::RgbPicture page = testing::RenderPage(device, 1, 72);
    const TInkBox cell = InkBox(page, 0, 0, page.Width, page.Height);
    const TInkBox text = InkBox(page, cell.Left + 3, cell.Top + 3, cell.Right - 3, cell.Bottom - 3);
    ASSERT_GT(text.Width(), 0);
    if (c.Upright) {
      EXPECT_NEAR(page.Width, 842, 1);
      EXPECT_NEAR(page.Height, 595, 1);
      // A line of text across the page, not up it, at the top left as the
      // report lays it out, not upside down at the bottom right.
      EXPECT_GT(text.Width(), 5 * text.Height());
      EXPECT_LT(text.Left, page.Width / 4);
      EXPECT_LT(text.Bottom, page.Height / 4);
    } else {
      EXPECT_NEAR(page.Width, 595, 1);
      EXPECT_NEAR(page.Height, 842, 1);
      EXPECT_GT(text.Height(), 5 * text.Width());
    }
  }
}

}  // namespace
}  // namespace tabrix
