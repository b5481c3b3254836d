#pragma once
// Enhanced metafile records: the record type numbers of the public MS-EMF
// format, the table that names every type and gives its minimum size, and the
// decoded form of the records the reader understands.
//
// A decoded record never points at a struct cast onto raw bytes: every field
// is read through TByteCursor by the reader (EmfReader.h), after its counts and
// offsets were checked against the record's own size. The views it keeps
// (`TEmfDib`, comment data) point into the buffer the reader walks and live as
// long as that buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/SysTypes.h"

namespace tabrix {

// ---- record types -------------------------------------------------------
constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_POLYBEZIER = 2;
constexpr DWORD EMR_POLYGON = 3;
constexpr DWORD EMR_POLYLINE = 4;
constexpr DWORD EMR_POLYBEZIERTO = 5;
constexpr DWORD EMR_POLYLINETO = 6;
constexpr DWORD EMR_POLYPOLYLINE = 7;
constexpr DWORD EMR_POLYPOLYGON = 8;
constexpr DWORD EMR_SETWINDOWEXTEX = 9;
constexpr DWORD EMR_SETWINDOWORGEX = 10;
constexpr DWORD EMR_SETVIEWPORTEXTEX = 11;
constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
constexpr DWORD EMR_SETBRUSHORGEX = 13;
constexpr DWORD EMR_EOF = 14;
constexpr DWORD EMR_SETPIXELV = 15;
constexpr DWORD EMR_SETMAPPERFLAGS = 16;
constexpr DWORD EMR_SETMAPMODE = 17;
constexpr DWORD EMR_SETBKMODE = 18;
constexpr DWORD EMR_SETPOLYFILLMODE = 19;
constexpr DWORD EMR_SETROP2 = 20;
constexpr DWORD EMR_SETSTRETCHBLTMODE = 21;
constexpr DWORD EMR_SETTEXTALIGN = 22;
constexpr DWORD EMR_SETCOLORADJUSTMENT = 23;
constexpr DWORD EMR_SETTEXTCOLOR = 24;
constexpr DWORD EMR_SETBKCOLOR = 25;
constexpr DWORD EMR_OFFSETCLIPRGN = 26;
constexpr DWORD EMR_MOVETOEX = 27;
constexpr DWORD EMR_SETMETARGN = 28;
constexpr DWORD EMR_EXCLUDECLIPRECT = 29;
constexpr DWORD EMR_INTERSECTCLIPRECT = 30;
constexpr DWORD EMR_SCALEVIEWPORTEXTEX = 31;
constexpr DWORD EMR_SCALEWINDOWEXTEX = 32;
constexpr DWORD EMR_SAVEDC = 33;
constexpr DWORD EMR_RESTOREDC = 34;
constexpr DWORD EMR_SETWORLDTRANSFORM = 35;
constexpr DWORD EMR_MODIFYWORLDTRANSFORM = 36;
constexpr DWORD EMR_SELECTOBJECT = 37;
constexpr DWORD EMR_CREATEPEN = 38;
constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
constexpr DWORD EMR_DELETEOBJECT = 40;
constexpr DWORD EMR_ANGLEARC = 41;
constexpr DWORD EMR_ELLIPSE = 42;
constexpr DWORD EMR_RECTANGLE = 43;
constexpr DWORD EMR_ROUNDRECT = 44;
constexpr DWORD EMR_ARC = 45;
constexpr DWORD EMR_CHORD = 46;
constexpr DWORD EMR_PIE = 47;
constexpr DWORD EMR_SELECTPALETTE = 48;
constexpr DWORD EMR_CREATEPALETTE = 49;
constexpr DWORD EMR_SETPALETTEENTRIES = 50;
constexpr DWORD EMR_RESIZEPALETTE = 51;
constexpr DWORD EMR_REALIZEPALETTE = 52;
constexpr DWORD EMR_EXTFLOODFILL = 53;
constexpr DWORD EMR_LINETO = 54;
constexpr DWORD EMR_ARCTO = 55;
constexpr DWORD EMR_POLYDRAW = 56;
constexpr DWORD EMR_SETARCDIRECTION = 57;
constexpr DWORD EMR_SETMITERLIMIT = 58;
constexpr DWORD EMR_BEGINPATH = 59;
constexpr DWORD EMR_ENDPATH = 60;
constexpr DWORD EMR_CLOSEFIGURE = 61;
constexpr DWORD EMR_FILLPATH = 62;
constexpr DWORD EMR_STROKEANDFILLPATH = 63;
constexpr DWORD EMR_STROKEPATH = 64;
constexpr DWORD EMR_FLATTENPATH = 65;
constexpr DWORD EMR_WIDENPATH = 66;
constexpr DWORD EMR_SELECTCLIPPATH = 67;
constexpr DWORD EMR_ABORTPATH = 68;
constexpr DWORD EMR_GDICOMMENT = 70;
constexpr DWORD EMR_FILLRGN = 71;
constexpr DWORD EMR_FRAMERGN = 72;
constexpr DWORD EMR_INVERTRGN = 73;
constexpr DWORD EMR_PAINTRGN = 74;
constexpr DWORD EMR_EXTSELECTCLIPRGN = 75;
constexpr DWORD EMR_BITBLT = 76;
constexpr DWORD EMR_STRETCHBLT = 77;
constexpr DWORD EMR_MASKBLT = 78;
constexpr DWORD EMR_PLGBLT = 79;
constexpr DWORD EMR_SETDIBITSTODEVICE = 80;
constexpr DWORD EMR_STRETCHDIBITS = 81;
constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr DWORD EMR_EXTTEXTOUTA = 83;
constexpr DWORD EMR_EXTTEXTOUTW = 84;
constexpr DWORD EMR_POLYBEZIER16 = 85;
constexpr DWORD EMR_POLYGON16 = 86;
constexpr DWORD EMR_POLYLINE16 = 87;
constexpr DWORD EMR_POLYBEZIERTO16 = 88;
constexpr DWORD EMR_POLYLINETO16 = 89;
constexpr DWORD EMR_POLYPOLYLINE16 = 90;
constexpr DWORD EMR_POLYPOLYGON16 = 91;
constexpr DWORD EMR_POLYDRAW16 = 92;
constexpr DWORD EMR_CREATEMONOBRUSH = 93;
constexpr DWORD EMR_CREATEDIBPATTERNBRUSHPT = 94;
constexpr DWORD EMR_EXTCREATEPEN = 95;
constexpr DWORD EMR_POLYTEXTOUTA = 96;
constexpr DWORD EMR_POLYTEXTOUTW = 97;
constexpr DWORD EMR_SETICMMODE = 98;
constexpr DWORD EMR_CREATECOLORSPACE = 99;
constexpr DWORD EMR_SETCOLORSPACE = 100;
constexpr DWORD EMR_DELETECOLORSPACE = 101;
constexpr DWORD EMR_GLSRECORD = 102;
constexpr DWORD EMR_GLSBOUNDEDRECORD = 103;
constexpr DWORD EMR_PIXELFORMAT = 104;
constexpr DWORD EMR_DRAWESCAPE = 105;
constexpr DWORD EMR_EXTESCAPE = 106;
constexpr DWORD EMR_SMALLTEXTOUT = 108;
constexpr DWORD EMR_FORCEUFIMAPPING = 109;
constexpr DWORD EMR_NAMEDESCAPE = 110;
constexpr DWORD EMR_COLORCORRECTPALETTE = 111;
constexpr DWORD EMR_SETICMPROFILEA = 112;
constexpr DWORD EMR_SETICMPROFILEW = 113;
constexpr DWORD EMR_ALPHABLEND = 114;
constexpr DWORD EMR_SETLAYOUT = 115;
constexpr DWORD EMR_TRANSPARENTBLT = 116;
constexpr DWORD EMR_GRADIENTFILL = 118;
constexpr DWORD EMR_SETLINKEDUFIS = 119;
constexpr DWORD EMR_SETTEXTJUSTIFICATION = 120;
constexpr DWORD EMR_COLORMATCHTOTARGETW = 121;
constexpr DWORD EMR_CREATECOLORSPACEW = 122;
constexpr DWORD EMR_MIN = 1;
constexpr DWORD EMR_MAX = 122;

// " EMF" as the header's dSignature reads it.
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;
constexpr DWORD ENHMETA_VERSION = 0x00010000;
// A SELECTOBJECT/DELETEOBJECT index with this bit set names a stock object.
constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;

// First DWORD of a GDICOMMENT's data: the kinds a reader must recognise.
constexpr DWORD EMR_COMMENT_EMFPLUS = 0x2B464D45;   // "EMF+"
constexpr DWORD EMR_COMMENT_PUBLIC = 0x43494447;    // "GDIC"
constexpr DWORD EMR_COMMENT_EMFSPOOL = 0x00000000;  // spool records

// Sizes of the fixed parts.
constexpr std::size_t kEmfRecordHeaderSize = 8;
constexpr std::size_t kEmfHeaderBaseSize = 88;   // up to szlMillimeters
constexpr std::size_t kEmfHeaderExt1Size = 100;  // + pixel format, OpenGL
constexpr std::size_t kEmfHeaderExt2Size = 108;  // + szlMicrometers
constexpr std::size_t kEmfLogFontWSize = 92;

// ---- plain values of the records -----------------------------------------
struct TEmfPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const TEmfPoint&) const = default;
};
struct TEmfSize {
  std::int32_t cx = 0, cy = 0;
  bool operator==(const TEmfSize&) const = default;
};
struct TEmfRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TEmfRect&) const = default;
};
struct TEmfXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// A device-independent bitmap carried inside a record: header and bits, both
// checked to lie inside the record. Empty (null pointers) when absent.
struct TEmfDib {
  const std::uint8_t* bmi = nullptr;
  std::size_t bmiSize = 0;
  const std::uint8_t* bits = nullptr;
  std::size_t bitsSize = 0;
  bool Present() const { return bmi && bmiSize; }
};

