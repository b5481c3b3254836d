/*
 * Checks the graphic classes: registry lookup by file extension and by leading signature bytes,
 * loading and saving through TPicture from streams and files, and TJPEGImage's handling of stored,
 * re-encoded, damaged and cut-short data. It also checks that an icon draws through its mask.
 * Every input is built in memory: a BMP from WriteBmpFile, a JPEG encoded from a small gradient,
 * and an icon file assembled by hand around a packed DIB. StreamOf turns any of them into a
 * rewound memory stream for the loaders.
 */
#include <gtest/gtest.h>

#include "BmpBuilder.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/graphics/IconImage.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "support/RegressionInputs.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

// An empty vector writes nothing and leaves an empty stream. The rewind makes the reader start at
// the first byte.
TMemoryStream StreamOf(const std::vector<Byte>& bytes) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  s.SetPosition(0);
  return s;
}

// The second quad field steps x * 16 across columns 0 to 15, so column 8 carries 128, which the
// JPEG test reads back as Green beside 200 as Red.
std::vector<Byte> JpegBytes() {
  TDib dib(16, 8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) dib.SetPixel(x, y, {0, static_cast<Byte>(x * 16), 200, 0});
  return EncodeJpeg(dib, 85);
}

// The header is reserved 0, type 1 and one image. Its single entry gives width 2, height 2, colour
// count 0, reserved 0, one plane, 24 bits, the image size and offset 22 (6 header bytes plus 16
// entry bytes).
std::vector<Byte> IconBytes() {
  test::DibFields s;
  // The DIB height of 4 is twice the icon height, because the colour rows are followed by the mask
  // rows.
  s.Width = 2, s.Height = 4, s.BitCount = 24;
  // Each 24-bit row is 2 * 3 = 6 bytes padded to 8, and each 1-bit mask row is padded to 4. The
  // mask byte 0x40 sets the second pixel's bit.
  s.Pixels = {0, 0, 255, 0, 0, 255, 0, 0,                                 // colour rows (bottom first): red
              0, 0, 255, 0, 0, 255, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0};  // mask: right column transparent
  const test::Bytes image = test::PackedDib(s);
  test::Bytes b;
  test::Put16(b, 0);
  test::Put16(b, 1);
  test::Put16(b, 1);
  b.insert(b.end(), {2, 2, 0, 0});
  test::Put16(b, 1);
  test::Put16(b, 24);
  test::Put32(b, static_cast<std::uint32_t>(image.size()));
  test::Put32(b, 22);
  test::Append(b, image);
  return b;
}

TEST(GraphicRegistry, ExtensionsAndSignaturesNameTheClasses) {
  struct Case {
    const char16_t* Extension;
    TGraphicClass Class;
  } cases[] = {{u"bmp", TBitmap::Class()},
               {u".BMP", TBitmap::Class()},
               {u"jpg", TJPEGImage::Class()},
               {u"JPEG", TJPEGImage::Class()},
               {u"ico", TIcon::Class()},
               {u"png", nullptr},
               {u"", nullptr}};
  // Extensions match without regard to case and may carry a leading dot. Unregistered or empty
  // ones give nullptr.
  for (const Case& c : cases) EXPECT_EQ(FindGraphicClassByExtension(c.Extension), c.Class);
  EXPECT_EQ(GraphicExtension(TBitmap::Class()), u"bmp");
  EXPECT_EQ(GraphicExtension(TJPEGImage::Class()), u"jpg");
  EXPECT_EQ(GraphicExtension(TIcon::Class()), u"ico");

  const std::vector<Byte> jpeg = JpegBytes();
  const std::vector<Byte> icon = IconBytes();
  const std::vector<Byte> bmp = WriteBmpFile(TDib(1, 1, 24));
  EXPECT_EQ(GraphicClassBySignature(jpeg.data(), jpeg.size()), TJPEGImage::Class());
  EXPECT_EQ(GraphicClassBySignature(icon.data(), icon.size()), TIcon::Class());
  EXPECT_EQ(GraphicClassBySignature(bmp.data(), bmp.size()), TBitmap::Class());
  // A single byte of a BMP is too little to recognise, and the PNG signature names no registered
  // class.
  EXPECT_EQ(GraphicClassBySignature(bmp.data(), 1), nullptr);
  const Byte png[] = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(GraphicClassBySignature(png, sizeof png), nullptr);
}

