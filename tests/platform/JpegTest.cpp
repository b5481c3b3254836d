#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/system/Exceptions.h"
#include "support/RegressionInputs.h"

// After the platform's headers: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace tabrix {
namespace {

TDib Gradient(int width, int height) {
  TDib dib(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      dib.SetPixel(x, y, {static_cast<Byte>(y * 255 / (height - 1)), 128, static_cast<Byte>(x * 255 / (width - 1)), 0});
    }
  }
  return dib;
}

int MaxDifference(const TDib& a, const TDib& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const TRgbQuad p = a.Pixel(x, y), q = b.Pixel(x, y);
      worst = std::max({worst, std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue)});
    }
  }
  return worst;
}

TEST(Jpeg, ColourAndGreyRoundTrip) {
  const TDib source = Gradient(32, 24);
  const std::vector<Byte> bytes = EncodeJpeg(source, 95);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);

  TJpegInfo info;
  ASSERT_TRUE(ReadJpegInfo(TByteCursor(bytes.data(), bytes.size()), info));
  EXPECT_EQ(info.Width, 32);
  EXPECT_EQ(info.Height, 24);
  EXPECT_EQ(info.Components, 3);
  EXPECT_EQ(info.ColorSpace, TJpegColorSpace::YCbCr);

  const TDib back = DecodeJpeg(TByteCursor(bytes.data(), bytes.size()));
  EXPECT_EQ(back.BitCount(), 24);
  ASSERT_EQ(back.Width(), 32);
  ASSERT_EQ(back.Height(), 24);
  EXPECT_LE(MaxDifference(source, back), 12);

  const std::vector<Byte> grey = EncodeJpeg(source, 90, true);
  TJpegInfo greyInfo;
  const TDib greyBack = DecodeJpeg(TByteCursor(grey.data(), grey.size()), &greyInfo);
  EXPECT_EQ(greyInfo.Components, 1);
  EXPECT_EQ(greyBack.BitCount(), 8);
  ASSERT_EQ(greyBack.Palette().size(), 256u);
  EXPECT_EQ(greyBack.Palette()[200], (TRgbQuad{200, 200, 200, 0}));
  const TRgbQuad corner = source.Pixel(31, 23);  // R 255, G 128, B 255
  const int luma = (corner.Red * 299 + corner.Green * 587 + corner.Blue * 114 + 500) / 1000;
  EXPECT_NEAR(greyBack.Pixel(31, 23).Red, luma, 8);

  // A lower quality gives fewer bytes: the setting reaches the encoder.
  EXPECT_LT(EncodeJpeg(source, 10).size(), bytes.size());
}

// Ink amounts in, screen colours out, for both Adobe layouts.
TEST(Jpeg, CmykAndYcckDecodeToRgb) {
  struct Ink {
    Byte C, M, Y, K;
    std::uint32_t Rgb;
  } inks[] = {
      {255, 0, 0, 0, 0x00FFFF},  // cyan
      {0, 255, 0, 0, 0xFF00FF},  // magenta
      {0, 0, 255, 0, 0xFFFF00},  // yellow
      {0, 0, 0, 255, 0x000000},  // black
      {0, 0, 0, 0, 0xFFFFFF},    // paper
      {0, 0, 0, 128, 0x7F7F7F},  // half black
  };
  constexpr int kBlock = 8;  // one flat block per ink keeps the colours exact
  const int width = kBlock * static_cast<int>(std::size(inks));
  std::vector<Byte> samples;
  for (int y = 0; y < kBlock; ++y) {
    for (const Ink& ink : inks) {
      for (int x = 0; x < kBlock; ++x) samples.insert(samples.end(), {ink.C, ink.M, ink.Y, ink.K});
    }
  }
  for (TJpegSampleSpace space : {TJpegSampleSpace::Cmyk, TJpegSampleSpace::Ycck}) {
    SCOPED_TRACE(space == TJpegSampleSpace::Cmyk ? "CMYK" : "YCCK");
    const std::vector<Byte> bytes = EncodeJpegSamples(samples.data(), width, kBlock, space, 100);
    TJpegInfo info;
    const TDib dib = DecodeJpeg(TByteCursor(bytes.data(), bytes.size()), &info);
    EXPECT_EQ(info.Components, 4);
    EXPECT_TRUE(info.AdobeInverted);
    EXPECT_EQ(info.ColorSpace, space == TJpegSampleSpace::Cmyk ? TJpegColorSpace::Cmyk : TJpegColorSpace::Ycck);
    ASSERT_EQ(dib.BitCount(), 24);
    for (std::size_t i = 0; i < std::size(inks); ++i) {
      const TRgbQuad p = dib.Pixel(static_cast<int>(i) * kBlock + kBlock / 2, kBlock / 2);
      EXPECT_NEAR(p.Red, (inks[i].Rgb >> 16) & 0xFF, 4) << i;
      EXPECT_NEAR(p.Green, (inks[i].Rgb >> 8) & 0xFF, 4) << i;
      EXPECT_NEAR(p.Blue, inks[i].Rgb & 0xFF, 4) << i;
    }
  }
}

