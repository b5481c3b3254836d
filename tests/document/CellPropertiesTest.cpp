#include <gtest/gtest.h>

#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

TEST(CellProperties, NewCellDefaults) {
  TRecordingControl control;
  TCell cell(&control, 7);
  EXPECT_EQ(cell.Offset(), 7);
  EXPECT_EQ(cell.OutLines(), kDefaultOutLines);
  EXPECT_TRUE(cell.Borders().IsStandart());
  EXPECT_EQ(cell.State(), csBrowsed);
  EXPECT_EQ(cell.VertAlignment(), alVertTop);
  EXPECT_EQ(cell.HorzAlignment(), alHorzLeft);
  EXPECT_EQ(cell.OutType(), otNone);
  EXPECT_EQ(cell.BrowseType(), btNone);
  EXPECT_EQ(cell.Color(), clWhite);
  EXPECT_FALSE(cell.HasPickList());
}

TEST(CellProperties, OptionRules) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50});
  TCell* cell = rows[1];
  struct Case {
    TCellOutLines start;
    TCellOutLines set;
    TCellOutLines expected;
  } cases[] = {
      // olAutoInc and olDefault exclude each other; the newly set one wins.
      {{}, {olAutoInc, olDefault}, {olAutoInc}},
      {{olAutoInc}, {olAutoInc, olDefault}, {olDefault}},
      {{olDefault}, {olAutoInc, olDefault}, {olAutoInc}},
      // Rich text has no single line, pick list or button.
      {{}, {olRichText, olSingleLine, olPickList, olEllipsis, olTop}, {olRichText, olTop}},
      {{}, {olSingleLine, olPickList}, {olSingleLine, olPickList}},
  };
  for (const Case& c : cases) {
    cell->SetOutLines(c.start);
    cell->SetOutLines(c.set);
    EXPECT_EQ(cell->OutLines().Bits(), c.expected.Bits()) << c.set.Bits();
  }
  // Inside a data cell there are no page breaks and no rich text.
  cell->SetClusterRoot(nullptr, rows[0], false);
  cell->SetOutLines({olPageBreaker, olRichText, olLeft});
  EXPECT_EQ(cell->OutLines(), (TCellOutLines{olLeft}));

  EXPECT_FALSE(cell->HasOutLine(static_cast<TCellOutLine>(40)));
  cell->IncludeOutLines({olTop, olBottom});
  cell->ExcludeOutLines({olLeft});
  EXPECT_EQ(cell->OutLines(), (TCellOutLines{olTop, olBottom}));
  cell->SetStretchImage(true);
  EXPECT_TRUE(cell->StretchImage());
}

TEST(CellProperties, FormatOfARichTextCellReadsEmpty) {
  TRecordingControl control;
  TCell* cell = control.Root();
  cell->SetFormat(u"0.00");
  EXPECT_EQ(cell->GetFormat(), u"0.00");
  cell->IncludeOutLines({olRichText});
  EXPECT_EQ(cell->GetFormat(), u"");
  EXPECT_EQ(cell->SelfFormat(), u"0.00");
}

TEST(CellProperties, NamesAreSanitizedAndUnique) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50});
  rows[0]->SetName(u"A-1 b");
  EXPECT_EQ(rows[0]->Name(), u"A_1_b");
  EXPECT_EQ(control.FindCell(u"a_1_B"), rows[0]);
  try {
    rows[1]->SetName(u"a_1_b");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), U("Ячейка с именем \"a_1_b\" уже сущействует"));
  }
  EXPECT_EQ(rows[1]->Name(), u"");
  rows[0]->SetName(u"A_1_b");  // its own name again is no duplicate
  EXPECT_EQ(SanitizeCellName(u"x #%&()*+,-./:;<=>?^|y"), u"x" + UnicodeString(20, u'_') + u"y");
  EXPECT_EQ(SanitizeCellName(u"Сумма_1"), u"Сумма_1");

  // Loading takes names as stored; a cell inside a data cell is not renamed.
  rows[1]->SetLoading(true);
  rows[1]->SetName(u"raw name");
  rows[1]->SetLoading(false);
  EXPECT_EQ(rows[1]->Name(), u"raw name");
  rows[1]->SetClusterRoot(nullptr, rows[0], false);
  EXPECT_THROW(rows[1]->SetName(u"other"), Exception);
  EXPECT_EQ(rows[1]->Name(), u"raw name");

  // The root's name is sanitized even while loading.
  control.Root()->SetLoading(true);
  control.Root()->SetName(u"My Doc");
  EXPECT_EQ(control.Root()->Name(), u"My_Doc");
}

TEST(CellProperties, BitTags) {
  TRecordingControl control;
  TCell* cell = control.Root();
  cell->SetBitTag(3, true);
  EXPECT_EQ(cell->Tag(), 8);
  cell->SetBitTag(31, true);
  EXPECT_EQ(cell->Tag(), static_cast<std::int32_t>(0x80000008u));  // sign-extended
  EXPECT_TRUE(cell->GetBitTag(40));                                // clamped to bit 31
  EXPECT_TRUE(cell->GetBitTag(3));
  EXPECT_FALSE(cell->GetBitTag(-2));
  cell->SetBitTag(3, false);
  cell->SetTag(0x100000001LL);
  cell->SetBitTag(1, true);
  EXPECT_EQ(cell->Tag(), 3);  // only the low 32 bits survive
}