TEST(Picture, LoadsEveryFormatFromAStreamBySignature) {
  struct Case {
    const char* Name;
    std::vector<Byte> Bytes;
    TGraphicClass Class;
    int Width, Height;
  } cases[] = {{"bmp", WriteBmpFile(TDib(3, 2, 8)), TBitmap::Class(), 3, 2},
               {"jpeg", JpegBytes(), TJPEGImage::Class(), 16, 8},
               {"icon", IconBytes(), TIcon::Class(), 2, 2}};
  // The icon reports 2x2 although its DIB holds four rows.
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPicture picture;
    int changes = 0;
    // The handler must fire at least once during a successful load.
    picture.OnChange = [&](TObject*) { ++changes; };
    TMemoryStream stream = StreamOf(c.Bytes);
    picture.LoadFromStream(&stream);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->GraphicClass(), c.Class);
    EXPECT_EQ(picture.Width(), c.Width);
    EXPECT_EQ(picture.Height(), c.Height);
    EXPECT_GE(changes, 1);

    // Saving gives a stream the class reads back to the same size.
    TMemoryStream saved;
    picture.SaveToStream(&saved);
    saved.SetPosition(0);
    // A fresh instance of the expected class must read the saved stream on its own.
    std::unique_ptr<TGraphic> again = c.Class->Create();
    again->LoadFromStream(&saved);
    EXPECT_EQ(again->Width(), c.Width);

    // A copy is of the same class.
    TPicture copy;
    copy.Assign(&picture);
    EXPECT_EQ(copy.Graphic()->GraphicClass(), c.Class);
    // Assign must give the copy its own graphic object rather than share the original's.
    EXPECT_NE(copy.Graphic(), picture.Graphic());
  }
  TMemoryStream junk = StreamOf({'G', 'I', 'F', '8', '9', 'a'});
  TPicture picture;
  // GIF bytes match no registered signature.
  EXPECT_THROW(picture.LoadFromStream(&junk), EInvalidGraphic);
  // The unknown extension is reported as EInvalidGraphic even though the path does not exist,
  // unlike missing.bmp below, which fails on opening.
  EXPECT_THROW(picture.LoadFromFile(u"/nonexistent/picture.xyz"), EInvalidGraphic);
  EXPECT_TRUE(picture.Bitmap()->Empty());  // forces an empty bitmap
}

TEST(Picture, LoadsFilesByTheirExtension) {
  testing::TempFolder folder;
  struct Case {
    const char* Name;
    std::vector<Byte> Bytes;
    TGraphicClass Class;
  } cases[] = {{"a.BMP", WriteBmpFile(TDib(3, 2, 24)), TBitmap::Class()},
               {"b.jpeg", JpegBytes(), TJPEGImage::Class()},
               {"c.Ico", IconBytes(), TIcon::Class()}};
  for (const Case& c : cases) {
    const auto path = folder / c.Name;
    testing::WriteFileBytes(path, std::string(c.Bytes.begin(), c.Bytes.end()));
    TPicture picture;
    picture.LoadFromFile(U(path.string()));
    ASSERT_NE(picture.Graphic(), nullptr) << c.Name;
    EXPECT_EQ(picture.Graphic()->GraphicClass(), c.Class) << c.Name;

    const auto copy = folder / (std::string("copy-") + c.Name);
    picture.SaveToFile(U(copy.string()));
    EXPECT_FALSE(testing::ReadFileBytes(copy).empty()) << c.Name;
  }
  // A JPEG under a bitmap's name is read by the bitmap class, which refuses it.
  const std::vector<Byte> jpeg = JpegBytes();
  testing::WriteFileBytes(folder / "wrong.bmp", std::string(jpeg.begin(), jpeg.end()));
  TPicture picture;
  EXPECT_THROW(picture.LoadFromFile(U((folder / "wrong.bmp").string())), EInvalidGraphic);
  // A registered extension whose file is absent raises the file-open error instead.
  EXPECT_THROW(picture.LoadFromFile(U((folder / "missing.bmp").string())), EFOpenError);
}

TEST(JpegImage, KeepsItsBytesAndEncodesPixelsOnDemand) {
  const std::vector<Byte> bytes = JpegBytes();
  TJPEGImage jpeg;
  TMemoryStream in = StreamOf(bytes);
  jpeg.LoadFromStream(&in);
  // Loading keeps the exact bytes, and saving writes them back unchanged.
  EXPECT_EQ(jpeg.Data(), bytes);  // unchanged, for writers that embed them
  EXPECT_EQ(jpeg.Info().Components, 3);
  TMemoryStream out;
  jpeg.SaveToStream(&out);
  EXPECT_EQ(out.Bytes(), bytes);

  TBitmap drawn(16, 8);
  drawn.SetPixelFormat(pf24bit);
  // Drawing decodes the stored bytes. The tolerance of 12 absorbs the encoder's loss at quality
  // 85.
  drawn.Canvas()->Draw(0, 0, &jpeg);
  const TRgbQuad mid = drawn.ToDib().Pixel(8, 4);
  EXPECT_NEAR(mid.Red, 200, 12);
  EXPECT_NEAR(mid.Green, 128, 12);

  TBitmap red(8, 8);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(Rect(0, 0, 8, 8));
  TJPEGImage fromBitmap;
  fromBitmap.Assign(&red);
  fromBitmap.SetCompressionQuality(100);
  // A JPEG assigned from a bitmap has its bytes produced when Data() is read, here at quality 100.
  // They must begin with a JPEG marker byte.
  const std::vector<Byte> encoded = fromBitmap.Data();
  ASSERT_GT(encoded.size(), 2u);
  EXPECT_EQ(encoded[0], 0xFF);
  const TDib decoded = DecodeJpeg(TByteCursor(encoded.data(), encoded.size()));
  EXPECT_NEAR(decoded.Pixel(4, 4).Red, 255, 3);
  EXPECT_NEAR(decoded.Pixel(4, 4).Blue, 0, 3);

  std::vector<Byte> damaged = bytes;
  damaged.resize(10);
  TMemoryStream bad = StreamOf(damaged);
  TJPEGImage broken;
  EXPECT_THROW(broken.LoadFromStream(&bad), EInvalidGraphic);
  // A failed load must leave the image empty rather than half filled.
  EXPECT_TRUE(broken.Empty());
}

