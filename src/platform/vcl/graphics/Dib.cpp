/*
 * Reads BMP files, packed DIBs, and headers held apart from their rows into TDib, and writes TDib
 * back out as BITMAPINFOHEADER BMP data. ReadDibHeader checks the header, reads bit masks and the
 * colour table, and leaves its cursor after them. ReadDibBits then decodes the rows, so with a
 * single cursor the two calls must run in that order. Run-length, 16-bit and bit-field pixels are
 * turned into 8, 4, 24 or 32-bit TDib rows. TDib keeps its rows top-down; rows are flipped while
 * reading and writing as needed. Depth conversion matches colours to the nearest palette entry.
 */
#include "platform/vcl/graphics/Dib.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

// Marked noreturn so callers can use it as a one-line guard.
[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// These are the depths a TDib can hold; 16-bit is accepted only by the reader and converted.
bool ValidDepth(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// 0 when width x height x bitCount exceeds what we make.
bool SizeAllowed(int width, int height) {
  // Returns false for a non-positive side, for a side over kMaxDibSide, or for an area over
  // kMaxDibPixels; CheckedMul guards the multiplication itself.
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return false;
  std::size_t pixels = 0;
  return CheckedMul(static_cast<std::size_t>(width), static_cast<std::size_t>(height), pixels) &&
         pixels <= kMaxDibPixels;
}

void PutLE16(std::vector<Byte>& out, std::uint32_t v) {
  out.push_back(static_cast<Byte>(v));
  out.push_back(static_cast<Byte>(v >> 8));
}
void PutLE32(std::vector<Byte>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<Byte>(v >> (8 * i)));
}

// One channel of a bit-field pixel scaled to 0..255.
struct TMaskChannel {
  // Shift is the position of the mask's lowest set bit, and Max is the mask shifted down to bit 0.
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;
  explicit TMaskChannel(std::uint32_t mask) : Mask(mask) {
    if (!mask) return;
    while (!((mask >> Shift) & 1u)) ++Shift;
    Max = mask >> Shift;
  }
  // Scales with rounding: for mask 0x7C00, Shift is 10 and Max is 31, so a field of 16 gives (4080
  // + 15) / 31 = 132.
  Byte Get(std::uint32_t pixel, Byte absent) const {
    // An absent channel returns the caller's default, which is 0 for colours and 255 for alpha.
    if (!Mask) return absent;
    std::uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<Byte>((v * 255 + Max / 2) / Max);
  }
};

// Bytes one stored row takes: DIB rows are padded to 32 bits.
bool StoredStride(int width, int bitCount, std::size_t& stride) {
  std::size_t bits = 0;
  if (!CheckedMul(static_cast<std::size_t>(width), static_cast<std::size_t>(bitCount), bits)) return false;
  // Three pixels at 24 bits are 72 bits, which rounds up to 12 bytes; one pixel at 1 bit still
  // takes 4 bytes.
  stride = (bits + 31) / 32 * 4;
  return true;
}

// Decodes run-length coded rows (bitCount 8 or 4) into `dib`, whose rows are
// top-down while the coded rows run from the bottom.
void DecodeRle(TByteCursor& in, int bitCount, TDib& dib) {
  const int width = dib.Width();
  const int height = dib.Height();
  int x = 0;
  int y = 0;  // from the bottom
  auto put = [&](int index) {
    // Writes outside the bitmap, such as after a delta past the last row, are dropped.
    if (x < width && y < height) {
      Byte* row = dib.ScanLine(height - 1 - y);
      if (bitCount == 8) {
        row[x] = static_cast<Byte>(index);
      } else {
        Byte& b = row[x / 2];
        // At 4 bits, even x uses the high nibble and odd x the low nibble.
        b = (x & 1) ? static_cast<Byte>((b & 0xF0) | (index & 0x0F))
                    : static_cast<Byte>((b & 0x0F) | ((index & 0x0F) << 4));
      }
    }
    // Pixels right of the bitmap are dropped; x stops growing there so that
    // long runs cannot overflow it.
    if (x < width) ++x;
  };
  while (y < height) {
    Byte count = 0, value = 0;
    // Running out of input before the end-of-bitmap code or the last row raises.
    if (!in.Read(count) || !in.Read(value)) InvalidBitmap();  // no end-of-bitmap code
    // An encoded run repeats value count times; at 4 bits its two nibbles alternate, so count 3
    // with 0x12 gives 1, 2, 1.
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        if (bitCount == 8)
          put(value);
        else
          put((i & 1) ? (value & 0x0F) : (value >> 4));
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      Byte dx = 0, dy = 0;
      if (!in.Read(dx) || !in.Read(dy)) InvalidBitmap();
      // Delta is clamped in x only; y may grow past the last row, which ends the loop.
      x = std::min(x + dx, width);
      y += dy;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      const int n = value;
      // An absolute run of 5 pixels at 4 bits takes 3 bytes.
      const std::size_t bytes = bitCount == 8 ? static_cast<std::size_t>(n) : static_cast<std::size_t>((n + 1) / 2);
      const Byte* p = in.Take(bytes);
      if (!p) InvalidBitmap();
      for (int i = 0; i < n; ++i) {
        if (bitCount == 8)
          put(p[i]);
        else
          put((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4));
      }
      // Absolute data is padded to 16 bits, so 3 bytes at 8 bits are followed by one skipped byte.
      if (bytes & 1) in.Skip(1);
    }
  }
}

}  // namespace

