// Image lists: masked images drawn transparent, blended with a colour, as a
// shape, through their handles, and recorded into metafiles.

#include <gtest/gtest.h>

#include "platform/vcl/controls/ImgList.h"
#include "platform/vcl/graphics/Metafile.h"

namespace tabrix {
namespace {

// A strip of two 4 x 4 images on olive: image 0 a red plus, image 1 a blue
// square in the top left quarter.
std::unique_ptr<TBitmap> Strip() {
  // Two 4 x 4 images side by side give an 8 x 4 strip.
  auto b = std::make_unique<TBitmap>(8, 4);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clOlive);
  c->FillRect(TRect(0, 0, 8, 4));
  // Column 1 and row 1 of the first image form the plus.
  for (int i = 0; i < 4; ++i) {
    c->SetPixel(1, i, clRed);
    c->SetPixel(i, 1, clRed);
  }
  c->Brush()->SetColor(clBlue);
  // Columns 4 and 5, rows 0 and 1: the top-left quarter of the second image.
  c->FillRect(TRect(4, 0, 6, 2));
  return b;
}

// The 4 x 4 area at (x, y) of a canvas as text: R red, B blue, w white,
// g green (the background), ? anything else.
std::string Picture(TCanvas* c, int x, int y) {
  std::string out;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const TColor p = c->Pixel(x + col, y + row);
      out += p == clRed ? 'R' : p == clBlue ? 'B' : p == clWhite ? 'w' : p == clGreen ? 'g' : '?';
    }
    out += '\n';
  }
  return out;
}

// A 20 x 8 green canvas, so every pixel an image leaves transparent reads as 'g'.
std::unique_ptr<TBitmap> Target() {
  auto t = std::make_unique<TBitmap>(20, 8);
  t->Canvas()->Brush()->SetColor(clGreen);
  t->Canvas()->FillRect(TRect(0, 0, 20, 8));
  return t;
}

TEST(ImageList, AddMaskedCutsTheStripAndDrawsTransparent) {
  TImageList list(nullptr, 4, 4);
  auto strip = Strip();
  // AddMasked returns the index of the first image cut from the strip; the 8-pixel strip yields
  // two.
  EXPECT_EQ(list.AddMasked(strip.get(), clOlive), 0);
  EXPECT_EQ(list.Count(), 2);
  auto target = Target();
  list.Draw(target->Canvas(), 0, 0, 0);
  list.Draw(target->Canvas(), 10, 0, 1);
  EXPECT_EQ(Picture(target->Canvas(), 0, 0),
            "gRgg\n"
            "RRRR\n"
            "gRgg\n"
            "gRgg\n");
  EXPECT_EQ(Picture(target->Canvas(), 10, 0),
            "BBgg\n"
            "BBgg\n"
            "gggg\n"
            "gggg\n");
  // Out of range: nothing drawn, no failure.
  list.Draw(target->Canvas(), 0, 4, 7);
  EXPECT_EQ(Picture(target->Canvas(), 0, 4), "gggg\ngggg\ngggg\ngggg\n");
}

TEST(ImageList, MaskColourDefaultsToTheBottomLeftPixelAndAMaskBitmapWorksToo) {
  TImageList byCorner(nullptr, 4, 4);
  auto strip = Strip();
  // clDefault takes the strip's bottom-left pixel, olive, as the transparent colour.
  byCorner.AddMasked(strip.get(), clDefault);
  auto target = Target();
  byCorner.Draw(target->Canvas(), 0, 0, 1);
  EXPECT_EQ(Picture(target->Canvas(), 0, 0), "BBgg\nBBgg\ngggg\ngggg\n");

  // A mask bitmap: white where transparent.
  TImageList byMask(nullptr, 4, 4);
  TBitmap image(4, 4), mask(4, 4);
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(TRect(0, 0, 4, 4));
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(TRect(0, 0, 4, 4));
  mask.Canvas()->Brush()->SetColor(clBlack);
  // Black marks the opaque pixels, so only the top row of red is drawn.
  mask.Canvas()->FillRect(TRect(0, 0, 4, 1));
  byMask.Add(&image, &mask);
  auto t2 = Target();
  byMask.Draw(t2->Canvas(), 0, 0, 0);
  EXPECT_EQ(Picture(t2->Canvas(), 0, 0), "RRRR\ngggg\ngggg\ngggg\n");
}

