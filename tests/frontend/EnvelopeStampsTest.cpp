/*
 * ReadStamps turns each child of a node into one TStamp, filled from the child's attributes and
 * values and given a copy of its Rows child. DrawStamps paints a list of stamps onto a canvas in
 * list order. The tests build envelope nodes in memory and check both the parsed values and the
 * pixels drawn.
 */
#include <gtest/gtest.h>

#include "foundation/XMLNodes.h"
#include "frontend/EnvelopeStamps.h"
#include "platform/vcl/graphics/Bitmap.h"

namespace tabrix {
namespace {

TEST(EnvelopeStamps, OneStampPerChildFilledFromItsAttributes) {
  TXMLNodes root;
  TXMLNodes* full = root.CreateNode("Stamp");
  full->SetAttribute("HeaderText", "Header");
  // The footer is set as a value rather than an attribute, and it is still read.
  full->SetValue(u"FooterText", u"Подпись");
  full->SetAttribute("Opacity", "300");  // low byte: 44
  full->SetAttribute("FontName", "Courier New");
  full->SetAttribute("FontSize", "12");
  full->SetAttribute("FontBold", "1");
  full->SetAttribute("Color", "$0000FF");
  full->SetAttribute("Width", "150");
  full->SetAttribute("PenWidth", "2");
  full->SetAttribute("X", "30");
  full->SetAttribute("Y", "40");
  TXMLNodes* rows = full->CreateNode("Rows");
  rows->SetValue(u"Номер", u"17");
  // A numbered child of Rows holds that row's colours and travels with the copy.
  rows->CreateNode("1")->SetAttribute("FillColor", "$00FFFF");

  // Missing, zero, rejected and non-numeric values keep the defaults.
  TXMLNodes* sparse = root.CreateNode("anything");
  // 256 has the low byte 0, colour 0 and X -5 fall outside the setters' ranges, and "big" is not a
  // number.
  sparse->SetAttribute("Opacity", "256");
  sparse->SetAttribute("Color", "0");
  sparse->SetAttribute("FontSize", "big");
  sparse->SetAttribute("X", "-5");

  const TStampList stamps = ReadStamps(root);
  ASSERT_EQ(stamps.size(), 2u);
  TStamp& a = *stamps[0];
  EXPECT_EQ(a.HeaderText(), u"Header");
  EXPECT_EQ(a.FooterText(), u"Подпись");
  EXPECT_EQ(a.Opacity(), 44);
  EXPECT_EQ(a.FontName(), u"Courier New");
  EXPECT_EQ(a.FontSize(), 12);
  EXPECT_TRUE(a.FontBold());
  EXPECT_EQ(a.Color(), 0x0000FF);
  EXPECT_EQ(a.Width(), 150);
  EXPECT_EQ(a.PenWidth(), 2);
  EXPECT_EQ(a.X(), 30);
  EXPECT_EQ(a.Y(), 40);
  ASSERT_EQ(a.Rows()->Count(), 1);
  EXPECT_EQ(a.Rows()->Values(u"Номер"), u"17");
  ASSERT_NE(a.Rows()->NodeByName("1", false), nullptr);
  EXPECT_EQ(a.Rows()->NodeByName("1", false)->GetAttribute("FillColor"), "$00FFFF");
  // The stamp holds a copy: the envelope's node is still its own.
  EXPECT_EQ(full->NodeByName("Rows", false), rows);

  TStamp& b = *stamps[1];
  const TStamp defaults;
  EXPECT_EQ(b.Opacity(), 180);
  EXPECT_EQ(b.Color(), 0xFF0000);
  EXPECT_EQ(b.FontSize(), 8);
  EXPECT_EQ(b.X(), 10);
  EXPECT_EQ(b.Y(), 10);
  EXPECT_EQ(b.Width(), 200);
  EXPECT_EQ(b.Rows()->Count(), 0);
  EXPECT_TRUE(b.HeaderText().empty());
}

TEST(EnvelopeStamps, NoChildrenNoStampsAndDrawingNothingLeavesThePage) {
  TXMLNodes root;
  root.SetAttribute("HeaderText", "on the root, not a stamp");
  // Attributes on the root itself are never read; only its children become stamps.
  EXPECT_TRUE(ReadStamps(root).empty());

  TBitmap page(60, 60);
  page.SetPixelFormat(pf32bit);
  DrawStamps(TStampList(), page.Canvas());
  // Each pixel has four bytes, and the three colour bytes must all stay at the 255 of the
  // untouched page.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(page.ScanLine(y)[x * 4 + c], 255) << x << "," << y;
}

TEST(EnvelopeStamps, DrawnInListOrderAtTheirPositions) {
  TXMLNodes root;
  for (const char* x : {"5", "40"}) {
    TXMLNodes* node = root.CreateNode("Stamp");
    node->SetAttribute("HeaderText", "ST");
    // Full opacity puts the frame's colour on the page unmixed.
    node->SetAttribute("Opacity", "255");
    node->SetAttribute("X", x);
    node->SetAttribute("Y", "5");
    node->SetAttribute("Width", "20");
  }
  const TStampList stamps = ReadStamps(root);
  TBitmap page(100, 60);
  page.SetPixelFormat(pf32bit);
  DrawStamps(stamps, page.Canvas());
  // Each stamp's blue frame starts at its own position; between them the
  // page stays white.
  const auto blueAt = [&](int x, int y) {
    const Byte* p = page.ScanLine(y) + x * 4;
    // Byte 0 is blue and byte 2 is red in a 32-bit scan line, so a blue pixel is high in the first
    // and low in the third.
    return p[0] > 200 && p[2] < 80;
  };
  const auto whiteAt = [&](int x, int y) {
    const Byte* p = page.ScanLine(y) + x * 4;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  EXPECT_TRUE(blueAt(15, 5));
  EXPECT_TRUE(blueAt(50, 5));
  // Column 32 lies between the first stamp, which ends near 25, and the second, which starts at
  // 40.
  EXPECT_TRUE(whiteAt(32, 5));
  EXPECT_TRUE(whiteAt(90, 50));
}

}  // namespace
}  // namespace tabrix