// A picture whose data ends early keeps the size its frame claims, for the
// layout, but holds only the rows decoded: drawn, they stand where the
// whole picture would put them, and the rest is white.
TEST(JpegImage, ACutShortPictureKeepsItsSizeAndHoldsOnlyItsRows) {
  TDib blue(32, 128, 24);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 32; ++x) blue.SetPixel(x, y, {static_cast<Byte>(192 + ((x * 7 + y * 13) & 15)), 40, 0, 0});
  std::vector<Byte> bytes = EncodeJpeg(blue, 90);
  // Cut in the middle of the scan's data.
  std::size_t scan = 2;
  while (scan + 1 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA)) ++scan;
  // Half of the bytes from the scan marker onward are kept.
  bytes.resize(scan + (bytes.size() - scan) / 2);
  TJPEGImage jpeg;
  TMemoryStream in = StreamOf(bytes);
  jpeg.LoadFromStream(&in);
  EXPECT_EQ(jpeg.Width(), 32);
  EXPECT_EQ(jpeg.Height(), 128);
  const int rows = jpeg.Bitmap()->Height();
  EXPECT_GT(rows, 16);
  EXPECT_LT(rows, 128);

  TBitmap target(32, 128);
  target.SetPixelFormat(pf24bit);
  // The black fill shows that the white below the decoded rows comes from drawing the image, not
  // from the background.
  target.Canvas()->Brush()->SetColor(clBlack);
  target.Canvas()->FillRect(Rect(0, 0, 32, 128));
  target.Canvas()->Draw(0, 0, &jpeg);
  const TDib drawn = target.ToDib();
  // The first row and one 20 rows above the cut must show the decoded colour.
  for (int y : {0, rows - 20}) {
    EXPECT_NEAR(drawn.Pixel(16, y).Blue, 200, 8) << y;
    EXPECT_NEAR(drawn.Pixel(16, y).Red, 0, 8) << y;
  }
  for (int y : {rows, 127}) EXPECT_EQ(drawn.Pixel(16, y), (TRgbQuad{255, 255, 255, 255})) << y;

  // The fuzzer's frame of 65,289 x 245 pixels, whose 416 bytes fill its
  // first unit row at most.
  for (const auto& input : test::RegressionInputs("Picture")) {
    if (input.path.extension() != ".jpg") continue;
    SCOPED_TRACE(input.path.filename().string());
    TJPEGImage large;
    TMemoryStream data = StreamOf(input.bytes);
    large.LoadFromStream(&data);
    EXPECT_EQ(large.Width(), 65289);
    EXPECT_EQ(large.Height(), 245);
    // At most 16 decoded rows: the stored data fills no more than the first unit row of the large
    // frame.
    EXPECT_LE(large.Bitmap()->Height(), 16);
  }
}

TEST(IconImage, DrawsWithItsMaskAndSavesItsBytes) {
  const std::vector<Byte> bytes = IconBytes();
  TIcon icon;
  TMemoryStream in = StreamOf(bytes);
  // The load must succeed with a decodable image before the round trip is worth checking.
  icon.LoadFromStream(&in);
  ASSERT_TRUE(icon.Decodable());
  TMemoryStream out;
  icon.SaveToStream(&out);
  // Saving writes the loaded bytes back unchanged.
  EXPECT_EQ(out.Bytes(), bytes);

  TBitmap target(2, 2);
  target.SetPixelFormat(pf24bit);
  target.Canvas()->Draw(0, 0, &icon);
  const TDib dib = target.ToDib();
  // The opaque pixel takes the red colour. Both colour rows are red, so the bottom-first order
  // does not matter here.
  EXPECT_EQ(dib.Pixel(0, 0).Red, 255);
  EXPECT_EQ(dib.Pixel(0, 0).Green, 0);
  EXPECT_EQ(dib.Pixel(1, 0).Green, 255);  // transparent: the white stays
}

}  // namespace
}  // namespace tabrix
