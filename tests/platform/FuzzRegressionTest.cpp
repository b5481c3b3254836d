// Inputs that once made a fuzz target fail, replayed the way that target
// reads them.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "GdiTestDc.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/GdiPath.h"
#include "platform/win/metafile/EmfDump.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "support/EmfTestBytes.h"
#include "support/FilerValues.h"
#include "support/RegressionInputs.h"

namespace tabrix {
namespace {

using test::FilerValue;
using test::RegressionInputs;
using test::TEmfBytes;

// Plays the metafile bytes over the whole of a 48 x 48 bitmap: they must be
// accepted and played through.
void ExpectPlaysInto(TTestDc& dc, const std::vector<std::uint8_t>& bytes) {
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_TRUE(metafile);
  const RECT all{0, 0, 48, 48};
  EXPECT_TRUE(PlayEnhMetaFile(dc.Dc, metafile, &all));
  DeleteEnhMetaFile(metafile);
}

// Every value up to the first that cannot be read.
std::vector<FilerValue> ReadFilerValues(const std::uint8_t* data, std::size_t size) {
  std::vector<FilerValue> values;
  TReader reader(data, size);
  try {
    test::ReadFilerValues(reader, values);
  } catch (const EReadError&) {
  }
  return values;
}

TEST(FuzzRegression, FilerValuesSurviveWritingAndReadingBack) {
  const auto inputs = RegressionInputs("Filer");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for Filer";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    const auto values = ReadFilerValues(input.bytes.data(), input.bytes.size());
    TWriter writer;
    test::WriteFilerValues(writer, values);
    const std::string& again = writer.Bytes();
    EXPECT_EQ(ReadFilerValues(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()), values);
  }
}

TEST(FuzzRegression, FilerKeepsSurrogatesWithoutPartner) {
  // A pair written either way round, or a half alone, must read back as it was.
  const std::vector<UnicodeString> texts = {u"\xDE00", u"a\xD800", u"\xDC00\xD800", u"x\xD83D\xDE00y",
                                            std::u16string(1, u'\0') + u"\xDE00"};
  for (const UnicodeString& text : texts) {
    TWriter writer;
    writer.WriteString(text);
    TReader reader(writer.Bytes().data(), writer.Bytes().size());
    EXPECT_EQ(reader.ReadString(), text) << "code units: " << text.size();
  }
}

TEST(FuzzRegression, MetafilesPlayIntoABitmap) {
  const auto inputs = RegressionInputs("EmfPlayer");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for EmfPlayer";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    TTestDc dc(48, 48);
    ExpectPlaysInto(dc, input.bytes);
  }
}

TEST(FuzzRegression, PicturesLoadAndDrawIntoABitmap) {
  const auto inputs = RegressionInputs("Picture");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for Picture";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    TMemoryStream in;
    in.Write(input.bytes.data(), static_cast<Longint>(input.bytes.size()));
    in.Seek(0, soBeginning);
    TPicture picture;
    try {
      picture.LoadFromStream(&in);
    } catch (const Exception& e) {
      ADD_FAILURE() << "not read: " << e.ClassName();
      continue;
    }
    TGraphic* graphic = picture.Graphic();
    ASSERT_NE(graphic, nullptr);
    TBitmap target;
    target.SetSize(32, 32);
    target.Canvas()->StretchDraw(TRect(0, 0, 32, 32), graphic);
  }
}

TEST(FuzzRegression, BlitsReachingPastTheCoordinateRangeAreCut) {
  // A blit whose far corner lies beyond the 32-bit range: with no source (a
  // pattern fill) and with a one-pixel picture.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::uint32_t kPatCopy = 0x00F00021, kSrcCopy = 0x00CC0020;
  struct Case {
    std::int32_t x, y, cx, cy;
  };
  const Case cases[] = {{0x10000000, 0, 0x71000000, 20},
                        {0, 0x10000000, 20, 0x71000000},
                        {kMin + 5, kMin + 5, -20, -20},
                        {kMax, kMax, kMax, kMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.cx << "x" << c.cy);
    TEmfBytes emf;
    emf.Header(48, 48);
    emf.Begin(76).Ints({0, 0, 48, 48, c.x, c.y, c.cx, c.cy}).U32(kPatCopy);  // BITBLT without a source
    emf.Ints({0, 0}).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
    emf.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).End();
    const std::size_t stretch = emf.Here();
    emf.Begin(81).Ints({0, 0, 48, 48, c.x, c.y, 0, 0, 1, 1});  // STRETCHDIBITS of one pixel
    emf.U32(80).U32(40).U32(120).U32(4).U32(0).U32(kSrcCopy).I32(c.cx).I32(c.cy);
    emf.U32(40).I32(1).I32(1).U16(1).U16(24).U32(0).U32(4).I32(0).I32(0).U32(0).U32(0);
    emf.U8(0).U8(0).U8(255).U8(0).End();
    ASSERT_EQ(emf.Here() - stretch, 124u);
    emf.Eof();
    const std::vector<std::uint8_t> bytes = emf.Finish();
    TTestDc dc(48, 48);
    ExpectPlaysInto(dc, bytes);
  }
}

