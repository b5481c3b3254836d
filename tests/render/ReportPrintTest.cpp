/*
 * Prints a six-row document through TCellReport onto recorded test printers and compares, job by
 * job, the row texts each page metafile draws. The fixture stores a range string in the document
 * before printing. A seam replaces the print-setup form, so a test decides whether the form is
 * confirmed and what it writes back. Besides the pages, the tests check what a run leaves behind:
 * the range and copy count stored in the document, the print lock, the printer's printing flag and
 * the printed-page counter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ReportTestSupport.h"
#include "platform/vcl/printers/PrinterSetupDialog.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/HeadlessBackend.h"
#include "render/CellReport.h"
#include "render/PrintSetupForm.h"
#include "support/RecordingPrinter.h"
#include "support/SeamScope.h"

namespace tabrix {
namespace {

using test::TDoc;
using test::TestDestination;
using test::TTestPrinters;

// Six rows of 400 document units: at 300 dpi (A4, 5 mm printable margins,
// no document margins) two rows fill a page, so the report has three pages:
// R0 R1 | R2 R3 | R4 R5.
struct PrintFixture {
  // Six rows of 400 units, two to a page, so page n of a range holds rows R(2n-2) and R(2n-1).
  TDoc doc{300, {400, 400, 400, 400, 400, 400}};
  TCellReport report;
  explicit PrintFixture(const UnicodeString& range = u"") {
    // Every option but roPreliminary. The test named after preliminary counting switches it back
    // on.
    report.SetOptions(TReportOptions(kAllReportOptions).Exclude(roPreliminary));
    report.SetBackGround(doc.Control.get());
    doc.Control->SetPrintingString(range);
  }
};

// The row texts each page of a job draws.
std::vector<std::vector<UnicodeString>> JobPages(const test::TSubmittedJob& job) {
  std::vector<std::vector<UnicodeString>> pages;
  for (const auto& page : job.Pages) pages.push_back(test::TextsOf(page.get()));
  return pages;
}

using Pages = std::vector<std::vector<UnicodeString>>;

TEST(ReportPrint, PagesOfTheRangeReachThePrinterAndNoOthers) {
  struct Case {
    const char16_t* range;
    Pages pages;
  };
  // Pages are numbered from 1. numall2-3 gives the second and third pages (R2 R3, R4 R5), allodd
  // keeps pages 1 and 3, and numevn1-3 keeps only page 2 of the three listed.
  const Case cases[] = {
      // The first printed page needs no break: no blank sheet before it.
      {u"", {{u"R0", u"R1"}, {u"R2", u"R3"}, {u"R4", u"R5"}}},
      {u"numall2-3", {{u"R2", u"R3"}, {u"R4", u"R5"}}},
      {u"numall3", {{u"R4", u"R5"}}},
      {u"allodd", {{u"R0", u"R1"}, {u"R4", u"R5"}}},
      {u"numevn1-3", {{u"R2", u"R3"}}},
  };
  // The form, asked for every range but "all", is confirmed unchanged.
  const testing::TSeamScope<TPrintSetupForm> form(SetPrintSetupForm, [](TPrintSetupFields&, bool) { return true; });
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.range));
    TTestPrinters printers({TestDestination(u"Office")});
    PrintFixture f(c.range);
    f.report.Print(u"Report");
    // A form that confirms without touching its fields leaves the stored range exactly as it was.
    EXPECT_EQ(f.doc.Control->PrintingString(), c.range);
    ASSERT_EQ(printers.Jobs().size(), 1u);
    EXPECT_EQ(JobPages(printers.Jobs()[0]), c.pages);
    EXPECT_EQ(printers.Jobs()[0].Title, u"Report");
  }
}

TEST(ReportPrint, AFormNoOneConfirmsPrintsNothing) {
  TTestPrinters printers({TestDestination(u"Office")});
  // No seam is installed here, so the headless form is never confirmed, and a numbered range that
  // needs the form yields no job.
  PrintFixture f(u"numall2");
  f.report.Print(u"Report");
  EXPECT_TRUE(printers.Jobs().empty());
}

TEST(ReportPrint, ARangeWithoutAnExistingPageSendsNothing) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f;
  // The report has three pages, so page 7 matches nothing. No job is opened, and the printer, page
  // index and print lock are all back at rest.
  f.report.PrintPage(u"Report", 7);
  EXPECT_TRUE(printers.Jobs().empty());
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_EQ(f.doc.Control->PrintPageIndex(), 0);
  EXPECT_EQ(f.doc.Control->PrintLock(), 0);
}

TEST(ReportPrint, CopiesByTheDeviceOrByRepeatedJobs) {
  for (const bool deviceCopies : {true, false}) {
    SCOPED_TRACE(deviceCopies ? "device copies" : "repeated jobs");
    TTestPrinters printers({TestDestination(u"Office", deviceCopies)});
    PrintFixture f;
    f.report.SetCopyCount(3);
    EXPECT_EQ(f.report.CopyCount(), 3);
    f.report.Print(u"Report");
    // When the destination makes the copies, one job carries Copies 3. Otherwise the report
    // submits the whole three-page document three times, each job with one copy.
    const std::size_t jobs = deviceCopies ? 1 : 3;
    ASSERT_EQ(printers.Jobs().size(), jobs);
    for (const auto& job : printers.Jobs()) {
      EXPECT_EQ(job.Copies, deviceCopies ? 3 : 1);
      EXPECT_EQ(job.Pages.size(), 3u);
    }
  }
}

TEST(ReportPrint, CopyCountIsAtLeastOne) {
  PrintFixture f;
  EXPECT_EQ(f.report.CopyCount(), 1);  // 0 in a new document
  // Zero is raised to one when written, not only when read.
  f.report.SetCopyCount(0);
  EXPECT_EQ(f.doc.Control->CopyCount(), 1);
  TCellReport alone;
  // Without a background control there is no document to hold the count, so setting 5 still reads
  // back as 1.
  alone.SetCopyCount(5);
  EXPECT_EQ(alone.CopyCount(), 1);
}

TEST(ReportPrint, PrintPageRestoresTheRangeAlsoOnFailure) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f(u"numodd1-3");
  // PrintPage prints page 2 although the stored range numodd1-3 would skip an even page, and
  // afterwards puts that range back unchanged.
  f.report.PrintPage(u"Report", 2);
  ASSERT_EQ(printers.Jobs().size(), 1u);
  EXPECT_EQ(JobPages(printers.Jobs()[0]), (Pages{{u"R2", u"R3"}}));
  EXPECT_EQ(f.doc.Control->PrintingString(), u"numodd1-3");

  // The backend now refuses the job. PrintPage throws EPrinter, and the range, printing flag,
  // print lock and printed-page counter are still restored.
  printers.Backend->Refusal = u"Printer stopped";
  EXPECT_THROW(f.report.PrintPage(u"Report", 2), EPrinter);
  EXPECT_EQ(f.doc.Control->PrintingString(), u"numodd1-3");
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_EQ(f.doc.Control->PrintLock(), 0);
  EXPECT_EQ(f.report.PrintedPages(), 0);
}

TEST(ReportPrint, PrintAsksTheFormOnlyForARange) {
  TTestPrinters printers({TestDestination(u"Office")});
  int asked = 0;
  TPrintSetupFields seen;
  bool currentAllowed = true;
  const testing::TSeamScope<TPrintSetupForm> form(SetPrintSetupForm,
                                                  [&](TPrintSetupFields& fields, bool currentPageAllowed) {
                                                    ++asked;
                                                    seen = fields;
                                                    currentAllowed = currentPageAllowed;
                                                    // The form answers numbers 1,3, range item 0 and two
                                                    // copies, and these answers, not the stored range,
                                                    // decide the job.
                                                    fields.Pages = rkNumbers;
                                                    fields.PageNumbers = u"1,3";
                                                    fields.RangeItem = 0;
                                                    fields.Copies = 2;
                                                    return true;
                                                  });
  PrintFixture all(u"allall");
  all.report.Print(u"Report");
  // allall is the whole document, so the form is never asked.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(printers.Jobs().size(), 1u);

  PrintFixture ranged(u"numevn2-3");
  ranged.report.Print(u"Report");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(currentAllowed);
  EXPECT_EQ(seen.Pages, rkNumbers);
  // The stored numevn2-3 reaches the form as its numbers choice, range item 2 and list 2-3,
  // alongside the document's single copy.
  EXPECT_EQ(seen.RangeItem, 2);
  EXPECT_EQ(seen.PageNumbers, u"2-3");
  EXPECT_EQ(seen.Copies, 1);
  // The choices stay in the document.
  EXPECT_EQ(ranged.doc.Control->PrintingString(), u"numall1,3");
  EXPECT_EQ(ranged.doc.Control->CopyCount(), 2);
  ASSERT_EQ(printers.Jobs().size(), 2u);
  // Range item 0 is written back as the all parity, hence numall1,3 and pages 1 and 3. The two
  // copies arrive as one job with Copies 2.
  EXPECT_EQ(printers.Jobs()[1].Copies, 2);
  EXPECT_EQ(JobPages(printers.Jobs()[1]), (Pages{{u"R0", u"R1"}, {u"R4", u"R5"}}));
}

TEST(ReportPrint, CurrentPageWithoutACurrentPagePrintsTheFirst) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f(u"curall3");
  {
    const testing::TSeamScope<TPrintSetupForm> form(SetPrintSetupForm, [](TPrintSetupFields& fields, bool) {
      EXPECT_EQ(fields.Pages, rkCurrent);
      return true;
    });
    f.report.Print(u"Report");
  }
  // The document has no current page, so curall3 prints page 1, and the range is rewritten to
  // curall1.
  EXPECT_EQ(f.doc.Control->PrintingString(), u"curall1");
  ASSERT_EQ(printers.Jobs().size(), 1u);
  EXPECT_EQ(JobPages(printers.Jobs()[0]), (Pages{{u"R0", u"R1"}}));
}

TEST(ReportPrint, WithoutPrintersPrintingSaysSo) {
  TTestPrinters printers({});
  PrintFixture f;
  for (auto print :
       {+[](TCellReport& r) { r.Print(u"Report"); }, +[](TCellReport& r) { r.PrintWithPrintSetup(u"Report", 1); }}) {
    try {
      print(f.report);
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Нет доступных принтеров");
    }
  }
  // The print lock is at 0 after both failures.
  EXPECT_EQ(f.doc.Control->PrintLock(), 0);
}

TEST(ReportPrint, EventsOfAPrintRun) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f(u"numall2-3");
  std::vector<int> started;
  std::vector<int> printedBefore;
  int docs = 0;
  f.report.OnPrintDoc = [&](TObject*) { ++docs; };
  f.report.OnNextPage = [&](TObject*, TPrintState state, std::int32_t page, std::int32_t) {
    EXPECT_EQ(state, psPrint);
    started.push_back(page);
    printedBefore.push_back(f.report.PrintedPages());
  };
  bool allow = false;
  f.report.OnPrintQuery = [&](TObject*, const UnicodeString& title, bool& canPrint) {
    EXPECT_EQ(title, u"Report");
    canPrint = allow;
  };
  // OnPrintQuery vetoes this run: with allow false, PrintPage sends nothing and OnPrintDoc never
  // fires.
  f.report.PrintPage(u"Report", 2);
  EXPECT_EQ(docs, 0);
  EXPECT_TRUE(printers.Jobs().empty());
  allow = true;
  f.doc.Control->SetPrintingString(u"numall2-3");
  {
    const testing::TSeamScope<TPrintSetupForm> form(SetPrintSetupForm, [](TPrintSetupFields&, bool) { return true; });
    f.report.Print(u"Report");
  }
  EXPECT_EQ(docs, 1);
  // Only pages that reach the printer are announced and counted.
  EXPECT_EQ(started, (std::vector<int>{2, 3}));
  // PrintedPages counts the pages already finished when OnNextPage fires, so it reads 0 and then 1
  // for pages 2 and 3. It is back at 0 after the run while State stays psPrint.
  EXPECT_EQ(printedBefore, (std::vector<int>{0, 1}));
  EXPECT_EQ(f.report.PrintedPages(), 0);
  EXPECT_EQ(f.report.State(), psPrint);
}

TEST(ReportPrint, PagesAreLaidOutOnThePrintersPage) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f;
  // With 10 mm margins on every side, the expected bounds are the printer's printable area of 2362
  // by 3390 pixels, less 59 pixels on each side.
  f.doc.SheetMargins(10);
  f.report.Print(u"Report");
  // 10 mm document margins less the printer's 5 mm, at 300 dpi: 59 pixels.
  EXPECT_EQ(f.report.Bounds(), TRect(59, 59, 2362 - 59, 3390 - 59));
  // Printer pixels per document unit: 300 dpi over 96.
  EXPECT_DOUBLE_EQ(f.report.ASPX(), 300 / 96.0);
  ASSERT_EQ(printers.Jobs().size(), 1u);
  // The text's inset of 3 units at 300 / 96 pixels each.
  EXPECT_EQ(test::TextY(printers.Jobs()[0].Pages[0].get(), u"R0"), 59 + 9);
}

TEST(ReportPrint, PrinterSetupWritesTheConfirmedOrientationBack) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f;
  EXPECT_FALSE(f.report.PrinterSetup());  // headless: no one confirms
  // Answers the backend's print-setup request. It checks that the document's landscape reached the
  // request, then confirms portrait.
  const testing::TSeamScope<TPrintSetupAnswerer> answers(
      [](TPrintSetupAnswerer answer) { return HeadlessBackend()->AnswerPrintSetups(std::move(answer)); },
      [](TPrintSetupRequest& request) {
        EXPECT_TRUE(request.Landscape);  // the document's, set first
        request.Landscape = false;
        return true;
      });
  f.doc.Control->PageParameters()->SetOrientation(poLandscape);
  EXPECT_TRUE(f.report.PrinterSetup());
  // The confirmed portrait is written back into the document's page parameters.
  EXPECT_EQ(f.doc.Control->PageParameters()->Orientation(), poPortrait);
}

TEST(ReportPrint, PreliminaryCountsOnThePrintersPage) {
  TTestPrinters printers({TestDestination(u"Office")});
  PrintFixture f;
  f.report.SetOptions(kAllReportOptions);
  int count = 0;
  // With roPreliminary on, pages are counted before printing, and OnNextPage's last argument
  // carries that total, here three printer pages.
  f.report.OnNextPage = [&](TObject*, TPrintState, std::int32_t, std::int32_t c) { count = c; };
  f.report.Print(u"Report");
  EXPECT_EQ(count, 3);
}

// With a printer installed, a preview on the virtual sheet counts its pages
// on that sheet too, not on the printer's (here much smaller) page.
TEST(ReportPrint, PreviewCountsOnThePageItLaysOutOn) {
  // A page far smaller than the other destinations'. A count made on it would differ from the
  // number of metafiles the preview lays out on the virtual sheet.
  TPrinterDestination small = TestDestination(u"Small");
  small.Media.Width = 10500;
  small.Media.Length = 14800;
  TTestPrinters printers({small});
  PrintFixture f;
  f.report.SetOptions(kAllReportOptions);
  f.report.SetVirtualPrinter(true);
  int count = 0;
  f.report.OnNextPage = [&](TObject*, TPrintState, std::int32_t, std::int32_t c) { count = c; };
  f.report.MetafilePreview();
  EXPECT_EQ(count, f.report.MetafileCount());
}

}  // namespace
}  // namespace tabrix
