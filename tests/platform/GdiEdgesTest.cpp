// The window system's drawing helpers on a plain memory DC: 3-D edges in
// the system colours, frame controls, and focus rectangles that undo
// themselves.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GdiTestDc.h"
#include "platform/win/gdi/GdiEdges.h"
#include "platform/win/gdi/SystemColors.h"

namespace tabrix {
namespace {

// One parameterised case: an edge style, extra border flags, and the expected system colour index
// for the top-left and bottom-right sides of the outer and inner one-pixel rings.
struct TEdgeCase {
  const char* name;
  UINT edge;
  UINT flags;
  int outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;  // COLOR_* indexes
};

class GdiEdges : public ::testing::TestWithParam<TEdgeCase> {};

// On the 8 by 8 square the outer ring is rows and columns 0 and 7, and the inner ring is 1 and 6.
// The top-right pixel (7,0) and the bottom-left pixel (0,7) are expected in the bottom-right
// colour. BF_ADJUST shrinks the rectangle by both rings, so 0..8 becomes 2..6.
TEST_P(GdiEdges, EachRingHasItsColoursWithBottomRightOwningTheCorners) {
  const TEdgeCase& c = GetParam();
  TTestDc t(8, 8);
  RECT r{0, 0, 8, 8};
  ASSERT_TRUE(DrawEdge(t.Dc, &r, c.edge, c.flags | BF_RECT | BF_ADJUST));
  EXPECT_EQ(t.Px(3, 0), GetSysColor(c.outerTopLeft));
  EXPECT_EQ(t.Px(0, 3), GetSysColor(c.outerTopLeft));
  EXPECT_EQ(t.Px(7, 3), GetSysColor(c.outerBottomRight));
  EXPECT_EQ(t.Px(7, 0), GetSysColor(c.outerBottomRight));  // top-right corner
  EXPECT_EQ(t.Px(0, 7), GetSysColor(c.outerBottomRight));  // bottom-left corner
  EXPECT_EQ(t.Px(3, 1), GetSysColor(c.innerTopLeft));
  EXPECT_EQ(t.Px(6, 3), GetSysColor(c.innerBottomRight));
  EXPECT_EQ(t.Px(3, 3), RGB(255, 255, 255));  // no BF_MIDDLE: the inside is untouched
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 6);
}

// The Flat case still passes EDGE_SUNKEN; BF_FLAT makes both sides of a ring one colour, shadow
// for the outer ring and face for the inner. The last argument turns each case's name into its
// test-name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, GdiEdges,
                         ::testing::Values(TEdgeCase{"Raised", EDGE_RAISED, 0, COLOR_3DLIGHT, COLOR_3DDKSHADOW,
                                                     COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
                                           TEdgeCase{"Sunken", EDGE_SUNKEN, 0, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                                                     COLOR_3DDKSHADOW, COLOR_3DLIGHT},
                                           TEdgeCase{"Flat", EDGE_SUNKEN, BF_FLAT, COLOR_BTNSHADOW, COLOR_BTNSHADOW,
                                                     COLOR_BTNFACE, COLOR_BTNFACE}),
                         [](const auto& info) { return std::string(info.param.name); });

// BDR_RAISEDINNER draws a single ring, so (2,2) on the 6 by 6 square lies inside it and takes the
// BF_MIDDLE fill.
TEST(GdiEdgesMore, MiddleFillsTheInsideWithTheFaceColour) {
  TTestDc t(6, 6);
  RECT r{0, 0, 6, 6};
  DrawEdge(t.Dc, &r, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
  EXPECT_EQ(t.Px(2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(r.left, 0);  // without BF_ADJUST the rectangle stays
}

// The helpers fill with the DC's own brush on a bitmap: what the caller set
// up (the selected brush and the DC brush's colour) is as it was afterwards.
TEST(GdiEdgesMore, HelpersLeaveTheDcsBrushesAsTheyWere) {
  struct THelper {
    const char* Name;
    std::function<void(HDC, RECT&)> Draw;
  };
  const std::vector<THelper> helpers = {
      {"edge with middle", [](HDC dc, RECT& r) { DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE); }},
      {"scroll arrow", [](HDC dc, RECT& r) { DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLDOWN); }},
      {"pushed button", [](HDC dc, RECT& r) { DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED); }},
  };
  // Each helper gets a fresh DC with a caller brush selected and a known DC brush colour, and both
  // must be unchanged afterwards. SetDCBrushColor returns the previous colour, so setting black
  // both reads the colour and overwrites it.
  for (const THelper& h : helpers) {
    SCOPED_TRACE(h.Name);
    TTestDc t(12, 12);
    const HBRUSH mine = CreateSolidBrush(RGB(9, 8, 7));
    const HGDIOBJ before = SelectObject(t.Dc, mine);
    SetDCBrushColor(t.Dc, RGB(1, 2, 3));
    RECT r{0, 0, 12, 12};
    h.Draw(t.Dc, r);
    EXPECT_EQ(GetCurrentObject(t.Dc, OBJ_BRUSH), HGDIOBJ(mine));
    EXPECT_EQ(SetDCBrushColor(t.Dc, RGB(0, 0, 0)), RGB(1, 2, 3));
    EXPECT_NE(t.Px(11, 11), RGB(255, 255, 255));  // it drew
    // The original brush is put back before the test's own brush is deleted, because a brush
    // should not be deleted while it is still selected into a DC.
    SelectObject(t.Dc, before);
    DeleteObject(mine);
  }
}

// The first call draws alternating pixels around the border of the 6 by 4 rectangle. The second
// call on the same rectangle turns every one of them back, leaving the blank picture.
TEST(GdiEdgesMore, FocusRectangleIsDottedAndASecondOneRemovesIt) {
  TTestDc t(6, 4);
  const RECT r{0, 0, 6, 4};
  ASSERT_TRUE(DrawFocusRect(t.Dc, &r));
  EXPECT_EQ(t.Picture(),
            "#.#.#.\n"
            ".....#\n"
            "#.....\n"
            ".#.#.#\n");
  DrawFocusRect(t.Dc, &r);
  EXPECT_EQ(t.Picture(), "......\n......\n......\n......\n");
}

// In the 17 by 17 control, (6,7) is on the arrow's wide row. Three rows lower, (6,10) is face
// colour while (8,10) is still arrow, so the shape narrows downward. The inactive arrow is drawn
// in shadow, with a highlight copy one pixel right and down, checked at (9,11).
TEST(GdiEdgesMore, ScrollArrowPointsItsWayAndGreysWhenInactive) {
  TTestDc t(17, 17);
  RECT r{0, 0, 17, 17};
  DrawFrameControl(t.Dc, &r, DFC_SCROLL, DFCS_SCROLLDOWN);
  // A down arrow: its widest row above its tip.
  EXPECT_EQ(t.Px(6, 7), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(t.Px(8, 10), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(t.Px(6, 10), GetSysColor(COLOR_BTNFACE));
  DrawFrameControl(t.Dc, &r, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE);
  EXPECT_EQ(t.Px(8, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(t.Px(9, 11), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The centre pixel (6,6) is window colour in the empty box and window-text colour once the check
// mark is drawn.
TEST(GdiEdgesMore, CheckBoxShowsItsMarkOnlyWhenChecked) {
  TTestDc t(13, 13);
  RECT r{0, 0, 13, 13};
  DrawFrameControl(t.Dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK);
  EXPECT_EQ(t.Px(6, 6), GetSysColor(COLOR_WINDOW));
  DrawFrameControl(t.Dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_EQ(t.Px(6, 6), GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
}  // namespace tabrix
