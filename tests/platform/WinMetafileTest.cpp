#include <gtest/gtest.h>

#include <cstring>

#include "BmpBuilder.h"
#include "HandleLeakCheck.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/graphics/WinMetafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix {
namespace {

using test::Bytes;

// Hand-made WMF bytes: records of 16-bit words after an 18-byte header.
class WmfBuilder {
 public:
  WmfBuilder& Record(std::uint16_t function, std::initializer_list<int> words, const Bytes& tail = {}) {
    const std::size_t size = 3 + words.size() + (tail.size() + 1) / 2;
    test::Put32(FRecords, static_cast<std::uint32_t>(size));
    test::Put16(FRecords, function);
    for (int w : words) test::Put16(FRecords, static_cast<std::uint32_t>(w) & 0xFFFF);
    test::Append(FRecords, tail);
    if (tail.size() & 1) FRecords.push_back(0);
    return *this;
  }
  Bytes Build(bool placeable, int objects = 4) const {
    Bytes b;
    if (placeable) {
      test::Put32(b, kPlaceableMetafileKey);
      test::Put16(b, 0);
      for (int v : {0, 0, 1440, 720}) test::Put16(b, static_cast<std::uint32_t>(v));  // 1 x 0.5 inch
      test::Put16(b, 1440);                                                           // twips
      test::Put32(b, 0);
      test::Put16(b, 0);
    }
    test::Put16(b, 1);
    test::Put16(b, 9);
    test::Put16(b, 0x0300);
    test::Put32(b, static_cast<std::uint32_t>((18 + FRecords.size() + 6) / 2));
    test::Put16(b, static_cast<std::uint32_t>(objects));
    test::Put32(b, 0);
    test::Put16(b, 0);
    test::Append(b, FRecords);
    test::Put32(b, 3);
    test::Put16(b, 0);  // META_EOF
    return b;
  }

 private:
  Bytes FRecords;
};

Bytes TextBytes(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A page in twips: the window is the placeable box, a red rectangle without
// outline on the left half, a 2 x 2 picture stretched over the right half,
// and a line of Cyrillic text from a Russian font.
Bytes SamplePage(bool placeable) {
  test::DibFields blue;
  blue.Width = 2, blue.Height = 2, blue.BitCount = 24;
  blue.Pixels = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
  Bytes font(18 + 32, 0);
  font[0] = static_cast<Byte>(-200 & 0xFF);  // height -200 twips
  font[1] = static_cast<Byte>((-200 >> 8) & 0xFF);
  font[8] = 144;  // weight 400
  font[9] = 1;
  font[13] = RUSSIAN_CHARSET;
  const char face[] = "Arial";
  std::memcpy(font.data() + 18, face, sizeof face - 1);
  Bytes text = TextBytes("\xC4\xE0");
  test::Put16(text, 100);  // y after the string
  test::Put16(text, 100);  // x
  WmfBuilder w;
  w.Record(0x0103, {MM_ANISOTROPIC})
      .Record(0x020B, {0, 0})       // window origin (y, x)
      .Record(0x020C, {720, 1440})  // window extent (y, x)
      .Record(0x02FA, {PS_NULL, 0, 0, 0, 0})
      .Record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0})  // red
      .Record(0x012D, {0})
      .Record(0x012D, {1})
      .Record(0x041B, {720, 720, 0, 0})  // rectangle (bottom, right, top, left)
      .Record(0x0F43,
              {static_cast<int>(SRCCOPY & 0xFFFF), static_cast<int>(SRCCOPY >> 16), DIB_RGB_COLORS, 2, 2, 0, 0, 360,
               720, 0, 720},
              test::PackedDib(blue))
      .Record(0x02FB, {}, font)
      .Record(0x012D, {2})
      .Record(0x0102, {TRANSPARENT})
      .Record(0x0521, {2}, text)  // "Да" in code page 1251, at (100, 100)
      .Record(0x1234, {1, 2, 3})  // unknown: skipped
      .Record(0x01F0, {1});
  return w.Build(placeable);
}

TEST(WinMetafile, PlaceablePageBecomesAnEnhancedMetafile) {
  test::ExpectNoHandleLeak([] {
    Bytes wmf = SamplePage(true);
    ASSERT_TRUE(IsWinMetafile(wmf.data(), wmf.size()));
    TMemoryStream stream;
    stream.WriteBuffer(wmf.data(), static_cast<Longint>(wmf.size()));
    stream.SetPosition(0);
    TPicture picture;
    picture.LoadFromStream(&stream);
    ASSERT_NE(picture.Graphic(), nullptr);
    ASSERT_EQ(picture.Graphic()->GraphicClass(), TMetafile::Class());
    const auto* metafile = static_cast<TMetafile*>(picture.Graphic());
    EXPECT_EQ(metafile->MMWidth(), 2540);  // one inch
    EXPECT_EQ(metafile->MMHeight(), 1270);
    EXPECT_EQ(metafile->Width(), 96);
    EXPECT_EQ(metafile->Height(), 48);

    TBitmap target(96, 48);
    target.SetPixelFormat(pf24bit);
    target.Canvas()->Draw(0, 0, picture.Graphic());
    const TDib dib = target.ToDib();
    auto rgb = [&](int x, int y) {
      const TRgbQuad q = dib.Pixel(x, y);
      return (q.Red << 16) | (q.Green << 8) | q.Blue;
    };
    EXPECT_EQ(rgb(10, 40), 0xFF0000u);  // the rectangle, under the text line
    EXPECT_EQ(rgb(70, 10), 0x0000FFu);  // the stretched picture
    EXPECT_EQ(rgb(70, 40), 0xFFFFFFu);
    int ink = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ink += rgb(x, y) != 0xFF0000u;
    EXPECT_GT(ink, 5);  // the text was drawn over the red

    TMemoryStream saved;  // saved as EMF
    const_cast<TMetafile*>(metafile)->SaveToStream(&saved);
    ASSERT_GT(saved.Size(), 44);
    EXPECT_EQ(saved.Bytes()[40], ' ');
  });
}

TEST(WinMetafile, DamagedFilesAreRefusedOrPlayedSafely) {
  const Bytes good = SamplePage(true);
  for (std::size_t n = 0; n < good.size(); n += 3) {
    const HENHMETAFILE mf = ConvertWinMetafile(good.data(), n);
    if (mf) DeleteEnhMetaFile(mf);
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (int bit : {0, 3, 7}) {
      Bytes damaged = good;
      damaged[i] ^= static_cast<Byte>(1u << bit);
      const HENHMETAFILE mf = ConvertWinMetafile(damaged.data(), damaged.size());
      if (mf) DeleteEnhMetaFile(mf);
    }
  }
  EXPECT_FALSE(ConvertWinMetafile(good.data(), 10));
  const Byte notWmf[20] = {1, 0, 8, 0};
  EXPECT_FALSE(IsWinMetafile(notWmf, sizeof notWmf));
  EXPECT_FALSE(ConvertWinMetafile(notWmf, sizeof notWmf));
}

}  // namespace
}  // namespace tabrix
