/*
 * Checks text measuring and font-handle accounting on a TCustomCellControl canvas with real fonts.
 * Measured sizes are held to loose bounds, not exact pixels. Cache reference counts are checked as
 * the cell and its rich-text runs take and give back handles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"

namespace tabrix {
namespace {

using test::MakeRows;

// Measuring on the control's real canvas (the screen DC) with real fonts.
TEST(CellMeasure, AutoSizedCellsFollowTheirTextAndFont) {
  TCustomCellControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 100});
  TCell* cell = rows[0];
  cell->Font()->SetName(u"Arial");
  cell->Font()->SetSize(10);
  cell->SetText(u"one");
  const TSize one = cell->TextSize();
  EXPECT_GT(one.cx, 3);
  EXPECT_GT(one.cy, 3);
  cell->SetText(u"one\r\ntwo\r\nthree");
  const TSize three = cell->TextSize();
  // Three lines must measure taller than twice one line less 3, a bound that holds for any line
  // spacing.
  EXPECT_GT(three.cy, 2 * (one.cy - 3));

  cell->IncludeOutLines({olAutoSize});
  // Fitting sets the height to the measured text and moves the following row down to match.
  cell->AjustSize(true);
  EXPECT_EQ(cell->Height(), three.cy);
  EXPECT_EQ(rows[1]->Offset(), three.cy);
  cell->Font()->SetSize(20);  // the font's change fits the height again
  EXPECT_GT(cell->Height(), three.cy);
  EXPECT_EQ(cell->GetMinExtent(true), cell->Height());

  // An empty text measures as one character.
  cell->SetText(u"");
  EXPECT_GT(cell->TextSize().cy, 3);
}

TEST(CellMeasure, FontHandlesAndRunsAreGivenBackToTheCache) {
  HFONT runFont;
  HFONT cellFont;
  {
    TCustomCellControl control;
    TCell* cell = control.Root();
    cell->Font()->SetName(u"Arial");
    cell->SelectFont();
    cellFont = cell->FontHandle();
    ASSERT_TRUE(static_cast<bool>(cellFont));
    // Selecting the cell's font takes one cache reference.
    EXPECT_EQ(FontCacheRefCount(cellFont), 1);

    TFont font;
    font.SetName(u"Arial");
    font.SetSize(14);
    runFont = GetFontHandle(font, control.Canvas()->Handle(), 0, 0, 0);
    TRichInfo* runs = NewRichInfo(nullptr, rtFont, runFont.Id, 3);
    NewRichInfo(runs, rtColor, 0xFF, 2);
    cell->SetRichInfo(runs);
    cell->SetDrawInfo(runs);
    cell->SetSelfText(u"abcde");
    EXPECT_GT(cell->TextSize().cy, 3);
    // Turning the text exchanges the runs' fonts for turned ones.
    cell->IncludeOutLines({olVerticalText});
    // Turning the text gives back the run's upright font; the cache reports -1 for it, as it does
    // for the cell font once the control is gone.
    EXPECT_EQ(FontCacheRefCount(runFont), -1);
    cell->FreeFontHandles();
    EXPECT_FALSE(static_cast<bool>(cell->FontHandle()));
  }
  EXPECT_EQ(FontCacheRefCount(cellFont), -1);
  // With every handle returned, purging leaves no cache entries.
  PurgeFontCache();
  EXPECT_EQ(FontCacheEntryCount(), 0u);
}

}  // namespace
}  // namespace tabrix