// Depths other than 1, 4 and 8 get an empty palette.
std::vector<TRgbQuad> StandardPalette(int bitCount) {
  std::vector<TRgbQuad> pal;
  auto add = [&](int r, int g, int b) {
    pal.push_back({static_cast<Byte>(b), static_cast<Byte>(g), static_cast<Byte>(r), 0});
  };
  if (bitCount == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bitCount == 4) {
    static constexpr int kVga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                        {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (const auto& c : kVga) add(c[0], c[1], c[2]);
  } else if (bitCount == 8) {
    // 216 entries at levels 0, 51, 102, 153, 204 and 255 per channel, with blue changing fastest.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
    // The remaining 40 entries: greys between the cube's levels.
    for (int i = 0; i < 40; ++i) {
      // Greys run from 6 (i = 0) to 248 (i = 39), bringing the table to 256 entries.
      int v = (i + 1) * 255 / 41;
      add(v, v, v);
    }
  }
  return pal;
}

// Uses squared RGB distance and ignores alpha; ties keep the lower index, and an exact match stops
// the search.
int NearestPaletteEntry(const std::vector<TRgbQuad>& pal, TRgbQuad c) {
  int best = 0;
  long bestDist = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < pal.size(); ++i) {
    long dr = long{pal[i].Red} - c.Red, dg = long{pal[i].Green} - c.Green, db = long{pal[i].Blue} - c.Blue;
    long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

std::size_t TDib::StrideFor(int width, int bitCount) {
  std::size_t stride = 0;
  // Returns 0 for a non-positive width or when the bit count would overflow.
  if (width <= 0 || !StoredStride(width, bitCount, stride)) return 0;
  return stride;
}

TDib::TDib(int width, int height, int bitCount) {
  if (!ValidDepth(bitCount)) throw EInvalidGraphic("Invalid pixel format");
  // A zero side gives an empty bitmap that still has a depth and a palette; a negative side fails
  // SizeAllowed and raises EOutOfResources.
  if (width == 0 || height == 0) {
    FBitCount = bitCount;
    if (bitCount <= 8) FPalette.assign(std::size_t{1} << bitCount, TRgbQuad{});
    return;
  }
  if (!SizeAllowed(width, height)) throw EOutOfResources("Not enough storage is available to process this command");
  FWidth = width;
  FHeight = height;
  FBitCount = bitCount;
  FStride = StrideFor(width, bitCount);
  FBits.assign(FStride * static_cast<std::size_t>(height), 0);
  if (bitCount <= 8) FPalette.assign(std::size_t{1} << bitCount, TRgbQuad{});
}

Byte* TDib::ScanLine(int row) {
  if (row < 0 || row >= FHeight) return nullptr;
  return FBits.data() + FStride * static_cast<std::size_t>(row);
}

const Byte* TDib::ScanLine(int row) const {
  if (row < 0 || row >= FHeight) return nullptr;
  return FBits.data() + FStride * static_cast<std::size_t>(row);
}

// An index past the palette's end reads as opaque black; palette entries read with alpha 255,
// since their stored fourth byte is 0.
TRgbQuad TDib::Pixel(int x, int y) const {
  const Byte* row = ScanLine(y);
  if (!row || x < 0 || x >= FWidth) return {};
  auto entry = [&](unsigned index) -> TRgbQuad {
    if (index >= FPalette.size()) return {0, 0, 0, 255};
    TRgbQuad q = FPalette[index];
    q.Reserved = 255;
    return q;
  };
  switch (FBitCount) {
    // At 1 bit the leftmost pixel is the high bit, so x = 10 is bit 5 of byte 1.
    case 1: return entry((row[x / 8] >> (7 - x % 8)) & 1u);
    case 4: return entry((x & 1) ? (row[x / 2] & 0x0Fu) : (row[x / 2] >> 4));
    case 8: return entry(row[x]);
    case 24: {
      const Byte* p = row + 3 * static_cast<std::size_t>(x);
      return {p[0], p[1], p[2], 255};
    }
    case 32: {
      const Byte* p = row + 4 * static_cast<std::size_t>(x);
      return {p[0], p[1], p[2], p[3]};
    }
    default: return {};
  }
}

void TDib::SetPixel(int x, int y, TRgbQuad color) {
  Byte* row = ScanLine(y);
  if (!row || x < 0 || x >= FWidth) return;
  switch (FBitCount) {
    case 24: {
      Byte* p = row + 3 * static_cast<std::size_t>(x);
      p[0] = color.Blue;
      p[1] = color.Green;
      p[2] = color.Red;
      return;
    }
    case 32: {
      Byte* p = row + 4 * static_cast<std::size_t>(x);
      p[0] = color.Blue;
      p[1] = color.Green;
      p[2] = color.Red;
      p[3] = color.Reserved;
      return;
    }
    default: break;
  }
  // Palette depths store the nearest entry's index; with an empty palette that index is 0.
  SetIndex(x, y, static_cast<unsigned>(NearestPaletteEntry(FPalette, color)));
}

void TDib::SetIndex(int x, int y, unsigned index) {
  Byte* row = ScanLine(y);
  if (!row || x < 0 || x >= FWidth) return;
  switch (FBitCount) {
    case 1: {
      const Byte bit = static_cast<Byte>(0x80u >> (x % 8));
      row[x / 8] = (index & 1u) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
      return;
    }
    case 4: {
      Byte& b = row[x / 2];
      b = (x & 1) ? static_cast<Byte>((b & 0xF0) | (index & 0x0F))
                  : static_cast<Byte>((b & 0x0F) | ((index & 0x0F) << 4));
      return;
    }
    case 8: row[x] = static_cast<Byte>(index); return;
    default: return;
  }
}

TDib TDib::ToBgra32() const { return ConvertTo(32); }

TDib TDib::ConvertTo(int bitCount) const {
  // Building out first makes an unsupported depth raise before any work is done.
  TDib out(FWidth, FHeight, bitCount);
  if (bitCount <= 8) out.FPalette = StandardPalette(bitCount);
  // For the same depth, bits and palette are copied and replace the standard palette assigned just
  // above.
  if (bitCount == FBitCount) {
    out.FBits = FBits;
    out.FPalette = FPalette;
    return out;
  }
  std::unordered_map<std::uint32_t, int> nearest;
  for (int y = 0; y < FHeight; ++y) {
    if (bitCount == 32 || bitCount == 24) {
      Byte* dst = out.ScanLine(y);
      for (int x = 0; x < FWidth; ++x) {
        TRgbQuad q = Pixel(x, y);
        Byte* p = dst + static_cast<std::size_t>(x) * (bitCount / 8);
        p[0] = q.Blue;
        p[1] = q.Green;
        p[2] = q.Red;
        // Alpha is carried over only from a 32-bit source; every other source gets 255.
        if (bitCount == 32) p[3] = FBitCount == 32 ? q.Reserved : 255;
      }
    } else {
      // Pictures repeat colours: remember the entry found for each.
      for (int x = 0; x < FWidth; ++x) {
        const TRgbQuad q = Pixel(x, y);
        // The cache key is RGB only, since NearestPaletteEntry ignores alpha anyway.
        const std::uint32_t key = q.Red | (q.Green << 8) | (q.Blue << 16);
        auto [it, added] = nearest.try_emplace(key, 0);
        if (added) it->second = NearestPaletteEntry(out.FPalette, q);
        out.SetIndex(x, y, static_cast<unsigned>(it->second));
      }
    }
  }
  return out;
}

TDibHeader ReadDibHeader(TByteCursor& info, bool doubleHeight) {
  TDibHeader h;
  h.HeaderSize = info.U32();
  if (!info.Ok()) InvalidBitmap();
  std::int64_t height = 0;
  bool core = false;
  // The header size picks the layout: 12 is a core header with 16-bit sides; 16 to 1024 covers
  // info, OS/2 2.x, V4 and V5 headers.
  if (h.HeaderSize == kBitmapCoreHeaderSize) {
    core = true;
    h.Width = info.U16();
    height = info.U16();
    info.U16();  // planes
    h.BitCount = info.U16();
  } else if (h.HeaderSize >= 16 && h.HeaderSize <= 1024) {
    // OS/2 2.x headers may stop after any field; what is missing reads as 0.
    TByteCursor rest = info.Sub(h.HeaderSize - 4);
    if (!info.Ok()) InvalidBitmap();
    const std::int32_t width = rest.I32();
    height = rest.I32();
    rest.U16();  // planes
    h.BitCount = rest.U16();
    h.Compression = rest.U32();
    h.SizeImage = rest.U32();
    rest.Skip(8);  // resolution
    std::uint32_t clrUsed = rest.U32();
    rest.U32();  // important colours
    // Width must be positive; only height carries the top-down sign.
    if (width <= 0) InvalidBitmap();
    h.Width = width;
    const bool os2 = h.HeaderSize == 16 || h.HeaderSize == 64;
    if (os2 && (h.Compression == BI_BITFIELDS || h.Compression == BI_JPEG)) {
      InvalidBitmap();  // Huffman 1D and RLE24 of OS/2 share these codes
    }
    if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
      // Headers of 52 bytes or more hold the masks inside; a 40-byte header is followed by them in
      // info.
      if (h.HeaderSize >= 52) {
        h.RedMask = rest.U32();
        h.GreenMask = rest.U32();
        h.BlueMask = rest.U32();
        if (h.HeaderSize >= 56) h.AlphaMask = rest.U32();
      } else {
        // The masks follow a plain info header.
        h.RedMask = info.U32();
        h.GreenMask = info.U32();
        h.BlueMask = info.U32();
        if (h.Compression == BI_ALPHABITFIELDS) h.AlphaMask = info.U32();
        if (!info.Ok()) InvalidBitmap();
      }
    }
    if (h.BitCount <= 8) {
      const std::size_t full = std::size_t{1} << h.BitCount;
      const std::size_t count = clrUsed ? clrUsed : full;
      // The count is checked against the bytes left before the loop, so a huge clrUsed fails at
      // once; entries beyond 2^BitCount are read but dropped.
      if (count > info.Remaining() / 4) InvalidBitmap();
      for (std::size_t i = 0; i < count; ++i) {
        TRgbQuad q;
        q.Blue = info.U8();
        q.Green = info.U8();
        q.Red = info.U8();
        q.Reserved = 0;
        info.U8();
        if (i < full) h.Palette.push_back(q);
      }
    } else if (clrUsed) {
      // An optional colour table of a true-colour bitmap: only skipped.
      std::size_t bytes = 0;
      // clrUsed times 4 bytes are skipped, failing when they overflow or are not all there.
      if (!CheckedMul(clrUsed, 4, bytes) || !info.Skip(bytes)) InvalidBitmap();
    }
  } else {
    InvalidBitmap();
  }
  if (core) {
    // A core colour table always has 2^BitCount entries of 3 bytes each.
    if (h.BitCount <= 8) {
      const std::size_t count = std::size_t{1} << h.BitCount;
      if (count > info.Remaining() / 3) InvalidBitmap();
      for (std::size_t i = 0; i < count; ++i) {
        TRgbQuad q;
        q.Blue = info.U8();
        q.Green = info.U8();
        q.Red = info.U8();
        h.Palette.push_back(q);
      }
    }
  }
  if (height < 0) {
    // The bound is checked before negating, so the smallest int32 cannot overflow the later int
    // cast.
    if (height < -static_cast<std::int64_t>(kMaxDibSide)) InvalidBitmap();
    h.TopDown = true;
    height = -height;
  }
  // Halving follows the sign handling, so a stored icon height of 64 gives 32.
  if (doubleHeight) height /= 2;
  if (height > kMaxDibSide) InvalidBitmap();
  h.Height = static_cast<int>(height);
  if (!SizeAllowed(h.Width, h.Height)) InvalidBitmap();
  switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: InvalidBitmap();
  }
  switch (h.Compression) {
    case BI_RGB: break;
    case BI_RLE8:
      // Run-length bitmaps must be bottom-up.
      if (h.BitCount != 8 || h.TopDown) InvalidBitmap();
      break;
    case BI_RLE4:
      if (h.BitCount != 4 || h.TopDown) InvalidBitmap();
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (h.BitCount != 16 && h.BitCount != 32) InvalidBitmap();
      break;
    default: InvalidBitmap();  // JPEG, PNG and unknown codes
  }
  // This final check catches any field or colour read that ran past the end of info.
  if (!info.Ok()) InvalidBitmap();
  return h;
}

