// GDI objects: the handle table, descriptions, regions and DIB transfers.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "support/ChildProcess.h"

namespace tabrix {
namespace {

TEST(GdiHandles, DeletedHandlesAreInvalidAndStockObjectsSurvive) {
  // The handle count taken here must come back to this value once the pen is deleted, so deleting
  // a pen is shown to release its table entry.
  const std::size_t before = GdiHandleCount();
  const HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  ASSERT_TRUE(pen);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  // Once deleted, the handle is dead for every call: a second DeleteObject fails and GetObjectW
  // copies nothing and returns 0.
  EXPECT_FALSE(DeleteObject(pen));
  LOGPEN lp{};
  EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), 0);
  EXPECT_EQ(GdiHandleCount(), before);

  // A new object never reuses the id of a deleted one.
  const HPEN again = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  EXPECT_NE(again, pen);
  DeleteObject(again);

  // Stock objects are shared. DeleteObject reports success on them but leaves them alive, and
  // GetStockObject hands back the same handle each time.
  for (int stock : {WHITE_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT, DEFAULT_PALETTE}) {
    const HGDIOBJ h = GetStockObject(stock);
    ASSERT_TRUE(h) << stock;
    EXPECT_TRUE(DeleteObject(h)) << stock;
    EXPECT_NE(GetObjectType(h), 0u) << stock;
    EXPECT_EQ(GetStockObject(stock), h);
  }
  EXPECT_FALSE(GetStockObject(9));  // no stock object 9
  EXPECT_FALSE(GetStockObject(-1));
}

TEST(GdiHandles, WrongKindOfHandleIsRefused) {
  // The brush handle is passed off as a region and as a DC. Each call must check the kind of the
  // entry and not only whether the id exists.
  const HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  // An explicit conversion to the wrong handle type finds no region.
  RECT box{};
  EXPECT_EQ(GetRgnBox(HRGN(HGDIOBJ(brush)), &box), ERROR);
  // The DC handle is built from the brush's raw id. DeleteDC must refuse it, and the brush must
  // stay deletable afterwards.
  EXPECT_FALSE(DeleteDC(HDC::FromId(brush.Id)));
  DeleteObject(brush);
}

TEST(GdiHandles, SelectedObjectOutlivesItsHandle) {
  const HDC dc = CreateCompatibleDC(HDC());
  const HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  // Selecting the brush gives the DC its own hold on it. Deleting the handle afterwards only
  // removes the table entry.
  SelectObject(dc, brush);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), 0u);
  // The DC still has the brush it was given.
  EXPECT_EQ(DeviceContextFromHandle(dc)->State().Brush->Color, RGB(9, 8, 7));
  // A stock brush is swapped in before DeleteDC. Stock objects survive DeleteObject, so nothing
  // deleted is left selected when the DC goes.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteDC(dc);
  // After DeleteDC the handle no longer resolves to a device context.
  EXPECT_EQ(DeviceContextFromHandle(dc), nullptr);
}

