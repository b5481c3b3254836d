#pragma once
// The font engine behind GDI fonts: finds faces with fontconfig, opens them
// with FreeType (one cached face per file), and realises a LOGFONTW at a
// device resolution with GDI's metric rules.
//
// Metric rules (all in device pixels):
//   - em (ppem): -lfHeight for negative heights; for positive heights (cell
//     height) lfHeight * unitsPerEm / (usWinAscent + usWinDescent); both
//     rounded to a whole pixel, at least 1. lfHeight 0 asks for a cell of 16.
//   - ascent = usWinAscent * ppem / unitsPerEm, descent likewise from
//     usWinDescent, each rounded half up; cell height = ascent + descent;
//     internal leading = cell height - ppem.
//   - Advances: the hdmx entry for the glyph at this ppem when the font has
//     one (the vendor's hinted widths), else advanceWidth * ppem / unitsPerEm
//     rounded half up. The faces we map the Windows faces to carry no hdmx
//     and their hinting does not move advances, so the second rule is what
//     GDI's hinted advances come to for them. A horizontal scale (lfWidth)
//     uses ppemX = lfWidth * unitsPerEm / average width in place of ppem.
//   - Average width (tmAveCharWidth, and what lfWidth is taken against):
//     the face's xAvgCharWidth; for a face standing in with the same
//     advances for a Windows face that declares the older OS/2 average
//     (Arial, Times New Roman, Courier New), that average computed from the
//     stand-in's advances: Arial declares 904/2048, which Liberation Sans's
//     advances give, where Liberation Sans declares the mean of all its
//     glyphs, 1187.
// The realised font is independent of any DC: the DC passes its scale.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/WinTypes.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _FcPattern FcPattern;

namespace tabrix {

// One font file opened with FreeType; cached for the process.
class TFontFile {
 public:
  ~TFontFile();
  TFontFile(const TFontFile&) = delete;
  TFontFile& operator=(const TFontFile&) = delete;

  const std::string& Path() const { return FPath; }
  int FaceIndex() const { return FFaceIndex; }
  FT_Face Face() const { return FFace; }
  // A second face on the same bytes, opened on first use, for drawing that
  // sets sizes of its own: cairo keeps the size and transform of Face() and
  // must find them as it left them. Null when FreeType refuses it.
  FT_Face SizedFace() const;
  const std::vector<BYTE>& Bytes() const { return FBytes; }
  // cairo's face for this file (owned here); `synthBold`/`synthItalic` ask
  // cairo to embolden or slant the outlines.
  cairo_font_face_t* CairoFace(bool synthBold, bool synthItalic) const;

  // Font-unit values of the tables GDI's metrics come from.
  int UnitsPerEm = 1000;
  int WinAscent = 0;
  int WinDescent = 0;
  int TypoAscender = 0;
  int TypoDescender = 0;
  int TypoLineGap = 0;
  int HheaAscender = 0;
  int HheaDescender = 0;
  int HheaLineGap = 0;
  int AdvanceWidthMax = 0;
  int AvgCharWidth = 0;
  // The older OS/2 definition of the average width from the face's own
  // advances: the lowercase letters and the space weighted by how often
  // they occur in English text. 0 when the face lacks one of them.
  int WeightedAvgCharWidth = 0;
  int WeightClass = 400;
  int CapHeight = 0;
  int XHeight = 0;
  int FsType = 0;
  int FsSelection = 0;
  int FamilyClass = 0;
  BYTE Panose[10] = {};
  int FirstChar = 0x20;
  int LastChar = 0xFFFF;
  int DefaultChar = 0;
  int BreakChar = 0x20;
  double ItalicAngle = 0;  // degrees, negative leans right
  bool FixedPitch = false;
  int UnderlinePosition = 0;
  int UnderlineThickness = 0;
  int StrikeoutPosition = 0;
  int StrikeoutSize = 0;
  int SubscriptXSize = 0, SubscriptYSize = 0, SubscriptXOffset = 0, SubscriptYOffset = 0;
  int SuperscriptXSize = 0, SuperscriptYSize = 0, SuperscriptXOffset = 0, SuperscriptYOffset = 0;
  int CaretSlopeRise = 1;
  int CaretSlopeRun = 0;
  int LowestRecPPEM = 0;
  int BoxXMin = 0, BoxYMin = 0, BoxXMax = 0, BoxYMax = 0;
  std::u16string FamilyName, StyleName, FullName, UniqueName;

  // Glyph of a character (0 when the face lacks it).
  unsigned GlyphIndex(char32_t c) const;
  // Advance width in font units.
  int AdvanceUnits(unsigned glyph) const;
  // Glyph outline box in font units; false for glyphs without outline.
  bool GlyphBox(unsigned glyph, int& xMin, int& xMax) const;
  // hdmx width of `glyph` at `ppem`, or -1 when there is none.
  int HdmxWidth(unsigned glyph, int ppem) const;
  // A table of the font (tag as in GetFontData), or empty span when absent.
  bool FindTable(DWORD tag, std::size_t& offset, std::size_t& length) const;

  static std::shared_ptr<TFontFile> Open(const std::string& path, int faceIndex);
  // A table tag from its four characters ("glyf"), as GetFontData takes it.
  static DWORD MakeTag(const char* tag);

