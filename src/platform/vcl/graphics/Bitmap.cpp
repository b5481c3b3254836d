/*
 * Keeps a TBitmap's pixels in a DIB section made by NewImage, reached through the TGdiBitmap
 * record that GdiBitmap() looks up from FHandle, and drawn on through a TBitmapCanvas whose memory
 * DC has that section selected. Resizing or converting a non-empty bitmap goes through NewImage,
 * which frees the old handle and the canvas DC, so SetSize, SetPixelFormat and LoadFromDib first
 * copy out the pixels they keep (raw rows or a TDib from ToDib) and then write them into the new
 * rows. 16-bit formats pass through 24-bit TDibs with Decode16 and Encode16. Changes are reported
 * through Changed(), which the canvas's OnChange also calls after each drawing.
 */
#include "platform/vcl/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

// Bits each pixel takes in the DIB; pf15bit still stores 16 and pfDevice maps to 32. The result 0,
// for pfCustom or an unknown value, is what NewImage and SetPixelFormat reject.
int PixelFormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pfDevice:
    case pf32bit: return 32;
    default: return 0;
  }
}

namespace {

// Target colour for the white fill of new images; NearestPaletteEntry matches it against the
// colour table when the format has one.
constexpr TRgbQuad kWhite = {255, 255, 255, 0};

// A BITMAPINFO with room for the largest colour table.
struct TBitmapInfo256 {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

// Copies the first `pixels` pixels of a packed row and keeps the rest of dst. Whole bytes are
// copied; a partly used last byte takes its high `rest` bits from src, where the leftmost pixels
// sit. Example: 3 pixels at 4 bits give 12 bits, full = 1, rest = 4, mask = 0xF0, so dst[1] takes
// src's high nibble and keeps its own low one.
void CopyRowPrefix(Byte* dst, const Byte* src, int pixels, int bitCount) {
  const std::size_t bits = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(bitCount);
  const std::size_t full = bits / 8;
  std::memcpy(dst, src, full);
  if (const unsigned rest = bits % 8) {
    const Byte mask = static_cast<Byte>(0xFF << (8 - rest));
    dst[full] = static_cast<Byte>((dst[full] & ~mask) | (src[full] & mask));
  }
}

// 16-bit pixels: 5-5-5 for pf15bit, 5-6-5 for pf16bit.
TRgbQuad Decode16(std::uint16_t v, bool six) {
  // Each field is scaled from its own range to 0..255 with truncation: a 5-bit 31 gives 255 and 16
  // gives 16 * 255 / 31 = 131.
  TRgbQuad q;
  const unsigned b = v & 0x1F;
  const unsigned g = six ? (v >> 5) & 0x3F : (v >> 5) & 0x1F;
  const unsigned r = six ? (v >> 11) & 0x1F : (v >> 10) & 0x1F;
  q.Blue = static_cast<Byte>(b * 255 / 31);
  q.Green = static_cast<Byte>(six ? g * 255 / 63 : g * 255 / 31);
  q.Red = static_cast<Byte>(r * 255 / 31);
  q.Reserved = 255;
  return q;
}

// Inverse of Decode16 with rounding to nearest: 255 gives (7905 + 127) / 255 = 31 and 128 gives
// (3968 + 127) / 255 = 16.
std::uint16_t Encode16(TRgbQuad q, bool six) {
  const unsigned r = (q.Red * 31 + 127) / 255, b = (q.Blue * 31 + 127) / 255;
  if (six) return static_cast<std::uint16_t>((r << 11) | (((q.Green * 63 + 127) / 255) << 5) | b);
  return static_cast<std::uint16_t>((r << 10) | (((q.Green * 31 + 127) / 255) << 5) | b);
}

}  // namespace

// The canvas of a bitmap: a memory DC with the bitmap selected, made on the
// first drawing and freed whenever the bitmap's handle changes.
class TBitmapCanvas final : public TCanvas {
 public:
  // Holds only a pointer to the bitmap, which owns this canvas through FCanvas; no DC exists until
  // the first drawing calls CreateHandle.
  explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // The TCanvas handle is cleared first so its font, pen and brush leave the DC. Then the object
  // the DC held at creation is put back, so the bitmap is no longer selected when the DC is
  // deleted.
  void FreeContext() {
    if (!FDC) return;
    const HDC dc = FDC;
    SetHandle(nullptr);
    if (FOldBitmap) ::tabrix::SelectObject(dc, FOldBitmap);
    DeleteDC(dc);
    FDC = nullptr;
    FOldBitmap = nullptr;
  }

