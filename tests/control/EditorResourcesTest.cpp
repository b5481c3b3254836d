// The editors' shared resources: colour names, check states, number
// stepping, and the check-box and edit-button painters read back as pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ImageMenus.h"
#include "control/editors/EditorResources.h"
#include "control/spell/HunSpell.h"
#include "foundation/ControlLook.h"
#include "platform/GdiTestDc.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/win/gdi/GdiEdges.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {
namespace {

// Each test starts the image menus and then the editor resources, and TearDown ends them in the
// reverse order, so every test sees freshly made glyph lists, fonts and colour list.
class EditorResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
  }
  void TearDown() override {
    DoneEditorResources();
    DoneImageMenus();
  }
  TControlLookScope lookScope;
};

// ------------------------------------------------------------------ colours

TEST_F(EditorResourcesTest, ColourNamesInAnyLetterCaseAndDigitGroups) {
  struct TCase {
    const char16_t* Text;
    TColor Expected;
  };
  // TColor keeps red in its low byte, so "255:128:000" gives 0x0080FF: red 255, green 128, blue 0;
  // empty or unknown text gives white, 0xFFFFFF.
  const TCase cases[] = {
      {u"Красный", 0x0000FF},
      {u"кРАСНЫЙ", 0x0000FF},
      {u"КРАСНЫЙ", 0x0000FF},
      {u"Темно-синий", 0x800000},
      {u"белый", 0xFFFFFF},
      {u"255:128:000", 0x0080FF},
      // Two digits each run together: 123, 456 (clamped) and nothing.
      {u"12:34:56", 0xFFFF7B},
      {u"000 000 255 999", 0xFF0000},
      // Digits left over after the last full group are ignored.
      {u"010:020:03", 0xFF140A},
      {u"", 0xFFFFFF},
      {u"no colour", 0xFFFFFF},
  };
  for (const TCase& c : cases) EXPECT_EQ(ColorFromText(c.Text), c.Expected) << std::string(c.Text, c.Text + 3);
  // The hint name must come back as the resolved RGB of clInfoBk, not as the system colour
  // constant, since the raw result is compared with ColorToRGB.
  EXPECT_EQ(static_cast<COLORREF>(ColorFromText(u"подсказка")), ColorToRGB(clInfoBk));
}

TEST_F(EditorResourcesTest, ColourListHoldsTheSeventeenNamesInOrder) {
  const TColorList* list = ColorList();
  ASSERT_NE(list, nullptr);
  // The list has exactly 17 entries: black first, white at index 15, and the hint name last at 16,
  // after the plain colours.
  ASSERT_EQ(list->Count(), 17);
  EXPECT_EQ(list->Strings(0), u"Черный");
  EXPECT_EQ(list->Colors(3), 0x008080);
  EXPECT_EQ(list->Strings(15), u"Белый");
  EXPECT_EQ(list->Strings(16), u"Подсказка");
}

// ------------------------------------------------------------- check states

TEST_F(EditorResourcesTest, CheckStatesStepThroughTheAllowedOnes) {
  struct TCase {
    bool Reverse;
    TMultiCheckState Current;
    TMultiCheckSet Allowed;
    TMultiCheckState Expected;
  };
  // Forward steps go to the next allowed state and wrap around, reverse steps go back; a state
  // outside the allowed set still lands on an allowed one, and with only the current state
  // allowed, or none at all, the state stays as it is.
  const TCase cases[] = {
      {false, mcsChecked, {mcsUnchecked, mcsChecked}, mcsUnchecked},
      {true, mcsUnchecked, {mcsUnchecked, mcsChecked}, mcsChecked},
      {false, mcsChecked, {mcsChecked}, mcsChecked},
      {false, mcsChecked, {}, mcsChecked},
      {false, mcsReject, {mcsUnchecked, mcsBullet}, mcsUnchecked},
      {true, mcsUnchecked, {mcsReject, mcsBullet}, mcsReject},
      {false, mcsUpArrow, {mcsLeftArrow, mcsUpArrow, mcsDownArrow}, mcsDownArrow},
      {true, mcsUpArrow, {mcsLeftArrow, mcsUpArrow, mcsDownArrow}, mcsLeftArrow},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NextCheckState(c.Reverse, c.Current, c.Allowed), c.Expected)
        << "from " << int(c.Current) << (c.Reverse ? " back" : "");
  // The set has no order of its own, so the bullet coming first shows the enum order is used; an
  // empty set falls back to unchecked.
  EXPECT_EQ(FirstCheckState({mcsBullet, mcsReject}), mcsBullet);
  EXPECT_EQ(FirstCheckState({}), mcsUnchecked);
}

