// The work of laying a document out into pages: every cell's rectangle
// follows from its parent's, so a report must work out edges in proportion
// to the cells, however deep they nest; a page visits the cells near it,
// not the whole document; and all the formulas of one report together
// spend at most the steps of one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ReportTestSupport.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "document/EvaluationWork.h"
#include "document/Limits.h"
#include "document/Root.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "support/CostDocuments.h"
#include "support/SeamScope.h"

namespace tabrix {
namespace {

struct TWork {
  std::int64_t Cells = 0;
  std::uint64_t Edges = 0;
  int Pages = 0;
};

std::unique_ptr<TCustomCellControl> Load(const std::string& bytes) {
  auto control = TCustomCellControl::CreateInvisible();
  TStringStream stream(bytes);
  control->LoadFromStream(&stream);
  return control;
}

// Loads the document on an invisible control and lays it out into pages as
// the converter does.
TWork LayOutWork(const std::string& bytes) {
  auto control = Load(bytes);
  TWork work;
  control->Root()->ForEach([&work](TCell*) { ++work.Cells; });
  const std::uint64_t before = control->EdgesWorkedOut();
  TCellReport report;
  report.SetBackGround(control.get());
  report.MetafilePreview();
  work.Pages = report.MetafileCount();
  work.Edges = control->EdgesWorkedOut() - before;
  return work;
}

TEST(ReportWork, EdgesWorkedOutGrowWithTheCellsNotWithTheirDepth) {
  struct TCase {
    int Chains, Depth;
  };
  // One chain twice as deep, and twice as many chains: each doubles the
  // cells, and must no more than double the work.
  for (const TCase& small : {TCase{1, 60}, TCase{4, 60}}) {
    for (const TCase& large : {TCase{small.Chains, 2 * small.Depth}, TCase{2 * small.Chains, small.Depth}}) {
      SCOPED_TRACE(::testing::Message() << small.Chains << " x " << small.Depth << " against " << large.Chains << " x "
                                        << large.Depth);
      const TWork a = LayOutWork(test::NestedChainsDocument(small.Chains, small.Depth));
      const TWork b = LayOutWork(test::NestedChainsDocument(large.Chains, large.Depth));
      ASSERT_EQ(a.Pages, 1);
      ASSERT_EQ(b.Pages, 1);
      const double perCellA = static_cast<double>(a.Edges) / static_cast<double>(a.Cells);
      const double perCellB = static_cast<double>(b.Edges) / static_cast<double>(b.Cells);
      EXPECT_LE(perCellB, perCellA * 1.1)
          << a.Edges << " edges for " << a.Cells << " cells, " << b.Edges << " for " << b.Cells;
      // A few passes over every cell, each working out its four edges once.
      EXPECT_LE(perCellB, 64.0);
    }
  }
}

// Once the report's pass has spent its steps, the cells drawn afterwards
// show the message where their values would stand.
TEST(ReportWork, FormulasOfAReportShareOneBound) {
  auto control = Load(test::DoublingFormulasDocument(5, 30));
  TCellReport report;
  report.SetBackGround(control.get());
  {
    const testing::TSeamScope<std::int64_t> limit(SetEvaluationPassStepLimit, 600);
    report.MetafilePreview();
  }
  ASSERT_EQ(report.MetafileCount(), 1);
  int values = 0, cut = 0;
  for (const UnicodeString& text : test::TextsOf(report.Metafile(0))) {
    if (text == u"32") ++values;
    if (text.find(u"600") != UnicodeString::npos) ++cut;
  }
  // A5 and the first readers show 32; the readers after them the message
  // (wrapped and cut by their rows, so counted only as present).
  EXPECT_GT(values, 1);
  EXPECT_LT(values, 31);
  EXPECT_GT(cut, 0);
}

// A long table of rows 12 high, three text cells a row, with a page breaker
// every 90 rows, without any, or repeating its first row as a title on every
// page: the cells a page visits must not grow with the pages before or
// after it.
TEST(ReportWork, CellsVisitedPerPageStayFlatAsATableGrows) {
  enum TShape { kNoBreakers, kBreakers, kTitleRow };
  const auto visitsPerPage = [](int rows, TShape shape) {
    test::TDoc doc(720, std::vector<std::int32_t>(static_cast<std::size_t>(rows), 12));
    doc.SheetMargins();
    for (int r = 0; r < rows; ++r) {
      TCell* row = doc.Rows[static_cast<std::size_t>(r)];
      row->AddCell(240);
      row->AddCell(480);
      if (shape == kBreakers && r % 90 == 89) row->IncludeOutLines({olPageBreaker});
    }
    if (shape == kTitleRow) {
      doc.Rows[0]->SetTab(u"T");
      doc.Root->SetTitle(u"T");
    }
    TCellReport report;
    report.SetBackGround(doc.Control.get());
    report.MetafilePreview();
    EXPECT_GT(report.MetafileCount(), rows / 100);
    return static_cast<double>(report.PrintRun().CellsVisited) / report.MetafileCount();
  };
  const std::pair<TShape, const char*> shapes[] = {
      {kNoBreakers, "no page breakers"}, {kBreakers, "a page breaker every 90 rows"}, {kTitleRow, "a title row"}};
  for (const auto& [shape, name] : shapes) {
    SCOPED_TRACE(name);
    const double small = visitsPerPage(900, shape);
    const double large = visitsPerPage(3600, shape);
    EXPECT_LE(large, small * 1.2) << small << " cells visited a page at 900 rows, " << large << " at 3600";
  }
}

// Lays a document out as the converter does; answers the evaluation steps
// it spent and the texts of every page.
struct TTextsAndSteps {
  std::int64_t Steps = 0;
  std::vector<UnicodeString> Texts;
};

TTextsAndSteps LayOutTexts(const std::string& bytes) {
  auto control = Load(bytes);
  TTextsAndSteps result;
  const std::int64_t before = EvaluationSteps();
  TCellReport report;
  report.SetBackGround(control.get());
  report.MetafilePreview();
  result.Steps = EvaluationSteps() - before;
  for (int i = 0; i < report.MetafileCount(); ++i)
    for (const UnicodeString& text : test::TextsOf(report.Metafile(i))) result.Texts.push_back(text);
  return result;
}

int CountOf(const std::vector<UnicodeString>& texts, const UnicodeString& text) {
  int n = 0;
  for (const UnicodeString& t : texts) n += t == text ? 1 : 0;
  return n;
}

// A number as a text expression prints it: nine decimals after a comma,
// without trailing zeros.
UnicodeString NineDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9f", value);
  std::string text = buffer;
  text[text.find('.')] = ',';
  while (text.back() == '0') text.pop_back();
  if (text.back() == ',') text.pop_back();
  return Utf8ToUtf16(text);
}

bool AnyCut(const std::vector<UnicodeString>& texts) {
  for (const UnicodeString& t : texts)
    if (t.find(u"Слишком") != UnicodeString::npos) return true;
  return false;
}

// Each record's Share reads the total over all records, and the summary
// row totals the Share column: the total is worked out once per report,
// so twice the records cost twice the steps, not four times.
TEST(ReportWork, ATotalOverAllRecordsIsWorkedOutOncePerReport) {
  const TTextsAndSteps small = LayOutTexts(test::ShareOfTotalDocument(150, true));
  const TTextsAndSteps large = LayOutTexts(test::ShareOfTotalDocument(600, true));
  EXPECT_FALSE(AnyCut(large.Texts));
  const double total = static_cast<double>(test::ShareOfTotalSum(600));
  EXPECT_EQ(CountOf(large.Texts, Utf8ToUtf16(std::to_string(test::ShareOfTotalSum(600)))), 1);
  // Every record whose Sum (Qty r % 7 + 1 times Price r % 13 + 1) is 1 or
  // 25 shows its share.
  for (const int sum : {1, 25}) {
    int records = 0;
    for (int r = 0; r < 600; ++r) records += (r % 7 + 1) * (r % 13 + 1) == sum ? 1 : 0;
    EXPECT_EQ(CountOf(large.Texts, NineDecimals(sum * 100.0 / total)), records) << sum;
  }
  const double perRecordSmall = static_cast<double>(small.Steps) / 150.0;
  const double perRecordLarge = static_cast<double>(large.Steps) / 600.0;
  EXPECT_LE(perRecordLarge, perRecordSmall * 1.1)
      << small.Steps << " steps for 150 records, " << large.Steps << " for 600";
}

// The bounds of a pass grow with its document: with the least bounds far
// below what these reports need, each still shows every value, and the
// steps it spends stay a small part of its bound at every size.
TEST(ReportWork, TheBoundsOfAPassGrowWithItsDocument) {
  const testing::TSeamScope<TEvaluationStepFloors> floors(SetEvaluationStepFloors, {100, 1000});
  for (const int records : {100, 400, 1600}) {
    SCOPED_TRACE(records);
    const TTextsAndSteps run = LayOutTexts(test::ShareOfTotalDocument(records, true));
    EXPECT_FALSE(AnyCut(run.Texts));
    EXPECT_EQ(CountOf(run.Texts, Utf8ToUtf16(std::to_string(test::ShareOfTotalSum(records)))), 1);
    auto control = Load(test::ShareOfTotalDocument(records, true));
    EXPECT_LE(run.Steps * 8, EvaluationWorkUnits(control->Root()) * kEvaluationStepsPerUnit) << run.Steps;
  }
}

// Links that each read the one before twice through totals over records,
// which no pass keeps: a small document, whose bounds stay near the least
// ones, so that the first links show their values and the later ones the
// message within the bound.
TEST(ReportWork, WorkThatDoublesStillEndsWithinTheBounds) {
  const testing::TSeamScope<TEvaluationStepFloors> floors(SetEvaluationStepFloors, {1000, 10000});
  const std::string bytes = test::DoublingThroughRecordsDocument(24);
  auto control = Load(bytes);
  const std::int64_t bound =
      std::max<std::int64_t>(10000, EvaluationWorkUnits(control->Root()) * kEvaluationStepsPerUnit);
  const TTextsAndSteps run = LayOutTexts(bytes);
  EXPECT_EQ(CountOf(run.Texts, u"1024"), 1);  // L10
  EXPECT_TRUE(AnyCut(run.Texts));
  // Each evaluation the pass starts after its bound is spent takes a step.
  EXPECT_LE(run.Steps, bound + 1000) << run.Steps << " steps, bound " << bound;
}

}  // namespace
}  // namespace tabrix
