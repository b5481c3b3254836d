// Glyphs cut by an edge. Aliased glyphs that reach past the edges of the
// surface: only the part that falls on the surface is walked (a glyph far
// larger than the surface, from a damaged metafile's font size, costs only
// the pixels it can show), and that part is drawn exactly as a larger
// surface shows it. Grey glyphs cut by a clip region show inside it the
// pixels an uncut text shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GdiTestDc.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

HFONT AliasedArial(LONG height, BYTE quality = NONANTIALIASED_QUALITY) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfQuality = quality;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

// `text` drawn at (x, y) with an aliased Arial of `height` on `t`.
void Draw(TTestDc& t, LONG height, int x, int y, const std::u16string& text, BYTE quality = NONANTIALIASED_QUALITY) {
  const HFONT font = AliasedArial(height, quality);
  const HGDIOBJ old = SelectObject(t.Dc, font);
  SetBkMode(t.Dc, TRANSPARENT);
  TextOutW(t.Dc, x, y, text.data(), static_cast<int>(text.size()));
  SelectObject(t.Dc, old);
  DeleteObject(font);
}

TEST(AliasedGlyphClip, TheVisiblePartIsWhatALargerSurfaceShows) {
  // A 24 x 24 window onto a reference surface, placed so that the glyphs
  // cross each edge of the window, a corner, or cover it whole.
  struct Case {
    const char* name;
    LONG height;
    int left, top;  // the window's corner on the reference surface
  };
  const Case cases[] = {
      {"left edge", -40, 30, 10},  {"right edge", -40, 10, 10}, {"top edge", -40, 15, 25},
      {"bottom edge", -40, 15, 5}, {"corner", -40, 28, 30},     {"inside a large glyph", -400, 60, 120},
  };
  const std::u16string text = u"ЖW";
  constexpr int kWindow = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDc reference(-c.height * 2 + 40, -c.height + 40);
    Draw(reference, c.height, 20, 10, text);
    TTestDc window(kWindow, kWindow);
    Draw(window, c.height, 20 - c.left, 10 - c.top, text);
    int inked = 0, differ = 0;
    for (int y = 0; y < kWindow; ++y) {
      for (int x = 0; x < kWindow; ++x) {
        if (window.Px(x, y) != reference.Px(c.left + x, c.top + y)) ++differ;
        if (window.Px(x, y) != RGB(255, 255, 255)) ++inked;
      }
    }
    EXPECT_EQ(differ, 0) << window.Picture();
    // Each window shows some of the text and some of the paper.
    EXPECT_GT(inked, 0) << window.Picture();
    EXPECT_LT(inked, kWindow * kWindow) << window.Picture();
  }
}

// A cell's text cut by the band a scroll repaints, or by the window's edge:
// the rows inside the clip are the rows the whole text shows. The breve of
// a lower-case й stands a row above what the face's unhinted outline says.
TEST(GreyGlyphClip, TextCutByAClipShowsInsideItWhatTheWholeTextShows) {
  constexpr int kWidth = 180, kHeight = 30, kX = 3, kY = 6;
  for (const std::u16string text : {u"ий", u"ООО «Северный ветер»", u"ёлка, Ёж"}) {
    for (LONG height = -11; height >= -16; --height) {
      TTestDc whole(kWidth, kHeight);
      Draw(whole, height, kX, kY, text, ANTIALIASED_QUALITY);
      for (int cut = kY + 1; cut < kY - height; ++cut) {
        for (const bool keepTop : {true, false}) {
          TTestDc part(kWidth, kHeight);
          const HRGN clip = keepTop ? CreateRectRgn(0, 0, kWidth, cut) : CreateRectRgn(0, cut, kWidth, kHeight);
          SelectClipRgn(part.Dc, clip);
          DeleteObject(clip);
          Draw(part, height, kX, kY, text, ANTIALIASED_QUALITY);
          int differ = 0;
          for (int y = keepTop ? 0 : cut; y < (keepTop ? cut : kHeight); ++y)
            for (int x = 0; x < kWidth; ++x) differ += part.Px(x, y) != whole.Px(x, y);
          EXPECT_EQ(differ, 0) << "height " << height << (keepTop ? ", kept above " : ", kept below ") << cut << "\n"
                               << part.Picture() << "\nwhole:\n"
                               << whole.Picture();
        }
      }
    }
  }
}

// Cut texts one after another, of other sizes, colours and places (some
// past the surface's edges), on bitmaps of both row orders: each shows
// inside its clip what it shows drawn whole, whatever the one before it
// was. A cut text is drawn whole on pixels kept from one text to the next.
TEST(GreyGlyphClip, CutTextsInTurnEachShowWhatTheyShowWhole) {
  constexpr int kWidth = 120, kHeight = 40;
  struct Case {
    LONG height;
    int x, y;
    COLORREF color;
    RECT clip;
  };
  const Case cases[] = {
      {-16, 4, 8, RGB(0, 0, 0), {0, 0, kWidth, 14}},
      {-11, 30, 20, RGB(200, 0, 0), {0, 24, kWidth, kHeight}},
      {-40, -12, -10, RGB(0, 0, 160), {0, 0, 60, 12}},
      {-13, 90, 26, RGB(0, 120, 0), {0, 30, kWidth, kHeight}},
      {-14, 10, 2, RGB(0, 0, 0), {20, 0, 70, 9}},
      {-60, 50, 5, RGB(90, 90, 90), {0, 20, kWidth, kHeight}},
      {-12, 2, kHeight - 10, RGB(0, 0, 0), {0, 0, kWidth, kHeight - 4}},
  };
  for (const bool topDown : {true, false}) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(testing::Message() << (topDown ? "top-down" : "bottom-up") << " case " << i);
      auto draw = [&](TTestDc& t) {
        SetTextColor(t.Dc, c.color);
        Draw(t, c.height, c.x, c.y, u"Йй ёЁ Wg", ANTIALIASED_QUALITY);
      };
      TTestDc whole(kWidth, kHeight, topDown);
      draw(whole);
      TTestDc part(kWidth, kHeight, topDown);
      const HRGN clip = CreateRectRgn(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      SelectClipRgn(part.Dc, clip);
      DeleteObject(clip);
      draw(part);
      int differ = 0, inked = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
          const COLORREF want = inside ? whole.Px(x, y) : RGB(255, 255, 255);
          differ += part.Px(x, y) != want;
          inked += part.Px(x, y) != RGB(255, 255, 255);
        }
      }
      EXPECT_EQ(differ, 0) << part.Picture() << "\nwhole:\n" << whole.Picture();
      EXPECT_GT(inked, 0) << part.Picture();
    }
  }
}