 protected:
  // Called by RequiredState when drawing needs a handle. It makes a memory DC, selects the current
  // DIB section into it and keeps the displaced object for FreeContext. An empty bitmap has no
  // handle, so nothing is selected. If no DC can be made, no handle is set and RequiredState
  // raises EInvalidOperation.
  void CreateHandle() override {
    if (FDC) return;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    if (const HBITMAP bitmap = FBitmap->Handle()) FOldBitmap = HGDIOBJ(::tabrix::SelectObject(dc, bitmap));
    FDC = dc;
    SetHandle(dc);
  }

 private:
  TBitmap* FBitmap;
  HDC FDC;
  HGDIOBJ FOldBitmap;
};

// The class record is built once, with a factory that makes an empty TBitmap, and the same static
// record is returned on each call.
TGraphicClass TBitmap::Class() {
  static const TGraphicClassInfo info = {"TBitmap", [] { return std::unique_ptr<TGraphic>(new TBitmap()); }};
  return &info;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() { FreeHandles(); }

// Null when the bitmap has no handle or the object table does not know FHandle as a bitmap.
TGdiBitmap* TBitmap::GdiBitmap() const { return FHandle ? FindGdiObjectAs<TGdiBitmap>(FHandle).get() : nullptr; }

// Drops only the canvas's memory DC. The canvas object and its font, pen and brush stay, and the
// next drawing makes a new DC.
void TBitmap::FreeContext() {
  if (FCanvas) FCanvas->FreeContext();
}

// The DC is freed first so that FHandle is no longer selected into it when the bitmap object is
// deleted.
void TBitmap::FreeHandles() {
  FreeContext();
  if (FPalette) {
    DeleteObject(FPalette);
    FPalette = nullptr;
  }
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
}

// Replaces the picture with a white DIB section of the given size and format. The old handles go
// first, so after any throw below the bitmap has no handle. For 1, 4 and 8 bits the colour table
// is `table` when it is non-empty and StandardPalette(bits) otherwise.
void TBitmap::NewImage(int width, int height, TPixelFormat format, const std::vector<TRgbQuad>* table) {
  FreeHandles();
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FPixelFormat = format;
  // A zero or negative side gives an empty bitmap with both sides 0 and no handle, and the format
  // is kept.
  if (Empty()) {
    FWidth = FHeight = 0;
    return;
  }
  const int bits = PixelFormatBits(format);
  if (!bits) throw EInvalidGraphic("Invalid pixel format");
  std::size_t pixels = 0;
  // The sides and the pixel count are bounded, and the product is checked for overflow, before
  // anything is allocated; on failure the size is reset to 0.
  if (FWidth > kMaxDibSide || FHeight > kMaxDibSide ||
      !CheckedMul(static_cast<std::size_t>(FWidth), static_cast<std::size_t>(FHeight), pixels) ||
      pixels > kMaxDibPixels) {
    FWidth = FHeight = 0;
    throw EOutOfResources("Not enough storage is available to process this command");
  }
  auto info = std::make_unique<TBitmapInfo256>();
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = FWidth;
  // A positive biHeight makes a bottom-up DIB; Row(y), which ScanLine returns, counts from the
  // top.
  info->bmiHeader.biHeight = FHeight;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  info->bmiHeader.biCompression = BI_RGB;
  std::vector<TRgbQuad> colors;
  if (bits <= 8) {
    colors = table && !table->empty() ? *table : StandardPalette(bits);
    // Keeps at most 2^bits entries: a 300-entry table for pf8bit keeps its first 256, and for
    // pf1bit its first 2.
    colors.resize(std::min<std::size_t>(colors.size(), std::size_t{1} << bits));
    info->bmiHeader.biClrUsed = static_cast<DWORD>(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
      info->bmiColors[i] = {colors[i].Blue, colors[i].Green, colors[i].Red, 0};
    }
  } else if (format == pf16bit) {
    // With BI_BITFIELDS, three DWORD channel masks take the place of the colour table. pf15bit
    // stays BI_RGB, which the platform reads as 5-5-5.
    info->bmiHeader.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info->bmiColors, masks, sizeof masks);
  }
  void* bitsPtr = nullptr;
  // With DIB_RGB_COLORS no DC is needed to read the table. bitsPtr receives the pixel memory,
  // which is then reached through Row().
  FHandle =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.get()), DIB_RGB_COLORS, &bitsPtr, nullptr, 0);
  TGdiBitmap* gdi = GdiBitmap();
  // A handle that the object table does not know as a bitmap counts as failed creation.
  if (!gdi) {
    FHandle = nullptr;
    FWidth = FHeight = 0;
    throw EOutOfResources("Not enough storage is available to process this command");
  }
  // A new picture is white: the first row is made white, the others copied.
  Byte* row = gdi->Row(0);
  const std::size_t stride = gdi->Stride();
  switch (bits) {
    case 1:
    case 4:
    case 8: {
      // The index of the entry nearest white is packed into a byte: at 8 bits the index itself, at
      // 4 bits in both nibbles, so index 7 gives 0x77; at 1 bit any nonzero index sets all eight
      // pixels to 1.
      const int white = NearestPaletteEntry(colors, kWhite);
      const Byte fill = bits == 8   ? static_cast<Byte>(white)
                        : bits == 4 ? static_cast<Byte>(white << 4 | white)
                                    : static_cast<Byte>(white ? 0xFF : 0x00);
      std::memset(row, fill, stride);
      break;
    }
    case 16: {
      // Every channel bit is set; pf15bit leaves the top bit clear. Pixels are written low byte
      // first.
      const std::uint16_t w = format == pf16bit ? 0xFFFF : 0x7FFF;
      for (int x = 0; x < FWidth; ++x) {
        row[2 * x] = static_cast<Byte>(w);
        row[2 * x + 1] = static_cast<Byte>(w >> 8);
      }
      break;
    }
    case 24: std::memset(row, 0xFF, stride); break;
    case 32:
      for (int x = 0; x < FWidth; ++x) {
        Byte* p = row + 4 * static_cast<std::size_t>(x);
        p[0] = p[1] = p[2] = 0xFF;
        p[3] = 0;  // as the platform's white fills leave it
      }
      break;
  }
  // The other rows copy the finished first row, padding included, since whole strides are copied.
  for (int y = 1; y < FHeight; ++y) std::memcpy(gdi->Row(y), row, stride);
}

