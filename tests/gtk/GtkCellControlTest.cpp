// The cell control on a real X display: a GTK-backed form shows the bundled
// sample document; xdotool scrolls it with the wheel, clicks a cell and drags
// the cell's right edge, and a screenshot shows the cell selected and wider.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "control/CellControl.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/win/strings/CodePages.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

using test::InstallGtkBackendOn;
using test::Settle;
using test::Shell;
using test::TXvfb;
using test::TXwd;

std::string Move(const TPoint& p) { return "mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y); }

TEST(GtkCellControl, WheelClickAndEdgeDragOnTheSample) {
  const std::filesystem::path sample = std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;
  TXvfb xvfb;
  if (xvfb.Display().empty()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_TRUE(InstallGtkBackendOn(xvfb)) << "GTK could not open " << xvfb.Display();

  {
    TForm form(nullptr);
    form.BorderStyle = TFormBorderStyle::bsSingle;
    form.SetCaption(u"Ячейки");
    form.SetBounds(100, 100, 440, 260);
    auto* control = new TCellControl(&form);
    control->SetBounds(10, 10, 400, 200);
    control->SetParent(&form);
    control->LoadFromFile(Utf8ToUtf16(sample.string()));
    form.Show();
    control->SetFocus();
    control->UpdateScrollBars();
    Settle(800);
    ASSERT_TRUE(control->ShowsBar(false)) << "the sample is taller than the control";

    // One wheel notch down: two line steps.
    const TPoint inside = control->ClientToScreen(TPoint(200, 100));
    ASSERT_EQ(Shell("xdotool " + Move(inside) + " click 5"), 0);
    Settle(500);
    EXPECT_EQ(control->Root()->ScrollPoint().Y, 40);

    // A cell of the table's first column, clicked; then its right edge
    // dragged 40 pixels to the right.
    TCell* cell = control->Root()->GetPointCell(20, 80);
    ASSERT_NE(cell, nullptr);
    const int width = cell->Width();
    ASSERT_EQ(Shell("xdotool " + Move(control->ClientToScreen(TPoint(20, 80))) + " click 1"), 0);
    Settle(500);
    EXPECT_EQ(control->StoredSelectedCell(), cell);
    EXPECT_EQ(cell->State(), csFocused);
    const TPoint edge = control->ClientToScreen(TPoint(cell->Right(), 80));
    const TPoint to = TPoint(edge.X + 40, edge.Y);
    ASSERT_EQ(Shell("xdotool " + Move(edge) + " sleep 0.2 mousedown 1 sleep 0.2 " + Move(TPoint(edge.X + 20, edge.Y)) +
                    " sleep 0.2 " + Move(to) + " sleep 0.2 mouseup 1 &"),
              0);
    Settle(2000);
    EXPECT_EQ(cell->Width(), width + 40);
    EXPECT_EQ(control->StoredSelectedCell(), cell);

    const std::string shot = ::testing::TempDir() + "/tabrix-gtk-cells.xwd";
    ASSERT_EQ(Shell("xwd -root -silent -out " + shot), 0);
    TXwd xwd;
    ASSERT_TRUE(xwd.Read(shot));
    std::remove(shot.c_str());
    RECT wr;
    GetWindowRect(form.Handle(), &wr);
    const std::string png = test::WriteScreenshot(
        "gtk-cell-control", wr.right - wr.left, wr.bottom - wr.top,
        [&](int x, int y) { return xwd.Pixels[static_cast<std::size_t>(wr.top + y) * xwd.Width + wr.left + x]; });
    EXPECT_FALSE(png.empty());
    // The screen shows the dotted focus frame along the widened cell's top.
    const TPoint top = control->ClientToScreen(TPoint(0, 0));
    const TRect b = cell->Bounds();
    int dots = 0;
    for (int x = b.Left + 3; x < b.Right - 3; ++x) {
      const std::uint32_t px = xwd.Pixels[static_cast<std::size_t>(top.Y + b.Top + 1) * xwd.Width + top.X + x];
      dots += px != 0xFFFFFF ? 1 : 0;
    }
    EXPECT_GT(dots, (b.Right - b.Left) / 4);
  }
  Settle(100);
  // GTK lets go of the display before the server stops.
  CloseGtkBackend();
}

}  // namespace
}  // namespace tabrix