// A cut text whose clip is made of pieces apart from one another (a band
// above and one below, a piece left and one right, a corner and a piece
// far from the text): each piece shows what the whole text shows there,
// the pieces reaching into the text's box from each side together.
TEST(GreyGlyphClip, TextCutByAClipOfSeveralPiecesShowsInEachWhatTheWholeTextShows) {
  constexpr int kWidth = 120, kHeight = 40, kX = 6, kY = 8;
  const std::vector<std::vector<RECT>> clips = {
      {{0, 0, kWidth, 12}, {0, 18, kWidth, kHeight}},
      {{0, 0, 30, kHeight}, {60, 0, kWidth, kHeight}},
      {{0, 0, 20, 13}, {80, 20, kWidth, kHeight}},
      {{40, 10, 50, 16}, {100, 0, kWidth, 4}},
  };
  for (const bool topDown : {true, false}) {
    TTestDc whole(kWidth, kHeight, topDown);
    Draw(whole, -18, kX, kY, u"Йй ёЁ Wg Йй", ANTIALIASED_QUALITY);
    for (std::size_t i = 0; i < clips.size(); ++i) {
      SCOPED_TRACE(testing::Message() << (topDown ? "top-down" : "bottom-up") << " clip " << i);
      TTestDc part(kWidth, kHeight, topDown);
      const HRGN clip = CreateRectRgn(0, 0, 0, 0);
      for (const RECT& r : clips[i]) {
        const HRGN piece = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(clip, clip, piece, RGN_OR);
        DeleteObject(piece);
      }
      SelectClipRgn(part.Dc, clip);
      DeleteObject(clip);
      Draw(part, -18, kX, kY, u"Йй ёЁ Wg Йй", ANTIALIASED_QUALITY);
      int differ = 0, inked = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const bool inside = std::any_of(clips[i].begin(), clips[i].end(), [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          const COLORREF want = inside ? whole.Px(x, y) : RGB(255, 255, 255);
          differ += part.Px(x, y) != want;
          inked += part.Px(x, y) != RGB(255, 255, 255);
        }
      }
      EXPECT_EQ(differ, 0) << part.Picture() << "\nwhole:\n" << whole.Picture();
      EXPECT_GT(inked, 0) << part.Picture();
    }
  }
}

// Texts in turn on one bitmap, each with a clip of its own: some inside
// it, drawn through the clip, and some cut by it, drawn whole on a copy of
// their pixels. Each shows inside its clip what it shows drawn whole and
// nothing outside it: a cut text keeps the breve hinted a row above its
// outline's box even where its clip reaches only part of that box, and a
// text inside its clip after a cut one is clipped to its own clip, not to
// one an earlier text had.
TEST(GreyGlyphClip, TextsInTurnOnOneBitmapEachShowInsideTheirClipWhatTheyShowWhole) {
  constexpr int kWidth = 160, kHeight = 40;
  struct Case {
    RECT clip;
    int x, y;
    const char* road;
  };
  const Case cases[] = {
      {{0, 0, 60, kHeight}, 4, 8, "inside a clip on the left"},
      {{0, 0, kWidth, 24}, 70, 14, "cut by the same band's bottom"},
      {{0, 0, kWidth, 24}, 100, 4, "inside that band, right of the first clip"},
      {{0, 0, 60, kHeight}, 4, 20, "inside the first clip again"},
      {{0, 12, kWidth, kHeight}, 90, 4, "cut by a band's top"},
      {{0, 0, 60, kHeight}, 30, 16, "inside the first clip, after a cut text"},
      {{80, 0, kWidth, kHeight}, 100, 16, "inside a clip on the right"},
  };
  for (const bool topDown : {true, false}) {
    TTestDc t(kWidth, kHeight, topDown);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (topDown ? "top-down, " : "bottom-up, ") << c.road);
      TTestDc whole(kWidth, kHeight, topDown);
      Draw(whole, -14, c.x, c.y, u"Йй Wg", ANTIALIASED_QUALITY);
      SelectClipRgn(t.Dc, nullptr);
      const RECT all{0, 0, kWidth, kHeight};
      FillRect(t.Dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
      const HRGN clip = CreateRectRgn(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      SelectClipRgn(t.Dc, clip);
      DeleteObject(clip);
      Draw(t, -14, c.x, c.y, u"Йй Wg", ANTIALIASED_QUALITY);
      int differ = 0, inked = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
          differ += t.Px(x, y) != (inside ? whole.Px(x, y) : RGB(255, 255, 255));
          inked += t.Px(x, y) != RGB(255, 255, 255);
        }
      }
      EXPECT_EQ(differ, 0) << t.Picture() << "\nwhole:\n" << whole.Picture();
      EXPECT_GT(inked, 0) << t.Picture();
    }
  }
}

}  // namespace
}  // namespace tabrix
