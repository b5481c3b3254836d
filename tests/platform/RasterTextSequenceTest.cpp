// Texts drawn one after another on a 32-bit bitmap go through one cairo
// context kept over its pixels, which carries the clip, font and colour of
// the last text to the next. Each text drawn on pixels of its own (a new
// bitmap, copied from and back to a second one) starts a new context. The
// same texts must leave the same pixels both ways, whatever changes from
// one text to the next. A 24-bit bitmap, drawn through a context of its own
// for each text and clipped by regions, must show them too (top-down only:
// a bottom-up 32-bit bitmap is drawn through a flipped matrix, under which
// cairo hints glyphs otherwise).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GdiTestDc.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

struct TTextStep {
  std::u16string Face;
  int Height;  // lfHeight
  LONG Weight;
  bool Italic;
  BYTE Quality;
  int Escapement;  // tenths of a degree
  COLORREF Color;
  // ETO_CLIPPED to this rectangle when it is not empty.
  RECT Clip;
  // The DC's clip region, when not empty.
  RECT Region;
  // The mapping's scale (MM_ANISOTROPIC), 1 for device units.
  double Scale;
  bool Opaque;  // OPAQUE background mode
  bool Underline;
  int X, Y;
  std::u16string Text;
};

struct TSequenceCase {
  const char* Name;
  std::vector<TTextStep> Steps;
};

std::ostream& operator<<(std::ostream& os, const TSequenceCase& c) { return os << c.Name; }

const std::u16string kArial = u"Arial";
const std::u16string kTimes = u"Times New Roman";
const std::u16string kCourier = u"Courier New";
constexpr RECT kNoClip{0, 0, 0, 0};

TTextStep Plain(int x, int y, const std::u16string& text) {
  return TTextStep{kArial, -13, FW_NORMAL, false, DEFAULT_QUALITY, 0, RGB(0, 0, 0), kNoClip, kNoClip, 1, false,
                   false,  x,   y,         text};
}

TTextStep Coloured(int x, int y, COLORREF color, const std::u16string& text) {
  TTextStep s = Plain(x, y, text);
  s.Color = color;
  return s;
}

TTextStep Clipped(int x, int y, const RECT& clip, const std::u16string& text) {
  TTextStep s = Plain(x, y, text);
  s.Clip = clip;
  return s;
}

TTextStep InFont(int x, int y, const std::u16string& face, int height, LONG weight, bool italic,
                 const std::u16string& text) {
  TTextStep s = Plain(x, y, text);
  s.Face = face, s.Height = height, s.Weight = weight, s.Italic = italic;
  return s;
}

// Draws `s` with a font of its own, leaving the DC's mapping and clip as
// they were.
void Draw(HDC dc, const TTextStep& s) {
  LOGFONTW lf{};
  lf.lfHeight = s.Height;
  lf.lfWeight = s.Weight;
  lf.lfItalic = s.Italic ? 1 : 0;
  lf.lfUnderline = s.Underline ? 1 : 0;
  lf.lfQuality = s.Quality;
  lf.lfEscapement = lf.lfOrientation = s.Escapement;
  std::copy(s.Face.begin(), s.Face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, s.Color);
  SetBkColor(dc, RGB(255, 255, 0));
  SetBkMode(dc, s.Opaque ? OPAQUE : TRANSPARENT);
  if (s.Scale != 1) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    const int view = static_cast<int>(std::lround(1000 * s.Scale));
    SetViewportExtEx(dc, view, view, nullptr);
  }
  if (!IsRectEmptyStrict(s.Region)) IntersectClipRect(dc, s.Region.left, s.Region.top, s.Region.right, s.Region.bottom);
  const bool clip = !IsRectEmptyStrict(s.Clip);
  ExtTextOutW(dc, s.X, s.Y, clip ? ETO_CLIPPED : 0, clip ? &s.Clip : nullptr, s.Text.data(),
              static_cast<UINT>(s.Text.size()), nullptr);
  SetMapMode(dc, MM_TEXT);
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
}

class RasterTextSequence : public testing::TestWithParam<TSequenceCase> {};

