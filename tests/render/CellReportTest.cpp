#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "document/Cluster.h"
#include "foundation/FontCache.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "render/Limits.h"
#include "support/DataRecords.h"

namespace tabrix {
namespace {

using test::Num;
using test::PageDraws;
using test::TDoc;
using test::TextX;
using test::TextY;

// A4 at 96 dpi with 4 mm margins: the body is the whole sheet.
constexpr std::int32_t kSheetW = 794;
constexpr std::int32_t kSheetH = 1123;

struct Layout {
  TCellReport report;
  explicit Layout(TCustomCellControl* control, bool preliminary = false) {
    if (!preliminary) report.SetOptions(TReportOptions(kAllReportOptions).Exclude(roPreliminary));
    report.SetBackGround(control);
  }
  TMetafile* Page(int i) { return report.Metafile(i); }
  int Pages() { return report.MetafileCount(); }
  // The pages that draw `text`.
  std::vector<int> PagesWith(const UnicodeString& text) {
    std::vector<int> pages;
    for (int i = 0; i < Pages(); ++i)
      for (const auto& t : test::TextsOf(Page(i)))
        if (t == text) pages.push_back(i);
    return pages;
  }
};

// 40 body rows of 50 between a header row and a footer row of 40.
struct HeaderFooterDoc {
  TDoc doc{300, Heights()};
  HeaderFooterDoc() {
    doc.SheetMargins();
    doc.Rows.front()->SetName(u"Head");
    doc.Rows.front()->SetText(u"HEAD");
    doc.Rows.back()->SetName(u"Foot");
    doc.Rows.back()->SetText(u"FOOT");
    doc.Control->SetHeaderCell(u"Head");
    doc.Control->SetFooterCell(u"Foot");
  }
  static std::vector<std::int32_t> Heights() {
    std::vector<std::int32_t> h{40};
    h.insert(h.end(), 40, 50);
    h.push_back(40);
    return h;
  }
};

TEST(ReportPagination, TallBodyRunsOverPagesWithHeaderAndFooterOnEach) {
  HeaderFooterDoc d;
  d.doc.Control->PageParameters()->SetPrintOptions({poHeader, poFooter, poFirstPageHeader, poLastPageFooter});
  Layout l(d.doc.Control.get());
  l.report.MetafilePreview();
  EXPECT_EQ(l.report.Bounds(), TRect(0, 40, kSheetW, kSheetH - 40));
  EXPECT_EQ(l.report.HeaderBounds(), TRect(0, 0, kSheetW, 40));
  EXPECT_EQ(l.report.FooterBounds(), TRect(0, kSheetH - 40, kSheetW, kSheetH));
  ASSERT_EQ(l.Pages(), 2);
  for (int p = 0; p < l.Pages(); ++p) {
    EXPECT_EQ(TextY(l.Page(p), u"HEAD"), 3) << p;
    EXPECT_EQ(TextY(l.Page(p), u"FOOT"), kSheetH - 40 + 3) << p;
  }
  // Every body row once, in order, inside the body area of its page.
  int lastPage = 0, lastY = 0;
  for (int r = 1; r <= 40; ++r) {
    const std::vector<int> pages = l.PagesWith(Num(u"R", r));
    ASSERT_EQ(pages.size(), 1u) << r;
    const std::int32_t y = TextY(l.Page(pages[0]), Num(u"R", r));
    EXPECT_GE(y, 40) << r;
    EXPECT_LE(y + 50, kSheetH - 40) << r;
    if (pages[0] == lastPage) {
      EXPECT_GT(y, lastY) << r;
    }
    EXPECT_GE(pages[0], lastPage);
    lastPage = pages[0];
    lastY = y;
  }
  // The second page starts with the first row that did not fit, at the
  // body's top.
  const auto second = test::PageTexts(l.Page(1));
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[1].Y, 40 + 3);
}

struct HeaderFooterCase {
  const char* name;
  TPrintOptions options;
  bool preliminary;
  std::function<bool(int page, int count)> header, footer;
};

TEST(ReportPagination, HeaderAndFooterRulesPerPage) {
  auto all = [](int, int) { return true; };
  auto none = [](int, int) { return false; };
  auto notFirst = [](int p, int) { return p != 0; };
  auto notLast = [](int p, int n) { return p != n - 1; };
  auto firstOnly = [](int p, int) { return p == 0; };
  const HeaderFooterCase cases[] = {
      {"first header, last footer", {poHeader, poFooter, poFirstPageHeader, poLastPageFooter}, false, all, all},
      {"no first header, no last footer", {poHeader, poFooter}, false, notFirst, notLast},
      {"footer not on the first page",
       {poHeader, poFooter, poFirstPageHeader, poLastPageFooter, poNotFirstPageFooter},
       false,
       all,
       notFirst},
      // Without a page count every page looks like the last one.
      {"no last header, no count", {poHeader, poFirstPageHeader, poNotLastPageHeader}, false, firstOnly, none},
      {"no last header, counted", {poHeader, poFirstPageHeader, poNotLastPageHeader}, true, notLast, none},
      {"header option only", {poHeader}, false, notFirst, none},
  };
  for (const HeaderFooterCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderFooterDoc d;
    d.doc.Control->PageParameters()->SetPrintOptions(c.options);
    Layout l(d.doc.Control.get(), c.preliminary);
    l.report.MetafilePreview();
    ASSERT_GE(l.Pages(), 2);
    for (int p = 0; p < l.Pages(); ++p) {
      EXPECT_EQ(PageDraws(l.Page(p), u"HEAD"), c.header(p, l.Pages())) << "page " << p;
      EXPECT_EQ(PageDraws(l.Page(p), u"FOOT"), c.footer(p, l.Pages())) << "page " << p;
    }
    for (int r = 1; r <= 40; ++r) EXPECT_EQ(l.PagesWith(Num(u"R", r)).size(), 1u) << r;
  }
}

TEST(ReportPagination, JoinedFooterFollowsTheBodysLastLine) {
  HeaderFooterDoc d;
  d.doc.Control->PageParameters()->SetPrintOptions({poFooter, poLastPageFooter, poJoinFooter});
  Layout l(d.doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 2);
  // Row 40 is the last body row; its bottom is 50 below its top.
  const std::int32_t lastRowTop = TextY(l.Page(1), u"R40") - 3;
  EXPECT_EQ(TextY(l.Page(1), u"FOOT"), lastRowTop + 50 + 3);
  // A full page's footer follows its last row too.
  std::int32_t lowest = 0;
  for (const auto& t : test::PageTexts(l.Page(0)))
    if (t.Text != u"FOOT") lowest = std::max(lowest, t.Y - 3 + 50);
  EXPECT_EQ(TextY(l.Page(0), u"FOOT"), lowest + 3);
}

TEST(ReportPagination, SinglePageLastFooterComesFromTheEndOfTheLayout) {
  for (bool notFirst : {false, true}) {
    TDoc doc(300, {40, 40, 40});
    doc.SheetMargins();
    doc.Rows.back()->SetName(u"Foot");
    doc.Rows.back()->SetText(u"FOOT");
    doc.Control->SetFooterCell(u"Foot");
    TPrintOptions o{poFooter, poLastPageFooter};
    if (notFirst) o = {poFooter, poLastPageFooter, poNotFirstPageFooter};
    doc.Control->PageParameters()->SetPrintOptions(o);
    Layout l(doc.Control.get());
    l.report.MetafilePreview();
    ASSERT_EQ(l.Pages(), 1);
    EXPECT_EQ(PageDraws(l.Page(0), u"FOOT"), !notFirst);
    EXPECT_TRUE(PageDraws(l.Page(0), u"R1"));
  }
}

TEST(ReportPagination, EmptyDocumentStillGivesOnePage) {
  TDoc doc(300, {40});
  doc.Rows[0]->SetText(u"");
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 1);
  EXPECT_TRUE(test::PageTexts(l.Page(0)).empty());
}

