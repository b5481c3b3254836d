#pragma once
// Device-independent bitmaps in memory, and the BMP/DIB byte formats.
//
// TDib is the pixel store every picture class decodes into and TBitmap
// holds: rows top-down, each row padded to a multiple of 4 bytes as a DIB
// row is, in one of the depths 1, 4, 8 (palette indexes), 24 (B, G, R) or
// 32 (B, G, R, A) bits per pixel. Stored bitmaps of other layouts (16-bit,
// bit fields, run-length coding, OS/2 headers) are converted while reading.
//
// Readers take the bytes through TByteCursor and check every size and count
// against the bytes really there before anything is allocated; a damaged
// or unsupported bitmap raises EInvalidGraphic.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/base/Limits.h"
#include "platform/base/SysTypes.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

struct TRgbQuad {
  Byte Blue = 0;
  Byte Green = 0;
  Byte Red = 0;
  Byte Reserved = 0;
  friend bool operator==(const TRgbQuad&, const TRgbQuad&) = default;
};

// The compression code of a 32-bit BITMAPV4/V5 header with an alpha mask
// (the other BI_* codes are in WinTypes.h).
constexpr DWORD BI_ALPHABITFIELDS = 6;

constexpr std::size_t kBitmapFileHeaderSize = 14;
constexpr std::size_t kBitmapInfoHeaderSize = 40;
constexpr std::size_t kBitmapCoreHeaderSize = 12;

class TDib {
 public:
  TDib() = default;
  // A zero-filled bitmap; bitCount is 1, 4, 8, 24 or 32. Palette depths get
  // a palette of 2^bitCount black entries. Raises EOutOfResources beyond
  // the size limits and EInvalidGraphic for another depth.
  TDib(int width, int height, int bitCount);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BitCount() const { return FBitCount; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  // Bytes per row (a multiple of 4).
  std::size_t Stride() const { return FStride; }
  static std::size_t StrideFor(int width, int bitCount);

  // Row `row` from the top; nullptr outside 0..Height-1.
  Byte* ScanLine(int row);
  const Byte* ScanLine(int row) const;
  std::vector<Byte>& Bits() { return FBits; }
  const std::vector<Byte>& Bits() const { return FBits; }

  // The colour table of a palette depth (may hold fewer entries than the
  // depth allows; indexes past its end read as black). Empty otherwise.
  std::vector<TRgbQuad>& Palette() { return FPalette; }
  const std::vector<TRgbQuad>& Palette() const { return FPalette; }

  // The pixel at (x, y) as B, G, R, A (A = 255 for depths without alpha,
  // the stored fourth byte at 32 bits); black outside the bitmap.
  TRgbQuad Pixel(int x, int y) const;
  // Sets (x, y) at 24 and 32 bits (the nearest palette entry at palette
  // depths); nothing outside the bitmap.
  void SetPixel(int x, int y, TRgbQuad color);
  // Sets the palette index of (x, y) at palette depths; nothing otherwise.
  void SetIndex(int x, int y, unsigned index);

  // The same picture at 32 bits per pixel (alpha 255 unless the source
  // is 32-bit, whose fourth byte is kept).
  TDib ToBgra32() const;
  // The same picture at another depth: 24 and 32 bits convert exactly (the
  // fourth byte becomes 255 going up); palette depths get a standard palette
  // (black/white, the 16 VGA colours, or a 6x6x6 cube with greys) and the
  // nearest entry.
  TDib ConvertTo(int bitCount) const;

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FBitCount = 0;
  std::size_t FStride = 0;
  std::vector<Byte> FBits;
  std::vector<TRgbQuad> FPalette;
};

// The colour table a new bitmap of a palette depth gets: black and white,
// the 16 VGA colours, or a 6 x 6 x 6 colour cube followed by 40 greys.
std::vector<TRgbQuad> StandardPalette(int bitCount);
// The entry of `palette` nearest to `color` (0 for an empty palette).
int NearestPaletteEntry(const std::vector<TRgbQuad>& palette, TRgbQuad color);

// What a BITMAPINFOHEADER (or BITMAPCOREHEADER, V4, V5) says, with its bit
// masks and colour table, as read by ReadDibHeader.
struct TDibHeader {
  std::uint32_t HeaderSize = 0;
  int Width = 0;
  int Height = 0;  // always positive; see TopDown
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = BI_RGB;
  std::uint32_t SizeImage = 0;
  std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
  std::vector<TRgbQuad> Palette;
};

// Reads a bitmap header with its masks and colour table from `info`.
// `doubleHeight` (icons) halves the stored height, which there counts the
// colour rows and the mask rows together. Raises EInvalidGraphic.
TDibHeader ReadDibHeader(TByteCursor& info, bool doubleHeight = false);
// Decodes the pixel rows of `header` from `bits` (consumed). Raises
// EInvalidGraphic when they are damaged or short.
TDib ReadDibBits(const TDibHeader& header, TByteCursor& bits);

// A BMP file (BITMAPFILEHEADER first).
TDib ReadBmpFile(TByteCursor bytes);
// A packed DIB: header, masks, colour table, then the rows.
TDib ReadPackedDib(TByteCursor bytes);
// Header (with colour table) and rows held apart, as metafile records do.
TDib ReadDib(TByteCursor info, TByteCursor bits);

// A BMP file of `dib`: BITMAPINFOHEADER, BI_RGB, rows bottom-up.
std::vector<Byte> WriteBmpFile(const TDib& dib);
// BITMAPINFOHEADER and colour table of `dib` (no file header, no rows).
std::vector<Byte> WriteBitmapInfo(const TDib& dib);
// The rows of `dib` bottom-up, as BITMAPINFOHEADER with a positive height
// expects them.
std::vector<Byte> WriteDibBits(const TDib& dib);

}  // namespace tabrix
