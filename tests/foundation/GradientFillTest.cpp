/*
 * Checks that FillGradientRect turns a start colour, an end colour, a rectangle and a mode byte
 * into one GDI gradient call, and that the control look's SolidGradientFill switch replaces the
 * gradient with the end colour. The first test reads the call recorded by a tracing device
 * context. The second draws into a real bitmap and samples pixels. TControlLookScope installs a
 * changed look only for its own scope, so each case starts again from the default look.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "foundation/ControlLook.h"
#include "foundation/GradientFill.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

// Copies the current look and changes only the solid-fill switch, so every other look setting
// stays as it is.
TControlLook WithSolidFill(bool solid) {
  TControlLook look = ControlLook();
  look.SolidGradientFill = solid;
  return look;
}

TEST(GradientFill, VerticesCarryTheCornersAndHighByteColours) {
  struct {
    const char* name;
    Byte mode;
    bool solid;
    TColor start;
    TColor end;
    ULONG fillMode;
    COLORREF first;
    COLORREF second;
  } cases[] = {
      {"Horizontal", 0, false, clRed, clBlue, GRADIENT_FILL_RECT_H, RGB(255, 0, 0), RGB(0, 0, 255)},
      {"Vertical", 1, false, clRed, clBlue, GRADIENT_FILL_RECT_V, RGB(255, 0, 0), RGB(0, 0, 255)},
      {"Solid", 1, true, clRed, clBlue, GRADIENT_FILL_RECT_H, RGB(0, 0, 255), RGB(0, 0, 255)},
      {"SystemColours", 0, false, clBtnFace, TColor(0x00102030), GRADIENT_FILL_RECT_H, ColorToRGB(clBtnFace),
       RGB(0x30, 0x20, 0x10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TControlLookScope solid(WithSolidFill(c.solid));
    testing::TTraceDc dc;
    FillGradientRect(dc.Dc, c.start, c.end, TRect(1, 2, 30, 40), c.mode);
    ASSERT_EQ(dc.Trace.Gradients.size(), 1u);
    const auto& call = dc.Trace.Gradients[0];
    EXPECT_EQ(call.Mode, c.fillMode);
    ASSERT_EQ(call.Vertices.size(), 2u);
    const TRIVERTEX& a = call.Vertices[0];
    const TRIVERTEX& b = call.Vertices[1];
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(b.y, 40);
    // GDI vertex channels are 16-bit with the 8-bit colour in the high byte, so red 255 is
    // expected as 0xFF00.
    EXPECT_EQ(a.Red, GetRValue(c.first) << 8);
    EXPECT_EQ(a.Green, GetGValue(c.first) << 8);
    EXPECT_EQ(a.Blue, GetBValue(c.first) << 8);
    EXPECT_EQ(b.Red, GetRValue(c.second) << 8);
    EXPECT_EQ(b.Blue, GetBValue(c.second) << 8);
    EXPECT_EQ(a.Alpha, 0);
  }
}

TEST(GradientFill, VerticalModeFillsTopRedAndBottomBlue) {
  const testing::TBitmapDc page(8, 32);
  const HDC dc = page.Dc;
  FillGradientRect(dc, clRed, clBlue, TRect(0, 0, 8, 32), 1);
  const COLORREF top = GetPixel(dc, 4, 0);
  const COLORREF bottom = GetPixel(dc, 4, 31);
  // The checks use thresholds, not exact values, because the device interpolates across the rows
  // and only the end rows are sampled.
  EXPECT_GT(GetRValue(top), 200);
  EXPECT_LT(GetBValue(top), 50);
  EXPECT_GT(GetBValue(bottom), 200);
  EXPECT_LT(GetRValue(bottom), 50);
  // The scope starts here, so the fill above drew a true gradient. With the switch on, mode 1
  // paints both ends in the end colour.
  const TControlLookScope solid(WithSolidFill(true));
  FillGradientRect(dc, clRed, clBlue, TRect(0, 0, 8, 32), 1);
  EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 4, 31), RGB(0, 0, 255));
}

}  // namespace
}  // namespace tabrix