TEST(ReportPagination, PageBreakerEndsThePageDirectlyAfterIt) {
  TDoc doc(300, std::vector<std::int32_t>(10, 50));
  doc.SheetMargins();
  doc.Rows[2]->IncludeOutLines({olPageBreaker});
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 2);
  EXPECT_EQ(test::TextsOf(l.Page(0)), (std::vector<UnicodeString>{u"R0", u"R1", u"R2"}));
  EXPECT_EQ(TextY(l.Page(1), u"R3"), 3);
  EXPECT_EQ(TextY(l.Page(1), u"R9"), 6 * 50 + 3);
}

TEST(ReportPagination, WholePrintContainerMovesToTheNextPageAsAWhole) {
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole" : "split");
    // A 1050-high first row, then a 100-high row of two 50-high rows that
    // crosses the page bottom after its first half.
    TDoc doc(300, {1050, 100, 50});
    doc.SheetMargins();
    TCell* box = doc.Rows[1];
    box->SetVertical(true);
    box->AddCell(50);
    box->FirstCell()->SetText(u"A");
    box->FirstCell()->NextCell()->SetText(u"B");
    if (whole) box->IncludeOutLines({olWholePrint});
    Layout l(doc.Control.get());
    l.report.MetafilePreview();
    ASSERT_EQ(l.Pages(), 2);
    EXPECT_EQ(PageDraws(l.Page(0), u"A"), !whole);
    EXPECT_TRUE(PageDraws(l.Page(1), u"B"));
    EXPECT_EQ(l.PagesWith(u"A").size(), 1u);
    if (whole) {
      EXPECT_EQ(TextY(l.Page(1), u"A"), 3);
    }
  }
}

TEST(ReportPagination, DontPrintCellsNeverPrintInBodyOrHeader) {
  HeaderFooterDoc d;
  TCell* head = d.doc.Rows.front();
  head->SetVertical(false);
  head->AddCell(150);
  head->FirstCell()->SetText(u"HEAD");
  head->FirstCell()->NextCell()->SetText(u"HIDDEN-H");
  head->FirstCell()->NextCell()->IncludeOutLines({olDontPrint});
  d.doc.Rows[3]->SetText(u"HIDDEN-B");
  d.doc.Rows[3]->IncludeOutLines({olDontPrint});
  d.doc.Control->PageParameters()->SetPrintOptions({poHeader, poFirstPageHeader});
  Layout l(d.doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_GE(l.Pages(), 2);
  EXPECT_EQ(l.PagesWith(u"HEAD").size(), static_cast<std::size_t>(l.Pages()));
  EXPECT_TRUE(l.PagesWith(u"HIDDEN-H").empty());
  EXPECT_TRUE(l.PagesWith(u"HIDDEN-B").empty());
  EXPECT_EQ(l.PagesWith(u"R4").size(), 1u);
}

TEST(ReportPagination, LeafTallerThanThePagePrintsCutAndDoesNotContinue) {
  TDoc doc(300, {40, 2000, 40});
  doc.SheetMargins();
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 2);
  EXPECT_TRUE(PageDraws(l.Page(0), u"R1"));
  EXPECT_EQ(l.PagesWith(u"R1").size(), 1u);
  EXPECT_EQ(l.PagesWith(u"R2"), std::vector<int>{1});
}