TEST_F(EditorResourcesTest, ListItemsKeepTheirCheckStateAndBadIndexesAreHarmless) {
  TStringList list;
  list.Add(u"a");
  list.Add(u"b");
  // The check state lives in the item's object slot, not in its text.
  SetListCheckState(&list, 1, mcsRequired);
  EXPECT_EQ(GetListCheckState(&list, 1), mcsRequired);
  // The slot holds the state's integer value, 9 for mcsRequired, cast to a pointer.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(1)), 9);
  EXPECT_EQ(GetListCheckState(&list, 0), mcsUnchecked);
  // Writes to index 2 (one past the end), to -1 and to a null list are ignored, and reads there
  // give unchecked.
  SetListCheckState(&list, 2, mcsChecked);
  SetListCheckState(&list, -1, mcsChecked);
  SetListCheckState(nullptr, 0, mcsChecked);
  EXPECT_EQ(GetListCheckState(&list, 5), mcsUnchecked);
  EXPECT_EQ(GetListCheckState(nullptr, 0), mcsUnchecked);
  EXPECT_EQ(GetListObject(&list, 2), nullptr);
  // An object that is no check state reads as unchecked.
  list.PutObject(0, reinterpret_cast<TObject*>(std::intptr_t{14}));
  // 14 is not a check state, so reading it falls back to unchecked.
  EXPECT_EQ(GetListCheckState(&list, 0), mcsUnchecked);
}

// ----------------------------------------------------------- number stepping

TEST_F(EditorResourcesTest, NumbersStepInsideTheirTextWidth) {
  struct TCase {
    bool Up;
    const char16_t* Text;
    const char16_t* Fallback;
    int Step;
    bool KeepWidth;
    const char16_t* Expected;
  };
  // With KeepWidth the value wraps inside the text's digit count, so "99" + 1 gives "00" and "00"
  // - 1 gives "99"; without it "99" + 1 grows to "100". Text that is no number uses the fallback
  // ("ab" with "00" steps from 0 to "01"); with no usable fallback the text comes back unchanged.
  const TCase cases[] = {
      {true, u"09", u"", 1, true, u"10"},
      {true, u"99", u"", 1, true, u"00"},
      {false, u"00", u"", 1, true, u"99"},
      {true, u"99", u"", 1, false, u"100"},
      {false, u"0", u"", 1, false, u"-1"},
      {true, u"ab", u"00", 1, true, u"01"},
      {true, u"ab", u"", 1, true, u"ab"},
      {false, u"ab", u"x", 1, false, u"ab"},
      {true, u"0005", u"", 10, true, u"0015"},
      {false, u"0005", u"", 10, true, u"9999"},
      {true, u"2147483647", u"", 1, false, u"-2147483648"},
  };
  for (const TCase& c : cases) {
    const UnicodeString got = c.Up ? IncNumberText(c.Text, c.Fallback, c.Step, c.KeepWidth)
                                   : DecNumberText(c.Text, c.Fallback, c.Step, c.KeepWidth);
    EXPECT_EQ(got, UnicodeString(c.Expected)) << std::string(c.Text, c.Text + 2);
  }
  std::int32_t value = -1;
  // The number is read from the text, else from the fallback; the call fails only when neither
  // parses, and value then gets 12 from "12".
  EXPECT_FALSE(TryGetNumber(u"x", u"y", value));
  EXPECT_TRUE(TryGetNumber(u"x", u"12", value));
  EXPECT_EQ(value, 12);
  // The value is kept modulo 10 to the width and zero-padded: 1000 at width 3 gives "000", -1
  // gives "999".
  EXPECT_EQ(WrapNumberText(7, 3), u"007");
  EXPECT_EQ(WrapNumberText(1000, 3), u"000");
  EXPECT_EQ(WrapNumberText(-1, 3), u"999");
}