TEST(Jpeg, DamagedDataRaisesInsteadOfExiting) {
  const std::vector<Byte> good = EncodeJpeg(Gradient(16, 16), 80);
  std::vector<Byte> notJpeg = good;
  notJpeg[1] = 0x00;
  // A frame header that claims 65535 x 65535 pixels: refused before decoding.
  std::vector<Byte> huge = good;
  for (std::size_t i = 2; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
      break;
    }
  }
  std::vector<Byte> headerOnly(good.begin(), good.begin() + 20);
  struct Case {
    const char* Name;
    std::vector<Byte> Data;
  } cases[] = {{"empty", {}}, {"no SOI", notJpeg}, {"huge frame", huge}, {"header cut", headerOnly}};
  for (const Case& c : cases) {
    EXPECT_THROW(DecodeJpeg(TByteCursor(c.Data.data(), c.Data.size())), EInvalidGraphic) << c.Name;
  }
  TJpegInfo info;
  EXPECT_FALSE(ReadJpegInfo(TByteCursor(notJpeg.data(), notJpeg.size()), info));
  EXPECT_THROW(EncodeJpeg(TDib(), 80), EInvalidGraphic);
}

// Pictures cut anywhere in the entropy-coded data still decode (the lost
// part grey, as libjpeg fills it) or fail cleanly; nothing leaks.
TEST(Jpeg, EveryTruncationDecodesOrRaises) {
  const std::vector<Byte> good = EncodeJpeg(Gradient(24, 16), 70);
  for (std::size_t n = 0; n < good.size(); n += 7) {
    try {
      const TDib dib = DecodeJpeg(TByteCursor(good.data(), n));
      EXPECT_EQ(dib.Width(), 24) << n;
      EXPECT_EQ(dib.Height(), 16) << n;
    } catch (const EInvalidGraphic&) {
    }
  }
}

// A TDib destination that counts the rows the decoder asks for and keeps the
// largest room it was asked to make.
class TCountingSink final : public TJpegRowSink {
 public:
  void Begin(const TJpegInfo&, int width, int height, int bitCount, int rows) override {
    Width = width;
    Height = height;
    Dib = TDib(width, rows, bitCount);
    FirstRoom = Room = rows;
  }
  void Resize(int rows) override {
    TDib resized(Dib.Width(), rows, Dib.BitCount());
    for (int y = 0; y < std::min(rows, Dib.Height()); ++y)
      std::memcpy(resized.ScanLine(y), Dib.ScanLine(y), Dib.Stride());
    Dib = std::move(resized);
    Room = std::max(Room, rows);
  }
  Byte* Row(int y) override {
    ++Rows;
    return Dib.ScanLine(y);
  }
  int Width = 0, Height = 0;
  TDib Dib;
  int Rows = 0;
  int FirstRoom = 0, Room = 0;
};

bool SameRow(const TDib& a, const TDib& b, int y) {
  return std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<std::size_t>(a.Width()) * 3) == 0;
}