TEST(ReportPagination, TitleRowRepeatsOnThePageATableContinuesOn) {
  // A table under a 1000-high row: a title row of 40, then six rows of 60.
  TDoc doc(300, {1000, 400});
  doc.SheetMargins();
  TCell* table = doc.Rows[1];
  table->SetVertical(true);
  for (int y : {40, 100, 160, 220, 280, 340}) table->AddCell(y);
  int i = 0;
  for (TCell* c = table->FirstCell()->NextCell(); c; c = c->NextCell()) c->SetText(Num(u"D", i++));
  table->FirstCell()->SetText(u"TITLE");
  table->FirstCell()->SetTab(u"T");
  table->SetTitle(u"T");
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 2);
  EXPECT_EQ(l.PagesWith(u"TITLE"), (std::vector<int>{0, 1}));
  EXPECT_EQ(l.PagesWith(u"D0"), std::vector<int>{0});
  EXPECT_EQ(TextY(l.Page(1), u"TITLE"), 3);
  // The rest of the table moves down by the title's height.
  EXPECT_EQ(TextY(l.Page(1), u"D1"), 43);
  EXPECT_EQ(TextY(l.Page(1), u"D2"), 103);
}

TEST(ReportGeometry, LandscapeTurnsTheSheet) {
  TDoc doc(300, {40});
  doc.SheetMargins();
  doc.Control->PageParameters()->SetOrientation(poLandscape);
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  EXPECT_EQ(l.report.Bounds(), TRect(0, 0, kSheetH, kSheetW));
}

TEST(ReportGeometry, MarginsCountFromTheUnprintableEdge) {
  TDoc doc(300, {40});
  auto* p = doc.Control->PageParameters();
  p->SetLeftBorder(14);   // 10 mm beyond the 4 mm edge: 37.8 px
  p->SetTopBorder(2);     // inside the edge: 0
  p->SetRightBorder(24);  // 20 mm: 75.6 px
  p->SetBottomBorder(4);
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  EXPECT_EQ(l.report.Bounds(), TRect(38, 0, 718, kSheetH));
}

TEST(ReportGeometry, WideDocumentWidensTheSheet) {
  TDoc doc(1500, {100});
  doc.SheetMargins(10);  // 6 mm beyond the edge: 23 px
  doc.Rows[0]->SetVertical(false);
  doc.Rows[0]->AddCell(1000);
  doc.Rows[0]->FirstCell()->SetText(u"Left");
  doc.Rows[0]->FirstCell()->NextCell()->SetText(u"Right");
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  EXPECT_EQ(l.report.Bounds(), TRect(23, 23, 23 + 1500, kSheetH - 23));
  ASSERT_EQ(l.Pages(), 1);
  EXPECT_EQ(TextX(l.Page(0), u"Right"), 23 + 1003);
}

TEST(ReportGeometry, VeryWideDocumentPagesHorizontally) {
  TDoc doc(4000, {300});
  doc.SheetMargins();
  TCell* row = doc.Rows[0];
  row->SetVertical(false);
  for (int x : {1000, 2000, 3000}) row->AddCell(x);
  int i = 0;
  for (TCell* c = row->FirstCell(); c; c = c->NextCell()) c->SetText(Num(u"C", i++));
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  EXPECT_EQ(l.report.Bounds(), TRect(0, 0, kSheetW, kSheetH));
  EXPECT_FALSE(l.report.PrintRun().PrintMovePageHorizontal);
  ASSERT_EQ(l.Pages(), 6);
  // Each column is the sheet's width further right; a cell that runs over
  // a column's edge prints again in the next column.
  EXPECT_EQ(l.PagesWith(u"C0"), (std::vector<int>{0, 1}));
  EXPECT_EQ(TextX(l.Page(1), u"C1"), 1003 - kSheetW);
  EXPECT_EQ(TextX(l.Page(3), u"C3"), 3003 - 3 * kSheetW);
  EXPECT_EQ(l.PagesWith(u"C3"), (std::vector<int>{3, 4, 5}));
}

TEST(ReportPagination, ColumnsOfAPageRowContinueFromTheLeastLeftOverTop) {
  // A document paged in columns: rows of 100 in the first column, of 150 in
  // the second, one tall empty cell over the rest. The next page row must
  // start at the first cell any column left over, or rows fall above it
  // and never print.
  TDoc doc(4000, {3000});
  doc.SheetMargins();
  TCell* row = doc.Root;
  row->SetText(u"");
  row->SetVertical(false);
  for (int x : {700, 800, 1500}) row->AddCell(x);
  TCell* left = row->FirstCell();
  left->NextCell()->SetText(u"");
  TCell* right = left->NextCell()->NextCell();
  right->NextCell()->SetText(u"");
  left->SetVertical(true);
  right->SetVertical(true);
  for (int y = 100; y < 3000; y += 100) left->AddCell(y);
  for (int y = 150; y < 3000; y += 150) right->AddCell(y);
  int i = 0;
  for (TCell* c = left->FirstCell(); c; c = c->NextCell()) c->SetText(Num(u"L", i++));
  i = 0;
  for (TCell* c = right->FirstCell(); c; c = c->NextCell()) c->SetText(Num(u"Q", i++));
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  for (int k = 0; k < 30; ++k) EXPECT_EQ(l.PagesWith(Num(u"L", k)).size(), 1u) << k;
  for (int k = 0; k < 20; ++k) EXPECT_EQ(l.PagesWith(Num(u"Q", k)).size(), 1u) << k;
}