// ----------------------------------------------------------------- painters

// The pixels of a DC area as text: '#' black, '.' white, 'r' red, 'b' blue,
// 'o' anything else.
std::string Area(const TTestDc& t, int left, int top, int width, int height) {
  // Each row ends in a newline, so a failed comparison prints both pictures as grids.
  std::string out;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const COLORREF c = t.Px(x, y);
      out += c == RGB(255, 255, 255) ? '.' : c == 0 ? '#' : c == RGB(255, 0, 0) ? 'r' : c == RGB(0, 0, 255) ? 'b' : 'o';
    }
    out += '\n';
  }
  return out;
}

TEST_F(EditorResourcesTest, ClassicCheckBoxDrawsItsGlyphCentredOnTheWindowColour) {
  // Look style 0 is the classic sunken box; the 14 x 13 DC starts white.
  ControlLook().LookStyle = 0;
  TTestDc t(14, 13);
  DrawCheckGlyph(t.Dc, TRect(0, 0, 14, 13), mcsChecked, clRed, 0);
  // The sunken frame takes two pixels on each side (the right edge moved in
  // by one first): the inside is 9 x 9 at (2, 2), the glyph 7 x 7 at (3, 3).
  EXPECT_EQ(Area(t, 2, 2, 9, 9),
            ".........\n"
            ".......#.\n"
            "......##.\n"
            ".#...###.\n"
            ".##.###..\n"
            ".#####...\n"
            "..###....\n"
            "...#.....\n"
            ".........\n");
  // With the right edge moved in by one, column 13 is never painted.
  EXPECT_EQ(t.Px(13, 6), RGB(255, 255, 255)) << "the column given up on the right stays untouched";
  EXPECT_EQ(t.Px(0, 0), ColorToRGB(clBtnShadow));
}

TEST_F(EditorResourcesTest, CheckGlyphsAreDrawnOnlyWhereTheyFit) {
  struct TCase {
    std::uint8_t Look;
    int Width, Height, Flags;
    TMultiCheckState State;
    bool GlyphExpected;
  };
  // In the classic look a 12 x 11 box leaves a 7 x 7 inside (12 - 1 - 4 by 11 - 4), room for the
  // 7-pixel glyph, while 11 wide leaves 6; the reject glyph is found by its red pixels on the
  // white box.
  const TCase cases[] = {
      {0, 12, 11, 0, mcsReject, true},
      {0, 11, 11, 0, mcsReject, false},  // inside 6 x 7
      {1, 10, 9, 0, mcsReject, true},    // flat: two 1-pixel frames
      {1, 9, 9, 0, mcsReject, false},
      {1, 7, 7, kButtonDisabled, mcsReject, true},  // no box
      {1, 7, 7, kButtonDisabled, mcsUnchecked, false},
  };
  for (const TCase& c : cases) {
    ControlLook().LookStyle = c.Look;
    TTestDc t(c.Width, c.Height);
    DrawCheckGlyph(t.Dc, TRect(0, 0, c.Width, c.Height), c.State, clWhite, c.Flags);
    int red = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) red += t.Px(x, y) == RGB(255, 0, 0);
    EXPECT_EQ(red > 0, c.GlyphExpected) << c.Width << "x" << c.Height << " look " << int(c.Look);
  }
}