struct TEmfLogFont {
  std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  UnicodeString faceName;  // up to the first NUL of the 32-character field
};

// ---- decoded records, one alternative per layout -----------------------------
struct TEmfRawData {};  // read but not interpreted (size checked only)
struct TEmfEmptyData {};

struct TEmfHeaderData {
  TEmfRect bounds;  // device pixels, inclusive
  TEmfRect frame;   // 0.01 mm, inclusive
  DWORD signature = 0, version = 0, bytes = 0, records = 0;
  Word handles = 0, reserved = 0;
  DWORD nDescription = 0, offDescription = 0, nPalEntries = 0;
  TEmfSize device, millimeters;
  bool hasExt1 = false, hasExt2 = false;
  DWORD cbPixelFormat = 0, offPixelFormat = 0, openGL = 0;
  TEmfSize micrometers;
  UnicodeString description;  // the two strings, NUL separator kept
};

struct TEmfValueData {  // one or two 32-bit values
  DWORD value = 0, value2 = 0;
};
struct TEmfPointData {
  TEmfPoint pt;
};
struct TEmfSizeData {
  TEmfSize size;
};
struct TEmfScaleData {
  std::int32_t xNum = 0, xDenom = 0, yNum = 0, yDenom = 0;
};
struct TEmfRectData {
  TEmfRect rect;
};
struct TEmfRoundRectData {
  TEmfRect box;
  TEmfSize corner;
};
struct TEmfArcData {  // ARC, ARCTO, CHORD, PIE
  TEmfRect box;
  TEmfPoint start, end;
};
struct TEmfAngleArcData {
  TEmfPoint center;
  DWORD radius = 0;
  float startAngle = 0, sweepAngle = 0;
};
struct TEmfXFormData {
  TEmfXForm xform;
  DWORD mode = 0;  // MODIFYWORLDTRANSFORM only
};
struct TEmfPolyData {  // POLY*, POLY*16, POLYDRAW(16)
  TEmfRect bounds;
  std::vector<TEmfPoint> points;
  std::vector<Byte> types;  // POLYDRAW only
  bool is16 = false;
};
struct TEmfPolyPolyData {
  TEmfRect bounds;
  std::vector<DWORD> counts;  // their sum equals points.size()
  std::vector<TEmfPoint> points;
  bool is16 = false;
};
struct TEmfPixelData {  // SETPIXELV, EXTFLOODFILL
  TEmfPoint pt;
  DWORD color = 0;
  DWORD mode = 0;
};
struct TEmfPenData {  // CREATEPEN, EXTCREATEPEN
  DWORD ih = 0;
  DWORD style = 0;
  std::int32_t width = 0;
  DWORD color = 0;
  DWORD brushStyle = 0;
  std::uint64_t hatch = 0;
  std::vector<DWORD> styleEntries;
  TEmfDib dib;
  bool extended = false;
};
struct TEmfBrushData {  // CREATEBRUSHINDIRECT, CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
  DWORD ih = 0;
  DWORD style = 0;
  DWORD color = 0;
  DWORD hatch = 0;
  DWORD usage = 0;
  TEmfDib dib;
};
struct TEmfFontData {
  DWORD ih = 0;
  TEmfLogFont lf;
};
struct TEmfPaletteData {  // CREATEPALETTE, SETPALETTEENTRIES, RESIZEPALETTE
  DWORD ih = 0;
  DWORD start = 0;
  DWORD count = 0;
  std::vector<DWORD> entries;
};
struct TEmfCommentData {
  DWORD cbData = 0;
  const std::uint8_t* data = nullptr;  // cbData bytes inside the record
  DWORD ident = 0;                     // first DWORD of the data, 0 when shorter
};
struct TEmfRegionData {  // FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN, EXTSELECTCLIPRGN
  TEmfRect bounds;
  DWORD ihBrush = 0;
  TEmfSize stroke;
  DWORD mode = 0;
  bool hasRegion = false;
  TEmfRect rgnBound;
  std::vector<TEmfRect> rects;
};
struct TEmfBltData {  // BITBLT .. TRANSPARENTBLT, STRETCHDIBITS, SETDIBITSTODEVICE
  TEmfRect bounds;
  std::int32_t xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
  DWORD rop = 0;  // BLENDFUNCTION for ALPHABLEND, transparent colour for TRANSPARENTBLT
  std::int32_t xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
  TEmfXForm xformSrc;
  DWORD bkColorSrc = 0;
  DWORD usage = 0;
  TEmfDib dib;
  // MASKBLT / PLGBLT
  TEmfPoint plg[3];
  std::int32_t xMask = 0, yMask = 0;
  DWORD usageMask = 0;
  TEmfDib mask;
  // SETDIBITSTODEVICE
  DWORD startScan = 0, scans = 0;
};
struct TEmfTextItem {
  TEmfPoint reference;
  DWORD options = 0;
  TEmfRect rect;
  bool hasRect = true;
  UnicodeString text;            // EXT/POLY/SMALL TEXTOUTW; empty for the A forms
  AnsiString ansi;               // the A forms and SMALLTEXTOUT with 8-bit characters
  std::vector<std::int32_t> dx;  // empty when the record has none
  bool ansiText = false;
};
struct TEmfTextData {  // EXTTEXTOUTA/W, POLYTEXTOUTA/W, SMALLTEXTOUT
  TEmfRect bounds;
  DWORD graphicsMode = 0;
  float exScale = 0, eyScale = 0;
  std::vector<TEmfTextItem> items;
};
struct TEmfVertex {
  std::int32_t x = 0, y = 0;
  Word red = 0, green = 0, blue = 0, alpha = 0;
};
struct TEmfGradientData {
  TEmfRect bounds;
  DWORD mode = 0;
  std::vector<TEmfVertex> vertices;
  std::vector<DWORD> indices;  // 2 per rectangle or 3 per triangle, each < vertices.size()
};
struct TEmfEofData {
  std::vector<DWORD> palette;
  DWORD sizeLast = 0;
};