TEST(ReportPageCounters, PageCellsSeeTheLayoutsCounters) {
  for (bool preliminary : {false, true}) {
    SCOPED_TRACE(preliminary ? "counted" : "not counted");
    HeaderFooterDoc d;
    TCell* head = d.doc.Rows.front();
    head->SetVertical(false);
    head->AddCell(100);
    head->FirstCell()->SetOutType(otPageIndex);
    head->FirstCell()->NextCell()->SetOutType(otPageCount);
    head->FirstCell()->SetText(u"");
    head->FirstCell()->NextCell()->SetText(u"");
    d.doc.Control->PageParameters()->SetPrintOptions({poHeader, poFirstPageHeader});
    Layout l(d.doc.Control.get(), preliminary);
    l.report.MetafilePreview();
    ASSERT_EQ(l.Pages(), 2);
    for (int p = 0; p < 2; ++p) {
      const auto texts = test::TextsOf(l.Page(p));
      ASSERT_GE(texts.size(), 2u);
      EXPECT_EQ(texts[0], Num(u"", p + 1));
      EXPECT_EQ(texts[1], preliminary ? UnicodeString(u"2") : UnicodeString(u"0"));
    }
    EXPECT_EQ(d.doc.Control->PrintPageIndex(), 0);
    EXPECT_EQ(d.doc.Control->PrintPageCount(), 0);
  }
}

TEST(ReportData, RecordsOfADataCellRunAcrossPages) {
  // One data row of 2000: 100 record slots of 20, each showing its record.
  TDoc doc(300, {2000});
  doc.SheetMargins();
  TCell* data = doc.Rows[0];
  data->SetVertical(false);
  data->AddCell(100);
  TCell* name = data->FirstCell();
  name->SetName(u"Name");
  data->SetBrowseType(btDown);
  data->SetRecordSize(20);
  ASSERT_NE(name->Cluster(), nullptr);
  for (int r = 0; r < 100; ++r) {
    data->Cluster()->SetRecordIndex(r);
    name->Cluster()->SetText(Num(u"n", r));
  }
  data->SetRecordIndex(0);
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 2);
  for (int r = 0; r < 100; ++r) EXPECT_EQ(l.PagesWith(Num(u"n", r)), std::vector<int>{r < 56 ? 0 : 1}) << r;
  EXPECT_EQ(TextY(l.Page(0), u"n55"), 55 * 20 + 3);
  EXPECT_EQ(TextY(l.Page(1), u"n56"), 3);
  // The cluster is back on its current record.
  EXPECT_EQ(data->Cluster()->RecordIndex(), 0);
}

struct LongDataCase {
  std::int32_t lead;        // height of a row above the data cell (0: none)
  std::int32_t recordSize;  // slot height
  int records;
};

TEST(ReportData, LongDataCellPutsEveryRecordOnceOnItsPage) {
  // Pages past the first skip the slots printed before them; each record
  // must still land on the page the slot arithmetic gives, once.
  const LongDataCase cases[] = {{0, 20, 400}, {40, 37, 300}, {100, 100, 120}, {0, 1123, 4}, {10, 561, 9}};
  for (const LongDataCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lead " << c.lead << ", record size " << c.recordSize);
    std::vector<std::int32_t> heights;
    if (c.lead > 0) heights.push_back(c.lead);
    heights.push_back(c.recordSize * c.records);
    TDoc doc(300, heights);
    doc.SheetMargins();
    TCell* data = doc.Rows.back();
    data->SetVertical(false);
    data->AddCell(100);
    data->FirstCell()->SetName(u"Name");
    data->LastCell()->SetName(u"Other");
    data->SetBrowseType(btDown);
    data->SetRecordSize(c.recordSize);
    for (int r = 0; r < c.records; ++r) {
      data->Cluster()->SetRecordIndex(r);
      data->FirstCell()->Cluster()->SetText(Num(u"n", r));
    }
    data->SetRecordIndex(0);
    Layout l(doc.Control.get());
    l.report.MetafilePreview();
    const int onFirst = (kSheetH - c.lead) / c.recordSize, perPage = kSheetH / c.recordSize;
    const auto pageOf = [&](int r) { return r < onFirst ? 0 : 1 + (r - onFirst) / perPage; };
    EXPECT_EQ(l.Pages(), pageOf(c.records - 1) + 1);
    for (int r = 0; r < c.records; ++r) {
      ASSERT_EQ(l.PagesWith(Num(u"n", r)), std::vector<int>{pageOf(r)}) << r;
      const int slotOnPage = pageOf(r) == 0 ? r : (r - onFirst) % perPage;
      EXPECT_EQ(TextY(l.Page(pageOf(r)), Num(u"n", r)), (pageOf(r) == 0 ? c.lead : 0) + slotOnPage * c.recordSize + 3)
          << r;
    }
    EXPECT_EQ(data->Cluster()->RecordIndex(), 0);
  }
}