TEST_F(EditorResourcesTest, FlatPressedCheckBoxIsFilledWithItsColour) {
  ControlLook().LookStyle = 1;
  TTestDc t(15, 15);
  // A pressed flat box is filled with the given colour instead of the window colour.
  DrawCheckGlyph(t.Dc, TRect(0, 0, 15, 15), mcsUnchecked, clBlue, kButtonPressed);
  // Right edge in by one, a 1-pixel edge, the inside (1, 1, 13, 14) filled.
  std::string blue;
  for (int i = 0; i < 13; ++i) blue += "bbbbbbbbbbbb\n";
  EXPECT_EQ(Area(t, 1, 1, 12, 13), blue);
  // The 1-pixel edge at the corner keeps its own colour, and column 14, given up on the right,
  // stays white.
  EXPECT_NE(t.Px(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(t.Px(14, 5), RGB(255, 255, 255));
}

TEST_F(EditorResourcesTest, EllipsisButtonDrawsThreeDotsInBothLooks) {
  for (std::uint8_t look : {0, 1}) {
    ControlLook().LookStyle = look;
    TTestDc t(17, 18);
    DrawEditButton(t.Dc, TRect(0, 0, 17, 18), nullptr, nullptr, ebkEllipsis, 0, -1);
    // Classic: the whole rectangle; flat: shrunk by the 1-pixel edge.
    const TRect r = look ? TRect(1, 1, 16, 17) : TRect(0, 0, 17, 18);
    // The dot size is a width over 8, at least 1: classic 17 / 8 = 2, flat 15 / 8 = 1; the centre
    // is (7, 8) in both looks, the dots at cx - 2d, cx and cx + 2d.
    const int d = std::max(1, int(r.Width()) / 8);
    const int cx = r.Left + r.Width() / 2 - 1, cy = r.Top + r.Height() / 2 - 1;
    for (int x : {cx - 2 * d, cx, cx + 2 * d}) {
      EXPECT_EQ(t.Px(x, cy), 0u) << "look " << int(look) << " dot at " << x;
      EXPECT_EQ(t.Px(x + d - 1, cy + d - 1), 0u);
    }
    // The pixel left of the middle dot and the one below it must be unpainted, so the dots are
    // separate squares of size d.
    EXPECT_NE(t.Px(cx - 1, cy), 0u) << "dots are apart";
    EXPECT_NE(t.Px(cx, cy + d), 0u);
  }
}

TEST_F(EditorResourcesTest, FlatUpDownHalvesShowTheirTrianglesOnTheShadedFace) {
  ControlLook().LookStyle = 1;
  TTestDc t(15, 20);
  TBrush brush;
  brush.SetColor(clLime);
  DrawEditButton(t.Dc, TRect(0, 0, 15, 10), &brush, nullptr, ebkUpHalf, 0, -1);
  DrawEditButton(t.Dc, TRect(0, 10, 15, 20), &brush, nullptr, ebkDownHalf, 0, -1);
  // The painter changes the brush while drawing and must put the caller's colour back.
  EXPECT_EQ(brush.Color(), clLime) << "the caller's brush gets its colour back";
  // Inside the edge: 13 x 8, the 11-pixel glyph at x 2, the up glyph at
  // y 1 + (8 - 6) / 2 - 1 = 1, the down glyph at 11 + (8 - 7) / 2 - 1 = 10.
  // The face behind the transparent glyphs reads as 'o'.
  EXPECT_EQ(Area(t, 2, 2, 11, 4),
            "ooooo#ooooo\n"
            "oooo###oooo\n"
            "ooo#####ooo\n"
            "oo#######oo\n");
  EXPECT_EQ(Area(t, 2, 11, 11, 4),
            "oo#######oo\n"
            "ooo#####ooo\n"
            "oooo###oooo\n"
            "ooooo#ooooo\n");
  // The upper half of the face is 30 % of the way from the window colour to
  // the button face, the lower half the button face.
  EXPECT_EQ(t.Px(1, 1), ColorToRGB(GetGradientShade(clWindow, clBtnFace, 30)));
  EXPECT_EQ(t.Px(1, 8), ColorToRGB(clBtnFace));
  // Without this check the two face colours above could be equal and the test would not tell the
  // halves apart.
  EXPECT_NE(ColorToRGB(GetGradientShade(clWindow, clBtnFace, 30)), ColorToRGB(clBtnFace));
}

TEST_F(EditorResourcesTest, CallerImagesAreCentredAndPressedMovesThemByOne) {
  ControlLook().LookStyle = 0;
  // A 4 x 4 all-red strip with an olive mask colour, so no pixel is masked out.
  TImageList images(nullptr, 4, 4);
  TBitmap strip(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) strip.Canvas()->SetPixel(x, y, clRed);
  images.AddMasked(&strip, clOlive);
  for (bool pressed : {false, true}) {
    TTestDc t(16, 16);
    DrawEditButton(t.Dc, TRect(0, 0, 16, 16), nullptr, &images, ebkImage, pressed ? kButtonPressed : 0, 0);
    // (16 - 4) / 2 = 6 across, 6 - 1 = 5 down; pressed one more each way.
    const int x = 6 + pressed, y = 5 + pressed;
    EXPECT_EQ(t.Px(x, y), RGB(255, 0, 0)) << pressed;
    EXPECT_EQ(t.Px(x + 3, y + 3), RGB(255, 0, 0));
    EXPECT_NE(t.Px(x - 1, y), RGB(255, 0, 0));
    EXPECT_NE(t.Px(x + 4, y + 3), RGB(255, 0, 0));
  }
}

// --------------------------------------------------------- shared objects

TEST_F(EditorResourcesTest, StartUpMakesTheGlyphListsFontsAndDither) {
  ASSERT_NE(CheckGlyphs(), nullptr);
  // 13 check glyphs 7 pixels wide, 13 roman month glyphs 9 x 6, and 4 button glyphs 10 high.
  EXPECT_EQ(CheckGlyphs()->Count(), 13);
  EXPECT_EQ(CheckGlyphs()->Width(), 7);
  EXPECT_EQ(RomanMonthGlyphs()->Count(), 13);
  EXPECT_EQ(RomanMonthGlyphs()->Width(), 9);
  EXPECT_EQ(RomanMonthGlyphs()->Height(), 6);
  EXPECT_EQ(ButtonGlyphs()->Count(), 4);
  EXPECT_EQ(ButtonGlyphs()->Height(), 10);

  // Both fonts are bold (weight 700) with character set 204, the Cyrillic set; heights are
  // negative, so they are character heights, not cell heights.
  for (auto [font, height] : {std::pair{SmallBoldFont(), -11}, std::pair{LargeBoldFont(), -16}}) {
    LOGFONTW lf;
    ASSERT_EQ(GetObjectW(font, sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, height);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfCharSet, 204);
  }
  LOGPEN pen;
  ASSERT_EQ(GetObjectW(BtnShadowPen(), sizeof(pen), &pen), int(sizeof(pen)));
  EXPECT_EQ(pen.lopnColor, ColorToRGB(clBtnShadow));
  EXPECT_EQ(BtnFaceColor(), ColorToRGB(clBtnFace));

  TCanvas* dither = DitherBitmap()->Canvas();
  // The dither is a checkerboard: highlight where x + y is even, button face where it is odd.
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {7, 3}, {6, 0}})
    EXPECT_EQ(ColorToRGB(dither->Pixel(x, y)), ColorToRGB(clBtnHighlight)) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {7, 0}, {2, 5}})
    EXPECT_EQ(ColorToRGB(dither->Pixel(x, y)), ColorToRGB(clBtnFace)) << x << "," << y;

  // The checker exists from start-up, but its dictionaries load only with the first word checked.
  ASSERT_NE(SpellChecker(), nullptr);
  EXPECT_EQ(SpellChecker()->Dictionaries().Count(), 0) << "dictionaries wait for the first word";
  EXPECT_EQ(MisspelledWords()->Count(), 0);
  EXPECT_FALSE(SpellCheckActive());
}