// A picture of one scan whose data ends before its frame is filled (the
// bytes run out, or an end marker comes early) stops at that end: no row
// past the unit row the data ended in is decoded, the picture has those
// rows only, and the rows well before the end are those of the whole
// picture.
TEST(Jpeg, DataEndingBeforeTheFrameIsFilledStopsTheDecoding) {
  const std::vector<Byte> good = EncodeJpeg(Gradient(64, 256), 90);
  const TDib whole = DecodeJpeg(TByteCursor(good.data(), good.size()));
  std::vector<Byte> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<Byte> ended = cut;
  ended.insert(ended.end(), {0xFF, 0xD9});
  struct Case {
    const char* Name;
    const std::vector<Byte>& Bytes;
  } cases[] = {{"bytes run out", cut}, {"end marker", ended}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCountingSink sink;
    const int rows = DecodeJpegInto(TByteCursor(c.Bytes.data(), c.Bytes.size()), sink);
    EXPECT_EQ(sink.Width, 64);
    EXPECT_EQ(sink.Height, 256);
    EXPECT_EQ(rows, sink.Rows);
    // Colour at the default sampling: units of 16 rows.
    EXPECT_GT(rows, 16);
    EXPECT_LT(rows, 256);
    EXPECT_EQ(rows % 16, 0);
    ASSERT_EQ(sink.Dib.Height(), rows);
    for (int y = 0; y < rows - 32; ++y) ASSERT_TRUE(SameRow(sink.Dib, whole, y)) << y;
    const TDib dib = DecodeJpeg(TByteCursor(c.Bytes.data(), c.Bytes.size()));
    EXPECT_EQ(dib.Width(), 64);
    EXPECT_EQ(dib.Height(), rows);
  }
}

// The fuzzer's picture: a frame of 65,289 x 245 pixels whose scan ends at
// once. Its 416 bytes cannot fill more than the first unit row, and no room
// is made for more.
TEST(Jpeg, AFrameFarLargerThanItsDataTakesRoomForItsDataOnly) {
  bool found = false;
  for (const auto& input : test::RegressionInputs("Picture")) {
    if (input.path.extension() != ".jpg") continue;
    found = true;
    SCOPED_TRACE(input.path.filename().string());
    TCountingSink sink;
    const int rows = DecodeJpegInto(TByteCursor(input.bytes.data(), input.bytes.size()), sink);
    EXPECT_EQ(sink.Width, 65289);
    EXPECT_EQ(sink.Height, 245);
    EXPECT_LE(sink.Room, 16);
    EXPECT_LE(rows, 16);
    EXPECT_EQ(sink.Dib.Height(), rows);
  }
  if (!found) GTEST_SKIP() << "no JPEG regression input";
}

// An arithmetic-coded picture of flat colour takes far less than the two
// bits per block a Huffman-coded one needs at least: the room made from its
// size is too small, and grows as its rows come, to the whole picture.
TEST(Jpeg, APictureDenserThanHuffmanCodingGrowsItsRoomToTheWholeFrame) {
  constexpr int kWidth = 512, kHeight = 512;
  std::vector<Byte> samples(static_cast<std::size_t>(kWidth) * kHeight, 200);
  for (int y = 0; y < kHeight; ++y) samples[static_cast<std::size_t>(y) * kWidth + (y % kWidth)] = 0;  // a diagonal
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  cinfo.arith_code = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = samples.data() + static_cast<std::size_t>(cinfo.next_scanline) * kWidth;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const std::vector<Byte> bytes(out, out + size);
  std::free(out);
  // 4,096 blocks would take 1 KiB of Huffman codes at the least.
  ASSERT_LT(bytes.size(), 1024u);

  TCountingSink sink;
  EXPECT_EQ(DecodeJpegInto(TByteCursor(bytes.data(), bytes.size()), sink), kHeight);
  EXPECT_LT(sink.FirstRoom, kHeight);
  ASSERT_EQ(sink.Dib.Height(), kHeight);
  for (int y : {0, 100, 300, kHeight - 1}) {
    SCOPED_TRACE(y);
    EXPECT_LT(sink.Dib.ScanLine(y)[y], 64);
    EXPECT_NEAR(sink.Dib.ScanLine(y)[(y + 256) % kWidth], 200, 8);
  }
}

}  // namespace
}  // namespace tabrix