TEST(ReportBracket, EventsLocksAndCountersAreRestored) {
  HeaderFooterDoc d;
  d.doc.Control->PageParameters()->SetPrintOptions({poHeader, poFirstPageHeader});
  Layout l(d.doc.Control.get(), true);
  std::vector<std::string> calls;
  l.report.BeforeOutPut = [&](TObject*, TPrintState s) { calls.push_back("before" + std::to_string(s)); };
  l.report.AfterOutPut = [&](TObject*, TPrintState s) { calls.push_back("after" + std::to_string(s)); };
  l.report.OnNextPage = [&](TObject*, TPrintState s, std::int32_t page, std::int32_t count) {
    calls.push_back("page" + std::to_string(s) + ":" + std::to_string(page) + "/" + std::to_string(count));
  };
  const std::int32_t lock = FontCacheLockCount();
  l.report.MetafilePreview();
  EXPECT_EQ(calls, (std::vector<std::string>{"before0", "before2", "page2:1/0", "page2:2/0", "after2", "page1:1/2",
                                             "page1:2/2", "after1"}));
  EXPECT_EQ(FontCacheLockCount(), lock);
  EXPECT_EQ(d.doc.Control->PrintLock(), 0);
  EXPECT_EQ(d.doc.Rows[5]->IsPrinted(), 2);
  EXPECT_EQ(d.doc.Rows[5]->PageNum(), 0);
}

TEST(ReportBracket, FailuresLeaveNoPageAndRestoreTheBracket) {
  struct Case {
    const char* name;
    std::function<void(TDoc&)> setup;
    const char* message;
  };
  const Case cases[] = {
      {"unknown header cell",
       [](TDoc& d) {
         d.Control->SetHeaderCell(u"Nope");
         d.Control->PageParameters()->SetPrintOptions({poHeader});
       },
       "Ячейка с именем \"Nope\" не найдена"},
      {"header and footer fill the sheet",
       [](TDoc& d) {
         d.Root->SetDocBounds(0, 0, 300, 1240);  // the second row is 1200 high
         d.Rows[1]->SetName(u"H");
         d.Control->SetHeaderCell(u"H");
         d.Control->PageParameters()->SetPrintOptions({poHeader});
       },
       "Область печати не определена."},
      {"top margin beyond any sheet", [](TDoc& d) { d.Control->PageParameters()->SetTopBorder(INT32_MAX); },
       "Область печати не определена."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDoc doc(300, {40, 40});
    c.setup(doc);
    Layout l(doc.Control.get());
    bool after = false;
    l.report.AfterOutPut = [&](TObject*, TPrintState) { after = true; };
    const std::int32_t lock = FontCacheLockCount();
    try {
      l.report.MetafilePreview();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), U(c.message));
    }
    EXPECT_EQ(l.Pages(), 0);
    EXPECT_TRUE(after);
    EXPECT_EQ(FontCacheLockCount(), lock);
    EXPECT_EQ(doc.Control->PrintLock(), 0);
    EXPECT_EQ(doc.Control->PrintPageIndex(), 0);
    EXPECT_FALSE(l.report.PrintRun().PrintMovePageHorizontal);
  }
}

// A document of `pages` pages: rows of 10 that each end their page.
std::unique_ptr<TDoc> BrokenIntoPages(std::int32_t pages) {
  auto doc = std::make_unique<TDoc>(300, std::vector<std::int32_t>(static_cast<std::size_t>(pages), 10));
  doc->SheetMargins();
  doc->Control->BeginUpdate();
  for (TCell* row : doc->Rows) row->IncludeOutLines({olPageBreaker});
  doc->Control->EndUpdate();
  return doc;
}

// Pages are bounded by one limit in both directions: a document that needs
// more fails as a whole, before its columns are laid out or at the page
// past the limit, counted or drawn, and leaves no page; one that needs
// exactly the limit lays out.
TEST(ReportLimits, MorePagesThanTheLimitFailWithoutPages) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TDoc>()> make;
    bool preliminary;
  };
  const Case cases[] = {
      {"wider than the limit's columns",
       [] {
         auto doc = std::make_unique<TDoc>(INT32_MAX, std::vector<std::int32_t>{40});
         doc->SheetMargins();
         return doc;
       },
       false},
      {"longer than the limit, counted first", [] { return BrokenIntoPages(kMaxReportPages + 1); }, true},
      {"longer than the limit, drawn", [] { return BrokenIntoPages(kMaxReportPages + 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TDoc> doc = c.make();
    Layout l(doc->Control.get(), c.preliminary);
    try {
      l.report.MetafilePreview();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), U("Документ не умещается в " + std::to_string(kMaxReportPages) + " страниц."));
    }
    EXPECT_EQ(l.Pages(), 0);
    EXPECT_EQ(doc->Control->PrintLock(), 0);
    EXPECT_EQ(doc->Control->PrintPageIndex(), 0);
  }
  const std::unique_ptr<TDoc> atTheLimit = BrokenIntoPages(kMaxReportPages);
  Layout l(atTheLimit->Control.get());
  l.report.Preliminary();
  EXPECT_EQ(atTheLimit->Control->PrintPageCount(), kMaxReportPages);
}

