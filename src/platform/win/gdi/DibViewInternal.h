#pragma once
// TDibView: bounded read access to the pixels of a DIB given as a header,
// colour table and pixel block (StretchDIBits, SetDIBits, pattern brushes,
// the source of blits). Every read is checked against the sizes given; an
// invalid DIB reports !Valid() and reads nothing.

#include <cstddef>
#include <vector>

#include "platform/win/WinTypes.h"

namespace tabrix {

class TGdiBitmap;

class TDibView {
 public:
  TDibView() = default;
  // `info` spans `infoSize` bytes (header and colour table), `bits` `bitsSize`.
  // `palette` (may be null) resolves DIB_PAL_COLORS indexes.
  TDibView(const BITMAPINFO* info, std::size_t infoSize, const void* bits, std::size_t bitsSize, UINT usage,
           const std::vector<PALETTEENTRY>* palette = nullptr);
  // A packed DIB (header, table, pixels in one block of `size` bytes).
  static TDibView FromPacked(const BYTE* data, std::size_t size, UINT usage,
                             const std::vector<PALETTEENTRY>* palette = nullptr);
  // The pixels of a bitmap object.
  static TDibView FromBitmap(const TGdiBitmap& bitmap);

  bool Valid() const { return FValid; }
  LONG Width() const { return FWidth; }
  LONG Height() const { return FHeight; }
  WORD BitCount() const { return FBitCount; }

  // Colour at (x, y) counted from the top; black outside.
  COLORREF Pixel(LONG x, LONG y) const;
  // 32-bit pixels: the raw B, G, R, A bytes (alpha for AlphaBlend); other
  // formats answer the colour with alpha 255.
  void PixelBgra(LONG x, LONG y, BYTE bgra[4]) const;
  // Index into the colour table for 1-8 bit DIBs (0 otherwise).
  unsigned PixelIndex(LONG x, LONG y) const;

 private:
  const BYTE* RowPtr(LONG y) const;
  bool FValid = false;
  LONG FWidth = 0;
  LONG FHeight = 0;
  bool FTopDown = false;
  WORD FBitCount = 0;
  std::size_t FStride = 0;
  const BYTE* FBits = nullptr;
  std::vector<COLORREF> FColors;
  DWORD FMasks[3] = {0, 0, 0};
  bool FFields = false;
};

}  // namespace tabrix