 private:
  TFontFile() = default;
  void ReadTables();
  std::string FPath;
  int FFaceIndex = 0;
  std::vector<BYTE> FBytes;
  FT_Face FFace = nullptr;
  mutable FT_Face FSizedFace = nullptr;
  mutable cairo_font_face_t* FCairoFaces[4] = {nullptr, nullptr, nullptr, nullptr};
  // hdmx: ppem -> offset of its device record.
  std::map<int, std::size_t> FHdmx;
  std::size_t FHdmxRecordSize = 0;
  mutable std::unordered_map<unsigned, int> FAdvanceCache;
};

// Loads fontconfig's configuration once; every user of fontconfig calls it
// first.
void InitFontConfig();

// What a LOGFONTW resolves to.
struct TFontMatch {
  std::shared_ptr<TFontFile> File;
  // True when the face has no bold (or italic) style of its own and the
  // renderer must embolden (or slant) it.
  bool SynthBold = false;
  bool SynthItalic = false;
  // The face stands in with the same advances for a Windows face that
  // declares the older OS/2 average width (Liberation Sans for Arial): the
  // average width is computed from the advances as that face's was.
  bool StandIn = false;
};

// Finds the face for a requested name, weight and italic flag. Never fails
// while any font is installed: unknown names go to fontconfig's best match,
// then DejaVu Sans. Cached per request.
TFontMatch MatchFont(const std::u16string& face, LONG weight, bool italic);
// What a request for a face is cached under: the name in ASCII lower case,
// the weight (FW_NORMAL for 0 and below) and the italic flag.
std::u16string FaceRequestKey(const std::u16string& face, LONG weight, bool italic);
// The fontconfig pattern of a request for the installed `family` (UTF-8),
// substituted and ready to match or sort; the caller destroys it. Null
// when fontconfig cannot make one.
FcPattern* FaceRequestPattern(const std::string& family, LONG weight, bool italic);
// The name the alias table maps a Windows face name to, or the name itself.
std::u16string AliasedFaceName(const std::u16string& face);
// The alias table: (Windows face, installed face it maps to).
std::vector<std::pair<std::u16string, std::u16string>> WindowsFaceAliases();

// A character a realised face lacks, drawn from the face FallbackFaceName
// (FontFallback.h) names, at the realised font's pixel sizes.
struct TFallbackGlyph {
  TFontMatch Match;
  unsigned Glyph = 0;
  int Advance = 0;  // whole device pixels
};

// A LOGFONTW realised at a pixel scale.
class TRealizedFont {
 public:
  // `scaleY`/`scaleX`: device pixels per logical unit of the DC (absolute).
  TRealizedFont(const LOGFONTW& logFont, double scaleX, double scaleY);

  const LOGFONTW& LogFont() const { return FLogFont; }
  const TFontMatch& Match() const { return FMatch; }
  const TFontFile* File() const { return FMatch.File.get(); }
  int Ppem() const { return FPpem; }
  int PpemX() const { return FPpemX; }
  // Device-pixel metrics (see the rules above).
  const TEXTMETRICW& Metrics() const { return FMetrics; }
  // Escapement in degrees, counter-clockwise.
  double EscapementDegrees() const { return FLogFont.lfEscapement / 10.0; }

  unsigned GlyphIndex(char32_t c) const;
  // Whole-pixel advance of a glyph.
  int GlyphAdvance(unsigned glyph) const;
  // The glyph of another face for a character this face lacks; null when
  // the face has it, or when no installed face does.
  const TFallbackGlyph* Fallback(char32_t c) const;
  // Whole-pixel advance of a character: its glyph's, or its fallback
  // glyph's where the face lacks it, as the text is measured and drawn.
  int CharAdvance(char32_t c) const;
  // A, B, C widths in pixels of a glyph.
  ABC GlyphAbc(unsigned glyph) const;
  // Scales a font-unit value to pixels along y (ppem) or x (ppemX), rounded.
  int ScaleY(int units) const;
  int ScaleX(int units) const;

 private:
  LOGFONTW FLogFont;
  TFontMatch FMatch;
  int FPpem = 1;
  int FPpemX = 1;
  TEXTMETRICW FMetrics;
  // Advances by glyph, -1 where not computed yet: glyph ids of TrueType
  // faces are 16-bit, and this runs for every character measured or drawn.
  mutable std::vector<int> FAdvances;
  // Glyph of each character below kDirectGlyphChars (-1 where not looked up
  // yet), the characters nearly every text of the documents is made of.
  static constexpr char32_t kDirectGlyphChars = 0x500;
  mutable std::vector<std::int32_t> FDirectGlyphs;
  // Fallbacks by character, looked up once each (null: none).
  mutable std::unordered_map<char32_t, std::unique_ptr<TFallbackGlyph>> FFallbacks;
};

// The realisation of `logFont` at a scale, shared by every DC of this thread
// that asks for the same font at the same scale: a font realised again for
// each DC (a paint's DC, a cell's own font) would look up its glyphs and
// advances afresh each time.
std::shared_ptr<const TRealizedFont> RealizeFont(const LOGFONTW& logFont, double scaleX, double scaleY);

// The glyph of each code unit (0 for the second unit of a pair), into
// `glyphs` (its storage reused).
void TextGlyphs(const TRealizedFont& font, const WCHAR* text, std::size_t count, bool glyphIndexes,
                std::vector<unsigned>& glyphs);

}  // namespace tabrix