TEST(ReportBracket, WithoutBackGroundNothingHappens) {
  TCellReport report;
  bool fired = false;
  report.BeforeOutPut = [&](TObject*, TPrintState) { fired = true; };
  report.MetafilePreview();
  EXPECT_EQ(report.MetafileCount(), 0);
  EXPECT_FALSE(fired);
  EXPECT_EQ(report.LeftBorderMM(), 10);
  EXPECT_EQ(report.Orientation(), poPortrait);
  EXPECT_THROW(report.Preview(u"t"), Exception);
}

// 60 rows of 50 between a header row showing the page number and the page
// count and a footer row: three pages, each depending on the counters and
// on where the page before stopped.
std::unique_ptr<TDoc> NumberedRows() {
  std::vector<std::int32_t> heights{40};
  heights.insert(heights.end(), 60, 50);
  heights.push_back(40);
  auto doc = std::make_unique<TDoc>(300, heights);
  doc->SheetMargins();
  TCell* head = doc->Rows.front();
  head->SetName(u"Head");
  head->SetText(u"");
  head->SetVertical(false);
  head->AddCell(100);
  head->FirstCell()->SetOutType(otPageIndex);
  head->FirstCell()->NextCell()->SetOutType(otPageCount);
  doc->Rows.back()->SetName(u"Foot");
  doc->Rows.back()->SetText(u"FOOT");
  doc->Control->SetHeaderCell(u"Head");
  doc->Control->SetFooterCell(u"Foot");
  doc->Control->PageParameters()->SetPrintOptions({poHeader, poFooter, poFirstPageHeader, poLastPageFooter});
  return doc;
}

// Three rows of 600, each cut into four cells across 4000: paged
// horizontally, six columns in each of two page rows.
std::unique_ptr<TDoc> WideColumns() {
  auto doc = std::make_unique<TDoc>(4000, std::vector<std::int32_t>{600, 600, 600});
  doc->SheetMargins();
  for (std::size_t r = 0; r < doc->Rows.size(); ++r) {
    TCell* row = doc->Rows[r];
    row->SetVertical(false);
    for (int x : {1000, 2000, 3000}) row->AddCell(x);
    int i = 0;
    for (TCell* c = row->FirstCell(); c; c = c->NextCell()) c->SetText(Num(u"C", static_cast<int>(r) * 10 + i++));
  }
  return doc;
}

std::vector<std::vector<BYTE>> PageBytes(const TCellReport& report) {
  std::vector<std::vector<BYTE>> pages;
  for (const auto& page : report.MetafileList()) pages.push_back(EnhMetaFileBytes(page->Handle()));
  return pages;
}

TEST(ReportRuns, AReportLaidOutDuringAnothersLayoutChangesNeitherOne) {
  // A preview of one document laid out while another document's layout is
  // under way (from its OnNextPage): each must come out as it does alone.
  // The nested run starts where the outer one is in the middle of its state:
  // a page row under way, a column offset, counters past the first page.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TDoc>()> outer, inner;
    std::int32_t atPage;  // the outer page whose start lays the inner out
  };
  const Case cases[] = {
      {"wide document inside a numbered one", NumberedRows, WideColumns, 2},
      {"numbered document inside a wide one, between two columns", WideColumns, NumberedRows, 2},
      {"numbered document inside a wide one, at a new page row", WideColumns, NumberedRows, 7},
  };
  auto alone = [](const std::function<std::unique_ptr<TDoc>()>& make) {
    const std::unique_ptr<TDoc> doc = make();
    Layout l(doc->Control.get(), /*preliminary=*/true);
    l.report.MetafilePreview();
    return PageBytes(l.report);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<BYTE>> outerAlone = alone(c.outer), innerAlone = alone(c.inner);
    ASSERT_GT(outerAlone.size(), static_cast<std::size_t>(c.atPage));
    const std::unique_ptr<TDoc> outer = c.outer(), inner = c.inner();
    Layout lo(outer->Control.get(), true), li(inner->Control.get(), true);
    bool nested = false;
    lo.report.OnNextPage = [&](TObject*, TPrintState state, std::int32_t page, std::int32_t) {
      if (state != psPreview || page != c.atPage || nested) return;
      nested = true;
      li.report.MetafilePreview();
    };
    lo.report.MetafilePreview();
    ASSERT_TRUE(nested);
    EXPECT_TRUE(PageBytes(lo.report) == outerAlone) << "the outer layout changed";
    EXPECT_TRUE(PageBytes(li.report) == innerAlone) << "the inner layout changed";
  }
}

TEST(ReportScale, PrintScaleOfTheControlScalesThePage) {
  for (std::uint16_t scale : {0, 100, 50}) {
    TDoc doc(300, {40, 40, 40});
    doc.SheetMargins();
    doc.Control->SetPrintScale(scale);
    Layout l(doc.Control.get());
    l.report.MetafilePreview();
    const std::int32_t expected = scale == 50 ? 40 : 80;
    EXPECT_NEAR(TextY(l.Page(0), u"R2"), expected, 3) << scale;
  }
}

