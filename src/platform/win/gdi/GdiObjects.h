#pragma once
// GDI objects and the handle table.
//
// Ownership: the handle table owns every object through a shared_ptr; a device
// context that has an object selected holds a second reference, so that
// DeleteObject on a selected object makes the handle invalid at once (as the
// caller asked) while the DC keeps drawing with it until it is deselected.
// Stock objects live for the whole process and survive DeleteObject.
// The table is guarded by a mutex; the objects themselves are meant for one
// thread at a time.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/base/Limits.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiRegion.h"

namespace tabrix {

class TGdiObject {
 public:
  TGdiObject() = default;
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;
  virtual ~TGdiObject();

  // OBJ_PEN, OBJ_EXTPEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_PAL,
  // OBJ_DC, OBJ_MEMDC, OBJ_ENHMETADC, OBJ_ENHMETAFILE.
  virtual DWORD ObjectType() const = 0;
  // GetObjectW: copies at most `size` bytes of the object's description to
  // `out` and answers the count copied; with a null `out`, the size needed.
  // 0 for objects without a description.
  virtual int GetObjectData(int size, void* out) const { return 0; }

  bool IsStock() const { return FStock; }
  // The handle id this object is registered under (0 before registration).
  std::uint32_t HandleId() const { return FHandleId; }

 private:
  friend std::uint32_t RegisterGdiObject(std::shared_ptr<TGdiObject> object);
  friend void MarkStockObject(TGdiObject& object);
  bool FStock = false;
  std::uint32_t FHandleId = 0;
};

// ---------------------------------------------------------------------------
// Handle table

// Registers `object` and answers its new id (never 0, never reused).
std::uint32_t RegisterGdiObject(std::shared_ptr<TGdiObject> object);
// The object of `id`, or null when the id is 0, unknown or deleted.
std::shared_ptr<TGdiObject> FindGdiObject(std::uint32_t id);
// The same without taking a reference: the object stays valid only while
// its handle does, so callers use it at once and keep nothing.
TGdiObject* FindGdiObjectLink(std::uint32_t id);
// Removes `id` from the table; false when it was not there. Stock objects
// are never removed (false). Holders of a reference keep the object alive.
bool UnregisterGdiObject(std::uint32_t id);
// Marks an object as stock (used for the stock objects only).
void MarkStockObject(TGdiObject& object);
// The index GetStockObject answers `object` for (the first, should two share
// it), -1 for any other handle.
int StockObjectIndex(HGDIOBJ object);
// Number of live (registered) handles; tests use it to find leaks.
std::size_t GdiHandleCount();

// The object of a typed handle, or null when it is invalid or of another type.
template <class T, class H>
std::shared_ptr<T> FindGdiObjectAs(H handle) {
  return std::dynamic_pointer_cast<T>(FindGdiObject(handle.Id));
}

// ---------------------------------------------------------------------------
// Object kinds

class TGdiPen final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return Extended ? OBJ_EXTPEN : OBJ_PEN; }
  int GetObjectData(int size, void* out) const override;

  // PS_* style with end cap, join and type bits (as ExtCreatePen takes them;
  // CreatePen pens are cosmetic unless wider than 1).
  DWORD Style = PS_SOLID;
  // Width in logical units as the caller gave it (0 = one device pixel).
  DWORD Width = 0;
  COLORREF Color = 0;
  UINT BrushStyle = BS_SOLID;
  ULONG_PTR Hatch = 0;
  std::vector<DWORD> StyleEntries;  // PS_USERSTYLE dash lengths
  // True when made by ExtCreatePen (GetObjectW answers an EXTLOGPEN).
  bool Extended = false;

  DWORD PenStyle() const { return Style & PS_STYLE_MASK; }
  LOGPEN AsLogPen() const;
};

class TGdiBrush final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return OBJ_BRUSH; }
  int GetObjectData(int size, void* out) const override;

  UINT Style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN, BS_DIBPATTERNPT
  COLORREF Color = 0;
  ULONG_PTR Hatch = 0;  // HS_* for hatched brushes
  // Pattern brushes: the pattern as a packed DIB (BITMAPINFOHEADER, colour
  // table, pixels), whatever it was made from; `PatternUsage` is DIB_RGB_COLORS
  // or DIB_PAL_COLORS. A BS_PATTERN brush from a monochrome bitmap keeps a
  // 1-bit DIB whose two colours are black and white and draws with the DC's
  // text and background colours, as on the platform.
  std::vector<BYTE> PatternDib;
  UINT PatternUsage = DIB_RGB_COLORS;
  bool MonochromePattern = false;
};

class TGdiFont final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return OBJ_FONT; }
  int GetObjectData(int size, void* out) const override;

  LOGFONTW LogFont;
};

class TGdiRegion final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return OBJ_REGION; }
  TRegion Region;
};

class TGdiPalette final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return OBJ_PAL; }
  int GetObjectData(int size, void* out) const override;  // WORD entry count
  std::vector<PALETTEENTRY> Entries;
};