// Nothing happens unless the size changes. If the old or the new size is empty there is nothing to
// keep, so a fresh white image is made in the current format with the current colour table.
void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  if (Empty() || !width || !height) {
    const std::vector<TRgbQuad> table = ColorTable();
    NewImage(width, height, FPixelFormat, table.empty() ? nullptr : &table);
    Changed();
    return;
  }
  // Keep the old picture in the common area.
  const int bits = PixelFormatBits(FPixelFormat);
  const int oldWidth = FWidth, oldHeight = FHeight;
  // The old rows are copied out first because NewImage deletes the DIB section that holds them.
  const std::size_t oldStride = GdiBitmap()->Stride();
  std::vector<Byte> old(oldStride * static_cast<std::size_t>(oldHeight));
  for (int y = 0; y < oldHeight; ++y) std::memcpy(old.data() + oldStride * y, GdiBitmap()->Row(y), oldStride);
  const std::vector<TRgbQuad> table = ColorTable();
  NewImage(width, height, FPixelFormat, table.empty() ? nullptr : &table);
  TGdiBitmap* gdi = GdiBitmap();
  // Rows and columns both keep only the common part: 10x10 resized to 5x20 copies the top 10 rows,
  // 5 pixels each, and the rows below stay white.
  const int rows = std::min(oldHeight, FHeight);
  const int cols = std::min(oldWidth, FWidth);
  for (int y = 0; y < rows; ++y) CopyRowPrefix(gdi->Row(y), old.data() + oldStride * y, cols, bits);
  Changed();
}

