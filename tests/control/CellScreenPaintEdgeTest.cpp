// Corners of screen painting: a data cell whose third record slot starts at
// the top of what is painted, a money cell's text, a framed table scrolled
// away and back, and paintings with no erase before them.

#include <filesystem>
#include <string>
#include <vector>

#include "control/CellControlFixture.h"
#include "platform/win/strings/CodePages.h"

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
  // Every pixel of the client area as the screen shows it, row by row.
  std::vector<COLORREF> Client() {
    Settle();
    std::vector<COLORREF> out;
    for (int y = 0; y < control->ClientHeight(); ++y)
      for (int x = 0; x < control->ClientWidth(); ++x) out.push_back(Painted(x, y));
    return out;
  }
  // The first few client points where two pictures of Client() differ.
  std::vector<std::string> Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    std::vector<std::string> out;
    const int width = control->ClientWidth();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()) && out.size() < 10; ++i)
      if (a[i] != b[i])
        out.push_back(std::to_string(i % static_cast<std::size_t>(width)) + "," +
                      std::to_string(i / static_cast<std::size_t>(width)));
    return out;
  }
  // A table of short framed rows, three cells of 120 pixels each: the row
  // lines meet the right frame line every 12 pixels.
  void MakeFramedTable(int rows = 200) {
    constexpr int kCols = 3, kRow = 12, kCol = 120;
    TRoot* root = control->Root();
    root->SetDocBounds(0, 0, kCols * kCol, rows * kRow);
    root->Split(rows);
    for (TCell* row = root->Children(); row; row = row->NextCell()) {
      row->Split(kCols);
      for (TCell* cell = row->Children(); cell; cell = cell->NextCell()) {
        cell->Borders().SetAll(psSolid, 1, 0);
        cell->IncludeOutLines({olLeft, olRight, olTop, olBottom});
      }
    }
    control->UpdateScrollBars();
    control->SetSelectedCell(Cell(0, 0));
    Settle();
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

// A framed table scrolled down and back up, by the wheel or by the scroll
// bar's arrows: each scroll repaints only the band it uncovers, and what the
// bands give must be what a full paint gives.
struct TScrollAwayCase {
  const char* Name;
  int Steps;
  bool Wheel;
  bool Sample = false;        // the bundled sample instead of the framed table
  int Width = 0, Height = 0;  // the control's size, when not the fixture's
};

class CellScrollAwayTest : public CellScreenPaintEdgeTest, public ::testing::WithParamInterface<TScrollAwayCase> {
 protected:
  // A click on the vertical bar's up or down arrow.
  void ClickArrow(bool down) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL), arrow = GetSystemMetrics(SM_CYVSCROLL);
    const TPoint client = Screen(0, 0);
    const int x = client.X + control->ClientWidth() + bar / 2;
    const int y = down ? client.Y + control->ClientHeight() - arrow / 2 : client.Y + arrow / 2;
    user.Click(x, y);
  }
};