TEST(ReportParams, RootTextIsTheParameterList) {
  TDoc doc(300, {40, 40});
  doc.Root->SetSelfText(u"Title=Отчёт\r\nCopies=2");
  TCellReport report;
  report.SetBackGround(doc.Control.get());
  EXPECT_EQ(report.GetParams(u"Title"), u"Отчёт");
  EXPECT_EQ(report.GetParams(u"Copies"), u"2");
  report.SetBackGround(nullptr);
  EXPECT_EQ(report.GetParams(u"Title"), u"");
}

// Damaged documents: each finishes with pages and without a crash.
TEST(ReportDamage, HostileSettingsStillLayOut) {
  struct Case {
    const char* name;
    std::function<void(TDoc&)> setup;
    const char* mustPrint;
  };
  const Case cases[] = {
      // A footer option without a footer name is no footer at all; it
      // must not take the body's room away.
      {"footer option without a name",
       [](TDoc& d) {
         d.Control->PageParameters()->SetPrintOptions({poFooter, poHeader, poLastPageFooter});
       },
       "R39"},
      {"left margin beyond any sheet", [](TDoc& d) { d.Control->PageParameters()->SetLeftBorder(INT32_MAX); }, nullptr},
      {"margins at the lowest value",
       [](TDoc& d) {
         auto* p = d.Control->PageParameters();
         p->SetLeftBorder(INT32_MIN);
         p->SetTopBorder(INT32_MIN);
         p->SetRightBorder(INT32_MIN);
         p->SetBottomBorder(INT32_MIN);
       },
       "R39"},
      // Horizontal paging over a body area of no width.
      {"no body width, paged horizontally",
       [](TDoc& d) {
         d.Control->PageParameters()->SetLeftBorder(300);
         d.Control->SetMovePageHorizontal(true);
       },
       nullptr},
      {"record size 0",
       [](TDoc& d) {
         d.Rows[3]->SetVertical(false);
         d.Rows[3]->AddCell(100);
         d.Rows[3]->SetBrowseType(btDown);
         d.Rows[3]->SetRecordSize(0);
       },
       "R39"},
      {"border of width 0",
       [](TDoc& d) {
         d.Rows[2]->Borders().SetBorder(0, psSolid, 0, 0);
         d.Rows[2]->Borders().SetBorder(2, psSolid, 0, 0);
       },
       "R39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDoc doc(300, std::vector<std::int32_t>(40, 50));
    c.setup(doc);
    Layout l(doc.Control.get());
    l.report.MetafilePreview();
    EXPECT_GE(l.Pages(), 1);
    EXPECT_LE(l.Pages(), 4);
    if (c.mustPrint) {
      EXPECT_EQ(l.PagesWith(U(c.mustPrint)).size(), 1u);
    }
  }
}

// Plays the page at the size of its own bounds, so page pixels stay page
// pixels, onto a white sheet.
std::unique_ptr<TBitmap> PlayPage(TMetafile* page) {
  auto bitmap = std::make_unique<TBitmap>(kSheetW, kSheetH);
  bitmap->Canvas()->Brush()->SetColor(static_cast<TColor>(0xFFFFFF));
  bitmap->Canvas()->FillRect(TRect(0, 0, kSheetW, kSheetH));
  ENHMETAHEADER header{};
  EXPECT_GT(GetEnhMetaFileHeader(page->Handle(), sizeof(header), &header), 0u);
  const RECT place{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                   header.rclBounds.bottom + 1};
  EXPECT_TRUE(PlayEnhMetaFile(bitmap->Canvas()->Handle(), page->Handle(), &place));
  return bitmap;
}

TColorRef PixelAt(TBitmap& b, int x, int y) { return ColorToRGB(b.Canvas()->Pixel(x, y)); }

TEST(ReportPlayback, FillsTextAndBordersReachTheBitmap) {
  TDoc doc(300, {40, 40, 40, 40});
  doc.SheetMargins();
  doc.Rows[1]->Brush()->SetColor(static_cast<TColor>(0x0000FF));  // red
  doc.Rows[2]->SetText(u"WWWWWWWW");
  // A solid bottom border 3 wide is a bar over the cell's last 3 rows.
  doc.Rows[3]->Borders().SetBorder(3, psSolid, 3, static_cast<TColor>(0x00FF00));
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 1);
  auto bitmap = PlayPage(l.Page(0));
  EXPECT_EQ(PixelAt(*bitmap, 150, 60), 0x0000FFu);
  EXPECT_EQ(PixelAt(*bitmap, 150, 20), 0xFFFFFFu);
  int dark = 0;
  for (int y = 83; y < 100; ++y)
    for (int x = 3; x < 90; ++x)
      if ((PixelAt(*bitmap, x, y) & 0xFF) < 0x80) ++dark;
  EXPECT_GT(dark, 20);
  for (int y : {158, 159, 160}) EXPECT_EQ(PixelAt(*bitmap, 150, y), 0x00FF00u) << y;
  EXPECT_EQ(PixelAt(*bitmap, 150, 156), 0xFFFFFFu);
  // Thin borders are pen lines on the cell's edges.
  EXPECT_EQ(PixelAt(*bitmap, 150, 40), 0x000000u);
}

