// Pixel rules of the raster back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GdiTestDc.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// The colours the picture strings stand for: '.' white, '#' black and 'r' red; a fresh TTestDc is
// white all over.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Every pixel of the picture equals `expected` (rows of '.', '#', 'r').
void ExpectPicture(const TTestDc& t, const std::string& expected) { EXPECT_EQ(t.Picture(), expected); }

// Rectangle(1, 1, 7, 6) covers x 1..6 and y 1..5; the default one-pixel pen draws the outer ring,
// and the brush fills the 4 x 3 inside.
TEST(RasterShapes, RectangleCoversRightMinusOneWithThePenInside) {
  TTestDc t(10, 8);
  const HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(t.Dc, red);
  ASSERT_TRUE(Rectangle(t.Dc, 1, 1, 7, 6));
  ExpectPicture(t,
                "..........\n"
                ".######...\n"
                ".#rrrr#...\n"
                ".#rrrr#...\n"
                ".#rrrr#...\n"
                ".######...\n"
                "..........\n"
                "..........\n");
  // Puts a stock brush back before deleting red, so the brush is not selected when it is deleted;
  // the other tests do the same.
  SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

// Without a pen the fill shrinks by one more pixel at right and bottom: Rectangle(1, 1, 5, 4)
// fills x 1..3 and y 1..2.
TEST(RasterShapes, RectangleWithoutPenLeavesOutRightAndBottom) {
  TTestDc t(8, 6);
  const HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(t.Dc, red);
  SelectObject(t.Dc, GetStockObject(NULL_PEN));
  Rectangle(t.Dc, 1, 1, 5, 4);
  ExpectPicture(t,
                "........\n"
                ".rrr....\n"
                ".rrr....\n"
                "........\n"
                "........\n"
                "........\n");
  SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

// FillRect(1, 1, 4, 3) fills x 1..3 and y 1..2; FrameRect(4, 1, 8, 5) draws the one-pixel border
// of x 4..7 and y 1..4.
TEST(RasterShapes, FillRectAndFrameRectExcludeRightAndBottom) {
  TTestDc t(8, 6);
  const HBRUSH red = CreateSolidBrush(kRed);
  RECT r{1, 1, 4, 3};
  ASSERT_EQ(FillRect(t.Dc, &r, red), 1);
  RECT f{4, 1, 8, 5};
  ASSERT_EQ(FrameRect(t.Dc, &f, HBRUSH(GetStockObject(BLACK_BRUSH))), 1);
  ExpectPicture(t,
                "........\n"
                ".rrr####\n"
                ".rrr#..#\n"
                "....#..#\n"
                "....####\n"
                "........\n");
  // FillRect selects the brush only for the call.
  EXPECT_EQ(GetCurrentObject(t.Dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

struct TLineCase {
  int x0, y0, x1, y1;
  const char* picture;
};

class RasterLines : public ::testing::TestWithParam<TLineCase> {};

// Each line leaves out its end pixel, yet the current position still moves to the end point.
TEST_P(RasterLines, CosmeticLineLeavesOutItsLastPixel) {
  const TLineCase& c = GetParam();
  TTestDc t(6, 4);
  MoveToEx(t.Dc, c.x0, c.y0, nullptr);
  ASSERT_TRUE(LineTo(t.Dc, c.x1, c.y1));
  ExpectPicture(t, c.picture);
  POINT cp{};
  GetCurrentPositionEx(t.Dc, &cp);
  EXPECT_EQ(cp, (POINT{c.x1, c.y1}));
}

std::string LineCaseName(const ::testing::TestParamInfo<TLineCase>& info) {
  // Indexed by parameter position, so these names must stay in the order of the Values below.
  static const char* const kNames[] = {"Right", "Left", "Down", "Diagonal", "Point"};
  return std::string(kNames[info.index]);
}

// Going left from 5 to 1 draws x 5..2 and leaves out x 1; the point case from 3,2 to 3,2 draws
// nothing.
INSTANTIATE_TEST_SUITE_P(Directions, RasterLines,
                         ::testing::Values(TLineCase{1, 1, 5, 1, "......\n.####.\n......\n......\n"},
                                           TLineCase{5, 1, 1, 1, "......\n..####\n......\n......\n"},
                                           TLineCase{2, 0, 2, 3, "..#...\n..#...\n..#...\n......\n"},
                                           TLineCase{0, 0, 3, 3, "#.....\n.#....\n..#...\n......\n"},
                                           TLineCase{3, 2, 3, 2, "......\n......\n......\n......\n"}),
                         LineCaseName);

// Lines along an axis, each leaving out its last pixel, through a clip
// region with a hole in it and past the edges of the bitmap, whichever way
// the bitmap's rows lie in memory.
TEST(RasterLines, StraightLinesKeepToTheClipAndTheBitmap) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    TTestDc t(10, 6, topDown);
    const HRGN clip = CreateRectRgn(1, 0, 9, 6);
    const HRGN hole = CreateRectRgn(4, 2, 6, 4);
    // The clip is columns 1..8 with a hole at x 4..5, y 2..3 cut out.
    CombineRgn(clip, clip, hole, RGN_DIFF);
    SelectClipRgn(t.Dc, clip);
    // Row 1 is inked x 1..8; row 2 is the same minus the hole; the upward line at x 4 is inked at
    // y 5, 4 and 0, since the hole covers y 2..3 and row 1 is already black; x 0 is outside the
    // clip; 8,3 to 8,5 inks y 3 and 4; the one-point line inks nothing.
    const POINT lines[][2] = {{{-3, 1}, {12, 1}}, {{12, 2}, {-3, 2}}, {{4, 5}, {4, -1}},
                              {{0, 0}, {0, 6}},   {{8, 3}, {8, 5}},   {{7, 5}, {7, 5}}};
    for (const auto& line : lines) {
      MoveToEx(t.Dc, line[0].x, line[0].y, nullptr);
      LineTo(t.Dc, line[1].x, line[1].y);
    }
    ExpectPicture(t,
                  "....#.....\n"
                  ".########.\n"
                  ".###..###.\n"
                  "........#.\n"
                  "....#...#.\n"
                  "....#.....\n");
    // Removes the clip before the region is deleted.
    SelectClipRgn(t.Dc, nullptr);
    DeleteObject(hole);
    DeleteObject(clip);
  }
}

// The dot pattern shown is three pixels on, three off; TRANSPARENT leaves the gaps white instead
// of filling them with the background colour.
TEST(RasterLines, DottedPenLeavesGaps) {
  TTestDc t(12, 1);
  const HPEN dot = CreatePen(PS_DOT, 0, kBlack);
  SelectObject(t.Dc, dot);
  SetBkMode(t.Dc, TRANSPARENT);
  MoveToEx(t.Dc, 0, 0, nullptr);
  LineTo(t.Dc, 12, 0);
  EXPECT_EQ(t.Picture(), "###...###...\n");
  SelectObject(t.Dc, GetStockObject(BLACK_PEN));
  DeleteObject(dot);
}

// R2_NOT inverts each pixel it touches, so drawing the same line over itself gives back the white
// it started from.
TEST(RasterLines, XorPenInvertsTwiceBack) {
  TTestDc t(6, 1);
  SetROP2(t.Dc, R2_NOT);
  MoveToEx(t.Dc, 0, 0, nullptr);
  LineTo(t.Dc, 3, 0);
  EXPECT_EQ(t.Picture(), "###...\n");
  MoveToEx(t.Dc, 0, 0, nullptr);
  LineTo(t.Dc, 3, 0);
  EXPECT_EQ(t.Picture(), "......\n");
}

TEST(RasterShapes, PolygonAndEllipseStayInsideTheirBox) {
  TTestDc t(20, 20);
  const HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(t.Dc, red);
  ASSERT_TRUE(Ellipse(t.Dc, 2, 3, 18, 15));
  const RECT ink = t.InkBox();
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 3);
  // InkBox's right and bottom are one past the last inked pixel.
  EXPECT_EQ(ink.right, 18);  // the box excludes right and bottom: x 2..17, y 3..14
  EXPECT_EQ(ink.bottom, 15);
  EXPECT_EQ(t.Px(10, 9), kRed);   // the centre is filled
  EXPECT_EQ(t.Px(2, 3), kWhite);  // the corner of the box is not

  TTestDc p(10, 10);
  SelectObject(p.Dc, GetStockObject(NULL_PEN));
  SelectObject(p.Dc, red);
  const POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
  // No pen, so only the fill counts, and it keeps to the half-open rule: x 8 at the top edge is
  // left out.
  ASSERT_TRUE(Polygon(p.Dc, triangle, 3));
  EXPECT_EQ(p.Px(0, 0), kRed);
  EXPECT_EQ(p.Px(7, 0), kRed);
  EXPECT_EQ(p.Px(8, 0), kWhite);
  EXPECT_EQ(p.Px(4, 4), kWhite);  // on the hypotenuse's far side
  EXPECT_EQ(p.Px(3, 3), kRed);
  // Both DCs had red selected, so each gets a stock brush back before red is deleted.
  SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  SelectObject(p.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(RasterShapes, BottomUpDibKeepsThePictureUpright) {
  TTestDc down(6, 4, true), up(6, 4, false);
  for (TTestDc* t : {&down, &up}) {
    const RECT r{1, 0, 3, 1};
    FillRect(t->Dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  }
  EXPECT_EQ(down.Picture(), up.Picture());
  // In the bottom-up DIB the top picture row is the last memory row.
  const std::size_t stride = 6 * 4;
  EXPECT_EQ(up.Bits[3 * stride + 4 * 1], 0);
  // The last picture row is still white, so its blue byte at row 0 of memory is 255.
  EXPECT_EQ(up.Bits[0 * stride + 4 * 1], 255);
  EXPECT_EQ(down.Bits[4 * 1], 0);
}

TEST(RasterClip, ClipRectanglesSaveAndRestore) {
  TTestDc t(8, 4);
  const RECT all{0, 0, 8, 4};
  const int saved = SaveDC(t.Dc);
  EXPECT_EQ(IntersectClipRect(t.Dc, 1, 1, 7, 3), SIMPLEREGION);
  // Cutting columns 3..4 out of the rectangle splits it in two, hence a complex region whose clip
  // box stays 1, 1, 7, 3.
  EXPECT_EQ(ExcludeClipRect(t.Dc, 3, 0, 5, 4), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(t.Dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{1, 1, 7, 3}));
  FillRect(t.Dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ExpectPicture(t,
                "........\n"
                ".##..##.\n"
                ".##..##.\n"
                "........\n");
  // Restoring to the level SaveDC returned drops both clip changes at once.
  ASSERT_TRUE(RestoreDC(t.Dc, saved));
  EXPECT_EQ(GetClipBox(t.Dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, all);
  // A result of 0 means the DC has no clip region left.
  EXPECT_EQ(GetClipRgn(t.Dc, CreateRectRgn(0, 0, 0, 0)), 0);
}

TEST(RasterClip, SelectClipRgnCopiesTheRegion) {
  TTestDc t(6, 2);
  const HRGN rgn = CreateRectRgn(0, 0, 2, 2);
  EXPECT_EQ(SelectClipRgn(t.Dc, rgn), SIMPLEREGION);
  // SelectClipRgn keeps its own copy, so the fill below is still clipped to x 0..1.
  SetRectRgn(rgn, 4, 0, 6, 2);  // changing the caller's region later changes nothing
  const RECT all{0, 0, 6, 2};
  FillRect(t.Dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(t.Picture(), "##....\n##....\n");
  // A null region removes the clip altogether.
  EXPECT_EQ(SelectClipRgn(t.Dc, HRGN()), SIMPLEREGION);
  FillRect(t.Dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(t.Picture(), "######\n######\n");
  DeleteObject(rgn);
}

TEST(RasterMapping, AnisotropicWindowAndViewport) {
  TTestDc t(10, 10);
  SetMapMode(t.Dc, MM_ANISOTROPIC);
  SetWindowExtEx(t.Dc, 100, 100, nullptr);
  SetViewportExtEx(t.Dc, 10, 10, nullptr);
  SetViewportOrgEx(t.Dc, 2, 1, nullptr);
  const RECT r{0, 0, 50, 30};
  FillRect(t.Dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // The window of 100 maps to a viewport of 10, a tenth: 50 x 30 becomes 5 x 3, moved by the
  // viewport origin 2, 1.
  EXPECT_EQ(t.InkBox(), (RECT{2, 1, 7, 4}));
  POINT p[2] = {{0, 0}, {100, 100}};
  LPtoDP(t.Dc, p, 2);
  EXPECT_EQ(p[0], (POINT{2, 1}));
  // 100, 100 becomes 10, 10 and then 12, 11 after the origin; DPtoLP takes it back exactly.
  EXPECT_EQ(p[1], (POINT{12, 11}));
  DPtoLP(t.Dc, p, 2);
  EXPECT_EQ(p[1], (POINT{100, 100}));
}

TEST(RasterMapping, IsotropicKeepsUnitsSquare) {
  TTestDc t(10, 10);
  SetMapMode(t.Dc, MM_ISOTROPIC);
  SetWindowExtEx(t.Dc, 100, 100, nullptr);
  SetViewportExtEx(t.Dc, 10, 20, nullptr);
  SIZE ext{};
  GetViewportExtEx(t.Dc, &ext);
  // Isotropic mode shrinks the larger viewport extent so both axes share the smaller scale: 10 x
  // 20 becomes 10 x 10.
  EXPECT_EQ(ext, (SIZE{10, 10}));
}

TEST(RasterMapping, LoMetricPointsUpwards) {
  TTestDc t(10, 10);
  SetMapMode(t.Dc, MM_LOMETRIC);
  // Logical y grows upwards in this mode, so a point below the origin has a negative y.
  POINT p{100, -100};  // 10 mm right, 10 mm down
  LPtoDP(t.Dc, &p, 1);
  EXPECT_EQ(p, (POINT{38, 38}));  // 96 dpi: 10 mm = 37.8 pixels
}

TEST(RasterMapping, WorldTransformMovesAndScales) {
  TTestDc t(10, 10);
  const XFORM identity{};
  EXPECT_FALSE(SetWorldTransform(t.Dc, &identity));  // needs GM_ADVANCED
  ASSERT_EQ(SetGraphicsMode(t.Dc, GM_ADVANCED), GM_COMPATIBLE);
  XFORM x{2, 0, 0, 2, 3, 1};
  ASSERT_TRUE(SetWorldTransform(t.Dc, &x));
  const RECT r{0, 0, 2, 2};
  FillRect(t.Dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(t.InkBox(), (RECT{3, 1, 7, 5}));
  XFORM shift{1, 0, 0, 1, 1, 0};
  // Left multiplying applies the shift before the existing scale: the new x offset is 1 * 2 + 3 =
  // 5.
  ASSERT_TRUE(ModifyWorldTransform(t.Dc, &shift, MWT_LEFTMULTIPLY));  // shift first, then scale
  XFORM now{};
  GetWorldTransform(t.Dc, &now);
  EXPECT_FLOAT_EQ(now.eDx, 5);
  // 0 is the failure result, with the mode left at GM_ADVANCED.
  EXPECT_EQ(SetGraphicsMode(t.Dc, GM_COMPATIBLE), 0);  // refused while the transform is not identity
  ModifyWorldTransform(t.Dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(t.Dc, GM_COMPATIBLE), GM_ADVANCED);
}

TEST(RasterBlt, RasterOperationsOnOnePixel) {
  struct TCase {
    DWORD rop;
    COLORREF expected;
  };
  // Destination 0x0000FF00-ish: colours as 0x00BBGGRR.
  const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0x3C, 0xFF, 0x00), pat = RGB(0x11, 0x22, 0x44);
  const TCase cases[] = {
      {SRCCOPY, src},
      {SRCAND, src & dst},
      {SRCPAINT, src | dst},
      {SRCINVERT, src ^ dst},
      {DSTINVERT, ~dst & 0xFFFFFF},
      {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
      {PATCOPY, pat},
      {NOTSRCCOPY, ~src & 0xFFFFFF},
  };
  TTestDc source(1, 1);
  SetPixel(source.Dc, 0, 0, src);
  const HBRUSH brush = CreateSolidBrush(pat);
  for (const TCase& c : cases) {
    // A fresh one-pixel destination for each case, so one raster operation's result never feeds
    // the next.
    TTestDc t(1, 1);
    SetPixel(t.Dc, 0, 0, dst);
    SelectObject(t.Dc, brush);
    ASSERT_TRUE(BitBlt(t.Dc, 0, 0, 1, 1, source.Dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(t.Px(0, 0), c.expected) << std::hex << c.rop;
    SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(brush);
}

TEST(RasterBlt, StretchBltDoublesAndMirrors) {
  TTestDc source(2, 1);
  SetPixel(source.Dc, 0, 0, kBlack);
  TTestDc t(4, 2);
  ASSERT_TRUE(StretchBlt(t.Dc, 0, 0, 4, 2, source.Dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(t.Picture(), "##..\n##..\n");
  // A negative destination width mirrors the picture: starting at x 4 and going left puts the
  // black source pixel at x 2..3.
  ASSERT_TRUE(StretchBlt(t.Dc, 4, 0, -4, 2, source.Dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(t.Picture(), "..##\n..##\n");
}

TEST(RasterBlt, HalftoneAveragesWhenShrinking) {
  TTestDc source(4, 1);
  SetPixel(source.Dc, 0, 0, kBlack);
  SetPixel(source.Dc, 1, 0, kBlack);
  TTestDc t(2, 1);
  // Without HALFTONE a single source pixel is picked, so the test accepts either colour.
  StretchBlt(t.Dc, 0, 0, 1, 1, source.Dc, 0, 0, 4, 1, SRCCOPY);  // nearest: one sample
  SetStretchBltMode(t.Dc, HALFTONE);
  StretchBlt(t.Dc, 1, 0, 1, 1, source.Dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_TRUE(t.Px(0, 0) == kBlack || t.Px(0, 0) == kWhite);
  // HALFTONE averages all four samples: (0 + 0 + 255 + 255) / 4 = 127.5, stored as 128.
  EXPECT_EQ(t.Px(1, 0), RGB(128, 128, 128));  // two black, two white
}

TEST(RasterBlt, StretchDIBitsReadsBottomUpRows) {
  // A 2 x 2, 24-bit bottom-up DIB: the first stored row is the bottom one.
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biBitCount = 24;
  // Each 24-bit row of two pixels is 6 bytes, padded to 8; every pixel is stored blue, green, red.
  const BYTE bits[16] = {0,   0,   255, 0,   0,   0,   0, 0,  // bottom: red, black (+2 padding)
                         255, 255, 255, 255, 255, 255, 0, 0};
  TTestDc t(2, 2);
  // The result is the number of scan lines drawn, here both.
  EXPECT_EQ(StretchDIBits(t.Dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(t.Picture(), "..\nr#\n");
}

TEST(RasterBlt, AlphaBlendPremultipliedAndConstant) {
  // Source pixel: premultiplied red at alpha 128 (B, G, R, A).
  TTestDc source(1, 1);
  const BYTE pixel[4] = {0, 0, 128, 128};
  std::memcpy(source.Bits, pixel, 4);
  TTestDc t(2, 1);
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(t.Dc, 0, 0, 1, 1, source.Dc, 0, 0, 1, 1, perPixel));
  // dst = src + dst * (1 - 128/255): red 128 + 127, green and blue 127.
  EXPECT_EQ(t.Px(0, 0), RGB(255, 127, 127));

  // This pixel's alpha byte is 0, but without AC_SRC_ALPHA only the constant alpha of 64 counts.
  const BYTE blue[4] = {255, 0, 0, 0};
  std::memcpy(source.Bits, blue, 4);
  BLENDFUNCTION constant{AC_SRC_OVER, 0, 64, 0};
  ASSERT_TRUE(AlphaBlend(t.Dc, 1, 0, 1, 1, source.Dc, 0, 0, 1, 1, constant));
  // 64/255 of blue over white: blue 255, red and green 255 * (1 - 64/255) = 191.
  EXPECT_EQ(t.Px(1, 0), RGB(191, 191, 255));

  // A source rectangle outside the source bitmap fails.
  EXPECT_FALSE(AlphaBlend(t.Dc, 0, 0, 1, 1, source.Dc, 0, 0, 2, 1, constant));
}

TEST(RasterFill, GradientRectangles) {
  TTestDc t(256, 2);
  // Vertex colours are 16-bit, so 0xFF00 is 255 after the low byte is dropped; across 256 pixels
  // red rises by about 1 per pixel.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {256, 1, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(t.Dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  for (int x : {0, 64, 128, 255}) {
    const BYTE level = GetRValue(t.Px(x, 0));
    EXPECT_NEAR(level, x, 1) << x;
  }
  // The rectangle spans y 0..1, exclusive at the bottom, so row 1 stays white.
  EXPECT_EQ(t.Px(10, 1), kWhite);  // the bottom edge stays out

  TRIVERTEX w[2] = {{0, 1, 0xFF00, 0, 0, 0}, {256, 2, 0, 0, 0xFF00, 0}};
  // Top to bottom from red to blue over y 1..2: row 1 is the first row and gets the start colour.
  ASSERT_TRUE(GradientFill(t.Dc, w, 2, &r, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(t.Px(30, 1), kRed);
  // Mesh indexes past the vertices are refused.
  GRADIENT_RECT bad{0, 2};
  EXPECT_FALSE(GradientFill(t.Dc, w, 2, &bad, 1, GRADIENT_FILL_RECT_H));
}

TEST(RasterFill, HatchAndPatternBrushes) {
  TTestDc t(8, 8);
  const HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlack);
  SetBkMode(t.Dc, TRANSPARENT);
  const RECT all{0, 0, 8, 8};
  FillRect(t.Dc, &all, hatch);
  int black = 0;
  for (int y = 0; y < 8; ++y) black += t.Px(0, y) == kBlack;
  // In column 0, one row in eight is black; TRANSPARENT leaves the others white.
  EXPECT_EQ(black, 1);  // one line per 8 rows, the rest left alone

  // A 2 x 2 monochrome pattern draws its 0 bits in the text colour.
  const BYTE rows[4] = {0x40, 0, 0x80, 0};  // row 0: 0 1, row 1: 1 0 (padded to words)
  const HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  const HBRUSH pattern = CreatePatternBrush(mono);
  SetTextColor(t.Dc, kRed);
  SetBkColor(t.Dc, kWhite);
  FillRect(t.Dc, &all, pattern);
  // Bit 0 at 0,0 gives the text colour, red; the bits that are set give the background colour,
  // white.
  EXPECT_EQ(t.Px(0, 0), kRed);
  EXPECT_EQ(t.Px(1, 0), kWhite);
  EXPECT_EQ(t.Px(0, 1), kWhite);
  EXPECT_EQ(t.Px(1, 1), kRed);
  DeleteObject(pattern);
  DeleteObject(mono);
  DeleteObject(hatch);
}

// Pattern and hatch brushes fill a 32-bit bitmap a tile at a time and any
// other bitmap pixel by pixel: both must give the same pixels for every kind
// of brush, brush origin, area and clip.
TEST(RasterFill, TiledBrushesPaintAsPixelByPixel) {
  struct TBrushCase {
    const char* Name;
    std::function<HBRUSH()> Make;
    int BkMode;
  };
  // Monochrome patterns of odd sizes; rows padded to 16 bits.
  const auto mono = [](int w, int h, const std::vector<BYTE>& rows) {
    const HBITMAP bm = CreateBitmap(w, h, 1, 1, rows.data());
    const HBRUSH b = CreatePatternBrush(bm);
    DeleteObject(bm);
    return b;
  };
  // A 5 x 3 32-bit DIB whose every pixel differs.
  const auto colour = [] {
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 5 * 3 * 4);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 5;
    h.biHeight = 3;
    h.biPlanes = 1;
    h.biBitCount = 32;
    std::memcpy(dib.data(), &h, sizeof h);
    for (int i = 0; i < 15; ++i) {
      BYTE* p = dib.data() + sizeof h + 4 * i;
      // Over i = 0..14 the blue byte runs 0, 17, ... 238, so no two pixels are alike and a tile at
      // the wrong phase shows up.
      p[0] = static_cast<BYTE>(17 * i);
      p[1] = static_cast<BYTE>(255 - 13 * i);
      p[2] = static_cast<BYTE>(40 + 7 * i);
    }
    return CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
  };
  const std::vector<TBrushCase> brushes = {
      {"hatch cross, opaque", [] { return CreateHatchBrush(HS_CROSS, RGB(10, 20, 30)); }, OPAQUE},
      {"hatch diagonal cross, transparent", [] { return CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 90)); },
       TRANSPARENT},
      {"hatch forward diagonal, opaque", [] { return CreateHatchBrush(HS_FDIAGONAL, RGB(0, 128, 0)); }, OPAQUE},
      {"mono 2 x 2 checker",
       [&] {
         return mono(2, 2, {0x40, 0, 0x80, 0});
       },
       OPAQUE},
      {"mono 3 x 5",
       [&] {
         return mono(3, 5, {0x20, 0, 0xC0, 0, 0x00, 0, 0xA0, 0, 0x60, 0});
       },
       OPAQUE},
      {"mono 8 x 1, transparent mode",
       [&] {
         return mono(8, 1, {0x5A, 0});
       },
       TRANSPARENT},
      {"colour 5 x 3", colour, OPAQUE},
  };
  // The last origin is at the ends of the int range, so reducing the origin to a tile phase must
  // not overflow.
  const std::vector<POINT> origins = {{0, 0}, {3, -5}, {-7, 2}, {INT_MAX, INT_MIN}};
  struct TArea {
    const char* Name;
    std::vector<RECT> Rects;  // united into one region
    RECT Clip;                // empty: no clip
  };
  const std::vector<TArea> areas = {
      {"whole bitmap", {{0, 0, 37, 29}}, {}},        {"narrower than a tile", {{4, 3, 6, 27}}, {}},
      {"past every edge", {{-9, -4, 50, 40}}, {}},   {"an L of two bands", {{2, 1, 30, 9}, {2, 9, 11, 26}}, {}},
      {"clipped", {{0, 0, 37, 29}}, {5, 6, 22, 13}},
  };
  for (const TBrushCase& bc : brushes) {
    for (const POINT& origin : origins) {
      for (const TArea& area : areas) {
        SCOPED_TRACE(std::string(bc.Name) + ", " + area.Name + ", origin " + std::to_string(origin.x) + "," +
                     std::to_string(origin.y));
        // The same drawing into a 32-bit bitmap (either row order) and a 24-bit one.
        auto draw = [&](HDC dc) {
          const HBRUSH brush = bc.Make();
          ASSERT_TRUE(brush);
          SetBkMode(dc, bc.BkMode);
          SetTextColor(dc, RGB(1, 2, 250));
          SetBkColor(dc, RGB(240, 230, 5));
          SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
          // An empty Clip means the area is drawn with no clip.
          if (!IsRectEmpty(&area.Clip))
            IntersectClipRect(dc, area.Clip.left, area.Clip.top, area.Clip.right, area.Clip.bottom);
          const HRGN region = CreateRectRgn(0, 0, 0, 0);
          for (const RECT& r : area.Rects) {
            const HRGN part = CreateRectRgnIndirect(&r);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
          }
          EXPECT_TRUE(FillRgn(dc, region, brush));
          // Removes the clip set above before the next area is drawn on the same DC.
          SelectClipRgn(dc, HRGN());
          DeleteObject(region);
          DeleteObject(brush);
        };
        // Both row orders of the 32-bit bitmap, which take the tiled path; the 24-bit one below
        // paints pixel by pixel and serves as the reference.
        TTestDc topDown(37, 29, true), bottomUp(37, 29, false);
        draw(topDown.Dc);
        draw(bottomUp.Dc);
        const HDC dc24 = CreateCompatibleDC(HDC());
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = 37;
        // A negative height makes the 24-bit DIB top-down.
        bi.bmiHeader.biHeight = -29;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        const HBITMAP bm24 = CreateDIBSection(dc24, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(dc24, bm24);
        const RECT all{0, 0, 37, 29};
        // Starts the reference white, like the TTestDc bitmaps, so pixels the brush leaves alone
        // compare equal.
        FillRect(dc24, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        draw(dc24);
        const auto px24 = FindGdiObjectAs<TGdiBitmap>(bm24);
        int wrong = 0;
        for (int y = 0; y < 29; ++y) {
          for (int x = 0; x < 37; ++x) {
            const COLORREF want = px24->GetPixelColor(x, y);
            // Counts the pixels of either 32-bit bitmap that differ from the 24-bit one; all must
            // agree.
            wrong += topDown.Px(x, y) != want;
            wrong += bottomUp.Px(x, y) != want;
          }
        }
        EXPECT_EQ(wrong, 0) << topDown.Picture();
        SelectObject(dc24, old);
        DeleteObject(bm24);
        DeleteDC(dc24);
      }
    }
  }
}

TEST(RasterFill, PathsFillStrokeAndClip) {
  TTestDc t(10, 10);
  ASSERT_TRUE(BeginPath(t.Dc));
  MoveToEx(t.Dc, 2, 2, nullptr);
  LineTo(t.Dc, 8, 2);
  LineTo(t.Dc, 8, 8);
  LineTo(t.Dc, 2, 8);
  CloseFigure(t.Dc);
  ASSERT_TRUE(EndPath(t.Dc));
  EXPECT_EQ(t.InkBox(), RECT{});  // nothing drawn inside the bracket
  // Null buffers make GetPath return only the number of points: one move and three lines, with
  // CloseFigure adding none.
  EXPECT_EQ(GetPath(t.Dc, nullptr, nullptr, 0), 4);
  ASSERT_TRUE(SelectClipPath(t.Dc, RGN_COPY));
  // SelectClipPath used the path up, so there is nothing left to fill.
  EXPECT_FALSE(FillPath(t.Dc));  // the path was used up
  const RECT all{0, 0, 10, 10};
  FillRect(t.Dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // The clip from the closed path covers x 2..7 and y 2..7.
  EXPECT_EQ(t.InkBox(), (RECT{2, 2, 8, 8}));
}

TEST(RasterFill, WidenedPathCoversThePenArea) {
  TTestDc t(20, 10);
  const HPEN wide = CreatePen(PS_SOLID, 4, kBlack);
  SelectObject(t.Dc, wide);
  SelectObject(t.Dc, GetStockObject(BLACK_BRUSH));
  // WINDING fills the place where the widened pieces overlap at the joint at x 10, which the loop
  // below checks.
  SetPolyFillMode(t.Dc, WINDING);
  EXPECT_FALSE(WidenPath(t.Dc));  // no path yet
  BeginPath(t.Dc);
  MoveToEx(t.Dc, 3, 5, nullptr);
  LineTo(t.Dc, 10, 5);
  LineTo(t.Dc, 16, 5);
  EndPath(t.Dc);
  ASSERT_TRUE(WidenPath(t.Dc));
  ASSERT_TRUE(FillPath(t.Dc));
  const RECT ink = t.InkBox();
  // The pen of width 4 adds 2 on each side: x from 3 - 2 = 1 to 16 + 2 = 18 and y from 5 - 2 = 3
  // to 5 + 2 = 7, with right and bottom exclusive.
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.right, 18);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.bottom, 7);
  for (int x = 3; x < 16; ++x) EXPECT_EQ(t.Px(x, 5), kBlack) << x;  // no hole at the joint
  SelectObject(t.Dc, GetStockObject(BLACK_PEN));
  SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(wide);
}

TEST(RasterText, InkStaysInsideTheCell) {
  TTestDc t(120, 40);
  LOGFONTW lf;
  lf.lfHeight = -20;
  std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  SelectObject(t.Dc, font);
  SetBkMode(t.Dc, TRANSPARENT);
  const std::u16string text = U("Hgя");
  SIZE size{};
  GetTextExtentPoint32W(t.Dc, text.data(), 3, &size);
  ASSERT_TRUE(TextOutW(t.Dc, 10, 5, text.data(), 3));
  const RECT ink = t.InkBox();
  EXPECT_GE(ink.left, 10);
  // The measured extent allows one pixel of slack on the right for glyph overhang.
  EXPECT_LE(ink.right, 10 + size.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + size.cy);
  // Tells real text from a few stray pixels: the ink must span more than half the measured width
  // and over 10 rows.
  EXPECT_GT(ink.right - ink.left, size.cx / 2);
  EXPECT_GT(ink.bottom - ink.top, 10);

  // Right/bottom alignment puts the same ink left of and above the point.
  TTestDc r(120, 40);
  SelectObject(r.Dc, font);
  SetBkMode(r.Dc, TRANSPARENT);
  SetTextAlign(r.Dc, TA_RIGHT | TA_BOTTOM);
  TextOutW(r.Dc, 110, 35, text.data(), 3);
  const RECT rink = r.InkBox();
  // Right alignment ends the ink at x 110, again with one pixel of slack.
  EXPECT_LE(rink.right, 111);
  EXPECT_LE(rink.bottom, 35);
  EXPECT_EQ(rink.right - rink.left, ink.right - ink.left);
  SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
  SelectObject(r.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(RasterText, NonAntialiasedQualityDrawsOnlyFullPixels) {
  for (BYTE quality : {NONANTIALIASED_QUALITY, DEFAULT_QUALITY}) {
    TTestDc t(60, 30);
    LOGFONTW lf;
    lf.lfHeight = -16;
    lf.lfQuality = quality;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    const HFONT font = CreateFontIndirectW(&lf);
    SelectObject(t.Dc, font);
    SetBkMode(t.Dc, TRANSPARENT);
    TextOutW(t.Dc, 2, 2, u"Sow", 3);
    int grey = 0;
    for (int y = 0; y < 30; ++y) {
      // Counts every pixel that is neither white nor black: none are allowed without antialiasing,
      // and some are required with the default quality.
      for (int x = 0; x < 60; ++x) grey += t.Px(x, y) != kWhite && t.Px(x, y) != kBlack;
    }
    if (quality == NONANTIALIASED_QUALITY) {
      EXPECT_EQ(grey, 0);
    } else {
      EXPECT_GT(grey, 0);  // grey edges
    }
    SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST(RasterText, OpaqueRectangleAndClipping) {
  TTestDc t(60, 30);
  LOGFONTW lf;
  lf.lfHeight = -20;
  lf.lfUnderline = 1;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  SelectObject(t.Dc, font);
  SetBkColor(t.Dc, kRed);
  const RECT box{0, 0, 20, 30};
  ASSERT_TRUE(ExtTextOutW(t.Dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWWWW", 6, nullptr));
  // ETO_OPAQUE fills the whole box with the background colour, down to its bottom-left pixel.
  EXPECT_EQ(t.Px(0, 29), kRed);     // the opaque rectangle
  // ETO_CLIPPED stops the six Ws at the box's right edge, x 20.
  EXPECT_EQ(t.InkBox().right, 20);  // nothing past the clip rectangle
  // Underline: a dark row below the baseline inside the box.
  bool underline = false;
  // Looks for one row, somewhere from 18 to 25, that is black at both x 8 and x 15.
  for (int y = 18; y < 26; ++y) underline = underline || (t.Px(8, y) == kBlack && t.Px(15, y) == kBlack);
  EXPECT_TRUE(underline);
  SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(RasterText, GlyphIndexesDrawTheSameAsCharacters) {
  TTestDc chars(80, 30), glyphs(80, 30);
  LOGFONTW lf;
  lf.lfHeight = -18;
  const std::u16string face = u"Times New Roman";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  const std::u16string text = U("Фыва");
  WORD ids[4] = {};
  for (TTestDc* t : {&chars, &glyphs}) {
    SelectObject(t->Dc, font);
    SetBkMode(t->Dc, TRANSPARENT);
  }
  // With flags 0, GetGlyphIndicesW returns how many characters were converted: all four.
  ASSERT_EQ(GetGlyphIndicesW(glyphs.Dc, text.data(), 4, ids, 0), 4u);
  TextOutW(chars.Dc, 3, 3, text.data(), 4);
  // Reads the glyph indexes as UTF-16 code units, since ExtTextOutW takes them through its string
  // parameter.
  const std::u16string idText(reinterpret_cast<const char16_t*>(ids), 4);
  ExtTextOutW(glyphs.Dc, 3, 3, ETO_GLYPH_INDEX, nullptr, idText.data(), 4, nullptr);
  // Rules out the pictures matching only because both are blank.
  EXPECT_NE(chars.InkBox(), RECT{});
  EXPECT_EQ(chars.Picture(), glyphs.Picture());
  for (TTestDc* t : {&chars, &glyphs}) SelectObject(t->Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(RasterText, DrawsIntoPaletteBitmapsToo) {
  // An 8-bit DIB section with a grey ramp and a monochrome bitmap.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = BITMAPINFOHEADER{};
  bi->bmiHeader.biWidth = 40;
  bi->bmiHeader.biHeight = 20;
  bi->bmiHeader.biBitCount = 8;
  // A grey ramp makes every index map to the grey of the same level, so the red channel measures
  // darkness.
  for (int i = 0; i < 256; ++i) DibColorTable(bi)[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  void* bits = nullptr;
  const HBITMAP grey = CreateDIBSection(HDC(), bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A 1-bit bitmap with no initial bits; FillRect whitens it before drawing.
  const HBITMAP mono = CreateBitmap(40, 20, 1, 1, nullptr);
  for (HBITMAP bm : {grey, mono}) {
    const HDC dc = CreateCompatibleDC(HDC());
    const HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, 40, 20};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(dc, 2, 2, u"Hi", 2));
    auto obj = FindGdiObjectAs<TGdiBitmap>(bm);
    int dark = 0;
    for (int y = 0; y < 20; ++y) {
      // A pixel counts as dark when its red channel is below 128, in either bitmap.
      for (int x = 0; x < 40; ++x) dark += GetRValue(obj->GetPixelColor(x, y)) < 128;
    }
    EXPECT_GT(dark, 10) << obj->BitCount();
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(grey);
  DeleteObject(mono);
}

TEST(RasterText, EscapementTurnsTheText) {
  TTestDc t(60, 120);
  LOGFONTW lf;
  lf.lfHeight = -20;
  // Escapement is in tenths of a degree, so 900 turns the baseline 90 degrees, running upwards.
  lf.lfEscapement = 900;  // upwards
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  SelectObject(t.Dc, font);
  SetBkMode(t.Dc, TRANSPARENT);
  SetTextAlign(t.Dc, TA_BASELINE);
  TextOutW(t.Dc, 30, 110, u"WWWW", 4);
  const RECT ink = t.InkBox();
  // Four Ws along an upward baseline make the ink more than three times as tall as it is wide.
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));  // tall, not wide
  EXPECT_LE(ink.bottom, 111);
  // The baseline runs up from 30, 110 and the glyphs stand to its left, so the ink stays at x 30
  // or below.
  EXPECT_LE(ink.right, 31);
  SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(RasterText, DrawTextWrapsAndCalculates) {
  TTestDc t(200, 100);
  LOGFONTW lf;
  lf.lfHeight = -13;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  SelectObject(t.Dc, font);
  SIZE word{};
  GetTextExtentPoint32W(t.Dc, u"alpha beta", 10, &word);
  // A box 2 pixels wider than "alpha beta" holds one such pair per line, so the text wraps into
  // two lines.
  RECT calc{0, 0, word.cx + 2, 0};
  const std::u16string text = u"alpha beta alpha beta";
  const int h = DrawTextW(t.Dc, text.data(), -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 2 * 15);  // two lines of tmHeight 15
  EXPECT_EQ(calc.bottom, 30);
  EXPECT_LE(calc.right, word.cx + 2);
  EXPECT_EQ(t.InkBox(), RECT{});  // DT_CALCRECT draws nothing

  RECT single{0, 0, 200, 100};
  EXPECT_EQ(DrawTextW(t.Dc, u"x", 1, &single, DT_SINGLELINE | DT_VCENTER | DT_CENTER), (100 - 15) / 2 + 15);
  const RECT ink = t.InkBox();
  EXPECT_GT(ink.left, 90);
  EXPECT_LT(ink.right, 110);
  EXPECT_GT(ink.top, 40);
  EXPECT_LT(ink.bottom, 60);
  SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

struct TShapeCase {
  const char* name;
  BOOL (*draw)(HDC);
  // Right and bottom are exclusive, as with InkBox.
  RECT box;  // expected ink box: inside the shape's bounding rectangle
};

class RasterShapeBounds : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(RasterShapeBounds, InkFillsButStaysInTheBox) {
  const TShapeCase& c = GetParam();
  TTestDc t(40, 40);
  ASSERT_TRUE(c.draw(t.Dc));
  EXPECT_EQ(t.InkBox(), c.box) << t.Picture();
}

// Pie and Chord run anticlockwise from the bottom point to the top point, keeping the right half,
// x 15..30; the arc from the right point to the left point is the upper half, outline only, down
// to y 15.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RasterShapeBounds,
    ::testing::Values(
        TShapeCase{"RoundRect", [](HDC dc) { return RoundRect(dc, 5, 6, 30, 26, 10, 10); }, {5, 6, 30, 26}},
        // A pie of the right half: from the bottom point anticlockwise to the top point.
        TShapeCase{"Pie", [](HDC dc) { return Pie(dc, 0, 0, 31, 31, 15, 40, 15, -10); }, {15, 0, 31, 31}},
        TShapeCase{"Chord", [](HDC dc) { return Chord(dc, 0, 0, 31, 31, 15, 40, 15, -10); }, {15, 0, 31, 31}},
        TShapeCase{"Arc", [](HDC dc) { return Arc(dc, 0, 0, 31, 31, 40, 15, -10, 15); }, {0, 0, 31, 16}},
        TShapeCase{"PolyBezier",
                   [](HDC dc) {
                     const POINT p[] = {{2, 2}, {2, 30}, {30, 30}, {30, 2}};
                     // The curve's lowest point is at t = 1/2: y = (2 + 3 * 30 + 3 * 30 + 2) / 8 =
                     // 23, hence bottom 24; x only reaches 30 at the end point, so ink right 31
                     // means the end point is drawn.
                     return PolyBezier(dc, p, 4);
                   },
                   {2, 2, 31, 24}},
        TShapeCase{"PolyPolyline",
                   [](HDC dc) {
                     const POINT p[] = {{1, 1}, {10, 1}, {20, 5}, {20, 15}};
                     const DWORD counts[] = {2, 2};
                     // Two separate lines, each leaving out its last pixel: x 1..9 on row 1 and y
                     // 5..14 at x 20.
                     return PolyPolyline(dc, p, counts, 2);
                   },
                   {1, 1, 21, 15}},
        TShapeCase{"FarAwayLine",
                   [](HDC dc) {
                     MoveToEx(dc, -2000000000, 10, nullptr);
                     // Clipped to the bitmap: row 10 across all 40 columns.
                     return LineTo(dc, 2000000000, 10);
                   },
                   {0, 10, 40, 11}},
        TShapeCase{"FarAwayPolygon",
                   [](HDC dc) {
                     const POINT p[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 20}};
                     // With a black brush and the black pen, fill and outline both count as ink.
                     SelectObject(dc, GetStockObject(BLACK_BRUSH));
                     return Polygon(dc, p, 3);  // the visible tip of a huge triangle
                   },
                   {0, 0, 21, 21}}),
    [](const ::testing::TestParamInfo<TShapeCase>& info) { return std::string(info.param.name); });

TEST(RasterRegions, FillFrameAndInvert) {
  TTestDc t(10, 6);
  const HRGN rgn = CreateRectRgn(1, 1, 9, 5);
  const HBRUSH red = CreateSolidBrush(kRed);
  ASSERT_TRUE(FillRgn(t.Dc, rgn, red));
  // A frame one pixel wide and one tall drawn inside the region's edge, over the red fill.
  ASSERT_TRUE(FrameRgn(t.Dc, rgn, HBRUSH(GetStockObject(BLACK_BRUSH)), 1, 1));
  ExpectPicture(t,
                "..........\n"
                ".########.\n"
                ".#rrrrrr#.\n"
                ".#rrrrrr#.\n"
                ".########.\n"
                "..........\n");
  const HRGN inner = CreateRectRgn(2, 2, 8, 4);
  ASSERT_TRUE(InvertRgn(t.Dc, inner));
  // Inverting red, 255, 0, 0, gives 0, 255, 255.
  EXPECT_EQ(t.Px(3, 2), RGB(0, 255, 255));
  SelectObject(t.Dc, red);
  // PaintRgn fills with the brush selected into the DC, not one passed in.
  ASSERT_TRUE(PaintRgn(t.Dc, inner));
  EXPECT_EQ(t.Px(3, 2), kRed);
  SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ h : {HGDIOBJ(rgn), HGDIOBJ(inner), HGDIOBJ(red)}) DeleteObject(h);
}

TEST(RasterBlt, TransparentBltSkipsTheKeyColour) {
  TTestDc source(2, 1);
  SetPixel(source.Dc, 0, 0, kRed);
  SetPixel(source.Dc, 1, 0, RGB(0, 255, 0));
  TTestDc t(2, 1);
  // Source pixels equal to the key colour are skipped, so x 1 keeps the destination's white.
  ASSERT_TRUE(TransparentBlt(t.Dc, 0, 0, 2, 1, source.Dc, 0, 0, 2, 1, RGB(0, 255, 0)));
  EXPECT_EQ(t.Px(0, 0), kRed);
  EXPECT_EQ(t.Px(1, 0), kWhite);
}

TEST(RasterBlt, SetDIBitsToDeviceWithAPartialBlock) {
  // A 1 x 4 bottom-up 8-bit DIB: scan lines 1 and 2 are given (bottom = scan 0).
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = BITMAPINFOHEADER{};
  bi->bmiHeader.biWidth = 1;
  bi->bmiHeader.biHeight = 4;
  bi->bmiHeader.biBitCount = 8;
  bi->bmiHeader.biClrUsed = 2;
  DibColorTable(bi)[0] = RGBQUAD{0, 0, 0, 0};
  DibColorTable(bi)[1] = RGBQUAD{0, 0, 255, 0};
  // Each one-byte row is padded to 4 bytes; index 1 is red in the colour table and index 0 black.
  const BYTE rows[8] = {1, 0, 0, 0, 0, 0, 0, 0};  // scan 1 red, scan 2 black
  TTestDc t(1, 4);
  // The result is the number of scan lines set: the 2 given.
  EXPECT_EQ(SetDIBitsToDevice(t.Dc, 0, 0, 1, 4, 0, 0, 1, 2, rows, bi, DIB_RGB_COLORS), 2);
  // Scan 1 is the second row from the bottom (y 2), scan 2 the third (y 1).
  EXPECT_EQ(t.Picture(), ".\n#\nr\n.\n");
}

// Coordinates from damaged metafiles reach these calls unchanged: extreme
// values must neither overflow (the sanitizer build checks) nor hang.
TEST(RasterExtremes, ExtremeCoordinatesAreHandled) {
  constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
  TTestDc t(8, 8);
  const RECT huge{kMin, kMin, kMax, kMax};
  EXPECT_EQ(FillRect(t.Dc, &huge, HBRUSH(GetStockObject(BLACK_BRUSH))), 1);
  // The whole int range, clipped to the 8 x 8 bitmap.
  EXPECT_EQ(t.InkBox(), (RECT{0, 0, 8, 8}));
  EXPECT_TRUE(InvertRect(t.Dc, &huge));
  // Inverting the same area turns all the black back to white.
  EXPECT_EQ(t.InkBox(), RECT{});

  const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, 0);
  SelectObject(t.Dc, hatch);
  SetBrushOrgEx(t.Dc, kMax, kMin, nullptr);
  EXPECT_TRUE(Rectangle(t.Dc, kMin, kMin, kMax, kMax));
  EXPECT_TRUE(Ellipse(t.Dc, kMin, kMin, kMax, kMax));
  EXPECT_TRUE(RoundRect(t.Dc, kMin, kMin, kMax, kMax, kMax, kMax));
  SelectObject(t.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);

  const HRGN rgn = CreateRectRgn(0, 0, 4, 4);
  // An offset of kMax pushes every corner past the int range; the result is an empty region, not
  // one that has wrapped around.
  EXPECT_EQ(OffsetRgn(rgn, kMax, kMax), NULLREGION);  // pushed past the end of the plane
  SelectClipRgn(t.Dc, rgn);
  EXPECT_EQ(OffsetClipRgn(t.Dc, kMin, kMax), NULLREGION);
  SelectClipRgn(t.Dc, HRGN());
  DeleteObject(rgn);

  SetWindowOrgEx(t.Dc, kMin, kMax, nullptr);
  EXPECT_TRUE(OffsetWindowOrgEx(t.Dc, -5, 5, nullptr));
  POINT org{};
  GetWindowOrgEx(t.Dc, &org);
  // Moving past either end leaves the origin held at that end, not wrapped around.
  EXPECT_EQ(org, (POINT{kMin, kMax}));
  SetWindowOrgEx(t.Dc, 0, 0, nullptr);

  SetTextCharacterExtra(t.Dc, kMax);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32W(t.Dc, u"abc", 3, &size));
  // Three characters each with kMax extra spacing would overflow; the width is held at kMax.
  EXPECT_EQ(size.cx, kMax);
  EXPECT_TRUE(TextOutW(t.Dc, kMax, kMin, u"abc", 3));
  SetTextCharacterExtra(t.Dc, 0);

  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 1;
  bi.bmiHeader.biHeight = 1;
  bi.bmiHeader.biBitCount = 32;
  const BYTE px[4] = {0, 0, 0, 0};
  EXPECT_EQ(SetDIBitsToDevice(t.Dc, kMax, kMax, 4, 4, kMax, kMax, 0, 1, px, &bi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(StretchDIBits(t.Dc, kMin, kMin, kMax, kMax, kMax, kMin, kMax, kMax, px, &bi, DIB_RGB_COLORS, SRCCOPY),
            kMax);

  RECT r{kMax, kMax, kMax, kMax};
  EXPECT_TRUE(OffsetRect(&r, 1, 1));  // wraps as the platform's does
  EXPECT_EQ(r.left, kMin);
  // Inflating by kMin from a rectangle that has just wrapped must return TRUE.
  EXPECT_TRUE(InflateRect(&r, kMin, kMin));
}

struct TDrawTextCase {
  const char16_t* text;
  UINT format;
  // Text whose plain extent the calculated width must equal.
  const char16_t* sameWidthAs;  // measured plainly
  int boxWidth;
};

class DrawTextFormats : public ::testing::TestWithParam<TDrawTextCase> {};

TEST_P(DrawTextFormats, CalcRectWidth) {
  const TDrawTextCase& c = GetParam();
  TTestDc t(10, 10);
  LOGFONTW lf;
  lf.lfHeight = -13;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  SelectObject(t.Dc, font);
  RECT r{0, 0, c.boxWidth, 0};
  // Every format yields a single line of 15 pixels.
  EXPECT_EQ(DrawTextW(t.Dc, c.text, -1, &r, c.format | DT_CALCRECT), 15);
  SIZE expected{};
  const std::u16string same = c.sameWidthAs;
  GetTextExtentPoint32W(t.Dc, same.data(), static_cast<int>(same.size()), &expected);
  EXPECT_EQ(r.right, expected.cx);
  SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

std::string DrawTextCaseName(const ::testing::TestParamInfo<TDrawTextCase>& info) {
  // Indexed by parameter position, so the names must follow the order of the Values below.
  static const char* const kNames[] = {"Prefix", "DoubledPrefix", "NoPrefix", "ExpandTabs", "EndEllipsis"};
  return std::string(kNames[info.index]);
}

// A single & is dropped and && leaves one &; DT_NOPREFIX keeps & as text; in a box 40 pixels wide
// the ellipsis case shrinks to the width of "Long...".
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextFormats,
    ::testing::Values(TDrawTextCase{u"&File", DT_SINGLELINE, u"File", 200},
                      TDrawTextCase{u"&&File", DT_SINGLELINE, u"&File", 200},
                      TDrawTextCase{u"&File", DT_SINGLELINE | DT_NOPREFIX, u"&File", 200},
                      // A tab goes to the next stop of 8 average characters: Arial's
                      // average, 904 of 2048 units, is 6 pixels at 13 (48 = 12 spaces).
                      TDrawTextCase{u"a\tb", DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX, u"            b", 200},
                      TDrawTextCase{u"Long text that is cut", DT_SINGLELINE | DT_END_ELLIPSIS, u"Long...", 40}),
    DrawTextCaseName);

TEST(RasterText, DrawTextRightAndBottom) {
  TTestDc t(100, 40);
  SetBkMode(t.Dc, TRANSPARENT);
  RECT r{0, 0, 100, 40};
  // No font is selected, so this draws with the DC's default font; DT_RIGHT | DT_BOTTOM sets the
  // ink in the bottom-right part of the box.
  DrawTextW(t.Dc, u"Ww", 2, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM | DT_NOCLIP);
  const RECT ink = t.InkBox();
  EXPECT_GT(ink.left, 60);
  EXPECT_LE(ink.right, 100);
  EXPECT_GT(ink.top, 20);
  EXPECT_LE(ink.bottom, 40);
}

}  // namespace
}  // namespace tabrix
