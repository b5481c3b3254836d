/*
 * Declares the records, typedefs and constants that the platform's GDI functions take and return,
 * so calls keep the Windows names, field orders and numbers. Four records have their byte sizes
 * checked at compile time, so a packing or type change fails the build instead of shifting fields.
 * Flag groups are combined with | and read back through their masks. Several groups have a
 * zero-valued member that names a default rather than a bit. Elements past the first in the
 * variable-length records are reached only through the inline helpers at the end, which offset
 * from the record start by a header size.
 */
#pragma once
// Win32 and GDI data types and constants, written from the public Windows
// documentation, with their public values.
//
// Integer conventions of the whole platform layer: the Windows typedefs below
// (BOOL is an int, TRUE 1 and FALSE 0; LONG is 32 bits on every platform, as
// on Windows; UINT is unsigned). Every GDI function in platform/win uses them
// with the Windows names and argument order. RECTL, POINTL and SIZEL are the
// same types as RECT, POINT and SIZE (identical layout on Windows too).
//
// Variable-length structures (BITMAPINFO, EXTLOGPEN, RGNDATA) keep their
// one-element trailing arrays for layout only; read the elements past the
// first through the helpers at the end (DibColorTable, RegionDataRects), never
// by indexing the array beyond 0.

#include <cstddef>
#include <cstdint>

#include "platform/base/SysTypes.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = int;
using UINT = unsigned;
using FLOAT = float;
using WCHAR = char16_t;
using COLOR16 = std::uint16_t;
using ULONG_PTR = std::uintptr_t;
using COLORREF = std::uint32_t;

