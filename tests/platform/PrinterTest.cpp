/*
 * Checks TPrinter against a recording backend. Covered are listing destinations and picking the
 * default, and device metrics derived from media size, resolution, margins, orientation and an
 * optionally chosen paper. Also covered are recording pages as enhanced metafiles and submitting
 * them as one job, copies, abort, refused jobs, calls made in the wrong state, and the headless
 * printer setup dialog. TTestPrinters supplies the destinations to the shared Printer(), and
 * TSeamScope swaps a hook for the life of a scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/printers/PrinterSetupDialog.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/window/HeadlessBackend.h"
#include "support/RecordingPrinter.h"
#include "support/SeamScope.h"

namespace tabrix {
namespace {

using test::TestDestination;
using test::TTestPrinters;

// True when the page's records hold `text` as UTF-16 (EXTTEXTOUTW keeps it so).
bool PageHoldsText(const TMetafile* page, std::u16string_view text) {
  // The page is serialised and searched for the raw bytes of the UTF-16 code units in native
  // order.
  const std::vector<BYTE> bytes = EnhMetaFileBytes(page->Handle());
  const std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  return std::string(bytes.begin(), bytes.end()).find(needle) != std::string::npos;
}

TEST(Printer, WithoutDestinationsThereIsNoPrinter) {
  // With no backend there is no list, and the index is -1. Calls that need a device raise EPrinter
  // instead of doing nothing.
  TPrinter printer(nullptr);
  EXPECT_TRUE(printer.Printers().empty());
  EXPECT_EQ(printer.PrinterIndex(), -1);
  EXPECT_THROW(printer.Handle(), EPrinter);
  EXPECT_THROW(printer.Orientation(), EPrinter);
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_FALSE(printer.Printing());
}

TEST(Printer, SelectsTheDefaultDestinationUntilAnotherIsChosen) {
  TPrinterDestination other = TestDestination(u"Other"), office = TestDestination(u"Office");
  office.IsDefault = true;
  auto backend = std::make_shared<test::TRecordingPrinterBackend>();
  backend->List = {other, office};
  TPrinter printer(backend);
  EXPECT_EQ(printer.Printers(), (std::vector<UnicodeString>{u"Other", u"Office"}));
  // The destination flagged as default is chosen at index 1 without being asked for.
  EXPECT_EQ(printer.PrinterIndex(), 1);
  printer.SetPrinterIndex(0);
  EXPECT_EQ(printer.Destination().Name, u"Other");
  // -1 returns to the default rather than to no printer. An index out of range raises and leaves
  // the selection as it was.
  printer.SetPrinterIndex(-1);
  EXPECT_EQ(printer.PrinterIndex(), 1);
  EXPECT_THROW(printer.SetPrinterIndex(2), EPrinter);
  EXPECT_EQ(printer.PrinterIndex(), 1);
}

struct MetricsCase {
  const char* name;
  TPrinterDestination destination;
  TPrinterOrientation orientation;
  // LOGPIXELSX, LOGPIXELSY, PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX,
  // PHYSICALOFFSETY, HORZRES, VERTRES, HORZSIZE, VERTSIZE
  std::vector<int> expected;
};

// Works on a copy, so the destination passed in is not changed. Margins are in the same hundredths
// of a millimetre as the media size.
TPrinterDestination Margins(TPrinterDestination d, int left, int top, int right, int bottom) {
  d.Media.MarginLeft = left;
  d.Media.MarginTop = top;
  d.Media.MarginRight = right;
  d.Media.MarginBottom = bottom;
  return d;
}

TEST(Printer, DeviceContextAnswersTheDestinationsPageMetrics) {
  TPrinterDestination silent;
  silent.Name = u"Silent";
  TPrinterDestination letter = TestDestination(u"Letter");
  letter.Media.Width = 21590;
  letter.Media.Length = 27940;
  letter.ResolutionX = letter.ResolutionY = 600;
  // Pixels are hundredths of a millimetre * dpi / 2540, rounded. For A4 at 300 dpi, 21000 gives
  // 2480, 29700 gives 3508 and a 5 mm margin gives 59, so HORZRES is 2480 - 59 - 59 = 2362. In
  // landscape the old top (400) becomes the x offset 47 and the old right (500) the y offset 59.
  // That gives 3508 - 47 - 71 = 3390 and 2480 - 59 - 35 = 2386. Letter is 21590 * 600 / 2540 =
  // 5100.
  const MetricsCase cases[] = {
      {"A4, 5 mm margins, 300 dpi",
       TestDestination(u"A4"),
       poPortrait,
       {300, 300, 2480, 3508, 59, 59, 2362, 3390, 200, 287}},
      // The sheet turns a quarter anticlockwise: top to the left, right to
      // the top, bottom to the right, left to the bottom.
      {"landscape turns sheet and margins",
       Margins(TestDestination(u"A4"), 300, 400, 500, 600),
       poLandscape,
       {300, 300, 3508, 2480, 47, 59, 3390, 2386, 287, 202}},
      {"a destination that says nothing: A4 at 600 dpi",
       silent,
       poPortrait,
       {600, 600, 4961, 7016, 0, 0, 4961, 7016, 210, 297}},
      {"letter at 600 dpi", letter, poPortrait, {600, 600, 5100, 6600, 118, 118, 4864, 6364, 206, 269}},
  };
  // The order matches the expected vectors, so index 6 is HORZRES and index 7 is VERTRES.
  const int indexes[] = {LOGPIXELSX,      LOGPIXELSY, PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX,
                         PHYSICALOFFSETY, HORZRES,    VERTRES,       HORZSIZE,       VERTSIZE};
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = std::make_shared<test::TRecordingPrinterBackend>();
    backend->List = {c.destination};
    TPrinter printer(backend);
    printer.SetOrientation(c.orientation);
    std::vector<int> got;
    for (int index : indexes) got.push_back(GetDeviceCaps(printer.Handle(), index));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(GetDeviceCaps(printer.Handle(), TECHNOLOGY), DT_RASPRINTER);
    // The page size is the printable area, HORZRES by VERTRES, not the physical sheet.
    EXPECT_EQ(printer.PageWidth(), c.expected[6]);
    EXPECT_EQ(printer.PageHeight(), c.expected[7]);
  }
}

// A5 with 5 mm margins, chosen in place of the destination's A4.
constexpr TPrinterMedia kA5{14800, 21000, 500, 500, 500, 500};

TEST(Printer, AChosenPaperGivesTheMetricsAndGoesWithTheJob) {
  TTestPrinters printers({TestDestination(u"First"), TestDestination(u"Second")});
  TPrinter* printer = Printer();
  const int indexes[] = {PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX, HORZRES, VERTRES, HORZSIZE, VERTSIZE};
  const auto metrics = [&] {
    std::vector<int> got;
    for (int index : indexes) got.push_back(GetDeviceCaps(printer->Handle(), index));
    return got;
  };
  // The test destinations are A4 at 300 dpi with 5 mm margins.
  const std::vector<int> a4{2480, 3508, 59, 2362, 3390, 200, 287};
  EXPECT_EQ(metrics(), a4);
  // The information context already made must follow the new paper.
  printer->SetMedia(kA5);
  // A5 at 300 dpi: 14800 gives 1748 and 21000 gives 2480. Less two margins of 59, that leaves 1630
  // by 2362, and 148 - 10 = 138 mm.
  EXPECT_EQ(metrics(), (std::vector<int>{1748, 2480, 59, 1630, 2362, 138, 200}));
  printer->SetOrientation(poLandscape);
  EXPECT_EQ(metrics(), (std::vector<int>{2480, 1748, 59, 2362, 1630, 200, 138}));
  printer->SetOrientation(poPortrait);

  // The destination keeps describing its own media; the job asks for A5.
  EXPECT_EQ(printer->Destination().Media.Width, 21000);
  printer->BeginDoc();
  // The paper cannot change while a document is open.
  EXPECT_THROW(printer->SetMedia(std::nullopt), EPrinter);
  printer->EndDoc();
  ASSERT_EQ(printers.Jobs().size(), 1u);
  EXPECT_EQ(printers.Jobs()[0].Sent.Media.Width, 14800);
  EXPECT_EQ(printers.Jobs()[0].Sent.Media.MarginLeft, 500);
  // The caps sent with the job are the chosen A5, not the destination's A4.
  EXPECT_EQ(printers.Jobs()[0].Document.Caps.PhysicalWidth, 1748);
  EXPECT_EQ(printers.Jobs()[0].Orientation, poPortrait);
  // Landscape pages go out as the same paper turned.
  printer->SetOrientation(poLandscape);
  printer->BeginDoc();
  printer->EndDoc();
  printer->SetOrientation(poPortrait);
  ASSERT_EQ(printers.Jobs().size(), 2u);
  EXPECT_EQ(printers.Jobs()[1].Sent.Media.Width, 14800);
  EXPECT_EQ(printers.Jobs()[1].Orientation, poLandscape);
  // The paper sent stays A5 portrait at 14800 wide. Only the orientation and the caps show the
  // turn, with a physical width of 2480.
  EXPECT_EQ(printers.Jobs()[1].Document.Caps.PhysicalWidth, 2480);

  // Selecting the same printer keeps the paper; another printer, or reading
  // the printers again, forgets it.
  printer->SetPrinterIndex(0);
  // Choosing the already selected index keeps the chosen paper.
  EXPECT_EQ(printer->Media(), kA5);
  printer->SetPrinterIndex(1);
  EXPECT_FALSE(printer->Media());
  EXPECT_EQ(metrics(), a4);
  printer->SetMedia(kA5);
  // Refresh drops the chosen paper just as choosing another printer does.
  printer->Refresh();
  EXPECT_FALSE(printer->Media());
}

TEST(Printer, PagesAreRecordedAtThePrintersResolutionAndSubmittedAsOneJob) {
  TTestPrinters printers({TestDestination(u"Office")});
  TPrinter* printer = Printer();
  printer->SetTitle(u"Отчёт");
  printer->SetCopies(3);
  printer->BeginDoc();
  EXPECT_TRUE(printer->Printing());
  EXPECT_EQ(printer->PageNumber(), 1);
  // During the document the handle answers at the destination's 300 dpi.
  EXPECT_EQ(GetDeviceCaps(printer->Handle(), LOGPIXELSY), 300);
  printer->Canvas()->TextOut(100, 100, u"first");
  printer->NewPage();
  EXPECT_EQ(printer->PageNumber(), 2);
  printer->Canvas()->TextOut(100, 100, u"second");
  printer->EndDoc();
  EXPECT_FALSE(printer->Printing());

  ASSERT_EQ(printers.Jobs().size(), 1u);
  const test::TSubmittedJob& job = printers.Jobs()[0];
  EXPECT_EQ(job.Destination, u"Office");
  EXPECT_EQ(job.Title, u"Отчёт");
  EXPECT_EQ(job.Copies, 3);
  // The bytes come from the one submission made for both pages.
  EXPECT_EQ(std::string(job.Bytes.begin(), job.Bytes.end()), "pages 2");
  ASSERT_EQ(job.Pages.size(), 2u);
  EXPECT_TRUE(PageHoldsText(job.Pages[0].get(), u"first"));
  EXPECT_FALSE(PageHoldsText(job.Pages[0].get(), u"second"));
  EXPECT_TRUE(PageHoldsText(job.Pages[1].get(), u"second"));
  // The recording's reference device is the printer.
  ENHMETAHEADER header{};
  ASSERT_NE(GetEnhMetaFileHeader(job.Pages[0]->Handle(), sizeof(header), &header), 0u);
  // The metafile's reference size is the printable area, 2362 by 3390, not the 2480 by 3508 sheet.
  EXPECT_EQ(header.szlDevice.cx, 2362);
  EXPECT_EQ(header.szlDevice.cy, 3390);
  EXPECT_EQ(job.Document.Caps.LogPixelsX, 300);
  EXPECT_EQ(job.Document.Caps.PhysicalWidth, 2480);
  EXPECT_EQ(job.Document.Caps.PhysicalOffsetX, 59);
}

TEST(Printer, CopiesGoWithTheJobOnlyWhereTheDestinationMakesThem) {
  TTestPrinters printers({TestDestination(u"Plain", /*copies=*/false)});
  TPrinter* printer = Printer();
  EXPECT_FALSE(printer->Capabilities().Contains(pcCopies));
  printer->SetCopies(2);
  printer->BeginDoc();
  printer->EndDoc();
  ASSERT_EQ(printers.Jobs().size(), 1u);
  // A destination without pcCopies receives one copy whatever was asked for.
  EXPECT_EQ(printers.Jobs()[0].Copies, 1);
}

