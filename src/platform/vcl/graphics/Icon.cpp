/*
 * Reads ICO and CUR directories, decodes one chosen image to a 32-bit straight-alpha DIB, and
 * picks which image to draw. ReadIconDirectory checks every entry's byte range first, so
 * DecodeIconImage can seek by offset and size. DecodeIconImage sends PNG entries to a cairo
 * decoder and DIB entries to the DIB reader, then takes alpha from the image itself or from the
 * AND mask.
 */
#include "platform/vcl/graphics/Icon.h"

#include <cairo.h>

#include <cstring>
#include <memory>

#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic("Icon image is not valid"); }

constexpr Byte kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t BigEndian32(const Byte* p) {
  // Reads four bytes most significant first, as PNG stores its integers: bytes 00 00 01 00 give
  // 256.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

struct CairoSurface {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurface>;

// A PNG file as 32 bits per pixel with straight alpha. The size its header
// claims is checked before anything is allocated for it.
TDib DecodePng(TByteCursor image) {
  // The signature, then the header chunk: length, "IHDR", width, height.
  if (image.Size() < 24 || std::memcmp(image.Data() + 12, "IHDR", 4) != 0) InvalidIcon();
  // Bytes 16 to 23 are the IHDR width and height; they are bounded here, before cairo allocates a
  // surface of that size.
  const std::uint32_t width = BigEndian32(image.Data() + 16), height = BigEndian32(image.Data() + 20);
  if (width == 0 || height == 0 || width > kMaxIconPngSide || height > kMaxIconPngSide) InvalidIcon();
  struct Source {
    const Byte* At;
    std::size_t Left;
  } source{image.Data(), image.Size()};
  const SurfacePtr png(cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* s = static_cast<Source*>(closure);
        // A request for more than is left fails the read, so a truncated PNG ends as a cairo error
        // status checked below instead of a read past the buffer.
        if (length > s->Left) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, s->At, length);
        s->At += length;
        s->Left -= length;
        return CAIRO_STATUS_SUCCESS;
      },
      &source));
  if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_width(png.get()) != static_cast<int>(width) ||
      cairo_image_surface_get_height(png.get()) != static_cast<int>(height))
    InvalidIcon();
  // Whatever form the decoder chose, the pixels are read from one in
  // premultiplied ARGB.
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const SurfacePtr argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(argb.get());
  // SOURCE copies the pixels, alpha included, rather than blending them over the new surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, png.get(), 0, 0);
  cairo_paint(cr);
  const cairo_status_t painted = cairo_status(cr);
  cairo_destroy(cr);
  if (painted != CAIRO_STATUS_SUCCESS) InvalidIcon();
  cairo_surface_flush(argb.get());
  const unsigned char* bits = cairo_image_surface_get_data(argb.get());
  const int stride = cairo_image_surface_get_stride(argb.get());
  if (!bits) InvalidIcon();
  TDib out(w, h, 32);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride);
    Byte* row = out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Cairo keeps each pixel as a native-endian word, premultiplied: alpha in the top byte, then
      // red, green, blue.
      const std::uint32_t p = in[x];
      const unsigned a = p >> 24;
      // Undoes premultiplication with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128;
      // a fully transparent pixel gets colour 0.
      auto straight = [a](unsigned c) { return static_cast<Byte>(a ? (c * 255 + a / 2) / a : 0); };
      row[4 * x] = straight(p & 0xFF);
      row[4 * x + 1] = straight((p >> 8) & 0xFF);
      row[4 * x + 2] = straight((p >> 16) & 0xFF);
      row[4 * x + 3] = static_cast<Byte>(a);
    }
  }
  return out;
}

}  // namespace

