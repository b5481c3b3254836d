// Bitmap objects: device-dependent bitmaps, DIB sections and the transfer of
// their pixels in DIB formats.

#include <algorithm>
#include <cstring>

#include "platform/base/ByteCursor.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/DibViewInternal.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix {

namespace {

// Index 0 is black, index 1 white.
std::vector<RGBQUAD> MonoTable() { return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}; }

// The colour table a DIB of `bits` gets when the caller asks for a format
// the bitmap does not have: black/white, the 16 VGA colours, or a 6x6x6
// colour cube with greys.
std::vector<RGBQUAD> DefaultTable(WORD bits) {
  // For 8 bits the table is the 16 fixed colours, then 216 cube entries with each channel 0, 51,
  // ..., 255, then greys up to 256 entries.
  if (bits == 1) return MonoTable();
  std::vector<RGBQUAD> t;
  static constexpr BYTE kVga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                       {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  // Each row is read as red, green, blue and stored in RGBQUAD's blue, green, red order.
  for (const auto& c : kVga) t.push_back(RGBQUAD{c[2], c[1], c[0], 0});
  if (bits == 4) return t;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        t.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  // 16 + 216 = 232 entries exist at this point; the greys run from 0 at index 232 to 230 at index
  // 255, in steps of 10.
  while (t.size() < 256) {
    const BYTE v = static_cast<BYTE>((t.size() - 232) * 10);
    t.push_back(RGBQUAD{v, v, v, 0});
  }
  return t;
}

// The handle table takes the bitmap, and the handle is built from its id.
HBITMAP RegisterBitmap(std::shared_ptr<TGdiBitmap> bm) { return HBITMAP::FromId(RegisterGdiObject(std::move(bm))); }

std::shared_ptr<TGdiBitmap> MakeDdb(int width, int height, WORD bits) {
  auto bm = std::make_shared<TGdiBitmap>();
  BITMAPINFOHEADER h;
  h.biWidth = width;
  h.biHeight = -height;  // device bitmaps keep their rows top-down
  h.biBitCount = bits;
  h.biCompression = BI_RGB;
  // A failed Allocate gives null, which both callers below turn into a null handle.
  if (!bm->Allocate(h)) return nullptr;
  // Only monochrome bitmaps get a colour table; 32-bit ones have none.
  if (bits == 1) bm->ColorTable = MonoTable();
  return bm;
}

}  // namespace

