// Fonts and metrics. The expected advances and metrics below were derived
// from the font files themselves (hmtx, head.unitsPerEm, OS/2 usWinAscent and
// usWinDescent, read with a separate script), by the rule
//   pixels = round_half_up(font_units * ppem / unitsPerEm),
// not from the code under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Test names from face names and numbers: letters and digits only.
std::string NamePart(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c; ++c) {
    if ((*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9')) {
      out += static_cast<char>(*c);
    }
  }
  return out;
}

// A screen-compatible DC with one font selected; everything is released at
// the end of the test.
class TFontDc {
 public:
  TFontDc(const char16_t* face, int height, LONG weight = FW_NORMAL, LONG width = 0) {
    Dc = CreateCompatibleDC(HDC());
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    Font = CreateFontIndirectW(&lf);
    Old = SelectObject(Dc, Font);
  }
  ~TFontDc() {
    SelectObject(Dc, Old);
    DeleteObject(Font);
    DeleteDC(Dc);
  }
  HDC Dc;
  HFONT Font;
  HGDIOBJ Old;
};

struct TAdvanceCase {
  const char16_t* face;
  int ppem;
  char16_t ch;
  int expected;
};

class FontAdvances : public ::testing::TestWithParam<TAdvanceCase> {};

TEST_P(FontAdvances, WholePixelAdvanceFollowsTheLinearRule) {
  const TAdvanceCase& c = GetParam();
  TFontDc f(c.face, -c.ppem);
  INT width = -1;
  ASSERT_TRUE(GetCharWidth32W(f.Dc, c.ch, c.ch, &width));
  EXPECT_EQ(width, c.expected);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(f.Dc, &c.ch, 1, &size));
  EXPECT_EQ(size.cx, c.expected);
}

// unitsPerEm 2048 for all three faces. Sans: a 1139, W 1933, space 569,
// Ж 1891, я 1109. Serif: a 909, W 1933, 1 1024, Ж 1835. Mono: 1229 for all.
INSTANTIATE_TEST_SUITE_P(
    Liberation, FontAdvances,
    ::testing::Values(TAdvanceCase{u"Liberation Sans", 11, u'a', 6}, TAdvanceCase{u"Liberation Sans", 13, u'a', 7},
                      TAdvanceCase{u"Liberation Sans", 16, u'a', 9}, TAdvanceCase{u"Liberation Sans", 27, u'a', 15},
                      TAdvanceCase{u"Liberation Sans", 13, u'W', 12}, TAdvanceCase{u"Liberation Sans", 20, u'W', 19},
                      TAdvanceCase{u"Liberation Sans", 13, u' ', 4}, TAdvanceCase{u"Liberation Sans", 16, u' ', 4},
                      TAdvanceCase{u"Liberation Sans", 20, u'Ж', 18}, TAdvanceCase{u"Liberation Sans", 16, u'я', 9},
                      TAdvanceCase{u"Liberation Serif", 11, u'a', 5}, TAdvanceCase{u"Liberation Serif", 16, u'a', 7},
                      TAdvanceCase{u"Liberation Serif", 27, u'W', 25}, TAdvanceCase{u"Liberation Serif", 16, u'1', 8},
                      TAdvanceCase{u"Liberation Serif", 16, u'Ж', 14}, TAdvanceCase{u"Liberation Mono", 11, u'a', 7},
                      TAdvanceCase{u"Liberation Mono", 13, u'W', 8}, TAdvanceCase{u"Liberation Mono", 20, u'.', 12},
                      TAdvanceCase{u"Liberation Mono", 27, u'я', 16}),
    [](const ::testing::TestParamInfo<TAdvanceCase>& info) {
      return NamePart(info.param.face) + "_" + std::to_string(info.param.ppem) + "_U" +
             std::to_string(static_cast<unsigned>(info.param.ch));
    });

struct TMetricsCase {
  const char16_t* face;
  int height;  // lfHeight
  int ascent;
  int descent;
  int internalLeading;
  int aveChar;
};

class FontMetrics : public ::testing::TestWithParam<TMetricsCase> {};