TEST(Printer, AbortSendsNothing) {
  TTestPrinters printers({TestDestination(u"Office")});
  TPrinter* printer = Printer();
  printer->BeginDoc();
  printer->Canvas()->TextOut(0, 0, u"lost");
  printer->Abort();
  EXPECT_FALSE(printer->Printing());
  EXPECT_TRUE(printer->Aborted());
  // Abort ends the document without submitting anything.
  EXPECT_TRUE(printers.Jobs().empty());
}

TEST(Printer, ARefusedJobRaisesTheServersMessageAndEndsTheDocument) {
  TTestPrinters printers({TestDestination(u"Office")});
  printers.Backend->Refusal = u"The printer is not accepting jobs.";
  TPrinter* printer = Printer();
  printer->BeginDoc();
  try {
    printer->EndDoc();
    FAIL() << "no error";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), u"The printer is not accepting jobs.");
  }
  // The refusal still ends the document, so the next BeginDoc works without an Abort first.
  EXPECT_FALSE(printer->Printing());
  printers.Backend->Refusal.clear();
  printer->BeginDoc();
  printer->EndDoc();
  // Only the accepted job is recorded.
  EXPECT_EQ(printers.Jobs().size(), 1u);
}

TEST(Printer, CallsOutOfOrderRaise) {
  TTestPrinters printers({TestDestination(u"Office")});
  TPrinter* printer = Printer();
  // Before BeginDoc, NewPage, EndDoc and Abort raise.
  EXPECT_THROW(printer->NewPage(), EPrinter);
  EXPECT_THROW(printer->EndDoc(), EPrinter);
  EXPECT_THROW(printer->Abort(), EPrinter);
  printer->BeginDoc();
  EXPECT_THROW(printer->BeginDoc(), EPrinter);
  // While printing, neither the orientation nor the printer may change.
  EXPECT_THROW(printer->SetOrientation(poLandscape), EPrinter);
  EXPECT_THROW(printer->SetPrinterIndex(0), EPrinter);
  // Abort leaves the shared printer idle for the tests that follow.
  printer->Abort();
}