// A bitmap: a DIB section, a device-dependent bitmap (32 bits per pixel like
// the screen, or 1 bit per pixel for monochrome ones) or the DC's default
// 1 x 1 monochrome bitmap. Pixels are stored as a DIB of `Info`: rows padded
// to 4 bytes, bottom-up when Info.biHeight > 0, top-down when < 0.
class TGdiBitmap final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return OBJ_BITMAP; }
  int GetObjectData(int size, void* out) const override;  // BITMAP or DIBSECTION

  BITMAPINFOHEADER Info;            // biSize 40, BI_RGB or BI_BITFIELDS
  std::vector<RGBQUAD> ColorTable;  // for 1, 4 and 8 bits per pixel
  DWORD Masks[3] = {0, 0, 0};       // BI_BITFIELDS red, green, blue masks
  bool IsDibSection = false;

  LONG Width() const { return Info.biWidth; }
  LONG Height() const { return Info.biHeight < 0 ? -Info.biHeight : Info.biHeight; }
  WORD BitCount() const { return Info.biBitCount; }
  bool TopDown() const { return Info.biHeight < 0; }
  std::size_t Stride() const { return FStride; }
  BYTE* Bits() { return FBits.get(); }
  const BYTE* Bits() const { return FBits.get(); }
  std::size_t BitsSize() const { return FSize; }
  // Start of the row `y` counted from the top of the picture.
  BYTE* Row(LONG y) { return FBits.get() + RowOffset(y); }
  const BYTE* Row(LONG y) const { return FBits.get() + RowOffset(y); }

  // Pixel colour at (x, y) from the top (0x00BBGGRR); CLR_INVALID outside.
  COLORREF GetPixelColor(LONG x, LONG y) const;
  // Sets the pixel to the nearest colour the format can hold.
  void SetPixelColor(LONG x, LONG y, COLORREF color);

  // The bitmap as a packed DIB: BITMAPINFOHEADER, colour table (or masks),
  // pixels. What the metafile recorder stores for blits and pattern brushes.
  std::vector<BYTE> ToPackedDib() const;

  // Allocates zeroed pixels for `info` (1, 4, 8, 16, 24 or 32 bits; width and
  // height at least 1, size bounded). False when the format or size is not
  // accepted.
  bool Allocate(const BITMAPINFOHEADER& info);

 private:
  std::size_t RowOffset(LONG y) const {
    const LONG row = TopDown() ? y : Height() - 1 - y;
    return static_cast<std::size_t>(row) * FStride;
  }
  std::unique_ptr<BYTE[]> FBits;
  std::size_t FStride = 0;
  std::size_t FSize = 0;
};

// Largest DIB header (BITMAPV5HEADER); larger biSize values are damage.
constexpr DWORD kMaxDibHeaderSize = 124;

// Bytes in one row of a DIB: width * bits rounded up to 4 bytes; 0 on overflow.
std::size_t DibStride(LONG width, WORD bitCount);
// Colour-table entries a DIB header announces (biClrUsed or 2^bits for <= 8
// bits; 3 masks for BI_BITFIELDS; 0 otherwise).
std::size_t DibColorCount(const BITMAPINFOHEADER& header);
// Bytes of header plus colour table for `header` and `usage`
// (DIB_PAL_COLORS: 16-bit indexes).
std::size_t DibHeaderSize(const BITMAPINFOHEADER& header, UINT usage);
// Bytes of the pixels of an uncompressed DIB; 0 when the header is invalid.
std::size_t DibImageSize(const BITMAPINFOHEADER& header);

// ---------------------------------------------------------------------------
// Object functions (Windows names and argument order)

BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
// Styles, caps, joins and widths of geometric and cosmetic pens; `brush`
// supplies the colour (solid and hatched brush styles are accepted).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// `packedDib`: BITMAPINFO, colour table and pixels in one block, which the
// caller guarantees to be as large as its header describes (a metafile
// player checks that against the record first).
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// The region is made of `count` rectangles after `data`'s header; `xform`
// (may be null) maps it. Null when the data is inconsistent with `count`.
HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL EqualRgn(HRGN a, HRGN b);
// Bytes needed for the region's RGNDATA when `data` is null or `count` too
// small (then nothing is written); else the bytes written.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data);

HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Device-dependent bitmap: 1 bit (monochrome) or 32 bits per pixel; `bits`
// (may be null) are rows of `bitCount` bits padded to 2 bytes, top row first.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A DIB section; *bits receives the pixel memory (owned by the bitmap, valid
// until it is deleted and deselected). `section` and `offset` are ignored.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// Copies rows [start, start + lines) of the bitmap into `bits` in the format
// `info` asks for (1/4/8/16/24/32 bits, BI_RGB or BI_BITFIELDS); with a null
// `bits`, fills info's header (size, colour table) only. Answers the lines
// copied (or 1 for the header-only call), 0 on failure. Rows are counted from
// the bottom for bottom-up `info`, from the top for top-down.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// One colour channel of a bit-field pixel (BI_BITFIELDS masks) widened to
// 8 bits, and back.
BYTE ExtractChannel(DWORD value, DWORD mask);
DWORD InsertChannel(BYTE c, DWORD mask);

}  // namespace tabrix