TDib ReadDibBits(const TDibHeader& h, TByteCursor& bits) {
  const bool palette = h.BitCount <= 8;
  if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
    // Every coded byte can cover at most one line's end or a 255 x 255
    // delta; a claim far beyond that comes from a damaged header.
    std::size_t pixels = static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height);
    std::size_t reach = 0;
    // For example, 100 coded bytes can reach at most 6,553,600 pixels; if the product overflows,
    // the check is skipped.
    if (CheckedMul(bits.Remaining(), std::size_t{65536}, reach) && pixels > reach) InvalidBitmap();
    TDib dib(h.Width, h.Height, h.BitCount);
    dib.Palette() = h.Palette;
    // SizeImage bounds the coded data only when it is non-zero and fits within the remaining
    // bytes.
    std::size_t size = h.SizeImage && h.SizeImage <= bits.Remaining() ? h.SizeImage : bits.Remaining();
    TByteCursor coded = bits.Sub(size);
    DecodeRle(coded, h.BitCount, dib);
    return dib;
  }
  std::size_t stride = 0, total = 0;
  // Every row must be fully present before anything is copied.
  if (!StoredStride(h.Width, h.BitCount, stride) || !CheckedMul(stride, static_cast<std::size_t>(h.Height), total) ||
      !bits.Has(total)) {
    InvalidBitmap();
  }
  const Byte* src = bits.Take(total);
  // Maps a top-down row index to its stored position; in a bottom-up bitmap, y = 0 is stored last.
  auto srcRow = [&](int y) { return src + stride * static_cast<std::size_t>(h.TopDown ? y : h.Height - 1 - y); };

  const bool masks = h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
  // 32-bit data without masks, or with masks in B, G, R byte order, is copied as is, keeping the
  // fourth byte.
  const bool standard32 =
      h.BitCount == 32 && (!masks || (h.RedMask == 0xFF0000 && h.GreenMask == 0xFF00 && h.BlueMask == 0xFF &&
                                      (h.AlphaMask == 0 || h.AlphaMask == 0xFF000000u)));
  if (palette || h.BitCount == 24 || standard32) {
    TDib dib(h.Width, h.Height, h.BitCount);
    if (palette) dib.Palette() = h.Palette;
    // Source and destination share width and depth, so their strides are equal.
    for (int y = 0; y < h.Height; ++y) std::memcpy(dib.ScanLine(y), srcRow(y), stride);
    return dib;
  }

  // 16-bit pixels and 32-bit pixels with other masks.
  std::uint32_t r = h.RedMask, g = h.GreenMask, b = h.BlueMask, a = h.AlphaMask;
  if (!masks) {
    // 16-bit BI_RGB falls back to 5-5-5 masks; 32-bit BI_RGB never reaches here because standard32
    // holds for it.
    if (h.BitCount == 16) {
      r = 0x7C00;
      g = 0x03E0;
      b = 0x001F;
    }
  }
  const TMaskChannel cr(r), cg(g), cb(b), ca(a);
  // Only an alpha mask makes the output 32 bits; otherwise it is 24.
  const int outBits = a ? 32 : 24;
  TDib dib(h.Width, h.Height, outBits);
  for (int y = 0; y < h.Height; ++y) {
    const Byte* s = srcRow(y);
    Byte* d = dib.ScanLine(y);
    for (int x = 0; x < h.Width; ++x) {
      std::uint32_t px = 0;
      if (h.BitCount == 16)
        px = s[2 * x] | (s[2 * x + 1] << 8);
      else
        px = s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16) | (std::uint32_t{s[4 * x + 3]} << 24);
      Byte* p = d + static_cast<std::size_t>(x) * (outBits / 8);
      p[0] = cb.Get(px, 0);
      p[1] = cg.Get(px, 0);
      p[2] = cr.Get(px, 0);
      if (outBits == 32) p[3] = ca.Get(px, 255);
    }
  }
  return dib;
}