// Only one plane and 1 or 32 bits per pixel are accepted. A zero width or height gives a 1 x 1
// monochrome bitmap, whatever bitCount says.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width < 0 || height < 0 || planes != 1) return HBITMAP();
  if (width == 0 || height == 0) {
    width = height = 1;
    bitCount = 1;
  }
  if (bitCount != 1 && bitCount != 32) return HBITMAP();
  auto bm = MakeDdb(width, height, static_cast<WORD>(bitCount));
  if (!bm) return HBITMAP();
  if (bits) {
    // Rows of the caller's block are padded to 2 bytes, top row first.
    const std::size_t srcStride = ((static_cast<std::size_t>(width) * bitCount + 15) / 16) * 2;
    // For example, width 20 at 1 bit gives a source stride of 4 bytes but only 3 bytes of pixels,
    // so each row copies 3 bytes and skips the padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 7) / 8;
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) std::memcpy(bm->Row(y), src + static_cast<std::size_t>(y) * srcStride, rowBytes);
  }
  return RegisterBitmap(bm);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx || width < 0 || height < 0) return HBITMAP();
  // A zero size answers a 1 x 1 monochrome bitmap, not one that matches the DC.
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A memory DC with its monochrome bitmap selected makes monochrome bitmaps.
  const auto& selected = ctx->State().Bitmap;
  WORD bits = 32;
  // Every other DC, including screen and metafile DCs, gets 32-bit bitmaps.
  if (ctx->ObjectType() == OBJ_MEMDC && selected && selected->BitCount() == 1) bits = 1;
  auto bm = MakeDdb(width, height, bits);
  return bm ? RegisterBitmap(bm) : HBITMAP();
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset) {
  // The pointer is cleared first so that any failure leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return HBITMAP();
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The header must be at least a BITMAPINFOHEADER and no larger than kMaxDibHeaderSize.
  if (h.biSize < 40 || h.biSize > kMaxDibHeaderSize) return HBITMAP();
  auto bm = std::make_shared<TGdiBitmap>();
  if (!bm->Allocate(h)) return HBITMAP();
  bm->IsDibSection = true;
  const BYTE* base = reinterpret_cast<const BYTE*>(info);
  if (h.biCompression == BI_BITFIELDS) {
    // The masks follow a 40-byte header or lie inside a larger one, the same rule TDibView uses.
    std::memcpy(bm->Masks, base + (h.biSize >= 52 ? 40 : h.biSize), 12);
  } else if (h.biBitCount <= 8) {
    const std::size_t colors = DibColorCount(h);
    std::vector<PALETTEENTRY> palette;
    // DIB_PAL_COLORS indexes are resolved once, at creation, through the palette selected in `dc`.
    if (usage == DIB_PAL_COLORS) {
      TDeviceContext* ctx = DeviceContextFromHandle(dc);
      if (ctx && ctx->State().Palette) palette = ctx->State().Palette->Entries;
    }
    for (std::size_t i = 0; i < colors; ++i) {
      RGBQUAD q;
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        std::memcpy(&index, base + h.biSize + 2 * i, 2);
        if (index < palette.size()) q = RGBQUAD{palette[index].peBlue, palette[index].peGreen, palette[index].peRed, 0};
      } else {
        std::memcpy(&q, base + h.biSize + 4 * i, 4);
      }
      bm->ColorTable.push_back(q);
    }
    // biClrUsed records how many entries were read.
    bm->Info.biClrUsed = static_cast<DWORD>(colors);
  }
  // The caller gets the bitmap's own pixel memory and writes pixels into it directly.
  if (bits) *bits = bm->Bits();
  return RegisterBitmap(bm);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto bm = FindGdiObjectAs<TGdiBitmap>(bitmap);
  if (!bm || !info || !DeviceContextFromHandle(dc) || !bm->Bits()) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biSize > kMaxDibHeaderSize) return 0;
  // A zero bit count asks for the bitmap's own format. The header is filled in, with a positive
  // height and so bottom-up; without a buffer, only the header and any masks are answered, and the
  // function answers 1.
  if (h.biBitCount == 0) {
    // Describe the bitmap's own format.
    h.biWidth = bm->Width();
    h.biHeight = bm->Height();
    h.biPlanes = 1;
    h.biBitCount = bm->BitCount();
    h.biCompression = bm->Info.biCompression;
    h.biSizeImage = static_cast<DWORD>(DibImageSize(h));
    h.biClrUsed = 0;
    if (!bits) {
      if (h.biCompression == BI_BITFIELDS) std::memcpy(DibColorTable(info), bm->Masks, 12);
      return 1;
    }
  }
  const WORD bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
  h.biSizeImage = static_cast<DWORD>(DibImageSize(h));
  // Colour table of the requested format.
  std::vector<RGBQUAD> table;
  if (bpp <= 8) {
    // The bitmap's own table serves when its depth matches; otherwise a default table is used.
    // Resizing to 1 << bpp entries truncates it or pads it with zeros.
    table = (bm->BitCount() == bpp && !bm->ColorTable.empty()) ? bm->ColorTable : DefaultTable(bpp);
    table.resize(std::size_t{1} << bpp);
    h.biClrUsed = 0;
    // With DIB_PAL_COLORS, the table in `info` is left as it is.
    if (usage == DIB_RGB_COLORS) std::memcpy(DibColorTable(info), table.data(), table.size() * 4);
  } else if (h.biCompression == BI_BITFIELDS) {
    // The masks written for BI_BITFIELDS are 5-6-5 at 16 bits and 8-8-8 at 32 bits.
    DWORD masks[3] = {bpp == 16 ? 0xF800u : 0xFF0000u, bpp == 16 ? 0x07E0u : 0x00FF00u,
                      bpp == 16 ? 0x001Fu : 0x0000FFu};
    std::memcpy(DibColorTable(info), masks, 12);
  }
  // Without a buffer, only the header and the table are answered.
  if (!bits) return 1;

  // Write the rows through a scratch bitmap of the requested format.
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (start >= static_cast<UINT>(height)) return 0;
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - start);
  TGdiBitmap scratch;
  BITMAPINFOHEADER sh = h;
  // The scratch bitmap holds just those lines, in the caller's row order, so its pixel block can
  // be copied to `bits` in one piece.
  sh.biHeight = h.biHeight < 0 ? -static_cast<LONG>(count) : static_cast<LONG>(count);
  if (count == 0 || !scratch.Allocate(sh)) return 0;
  scratch.ColorTable = table;
  if (h.biCompression == BI_BITFIELDS) std::memcpy(scratch.Masks, DibColorTable(info), 12);
  for (UINT i = 0; i < count; ++i) {
    // Scan line `start + i`, counted from the bottom for bottom-up DIBs.
    const LONG scan = static_cast<LONG>(start + i);
    const LONG srcY = h.biHeight < 0 ? scan : height - 1 - scan;
    const LONG dstY = h.biHeight < 0 ? static_cast<LONG>(i) : static_cast<LONG>(count - 1 - i);
    // Rows and columns beyond the bitmap's size are not written in the scratch bitmap.
    if (srcY >= bm->Height()) continue;
    for (LONG x = 0; x < h.biWidth && x < bm->Width(); ++x) {
      if (bpp == 32 && bm->BitCount() == 32 && h.biCompression == BI_RGB && bm->Info.biCompression == BI_RGB) {
        std::memcpy(scratch.Row(dstY) + 4 * x, bm->Row(srcY) + 4 * x, 4);  // keeps alpha
      } else {
        scratch.SetPixelColor(x, dstY, bm->GetPixelColor(x, srcY));
      }
    }
  }
  // The whole scratch block is copied; its size follows from `count` rows in the requested format.
  std::memcpy(bits, scratch.Bits(), scratch.BitsSize());
  return static_cast<int>(count);
}

