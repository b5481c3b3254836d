/*
 * Tests TStamp on its own: its setters, the premultiplied 32-bit bitmap that Bitmap() renders once
 * from the header, rows and footer, and Draw. Draw blends that bitmap onto a canvas at the stamp's
 * position, scaled to the canvas's resolution. Pixel and At read a scan line's four bytes as blue,
 * green, red and alpha. VisibleColumns finds the horizontal extent of everything drawn inside the
 * frame, which the alignment test compares against the 201-pixel width.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/XMLNodes.h"
#include "frontend/Stamp.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "support/NodeStreamBuilder.h"

namespace tabrix {
namespace {

struct Pixel {
  int B, G, R, A;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(B" << p.B << " G" << p.G << " R" << p.R << " A" << p.A << ")";
}

Pixel At(TBitmap* bitmap, int x, int y) {
  const Byte* p = bitmap->ScanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// The inner area of a one-row stamp, away from the frame lines.
struct Span {
  int MinX = 1 << 30;
  int MaxX = -1;
  // MinX starts far above any column so that the first hit replaces it; MaxX stays -1 only when
  // nothing was found.
  bool Empty() const { return MaxX < 0; }
};

Span VisibleColumns(TBitmap* bitmap) {
  Span span;
  // Two pixels are skipped on each side, and three on the right, so the frame lines never count as
  // content.
  for (int y = 2; y < bitmap->Height() - 2; ++y)
    for (int x = 2; x < bitmap->Width() - 3; ++x)
      if (At(bitmap, x, y).A != 0) {
        span.MinX = std::min(span.MinX, x);
        span.MaxX = std::max(span.MaxX, x);
      }
  return span;
}

TEST(Stamp, SettersIgnoreTheValuesTheyReject) {
  TStamp stamp;
  EXPECT_EQ(stamp.Color(), 0xFF0000);
  EXPECT_EQ(stamp.Width(), 200);
  EXPECT_EQ(stamp.FontName(), u"Arial");
  EXPECT_EQ(stamp.FontSize(), 8);
  EXPECT_EQ(stamp.Opacity(), 180);

  struct Case {
    const char* what;
    void (*apply)(TStamp&);
    bool changes;
  };
  // The rejected values are colour 0 and white, an empty font name, a font size, pen width or
  // width of 0 or past its bound, opacity 256, an X of 0 and a negative Y.
  const Case cases[] = {
      {"colour 0", [](TStamp& s) { s.SetColor(0); }, false},
      {"colour white", [](TStamp& s) { s.SetColor(0xFFFFFF); }, false},
      {"colour green", [](TStamp& s) { s.SetColor(0x00FF00); }, true},
      {"empty font name", [](TStamp& s) { s.SetFontName(u""); }, false},
      {"font size 0", [](TStamp& s) { s.SetFontSize(0); }, false},
      {"font size beyond the bound", [](TStamp& s) { s.SetFontSize(kMaxStampFontSize + 1); }, false},
      {"font size 12", [](TStamp& s) { s.SetFontSize(12); }, true},
      {"pen width 0", [](TStamp& s) { s.SetPenWidth(0); }, false},
      {"pen width beyond the bound", [](TStamp& s) { s.SetPenWidth(kMaxStampPenWidth + 1); }, false},
      {"width 0", [](TStamp& s) { s.SetWidth(0); }, false},
      {"width beyond the bound", [](TStamp& s) { s.SetWidth(kMaxStampWidth + 1); }, false},
      {"width 120", [](TStamp& s) { s.SetWidth(120); }, true},
      // Envelope numbers arrive as their low byte: 256 is 0 and is ignored.
      {"opacity 256", [](TStamp& s) { s.SetOpacity(static_cast<Byte>(256)); }, false},
      {"opacity 300", [](TStamp& s) { s.SetOpacity(static_cast<Byte>(300)); }, true},
      {"x 0", [](TStamp& s) { s.SetX(0); }, false},
      {"y -3", [](TStamp& s) { s.SetY(-3); }, false},
      {"x 40", [](TStamp& s) { s.SetX(40); }, true},
  };
  // The state string joins the values these setters touch, so a change to any of them, including
  // the font name, makes it differ from before.
  auto state = [](TStamp& s) {
    return std::to_string(s.Color()) + "|" + std::to_string(s.FontSize()) + "|" + std::to_string(s.PenWidth()) + "|" +
           std::to_string(s.Width()) + "|" + std::to_string(s.Opacity()) + "|" + std::to_string(s.X()) + "|" +
           std::to_string(s.Y()) + "|" + Utf16ToUtf8(s.FontName());
  };
  for (const Case& c : cases) {
    TStamp s;
    const std::string before = state(s);
    c.apply(s);
    EXPECT_EQ(state(s) != before, c.changes) << c.what;
  }

  TStamp green;
  green.SetColor(0x00FF00);
  EXPECT_EQ(green.Color(), 0x00FF00);
  TStamp faint;
  faint.SetOpacity(static_cast<Byte>(300));
  EXPECT_EQ(faint.Opacity(), 44);
  TStamp bold;
  bold.SetFontBold(true);
  EXPECT_TRUE(bold.FontBold());
  bold.SetFontBold(false);
  EXPECT_FALSE(bold.FontBold());
}

TEST(Stamp, EveryPixelIsTransparentOrHasTheOpacityPremultiplied) {
  TStamp stamp;
  stamp.SetHeaderText(u"APPROVED");
  stamp.Rows()->Add(u"Name=Value");
  stamp.Rows()->Add(u"Alone=");
  stamp.SetFooterText(u"footer");
  TBitmap* bitmap = stamp.Bitmap();
  ASSERT_TRUE(stamp.Painted());
  EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap->AlphaFormat(), afPremultiplied);
  // 201 is the default width of 200 plus the pen width, as 203 for a pen of 3 shows below.
  EXPECT_EQ(bitmap->Width(), 201);
  EXPECT_GT(bitmap->Height(), 30);

  int opaque = 0;
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < bitmap->Width(); ++x) {
      Pixel p = At(bitmap, x, y);
      // Transparent pixels must be fully zero. All others carry alpha 180, and premultiplication
      // keeps every colour byte at or below that.
      if (p.A == 0) {
        ASSERT_EQ(p, (Pixel{0, 0, 0, 0})) << x << "," << y;
      } else {
        ASSERT_EQ(p.A, 180) << x << "," << y;
        ASSERT_LE(std::max({p.B, p.G, p.R}), 180) << x << "," << y;
        ++opaque;
      }
    }
  EXPECT_GT(opaque, 200) << "frame and text";
  // The frame's blue of 255, premultiplied by 180/255, gives 180 in the blue byte and 0 in the
  // others.
  EXPECT_EQ(At(bitmap, 0, 0), (Pixel{180, 0, 0, 180})) << "the blue frame";

  // The bitmap is made on the first call and kept, so setters called afterwards no longer change
  // it.
  stamp.SetWidth(50);
  EXPECT_EQ(stamp.Bitmap()->Width(), 201) << "no second rendering";
}

TEST(Stamp, RowWithValueIsLeftAlignedRowWithoutIsCentred) {
  TStamp withValue;
  withValue.Rows()->Add(u"A=100");
  Span left = VisibleColumns(withValue.Bitmap());
  ASSERT_FALSE(left.Empty());
  // A row with both a name and a value starts at the left edge and stays in the left part.
  EXPECT_LE(left.MinX, 6);
  EXPECT_LT(left.MaxX, 60);

  TStamp withoutValue;
  withoutValue.Rows()->Add(u"B=");
  Span centred = VisibleColumns(withoutValue.Bitmap());
  ASSERT_FALSE(centred.Empty());
  // A row without a value sits around column 100, the middle of the 201-pixel bitmap, within 4
  // pixels.
  EXPECT_GT(centred.MinX, 85);
  EXPECT_LT(centred.MaxX, 115);
  EXPECT_NEAR((centred.MinX + centred.MaxX) / 2.0, 100, 4);

  TStamp unnamed;
  unnamed.Rows()->Add(u"=value");
  // The row "=value" has no name, so nothing is drawn inside the frame.
  EXPECT_TRUE(VisibleColumns(unnamed.Bitmap()).Empty()) << "rows without a name are skipped";
}

TEST(Stamp, RowColoursComeFromTheNumberedChild) {
  struct Case {
    const char* fill;
    const char* text;
    Pixel background;
    bool textVisible;
  };
  // TColor keeps red in its low byte, so "$00FFFF" is red plus green. Premultiplied by 180 it
  // becomes B0 G180 R180.
  const Case cases[] = {
      {"", "", {0, 0, 0, 0}, true},
      {"$00FFFF", "", {0, 180, 180, 180}, true},   // yellow, semi-transparent
      {"16776960", "", {180, 180, 0, 180}, true},  // decimal $FFFF00: cyan
      {"$FFFFFF", "", {0, 0, 0, 0}, true},         // white fill stays transparent
      {"", "$FFFFFF", {0, 0, 0, 0}, false},        // white text vanishes
      {"junk", "", {0, 0, 0, 0}, false},           // not a number: black fill
  };
  for (const Case& c : cases) {
    TStamp stamp;
    stamp.Rows()->Add(u"A=100");
    // Child "1" holds the colours of the first row.
    TXMLNodes* colours = stamp.Rows()->CreateNode("1");
    colours->SetAttribute("FillColor", c.fill);
    colours->SetAttribute("TextColor", c.text);
    TBitmap* bitmap = stamp.Bitmap();
    const int midY = bitmap->Height() / 2;
    // A fill that is not a number paints black at alpha 180, and only that background is checked.
    if (std::string(c.fill) == "junk") {
      EXPECT_EQ(At(bitmap, 150, midY), (Pixel{0, 0, 0, 180})) << c.fill;
      continue;
    }
    EXPECT_EQ(At(bitmap, 150, midY), c.background) << c.fill << "/" << c.text;
    // Text pixels differ from the background somewhere left of the middle.
    bool textSeen = false;
    // The search stays left of column 60, where the text of the left-aligned row lies.
    for (int y = 2; y < bitmap->Height() - 2; ++y)
      for (int x = 3; x < 60; ++x) textSeen |= !(At(bitmap, x, y) == c.background);
    EXPECT_EQ(textSeen, c.textVisible) << c.fill << "/" << c.text;
  }
}

// The rows of an envelope's stamp node, copied over as the envelope
// conversion does, colour the stamp.
TEST(Stamp, RowsCopiedFromAnEnvelope) {
  using testing::NodeRecord;
  // NodeRecord builds, in the form LoadRawStream reads, an envelope node with data and a Stamp
  // child. That child's Rows child carries the row and its colour child.
  const std::string bytes = NodeRecord("envelope")
                                .WithData("zvk bytes")
                                .WithChild(NodeRecord("Stamp")
                                               .WithAttribute("Opacity=300")
                                               .WithChild(NodeRecord("Rows").WithAttribute("A=100").WithChild(
                                                   NodeRecord("1").WithAttribute("FillColor=$00FFFF"))))
                                .Bytes();
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  stream.SetPosition(0);
  TXMLNodes root;
  root.LoadRawStream(&stream);
  // The first child of the loaded root is the Stamp node.
  TXMLNodes* node = root.GetNode(0);
  ASSERT_NE(node, nullptr);

  TStamp stamp;
  // Only the Rows subtree is copied, and the opacity is taken as its low byte.
  stamp.Rows()->AssignXNodes(node->NodeByName("Rows", false)->Interface(), true);
  stamp.SetOpacity(static_cast<Byte>(node->GetIntVal("Opacity")));
  TBitmap* bitmap = stamp.Bitmap();
  // Yellow at opacity 44 (the low byte of 300) gives 44 in the green and red bytes.
  EXPECT_EQ(At(bitmap, 150, bitmap->Height() / 2), (Pixel{0, 44, 44, 44}));
}

TEST(Stamp, PenWidthWidensTheBitmapAndKeepsTheTextWidth) {
  TStamp stamp;
  stamp.SetPenWidth(3);
  EXPECT_EQ(stamp.Width(), 200);
  // The pen widens only the bitmap; the stamp's own width stays 200.
  EXPECT_EQ(stamp.Bitmap()->Width(), 203);
}

TEST(Stamp, ManyRowsStopAtTheHeightBound) {
  TStamp stamp;
  // 1500 rows, one row 20000 characters long and a footer of line breaks longer than
  // kMaxStampTextLength must all be cut off at kMaxStampHeight. The long row does not widen the
  // bitmap.
  for (int i = 0; i < 1500; ++i) stamp.Rows()->Add(u"Row=" + std::u16string(1, u'0' + i % 10));
  stamp.Rows()->Add(u"Long=" + std::u16string(20000, u'w'));
  stamp.SetFooterText(std::u16string(kMaxStampTextLength + 100, u'\n'));
  TBitmap* bitmap = stamp.Bitmap();
  EXPECT_EQ(bitmap->Height(), kMaxStampHeight);
  EXPECT_EQ(bitmap->Width(), 201);
}

// Draws a default stamp onto a white page whose DC answers `dpi` and gives
// the first pixel (row by row) the stamp changed.
TPoint StampCorner(int dpi) {
  TBitmap page(100, 100);
  // The page's device context gets another resolution in its caps, and Draw reads that resolution
  // to scale the position.
  TDeviceContext* dc = DeviceContextFromHandle(page.Canvas()->Handle());
  TDeviceCaps caps = dc->Caps();
  caps.LogPixelsX = dpi;
  caps.LogPixelsY = dpi;
  dc->SetCaps(caps);

  TStamp stamp;
  stamp.Draw(page.Canvas());
  // The scan goes row by row, so the first changed pixel is the stamp's top-left corner.
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if ((page.Canvas()->Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return {x, y};
  return {-1, -1};
}

TEST(Stamp, DrawBlendsAtThePositionScaledToTheCanvas) {
  // The position is scaled with MulDiv, which rounds 12.5 up.
  struct Case {
    int dpi;
    int corner;
  };
  // The default position of 10 is given for 96 dpi, so at 144 dpi it becomes 10 * 144 / 96 = 15.
  for (const Case& c : {Case{96, 10}, Case{120, 13}, Case{144, 15}})
    EXPECT_EQ(StampCorner(c.dpi), (TPoint{c.corner, c.corner})) << c.dpi;

  TBitmap page(60, 60);
  TStamp stamp;
  stamp.Draw(page.Canvas());
  // Blue at opacity 180 over white: 180 + 255 * 75 / 255 blue, 75 red and green.
  TColor corner = page.Canvas()->Pixel(10, 10);
  EXPECT_NEAR(corner & 0xFF, 75, 2);
  EXPECT_NEAR((corner >> 16) & 0xFF, 255, 2);
  // Point (30, 20) lies where the default stamp drew nothing, so the page keeps its white there.
  EXPECT_EQ(page.Canvas()->Pixel(30, 20) & 0xFFFFFF, 0xFFFFFF) << "white stays white";

  // A null canvas must return without throwing, since an exception would fail the test.
  stamp.Draw(nullptr);
}

}  // namespace
}  // namespace tabrix