TEST_P(RasterTextSequence, KeptContextDrawsAsAFreshOne) {
  constexpr int kWidth = 240, kHeight = 120;
  for (const bool topDown : {true, false}) {
    TTestDc kept(kWidth, kHeight, topDown);
    for (const TTextStep& s : GetParam().Steps) Draw(kept.Dc, s);
    // Every step's bitmap stays until the end, so that none has pixels
    // where an earlier one had them.
    TTestDc fresh(kWidth, kHeight, topDown);
    std::vector<std::unique_ptr<TTestDc>> own;
    for (const TTextStep& s : GetParam().Steps) {
      own.push_back(std::make_unique<TTestDc>(kWidth, kHeight, topDown));
      BitBlt(own.back()->Dc, 0, 0, kWidth, kHeight, fresh.Dc, 0, 0, SRCCOPY);
      Draw(own.back()->Dc, s);
      BitBlt(fresh.Dc, 0, 0, kWidth, kHeight, own.back()->Dc, 0, 0, SRCCOPY);
    }
    TTestDc other(kWidth, kHeight, topDown, 24);
    for (const TTextStep& s : GetParam().Steps) Draw(other.Dc, s);
    int differing = 0, otherDiffering = 0, firstX = -1, firstY = -1, otherX = -1, otherY = -1, inked = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF k = kept.Px(x, y);
        if (k != RGB(255, 255, 255)) ++inked;
        if (k != fresh.Px(x, y) && differing++ == 0) firstX = x, firstY = y;
        if (topDown && k != other.Px(x, y) && otherDiffering++ == 0) otherX = x, otherY = y;
      }
    }
    const char* order = topDown ? "top-down" : "bottom-up";
    EXPECT_GT(inked, 0) << "nothing was drawn";
    EXPECT_EQ(differing, 0) << order << ", each text on its own pixels: first at " << firstX << "," << firstY;
    EXPECT_EQ(otherDiffering, 0) << order << ", 24-bit: first at " << otherX << "," << otherY;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RasterTextSequence,
    testing::Values(
        TSequenceCase{"Colours",
                      {Coloured(4, 4, RGB(200, 0, 0), u"Red text"), Coloured(4, 24, RGB(0, 0, 200), u"Blue text"),
                       Coloured(4, 44, RGB(200, 0, 0), u"Red again"), Coloured(4, 64, RGB(0, 120, 0), u"Green")}},
        TSequenceCase{"Fonts",
                      {InFont(4, 4, kArial, -13, FW_NORMAL, false, u"Arial 13"),
                       InFont(4, 22, kTimes, -24, FW_BOLD, false, u"Times bold 24"),
                       InFont(4, 52, kCourier, -11, FW_NORMAL, true, u"Courier italic"),
                       InFont(4, 70, kArial, -13, FW_NORMAL, false, u"Arial again"),
                       InFont(4, 88, kArial, -13, FW_BLACK, true, u"Arial black italic")}},
        TSequenceCase{"Clips",
                      {Clipped(4, 4, RECT{10, 6, 60, 12}, u"Cut at top and bottom"),
                       Clipped(4, 24, RECT{0, 0, 240, 120}, u"Whole bitmap"), Plain(4, 44, u"No clip at all"),
                       Clipped(4, 64, RECT{30, 60, 90, 80}, u"Cut at the sides"),
                       Clipped(4, 84, RECT{30, 84, 30, 100}, u"Empty rectangle"),
                       Clipped(4, 104, RECT{-50, 100, 20, 300}, u"Partly off the bitmap"),
                       [] {
                         // Beside the DC's clip, not inside it.
                         TTextStep s = Clipped(60, 30, RECT{150, 20, 200, 50}, u"Beside the region's clip");
                         s.Region = RECT{40, 20, 120, 50};
                         return s;
                       }(),
                       [] {
                         TTextStep s = Clipped(60, 30, RECT{100, 20, 200, 50}, u"Overlapping the region's clip");
                         s.Region = RECT{40, 20, 120, 50};
                         return s;
                       }()}},
        TSequenceCase{"Turned",
                      {[] {
                         TTextStep s = Plain(40, 110, u"Turned up");
                         s.Escapement = 450;
                         return s;
                       }(),
                       Plain(120, 10, u"Level"),
                       [] {
                         TTextStep s = Plain(200, 20, u"Down");
                         s.Escapement = -900;
                         s.Quality = NONANTIALIASED_QUALITY;
                         return s;
                       }(),
                       Plain(120, 40, u"Level again")}},
        TSequenceCase{"BetweenPixelsThenWhole",
                      {[] {
                         TTextStep s = Plain(4, 4, u"Scaled between pixels");
                         s.Scale = 1.036;
                         return s;
                       }(),
                       Plain(4, 30, u"Whole pixels"),
                       [] {
                         TTextStep s = Clipped(4, 50, RECT{4, 52, 80, 62}, u"Scaled, cut");
                         s.Scale = 1.076;
                         return s;
                       }(),
                       Plain(4, 80, u"Whole again")}},
        TSequenceCase{"BackgroundsUnderlinesAndAliased",
                      {[] {
                         TTextStep s = Clipped(4, 4, RECT{8, 4, 70, 14}, u"Opaque, cut");
                         s.Opaque = true;
                         return s;
                       }(),
                       [] {
                         TTextStep s = Plain(4, 24, u"Underlined");
                         s.Underline = true;
                         s.Clip = RECT{0, 24, 50, 60};
                         return s;
                       }(),
                       [] {
                         TTextStep s = Plain(4, 44, u"Aliased");
                         s.Quality = NONANTIALIASED_QUALITY;
                         s.Clip = RECT{6, 46, 40, 56};
                         return s;
                       }(),
                       Plain(4, 64, u"Plain after")}}));