TEST(FuzzRegression, StoredBrushesWithPatternStylesPlayAsSolid) {
  // The hatch field of a stored brush is a number from the file, never a
  // bitmap handle or a pointer to a pattern.
  constexpr std::uint32_t kNullPen = 0x80000008;
  for (std::uint32_t style : {3u, 4u, 5u, 6u, 9u, 0xFFFFFFFFu}) {  // pattern, DIB pattern (3 kinds), others
    SCOPED_TRACE(style);
    TEmfBytes emf;
    emf.Header(48, 48);
    emf.Begin(39).U32(1).U32(style).U32(0x0000FF).U32(5).End();  // CREATEBRUSHINDIRECT, red
    emf.Begin(37).U32(1).End();                                  // SELECTOBJECT
    emf.Begin(37).U32(kNullPen).End();
    emf.Begin(43).Ints({4, 4, 40, 40}).End();  // RECTANGLE
    emf.Eof();
    const std::vector<std::uint8_t> bytes = emf.Finish(2);
    TTestDc dc(48, 48);
    ExpectPlaysInto(dc, bytes);
    EXPECT_EQ(dc.Px(20, 20), RGB(255, 0, 0)) << dc.Picture();
  }
}

TEST(FuzzRegression, TextWhoseGlyphsCannotBeScaledIsLeftOut) {
  // Turned text under a world transform far from square asks for glyphs
  // millions of pixels tall in one direction: they are left out, and the
  // font engine loses nothing (the leak check of the suite watches that).
  struct Case {
    float m11, m22;
    std::int32_t escapement;
    bool ink;
  };
  const Case cases[] = {{2, 1, 900, true}, {1, 1, 450, true}, {1000, 0.001f, 900, false}, {0.001f, 1000, 900, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.m11 << " x " << c.m22 << ", " << c.escapement);
    TEmfBytes emf;
    emf.Header(48, 48);
    emf.Begin(35).F32(c.m11).F32(0).F32(0).F32(c.m22).F32(0).F32(0).End();  // SETWORLDTRANSFORM
    emf.Begin(82).U32(1).Ints({-20, 0, c.escapement, c.escapement, 400});   // EXTCREATEFONTINDIRECTW
    emf.U8(0)
        .U8(0)
        .U8(0)
        .U8(204)
        .U8(0)
        .U8(0)
        .U8(0)
        .U8(0)
        .Text16(u"Arial")
        .Raw(std::string(64 - 10, '\0').data(), 54)
        .End();
    emf.Begin(37).U32(1).End();  // SELECTOBJECT
    const std::int32_t x = static_cast<std::int32_t>(24 / c.m11), y = static_cast<std::int32_t>(40 / c.m22);
    emf.Begin(84).Ints({0, 0, 48, 48}).U32(2).F32(1).F32(1);  // EXTTEXTOUTW
    emf.Ints({x, y}).U32(3).U32(76).U32(0).Ints({0, 0, 0, 0}).U32(84).Text16(u"Abc").U16(0).Ints({12, 12, 12}).End();
    emf.Eof();
    const std::vector<std::uint8_t> bytes = emf.Finish(2);
    TTestDc dc(48, 48);
    ExpectPlaysInto(dc, bytes);
    const RECT ink = dc.InkBox();
    EXPECT_EQ(ink.right > ink.left, c.ink) << dc.Picture() << EmfDump(bytes.data(), bytes.size());
  }
}

TEST(FuzzRegression, PensFarWiderThanTheSurfaceCoverItAll) {
  // The width is held to what covers the surface, so that the stroke costs
  // no more than that; what it covers stays the same.
  struct Case {
    int width;
    DWORD style;  // of a geometric pen; 0 for a plain one
    bool whole;
  };
  const Case cases[] = {{2000000000, 0, true},
                        {2000000000, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, true},
                        {2000000000, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, true},
                        {6, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " style " << c.style);
    TTestDc dc(48, 48);
    HPEN pen;
    if (c.style) {
      LOGBRUSH lb{BS_SOLID, RGB(255, 0, 0), 0};
      pen = ExtCreatePen(c.style, static_cast<DWORD>(c.width), &lb, 0, nullptr);
    } else {
      pen = CreatePen(PS_SOLID, c.width, RGB(255, 0, 0));
    }
    HGDIOBJ old = SelectObject(dc.Dc, pen);
    SelectObject(dc.Dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc.Dc, 20, 20, 28, 28);
    SelectObject(dc.Dc, old);
    DeleteObject(pen);
    EXPECT_EQ(dc.Px(0, 0) == RGB(255, 0, 0) && dc.Px(47, 47) == RGB(255, 0, 0), c.whole) << dc.Picture();
    EXPECT_EQ(dc.Px(20, 20), RGB(255, 0, 0));
  }
}

TEST(FuzzRegression, CurvesReachingFarOutAreFlattenedFinely) {
  // A curve longer than an int can count steps for still gets the most steps,
  // not one straight chord.
  TGdiPath path;
  path.MoveTo(0, 0);
  path.BezierTo(1e15, 0, 1e15, 1e15, 0, 1e15);
  const TGdiPath flat = path.Flattened(0.25);
  EXPECT_EQ(flat.Points().size(), 1u + 256u);
}

}  // namespace
}  // namespace tabrix