// Unlike GetDIBits, `dc` may be invalid here; it only supplies the palette for DIB_PAL_COLORS.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto bm = FindGdiObjectAs<TGdiBitmap>(bitmap);
  if (!bm || !info || !bits || !bm->Bits()) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biSize > kMaxDibHeaderSize || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
    return 0;
  }
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (start >= static_cast<UINT>(height)) return 0;
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - start);
  if (count == 0) return 0;
  // The caller's block holds only `count` scan lines.
  BITMAPINFOHEADER part = h;
  // `part` describes only the lines passed in, so the view checks `bits` against their size alone.
  part.biHeight = h.biHeight < 0 ? -static_cast<LONG>(count) : static_cast<LONG>(count);
  const std::size_t headerSize = DibHeaderSize(h, usage);
  // The header copy is zero-padded to at least 52 bytes, so that masks after a 40-byte header lie
  // within the span the view checks.
  std::vector<BYTE> header(std::max<std::size_t>(headerSize, 52));
  std::memcpy(header.data(), info, headerSize);
  // The shortened height replaces the caller's height in the copy only; `info` itself is not
  // changed.
  std::memcpy(header.data(), &part, sizeof part);
  std::vector<PALETTEENTRY> palette;
  if (TDeviceContext* ctx = DeviceContextFromHandle(dc); ctx && ctx->State().Palette)
    palette = ctx->State().Palette->Entries;
  TDibView view(reinterpret_cast<const BITMAPINFO*>(header.data()), header.size(), bits, DibImageSize(part), usage,
                &palette);
  if (!view.Valid()) return 0;
  for (UINT i = 0; i < count; ++i) {
    const LONG scan = static_cast<LONG>(start + i);
    // This mirrors GetDIBits: in a bottom-up block, line i is stored last-first and lands on
    // bitmap row height - 1 - scan.
    const LONG dstY = h.biHeight < 0 ? scan : height - 1 - scan;
    const LONG srcY = h.biHeight < 0 ? static_cast<LONG>(i) : static_cast<LONG>(count - 1 - i);
    if (dstY >= bm->Height()) continue;
    for (LONG x = 0; x < h.biWidth && x < bm->Width(); ++x) {
      // When both the target and the source are plain 32-bit, PixelBgra carries the fourth byte
      // along with the colour.
      if (bm->BitCount() == 32 && bm->Info.biCompression == BI_RGB && view.BitCount() == 32) {
        BYTE px[4];
        view.PixelBgra(x, srcY, px);
        std::memcpy(bm->Row(dstY) + 4 * x, px, 4);
      } else {
        bm->SetPixelColor(x, dstY, view.Pixel(x, srcY));
      }
    }
  }
  return static_cast<int>(count);
}

}  // namespace tabrix
