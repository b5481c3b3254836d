// Only painting paints: whatever shows a cell anew (the cursor over a link,
// F8, the press on an edge, its drag and its end, the document's
// notifications) leaves the window's pixels alone until the window paints,
// and painting only reads the document: auto-sized cells take their height
// in the layout step before it.

#include <functional>
#include <vector>

#include "control/CellControlFixture.h"
#include "control/CellPainter.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix::test {
namespace {

const COLORREF kGray = ColorToRGB(clGrayText);

class CellControlPaintOnlyTest : public CellControlTest {
 protected:
  // Sends a message straight to the control's window procedure: no message
  // loop runs, so no WM_PAINT either.
  void Send(UINT msg, WPARAM w, int x, int y) { SendMessageW(control->Handle(), msg, w, MAKELPARAM(x, y)); }
  // The mouse rests at a client point: the hit test, then the cursor check.
  void Hover(int x, int y) {
    const TPoint s = Screen(x, y);
    Send(WM_NCHITTEST, 0, s.X, s.Y);
    SendMessageW(control->Handle(), WM_SETCURSOR, static_cast<WPARAM>(control->Handle().Id),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
  // The client area as it is on screen now.
  std::vector<COLORREF> Client() {
    std::vector<COLORREF> out;
    out.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(Painted(x, y));
    return out;
  }
  std::vector<TRect> AllBounds() {
    std::vector<TRect> out;
    control->Root()->ForEach([&](TCell* c) { out.push_back(c->Bounds()); });
    return out;
  }
};

TEST_F(CellControlPaintOnlyTest, NothingShowsUntilTheWindowPaints) {
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    std::function<void()> Action;
    // What the painted window shows afterwards.
    std::function<void()> Shown;
  };
  // The edge between the first row's cells, held down and dragged right.
  auto press = [this] {
    Hover(100, 50);
    ASSERT_EQ(control->SizingCell(), Cell(0, 1));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 50);
  };
  auto drag = [this] { Send(WM_MOUSEMOVE, MK_LBUTTON, 130, 50); };
  const TCase cases[] = {
      {"the mouse over a link",
       [this] {
         Cell(0, 2)->SetText(u"WWWWWW");
         Cell(0, 2)->IncludeOutLines(TCellOutLines{olEllipsis, olReference});
       },
       [this] { Hover(250, 30); },
       [this] {
         EXPECT_TRUE(Cell(0, 2)->HandPoint());
         bool blue = false;
         for (int x = 203; x < 290 && !blue; ++x)
           for (int y = 3; y < 30 && !blue; ++y) blue = Painted(x, y) == RGB(0, 0, 255);
         EXPECT_TRUE(blue);
       }},
      // F8 shows the split lines under the borders, and the root's frame.
      {"F8", nullptr, [this] { Send(WM_KEYDOWN, VK_F8, 0, 0); },
       [this] {
         EXPECT_EQ(Painted(301, 50), kGray);
         EXPECT_EQ(Painted(100, 50), ColorToRGB(clBlack));
       }},
      {"the press on an edge", nullptr, press, [this] { EXPECT_EQ(Painted(50, 100), kGray); }},
      {"the drag of the edge", press, drag, [this] { EXPECT_EQ(Painted(130, 50), kGray); }},
      {"the end of the drag",
       [this, press, drag] {
         press();
         drag();
       },
       [this] { Send(WM_LBUTTONUP, 0, 130, 50); },
       [this] {
         EXPECT_NE(Painted(50, 100), kGray);
         EXPECT_NE(Painted(130, 50), kGray);
       }},
      {"a new split", nullptr, [this] { Cell(1, 2)->SetCellCount(2); },
       [this] { EXPECT_EQ(Cell(1, 2)->CellCount(), 2); }},
      {"a selection by the program", nullptr, [this] { control->SetSelectedCell(Cell(1, 1)); }, nullptr},
      {"a cell's colour", nullptr, [this] { Cell(1, 0)->SetColor(clYellow); },
       [this] { EXPECT_EQ(Painted(50, 150), ColorToRGB(clYellow)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    control->Clear();
    MakeGrid(2, 3);
    if (c.Setup) c.Setup();
    Settle();
    const std::vector<COLORREF> before = Client();
    c.Action();
    EXPECT_TRUE(Client() == before) << "drawn outside painting";
    RECT pending{};
    EXPECT_TRUE(GetUpdateRect(control->Handle(), &pending, FALSE)) << "nothing left for painting";
    Settle();
    EXPECT_FALSE(Client() == before) << "painting shows nothing new";
    if (c.Shown) c.Shown();
    Send(WM_LBUTTONUP, 0, 0, 0);
  }
}

// The selected cell's look follows the focus and the selection as they
// change, before any painting, and painting leaves every cell's state as it
// found it.
TEST_F(CellControlPaintOnlyTest, TheSelectionTakesItsLookWhenItChangesNotWhenPainted) {
  struct TCase {
    const char* Name;
    bool LeaveFocus;
    std::function<void()> Setup;
    std::function<void()> Action;
    int Row, Col;
    TCellState Expected;
  };
  auto click = [this] { Send(WM_LBUTTONDOWN, MK_LBUTTON, 150, 50); };
  const TCase cases[] = {
      {"a click", false, nullptr, click, 0, 1, csFocused},
      {"a click, rpLeaveFocus", true, nullptr, click, 0, 1, csSelected},
      {"an arrow key, rpLeaveFocus", true, nullptr, [this] { Send(WM_KEYDOWN, VK_DOWN, 0, 0); }, 1, 0, csSelected},
      {"a selection by the program, rpLeaveFocus", true, nullptr, [this] { control->SetSelectedCell(Cell(1, 1)); }, 1,
       1, csSelected},
      {"the focus coming back, rpLeaveFocus", true, nullptr,
       [this] {
         ::tabrix::SetFocus(form->Handle());
         ::tabrix::SetFocus(control->Handle());
       },
       0, 0, csSelected},
      {"the focus leaving, rpLeaveFocus", true, nullptr, [this] { ::tabrix::SetFocus(form->Handle()); }, 0, 0,
       csSelected},
      // The editor opens a file after its control has taken the focus.
      {"a document read while focused", false, nullptr,
       [this] {
         TMemoryStream saved;
         control->SaveToStream(&saved);
         saved.SetPosition(0);
         control->LoadFromStream(&saved);
       },
       0, 0, csFocused},
      // Shift and a click on a marked cell takes its mark away.
      {"a mark taken away", false,
       [this] {
         WithKey(VK_SHIFT, [&] {
           user.Key(VK_RIGHT);
           user.Key(VK_RIGHT);
           user.Key(VK_DOWN);
         });
       },
       [this] {
         user.KeyDown(VK_SHIFT);
         Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 150, 50);
         Send(WM_LBUTTONUP, MK_SHIFT, 150, 50);
         user.KeyUp(VK_SHIFT);
       },
       0, 1, csFocused},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    control->Clear();
    MakeGrid(2, 3);
    if (c.LeaveFocus) AddOption(rpLeaveFocus);
    ::tabrix::SetFocus(control->Handle());
    if (c.Setup) c.Setup();
    Settle();
    c.Action();
    Send(WM_LBUTTONUP, 0, 0, 0);
    ASSERT_EQ(control->StoredSelectedCell(), Cell(c.Row, c.Col));
    EXPECT_EQ(int{Cell(c.Row, c.Col)->State()}, int{c.Expected}) << "before painting";
    std::vector<int> states;
    control->Root()->ForEach([&](TCell* cell) { states.push_back(cell->State()); });
    Settle();
    std::vector<int> painted;
    control->Root()->ForEach([&](TCell* cell) { painted.push_back(cell->State()); });
    EXPECT_EQ(painted, states) << "painting changed a state";
    if (c.LeaveFocus) RemoveOption(rpLeaveFocus);
  }
}

// An auto-sized cell whose text needs more room than it has: painting it
// leaves every cell where it is; the layout step before the window's
// painting grows it, and painting again changes nothing.
TEST_F(CellControlPaintOnlyTest, PaintingChangesNoCellBounds) {
  MakeGrid(2, 2);
  TCell* tall = Cell(0, 0);
  control->BeginUpdate();
  tall->SetText(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  tall->IncludeOutLines(TCellOutLines{olAutoSize});
  const std::vector<TRect> before = AllBounds();
  control->UpdateClipDrawRect();
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight);
  TCellPainter painter(control, bitmap.Canvas());
  painter.Draw(control->Root(), false);
  EXPECT_EQ(AllBounds(), before);
  control->EndUpdate();
  Settle();
  EXPECT_GT(tall->Height(), 100);
  const std::vector<TRect> laidOut = AllBounds();
  control->Invalidate();
  Settle();
  EXPECT_EQ(AllBounds(), laidOut);
}

}  // namespace
}  // namespace tabrix::test
