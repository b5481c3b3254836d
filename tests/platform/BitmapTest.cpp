/*
 * Tests TBitmap and its TCanvas. New and enlarged areas must be white in each pixel format, and
 * pixels must survive resizes and format changes. Drawing with the pen, brush and font must land
 * on the right pixels, BMP streams must round-trip, and one bitmap must draw onto another with
 * stretching, a transparent colour, per-pixel alpha and overall opacity. Rgb reads the stored
 * bytes through ToDib, so each check sees what the bitmap holds rather than what the canvas
 * reports.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BmpBuilder.h"
#include "HandleLeakCheck.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

// 0xRRGGBB of pixel (x, y) read through the bitmap's own bytes.
std::uint32_t Rgb(const TBitmap& bitmap, int x, int y) {
  const TRgbQuad q = bitmap.ToDib().Pixel(x, y);
  // Packed as 0xRRGGBB, unlike TColor's 0x00BBGGRR, so expected values read red first.
  return (q.Red << 16) | (q.Green << 8) | q.Blue;
}

TEST(Bitmap, NewAndEnlargedAreasAreWhiteInEveryFormat) {
  for (TPixelFormat format : {pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(format);
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(5, 3);
    EXPECT_EQ(bitmap.PixelFormat(), format);
    ASSERT_FALSE(bitmap.Empty());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(Rgb(bitmap, x, y), 0xFFFFFFu) << x << "," << y;
    // A resize keeps the pixels of the common area in every format.
    bitmap.Canvas()->SetPixel(4, 2, clBlack);
    // Enlarging to 9 x 4 keeps (4, 2) black and adds only white pixels.
    bitmap.SetSize(9, 4);
    EXPECT_EQ(Rgb(bitmap, 4, 2), 0x000000u);
    EXPECT_EQ(Rgb(bitmap, 5, 2), 0xFFFFFFu);
    EXPECT_EQ(Rgb(bitmap, 8, 3), 0xFFFFFFu);
    // Shrinking back keeps (4, 2), which still lies inside the 5 x 3 area.
    bitmap.SetSize(5, 3);
    EXPECT_EQ(Rgb(bitmap, 4, 2), 0x000000u);
  }
}

TEST(Bitmap, CanvasFillsAndKeepsPicturesAcrossResizes) {
  test::ExpectNoHandleLeak([] {
    TBitmap bitmap(10, 8);
    bitmap.SetPixelFormat(pf24bit);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 4, 4));
    // The brush is selected again after a change.
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(Rect(4, 0, 8, 4));
    EXPECT_EQ(Rgb(bitmap, 0, 0), 0xFF0000u);
    EXPECT_EQ(Rgb(bitmap, 3, 3), 0xFF0000u);
    EXPECT_EQ(Rgb(bitmap, 4, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(bitmap, 8, 0), 0xFFFFFFu);   // right edge excluded
    EXPECT_EQ(Rgb(bitmap, 0, 4), 0xFFFFFFu);   // bottom edge excluded
    EXPECT_EQ(canvas->Pixel(1, 1), 0x0000FF);  // TColor: 0x00BBGGRR

    bitmap.SetSize(12, 6);  // keeps the common area, the new part white
    EXPECT_EQ(Rgb(bitmap, 1, 1), 0xFF0000u);
    EXPECT_EQ(Rgb(bitmap, 11, 5), 0xFFFFFFu);
    // Drawing goes on after the resize (the canvas made a new DC).
    canvas->Brush()->SetColor(clLime);
    canvas->FillRect(Rect(10, 4, 12, 6));
    EXPECT_EQ(Rgb(bitmap, 11, 5), 0x00FF00u);

    // ScanLine reads the same pixels, row 0 at the top.
    const Byte* top = bitmap.ScanLine(0);
    EXPECT_EQ(top[2], 0xFF);  // red of pixel (0, 0), B G R order
    EXPECT_EQ(top[0], 0x00);
    // The bitmap has 6 rows, so 6 is one past the last row and -1 is one before the first.
    EXPECT_THROW(bitmap.ScanLine(6), EInvalidGraphicOperation);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);
  });
}

TEST(Bitmap, TextOutLeavesInkAndMovesThePen) {
  TBitmap bitmap(120, 30);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName(u"Arial");
  canvas->Font()->SetSize(12);
  canvas->Font()->SetColor(clBlack);
  canvas->Brush()->SetStyle(bsClear);
  // The extent is measured before drawing, so the pen's new position can be checked against it.
  const TSize extent = canvas->TextExtent(u"Hello");
  EXPECT_GT(extent.cx, 20);
  EXPECT_GE(extent.cy, 16);
  canvas->TextOut(5, 5, u"Hello");
  // TextOut leaves the pen at the right end of the text, on the same y.
  EXPECT_EQ(canvas->PenPos(), TPoint(5 + extent.cx, 5));
  int ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) {
      const std::uint32_t c = Rgb(bitmap, x, y);
      if (c != 0xFFFFFFu) {
        ++ink;
        // Ink may fall only within the text's measured horizontal span.
        EXPECT_GE(x, 5);
        EXPECT_LE(x, 5 + extent.cx);
      }
    }
  EXPECT_GT(ink, 20);
}

TEST(Bitmap, ShapesUseThePenAndTheBrush) {
  TBitmap bitmap(20, 20);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Pen()->SetColor(clBlue);
  canvas->Brush()->SetColor(clYellow);
  // The right and bottom edges are exclusive, so the frame's right column is x = 11, not 12.
  canvas->Rectangle(2, 2, 12, 12);
  EXPECT_EQ(Rgb(bitmap, 2, 2), 0x0000FFu);   // frame
  EXPECT_EQ(Rgb(bitmap, 11, 6), 0x0000FFu);  // right frame inside the rectangle
  EXPECT_EQ(Rgb(bitmap, 6, 6), 0xFFFF00u);   // inside
  EXPECT_EQ(Rgb(bitmap, 12, 6), 0xFFFFFFu);  // outside
  canvas->MoveTo(0, 15);
  canvas->LineTo(20, 15);
  EXPECT_EQ(Rgb(bitmap, 10, 15), 0x0000FFu);
  canvas->SetPixel(18, 2, clRed);
  EXPECT_EQ(Rgb(bitmap, 18, 2), 0xFF0000u);
  canvas->Brush()->SetColor(clGreen);
  // FrameRect draws a one-pixel frame in the brush colour and leaves the inside as it was.
  canvas->FrameRect(Rect(14, 4, 18, 8));
  EXPECT_EQ(Rgb(bitmap, 14, 4), 0x008000u);
  EXPECT_EQ(Rgb(bitmap, 15, 5), 0xFFFFFFu);
}

TEST(Bitmap, TextRectPolygonsAndCopies) {
  TBitmap bitmap(40, 40);
  bitmap.SetPixelFormat(pf24bit);
  TCanvas* canvas = bitmap.Canvas();
  // An opaque text rectangle fills all of its rectangle and nothing else,
  // however far the text runs.
  canvas->Brush()->SetColor(clYellow);
  canvas->Font()->SetColor(clBlack);
  // Twelve W characters run well past the 20-pixel edge, yet nothing must reach x = 20 or y = 12.
  canvas->TextRect(Rect(2, 2, 20, 12), 4, 0, u"WWWWWWWWWWWW");
  EXPECT_EQ(Rgb(bitmap, 2, 11), 0xFFFF00u);
  EXPECT_EQ(Rgb(bitmap, 20, 5), 0xFFFFFFu);
  EXPECT_EQ(Rgb(bitmap, 5, 12), 0xFFFFFFu);

  canvas->Pen()->SetColor(clRed);
  canvas->Brush()->SetColor(clLime);
  canvas->Polygon({{20, 20}, {38, 20}, {38, 38}, {20, 38}});
  EXPECT_EQ(Rgb(bitmap, 20, 20), 0xFF0000u);
  EXPECT_EQ(Rgb(bitmap, 30, 30), 0x00FF00u);
  // The ellipse fills with the lime brush still selected, so its centre is lime and the box's
  // corner stays white.
  canvas->Ellipse(2, 20, 18, 36);
  EXPECT_EQ(Rgb(bitmap, 10, 28), 0x00FF00u);
  EXPECT_EQ(Rgb(bitmap, 2, 20), 0xFFFFFFu);  // the corner is outside

  // CopyRect stretches a part of another canvas.
  TBitmap target(20, 20);
  target.SetPixelFormat(pf24bit);
  // A 10 x 10 area taken from the lime square is doubled to fill all 20 x 20.
  target.Canvas()->CopyRect(Rect(0, 0, 20, 20), canvas, Rect(28, 28, 38, 38));
  EXPECT_EQ(Rgb(target, 0, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(target, 19, 19), 0x00FF00u);
  // A fresh bitmap's canvas clips to the whole bitmap.
  EXPECT_EQ(target.Canvas()->ClipRect(), Rect(0, 0, 20, 20));
}

TEST(Bitmap, PatternBrushRepeatsItsBitmap) {
  TBitmap pattern(2, 2);
  pattern.SetPixelFormat(pf24bit);
  pattern.Canvas()->SetPixel(0, 0, clBlack);
  pattern.Canvas()->SetPixel(1, 1, clBlack);
  TBitmap bitmap(8, 8);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.Canvas()->Brush()->SetBitmap(&pattern);
  bitmap.Canvas()->FillRect(Rect(0, 0, 8, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Rgb(bitmap, x, y), (x + y) % 2 ? 0xFFFFFFu : 0x000000u) << x << "," << y;
  bitmap.Canvas()->Brush()->SetStyle(bsSolid);  // a style drops the pattern
  EXPECT_EQ(bitmap.Canvas()->Brush()->Bitmap(), nullptr);
}

TEST(Bitmap, PixelFormatConversionsKeepColours) {
  TBitmap bitmap(4, 1);
  bitmap.SetPixelFormat(pf24bit);
  const TColor colours[] = {clRed, clLime, clBlue, clBlack};
  for (int x = 0; x < 4; ++x) bitmap.Canvas()->SetPixel(x, 0, colours[x]);
  // Each format in turn converts from the one before it, ending back at pf24bit, and the four pure
  // colours must survive every step.
  for (TPixelFormat format : {pf8bit, pf32bit, pf16bit, pf15bit, pf4bit, pf24bit}) {
    SCOPED_TRACE(format);
    bitmap.SetPixelFormat(format);
    EXPECT_EQ(Rgb(bitmap, 0, 0), 0xFF0000u);
    EXPECT_EQ(Rgb(bitmap, 1, 0), 0x00FF00u);
    EXPECT_EQ(Rgb(bitmap, 2, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(bitmap, 3, 0), 0x000000u);
  }
  bitmap.SetPixelFormat(pf8bit);
  // An 8-bit bitmap has a 256-entry colour table and a palette of the same size.
  EXPECT_EQ(bitmap.ColorTable().size(), 256u);
  PALETTEENTRY entries[256];
  EXPECT_EQ(GetPaletteEntries(bitmap.Palette(), 0, 256, entries), 256u);
  // pfCustom is refused with EInvalidGraphic.
  EXPECT_THROW(bitmap.SetPixelFormat(pfCustom), EInvalidGraphic);
}

TEST(Bitmap, BmpStreamsRoundTrip) {
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(format);
    TBitmap bitmap(7, 5);
    bitmap.SetPixelFormat(format);
    bitmap.Canvas()->Brush()->SetColor(clBlack);
    bitmap.Canvas()->FillRect(Rect(1, 1, 3, 4));
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    // 54 bytes is the size of a BMP file header plus an info header, so a larger file also holds
    // pixels.
    ASSERT_GT(stream.Size(), 54);
    EXPECT_EQ(stream.Bytes()[0], 'B');
    stream.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.PixelFormat(), format);
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(back.Height(), 5);
    // The pixels read back must equal the saved ones byte for byte.
    EXPECT_EQ(back.ToDib().Bits(), bitmap.ToDib().Bits());
  }
  // 16-bit files of other programs keep their format.
  struct Sixteen {
    std::vector<std::uint32_t> Masks;
    std::uint32_t Compression;
    test::Bytes Pixels;
    TPixelFormat Format;
  } sixteen[] = {{{}, BI_RGB, {0x00, 0x7C, 0, 0}, pf15bit},
                 {{0xF800, 0x07E0, 0x001F}, BI_BITFIELDS, {0x00, 0xF8, 0, 0}, pf16bit}};
  for (const Sixteen& c : sixteen) {
    test::DibFields f;
    f.Width = 1, f.Height = 1, f.BitCount = 16, f.Compression = c.Compression, f.Masks = c.Masks, f.Pixels = c.Pixels;
    const test::Bytes file = test::BmpFile(f);
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<Longint>(file.size()));
    stream.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.PixelFormat(), c.Format);
    EXPECT_EQ(Rgb(back, 0, 0), 0xFF0000u);
  }
  TMemoryStream empty;
  TBitmap bitmap(3, 3);
  // Loading from an empty stream leaves the bitmap empty and without a handle.
  bitmap.LoadFromStream(&empty);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_FALSE(bitmap.Handle());
}

TEST(Bitmap, DrawStretchesTransparentAndAlphaPictures) {
  TBitmap source(2, 2);
  source.SetPixelFormat(pf24bit);
  source.Canvas()->SetPixel(0, 0, clRed);
  source.Canvas()->SetPixel(1, 1, clBlue);
  source.Canvas()->SetPixel(0, 1, clLime);  // bottom-left: the automatic transparent colour

  TBitmap target(6, 6);
  target.SetPixelFormat(pf24bit);
  // Each source pixel becomes a 2 x 2 block inside the 4 x 4 target, and (5, 5) falls outside it.
  target.Canvas()->StretchDraw(Rect(0, 0, 4, 4), &source);
  EXPECT_EQ(Rgb(target, 1, 1), 0xFF0000u);
  EXPECT_EQ(Rgb(target, 3, 3), 0x0000FFu);
  EXPECT_EQ(Rgb(target, 0, 3), 0x00FF00u);
  EXPECT_EQ(Rgb(target, 5, 5), 0xFFFFFFu);

  // The top byte is masked off, so only the colour is compared.
  EXPECT_EQ(source.TransparentColor() & 0xFFFFFF, 0x00FF00);
  source.SetTransparent(true);
  TBitmap keyed(2, 2);
  keyed.SetPixelFormat(pf24bit);
  keyed.Canvas()->Brush()->SetColor(clGray);
  keyed.Canvas()->FillRect(Rect(0, 0, 2, 2));
  keyed.Canvas()->Draw(0, 0, &source);
  EXPECT_EQ(Rgb(keyed, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(keyed, 0, 1), 0x808080u);  // the transparent pixel left the gray

  TBitmap alpha(1, 1);
  alpha.SetPixelFormat(pf32bit);
  Byte* p = alpha.ScanLine(0);
  p[0] = 0;
  p[1] = 0;
  p[2] = 255;
  p[3] = 128;  // half-transparent red, not premultiplied
  // afDefined marks the alpha as straight, not premultiplied.
  alpha.SetAlphaFormat(afDefined);
  TBitmap blended(1, 1);
  blended.SetPixelFormat(pf24bit);
  blended.Canvas()->Draw(0, 0, &alpha);
  const TRgbQuad q = blended.ToDib().Pixel(0, 0);
  // Half-opaque red over a new white bitmap leaves red at 255 and brings green and blue down to
  // about 127.
  EXPECT_NEAR(q.Red, 255, 2);
  EXPECT_NEAR(q.Green, 127, 3);
  EXPECT_NEAR(q.Blue, 127, 3);
}

TEST(Bitmap, DrawWithOpacityBlends) {
  // A stamp-like picture: premultiplied, one opaque red pixel and one fully
  // transparent one.
  TBitmap stamp(2, 1);
  stamp.SetPixelFormat(pf32bit);
  stamp.SetAlphaFormat(afPremultiplied);
  Byte* p = stamp.ScanLine(0);
  // Bytes are in B, G, R, A order: the first pixel is opaque red, the second is all zero.
  const Byte pixels[8] = {0, 0, 255, 255, 0, 0, 0, 0};
  std::copy(pixels, pixels + 8, p);
  TBitmap page(4, 1);
  page.SetPixelFormat(pf24bit);
  page.Canvas()->Brush()->SetColor(clBlue);
  page.Canvas()->FillRect(Rect(0, 0, 4, 1));
  // At opacity 255 only each pixel's own alpha decides what shows.
  page.Canvas()->Draw(1, 0, &stamp, 255);
  EXPECT_EQ(Rgb(page, 1, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(page, 2, 0), 0x0000FFu);  // transparent: the page shows
  EXPECT_EQ(Rgb(page, 0, 0), 0x0000FFu);

  // Without per-pixel alpha the opacity alone mixes the colours.
  TBitmap white(1, 1);
  white.SetPixelFormat(pf24bit);
  page.Canvas()->Draw(3, 0, &white, 128);
  const TRgbQuad q = page.ToDib().Pixel(3, 0);
  EXPECT_NEAR(q.Red, 128, 2);
  // White at 128 over blue gives red of about 128, while blue stays 255.
  EXPECT_NEAR(q.Blue, 255, 1);
}

TEST(Bitmap, AssignCopiesPixelsAndSettings) {
  TBitmap source(3, 2);
  source.SetPixelFormat(pf16bit);
  source.Canvas()->SetPixel(2, 1, clBlue);
  source.SetTransparent(true);
  TBitmap copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.PixelFormat(), pf16bit);
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(Rgb(copy, 2, 1), 0x0000FFu);
  // The copy gets a handle of its own.
  EXPECT_NE(copy.Handle(), source.Handle());
  copy.Assign(nullptr);
  // Assigning nullptr empties the bitmap.
  EXPECT_TRUE(copy.Empty());
}

}  // namespace
}  // namespace tabrix