TEST_P(FontMetrics, CellFromWindowsAscentAndDescent) {
  const TMetricsCase& c = GetParam();
  TFontDc f(c.face, c.height);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(f.Dc, &tm));
  EXPECT_EQ(tm.tmAscent, c.ascent);
  EXPECT_EQ(tm.tmDescent, c.descent);
  EXPECT_EQ(tm.tmHeight, c.ascent + c.descent);
  EXPECT_EQ(tm.tmInternalLeading, c.internalLeading);
  EXPECT_EQ(tm.tmAveCharWidth, c.aveChar);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
}

// Sans/Serif: win 1854/434 and 1825/443, avg 1187 and 1124; Mono 1705/615, avg 1229.
// A positive height asks for the cell: 16 -> ppem round(16 * 2048 / 2288) = 14.
INSTANTIATE_TEST_SUITE_P(Liberation, FontMetrics,
                         ::testing::Values(TMetricsCase{u"Liberation Sans", -13, 12, 3, 2, 8},
                                           TMetricsCase{u"Liberation Sans", -16, 14, 3, 1, 9},
                                           TMetricsCase{u"Liberation Sans", -27, 24, 6, 3, 16},
                                           TMetricsCase{u"Liberation Serif", -11, 10, 2, 1, 6},
                                           TMetricsCase{u"Liberation Serif", -20, 18, 4, 2, 11},
                                           TMetricsCase{u"Liberation Mono", -13, 11, 4, 2, 8},
                                           TMetricsCase{u"Liberation Mono", -20, 17, 6, 3, 12},
                                           TMetricsCase{u"Liberation Sans", 16, 13, 3, 2, 8}),
                         [](const ::testing::TestParamInfo<TMetricsCase>& info) {
                           const int h = info.param.height;
                           return NamePart(info.param.face) + (h < 0 ? "_em" : "_cell") +
                                  std::to_string(h < 0 ? -h : h);
                         });