// Plain int constants, so a BOOL result converts to bool by the usual non-zero test.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// ---------------------------------------------------------------------------
// Geometry

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
// Coordinates in 16 bits, half the width of POINT's.
struct POINTS {
  SHORT x = 0;
  SHORT y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
// TRect in Types.h converts to and from this record field by field. Its IsEmpty counts right <=
// left or bottom <= top as empty.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using POINTL = POINT;
using SIZEL = SIZE;
using RECTL = RECT;

// Field-wise equality. Because RECTL, POINTL and SIZEL are aliases, these operators serve them
// too.
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 2-D affine transform: x' = x*eM11 + y*eM21 + eDx, y' = x*eM12 + y*eM22 + eDy.
struct XFORM {
  // The defaults form the identity transform. With eM11 2 and eDx 10, x 3 maps to 3*2 + 10 = 16.
  FLOAT eM11 = 1;
  FLOAT eM12 = 0;
  FLOAT eM21 = 0;
  FLOAT eM22 = 1;
  FLOAT eDx = 0;
  FLOAT eDy = 0;
};

// ---------------------------------------------------------------------------
// Colours: 0x00BBGGRR.

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red goes in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, and the Get*Value functions
  // read those bytes back.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// High byte 0x02 over an RGB value, marking the colour as palette-relative.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
// High byte 0x01 with an index into the logical palette in the low word.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
// High word 0x10FF with the index into a DIB's colour table in the low word.
constexpr COLORREF DIBINDEX(WORD i) { return 0x10FF0000u | i; }

// Every bit is set. It cannot equal an RGB, PALETTERGB, PALETTEINDEX or DIBINDEX value, since none
// of those has 0xFF as its high byte.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Fonts

constexpr int LF_FACESIZE = 32;
// Buffer lengths in WCHARs, counting the terminating NUL.
constexpr int LF_FULLFACESIZE = 64;

struct LOGFONTW {
  // A negative height asks for the character height, a positive one for the cell height, and 0 for
  // a default size.
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  // Tenths of a degree, like otmItalicAngle below.
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  WCHAR lfFaceName[LF_FACESIZE] = {};
};
// Five LONGs (20 bytes), eight BYTEs and 32 WCHARs (64 bytes) make 92, with no padding between
// them.
static_assert(sizeof(LOGFONTW) == 92);

struct TEXTMETRICW {
  // DrawTextW takes its line height from tmHeight, plus tmExternalLeading with DT_EXTERNALLEADING.
  // It places the prefix underline at tmAscent and spaces tab stops by tmAveCharWidth.
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 0;
  LONG tmDigitizedAspectY = 0;
  WCHAR tmFirstChar = 0;
  WCHAR tmLastChar = 0;
  WCHAR tmDefaultChar = 0;
  WCHAR tmBreakChar = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

struct PANOSE {
  BYTE bFamilyType = 0;
  BYTE bSerifStyle = 0;
  BYTE bWeight = 0;
  BYTE bProportion = 0;
  BYTE bContrast = 0;
  BYTE bStrokeVariation = 0;
  BYTE bArmStyle = 0;
  BYTE bLetterform = 0;
  BYTE bMidline = 0;
  BYTE bXHeight = 0;
};

// The four otmp* fields hold byte offsets from the start of the structure to
// NUL-terminated UTF-16 strings that follow it in the caller's buffer (as on
// Windows, where the fields are pointer-typed but hold offsets). Read them
// with OutlineMetricsString().
struct OUTLINETEXTMETRICW {
  // The byte size of the whole filled block, including the strings the otmp* offsets point to.
  UINT otmSize = 0;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller = 0;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection = 0;
  UINT otmfsType = 0;
  int otmsCharSlopeRise = 0;
  int otmsCharSlopeRun = 0;
  int otmItalicAngle = 0;  // tenths of a degree, counter-clockwise from vertical (negative leans right)
  UINT otmEMSquare = 0;
  int otmAscent = 0;
  int otmDescent = 0;
  UINT otmLineGap = 0;
  UINT otmsCapEmHeight = 0;
  UINT otmsXHeight = 0;
  RECT otmrcFontBox;
  int otmMacAscent = 0;
  int otmMacDescent = 0;
  UINT otmMacLineGap = 0;
  UINT otmusMinimumPPEM = 0;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize = 0;
  int otmsStrikeoutPosition = 0;
  int otmsUnderscoreSize = 0;
  int otmsUnderscorePosition = 0;
  std::size_t otmpFamilyName = 0;
  std::size_t otmpFaceName = 0;
  std::size_t otmpStyleName = 0;
  std::size_t otmpFullName = 0;
};

// A is the space before the glyph, B its black width and C the space after. A and C may be
// negative, and the advance is A + B + C.
struct ABC {
  int abcA = 0;
  UINT abcB = 0;
  int abcC = 0;
};
struct ABCFLOAT {
  FLOAT abcfA = 0;
  FLOAT abcfB = 0;
  FLOAT abcfC = 0;
};

// A run of cGlyphs consecutive code units starting at wcLow.
struct WCRANGE {
  WCHAR wcLow = 0;
  USHORT cGlyphs = 0;
};
// Variable length: cRanges WCRANGE entries follow from `ranges`.
struct GLYPHSET {
  DWORD cbThis = 0;
  DWORD flAccel = 0;
  DWORD cGlyphsSupported = 0;
  DWORD cRanges = 0;
  WCRANGE ranges[1];
};

// Bit sets: fsUsb for Unicode subranges, fsCsb for code pages.
struct FONTSIGNATURE {
  DWORD fsUsb[4] = {};
  DWORD fsCsb[2] = {};
};

// Weights run from 100 to 900 in steps of 100. Aliases share values, so a weight does not map back
// to a single name.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_ULTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_REGULAR = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_DEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_ULTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;
constexpr LONG FW_BLACK = 900;

// Values for lfCharSet and tmCharSet. HANGEUL_CHARSET and HANGUL_CHARSET are the same code.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// Values for lfOutPrecision.
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;
constexpr BYTE OUT_SCREEN_OUTLINE_PRECIS = 9;
constexpr BYTE OUT_PS_ONLY_PRECIS = 10;

constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
// CLIP_MASK keeps the precision in the low four bits. The flags below it sit above those bits and
// combine with a precision.
constexpr BYTE CLIP_MASK = 0x0F;
constexpr BYTE CLIP_LH_ANGLES = 0x10;
constexpr BYTE CLIP_TT_ALWAYS = 0x20;
constexpr BYTE CLIP_EMBEDDED = 0x80;

// Values for lfQuality.
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;

// Pitch goes in the low two bits and family in the high nibble of lfPitchAndFamily, so FIXED_PITCH
// | FF_MODERN is 0x31.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily low bits. Note the platform's inverted sense of
// TMPF_FIXED_PITCH: set means the font is NOT fixed pitch.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// GetGlyphIndicesW
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;

// ---------------------------------------------------------------------------
// Pens and brushes

struct LOGPEN {
  // Holds one of the PS_ styles below.
  UINT lopnStyle = 0;
  POINT lopnWidth;  // only x is used
  COLORREF lopnColor = 0;
};

// Variable length: elpNumEntries style entries start at elpStyleEntry.
struct EXTLOGPEN {
  // With PS_USERSTYLE, the style entries are alternating dash and gap lengths.
  DWORD elpPenStyle = 0;
  DWORD elpWidth = 0;
  UINT elpBrushStyle = 0;
  COLORREF elpColor = 0;
  ULONG_PTR elpHatch = 0;
  DWORD elpNumEntries = 0;
  DWORD elpStyleEntry[1] = {};
};

struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  ULONG_PTR lbHatch = 0;
};

// The style is in bits 0-3, the end cap in bits 8-11, the join in bits 12-15 and the type in bits
// 16-19. Round cap, round join and cosmetic are 0, so an empty field means them. Example:
// PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER is 0x00012201, and & PS_STYLE_MASK gives
// PS_DASH.
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_USERSTYLE = 7;
constexpr UINT PS_ALTERNATE = 8;
constexpr UINT PS_STYLE_MASK = 0x0000000F;
constexpr UINT PS_ENDCAP_ROUND = 0x00000000;
constexpr UINT PS_ENDCAP_SQUARE = 0x00000100;
constexpr UINT PS_ENDCAP_FLAT = 0x00000200;
constexpr UINT PS_ENDCAP_MASK = 0x00000F00;
constexpr UINT PS_JOIN_ROUND = 0x00000000;
constexpr UINT PS_JOIN_BEVEL = 0x00001000;
constexpr UINT PS_JOIN_MITER = 0x00002000;
constexpr UINT PS_JOIN_MASK = 0x0000F000;
constexpr UINT PS_COSMETIC = 0x00000000;
constexpr UINT PS_GEOMETRIC = 0x00010000;
constexpr UINT PS_TYPE_MASK = 0x000F0000;

// Values for lbStyle. BS_NULL and BS_HOLLOW are the same style.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = 1;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_INDEXED = 4;
constexpr UINT BS_DIBPATTERN = 5;
constexpr UINT BS_DIBPATTERNPT = 6;
constexpr UINT BS_PATTERN8X8 = 7;
constexpr UINT BS_DIBPATTERN8X8 = 8;
constexpr UINT BS_MONOPATTERN = 9;

// Hatch patterns, stored in lbHatch when lbStyle is BS_HATCHED.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// ---------------------------------------------------------------------------
// Bitmaps

struct RGBQUAD {
  // Blue comes first, the reverse of COLORREF's byte order.
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

struct BITMAPINFOHEADER {
  // Defaults to 40, this header's own size. DibColorTable finds the colour table by this field.
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
// Three 4-byte fields, two WORDs, then six 4-byte fields: 12 + 4 + 24 = 40.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Variable length: the colour table (or the three BI_BITFIELDS masks) starts
// at bmiHeader.biSize bytes from the start; read it with DibColorTable().
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

#pragma pack(push, 2)
// Packing to 2 puts bfSize at offset 2 and gives 14 bytes. Natural alignment would put bfSize at 4
// and make 16.
struct BITMAPFILEHEADER {
  WORD bfType = 0x4D42;  // "BM"
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// GetObjectW on a bitmap. bmBits is the pixel memory of a DIB section, else null.
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// dsBitfields holds the three channel masks when dsBmih.biCompression is BI_BITFIELDS.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3] = {};
  void* dshSection = nullptr;
  DWORD dsOffset = 0;
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
// Variable length: palNumEntries entries start at palPalEntry.
struct LOGPALETTE {
  // 0x300 is the version value a logical palette carries.
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

// Values for biCompression.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;

// Whether a colour table holds RGBQUADs or 16-bit indexes into the DC's selected palette.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// ---------------------------------------------------------------------------
// Blending and gradients

struct BLENDFUNCTION {
  BYTE BlendOp = 0;
  BYTE BlendFlags = 0;
  // Constant alpha 255 leaves the source unscaled. AC_SRC_ALPHA in AlphaFormat also applies each
  // pixel's alpha, which is expected premultiplied.
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

// A colour byte 0x80 is stored as 0x8000 in its channel.
struct TRIVERTEX {
  LONG x = 0;
  LONG y = 0;
  COLOR16 Red = 0;  // 16-bit channels: the colour byte is the high byte
  COLOR16 Green = 0;
  COLOR16 Blue = 0;
  COLOR16 Alpha = 0;
};
struct GRADIENT_RECT {
  // Indexes into the TRIVERTEX array passed with the mesh.
  ULONG UpperLeft = 0;
  ULONG LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1 = 0;
  ULONG Vertex2 = 0;
  ULONG Vertex3 = 0;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0x00;
constexpr ULONG GRADIENT_FILL_RECT_V = 0x01;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 0x02;

// ---------------------------------------------------------------------------
// Regions

struct RGNDATAHEADER {
  // dwSize 32 is this header's own size. nRgnSize counts the rectangle bytes that follow: nCount 3
  // gives 48.
  DWORD dwSize = 32;
  DWORD iType = 1;  // RDH_RECTANGLES
  DWORD nCount = 0;
  DWORD nRgnSize = 0;
  RECT rcBound;
};
// Four DWORDs (16 bytes) plus a 16-byte RECT make 32.
static_assert(sizeof(RGNDATAHEADER) == 32);
// Variable length: rdh.nCount RECTs follow the header; see RegionDataRects().
struct RGNDATA {
  RGNDATAHEADER rdh;
  // Starts at byte 32, where RegionDataRects reads.
  char Buffer[1];
};
constexpr DWORD RDH_RECTANGLES = 1;

// Combination modes for CombineRgn.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Region results (CombineRgn, GetClipBox, SelectClipRgn, ...).
constexpr int ERROR = 0;
// ERROR is 0, so a failed region call reads as false, while the region kinds count up from 1.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;

// ---------------------------------------------------------------------------
// Object types (GetObjectType) and stock objects (GetStockObject)

constexpr DWORD OBJ_PEN = 1;
// Values returned by GetObjectType.
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_METADC = 4;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_METAFILE = 9;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;
constexpr DWORD OBJ_ENHMETADC = 12;
constexpr DWORD OBJ_ENHMETAFILE = 13;
constexpr DWORD OBJ_COLORSPACE = 14;

// Indexes for GetStockObject. No index 9 is defined, and STOCK_LAST equals the highest one,
// DC_PEN.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;
constexpr int STOCK_LAST = 19;

// ---------------------------------------------------------------------------
// Device context modes

constexpr int TRANSPARENT = 1;
// Background modes for SetBkMode.
constexpr int OPAQUE = 2;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Stretch modes. Each STRETCH_ name is an alias with the same value.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// World transforms (XFORM) take effect only under GM_ADVANCED.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// ModifyWorldTransform modes.
constexpr DWORD MWT_IDENTITY = 1;
constexpr DWORD MWT_LEFTMULTIPLY = 2;
constexpr DWORD MWT_RIGHTMULTIPLY = 3;
constexpr DWORD MWT_SET = 4;

// Units per logical unit: MM_TEXT one device pixel, LOMETRIC 0.1 mm, HIMETRIC 0.01 mm, LOENGLISH
// 0.01 in, HIENGLISH 0.001 in, TWIPS 1/1440 in. ISOTROPIC and ANISOTROPIC scale by the window and
// viewport extents.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Drawing directions for arcs.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
// The codes run 1 to 16, and R2_COPYPEN draws the pen unchanged.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations (BitBlt, PatBlt, StretchBlt, StretchDIBits).
constexpr DWORD SRCCOPY = 0x00CC0020;
// Whole DWORD codes passed as the rop argument.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Flags OR'ed into the high bits alongside a ternary code.
constexpr DWORD NOMIRRORBITMAP = 0x80000000;
constexpr DWORD CAPTUREBLT = 0x40000000;

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
// TA_LEFT, TA_TOP and TA_NOUPDATECP are 0 and cannot be tested with &. TA_CENTER (6) contains
// TA_RIGHT's bit (2), so read the horizontal part as align & TA_CENTER. TA_BASELINE (24) contains
// TA_BOTTOM (8), so read the vertical part as align & TA_BASELINE.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
// 24 + 6 + 1 + 256 = 287, covering every alignment bit.
constexpr UINT TA_MASK = TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING;
constexpr UINT VTA_BASELINE = TA_BASELINE;
// For vertical text the axes swap. VTA_LEFT shares TA_BOTTOM's 8 and VTA_BOTTOM shares TA_RIGHT's
// 2, so a stored value does not say which set named it.
constexpr UINT VTA_LEFT = TA_BOTTOM;
constexpr UINT VTA_RIGHT = TA_TOP;
constexpr UINT VTA_CENTER = TA_CENTER;
constexpr UINT VTA_BOTTOM = TA_RIGHT;
constexpr UINT VTA_TOP = TA_LEFT;

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
// DrawTextW passes this unless DT_NOCLIP is given.
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_RTLREADING = 0x0080;
constexpr UINT ETO_NUMERICSLOCAL = 0x0400;
constexpr UINT ETO_NUMERICSLATIN = 0x0800;
constexpr UINT ETO_IGNORELANGUAGE = 0x1000;
// The dx array holds an x and a y advance for each character.
constexpr UINT ETO_PDY = 0x2000;
// In metafile text records only: the record carries no rectangle.
constexpr UINT ETO_NO_RECT = 0x0100;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x00000000;
// DT_TOP and DT_LEFT are 0, the defaults. DrawTextW in DrawText.cpp reads DT_CENTER, DT_RIGHT,
// DT_VCENTER, DT_BOTTOM, DT_WORDBREAK, DT_SINGLELINE, DT_EXPANDTABS, DT_NOCLIP,
// DT_EXTERNALLEADING, DT_CALCRECT, DT_NOPREFIX and DT_END_ELLIPSIS, and no other format bit.
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// GetDeviceCaps indexes.
constexpr int DRIVERVERSION = 0;
// HORZSIZE and VERTSIZE are in millimetres, HORZRES and VERTRES in pixels, and LOGPIXELSX and
// LOGPIXELSY in pixels per inch.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int PDEVICESIZE = 26;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
// The full page size and its unprintable offsets, in device units.
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int SCALINGFACTORX = 114;
constexpr int SCALINGFACTORY = 115;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int BLTALIGNMENT = 119;
constexpr int SHADEBLENDCAPS = 120;
constexpr int COLORMGMTCAPS = 121;

// TECHNOLOGY values.
constexpr int DT_PLOTTER = 0;
// TECHNOLOGY results are int values that share the DT_ prefix with the UINT DrawTextW formats but
// mean something else: DT_METAFILE is 5 here, while 5 there would be DT_CENTER | DT_VCENTER.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_RASCAMERA = 3;
constexpr int DT_CHARSTREAM = 4;
constexpr int DT_METAFILE = 5;
constexpr int DT_DISPFILE = 6;

// RASTERCAPS bits.
constexpr int RC_BITBLT = 1;
// Bits reported by GetDeviceCaps(RASTERCAPS).
constexpr int RC_BANDING = 2;
constexpr int RC_SCALING = 4;
constexpr int RC_BITMAP64 = 8;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_FLOODFILL = 0x1000;
constexpr int RC_STRETCHDIB = 0x2000;

// SHADEBLENDCAPS bits.
constexpr int SB_CONST_ALPHA = 0x01;
// Whether the device supports constant or per-pixel alpha and rectangle or triangle gradients.
constexpr int SB_PIXEL_ALPHA = 0x02;
constexpr int SB_GRAD_RECT = 0x10;
constexpr int SB_GRAD_TRI = 0x20;

// Point types of a path (GetPath).
constexpr BYTE PT_CLOSEFIGURE = 0x01;
// PT_MOVETO (6) contains the bits of PT_LINETO and PT_BEZIERTO, so compare type & ~PT_CLOSEFIGURE
// with each value. 0x03 is a line that closes its figure.
constexpr BYTE PT_LINETO = 0x02;
constexpr BYTE PT_BEZIERTO = 0x04;
constexpr BYTE PT_MOVETO = 0x06;

// GdiComment / misc.
constexpr DWORD GDICOMMENT_IDENTIFIER = 0x43494447;  // "GDIC"

// ---------------------------------------------------------------------------
// Helpers for the variable-length structures (no indexing past a declared
// one-element array). `bmi` must point at a whole BITMAPINFO with its table.
inline const RGBQUAD* DibColorTable(const BITMAPINFO* bmi) {
  // The table starts biSize bytes from the record start rather than at bmiColors, so a header
  // larger than 40 bytes still finds it. With BI_BITFIELDS, the three DWORD masks sit at the same
  // place.
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + bmi->bmiHeader.biSize);
}
inline RGBQUAD* DibColorTable(BITMAPINFO* bmi) {
  // The writable overload, using the same offset.
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(bmi) + bmi->bmiHeader.biSize);
}
inline const RECT* RegionDataRects(const RGNDATA* data) {
  // The first of rdh.nCount rectangles, at byte 32, where Buffer starts.
  return reinterpret_cast<const RECT*>(reinterpret_cast<const BYTE*>(data) + sizeof(RGNDATAHEADER));
}

}  // namespace tabrix