TEST(CellProperties, ColoursAndBrushes) {
  TRecordingControl control;
  TCell* cell = control.Root();
  cell->SetColor(clWindow);
  EXPECT_EQ(cell->Color(), static_cast<TColor>(ColorToRGB(clWindow)));
  control.Notices.clear();
  cell->SetColor(cell->Color());  // unchanged: nothing
  cell->SetBrush(nullptr);
  cell->SetFont(nullptr);
  EXPECT_TRUE(control.Notices.empty());
}

TEST(CellProperties, Borders) {
  TBorders b;
  b.SetAll(psSolid, 1, 0);
  EXPECT_TRUE(b.IsStandart());
  struct Case {
    TPenStyle style;
    int width;
    TBorderStyle expected;
  } cases[] = {
      {psSolid, 1, bsSolid1}, {psDot, 1, bsDot1},     {psDash, 1, bsDash1},
      {psSolid, 2, bsSolid2}, {psSolid, 3, bsSolid3}, {psDot, 2, bsOther},
      {psSolid, 0, bsOther},  {psSolid, 9, bsSolid3}, {psDashDot, 1, bsOther},
  };
  for (const Case& c : cases) {
    b.SetBorder(1, c.style, c.width, 0);
    EXPECT_EQ(b.GetStyle(1), c.expected) << c.style << " " << c.width;
  }
  EXPECT_FALSE(b.IsStandart());
  b.SetBorder(7, psDot, 1, 5);  // ignored
  b.SetBorder(0, psDot, 1, 5);
  EXPECT_EQ(b.GetStyle(-3), bsDot1);  // clamped to side 0
  EXPECT_EQ(b.GetColor(0), 5);
  EXPECT_EQ(b.GetColor(4), 0);
  b.SetStyle(2, bsSolid3);
  EXPECT_EQ(b.Info[2].Width, 3);
  b.Info[2].Color = 77;
  b.SetStyle(2, bsOther);
  EXPECT_EQ(b.Info[2].Width, 3);
  EXPECT_EQ(b.Info[2].Color, 77);
  TBorderArray info = b.Info;
  info[3].Width = -4;
  info[0].Width = 12;
  b.SetInfo(info);
  EXPECT_EQ(b.Info[3].Width, 0);
  EXPECT_EQ(b.Info[0].Width, 3);
  b.SetColor(1, clWindow);
  EXPECT_EQ(b.GetColor(1), static_cast<TColor>(ColorToRGB(clWindow)));
}

TEST(CellProperties, StatePassesDownTheSubtree) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50});
  control.Root()->SetState(csFocused);
  EXPECT_EQ(control.Root()->State(), csFocused);
  EXPECT_EQ(rows[1]->State(), csMarked);
  control.Root()->SetState(csEditing);
  EXPECT_EQ(rows[0]->State(), csEditing);
}

TEST(CellProperties, ParamsAndPickList) {
  TRecordingControl control;
  TCell* cell = control.Root();
  cell->SetSelfText(u"a=1\r\nB=2");
  EXPECT_EQ(cell->GetParam(u"b"), u"2");
  EXPECT_EQ(cell->GetParam(u"c"), u"");
  cell->SetParam(u"A", u"");
  EXPECT_EQ(cell->SelfText(), u"B=2\r\n");
  TStringList items;
  items.Add(u"one");
  items.Add(u"two");
  cell->SetPickList(&items);
  cell->SetPickList(nullptr);
  EXPECT_EQ(cell->PickList()->Count(), 2);
}

TEST(CellProperties, AutoSizeGrowsOrFitsTheHeight) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50});
  TCell* cell = rows[0];
  cell->IncludeOutLines({olAutoSize});
  control.TextExtent = TSize(10, 70);
  cell->AjustSize(false);
  EXPECT_EQ(cell->Height(), 73);
  EXPECT_EQ(rows[1]->Offset(), 73);
  control.TextExtent = TSize(10, 20);
  cell->AjustSize(false);  // larger than needed: kept
  EXPECT_EQ(cell->Height(), 73);
  cell->AjustSize(true);  // fitted
  EXPECT_EQ(cell->Height(), 23);
  // A font change fits the height too.
  control.TextExtent = TSize(10, 30);
  cell->Font()->SetSize(20);
  EXPECT_EQ(cell->Height(), 33);
}

// Saves the control's document and loads it back into the control.
void Reload(TRecordingControl& control) {
  TMemoryStream stream;
  control.SaveToStream(&stream);
  stream.SetPosition(0);
  control.LoadFromStream(&stream);
}

std::vector<TCell*> RowsOf(TRecordingControl& control) {
  std::vector<TCell*> rows;
  for (TCell* r = control.Root()->FirstCell(); r; r = r->NextCell()) rows.push_back(r);
  return rows;
}