TEST(FontMetrics, BoldPicksTheBoldFace) {
  // Liberation Sans Bold: я 1195 units (regular 1109): 16 and 15 pixels at 27.
  TFontDc bold(u"Arial", -27, FW_BOLD);
  TFontDc regular(u"Arial", -27, FW_NORMAL);
  INT b = 0, r = 0;
  GetCharWidth32W(bold.Dc, u'я', u'я', &b);
  GetCharWidth32W(regular.Dc, u'я', u'я', &r);
  EXPECT_EQ(b, 16);
  EXPECT_EQ(r, 15);
  TEXTMETRICW tm{};
  GetTextMetricsW(bold.Dc, &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(FontMetrics, MonoIsFixedPitchAndSansIsNot) {
  TFontDc mono(u"Courier New", -13);
  TFontDc sans(u"Arial", -13);
  TEXTMETRICW m{}, s{};
  GetTextMetricsW(mono.Dc, &m);
  GetTextMetricsW(sans.Dc, &s);
  // The platform's inverted bit: set means variable pitch.
  EXPECT_FALSE(m.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_TRUE(s.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(m.tmPitchAndFamily & 0xF0, FF_MODERN);
  EXPECT_EQ(s.tmPitchAndFamily & 0xF0, FF_SWISS);
}

// A font made with a width (lfWidth) takes it against its face's average
// width: for the stand-in of a Windows face the average that face declares,
// which the older OS/2 definition (lowercase letters and space, weighted)
// gives from the stand-in's advances: Arial 904, Times New Roman 821,
// Courier New 1229 of 2048 units. A width equal to that average changes no
// advance. A face asked for by its own name keeps its declared average
// (Liberation Sans 1187). Advances: Sans a 1139, Serif a 909, Mono 1229.
TEST(FontWidth, IsTakenAgainstTheAverageOfTheFaceAskedFor) {
  struct Case {
    const char16_t* face;
    int height, width;
    int ppemX;    // round(width * 2048 / average)
    int advance;  // of 'a' at ppemX
  };
  const Case cases[] = {
      {u"Arial", -199, 88, 199, 111},           // Arial's own average: as without a width
      {u"Arial", -198, 75, 170, 95},            // a chart's condensed labels
      {u"Times New Roman", -200, 80, 200, 89},  // 80 = 821 * 200 / 2048
      {u"Courier New", -100, 60, 100, 60},      // the stand-in declares the same
      {u"Liberation Sans", -199, 88, 152, 85},  // named as installed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NamePart(c.face) + " " + std::to_string(c.height) + " " + std::to_string(c.width));
    TFontDc f(c.face, c.height, FW_NORMAL, c.width);
    INT a = 0;
    ASSERT_TRUE(GetCharWidth32W(f.Dc, u'a', u'a', &a));
    EXPECT_EQ(a, c.advance);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(f.Dc, &tm));
    // The average width at ppemX is the width asked for, within its rounding.
    EXPECT_NEAR(tm.tmAveCharWidth, c.width, 1);
  }
  // Without a width, the average a Windows face reports is its own.
  TFontDc arial(u"Arial", -199);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(arial.Dc, &tm));
  EXPECT_EQ(tm.tmAveCharWidth, 88);
}

struct TAliasCase {
  const char16_t* windowsFace;
  const char16_t* family;
};

class FontAliases : public ::testing::TestWithParam<TAliasCase> {};

TEST_P(FontAliases, WindowsFaceResolvesToItsMetricTwin) {
  const TAliasCase& c = GetParam();
  TFontDc f(c.windowsFace, -13);
  const UINT size = GetOutlineTextMetricsW(f.Dc, 0, nullptr);
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<BYTE> buf(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
  ASSERT_EQ(GetOutlineTextMetricsW(f.Dc, size, otm), size);
  EXPECT_EQ(OutlineMetricsString(otm, size, otm->otmpFamilyName), std::u16string(c.family));
  // The face name the DC reports is the one the caller asked for.
  WCHAR name[LF_FACESIZE] = {};
  ASSERT_GT(GetTextFaceW(f.Dc, LF_FACESIZE, name), 0);
  EXPECT_EQ(std::u16string(name), std::u16string(c.windowsFace));
}

INSTANTIATE_TEST_SUITE_P(Windows, FontAliases,
                         ::testing::Values(TAliasCase{u"Arial", u"Liberation Sans"},
                                           TAliasCase{u"arial", u"Liberation Sans"},
                                           TAliasCase{u"Times New Roman", u"Liberation Serif"},
                                           TAliasCase{u"Courier New", u"Liberation Mono"},
                                           TAliasCase{u"Calibri", u"Carlito"}),
                         [](const ::testing::TestParamInfo<TAliasCase>& info) {
                           return NamePart(info.param.windowsFace) + "_" + std::to_string(info.index);
                         });

TEST(FontAliases, UnknownFaceStillGetsAFont) {
  TFontDc f(u"No Such Face Anywhere", -13);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(f.Dc, &tm));
  EXPECT_GT(tm.tmHeight, 10);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(f.Dc, u"abc", 3, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(GetFontData(f.Dc, 0, 0, nullptr, 0), 0u);
}

TEST(FontMeasure, CyrillicTextSumsItsAdvances) {
  TFontDc f(u"Arial", -16);
  const std::u16string text = U("Привет, мир");
  std::vector<INT> widths(text.size());
  int sum = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    ASSERT_TRUE(GetCharWidth32W(f.Dc, text[i], text[i], &widths[i]));
    EXPECT_GT(widths[i], 0) << "character " << i;
    sum += widths[i];
  }
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(f.Dc, text.data(), static_cast<int>(text.size()), &size));
  EXPECT_EQ(size.cx, sum);
  EXPECT_EQ(size.cy, 17);  // 14 + 3 at ppem 16

  INT fit = -1;
  std::vector<INT> dx(text.size());
  ASSERT_TRUE(GetTextExtentExPointW(f.Dc, text.data(), static_cast<int>(text.size()), widths[0] + widths[1], &fit,
                                    dx.data(), nullptr));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx.back(), sum);
}

TEST(FontMeasure, CharacterExtraAndJustificationWiden) {
  TFontDc f(u"Arial", -13);
  SIZE plain{}, extra{}, justified{};
  GetTextExtentPoint32W(f.Dc, u"a b c", 5, &plain);
  SetTextCharacterExtra(f.Dc, 2);
  GetTextExtentPoint32W(f.Dc, u"a b c", 5, &extra);
  EXPECT_EQ(extra.cx, plain.cx + 10);
  SetTextCharacterExtra(f.Dc, 0);
  SetTextJustification(f.Dc, 7, 2);
  GetTextExtentPoint32W(f.Dc, u"a b c", 5, &justified);
  EXPECT_EQ(justified.cx, plain.cx + 7);
}