TEST_F(EditorResourcesTest, ExitFreesEverythingAndAStartAfterwardsWorksAgain) {
  const HFONT font = SmallBoldFont();
  // TearDown calls DoneEditorResources again after the restart below, so the pair must survive
  // being run twice in one test.
  DoneEditorResources();
  EXPECT_EQ(ColorList(), nullptr);
  EXPECT_EQ(CheckGlyphs(), nullptr);
  LOGFONTW lf;
  // The font handle kept from before exit no longer names a font, so the fonts are destroyed, not
  // only forgotten.
  EXPECT_EQ(GetObjectW(font, sizeof(lf), &lf), 0) << "the font handle is gone";
  // Painters after exit draw the box and leave the glyph out.
  TTestDc t(12, 12);
  ControlLook().LookStyle = 0;
  // Painting with no glyph list must not fail; the box is drawn and the glyph left out.
  DrawCheckGlyph(t.Dc, TRect(0, 0, 12, 12), mcsChecked, clWhite, 0);
  InitEditorResources();
  EXPECT_EQ(CheckGlyphs()->Count(), 13);
}

TEST_F(EditorResourcesTest, GradientShadeRunsFromTheFirstColourToTheSecond) {
  const COLORREF first = static_cast<COLORREF>(GetGradientShade(clRed, clBlue, 0));
  EXPECT_GE(GetRValue(first), 250);
  EXPECT_LE(GetBValue(first), 4);
  const COLORREF last = static_cast<COLORREF>(GetGradientShade(clRed, clBlue, 99));
  EXPECT_LE(GetRValue(last), 4);
  EXPECT_GE(GetBValue(last), 250);
  const COLORREF middle = static_cast<COLORREF>(GetGradientShade(clRed, clBlue, 50));
  EXPECT_NEAR(GetRValue(middle), 127, 4);
  EXPECT_NEAR(GetBValue(middle), 128, 4);
  // Shades 0 to 99 read along a gradient bitmap; 100 and -1 fall off it and give the second colour
  // exactly.
  EXPECT_EQ(GetGradientShade(clRed, clBlue, 100), clBlue) << "a pixel off the bitmap gives the second colour";
  EXPECT_EQ(GetGradientShade(clRed, clBlue, -1), clBlue);
  EXPECT_EQ(static_cast<COLORREF>(HighlightShade()),
            static_cast<COLORREF>(GetGradientShade(clWindow, clHighlight, 15)));
  // When the menu colour equals the window colour, the menu face falls back to the button face.
  EXPECT_EQ(MenuFaceColor(), ColorToRGB(clMenu) == ColorToRGB(clWindow) ? clBtnFace : clMenu);
}

// ------------------------------------------------------------ the queue

TEST_F(EditorResourcesTest, PendingCharacterIsDroppedAndAQuitIsNeverLost) {
  TForm form(nullptr);
  const HWND wnd = form.Handle();
  PostMessageW(wnd, WM_CHAR, 'a', 0);
  PostMessageW(wnd, WM_CHAR, 'b', 0);
  // Only the first pending character is removed: 'a' goes, 'b' stays.
  RemovePendingMessage(wnd, WM_CHAR);
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, wnd, WM_CHAR, WM_CHAR, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM('b')) << "only one character goes";
  EXPECT_FALSE(PeekMessageW(&m, wnd, WM_CHAR, WM_CHAR, PM_NOREMOVE));

  PostQuitMessage(7);
  // Removing a character while a quit is posted must leave WM_QUIT, with its exit code 7, in the
  // queue.
  RemovePendingMessage(wnd, WM_CHAR);
  ASSERT_TRUE(PeekMessageW(&m, HWND(), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, WPARAM(7));
}

}  // namespace
}  // namespace tabrix