TEST(ReportPlayback, PicturesAreStretchedOrCutToTheCell) {
  for (bool stretch : {true, false}) {
    SCOPED_TRACE(stretch ? "stretched" : "own size");
    TDoc doc(300, {40, 40, 40});
    doc.SheetMargins();
    TBitmap picture(400, 400);
    picture.Canvas()->Brush()->SetColor(static_cast<TColor>(0xFF0000));  // blue
    picture.Canvas()->FillRect(TRect(0, 0, 400, 400));
    TCell* cell = doc.Rows[1];
    cell->SetGraphic(&picture);
    if (!stretch) cell->ExcludeOutLines({olStretch});
    Layout l(doc.Control.get());
    l.report.MetafilePreview();
    ASSERT_EQ(l.Pages(), 1);
    auto bitmap = PlayPage(l.Page(0));
    EXPECT_EQ(PixelAt(*bitmap, 150, 60), 0xFF0000u);
    // Nothing of the picture outside its cell.
    EXPECT_NE(PixelAt(*bitmap, 150, 100), 0xFF0000u);
    EXPECT_NE(PixelAt(*bitmap, 350, 60), 0xFF0000u);
  }
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Cells of two colours framed by thick borders of a third: the cells' faces
// share one brush per colour for the whole page. The border colour, held by
// nothing but the canvas between cells, is made once per cell, not once per
// side.
TEST(ReportDrawing, CellsShareTheBrushesOfEqualColours) {
  TDoc doc{300, std::vector<std::int32_t>(20, 30)};
  doc.SheetMargins();
  for (std::size_t i = 0; i < doc.Rows.size(); ++i) {
    TCell* row = doc.Rows[i];
    row->Brush()->SetColor(i % 2 ? clYellow : clWhite);
    row->Borders().SetAll(psSolid, 3, clRed);
    row->IncludeOutLines({olLeft, olRight, olTop, olBottom});
  }
  Layout l(doc.Control.get());
  l.report.MetafilePreview();
  ASSERT_EQ(l.Pages(), 1);
  const std::vector<BYTE> bytes = EnhMetaFileBytes(l.Page(0)->Handle());
  TEmfReader reader(bytes.data(), bytes.size());
  ASSERT_TRUE(reader.Open());
  int brushes = 0, fills = 0;
  TEmfRecord rec;
  while (reader.Next(rec)) {
    if (rec.type == EMR_CREATEBRUSHINDIRECT) ++brushes;
    if (rec.type == EMR_BITBLT) ++fills;
  }
  EXPECT_GE(fills, 20 * 5);  // each cell's face and four sides are drawn
  EXPECT_LE(brushes, 2 + 20);
  EXPECT_TRUE(PageDraws(l.Page(0), u"R0"));
  EXPECT_TRUE(PageDraws(l.Page(0), u"R19"));
}

// A table of `records` records of 20 in one data cell (texts "n<record>").
std::unique_ptr<TDoc> DataTable(int records) {
  auto doc = std::make_unique<TDoc>(300, std::vector<std::int32_t>{40, 20 * records});
  doc->SheetMargins();
  doc->Rows[0]->SetText(u"TITLE");
  testing::MakeDataRecords(doc->Rows[1], records, 20, 100);
  return doc;
}

// The texts of every page, page by page.
std::vector<std::vector<UnicodeString>> LaidOut(TCustomCellControl* control) {
  Layout l(control);
  l.report.MetafilePreview();
  std::vector<std::vector<UnicodeString>> pages;
  for (int i = 0; i < l.Pages(); ++i) pages.push_back(test::TextsOf(l.Page(i)));
  return pages;
}

// The view's scroll point is where a person left the window: preview,
// print and page count lay out the same pages from the top, part-way down,
// after End and scrolled sideways.
TEST(ReportPagination, PagesDoNotDependOnWhereTheViewIsScrolled) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCustomCellControl>(std::unique_ptr<TDoc>&)> make;
  };
  const Case cases[] = {
      {"5000 rows",
       [](std::unique_ptr<TDoc>& doc) {
         doc = std::make_unique<TDoc>(300, std::vector<std::int32_t>(5000, 20));
         doc->SheetMargins();
         return std::unique_ptr<TCustomCellControl>();
       }},
      {"5000 records",
       [](std::unique_ptr<TDoc>& doc) {
         doc = DataTable(5000);
         return std::unique_ptr<TCustomCellControl>();
       }},
      {"the sample",
       [](std::unique_ptr<TDoc>&) {
         auto control = TCustomCellControl::CreateInvisible();
         control->LoadFromFile(Utf8ToUtf16(TABRIX_SOURCE_DIR "/examples/sample.zvk"));
         return control;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TDoc> doc;
    std::unique_ptr<TCustomCellControl> own = c.make(doc);
    TCustomCellControl* control = own ? own.get() : doc->Control.get();
    TRoot* root = control->Root();
    const std::int32_t height = root->Bottom() - root->Top();
    ASSERT_GT(height, 1000);
    const auto top = LaidOut(control);
    ASSERT_GT(top.size(), 1u);
    for (const TPoint& scrolled :
         {TPoint(0, height / 3), TPoint(0, height * 2 / 3), TPoint(0, height - 500), TPoint(60, height / 2)}) {
      SCOPED_TRACE(::testing::Message() << "scrolled to " << scrolled.X << ", " << scrolled.Y);
      root->SetScrollPoint(scrolled);
      const auto pages = LaidOut(control);
      EXPECT_EQ(root->ScrollPoint(), scrolled);
      EXPECT_EQ(pages.size(), top.size());
      if (pages.size() != top.size()) continue;
      for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i], top[i]) << "page " << i;
    }
  }
}

}  // namespace
}  // namespace tabrix