// Cells share equal font and brush values; a change through one cell must
// reach that cell alone and still run its own change handling, whether the
// value came from the parent or from a loaded document.
TEST(CellProperties, SharedFontAndBrushChangeForOneCellOnly) {
  struct Case {
    const char* name;
    bool reload;
  };
  for (const Case& c : {Case{"new cells", false}, Case{"loaded cells", true}}) {
    SCOPED_TRACE(c.name);
    TRecordingControl control;
    MakeRows(control.Root(), {0, 50, 100});
    if (c.reload) Reload(control);
    std::vector<TCell*> rows = RowsOf(control);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(&rows[0]->FontValue(), &rows[2]->FontValue()) << "equal fonts are one value";
    EXPECT_EQ(&rows[0]->BrushValue(), &rows[2]->BrushValue());
    const int size = rows[2]->FontValue().Size();

    rows[1]->IncludeOutLines({olAutoSize});
    control.TextExtent = TSize(10, 30);
    rows[1]->Font()->SetSize(size + 10);
    rows[1]->Brush()->SetColor(clRed);
    EXPECT_EQ(rows[1]->FontValue().Size(), size + 10);
    EXPECT_EQ(rows[1]->Height(), 33) << "the changed cell fits its height";
    EXPECT_EQ(rows[1]->Color(), clRed);
    for (TCell* other : {rows[0], rows[2], static_cast<TCell*>(control.Root())}) {
      EXPECT_EQ(other->FontValue().Size(), size);
      EXPECT_EQ(other->Color(), clWhite);
    }
    // A child made now takes the changed look, and changing the child
    // leaves its parent alone.
    rows[1]->AddCell(20);
    TCell* child = rows[1]->LastCell();
    EXPECT_EQ(child->FontValue().Size(), size + 10);
    child->Font()->SetSize(size);
    EXPECT_EQ(rows[1]->FontValue().Size(), size + 10);
  }
}

// A loaded tree whose cells all carry one font and brush other than the
// defaults holds each value once: no cell keeps a copy that its children
// still refer to after it took its neighbour's.
TEST(CellProperties, LoadedCellsWithEqualLooksShareOneValueDownTheTree) {
  TRecordingControl control;
  control.Root()->Font()->SetSize(14);
  control.Root()->Brush()->SetColor(clYellow);
  for (TCell* row : MakeRows(control.Root(), {0, 50, 100})) {
    row->SetVertical(false);
    row->AddCell(40);
  }
  Reload(control);
  const TCell* root = control.Root();
  ASSERT_EQ(root->FontValue().Size(), 14);
  int cells = 0;
  control.Root()->ForEach([&](TCell* cell) {
    ++cells;
    EXPECT_EQ(&cell->FontValue(), &root->FontValue()) << "cell " << cells;
    EXPECT_EQ(&cell->BrushValue(), &root->BrushValue()) << "cell " << cells;
  });
  EXPECT_EQ(cells, 10);
}

// Loading lends a cell its neighbour's font only when the two are equal:
// every row keeps the size it was saved with, and a changed row of a pair
// that shares changes alone.
TEST(CellProperties, LoadedNeighboursShareOnlyEqualFonts) {
  TRecordingControl control;
  const std::vector<int> sizes = {10, 12, 12, 10, 14};
  std::vector<TCell*> made = MakeRows(control.Root(), {0, 20, 40, 60, 80});
  ASSERT_EQ(made.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) made[i]->Font()->SetSize(sizes[i]);
  Reload(control);
  const std::vector<TCell*> rows = RowsOf(control);
  ASSERT_EQ(rows.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(rows[i]->FontValue().Size(), sizes[i]) << "row " << i;
  EXPECT_EQ(&rows[1]->FontValue(), &rows[2]->FontValue());
  EXPECT_NE(&rows[0]->FontValue(), &rows[1]->FontValue());
  EXPECT_NE(&rows[2]->FontValue(), &rows[3]->FontValue());
  EXPECT_NE(&rows[3]->FontValue(), &rows[4]->FontValue());
  rows[2]->Font()->SetSize(16);
  EXPECT_EQ(rows[2]->FontValue().Size(), 16);
  EXPECT_EQ(rows[1]->FontValue().Size(), 12);
}

TEST(CellProperties, PicturesAreCopiedAndLoaded) {
  TRecordingControl control;
  TCell* cell = control.Root();
  TBitmap bitmap(4, 3);
  cell->SetGraphic(&bitmap);
  ASSERT_NE(cell->Graphic(), nullptr);
  EXPECT_NE(cell->Graphic(), &bitmap);
  EXPECT_EQ(cell->Graphic()->Width(), 4);

  TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  cell->SetGraphic(nullptr);
  EXPECT_EQ(cell->Graphic(), nullptr);
  cell->LoadPictureFromStream(&stream);
  ASSERT_NE(cell->Graphic(), nullptr);
  EXPECT_EQ(cell->Graphic()->Height(), 3);
  cell->LoadPictureFromStream(nullptr);
  cell->LoadPictureFromFile(u"/nonexistent/picture.bmp");
  EXPECT_NE(cell->Graphic(), nullptr);
}

}  // namespace
}  // namespace tabrix