TEST(Printer, WithoutADocumentWriterNothingIsSent) {
  TTestPrinters printers({TestDestination(u"Office")});
  // With no document writer installed for this scope, EndDoc has nothing to produce the job with.
  const testing::TSeamScope<TPrintDocumentWriter> writer(SetPrintDocumentWriter, nullptr);
  TPrinter* printer = Printer();
  printer->BeginDoc();
  EXPECT_THROW(printer->EndDoc(), EPrinter);
  // The failing EndDoc still ends the document and submits nothing.
  EXPECT_FALSE(printer->Printing());
  EXPECT_TRUE(printers.Jobs().empty());
}

TEST(PrinterSetupDialog, HeadlessAnswersAsScripted) {
  TTestPrinters printers({TestDestination(u"First"), TestDestination(u"Second")});
  TPrinterSetupDialog dialog;
  // With no answerer installed, Execute returns false.
  EXPECT_FALSE(dialog.Execute());  // no one to ask

  const testing::TSeamScope<TPrintSetupAnswerer> answers(
      [](TPrintSetupAnswerer answer) { return HeadlessBackend()->AnswerPrintSetups(std::move(answer)); },
      ScriptedPrinterSetup({false, 1, poLandscape, 4, {}}));
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(Printer()->PrinterIndex(), 0);
  EXPECT_EQ(Printer()->Orientation(), poPortrait);

  // Accepted this time, every scripted field is applied to the shared printer, including the A5
  // paper.
  HeadlessBackend()->AnswerPrintSetups(ScriptedPrinterSetup({true, 1, poLandscape, 4, kA5}));
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(Printer()->PrinterIndex(), 1);
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  EXPECT_EQ(Printer()->Copies(), 4);
  EXPECT_EQ(Printer()->Media(), kA5);
}

}  // namespace
}  // namespace tabrix