TIconFile ReadIconDirectory(TByteCursor bytes) {
  TIconFile dir;
  const std::uint16_t reserved = bytes.U16();
  const std::uint16_t type = bytes.U16();
  const std::uint16_t count = bytes.U16();
  // Ok() catches a file too short for these six bytes; the count must lie between 1 and
  // kMaxIconImages.
  if (!bytes.Ok() || reserved != 0 || (type != 1 && type != 2) || count == 0 || count > kMaxIconImages) {
    InvalidIcon();
  }
  // Each entry is 16 bytes, so this one check covers every read in the loop below.
  if (!bytes.Has(std::size_t{count} * 16)) InvalidIcon();
  dir.Cursor = type == 2;
  for (unsigned i = 0; i < count; ++i) {
    TIconEntry e;
    const Byte w = bytes.U8();
    const Byte h = bytes.U8();
    bytes.U8();   // colour count
    bytes.U8();   // reserved
    bytes.U16();  // planes (hot spot x of a cursor)
    const std::uint16_t bitCount = bytes.U16();
    e.Size = bytes.U32();
    e.Offset = bytes.U32();
    e.Width = w ? w : 256;
    e.Height = h ? h : 256;
    // In a cursor this field holds the hot spot's y, not a colour depth.
    e.BitCount = dir.Cursor ? 0 : bitCount;
    std::size_t end = 0;
    // CheckedAdd rejects an overflowing offset plus size; offset 22 with size 1128 ends at 1150,
    // which must not pass the file's size.
    if (e.Size == 0 || !CheckedAdd(e.Offset, e.Size, end) || end > bytes.Size()) InvalidIcon();
    e.Png = e.Size >= sizeof kPngSignature &&
            std::memcmp(bytes.Data() + e.Offset, kPngSignature, sizeof kPngSignature) == 0;
    dir.Entries.push_back(e);
  }
  return dir;
}

TDib DecodeIconImage(TByteCursor bytes, const TIconFile& dir, std::size_t index) {
  if (index >= dir.Entries.size()) InvalidIcon();
  const TIconEntry& e = dir.Entries[index];
  if (!bytes.Seek(e.Offset)) InvalidIcon();
  TByteCursor image = bytes.Sub(e.Size);
  if (!image.Ok()) InvalidIcon();
  if (e.Png) return DecodePng(image);
  TDibHeader h = ReadDibHeader(image, true);
  TDib color = ReadDibBits(h, image);
  TDib out = color.ToBgra32();

  bool ownAlpha = false;
  // Only a 32-bit image can carry its own alpha; it counts as such when any alpha byte is nonzero,
  // otherwise the mask decides.
  if (color.BitCount() == 32) {
    for (int y = 0; y < out.Height() && !ownAlpha; ++y) {
      const Byte* row = out.ScanLine(y);
      for (int x = 0; x < out.Width(); ++x) {
        if (row[4 * x + 3]) {
          ownAlpha = true;
          break;
        }
      }
    }
  }
  if (ownAlpha) return out;

  // The AND mask; an image that lacks it is drawn opaque.
  const std::size_t maskStride = TDib::StrideFor(h.Width, 1);
  std::size_t maskSize = 0;
  // A mask that is missing or cut short leaves mask null, and every pixel becomes opaque.
  const bool haveMask = CheckedMul(maskStride, static_cast<std::size_t>(h.Height), maskSize) && image.Has(maskSize);
  const Byte* mask = haveMask ? image.Take(maskSize) : nullptr;
  for (int y = 0; y < out.Height(); ++y) {
    Byte* row = out.ScanLine(y);
    // Mask rows run bottom-up unless the header says top-down.
    const Byte* m = mask ? mask + maskStride * static_cast<std::size_t>(h.TopDown ? y : h.Height - 1 - y) : nullptr;
    for (int x = 0; x < out.Width(); ++x) {
      // Bits run most significant first: x = 10 reads byte 1, bit 5.
      const bool transparent = m && ((m[x / 8] >> (7 - x % 8)) & 1);
      row[4 * x + 3] = transparent ? 0 : 255;
    }
  }
  return out;
}

// Both passes replace only on strictly more, so ties keep the earlier entry. With entries
// 16x16x32, 32x32x8, 32x32x32 and 48x48x32, a 32 x 32 request gets index 2 and a 24 x 24 request
// gets index 3.
int BestIconImage(const TIconFile& dir, int width, int height) {
  int best = -1;
  for (std::size_t i = 0; i < dir.Entries.size(); ++i) {
    const TIconEntry& e = dir.Entries[i];
    if (e.Width != width || e.Height != height) continue;
    if (best < 0 || e.BitCount > dir.Entries[static_cast<std::size_t>(best)].BitCount) best = static_cast<int>(i);
  }
  // With no exact size, the largest area wins, so -1 comes back only for an empty directory.
  if (best >= 0) return best;
  for (std::size_t i = 0; i < dir.Entries.size(); ++i) {
    const TIconEntry& e = dir.Entries[i];
    if (best < 0 || e.Width * e.Height > dir.Entries[static_cast<std::size_t>(best)].Width *
                                             dir.Entries[static_cast<std::size_t>(best)].Height) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace tabrix
