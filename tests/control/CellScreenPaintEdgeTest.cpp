// Two corners of screen painting: a data cell whose third record slot
// starts at the top of what is painted, and a money cell's text.

#include <vector>

#include "control/CellControlFixture.h"

namespace tabrix::test {
namespace {

class CellScreenPaintEdgeTest : public CellControlTest {
 protected:
  // Paints the client area magenta behind the control's back and has the
  // rectangle repainted: any pixel painting misses stays magenta.
  void Repaint(const RECT& rect) {
    Settle();
    const HDC dc = GetDC(control->Handle());
    const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    ReleaseDC(control->Handle(), dc);
    InvalidateRect(control->Handle(), &rect, FALSE);
  }
  // A column of painted pixels, client rows `top` to `top + count - 1`.
  std::vector<COLORREF> Column(int x, int top, int count) {
    Settle();
    std::vector<COLORREF> out;
    for (int y = top; y < top + count; ++y) out.push_back(Painted(x, y));
    return out;
  }
};

TEST_F(CellScreenPaintEdgeTest, ADataCellScrolledToItsThirdSlotPaintsAsItDidUnscrolled) {
  MakeGrid(8, 2);
  TCell* data = control->Root()->Children();
  // The first row repeats its two cells in records of 20 pixels: yellow
  // and lime halves, each with its bottom border.
  Cell(0, 0)->SetColor(clYellow);
  Cell(0, 1)->SetColor(clLime);
  data->SetBrowseType(btDown);
  data->SetRecordSize(20);
  Click(150, 250);
  control->Invalidate();
  const std::vector<COLORREF> left = Column(50, 41, 60), right = Column(150, 41, 60);
  ASSERT_EQ(data->SlotCount(), 5);
  // Slots start one pixel into the cell (inside its edge): scrolled by 41
  // the third slot starts at the top of the client area, where painting
  // starts.
  control->ChangeScrollPoint(TPoint(0, 41));
  // The whole window painted afresh.
  Repaint(RECT{0, 0, kWidth, kHeight});
  EXPECT_EQ(Column(50, 0, 60), left);
  EXPECT_EQ(Column(150, 0, 60), right);
  // And a repaint of only the strip from that slot down gives the same.
  Repaint(RECT{0, 0, kWidth, 60});
  EXPECT_EQ(Column(50, 0, 60), left);
  EXPECT_EQ(data->DrawRecord(), 0) << "the drawn record is put back";
}

TEST_F(CellScreenPaintEdgeTest, AMoneyCellShowsItsFormattedTextAsPlainTextDoes) {
  MakeGrid(2, 2, 150);
  TCell* money = Cell(0, 0);
  money->SetOutType(otMoney);
  money->SetText(u"1234,5");
  const UnicodeString shown = money->GetDrawText();
  ASSERT_NE(shown, u"1234,5") << "the money format applies";
  TCell* plain = Cell(0, 1);
  plain->SetText(shown);
  ASSERT_EQ(plain->GetDrawText(), shown);
  Click(50, 250);
  control->Invalidate();
  Settle();
  // Cell for cell the same pixels: on screen money text is laid out as any
  // other text, without the per-character advances of print.
  int ink = 0, differ = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 2; x < 148; ++x) {
      const COLORREF a = Painted(x, y), b = Painted(150 + x, y);
      ink += a != ColorToRGB(clWhite);
      differ += a != b;
    }
  EXPECT_GT(ink, 30) << "the text is painted";
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace tabrix::test
