#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "BmpBuilder.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/IconImage.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix {
namespace {

using test::Bytes;
using test::DibFields;

struct IconImage {
  int DirWidth, DirHeight, DirBits;
  Bytes Data;
};

Bytes IcoFile(const std::vector<IconImage>& images) {
  Bytes b;
  test::Put16(b, 0);
  test::Put16(b, 1);
  test::Put16(b, static_cast<std::uint32_t>(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (const IconImage& im : images) {
    b.push_back(static_cast<std::uint8_t>(im.DirWidth));
    b.push_back(static_cast<std::uint8_t>(im.DirHeight));
    b.push_back(0);
    b.push_back(0);
    test::Put16(b, 1);
    test::Put16(b, static_cast<std::uint32_t>(im.DirBits));
    test::Put32(b, static_cast<std::uint32_t>(im.Data.size()));
    test::Put32(b, static_cast<std::uint32_t>(offset));
    offset += im.Data.size();
  }
  for (const IconImage& im : images) test::Append(b, im.Data);
  return b;
}

// A 2 x 2 4-bit image: top row red, blue; bottom row blue, red; the AND mask
// makes the top-right pixel transparent.
Bytes FourBitImage() {
  DibFields s;
  s.Width = 2, s.Height = 4, s.BitCount = 4;  // height counts colour and mask rows
  s.Palette.assign(16, 0);
  s.Palette[1] = 0xFF0000;
  s.Palette[2] = 0x0000FF;
  s.Pixels = {0x21, 0, 0, 0, 0x12, 0, 0, 0,   // colour rows, bottom first
              0x00, 0, 0, 0, 0x40, 0, 0, 0};  // mask rows, bottom first
  return test::PackedDib(s);
}

// A 1 x 1 32-bit image with its own alpha; the mask would say opaque.
Bytes AlphaImage(std::uint8_t alpha) {
  DibFields s;
  s.Width = 1, s.Height = 2, s.BitCount = 32;
  s.Pixels = {0x10, 0x20, 0x30, alpha, 0, 0, 0, 0};
  return test::PackedDib(s);
}

const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};

// A PNG file of `width` x `height` premultiplied ARGB pixels, written by
// cairo, as other programs write the PNG images of icons.
Bytes PngFile(int width, int height, const std::vector<std::uint32_t>& argb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  unsigned char* bits = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      reinterpret_cast<std::uint32_t*>(bits + y * stride)[x] = argb[static_cast<std::size_t>(y * width + x)];
  cairo_surface_mark_dirty(s);
  Bytes out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// 2 x 2: opaque red, blue at half opacity (premultiplied), nothing, opaque
// green.
Bytes SmallPng() { return PngFile(2, 2, {0xFFFF0000, 0x80000080, 0x00000000, 0xFF00FF00}); }

TEST(Icon, DecodesColourAndMask) {
  const Bytes file = IcoFile({{2, 2, 4, FourBitImage()}, {1, 1, 32, AlphaImage(0x80)}, {0, 0, 32, kPng}});
  const TByteCursor bytes(file.data(), file.size());
  const TIconFile dir = ReadIconDirectory(bytes);
  ASSERT_EQ(dir.Entries.size(), 3u);
  EXPECT_FALSE(dir.Entries[0].Png);
  EXPECT_TRUE(dir.Entries[2].Png);
  EXPECT_EQ(dir.Entries[2].Width, 256);  // 0 in the directory

  const TDib four = DecodeIconImage(bytes, dir, 0);
  ASSERT_EQ(four.BitCount(), 32);
  ASSERT_EQ(four.Width(), 2);
  ASSERT_EQ(four.Height(), 2);
  struct Px {
    int X, Y;
    Byte R, B, A;
  } expect[] = {{0, 0, 255, 0, 255}, {1, 0, 0, 255, 0}, {0, 1, 0, 255, 255}, {1, 1, 255, 0, 255}};
  for (const Px& p : expect) {
    const TRgbQuad q = four.Pixel(p.X, p.Y);
    EXPECT_EQ(q.Red, p.R) << p.X << "," << p.Y;
    EXPECT_EQ(q.Blue, p.B) << p.X << "," << p.Y;
    EXPECT_EQ(q.Reserved, p.A) << p.X << "," << p.Y;
  }

  EXPECT_EQ(DecodeIconImage(bytes, dir, 1).Pixel(0, 0).Reserved, 0x80);  // own alpha wins
  EXPECT_THROW(DecodeIconImage(bytes, dir, 2), EInvalidGraphic);         // a PNG signature and nothing more
  EXPECT_THROW(DecodeIconImage(bytes, dir, 3), EInvalidGraphic);
}

TEST(Icon, AllZeroAlphaFallsBackToTheMask) {
  const Bytes file = IcoFile({{1, 1, 32, AlphaImage(0)}});
  const TByteCursor bytes(file.data(), file.size());
  EXPECT_EQ(DecodeIconImage(bytes, ReadIconDirectory(bytes), 0).Pixel(0, 0).Reserved, 255);
}

TEST(Icon, ChoosesTheImageForASize) {
  TIconFile dir;
  dir.Entries = {{16, 16, 8}, {32, 32, 4}, {32, 32, 32}, {48, 48, 8}, {256, 256, 32, true}};
  EXPECT_EQ(BestIconImage(dir, 32, 32), 2);  // exact size, most colours
  EXPECT_EQ(BestIconImage(dir, 20, 20), 4);  // else the largest, a PNG image too
  EXPECT_EQ(BestIconImage(dir, 256, 256), 4);
  dir.Entries = {{256, 256, 32, true}};
  EXPECT_EQ(BestIconImage(dir, 32, 32), 0);
  EXPECT_EQ(BestIconImage(TIconFile{}, 32, 32), -1);
}

TEST(Icon, PngImagesDecodeAndDraw) {
  const Bytes file = IcoFile({{16, 16, 4, FourBitImage()}, {2, 2, 32, SmallPng()}});
  const TByteCursor bytes(file.data(), file.size());
  const TIconFile dir = ReadIconDirectory(bytes);
  ASSERT_TRUE(dir.Entries[1].Png);
  const TDib png = DecodeIconImage(bytes, dir, 1);
  ASSERT_EQ(png.BitCount(), 32);
  ASSERT_EQ(png.Width(), 2);
  ASSERT_EQ(png.Height(), 2);
  // Straight alpha, as the icon's DIB images have it.
  struct Px {
    int X, Y;
    TRgbQuad Want;  // blue, green, red, alpha
  } expect[] = {{0, 0, {0, 0, 255, 255}}, {1, 0, {255, 0, 0, 128}}, {0, 1, {0, 0, 0, 0}}, {1, 1, {0, 255, 0, 255}}};
  for (const Px& p : expect) EXPECT_EQ(png.Pixel(p.X, p.Y), p.Want) << p.X << "," << p.Y;

  // As a picture: the PNG image is the one drawn, over what is there.
  const Bytes only = IcoFile({{2, 2, 32, SmallPng()}});
  TMemoryStream in;
  in.WriteBuffer(only.data(), static_cast<Longint>(only.size()));
  in.SetPosition(0);
  TIcon icon;
  icon.LoadFromStream(&in);
  ASSERT_TRUE(icon.Decodable());
  EXPECT_EQ(icon.Width(), 2);
  TBitmap target(2, 2);
  target.SetPixelFormat(pf24bit);
  target.Canvas()->Draw(0, 0, &icon);
  const TDib drawn = target.ToDib();
  EXPECT_EQ(drawn.Pixel(0, 0), (TRgbQuad{0, 0, 255, 255}));
  EXPECT_EQ(drawn.Pixel(1, 1), (TRgbQuad{0, 255, 0, 255}));
  EXPECT_EQ(drawn.Pixel(0, 1), (TRgbQuad{255, 255, 255, 255}));  // transparent: the white stays
  const TRgbQuad half = drawn.Pixel(1, 0);
  EXPECT_NEAR(half.Blue, 255, 2);
  EXPECT_NEAR(half.Red, 127, 2);
}

TEST(Icon, PngImagesLargerThanAnIconAreNotDecoded) {
  // The header claims 5000 x 5000: refused before anything that size is
  // made; the icon keeps its bytes and draws nothing, as for a PNG image
  // the reader cannot read.
  Bytes big = SmallPng();
  for (std::size_t at : {16u, 20u}) {
    big[at] = 0, big[at + 1] = 0, big[at + 2] = 0x13, big[at + 3] = 0x88;
  }
  // The header chunk's check sum over its type and data, so that only the
  // size is wrong with it.
  const uLong crc = crc32(0, big.data() + 12, 17);
  for (int i = 0; i < 4; ++i) big[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  const Bytes file = IcoFile({{0, 0, 32, big}});
  const TByteCursor bytes(file.data(), file.size());
  EXPECT_THROW(DecodeIconImage(bytes, ReadIconDirectory(bytes), 0), EInvalidGraphic);
  TMemoryStream in;
  in.WriteBuffer(file.data(), static_cast<Longint>(file.size()));
  in.SetPosition(0);
  TIcon icon;
  icon.LoadFromStream(&in);
  EXPECT_FALSE(icon.Decodable());
  EXPECT_FALSE(icon.Empty());
  EXPECT_EQ(icon.Width(), 256);
}

TEST(Icon, RejectsBrokenDirectories) {
  const Bytes good = IcoFile({{2, 2, 4, FourBitImage()}});
  auto edited = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* Name;
    Bytes Data;
  } cases[] = {
      {"empty", {}},
      {"reserved set", edited(0, 1)},
      {"type 3", edited(2, 3)},
      {"no images", edited(4, 0)},
      {"more images than entries", edited(4, 2)},
      {"image past the end", edited(6 + 8, 0xFF)},
      {"offset past the end", edited(6 + 15, 0x7F)},
      {"zero size",
       [&] {
         Bytes b = good;
         b[6 + 8] = b[6 + 9] = 0;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(ReadIconDirectory(TByteCursor(c.Data.data(), c.Data.size())), EInvalidGraphic) << c.Name;
  }
  // The image itself damaged: the header claims 8 bits per pixel.
  Bytes damaged = good;
  damaged[6 + 16 + 14] = 8;
  const TByteCursor bytes(damaged.data(), damaged.size());
  EXPECT_THROW(DecodeIconImage(bytes, ReadIconDirectory(bytes), 0), EInvalidGraphic);
}

// Every single-bit change and every truncation of an icon file is decoded
// consistently or refused; the sanitizers catch any stray access.
TEST(Icon, DamagedFilesNeverBreakTheReader) {
  const Bytes good =
      IcoFile({{2, 2, 4, FourBitImage()}, {1, 1, 32, AlphaImage(0x80)}, {0, 0, 32, kPng}, {2, 2, 32, SmallPng()}});
  auto tryAll = [](const Bytes& data) {
    const TByteCursor bytes(data.data(), data.size());
    try {
      const TIconFile dir = ReadIconDirectory(bytes);
      for (std::size_t i = 0; i < dir.Entries.size(); ++i) {
        try {
          const TDib dib = DecodeIconImage(bytes, dir, i);
          ASSERT_EQ(dib.BitCount(), 32);
          ASSERT_EQ(dib.Bits().size(), dib.Stride() * static_cast<std::size_t>(dib.Height()));
        } catch (const EInvalidGraphic&) {
        }
      }
    } catch (const EInvalidGraphic&) {
    }
  };
  for (std::size_t n = 0; n < good.size(); ++n) tryAll(Bytes(good.begin(), good.begin() + static_cast<long>(n)));
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes damaged = good;
      damaged[i] ^= static_cast<std::uint8_t>(1u << bit);
      tryAll(damaged);
    }
  }
}

}  // namespace
}  // namespace tabrix
