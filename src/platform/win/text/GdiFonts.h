#pragma once
// Fonts: creation, metrics and font data, with the platform's names.
//
// A font is found with fontconfig and opened with FreeType. The Windows faces
// map to metric-compatible ones (Arial -> Liberation Sans, Times New Roman ->
// Liberation Serif, Courier New -> Liberation Mono, Calibri -> Carlito, ...);
// any other name goes to fontconfig's best match, DejaVu Sans last. A face is
// never missing: a DC always measures and draws with some font.
//
// Metrics follow GDI's rules at the DC's resolution (96 dpi for the screen):
// the em height in whole pixels (negative lfHeight: the em; positive: the cell
// height, ascent + descent), ascent and descent from the OS/2 Windows metrics,
// whole-pixel advances. All results are in the DC's logical units.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace tabrix {

HFONT CreateFontIndirectW(const LOGFONTW* logFont);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const WCHAR* faceName);

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Answers the bytes needed when `metrics` is null (or `size` is too small:
// then 0 and nothing is written); else the bytes written. The strings follow
// the structure (see OUTLINETEXTMETRICW in WinTypes.h).
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);
// The string at `offset` of an OUTLINETEXTMETRICW buffer of `size` bytes;
// empty when the offset is outside.
std::u16string OutlineMetricsString(const OUTLINETEXTMETRICW* metrics, std::size_t size, std::size_t offset);

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
// The same as GetTextExtentPoint32W (the old name's rounding differences are
// not reproduced).
BOOL GetTextExtentPointW(HDC dc, const WCHAR* text, int count, SIZE* size);
// Fits as many characters as `maxExtent` allows into *fit (when `fit` is
// non-null) and stores the cumulative extents in `dx` (count entries).
BOOL GetTextExtentExPointW(HDC dc, const WCHAR* text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size);
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
// The 8-bit twins: codes first..last (0-255) are characters of the code page
// of the selected font's character set (the system code page for
// DEFAULT_CHARSET; SYMBOL_CHARSET codes map one to one).
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths);
// The Windows code page of a GDI character set (0 for SYMBOL_CHARSET and
// for sets without an 8-bit Windows code page here).
unsigned CharsetCodePage(BYTE charset);
// Glyph indexes of the selected face; missing characters give 0, or 0xFFFF
// with GGI_MARK_NONEXISTING_GLYPHS. Answers `count`, GDI_ERROR on failure.
DWORD GetGlyphIndicesW(HDC dc, const WCHAR* text, int count, WORD* indexes, DWORD flags);
// Raw font data of the selected face: the table `table` (tag as a
// little-endian DWORD of its four bytes read in file order, e.g. 'glyf' is
// 0x66796C67), or the whole font file with table 0, from `offset`. With a null
// `buffer`, the size from `offset` to the end. GDI_ERROR when absent.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size);
// What GetFontData gives for `table` (a table of the selected face, the
// whole font file with 0, the collection file with "ttcf"), without copying
// it. The font engine keeps every file it opened for the life of the
// process, so the bytes stay valid after the font is deselected or deleted.
// Empty for an absent or empty table and for an invalid DC.
std::string_view GetFontTableBytes(HDC dc, DWORD table);
// The face name of the selected font as the caller asked for it (the
// requested name, as the platform answers for substituted faces) into
// `name` (at most `count` characters with the NUL); answers the characters
// copied including the NUL, or the length needed when `name` is null.
int GetTextFaceW(HDC dc, int count, WCHAR* name);
// Bytes needed with a null `glyphs`; else fills the ranges of characters the
// face maps.
DWORD GetFontUnicodeRanges(HDC dc, GLYPHSET* glyphs);

// ---- Font enumeration
using LPARAM = std::intptr_t;

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE] = {};
  WCHAR elfStyle[LF_FACESIZE] = {};
  WCHAR elfScript[LF_FACESIZE] = {};
};
struct NEWTEXTMETRICW {
  TEXTMETRICW tm;  // the platform spells the fields out; the layout is the same
  DWORD ntmFlags = 0;
  UINT ntmSizeEM = 0;
  UINT ntmCellHeight = 0;
  UINT ntmAvgWidth = 0;
};
struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};
// The callback gets an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW through their
// first members, as on the platform; answering 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* logFont, const TEXTMETRICW* metrics, DWORD fontType, LPARAM param);

// Installed scalable faces. With an empty lfFaceName: one call per family
// (the Windows faces of the alias table count as installed when the face
// they map to is); with a name: one call per style of that family. All faces
// report TRUETYPE_FONTTYPE. Answers the callback's last answer, or 0 when no
// face matched.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* logFont, FONTENUMPROCW proc, LPARAM param, DWORD flags);

// Tag helper for GetFontData: MakeFontTableTag("glyf").
constexpr DWORD MakeFontTableTag(const char (&tag)[5]) {
  return static_cast<DWORD>(static_cast<unsigned char>(tag[0])) |
         (static_cast<DWORD>(static_cast<unsigned char>(tag[1])) << 8) |
         (static_cast<DWORD>(static_cast<unsigned char>(tag[2])) << 16) |
         (static_cast<DWORD>(static_cast<unsigned char>(tag[3])) << 24);
}

class TDeviceContext;
class TRealizedFont;

// GetTextExtentPoint32W of single characters, one after another, on a DC
// whose state does not change meanwhile (a text being laid out measures
// every character on its own): the DC and its realised font are looked up
// once instead of per character. The sizes are exactly those of
// GetTextExtentPoint32W(dc, &c, 1, &size). Valid while the DC lives and its
// font, mapping and text spacing stay as they were.
class TCharExtents {
 public:
  explicit TCharExtents(HDC dc);
  // False, `size` untouched, for an invalid DC (as GetTextExtentPoint32W).
  bool Measure(WCHAR c, SIZE& size) const;

 private:
  const TDeviceContext* FDC = nullptr;
  const TRealizedFont* FFont = nullptr;
  LONG FHeight = 0;
};

}  // namespace tabrix