using TEmfRecordData =
    std::variant<TEmfRawData, TEmfEmptyData, TEmfHeaderData, TEmfValueData, TEmfPointData, TEmfSizeData, TEmfScaleData,
                 TEmfRectData, TEmfRoundRectData, TEmfArcData, TEmfAngleArcData, TEmfXFormData, TEmfPolyData,
                 TEmfPolyPolyData, TEmfPixelData, TEmfPenData, TEmfBrushData, TEmfFontData, TEmfPaletteData,
                 TEmfCommentData, TEmfRegionData, TEmfBltData, TEmfTextData, TEmfGradientData, TEmfEofData>;

// ---- the record table ----------------------------------------------------------
// How the reader decodes a type: one layout serves every type that shares it.
enum class TEmfLayout : Byte {
  Raw,
  Header,
  Empty,
  Value,
  Value2,
  Point,
  Size,
  Scale,
  Rect,
  RoundRect,
  Arc,
  AngleArc,
  XForm,
  ModifyXForm,
  Poly,
  Poly16,
  PolyPoly,
  PolyPoly16,
  PolyDraw,
  PolyDraw16,
  Pixel,
  FloodFill,
  CreatePen,
  ExtCreatePen,
  CreateBrush,
  CreateDibBrush,
  CreateFont,
  CreatePalette,
  SetPaletteEntries,
  ResizePalette,
  Comment,
  FillRgn,
  FrameRgn,
  Rgn,
  ExtSelectClipRgn,
  BitBlt,
  StretchBlt,
  MaskBlt,
  PlgBlt,
  SetDIBitsToDevice,
  StretchDIBits,
  ExtTextOutA,
  ExtTextOutW,
  PolyTextOutA,
  PolyTextOutW,
  SmallTextOut,
  GradientFill,
  Eof
};

struct TEmfRecordInfo {
  DWORD type;
  const char* name;     // "EMR_RECTANGLE"
  std::size_t minSize;  // smallest valid record, 8-byte header included
  TEmfLayout layout;
};

// The entry of `type`; nullptr for a number MS-EMF does not define.
const TEmfRecordInfo* EmfRecordInfo(DWORD type);
// "EMR_RECTANGLE", or "EMR_UNKNOWN_<n>" for an undefined type.
std::string EmfRecordName(DWORD type);

}  // namespace tabrix