TEST(ImageList, DrawExBlendsWithAColourAndKeepsTheMask) {
  TImageList list(nullptr, 4, 4);
  auto strip = Strip();
  list.AddMasked(strip.get(), clOlive);
  auto target = Target();
  const HDC dc = target->Canvas()->Handle();
  // 25 percent silver over red: (255*3 + 192) / 4, (0*3 + 192) / 4.
  ASSERT_TRUE(ImageList_DrawEx(list.Handle(), 0, dc, 0, 0, 0, 0, CLR_NONE, RGB(192, 192, 192), ILD_BLEND25));
  EXPECT_EQ(ColorToRGB(target->Canvas()->Pixel(1, 1)), RGB(239, 48, 48));
  EXPECT_EQ(target->Canvas()->Pixel(0, 0), clGreen);  // still transparent
  ASSERT_TRUE(ImageList_DrawEx(list.Handle(), 0, dc, 10, 0, 0, 0, CLR_NONE, RGB(0, 0, 255), ILD_BLEND50));
  // Half blue over red: (255 + 0) / 2 rounds to 128 for red and (0 + 255) / 2 to 128 for blue.
  EXPECT_EQ(ColorToRGB(target->Canvas()->Pixel(11, 1)), RGB(128, 0, 128));
  // A background colour fills the transparent pixels.
  ASSERT_TRUE(ImageList_DrawEx(list.Handle(), 1, dc, 5, 4, 0, 0, RGB(255, 255, 255), CLR_NONE, ILD_NORMAL));
  EXPECT_EQ(Picture(target->Canvas(), 5, 4), "BBww\nBBww\nwwww\nwwww\n");
  EXPECT_EQ(ImageList_GetImageCount(list.Handle()), 2);
  int w = 0, h = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list.Handle(), &w, &h));
  // Checks both sides at once: 4 * 10 + 4.
  EXPECT_EQ(w * 10 + h, 44);
}

TEST(ImageList, DisabledDrawsTheEmbossedShapeAndHandlesDieWithTheList) {
  HIMAGELIST handle;
  {
    TImageList list(nullptr, 4, 4);
    auto strip = Strip();
    list.AddMasked(strip.get(), clOlive);
    auto target = Target();
    // The last argument false draws the image disabled.
    list.Draw(target->Canvas(), 0, 0, 1, false);
    EXPECT_EQ(ColorToRGB(target->Canvas()->Pixel(0, 0)), GetSysColor(COLOR_BTNSHADOW));
    // The blue square covers (0, 0) to (1, 1); the pixel at (2, 2), just outside it, takes the
    // highlight colour.
    EXPECT_EQ(ColorToRGB(target->Canvas()->Pixel(2, 2)), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(target->Canvas()->Pixel(3, 3), clGreen);
    handle = list.Handle();
    EXPECT_EQ(TCustomImageList::FromHandle(handle), &list);
  }
  // Destroying the list unregisters its handle, and drawing through the dead handle fails.
  EXPECT_EQ(TCustomImageList::FromHandle(handle), nullptr);
  TBitmap target(4, 4);
  EXPECT_FALSE(ImageList_Draw(handle, 0, target.Canvas()->Handle(), 0, 0, ILD_NORMAL));
}

TEST(ImageList, ARecordedDrawingPlaysBackTheSame) {
  TImageList list(nullptr, 4, 4);
  auto strip = Strip();
  list.AddMasked(strip.get(), clOlive);
  TMetafile mf;
  mf.SetWidth(20);
  mf.SetHeight(8);
  {
    // The metafile is recorded until the canvas is destroyed at the closing brace, so recording
    // ends before playback.
    TMetafileCanvas canvas(&mf, HDC());
    canvas.Brush()->SetColor(clGreen);
    canvas.FillRect(TRect(0, 0, 20, 8));
    list.Draw(&canvas, 0, 0, 0);
  }
  TBitmap played(20, 8);
  played.Canvas()->Draw(0, 0, &mf);
  // Playback must give the same transparent plus as a direct draw.
  EXPECT_EQ(Picture(played.Canvas(), 0, 0), "gRgg\nRRRR\ngRgg\ngRgg\n");
}

}  // namespace
}  // namespace tabrix
