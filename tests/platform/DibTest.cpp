/*
 * Checks the bitmap reader and writer against BMP data built from DibFields by the BmpBuilder
 * helpers. DecodeCases describes one small bitmap per depth and compression, with its expected
 * colours as 0xRRGGBB, top row first. Each case is read three ways: as a whole file, as a packed
 * DIB, and as header and pixels apart. The same cases feed the damage tests, which cut every file
 * at every length and flip every bit, and which accept only EInvalidGraphic or a bitmap whose
 * buffer agrees with its size. Separate tests cover rejected headers, the pixel offset,
 * write-then-read round trips and depth conversion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "platform/vcl/graphics/Dib.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {
namespace {

using test::Bytes;
using test::DibFields;

// Colours as 0xRRGGBB, the form Rgb produces, so expected rows can be written with these names.
constexpr std::uint32_t kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Packs a quad's red, green and blue into 0xRRGGBB and drops the reserved byte, which is checked
// separately as alpha.
std::uint32_t Rgb(const TRgbQuad& q) { return (q.Red << 16) | (q.Green << 8) | q.Blue; }

struct DecodeCase {
  const char* Name;
  DibFields Fields;
  // Rows of expected colours; ExpectPixels indexes them as Rows[y][x], so every row must be as
  // long as the bitmap is wide.
  std::vector<std::vector<std::uint32_t>> Rows;  // expected 0xRRGGBB, top row first
  std::vector<std::vector<int>> Alpha;           // expected alpha, when checked
};

// Each block fills a fresh DibFields; fields left unset take the builder's defaults, which some
// cases rely on, such as a 40-byte header.
std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  const std::vector<std::uint32_t> four = {kBlack, kRed, kGreen, kBlue};
  {
    DibFields s;
    s.Width = 3, s.Height = 2, s.BitCount = 1, s.Palette = {kBlack, kWhite};
    // Rows are padded to 4 bytes. The bottom row 0x40 has leading bits 010, giving black, white,
    // black, and the top row 0xA0 has 101.
    s.Pixels = {0x40, 0, 0, 0, 0xA0, 0, 0, 0};  // bottom row first
    cases.push_back({"1-bit bottom-up", s, {{kWhite, kBlack, kWhite}, {kBlack, kWhite, kBlack}}, {}});
  }
  {
    DibFields s;
    s.Width = 3, s.Height = -2, s.BitCount = 4, s.ClrUsed = 4, s.Palette = four;
    // A negative height puts the top row first. Nibbles 1,2,3 of the first row are red, green,
    // blue and 3,0,1 of the second are blue, black, red; the last nibble of each row is unused.
    s.Pixels = {0x12, 0x30, 0, 0, 0x30, 0x10, 0, 0};  // top row first
    cases.push_back({"4-bit top-down, short palette", s, {{kRed, kGreen, kBlue}, {kBlue, kBlack, kRed}}, {}});
  }
  {
    DibFields s;
    s.Width = 2, s.Height = 2, s.BitCount = 8, s.ClrUsed = 3, s.Palette = {kBlack, kRed, kGreen};
    // The bottom row 2,5 gives green then black, since index 5 is past the three colours; the top
    // row 1,0 gives red, black.
    s.Pixels = {2, 5, 0, 0, 1, 0, 0, 0};  // index 5 lies past the palette
    cases.push_back({"8-bit, index past palette", s, {{kRed, kBlack}, {kGreen, kBlack}}, {}});
  }
  {
    DibFields s;
    s.Width = 2, s.Height = 1, s.BitCount = 16;
    // Little-endian words 0x7C00 and 0x7FFF: the first sets only the five red bits, the second all
    // fifteen, and a full five-bit channel reads as 0xFF.
    s.Pixels = {0x00, 0x7C, 0xFF, 0x7F};
    cases.push_back({"16-bit 5-5-5", s, {{kRed, kWhite}}, {}});
  }
  {
    DibFields s;
    s.Width = 2, s.Height = 1, s.BitCount = 16, s.Compression = BI_BITFIELDS, s.Masks = {0xF800, 0x07E0, 0x001F};
    // Words 0x07E0 and 0x001F fill the green and blue masks exactly.
    s.Pixels = {0xE0, 0x07, 0x1F, 0x00};
    cases.push_back({"16-bit 5-6-5 bit fields", s, {{kGreen, kBlue}}, {}});
  }
  {
    DibFields s;
    s.Width = 3, s.Height = 1, s.BitCount = 24;
    // Each pixel is stored as blue, green, red. The nine used bytes are padded to 12, and 11 22 33
    // reads as 0x332211.
    s.Pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0x11, 0x22, 0x33, 0, 0, 0};
    cases.push_back({"24-bit with row padding", s, {{kRed, kGreen, 0x332211}}, {}});
  }
  {
    DibFields s;
    s.Width = 1, s.Height = 2, s.BitCount = 32;
    // The rows are bottom-up, so the second four bytes are the top pixel. FF 00 00 is pure blue
    // with 0x80 in its fourth byte, and 10 20 30 with 0x40 is 0x302010.
    s.Pixels = {0x10, 0x20, 0x30, 0x40, 0xFF, 0, 0, 0x80};
    cases.push_back({"32-bit keeps its fourth byte", s, {{kBlue}, {0x302010}}, {{0x80}, {0x40}}});
  }
  {
    DibFields s;
    s.HeaderSize = 124, s.Width = 1, s.Height = 1, s.BitCount = 32, s.Compression = BI_BITFIELDS;
    s.Masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    // The masks split the little-endian word 0xAABBCCDD into red AA, green BB, blue CC and alpha
    // DD.
    s.Pixels = {0xDD, 0xCC, 0xBB, 0xAA};
    cases.push_back({"V5 32-bit RGBA bit fields", s, {{0xAABBCC}}, {{0xDD}}});
  }
  {
    DibFields s;
    s.HeaderSize = 108, s.Width = 1, s.Height = 1, s.BitCount = 32, s.Compression = BI_BITFIELDS;
    // A V4 header with the usual masks and a zero alpha mask; alpha is not checked for this case.
    s.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    s.Pixels = {0x01, 0x02, 0x03, 0x04};
    cases.push_back({"V4 32-bit standard masks", s, {{0x030201}}, {}});
  }
  {
    DibFields s;
    s.Width = 1, s.Height = 1, s.BitCount = 32, s.Compression = BI_BITFIELDS;
    // These masks put red in the lowest byte, so bytes 01 02 03 read as red 01, green 02, blue 03.
    s.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // after a 40-byte header
    s.Pixels = {0x01, 0x02, 0x03, 0x04};
    cases.push_back({"32-bit swapped masks after the header", s, {{0x010203}}, {}});
  }
  {
    DibFields s;
    // In the codes, 0,0 ends a line, 0,1 ends the bitmap, 0,2 is followed by an x and y step, and
    // 0,n for n of 3 or more starts n literal indexes padded to even length. The delta leaves
    // pixel 0 of the top row unwritten, so it reads black.
    s.Width = 4, s.Height = 3, s.BitCount = 8, s.Compression = BI_RLE8, s.ClrUsed = 4, s.Palette = four;
    s.Pixels = {4, 1, 0, 0,               // bottom: four reds, end of line
                0, 3, 2, 3, 1, 0, 0, 0,   // absolute run of 3 (padded), end of line
                0, 2, 1, 0, 2, 2, 0, 1};  // delta +1, two greens, end of bitmap
    cases.push_back({"RLE8 runs, absolute, delta",
                     s,
                     {{kBlack, kGreen, kGreen, kBlack}, {kGreen, kBlue, kRed, kBlack}, {kRed, kRed, kRed, kRed}},
                     {}});
  }
  {
    DibFields s;
    // Four-bit codes work like RLE8 with two indexes per byte. The run 4,0x12 alternates 1 and 2,
    // and the absolute run of 3 takes nibbles 3,1,2 from two bytes.
    s.Width = 4, s.Height = 2, s.BitCount = 4, s.Compression = BI_RLE4, s.ClrUsed = 4, s.Palette = four;
    s.Pixels = {4, 0x12, 0,    0,     // bottom: 1 2 1 2
                0, 3,    0x31, 0x20,  // absolute 3,1,2
                9, 0x33,              // a run that overshoots the width is cut
                0, 1};
    cases.push_back({"RLE4 runs and absolute", s, {{kBlue, kRed, kGreen, kBlue}, {kRed, kGreen, kRed, kGreen}}, {}});
  }
  {
    DibFields s;
    // A 12-byte core header, with all 256 palette entries given for 8 bits.
    s.HeaderSize = 12, s.Width = 2, s.Height = 1, s.BitCount = 8;
    s.Palette.assign(256, 0);
    s.Palette[7] = 0x123456;
    s.Pixels = {7, 0, 0, 0};
    cases.push_back({"OS/2 core header", s, {{0x123456, kBlack}}, {}});
  }
  return cases;
}

// Compares every pixel of a decoded bitmap with the case; `how` names the reading path in failure
// messages.
void ExpectPixels(const TDib& dib, const DecodeCase& c, const std::string& how) {
  SCOPED_TRACE(std::string(c.Name) + " via " + how);
  // ASSERT rather than EXPECT, so a size mismatch stops before Rows or Alpha are indexed out of
  // range.
  ASSERT_EQ(dib.Height(), static_cast<int>(c.Rows.size()));
  ASSERT_EQ(dib.Width(), static_cast<int>(c.Rows[0].size()));
  for (int y = 0; y < dib.Height(); ++y) {
    for (int x = 0; x < dib.Width(); ++x) {
      EXPECT_EQ(Rgb(dib.Pixel(x, y)), c.Rows[y][x]) << "at " << x << "," << y;
      if (!c.Alpha.empty()) {
        EXPECT_EQ(dib.Pixel(x, y).Reserved, c.Alpha[y][x]) << "alpha at " << x << "," << y;
      }
    }
  }
}

TEST(Dib, DecodesEveryDepthAndCompression) {
  for (const DecodeCase& c : DecodeCases()) {
    const Bytes file = test::BmpFile(c.Fields);
    const Bytes packed = test::PackedDib(c.Fields);
    const Bytes info = test::DibInfo(c.Fields);
    // A throw on any path is reported with the case name, and the remaining cases still run.
    try {
      ExpectPixels(ReadBmpFile(TByteCursor(file.data(), file.size())), c, "file");
      ExpectPixels(ReadPackedDib(TByteCursor(packed.data(), packed.size())), c, "packed");
      ExpectPixels(
          ReadDib(TByteCursor(info.data(), info.size()), TByteCursor(c.Fields.Pixels.data(), c.Fields.Pixels.size())),
          c, "apart");
    } catch (const Exception& e) {
      ADD_FAILURE() << c.Name << ": " << e.what();
    }
  }
}

TEST(Dib, FileOffsetToPixelsIsHonoured) {
  DibFields s;
  s.Width = 1, s.Height = 1, s.BitCount = 24, s.Pixels = {0, 0, 0xFF, 0};
  Bytes file = test::BmpFile(s);
  // Two gap bytes between header and pixels, announced by bfOffBits.
  file.insert(file.begin() + 54, {0xEE, 0xEE});
  // Byte 10 is the low byte of bfOffBits: 54 plus the two gap bytes gives 56.
  file[10] = 56;
  EXPECT_EQ(Rgb(ReadBmpFile(TByteCursor(file.data(), file.size())).Pixel(0, 0)), kRed);
  // A zero offset (written by careless programs) falls back to after the header.
  Bytes plain = test::BmpFile(s);
  plain[10] = 0;
  EXPECT_EQ(Rgb(ReadBmpFile(TByteCursor(plain.data(), plain.size())).Pixel(0, 0)), kRed);
}

// Builds a file whose header claims w by h pixels while its pixel data is only `pixels`. Indexed
// depths get a full zeroed palette, so only the size claim is wrong.
Bytes HugeClaim(std::int32_t w, std::int32_t h, int bpp, std::uint32_t compression, Bytes pixels) {
  DibFields s;
  s.Width = w, s.Height = h, s.BitCount = bpp, s.Compression = compression, s.Pixels = std::move(pixels);
  if (bpp <= 8) s.Palette.assign(std::size_t{1} << bpp, 0);
  return test::BmpFile(s);
}

TEST(Dib, RejectsDamagedAndUnsupportedBitmaps) {
  // Makes a valid 2x2 24-bit file, with rows of 6 bytes padded to 8, after applying one edit to
  // its fields.
  auto withHeader = [](auto edit) {
    DibFields s;
    s.Width = 2, s.Height = 2, s.BitCount = 24, s.Pixels.assign(16, 0x7F);
    edit(s);
    return test::BmpFile(s);
  };
  Bytes notBm = withHeader([](DibFields&) {});
  notBm[0] = 'X';
  Bytes shortPalette = HugeClaim(2, 1, 8, BI_RGB, {});
  // An 8-bit file needs 1024 palette bytes after the 54 header bytes; cutting it to 154 bytes
  // leaves only 100 of them.
  shortPalette.resize(14 + 40 + 100);
  struct Case {
    const char* Name;
    Bytes Data;
  } cases[] = {
      {"empty", {}},
      {"no BM signature", notBm},
      {"header size 13", withHeader([](DibFields& s) { s.HeaderSize = 13; })},
      {"7 bits per pixel", withHeader([](DibFields& s) { s.BitCount = 7; })},
      {"JPEG inside", withHeader([](DibFields& s) { s.Compression = BI_JPEG; })},
      {"PNG inside", withHeader([](DibFields& s) { s.Compression = BI_PNG; })},
      {"RLE8 at 24 bits", withHeader([](DibFields& s) { s.Compression = BI_RLE8; })},
      {"zero width", withHeader([](DibFields& s) { s.Width = 0; })},
      {"negative width", withHeader([](DibFields& s) { s.Width = -2; })},
      {"zero height", withHeader([](DibFields& s) { s.Height = 0; })},
      {"smallest height", withHeader([](DibFields& s) { s.Height = INT32_MIN; })},
      {"one pixel byte short", withHeader([](DibFields& s) { s.Pixels.pop_back(); })},
      {"huge colour count", withHeader([](DibFields& s) { s.BitCount = 8, s.ClrUsed = 0x40000000; })},
      {"short colour table", shortPalette},
      {"100000 x 100000 with 10 bytes", HugeClaim(100000, 100000, 24, BI_RGB, Bytes(10, 0))},
      {"30000 x 30000 with 10 bytes", HugeClaim(30000, 30000, 24, BI_RGB, Bytes(10, 0))},
      {"RLE8 claim beyond its codes", HugeClaim(1000, 1000, 8, BI_RLE8, {0, 0, 0, 1})},
      {"RLE8 top-down", HugeClaim(2, -2, 8, BI_RLE8, {0, 1})},
      {"RLE8 without end", HugeClaim(2, 2, 8, BI_RLE8, {2, 1, 0, 0})},
      {"RLE4 absolute run cut", HugeClaim(8, 1, 4, BI_RLE4, {0, 8, 0x12})},
  };
  // Each input must end in EInvalidGraphic, not another exception or a crash. The two huge claims
  // ask for 30 billion and 2.7 billion pixel bytes while 10 are present.
  for (const Case& c : cases) {
    EXPECT_THROW(ReadBmpFile(TByteCursor(c.Data.data(), c.Data.size())), EInvalidGraphic) << c.Name;
  }
}

TEST(Dib, EveryTruncationIsRejected) {
  for (const DecodeCase& c : DecodeCases()) {
    const Bytes file = test::BmpFile(c.Fields);
    // Every prefix shorter than the whole file, down to 0 bytes, must be refused.
    for (std::size_t n = 0; n < file.size(); ++n) {
      EXPECT_THROW(ReadBmpFile(TByteCursor(file.data(), n)), EInvalidGraphic) << c.Name << " cut at " << n;
    }
  }
}

// Every single-bit change of every sample either decodes to a consistent
// bitmap or is rejected; the sanitizers catch any stray access.
TEST(Dib, BitFlipsNeverBreakTheReader) {
  for (const DecodeCase& c : DecodeCases()) {
    const Bytes file = test::BmpFile(c.Fields);
    for (std::size_t i = 0; i < file.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        Bytes damaged = file;
        // Flips a single bit, eight times per byte of every case file.
        damaged[i] ^= static_cast<std::uint8_t>(1u << bit);
        try {
          TDib dib = ReadBmpFile(TByteCursor(damaged.data(), damaged.size()));
          ASSERT_FALSE(dib.Empty());
          // A decoded bitmap must hold exactly stride times height bytes and at most 256 palette
          // entries.
          ASSERT_EQ(dib.Bits().size(), dib.Stride() * static_cast<std::size_t>(dib.Height()));
          ASSERT_LE(dib.Palette().size(), 256u);
        } catch (const EInvalidGraphic&) {
        } catch (const EOutOfResources&) {
          // EOutOfResources means a damaged size reached allocation before being checked against
          // the data present. Any other exception leaves the loop and fails the test.
          ADD_FAILURE() << c.Name << ": byte " << i << " bit " << bit << " reached the allocator";
        }
      }
    }
  }
}

// Fills a bitmap with palette entries and row bytes that vary by position and by row, so any swap
// or shift shows after a round trip.
TDib Pattern(int width, int height, int bitCount) {
  TDib dib(width, height, bitCount);
  for (std::size_t i = 0; i < dib.Palette().size(); ++i) {
    dib.Palette()[i] = {static_cast<Byte>(i * 7), static_cast<Byte>(255 - i), static_cast<Byte>(i * 3), 0};
  }
  for (int y = 0; y < height; ++y) {
    Byte* row = dib.ScanLine(y);
    // The bytes of a row that hold pixels, rounded up; width 5 at 4 bits needs 20 bits, which is 3
    // bytes.
    const std::size_t used = (static_cast<std::size_t>(width) * bitCount + 7) / 8;
    for (std::size_t i = 0; i < used; ++i) row[i] = static_cast<Byte>(i * 31 + y * 17 + 5);
    // For width 5 at 1 bit, 5 % 8 is 5, and 0xFF << 3 keeps the top five bits (0xF8) of the last
    // byte. At 4 bits, 20 % 8 is 4, which keeps 0xF0.
    if (bitCount < 8 && (width * bitCount) % 8) {
      // Leave the bits past the last pixel clear, as writers do.
      row[used - 1] &= static_cast<Byte>(0xFF << (8 - (width * bitCount) % 8));
    }
  }
  return dib;
}

TEST(Dib, WrittenBitmapsReadBackUnchanged) {
  for (int bitCount : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bitCount);
    const TDib dib = Pattern(5, 3, bitCount);
    const std::vector<Byte> file = WriteBmpFile(dib);
    // An uncompressed file: a 14-byte file header, a 40-byte info header, 4 bytes per palette
    // entry, then stride bytes for each of the 3 rows.
    EXPECT_EQ(file.size(), 14 + 40 + dib.Palette().size() * 4 + dib.Stride() * 3);
    const TDib back = ReadBmpFile(TByteCursor(file.data(), file.size()));
    EXPECT_EQ(back.BitCount(), bitCount);
    EXPECT_EQ(back.Bits(), dib.Bits());
    EXPECT_EQ(back.Palette(), dib.Palette());

    // Info and bits written apart must also read back through ReadDib.
    const std::vector<Byte> info = WriteBitmapInfo(dib);
    const std::vector<Byte> bits = WriteDibBits(dib);
    EXPECT_EQ(ReadDib(TByteCursor(info.data(), info.size()), TByteCursor(bits.data(), bits.size())).Bits(), dib.Bits());
  }
}

TEST(Dib, ConvertsBetweenDepths) {
  TDib rgb(3, 1, 24);
  // Quads are blue, green, red, reserved, so this pixel is pure red.
  rgb.SetPixel(0, 0, {0, 0, 255, 0});
  rgb.SetPixel(1, 0, {255, 255, 255, 0});
  rgb.SetPixel(2, 0, {0x40, 0x80, 0xC0, 0});
  const TDib bgra = rgb.ToBgra32();
  EXPECT_EQ(bgra.BitCount(), 32);
  EXPECT_EQ(Rgb(bgra.Pixel(2, 0)), 0xC08040u);
  // Raising the depth to 32 bits makes every pixel opaque.
  EXPECT_EQ(bgra.Pixel(2, 0).Reserved, 255);  // opaque going up
  const TDib indexed = rgb.ConvertTo(8);
  EXPECT_EQ(indexed.Palette().size(), 256u);
  EXPECT_EQ(Rgb(indexed.Pixel(0, 0)), kRed);  // pure colours are in the standard palette
  EXPECT_EQ(Rgb(indexed.Pixel(1, 0)), kWhite);
  // At one bit, white stays white and pure red becomes black.
  const TDib mono = rgb.ConvertTo(1);
  EXPECT_EQ(Rgb(mono.Pixel(1, 0)), kWhite);
  EXPECT_EQ(Rgb(mono.Pixel(0, 0)), kBlack);
  EXPECT_EQ(Rgb(rgb.Pixel(-1, 0)), kBlack);  // outside reads as black
  // 100000 by 100000 at 4 bytes per pixel is 40 billion bytes, refused as out of resources; 16
  // bits is not a depth the constructor accepts.
  EXPECT_THROW(TDib(100000, 100000, 32), EOutOfResources);
  EXPECT_THROW(TDib(1, 1, 16), EInvalidGraphic);
}

}  // namespace
}  // namespace tabrix