TDib ReadDib(TByteCursor info, TByteCursor bits) {
  TDibHeader h = ReadDibHeader(info);
  return ReadDibBits(h, bits);
}

TDib ReadPackedDib(TByteCursor bytes) {
  // Header and rows share one cursor, so the rows start right after the colour table.
  TDibHeader h = ReadDibHeader(bytes);
  return ReadDibBits(h, bytes);
}

TDib ReadBmpFile(TByteCursor bytes) {
  if (bytes.U8() != 'B' || bytes.U8() != 'M') InvalidBitmap();
  bytes.U32();  // file size: often wrong in files of other programs; unused
  bytes.U32();  // reserved
  const std::uint32_t offBits = bytes.U32();
  if (!bytes.Ok()) InvalidBitmap();
  TDibHeader h = ReadDibHeader(bytes);
  // The pixels start at the offset the file gives when that lies behind the
  // header; a zero or bogus offset falls back to right after the colours.
  if (offBits >= kBitmapFileHeaderSize + h.HeaderSize && offBits < bytes.Size()) bytes.Seek(offBits);
  return ReadDibBits(h, bytes);
}

std::vector<Byte> WriteBitmapInfo(const TDib& dib) {
  std::vector<Byte> out;
  const bool palette = dib.BitCount() <= 8;
  const std::size_t full = palette ? std::size_t{1} << dib.BitCount() : 0;
  const std::size_t colors = palette ? std::min(dib.Palette().size(), full) : 0;
  // The output always uses a 40-byte header with BI_RGB and a positive height, so rows are
  // bottom-up; the palette is cut to 2^BitCount entries.
  PutLE32(out, kBitmapInfoHeaderSize);
  PutLE32(out, static_cast<std::uint32_t>(dib.Width()));
  PutLE32(out, static_cast<std::uint32_t>(dib.Height()));
  PutLE16(out, 1);
  PutLE16(out, static_cast<std::uint32_t>(dib.BitCount()));
  PutLE32(out, BI_RGB);
  PutLE32(out, static_cast<std::uint32_t>(dib.Stride() * static_cast<std::size_t>(std::max(dib.Height(), 0))));
  PutLE32(out, 0);
  PutLE32(out, 0);
  // A zero means the full table for this depth, so it is written only when the palette has all its
  // entries.
  PutLE32(out, colors == full ? 0 : static_cast<std::uint32_t>(colors));
  PutLE32(out, 0);
  for (std::size_t i = 0; i < colors; ++i) {
    const TRgbQuad& q = dib.Palette()[i];
    out.push_back(q.Blue);
    out.push_back(q.Green);
    out.push_back(q.Red);
    // The fourth byte is written as 0, so palette alpha is not stored.
    out.push_back(0);
  }
  return out;
}

std::vector<Byte> WriteDibBits(const TDib& dib) {
  std::vector<Byte> out;
  out.reserve(dib.Bits().size());
  // Rows are written last to first, matching the positive height in WriteBitmapInfo.
  for (int y = dib.Height() - 1; y >= 0; --y) {
    const Byte* row = dib.ScanLine(y);
    out.insert(out.end(), row, row + dib.Stride());
  }
  return out;
}

std::vector<Byte> WriteBmpFile(const TDib& dib) {
  const std::vector<Byte> info = WriteBitmapInfo(dib);
  const std::vector<Byte> bits = WriteDibBits(dib);
  std::vector<Byte> out;
  out.reserve(kBitmapFileHeaderSize + info.size() + bits.size());
  out.push_back('B');
  out.push_back('M');
  // The size field counts the whole file, and the offset is 14 plus the header and colour table.
  PutLE32(out, static_cast<std::uint32_t>(kBitmapFileHeaderSize + info.size() + bits.size()));
  PutLE32(out, 0);
  PutLE32(out, static_cast<std::uint32_t>(kBitmapFileHeaderSize + info.size()));
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

}  // namespace tabrix