// A text placed by its alignment, with advances of its own (and offsets
// down, under ETO_PDY) when given.
struct TPlacedText {
  UINT Align;
  int X, Y;
  std::u16string Text;
  std::vector<INT> Dx;
  bool Pdy;
};

void DrawPlaced(HDC dc, const TPlacedText& t) {
  LOGFONTW lf{};
  lf.lfHeight = -15;
  std::copy(kArial.begin(), kArial.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, t.Align);
  ExtTextOutW(dc, t.X, t.Y, t.Pdy ? ETO_PDY : 0, nullptr, t.Text.data(), static_cast<UINT>(t.Text.size()),
              t.Dx.empty() ? nullptr : t.Dx.data());
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SelectObject(dc, old);
  DeleteObject(font);
}

// A text shows the same pixels whatever text was drawn before it on the
// same thread, on any bitmap: what a text is placed with is kept from one
// text to the next, and nothing of the one before may stay in it.
TEST(RasterTextAfterAnother, ShowsWhatItShowsAfterAPlainText) {
  constexpr int kWidth = 240, kHeight = 80;
  const TPlacedText plain{TA_LEFT | TA_TOP, 4, 4, u"Plain", {}, false};
  struct TCase {
    const char* name;
    TPlacedText before, text;
  } cases[] = {
      {"right and bottom aligned, then left and top",
       {TA_RIGHT | TA_BOTTOM, 230, 70, u"A longer text aligned right", {}, false},
       {TA_LEFT | TA_TOP, 10, 10, u"Short", {}, false}},
      {"centred on its baseline, then left on its baseline",
       {TA_CENTER | TA_BASELINE, 120, 40, u"Centred text", {}, false},
       {TA_LEFT | TA_BASELINE, 10, 40, u"Left", {}, false}},
      {"stepping down under ETO_PDY, then level",
       {TA_LEFT | TA_TOP, 10, 10, u"Steps", {9, 4, 9, 4, 9, 4, 9, 4, 9, 4}, true},
       {TA_LEFT | TA_TOP, 10, 40, u"Level text", {}, false}},
      {"with advances of its own, then with the font's",
       {TA_LEFT | TA_TOP, 10, 10, u"Wide", {20, 20, 20, 20}, false},
       {TA_LEFT | TA_TOP, 10, 40, u"Wide again", {}, false}},
      {"a character from another face, then the font's own",
       {TA_LEFT | TA_TOP, 10, 10, u"Mixed \u65E5\u672C", {}, false},
       {TA_LEFT | TA_TOP, 10, 40, u"Own face", {}, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDc elsewhere(kWidth, kHeight);
    TTestDc reference(kWidth, kHeight);
    DrawPlaced(elsewhere.Dc, plain);
    DrawPlaced(reference.Dc, c.text);
    TTestDc after(kWidth, kHeight);
    DrawPlaced(elsewhere.Dc, c.before);
    DrawPlaced(after.Dc, c.text);
    int differing = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        differing += after.Px(x, y) != reference.Px(x, y);
        inked += reference.Px(x, y) != RGB(255, 255, 255);
      }
    }
    EXPECT_GT(inked, 0) << reference.Picture();
    EXPECT_EQ(differing, 0) << after.Picture() << "\nafter a plain text:\n" << reference.Picture();
  }
}

}  // namespace
}  // namespace tabrix