TEST_P(CellScrollAwayTest, AFramedTableScrolledAwayAndBackShowsWhatAFullPaintShows) {
  const TScrollAwayCase& c = GetParam();
  if (c.Width) {
    form->SetBounds(0, 0, kLeft + c.Width + 20, kTop + c.Height + 20);
    control->SetBounds(kLeft, kTop, c.Width, c.Height);
  }
  if (c.Sample) {
    const std::filesystem::path sample = std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;
    control->LoadFromFile(Utf8ToUtf16(sample.string()));
    control->UpdateScrollBars();
    Settle();
  } else {
    MakeFramedTable();
  }
  control->SetFocus();
  const TPoint p = Screen(50, 50);
  auto step = [&](bool down) {
    if (c.Wheel)
      user.Wheel(down ? -120 : 120, p.X, p.Y);
    else
      ClickArrow(down);
    Settle();
  };
  for (int i = 0; i < c.Steps; ++i) step(true);
  ASSERT_GT(control->Root()->ScrollPoint().Y, 0);
  for (int i = 0; i < c.Steps; ++i) step(false);
  ASSERT_EQ(control->Root()->ScrollPoint().Y, 0);
  const std::vector<COLORREF> scrolled = Client();
  control->Invalidate();
  EXPECT_EQ(Differences(scrolled, Client()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scrolls, CellScrollAwayTest,
                         ::testing::Values(TScrollAwayCase{"wheel", 10, true}, TScrollAwayCase{"arrows", 6, false},
                                           TScrollAwayCase{"sample", 10, true, true},
                                           TScrollAwayCase{"sampleLarge", 10, true, true, 1250, 900}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Down keys typed faster than the control handles them: it paints once,
// after the last, and the screen is what the same keys a key at a time give.
TEST_F(CellScreenPaintEdgeTest, DownKeysTypedAheadPaintOnceAndShowWhatKeyAtATimeShows) {
  constexpr int kKeys = 40;
  MakeFramedTable();
  Click(150, 6);
  ASSERT_EQ(control->StoredSelectedCell(), Cell(0, 1));
  for (int i = 0; i < kKeys; ++i) user.Key(VK_DOWN);
  const std::vector<COLORREF> oneByOne = Client();
  const std::int32_t scrolled = control->Root()->ScrollPoint().Y;
  ASSERT_EQ(control->StoredSelectedCell(), Cell(kKeys, 1));
  ASSERT_GT(scrolled, 0);
  WithKey(VK_CONTROL, [&] { user.Key(VK_HOME); });
  control->SetSelectedCell(Cell(0, 1));
  Settle();
  ASSERT_EQ(control->Root()->ScrollPoint().Y, 0);

  int paints = 0;
  const WNDPROC original = GetWindowProc(control->Handle());
  SetWindowProc(control->Handle(), [&](HWND h, UINT m, WPARAM w, LPARAM l) {
    paints += m == WM_PAINT;
    return original(h, m, w, l);
  });
  THeadlessUser fast = user.Ahead();
  for (int i = 0; i < kKeys; ++i) fast.Key(VK_DOWN);
  // The program's loop, which waits whenever it has nothing to do.
  while (HeadlessBackend()->HasWaitingInput()) Application().HandleMessage();
  Settle();
  SetWindowProc(control->Handle(), original);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(kKeys, 1));
  EXPECT_EQ(control->Root()->ScrollPoint().Y, scrolled);
  EXPECT_EQ(Differences(Client(), oneByOne), std::vector<std::string>{});
}

// The control is opaque: it leaves out the erase before a painting, and what
// it paints over pixels nothing erased is, pixel for pixel, what a painting
// after the erase gives, whatever the document shows.
class CellOpaqueTest : public CellScreenPaintEdgeTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    if (original) SetWindowProc(control->Handle(), original);
    CellScreenPaintEdgeTest::TearDown();
  }
  void Show(const std::string& name) {
    if (name == "FramedTable") {
      MakeFramedTable();
      Click(150, 30);
    } else if (name == "ScrolledTable") {
      MakeFramedTable();
      control->VertScrollBar()->SetPosition(12 * 50 + 5);
    } else if (name == "RootSmallerThanTheWindow") {
      MakeGrid(2, 2);
      control->SetColor(clTeal);
      Cell(1, 1)->SetColor(clYellow);
    } else if (name == "RecordSlots") {
      MakeGrid(8, 2);
      Cell(0, 0)->SetColor(clYellow);
      TCell* data = control->Root()->Children();
      data->SetBrowseType(btDown);
      data->SetRecordSize(20);
      Click(150, 250);
    } else if (name == "EditedCell") {
      control->SetEditor(nullptr);
      AddOption(rpEditing);
      MakeGrid(3, 3, 80);
      Cell(1, 1)->SetColor(clYellow);
      Click(120, 120);
      Click(125, 125);
      ASSERT_TRUE(control->EditorMode());
    } else if (name == "Sample") {
      const std::filesystem::path sample = std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
      if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;
      control->LoadFromFile(Utf8ToUtf16(sample.string()));
      control->UpdateScrollBars();
      Click(60, 60);
    }
    Settle();
  }
  // How the window is erased before each painting from now on.
  enum class TErase { Platform, OverMagenta };
  void EraseBy(TErase how) {
    if (!original) original = GetWindowProc(control->Handle());
    SetWindowProc(control->Handle(), [this, how](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_ERASEBKGND) return original(h, m, w, l);
      const HDC dc = HDC::FromId(static_cast<std::uint32_t>(w));
      RECT all;
      GetClientRect(h, &all);
      // The class library's erase: the control's colour over the client area.
      const HBRUSH brush = CreateSolidBrush(how == TErase::Platform ? ColorToRGB(control->Color()) : kMagenta);
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      if (how == TErase::Platform) return 1;
      const LRESULT result = original(h, m, w, l);
      if (GetPixel(dc, 1, 1) != kMagenta) ++erases;
      return result;
    });
  }
  static constexpr COLORREF kMagenta = RGB(255, 0, 255);
  WNDPROC original;
  int erases = 0;
};

TEST_P(CellOpaqueTest, PaintsOverWhatNothingErasedAsAfterAnErase) {
  Show(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  EraseBy(TErase::Platform);
  control->Invalidate();
  const std::vector<COLORREF> erased = Client();
  EraseBy(TErase::OverMagenta);
  control->Invalidate();
  const std::vector<COLORREF> painted = Client();
  EXPECT_EQ(erases, 0) << "the control erased before it painted";
  EXPECT_EQ(Differences(painted, erased), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Documents, CellOpaqueTest,
                         ::testing::Values("FramedTable", "ScrolledTable", "RootSmallerThanTheWindow", "RecordSlots",
                                           "EditedCell", "Sample"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tabrix::test
