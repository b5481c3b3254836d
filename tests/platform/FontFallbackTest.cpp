// Characters a face lacks are measured and drawn from an installed face that
// has them: an Arial cell with Arabic or Armenian shows letters, not boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GdiTestDc.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/FontFallback.h"

namespace tabrix {
namespace {

// The faces these tests lean on: Liberation Sans (Arial's stand-in) has no
// Arabic or Hebrew, DejaVu Sans has both.
bool FacesInstalled() {
  return FallbackFaceName(u"Arial", FW_NORMAL, false, U'A').empty() &&
         !FallbackFaceName(u"Arial", FW_NORMAL, false, 0x0628).empty();
}

HFONT MakeFont(const char16_t* face, int em, BYTE quality) {
  LOGFONTW lf;
  lf.lfHeight = -em;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = quality;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

// Each character's advance in `face`, as the text is laid out.
std::vector<INT> Advances(HDC dc, const std::u16string& text) {
  std::vector<INT> ends(text.size()), dx(text.size());
  SIZE size{};
  GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), -1, nullptr, ends.data(), &size);
  for (std::size_t i = 0; i < text.size(); ++i) dx[i] = ends[i] - (i ? ends[i - 1] : 0);
  return dx;
}

TEST(FontFallback, TheFaceNamedForACharacterIsOneThatHasIt) {
  if (!FacesInstalled()) GTEST_SKIP() << "fonts-liberation2 and fonts-dejavu-core are needed";
  struct Case {
    const char16_t* face;
    char32_t c;
    bool expectFace;
  } cases[] = {
      {u"Arial", 0x0628, true},  // Arabic beh
      {u"Arial", 0x0532, true},  // Armenian ben
      {u"Times New Roman", 0x0628, true},
      {u"Arial", 0x05D0, false},  // Hebrew: the stand-in has it
      {u"Arial", U'Ж', false},    // the face has it
      {u"Arial", U'\t', false},   // controls draw nothing
      {u"Arial", 0xE001, false},  // private use means what its own face says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.face) + " character " + std::to_string(static_cast<unsigned>(c.c)));
    const std::u16string name = FallbackFaceName(c.face, FW_NORMAL, false, c.c);
    ASSERT_EQ(!name.empty(), c.expectFace) << Utf16ToUtf8(name);
    if (name.empty()) continue;
    // The named face draws the character.
    TTestDc dc(1, 1);
    HFONT font = MakeFont(name.c_str(), 20, DEFAULT_QUALITY);
    HGDIOBJ old = SelectObject(dc.Dc, font);
    WORD glyph = 0;
    const WCHAR ch = static_cast<WCHAR>(c.c);
    GetGlyphIndicesW(dc.Dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    EXPECT_NE(glyph, 0xFFFF);
    SelectObject(dc.Dc, old);
    DeleteObject(font);
  }
}

// Arabic and Armenian in Arial are measured and drawn as in DejaVu Sans, the
// face that has them; the Latin letters of the same line stay Arial's. The
// reference draws each character in the face that has it, at
// the advances the line was laid out at, each run of one face in one call.
TEST(FontFallback, MissingCharactersAreDrawnFromAFaceThatHasThem) {
  if (!FacesInstalled()) GTEST_SKIP() << "fonts-liberation2 and fonts-dejavu-core are needed";
  struct Case {
    const char* name;
    std::u16string text;
    BYTE quality;
  } cases[] = {
      {"Arabic, grey", u"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647", DEFAULT_QUALITY},
      {"Armenian, grey", u"\u0532\u0561\u0580\u0565\u0582", DEFAULT_QUALITY},
      {"mixed, aliased", u"Abc \u0633\u0644\u0627\u0645 xyz \u0532\u0561 \u05D0\u05D1", NONANTIALIASED_QUALITY},
  };
  constexpr int kEm = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDc drawn(360, 60), expected(360, 60);
    HFONT arial = MakeFont(u"Arial", kEm, c.quality);
    HFONT dejavu = MakeFont(u"DejaVu Sans", kEm, c.quality);

    HGDIOBJ oldDrawn = SelectObject(drawn.Dc, dejavu);
    const std::vector<INT> own = Advances(drawn.Dc, c.text);
    SelectObject(drawn.Dc, arial);
    const std::vector<INT> dx = Advances(drawn.Dc, c.text);
    // Where Arial lacks a character its advance is the standing-in face's.
    std::vector<WORD> glyphs(c.text.size());
    GetGlyphIndicesW(drawn.Dc, c.text.data(), static_cast<int>(c.text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (std::size_t i = 0; i < c.text.size(); ++i)
      if (glyphs[i] == 0xFFFF) {
        EXPECT_EQ(dx[i], own[i]) << "character " << i;
      }
    ExtTextOutW(drawn.Dc, 10, 20, 0, nullptr, c.text.data(), static_cast<UINT>(c.text.size()), dx.data());

    HGDIOBJ oldExpected = SelectObject(expected.Dc, arial);
    int x = 10;
    for (std::size_t i = 0; i < c.text.size();) {
      const bool missing = glyphs[i] == 0xFFFF;
      std::size_t end = i;
      int width = 0;
      while (end < c.text.size() && (glyphs[end] == 0xFFFF) == missing) width += dx[end++];
      SelectObject(expected.Dc, missing ? dejavu : arial);
      ExtTextOutW(expected.Dc, x, 20, 0, nullptr, &c.text[i], static_cast<UINT>(end - i), &dx[i]);
      x += width;
      i = end;
    }
    EXPECT_EQ(drawn.Picture(), expected.Picture());
    EXPECT_NE(drawn.InkBox().right, 0);

    SelectObject(drawn.Dc, oldDrawn);
    SelectObject(expected.Dc, oldExpected);
    DeleteObject(arial);
    DeleteObject(dejavu);
  }
}

}  // namespace
}  // namespace tabrix