// 16-bit bitmaps come out as 24-bit, decoded pixel by pixel. 5-6-5 is chosen by the format or, for
// a handle taken over, by a 0x07E0 green mask.
TDib TBitmap::ToDib() const {
  if (Empty()) return TDib();
  const TGdiBitmap* gdi = GdiBitmap();
  const int bits = gdi->BitCount();
  if (bits == 16) {
    const bool six = FPixelFormat == pf16bit || (gdi->Info.biCompression == BI_BITFIELDS && gdi->Masks[1] == 0x07E0);
    TDib dib(FWidth, FHeight, 24);
    for (int y = 0; y < FHeight; ++y) {
      const Byte* row = gdi->Row(y);
      for (int x = 0; x < FWidth; ++x)
        dib.SetPixel(x, y, Decode16(static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8), six));
    }
    return dib;
  }
  TDib dib(FWidth, FHeight, bits);
  // Palette depths replace the TDib's default palette with the colour table; other depths copy
  // only rows.
  if (bits <= 8) {
    dib.Palette().clear();
    for (const RGBQUAD& q : gdi->ColorTable) dib.Palette().push_back({q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
  }
  // Rows are copied up to the shorter stride, so neither buffer is read or written past its own
  // row length.
  const std::size_t n = std::min(dib.Stride(), gdi->Stride());
  for (int y = 0; y < FHeight; ++y) std::memcpy(dib.ScanLine(y), gdi->Row(y), n);
  return dib;
}

// An empty dib empties the bitmap and keeps its format. Depths 1, 4, 8 and 24 keep their own
// format; any other depth gets pf32bit and its raw rows copied up to the shorter stride.
void TBitmap::LoadFromDib(const TDib& dib) {
  if (dib.Empty()) {
    NewImage(0, 0, FPixelFormat, nullptr);
    Changed();
    return;
  }
  TPixelFormat format = pf32bit;
  switch (dib.BitCount()) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 24: format = pf24bit; break;
    default: format = pf32bit; break;
  }
  NewImage(dib.Width(), dib.Height(), format, dib.BitCount() <= 8 ? &dib.Palette() : nullptr);
  TGdiBitmap* gdi = GdiBitmap();
  const std::size_t n = std::min(dib.Stride(), gdi->Stride());
  for (int y = 0; y < FHeight; ++y) std::memcpy(gdi->Row(y), dib.ScanLine(y), n);
  Changed();
}

// pfCustom is refused before anything changes. An empty bitmap only records the format. Otherwise
// the pixels are read through ToDib before NewImage frees them and are then written back in the
// new layout.
void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FPixelFormat) return;
  if (format == pfCustom || PixelFormatBits(format) == 0) throw EInvalidGraphic("Invalid pixel format");
  if (Empty()) {
    FPixelFormat = format;
    Changed();
    return;
  }
  const TDib source = ToDib();
  const int bits = PixelFormatBits(format);
  // 16-bit targets are encoded pixel by pixel, 5-6-5 for pf16bit and 5-5-5 for pf15bit. Other
  // depths use TDib::ConvertTo and take its palette as the new colour table.
  if (bits == 16) {
    NewImage(FWidth, FHeight, format, nullptr);
    TGdiBitmap* gdi = GdiBitmap();
    for (int y = 0; y < FHeight; ++y) {
      Byte* row = gdi->Row(y);
      for (int x = 0; x < FWidth; ++x) {
        const std::uint16_t v = Encode16(source.Pixel(x, y), format == pf16bit);
        row[2 * x] = static_cast<Byte>(v);
        row[2 * x + 1] = static_cast<Byte>(v >> 8);
      }
    }
  } else {
    const TDib converted = source.ConvertTo(bits);
    NewImage(FWidth, FHeight, format, bits <= 8 ? &converted.Palette() : nullptr);
    TGdiBitmap* gdi = GdiBitmap();
    for (int y = 0; y < FHeight; ++y) std::memcpy(gdi->Row(y), converted.ScanLine(y), converted.Stride());
  }
  Changed();
}

