/*
 * Reads the pixels of a DIB without copying them. The constructor checks the header, the colour
 * table or masks, and the pixel block against the sizes given, and sets FValid only after every
 * check passes; a view that fails any check stays invalid, and every read on it answers black or
 * 0. FromPacked splits one block into header and pixels before calling the constructor. FromBitmap
 * points at a bitmap object's own pixels and table, so that bitmap must outlive the view. Pixel,
 * PixelIndex and PixelBgra bounds-check (x, y), then find the row through RowPtr, which maps a y
 * counted from the top onto the stored row order.
 */
#include <cstring>

#include "platform/base/ByteCursor.h"
#include "platform/win/gdi/DibViewInternal.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix {

TDibView::TDibView(const BITMAPINFO* info, std::size_t infoSize, const void* bits, std::size_t bitsSize, UINT usage,
                   const std::vector<PALETTEENTRY>* palette) {
  // Fewer than 40 bytes cannot hold the BITMAPINFOHEADER copied next; every early return leaves
  // the view invalid.
  if (!info || !bits || infoSize < 40) return;
  BITMAPINFOHEADER h;
  std::memcpy(static_cast<void*>(&h), info, sizeof h);
  if (h.biSize < 40 || h.biSize > infoSize) return;
  const WORD bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return;
  // INT32_MIN is refused because the height is negated below, and that value has no positive
  // counterpart.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return;
  const std::size_t image = DibImageSize(h);
  if (image == 0 || image > bitsSize) return;
  const std::size_t colors = DibColorCount(h);
  // DIB_PAL_COLORS tables hold 2-byte palette indexes; with BI_BITFIELDS the entries are 4-byte
  // masks whatever the usage.
  const std::size_t entry = (usage == DIB_PAL_COLORS && h.biCompression != BI_BITFIELDS) ? 2 : 4;
  std::size_t tableEnd = 0;
  // The end of the table is summed with an overflow check, so a wrapped sum cannot slip under the
  // size test below.
  if (!CheckedAdd(h.biSize, colors * entry, tableEnd)) return;
  const BYTE* base = reinterpret_cast<const BYTE*>(info);
  if (h.biCompression == BI_BITFIELDS) {
    if (bpp != 16 && bpp != 32) return;
    // The masks follow a 40-byte header; larger headers carry them inside.
    const std::size_t at = h.biSize >= 52 ? 40 : h.biSize;
    // All three 4-byte masks must lie inside the span given.
    if (at + 12 > infoSize) return;
    std::memcpy(FMasks, base + at, 12);
    FFields = true;
  } else {
    if (tableEnd > infoSize) return;
    if (bpp <= 8) {
      TByteCursor cur(base + h.biSize, colors * entry);
      for (std::size_t i = 0; i < colors; ++i) {
        if (entry == 2) {
          const WORD index = cur.U16();
          // An index past the palette's end, or a null palette, gives black.
          if (palette && index < palette->size()) {
            const PALETTEENTRY& pe = (*palette)[index];
            FColors.push_back(RGB(pe.peRed, pe.peGreen, pe.peBlue));
          } else {
            FColors.push_back(RGB(0, 0, 0));
          }
        } else {
          // RGBQUAD entries are stored blue, green, red, then a reserved byte, which is skipped.
          const BYTE b = cur.U8(), g = cur.U8(), r = cur.U8();
          cur.U8();
          FColors.push_back(RGB(r, g, b));
        }
      }
    } else if (bpp == 16) {
      // A 16-bit BI_RGB DIB carries no masks; these give 5 bits each to red, green and blue.
      FMasks[0] = 0x7C00, FMasks[1] = 0x03E0, FMasks[2] = 0x001F;
      FFields = true;
    }
  }
  FWidth = h.biWidth;
  // A negative height marks rows stored top row first; the view keeps only the magnitude.
  FHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  FTopDown = h.biHeight < 0;
  FBitCount = bpp;
  FStride = DibStride(h.biWidth, bpp);
  FBits = static_cast<const BYTE*>(bits);
  FValid = true;
}