TEST(GdiHandles, ADcDeletedOnAnotherThreadIsGoneOnThisOne) {
  const HDC dc = CreateCompatibleDC(HDC());
  ASSERT_NE(DeviceContextFromHandle(dc), nullptr);
  // The handle table is shared across threads. A DC deleted on another thread must be unknown
  // here, and queries on it return 0.
  std::thread([dc] { EXPECT_TRUE(DeleteDC(dc)); }).join();
  EXPECT_EQ(DeviceContextFromHandle(dc), nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
}

TEST(GdiHandles, DeleteObjectRefusesDeviceContexts) {
  const HDC dc = CreateCompatibleDC(HDC());
  // Converting the DC's id to a generic object handle does not let DeleteObject remove it. Only
  // DeleteDC does, and only once.
  EXPECT_FALSE(DeleteObject(HGDIOBJ::FromId(dc.Id)));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // The screen DC from GetDC(nullptr) cannot be deleted and still resolves afterwards.
  EXPECT_FALSE(DeleteDC(GetDC(nullptr)));  // the screen DC stays
  EXPECT_NE(DeviceContextFromHandle(GetDC(nullptr)), nullptr);
}

TEST(GdiObjects, GetObjectRoundTrips) {
  const HPEN pen = CreatePen(PS_DOT, 1, RGB(10, 20, 30));
  LOGPEN lp{};
  // With a buffer, GetObjectW returns the number of bytes it copied, here the whole LOGPEN.
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, PS_DOT);
  EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
  EXPECT_EQ(lp.lopnWidth.x, 1);
  // Wide pens can only be solid.
  const HPEN wide = CreatePen(PS_DASH, 3, 0);
  GetObjectW(wide, sizeof lp, &lp);
  EXPECT_EQ(lp.lopnStyle, PS_SOLID);

  LOGBRUSH b{BS_HATCHED, RGB(5, 6, 7), HS_CROSS};
  const HBRUSH brush = CreateBrushIndirect(&b);
  LOGBRUSH back{};
  ASSERT_EQ(GetObjectW(brush, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lbStyle, BS_HATCHED);
  EXPECT_EQ(back.lbColor, RGB(5, 6, 7));
  EXPECT_EQ(back.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

  LOGFONTW lf;
  lf.lfHeight = -17;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = RUSSIAN_CHARSET;
  lf.lfEscapement = 900;
  const char16_t* face = u"Times New Roman";
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  const HFONT font = CreateFontIndirectW(&lf);
  LOGFONTW lf2;
  // With a null buffer and zero size, GetObjectW returns the size it needs instead of copying.
  EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  ASSERT_EQ(GetObjectW(font, sizeof lf2, &lf2), static_cast<int>(sizeof lf2));
  EXPECT_EQ(std::memcmp(&lf, &lf2, sizeof lf), 0);

  DWORD styles[2] = {4, 2};
  LOGBRUSH pb{BS_SOLID, RGB(1, 2, 3), 0};
  // A geometric pen with a user style of two entries {4, 2} is variable-sized. Its EXTLOGPEN
  // carries the style entries after the fixed part.
  const HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 5, &pb, 2, styles);
  ASSERT_TRUE(ext);
  EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
  // The size is queried first so the buffer holds the fixed fields plus both style entries.
  const int size = GetObjectW(ext, 0, nullptr);
  std::vector<BYTE> buf(static_cast<std::size_t>(size));
  ASSERT_EQ(GetObjectW(ext, size, buf.data()), size);
  EXTLOGPEN elp;
  // Only the fixed part, up to elpStyleEntry, is copied into the struct. The style entries are
  // read straight from the buffer.
  std::memcpy(static_cast<void*>(&elp), buf.data(), offsetof(EXTLOGPEN, elpStyleEntry));
  EXPECT_EQ(elp.elpWidth, 5u);
  EXPECT_EQ(elp.elpNumEntries, 2u);
  DWORD second = 0;
  // Each style entry is a 4-byte DWORD, so the second one starts 4 bytes past elpStyleEntry.
  std::memcpy(&second, buf.data() + offsetof(EXTLOGPEN, elpStyleEntry) + 4, 4);
  EXPECT_EQ(second, 2u);
  // A cosmetic pen must be one pixel wide.
  EXPECT_FALSE(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &pb, 0, nullptr));

  for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(wide), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(ext)}) DeleteObject(h);
}

// Each case gives a combine mode and the complexity CombineRgn must return. It also gives the
// expected bounding box and whether y=5 is inside at x=2 (left only), x=7 (overlap) and x=12
// (right only).
struct TRegionCase {
  int mode;
  int complexity;
  RECT box;
  bool containsLeft, containsMiddle, containsRight;
};

class RegionCombine : public ::testing::TestWithParam<TRegionCase> {};

TEST_P(RegionCombine, TwoOverlappingRectangles) {
  const TRegionCase& c = GetParam();
  // The first rectangle spans x 0..10 and the second x 5..15, so they overlap in 5..10 and the
  // three probe points fall in three distinct parts.
  const HRGN a = CreateRectRgn(0, 0, 10, 10);
  const HRGN b = CreateRectRgn(5, 0, 15, 10);
  // The destination starts empty. CombineRgn replaces its contents whatever they were.
  const HRGN d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity);
  RECT box{};
  GetRgnBox(d, &box);
  EXPECT_EQ(box, c.box);
  EXPECT_EQ(PtInRegion(d, 2, 5) != 0, c.containsLeft);
  EXPECT_EQ(PtInRegion(d, 7, 5) != 0, c.containsMiddle);
  EXPECT_EQ(PtInRegion(d, 12, 5) != 0, c.containsRight);
  for (HRGN h : {a, b, d}) DeleteObject(h);
}

std::string RegionCaseName(const ::testing::TestParamInfo<TRegionCase>& info) {
  static const char* const kNames[] = {"", "And", "Or", "Xor", "Diff", "Copy"};
  // The names are indexed by mode value, and RGN_AND through RGN_COPY run from 1 to 5, so slot 0
  // is never used.
  return std::string(kNames[info.param.mode]);
}

INSTANTIATE_TEST_SUITE_P(Modes, RegionCombine,
                         ::testing::Values(TRegionCase{RGN_AND, SIMPLEREGION, {5, 0, 10, 10}, false, true, false},
                                           TRegionCase{RGN_OR, SIMPLEREGION, {0, 0, 15, 10}, true, true, true},
                                           TRegionCase{RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}, true, false, true},
                                           TRegionCase{RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}, true, false, false},
                                           TRegionCase{RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, true, true, false}),
                         RegionCaseName);