// Pixels change only for pf32bit and only between afDefined and afPremultiplied; other switches
// just record the format. Example: colour 200 at alpha 128 premultiplies to (25600 + 127) / 255 =
// 100 and divides back to (25500 + 64) / 128 = 199. A zero alpha divides to 0, and quotients above
// 255 are clamped.
void TBitmap::SetAlphaFormat(TAlphaFormat format) {
  if (format == FAlphaFormat) return;
  const TAlphaFormat old = FAlphaFormat;
  FAlphaFormat = format;
  if (FPixelFormat == pf32bit && !Empty()) {
    TGdiBitmap* gdi = GdiBitmap();
    const bool multiply = old == afDefined && format == afPremultiplied;
    const bool divide = old == afPremultiplied && format == afDefined;
    if (multiply || divide) {
      for (int y = 0; y < FHeight; ++y) {
        Byte* row = gdi->Row(y);
        for (int x = 0; x < FWidth; ++x) {
          Byte* p = row + 4 * static_cast<std::size_t>(x);
          const unsigned a = p[3];
          for (int c = 0; c < 3; ++c) {
            if (multiply)
              p[c] = static_cast<Byte>((p[c] * a + 127) / 255);
            else
              p[c] = a ? static_cast<Byte>(std::min(255u, (p[c] * 255u + a / 2) / a)) : 0;
          }
        }
      }
    }
  }
  Changed();
}

HBITMAP TBitmap::Handle() { return FHandle; }

// Deletes the current handles, then reads size and depth from the record of `bitmap`. 16 bits give
// pf16bit only with BITFIELDS and a 0x07E0 green mask. 32 bits give pf32bit for a DIB section and
// pfDevice otherwise. Any other depth gives pfCustom.
void TBitmap::SetHandle(HBITMAP bitmap) {
  if (bitmap == FHandle) return;
  FreeHandles();
  FWidth = FHeight = 0;
  if (bitmap) {
    FHandle = bitmap;
    if (const TGdiBitmap* gdi = GdiBitmap()) {
      FWidth = gdi->Width();
      FHeight = gdi->Height();
      switch (gdi->BitCount()) {
        case 1: FPixelFormat = pf1bit; break;
        case 4: FPixelFormat = pf4bit; break;
        case 8: FPixelFormat = pf8bit; break;
        case 16:
          FPixelFormat = gdi->Info.biCompression == BI_BITFIELDS && gdi->Masks[1] == 0x07E0 ? pf16bit : pf15bit;
          break;
        case 24: FPixelFormat = pf24bit; break;
        case 32: FPixelFormat = gdi->IsDibSection ? pf32bit : pfDevice; break;
        default: FPixelFormat = pfCustom; break;
      }
    } else {
      FHandle = nullptr;  // not a bitmap: nothing to take over
    }
  }
  Changed();
}

// The DC is freed first so the handle leaves it unselected. The palette is deleted and the size
// zeroed, while the format, alpha and transparency settings stay.
HBITMAP TBitmap::ReleaseHandle() {
  FreeContext();
  const HBITMAP handle = FHandle;
  FHandle = nullptr;
  if (FPalette) {
    DeleteObject(FPalette);
    FPalette = nullptr;
  }
  FWidth = FHeight = 0;
  return handle;
}

// Built on first call from the colour table and cached in FPalette until SetColorTable or
// FreeHandles deletes it. Depths above 8 bits, no handle or an empty table give 0.
HPALETTE TBitmap::Palette() {
  if (!FPalette && PixelFormatBits(FPixelFormat) <= 8 && FHandle) {
    const std::vector<TRgbQuad> table = ColorTable();
    if (table.empty()) return nullptr;
    // A LOGPALETTE with room for 256 entries, kept on the stack; entries go in red, green, blue
    // order, unlike TRgbQuad.
    struct {
      WORD palVersion = 0x300;
      WORD palNumEntries = 0;
      PALETTEENTRY entries[256];
    } pal;
    pal.palNumEntries = static_cast<WORD>(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) pal.entries[i] = {table[i].Red, table[i].Green, table[i].Blue, 0};
    FPalette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&pal));
  }
  return FPalette;
}