TEST(FontMeasure, MappingModeScalesFontAndExtents) {
  // In MM_ANISOTROPIC at 2 device pixels per logical unit a font of -8
  // logical units is realised at 16 pixels and measures as half of that.
  TFontDc pixels(u"Arial", -16);
  SIZE devicePixels{};
  GetTextExtentPoint32W(pixels.Dc, u"Hello", 5, &devicePixels);

  TFontDc logical(u"Arial", -8);
  SetMapMode(logical.Dc, MM_ANISOTROPIC);
  SetWindowExtEx(logical.Dc, 1, 1, nullptr);
  SetViewportExtEx(logical.Dc, 2, 2, nullptr);
  SelectObject(logical.Dc, GetStockObject(SYSTEM_FONT));  // re-realise after the mapping change
  SelectObject(logical.Dc, logical.Font);
  SIZE half{};
  GetTextExtentPoint32W(logical.Dc, u"Hello", 5, &half);
  EXPECT_NEAR(half.cx, devicePixels.cx / 2.0, 1.0);
}

TEST(FontData, TablesAndWholeFile) {
  TFontDc f(u"Arial", -13);
  const DWORD whole = GetFontData(f.Dc, 0, 0, nullptr, 0);
  ASSERT_NE(whole, GDI_ERROR);
  std::vector<BYTE> file(whole);
  ASSERT_EQ(GetFontData(f.Dc, 0, 0, file.data(), whole), whole);
  // A TrueType file starts with version 1.0.
  EXPECT_EQ(file[0], 0);
  EXPECT_EQ(file[1], 1);

  const DWORD head = GetFontData(f.Dc, MakeFontTableTag("head"), 0, nullptr, 0);
  ASSERT_EQ(head, 54u);
  std::vector<BYTE> table(head);
  ASSERT_EQ(GetFontData(f.Dc, MakeFontTableTag("head"), 0, table.data(), head), head);
  // unitsPerEm, big-endian at offset 18; magic number at 12.
  EXPECT_EQ((table[18] << 8) | table[19], 2048);
  EXPECT_EQ(table[12], 0x5F);
  // A read from an offset inside the table answers the rest of it.
  EXPECT_EQ(GetFontData(f.Dc, MakeFontTableTag("head"), 50, nullptr, 0), 4u);
  EXPECT_EQ(GetFontData(f.Dc, MakeFontTableTag("head"), 60, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(f.Dc, MakeFontTableTag("zzzz"), 0, nullptr, 0), GDI_ERROR);
}

// A table, or the whole file, without a copy is what GetFontData reads,
// for each face its font is and each table asked for, and stays readable
// once the font is gone; an absent table is empty.
TEST(FontData, TableBytesAreWhatGetFontDataReads) {
  const DWORD tables[] = {0,
                          MakeFontTableTag("cmap"),
                          MakeFontTableTag("head"),
                          MakeFontTableTag("hhea"),
                          MakeFontTableTag("hmtx"),
                          MakeFontTableTag("OS/2"),
                          MakeFontTableTag("name"),
                          MakeFontTableTag("ttcf"),
                          MakeFontTableTag("zzzz")};
  for (const char16_t* face : {u"Arial", u"Courier New", u"DejaVu Sans"}) {
    for (const DWORD table : tables) {
      SCOPED_TRACE(Utf16ToUtf8(face) + " table " + std::to_string(table));
      std::string_view bytes;
      std::string copy;
      DWORD size = 0;
      {
        TFontDc f(face, -13);
        bytes = GetFontTableBytes(f.Dc, table);
        size = GetFontData(f.Dc, table, 0, nullptr, 0);
        if (size != GDI_ERROR) {
          copy.assign(size, '\0');
          ASSERT_EQ(GetFontData(f.Dc, table, 0, copy.data(), size), size);
        }
      }
      const bool present = table != MakeFontTableTag("ttcf") && table != MakeFontTableTag("zzzz");
      EXPECT_EQ(size != GDI_ERROR, present);
      EXPECT_EQ(bytes, copy);
      if (present) {
        EXPECT_FALSE(bytes.empty());
      }
    }
  }
  EXPECT_TRUE(GetFontTableBytes(HDC(), 0).empty());
}

TEST(FontData, OutlineMetricsForThePdfWriter) {
  TFontDc f(u"Times New Roman", -2048);  // em square size: font units come back unscaled
  const UINT size = GetOutlineTextMetricsW(f.Dc, 0, nullptr);
  std::vector<BYTE> buf(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
  ASSERT_EQ(GetOutlineTextMetricsW(f.Dc, size, otm), size);
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  EXPECT_EQ(otm->otmItalicAngle, 0);
  EXPECT_GT(otm->otmAscent, 1000);
  EXPECT_LT(otm->otmDescent, 0);
  EXPECT_GT(otm->otmsCapEmHeight, 1000u);
  EXPECT_LT(otm->otmrcFontBox.left, 0);
  EXPECT_GT(otm->otmrcFontBox.top, otm->otmrcFontBox.bottom);
  EXPECT_EQ(OutlineMetricsString(otm, size, otm->otmpFamilyName), u"Liberation Serif");
  EXPECT_FALSE(OutlineMetricsString(otm, size, otm->otmpFaceName).empty());
  // A buffer smaller than the structure gets nothing.
  OUTLINETEXTMETRICW small;
  EXPECT_EQ(GetOutlineTextMetricsW(f.Dc, sizeof(small) - 1, &small), 0u);

  TFontDc italic(u"Arial", -13);
  LOGFONTW lf{};
  GetObjectW(italic.Font, sizeof lf, &lf);
  lf.lfItalic = 1;
  const HFONT it = CreateFontIndirectW(&lf);
  SelectObject(italic.Dc, it);
  const UINT isize = GetOutlineTextMetricsW(italic.Dc, 0, nullptr);
  std::vector<BYTE> ibuf(isize);
  auto* iotm = reinterpret_cast<OUTLINETEXTMETRICW*>(ibuf.data());
  GetOutlineTextMetricsW(italic.Dc, isize, iotm);
  EXPECT_LT(iotm->otmItalicAngle, -50);  // Liberation Sans Italic leans about 12 degrees
  SelectObject(italic.Dc, italic.Font);
  DeleteObject(it);
}

TEST(FontData, UnicodeRangesCoverLatinAndCyrillic) {
  TFontDc f(u"Arial", -13);
  const DWORD size = GetFontUnicodeRanges(f.Dc, nullptr);
  ASSERT_GE(size, sizeof(GLYPHSET));
  std::vector<BYTE> buf(size);
  auto* set = reinterpret_cast<GLYPHSET*>(buf.data());
  ASSERT_EQ(GetFontUnicodeRanges(f.Dc, set), size);
  EXPECT_GT(set->cGlyphsSupported, 500u);
  auto covered = [&](char16_t c) {
    for (DWORD i = 0; i < set->cRanges; ++i) {
      WCRANGE r;
      std::memcpy(&r, buf.data() + offsetof(GLYPHSET, ranges) + i * sizeof(WCRANGE), sizeof r);
      if (c >= r.wcLow && c < r.wcLow + r.cGlyphs) return true;
    }
    return false;
  };
  EXPECT_TRUE(covered(u'A'));
  EXPECT_TRUE(covered(u'Ж'));
  EXPECT_FALSE(covered(0xE000));
  EXPECT_EQ(GetTextFaceW(f.Dc, 0, nullptr), 6);  // "Arial" and its terminator
  WCHAR shortName[3];
  EXPECT_EQ(GetTextFaceW(f.Dc, 3, shortName), 3);
  EXPECT_EQ(std::u16string(shortName), u"Ar");
}

TEST(FontData, GlyphIndicesMarkMissingCharacters) {
  TFontDc f(u"Arial", -13);
  const WCHAR text[] = {u'A', 0xE000};
  WORD glyphs[2] = {};
  ASSERT_EQ(GetGlyphIndicesW(f.Dc, text, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_NE(glyphs[0], 0);
  EXPECT_EQ(glyphs[1], 0xFFFF);
  ASSERT_EQ(GetGlyphIndicesW(f.Dc, text, 2, glyphs, 0), 2u);
  EXPECT_EQ(glyphs[1], 0);
}

TEST(FontData, AnsiCodesFollowTheFontCharset) {
  // 0xC0 is Cyrillic A in code page 1251 and A grave in 1252.
  TFontDc f(u"Arial", -1000);
  LOGFONTW lf{};
  GetObjectW(f.Font, sizeof lf, &lf);
  lf.lfCharSet = RUSSIAN_CHARSET;
  const HFONT russian = CreateFontIndirectW(&lf);
  SelectObject(f.Dc, russian);
  INT fromAnsi = 0, wide = 0;
  ASSERT_TRUE(GetCharWidth32A(f.Dc, 0xC0, 0xC0, &fromAnsi));
  ASSERT_TRUE(GetCharWidth32W(f.Dc, 0x0410, 0x0410, &wide));
  EXPECT_EQ(fromAnsi, wide);
  ABC abc[224];
  ASSERT_TRUE(GetCharABCWidthsA(f.Dc, 32, 255, abc));
  EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, 278);  // space: 569/2048 of 1000
  EXPECT_FALSE(GetCharWidth32A(f.Dc, 32, 256, &wide));
  // A single font file has no collection header.
  EXPECT_EQ(GetFontData(f.Dc, MakeFontTableTag("ttcf"), 0, nullptr, 0), GDI_ERROR);
  SelectObject(f.Dc, f.Font);
  DeleteObject(russian);
}

TEST(FontData, AbcWidthsAddUpToTheAdvance) {
  TFontDc f(u"Arial", -20);
  ABC abc[3];
  INT widths[3];
  ASSERT_TRUE(GetCharABCWidthsW(f.Dc, u'W', u'Y', abc));
  ASSERT_TRUE(GetCharWidth32W(f.Dc, u'W', u'Y', widths));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, widths[i]) << i;
    EXPECT_GT(abc[i].abcB, 0u);
  }
}

TEST(FontEnumeration, FamiliesIncludeTheWindowsFacesAndStopOnRequest) {
  struct TSeen {
    std::vector<std::u16string> names;
    bool allTrueType = true;
    int stopAfter = -1;
  };
  auto proc = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
    auto* seen = reinterpret_cast<TSeen*>(param);
    seen->names.emplace_back(lf->lfFaceName);
    seen->allTrueType = seen->allTrueType && type == TRUETYPE_FONTTYPE;
    return seen->stopAfter < 0 || static_cast<int>(seen->names.size()) < seen->stopAfter;
  };
  const HDC dc = CreateCompatibleDC(HDC());
  LOGFONTW all;
  all.lfCharSet = DEFAULT_CHARSET;
  TSeen seen;
  EXPECT_NE(EnumFontFamiliesExW(dc, &all, proc, reinterpret_cast<LPARAM>(&seen), 0), 0);
  auto has = [&](const char16_t* name) {
    return std::find(seen.names.begin(), seen.names.end(), std::u16string(name)) != seen.names.end();
  };
  EXPECT_TRUE(has(u"Liberation Sans"));
  EXPECT_TRUE(has(u"Arial"));
  EXPECT_TRUE(has(u"Times New Roman"));
  EXPECT_TRUE(seen.allTrueType);

  LOGFONTW arial;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), arial.lfFaceName);
  TSeen styles;
  EnumFontFamiliesExW(dc, &arial, proc, reinterpret_cast<LPARAM>(&styles), 0);
  EXPECT_GE(styles.names.size(), 4u);  // regular, bold, italic, bold italic
  for (const auto& n : styles.names) EXPECT_EQ(n, u"Arial");

  TSeen stopped;
  stopped.stopAfter = 2;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, proc, reinterpret_cast<LPARAM>(&stopped), 0), 0);
  EXPECT_EQ(stopped.names.size(), 2u);
  DeleteDC(dc);
}

}  // namespace
}  // namespace tabrix