TEST(Regions, EdgesOffsetsAndData) {
  const HRGN r = CreateRectRgn(10, 10, 2, 4);  // corners are normalised
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{2, 4, 10, 10}));
  EXPECT_TRUE(PtInRegion(r, 2, 4));
  EXPECT_FALSE(PtInRegion(r, 10, 5));  // right and bottom edges are outside
  // Offsetting by (1, -1) moves {2, 4, 10, 10} to {3, 3, 11, 9} and keeps the region simple.
  EXPECT_EQ(OffsetRgn(r, 1, -1), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (RECT{3, 3, 11, 9}));
  // Zero width (left equals right) gives an empty region, reported as NULLREGION.
  const HRGN empty = CreateRectRgn(5, 5, 5, 9);
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);

  // RGNDATA round trip through ExtCreateRegion.
  const HRGN two = CreateRectRgn(0, 0, 4, 4);
  const HRGN other = CreateRectRgn(10, 0, 12, 4);
  // The destination is also a source. The two rectangles share one band, so the result stores two
  // rectangles.
  CombineRgn(two, two, other, RGN_OR);
  const DWORD size = GetRegionData(two, 0, nullptr);
  // The data is the header followed by one RECT per stored rectangle: 2 here.
  ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<BYTE> data(size);
  ASSERT_EQ(GetRegionData(two, size, reinterpret_cast<RGNDATA*>(data.data())), size);
  const HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
  EXPECT_TRUE(EqualRgn(two, copy));
  // A count that claims more rectangles than the block holds is refused.
  reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount = 1000;
  EXPECT_FALSE(ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data())));
  for (HRGN h : {r, empty, two, other, copy}) DeleteObject(h);
}

class DibRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DibRoundTrip, SetDIBitsThenGetDIBitsKeepsThePixels) {
  const int bits = GetParam();
  const HDC dc = CreateCompatibleDC(HDC());
  const HBITMAP bm = CreateCompatibleBitmap(GetDC(nullptr), 4, 3);
  // Black and white survive every format.
  std::vector<BYTE> px(4 * 3 * 4, 0);
  for (int i = 0; i < 12; ++i) {
    if ((i + i / 4) % 2) std::memset(&px[static_cast<std::size_t>(4 * i)], 255, 3);
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 4;
  // Negative height marks the source rows as top-down.
  bi.bmiHeader.biHeight = -3;
  bi.bmiHeader.biBitCount = 32;
  ASSERT_EQ(SetDIBits(dc, bm, 0, 3, px.data(), &bi, DIB_RGB_COLORS), 3);

  // The header is followed by room for 256 colour entries, enough for the table GetDIBits fills at
  // 8 bits per pixel.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* out = reinterpret_cast<BITMAPINFO*>(info.data());
  out->bmiHeader.biSize = 40;
  out->bmiHeader.biPlanes = 1;
  out->bmiHeader.biWidth = 4;
  out->bmiHeader.biHeight = 3;  // bottom-up this time
  out->bmiHeader.biBitCount = static_cast<WORD>(bits);
  std::vector<BYTE> got(DibImageSize(out->bmiHeader));
  // Reading back bottom-up at the parameter's depth makes GetDIBits convert both row order and
  // format.
  ASSERT_EQ(GetDIBits(dc, bm, 0, 3, got.data(), out, DIB_RGB_COLORS), 3);

  // Back into a fresh bitmap and compare colours.
  const HBITMAP back = CreateCompatibleBitmap(GetDC(nullptr), 4, 3);
  ASSERT_EQ(SetDIBits(dc, back, 0, 3, got.data(), out, DIB_RGB_COLORS), 3);
  // The original and the round-tripped bitmap are compared pixel by pixel through their objects.
  // Any loss in either direction shows up as a mismatched colour.
  auto a = FindGdiObjectAs<TGdiBitmap>(bm);
  auto b = FindGdiObjectAs<TGdiBitmap>(back);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(a->GetPixelColor(x, y), b->GetPixelColor(x, y)) << x << "," << y;
  }
  DeleteObject(bm);
  DeleteObject(back);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Formats, DibRoundTrip, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(Bitmaps, DibSectionsWithPalettesAndInvalidHeaders) {
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader.biSize = 40;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biWidth = 9;
  bi->bmiHeader.biHeight = 2;
  bi->bmiHeader.biBitCount = 1;
  bi->bmiHeader.biClrUsed = 2;
  RGBQUAD* table = DibColorTable(bi);
  table[0] = RGBQUAD{0, 0, 255, 0};  // red
  table[1] = RGBQUAD{255, 0, 0, 0};  // blue
  void* bits = nullptr;
  const HBITMAP bm = CreateDIBSection(HDC(), bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bm);
  ASSERT_NE(bits, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
  // At 1 bit per pixel, 9 pixels need 2 bytes, and each row is padded to a multiple of 4 bytes.
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 4);  // 9 bits rounded up to 4 bytes
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  // At 1 bit per pixel the top bit is the first pixel of the row. Pixel (0,1) takes entry 1, blue,
  // and pixel (1,1) entry 0, red.
  static_cast<BYTE*>(bits)[0] = 0x80;  // bottom-up: first stored row is the bottom one
  auto obj = FindGdiObjectAs<TGdiBitmap>(bm);
  EXPECT_EQ(obj->GetPixelColor(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(obj->GetPixelColor(1, 1), RGB(255, 0, 0));
  DeleteObject(bm);

  struct TBad {
    LONG width, height;
    WORD bits;
    DWORD compression;
  };
  for (const TBad& bad :
       {TBad{0, 1, 32, BI_RGB}, TBad{1, 0, 32, BI_RGB}, TBad{1, 1, 3, BI_RGB}, TBad{1, 1, 24, BI_BITFIELDS},
        TBad{70000, 70000, 32, BI_RGB}, TBad{1, 1, 8, BI_RLE8}, TBad{1, INT32_MIN, 32, BI_RGB}}) {
    BITMAPINFO b{};
    b.bmiHeader.biWidth = bad.width;
    b.bmiHeader.biHeight = bad.height;
    b.bmiHeader.biBitCount = bad.bits;
    b.bmiHeader.biCompression = bad.compression;
    // The out pointer starts non-null so the check below proves a failed call clears it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_FALSE(CreateDIBSection(HDC(), &b, DIB_RGB_COLORS, &p, nullptr, 0)) << bad.width << "x" << bad.height;
    EXPECT_EQ(p, nullptr);
  }
}

// Out of memory a bitmap is not made, and the caller is told by the handle
// as with any other failure; nothing throws through the painting code.
TEST(Bitmaps, OutOfMemoryABitmapIsRefusedNotThrown) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not go together";
#endif
  const int code = testing::InChild([] {
    rlimit now{};
    ::getrlimit(RLIMIT_AS, &now);
    // A little room above what the process holds now.
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t held = 0;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) held = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    // The soft limit allows 64 MiB beyond what is already mapped, and the hard limit is left as it
    // was.
    const rlimit limit{held + (std::size_t{64} << 20), now.rlim_max};
    // If VmSize was never found, or the limit cannot be set, the result would say nothing, so 2 is
    // returned.
    if (held == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    BITMAPINFO b{};
    b.bmiHeader.biSize = 40;
    b.bmiHeader.biPlanes = 1;
    b.bmiHeader.biWidth = 12000;
    // 12000 x 12000 pixels at 4 bytes is 576,000,000 bytes, well beyond the 64 MiB left.
    b.bmiHeader.biHeight = -12000;  // 576 MB, far past the room left
    b.bmiHeader.biBitCount = 32;
    try {
      void* bits = reinterpret_cast<void*>(1);
      if (CreateDIBSection(HDC(), &b, DIB_RGB_COLORS, &bits, nullptr, 0) || bits) return 3;
      if (CreateBitmap(12000, 12000, 1, 32, nullptr)) return 4;
      // A 100x100 section needs only 40,000 bytes. It must still succeed, so the refusals above
      // came from size and not a broken state.
      b.bmiHeader.biWidth = b.bmiHeader.biHeight = 100;
      const HBITMAP small = CreateDIBSection(HDC(), &b, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (!small) return 5;
      DeleteObject(small);
    } catch (...) {
      return 6;
    }
    return 0;
  });
  EXPECT_EQ(code, 0) << "2: no limit, 3/4: a bitmap was made, 5: a small one was not, 6: it threw";
}

TEST(Bitmaps, MemoryDcStartsMonochromeAndMakesMonochromeBitmaps) {
  const HDC dc = CreateCompatibleDC(HDC());
  BITMAP bm{};
  // A new memory DC holds a 1x1 monochrome bitmap until another is selected.
  ASSERT_GT(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // A bitmap compatible with the memory DC takes that DC's 1-bit format. One compatible with the
  // screen DC gets 32 bits.
  const HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
  GetObjectW(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  const HBITMAP colour = CreateCompatibleBitmap(GetDC(nullptr), 8, 8);
  GetObjectW(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A bitmap is selected into one memory DC at a time.
  const HDC other = CreateCompatibleDC(HDC());
  const HGDIOBJ old = SelectObject(dc, colour);
  EXPECT_TRUE(old);
  // The colour bitmap is already in dc, so the second DC refuses it. It accepts it only after dc
  // selects its old bitmap back.
  EXPECT_FALSE(SelectObject(other, colour));
  SelectObject(dc, old);
  EXPECT_TRUE(SelectObject(other, colour));
  SelectObject(other, old);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(dc);
  DeleteDC(other);
}

}  // namespace
}  // namespace tabrix