// Made on first use; its OnChange forwards each drawing to this bitmap's Changed().
TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    FCanvas->OnChange = [this](TObject*) { Changed(); };
  }
  return FCanvas.get();
}

Byte* TBitmap::ScanLine(int row) {
  TGdiBitmap* gdi = GdiBitmap();
  if (!gdi || row < 0 || row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  return gdi->Row(row);
}

std::size_t TBitmap::ScanLineSize() const {
  const TGdiBitmap* gdi = GdiBitmap();
  return gdi ? gdi->Stride() : 0;
}

// Converts each RGBQUAD into a TRgbQuad with Reserved 0. Depths above 8 bits or no handle give an
// empty vector.
std::vector<TRgbQuad> TBitmap::ColorTable() const {
  std::vector<TRgbQuad> table;
  if (const TGdiBitmap* gdi = GdiBitmap(); gdi && gdi->BitCount() <= 8) {
    for (const RGBQUAD& q : gdi->ColorTable) table.push_back({q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
  }
  return table;
}

// Ignored when there is no handle or the depth is above 8. Entries beyond 2^bits are dropped and a
// shorter table shrinks the record's table. The cached palette is deleted so Palette() rebuilds
// it.
void TBitmap::SetColorTable(const std::vector<TRgbQuad>& table) {
  TGdiBitmap* gdi = GdiBitmap();
  if (!gdi || gdi->BitCount() > 8) return;
  const std::size_t n = std::min<std::size_t>(table.size(), std::size_t{1} << gdi->BitCount());
  gdi->ColorTable.resize(n);
  for (std::size_t i = 0; i < n; ++i) gdi->ColorTable[i] = {table[i].Blue, table[i].Green, table[i].Red, 0};
  gdi->Info.biClrUsed = static_cast<DWORD>(n);
  if (FPalette) {
    DeleteObject(FPalette);
    FPalette = nullptr;
  }
  Changed();
}

// A fixed colour other than clDefault wins. Otherwise an empty bitmap gives clDefault, pf1bit
// gives clWhite, and other formats read the first pixel of the bottom row, Row(FHeight - 1).
TColor TBitmap::TransparentColor() {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  if (Monochrome()) return clWhite;
  const TGdiBitmap* gdi = GdiBitmap();
  const Byte* row = gdi->Row(FHeight - 1);
  TRgbQuad q;
  switch (gdi->BitCount()) {
    case 4:
    case 8: {
      // At 4 bits the leftmost pixel is the high nibble of the first byte.
      const unsigned index = gdi->BitCount() == 8 ? row[0] : row[0] >> 4;
      if (index < gdi->ColorTable.size()) {
        const RGBQUAD& c = gdi->ColorTable[index];
        q = {c.rgbBlue, c.rgbGreen, c.rgbRed, 0};
      }
      break;
    }
    case 16: q = Decode16(static_cast<std::uint16_t>(row[0] | row[1] << 8), FPixelFormat == pf16bit); break;
    default: q = {row[0], row[1], row[2], 0}; break;
  }
  // Red goes in the low byte and blue in the third; pure red becomes 0x020000FF.
  return static_cast<TColor>(0x02000000u | (q.Red | q.Green << 8 | q.Blue << 16));
}

void TBitmap::SetTransparentColor(TColor color) {
  FTransparentColor = color;
  // clDefault switches back to automatic mode; any other colour fixes it.
  FTransparentMode = color == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::Assign(const TPersistent* source) {
  // Null empties the bitmap and keeps its format.
  if (!source) {
    NewImage(0, 0, FPixelFormat, nullptr);
    Changed();
    return;
  }
  // Assigning a bitmap to itself does nothing. Pixels travel through a TDib, which turns 16-bit
  // formats into 24 bits, so those are converted back with SetPixelFormat. The other formats are
  // set directly, since LoadFromDib already matched their depth.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    if (bitmap == this) return;
    const TPixelFormat format = bitmap->FPixelFormat;
    if (bitmap->Empty()) {
      NewImage(0, 0, format, nullptr);
    } else {
      LoadFromDib(bitmap->ToDib());
      if (format == pf15bit || format == pf16bit)
        SetPixelFormat(format);
      else
        FPixelFormat = format;  // pfDevice keeps its 32-bit layout
    }
    // The alpha format is copied as a value, without SetAlphaFormat, because the copied pixels
    // already hold colours in the source's form.
    FAlphaFormat = bitmap->FAlphaFormat;
    FTransparentMode = bitmap->FTransparentMode;
    FTransparentColor = bitmap->FTransparentColor;
    SetTransparent(bitmap->Transparent());
    Changed();
    return;
  }
  // Any other graphic gets a fresh white bitmap of its size in this bitmap's format and is drawn
  // onto it; an empty graphic leaves the bitmap empty.
  if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    NewImage(0, 0, FPixelFormat, nullptr);
    SetSize(graphic->Width(), graphic->Height());
    if (!Empty()) Canvas()->Draw(0, 0, const_cast<TGraphic*>(graphic));
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (Empty() || !canvas) return;
  const HDC dst = canvas->Handle();
  // Per-pixel alpha applies to pf32bit with any alpha format but afIgnored. The whole bitmap is
  // stretched into `rect`, with `opacity` as the constant alpha.
  const bool perPixel = FPixelFormat == pf32bit && FAlphaFormat != afIgnored;
  TBitmap* source = this;
  std::unique_ptr<TBitmap> premultiplied;
  // A temporary premultiplied copy is blended, so this bitmap's own pixels stay unchanged.
  if (perPixel && FAlphaFormat == afDefined) {
    // The blend takes premultiplied colours.
    premultiplied = std::make_unique<TBitmap>();
    premultiplied->Assign(this);
    premultiplied->SetAlphaFormat(afPremultiplied);
    source = premultiplied.get();
  }
  BLENDFUNCTION blend;
  blend.BlendOp = AC_SRC_OVER;
  blend.SourceConstantAlpha = opacity;
  blend.AlphaFormat = perPixel ? AC_SRC_ALPHA : 0;
  AlphaBlend(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), source->Canvas()->Handle(), 0, 0, FWidth, FHeight,
             blend);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  if (Empty() || !canvas) return;
  // Bitmaps with per-pixel alpha are blended at full opacity. Transparent ones leave out pixels of
  // TransparentColor(), masked to its RGB bytes. All others stretch with the canvas's copy mode.
  if (FPixelFormat == pf32bit && FAlphaFormat != afIgnored) {
    DrawTransparent(canvas, rect, 255);
    return;
  }
  const HDC dst = canvas->Handle();
  const HDC src = Canvas()->Handle();
  if (Transparent()) {
    TransparentBlt(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, FWidth, FHeight,
                   ColorToRGB(TransparentColor()) & 0x00FFFFFFu);
    return;
  }
  // BLACKONWHITE for pf1bit and COLORONCOLOR otherwise set how shrunken rows are merged.
  SetStretchBltMode(dst, Monochrome() ? BLACKONWHITE : COLORONCOLOR);
  StretchBlt(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, FWidth, FHeight, canvas->CopyMode());
}

void TBitmap::LoadFromStream(TStream* stream) {
  const std::vector<Byte> bytes = ReadPictureData(stream);
  if (bytes.empty()) {
    NewImage(0, 0, FPixelFormat, nullptr);
    Changed();
    return;
  }
  LoadFromDib(ReadBmpFile(TByteCursor(bytes.data(), bytes.size())));
  // A picture read from a stream is marked as having no alpha, whatever its fourth bytes hold.
  FAlphaFormat = afIgnored;
  // 16-bit pictures are decoded through 24 bits; they keep their format.
  TByteCursor header(bytes.data(), bytes.size());
  header.Skip(kBitmapFileHeaderSize);
  const TDibHeader h = ReadDibHeader(header);
  if (h.BitCount == 16) SetPixelFormat(h.GreenMask == 0x07E0 ? pf16bit : pf15bit);
}

// Writes nothing for a null stream or an empty bitmap. 16-bit formats are written as 24-bit, since
// they pass through ToDib.
void TBitmap::SaveToStream(TStream* stream) {
  if (!stream || Empty()) return;
  const std::vector<Byte> bytes = WriteBmpFile(ToDib());
  stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

}  // namespace tabrix