TDibView TDibView::FromPacked(const BYTE* data, std::size_t size, UINT usage,
                              const std::vector<PALETTEENTRY>* palette) {
  // The header is read here only to size the leading part: DibHeaderSize's answer for `usage`, or
  // the whole header when the masks sit inside a header of 52 bytes or more. The pixels start
  // right after that part, and the constructor checks everything again.
  if (!data || size < 40) return TDibView();
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (h.biSize < 40 || h.biSize > size) return TDibView();
  std::size_t headerSize = DibHeaderSize(h, usage);
  if (h.biCompression == BI_BITFIELDS && h.biSize >= 52) headerSize = h.biSize;
  if (headerSize > size) return TDibView();
  return TDibView(reinterpret_cast<const BITMAPINFO*>(data), headerSize, data + headerSize, size - headerSize, usage,
                  palette);
}

TDibView TDibView::FromBitmap(const TGdiBitmap& bitmap) {
  TDibView v;
  if (!bitmap.Bits()) return v;
  v.FWidth = bitmap.Width();
  v.FHeight = bitmap.Height();
  v.FTopDown = bitmap.TopDown();
  v.FBitCount = bitmap.BitCount();
  v.FStride = bitmap.Stride();
  // The view points at the bitmap's own pixel memory; nothing is copied.
  v.FBits = bitmap.Bits();
  for (const RGBQUAD& q : bitmap.ColorTable) v.FColors.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
  // 16-bit bitmaps always read through the bitmap's masks, as BI_BITFIELDS ones do.
  if (bitmap.BitCount() == 16 || bitmap.Info.biCompression == BI_BITFIELDS) {
    std::memcpy(v.FMasks, bitmap.Masks, sizeof v.FMasks);
    v.FFields = true;
  }
  v.FValid = true;
  return v;
}

const BYTE* TDibView::RowPtr(LONG y) const {
  // Bottom-up DIBs store the bottom row first: with height 10, y 0 maps to stored row 9. There is
  // no bounds check here; every caller checks first.
  const LONG row = FTopDown ? y : FHeight - 1 - y;
  return FBits + static_cast<std::size_t>(row) * FStride;
}

unsigned TDibView::PixelIndex(LONG x, LONG y) const {
  if (!FValid || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  const BYTE* row = RowPtr(y);
  switch (FBitCount) {
    // 1 bit per pixel is read most significant bit first, so x 10 is byte 1 shifted right by 5. At
    // 4 bits, an even x is the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return row[x];
  }
  return 0;
}

COLORREF TDibView::Pixel(LONG x, LONG y) const {
  if (!FValid || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return RGB(0, 0, 0);
  const BYTE* row = RowPtr(y);
  switch (FBitCount) {
    case 1:
    case 4:
    case 8: {
      const unsigned i = PixelIndex(x, y);
      // An index past the colour table gives black.
      return i < FColors.size() ? FColors[i] : RGB(0, 0, 0);
    }
    case 16: {
      // The two bytes form a little-endian 16-bit value, which the masks split into channels.
      const DWORD v = static_cast<DWORD>(row[2 * x]) | (static_cast<DWORD>(row[2 * x + 1]) << 8);
      return RGB(ExtractChannel(v, FMasks[0]), ExtractChannel(v, FMasks[1]), ExtractChannel(v, FMasks[2]));
    }
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 32: {
      if (FFields) {
        DWORD v;
        std::memcpy(&v, row + 4 * x, 4);
        return RGB(ExtractChannel(v, FMasks[0]), ExtractChannel(v, FMasks[1]), ExtractChannel(v, FMasks[2]));
      }
      // BI_RGB 32-bit pixels are blue, green, red and a fourth byte, which is ignored here.
      return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
  }
  return RGB(0, 0, 0);
}

void TDibView::PixelBgra(LONG x, LONG y, BYTE bgra[4]) const {
  // Plain 32-bit pixels are copied raw so that their fourth byte reaches AlphaBlend; every other
  // case, out-of-range points included, goes through Pixel and gets alpha 255.
  if (FValid && FBitCount == 32 && !FFields && x >= 0 && y >= 0 && x < FWidth && y < FHeight) {
    std::memcpy(bgra, RowPtr(y) + 4 * x, 4);
    return;
  }
  const COLORREF c = Pixel(x, y);
  bgra[0] = GetBValue(c);
  bgra[1] = GetGValue(c);
  bgra[2] = GetRValue(c);
  bgra[3] = 255;
}

}  // namespace tabrix
