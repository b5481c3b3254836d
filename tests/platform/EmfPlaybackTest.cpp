#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "UemfCheck.h"
#include "platform/win/metafile/EmfDump.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"
#include "platform/win/strings/CodePages.h"
#include "support/EmfTestBytes.h"

namespace tabrix {
namespace {

// A 32-bit top-down DIB section in a memory DC, white at first.
class TBitmapDc {
 public:
  TBitmapDc(int width, int height) : FWidth(width), FHeight(height) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    FBitmap = CreateDIBSection(HDC(), &info, DIB_RGB_COLORS, &FBits, nullptr, 0);
    FDc = CreateCompatibleDC(HDC());
    FOld = SelectObject(FDc, FBitmap);
    if (FBits) std::memset(FBits, 0xFF, static_cast<std::size_t>(width) * height * 4);
  }
  ~TBitmapDc() {
    SelectObject(FDc, FOld);
    DeleteDC(FDc);
    DeleteObject(FBitmap);
  }
  HDC Dc() const { return FDc; }
  bool Ok() const { return FDc && FBitmap && FBits; }
  COLORREF Pixel(int x, int y) const {
    const BYTE* p = static_cast<const BYTE*>(FBits) + (static_cast<std::size_t>(y) * FWidth + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // Pixels that differ from `other` (same size).
  int Differences(const TBitmapDc& other) const {
    int n = 0;
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) n += Pixel(x, y) != other.Pixel(x, y);
    return n;
  }
  int Count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) n += Pixel(x, y) == color;
    return n;
  }

 private:
  int FWidth, FHeight;
  void* FBits = nullptr;
  HBITMAP FBitmap;
  HDC FDc;
  HGDIOBJ FOld;
};

std::vector<TEmfRecord> Records(const std::vector<BYTE>& bytes) {
  std::vector<TEmfRecord> out;
  TEmfReader reader(bytes.data(), bytes.size());
  if (!reader.Open()) return out;
  TEmfRecord r;
  while (reader.Next(r)) out.push_back(r);
  return out;
}

// A page of the kinds of drawing a report makes: borders, fills, text, a
// picture, a clipped area and a saved state.
void DrawPage(HDC dc) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfWeight = 700;
  std::memcpy(lf.lfFaceName, u"Arial", 12);
  HFONT font = CreateFontIndirectW(&lf);

  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldFont = SelectObject(dc, font);
  Rectangle(dc, 10, 10, 120, 60);
  MoveToEx(dc, 10, 80, nullptr);
  LineTo(dc, 190, 80);
  LineTo(dc, 190, 140);
  RECT fill{20, 90, 80, 130};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &fill, blue);
  POINT tri[3] = {{100, 100}, {180, 130}, {120, 150}};
  Polygon(dc, tri, 3);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 128, 0));
  const std::u16string text = u"Итого 123";
  ExtTextOutW(dc, 15, 20, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  SaveDC(dc);
  IntersectClipRect(dc, 130, 10, 160, 40);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, 125, 5, 190, 70);
  RestoreDC(dc, -1);
  // A 2 x 2 picture stretched to 20 x 20.
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 32;
  const DWORD pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000};
  StretchDIBits(dc, 150, 150, 20, 20, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 175, 150, 2, 2, 0, 0, 0, 2, pixels, &info, DIB_RGB_COLORS);

  // Dashed outlines, curves, a filled path, opaque clipped text and a moved
  // window origin.
  HPEN dash = CreatePen(PS_DASH, 1, RGB(90, 90, 0));
  SelectObject(dc, dash);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, 5, 155, 60, 195, 10, 10);
  POINT zigzag[4] = {{70, 160}, {90, 190}, {110, 160}, {130, 190}};
  Polyline(dc, zigzag, 4);
  POINT curve[4] = {{135, 160}, {150, 140}, {170, 200}, {190, 175}};
  PolyBezier(dc, curve, 4);
  BeginPath(dc);
  MoveToEx(dc, 195, 10, nullptr);
  LineTo(dc, 215, 30);
  LineTo(dc, 195, 50);
  CloseFigure(dc);
  EndPath(dc);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  FillPath(dc);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 0));
  RECT opaque{130, 100, 215, 118};
  ExtTextOutW(dc, 132, 101, ETO_OPAQUE | ETO_CLIPPED, &opaque, u"Clip me please", 14, nullptr);
  SetWindowOrgEx(dc, -5, -5, nullptr);
  Rectangle(dc, 190, 125, 210, 140);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // A clip region of two rectangles (recorded in device pixels).
  HRGN clip = CreateRectRgn(60, 62, 100, 70);
  HRGN second = CreateRectRgn(80, 66, 120, 78);
  CombineRgn(clip, clip, second, RGN_OR);
  SelectClipRgn(dc, clip);
  SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
  Rectangle(dc, 55, 60, 125, 80);
  SelectClipRgn(dc, HRGN());
  DeleteObject(clip);
  DeleteObject(second);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(blue);
  DeleteObject(font);
  DeleteObject(dash);
}

HENHMETAFILE RecordPage() {
  HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, nullptr, u"Tabrix\0page\0");
  if (!mdc) return HENHMETAFILE();
  DrawPage(mdc);
  return CloseEnhMetaFile(mdc);
}

// The rectangle a metafile recorded from the screen covers, in pixels.
RECT OwnRect(HENHMETAFILE mf) {
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(mf, sizeof h, &h);
  return RECT{h.rclBounds.left, h.rclBounds.top, h.rclBounds.right + 1, h.rclBounds.bottom + 1};
}

TEST(EmfRecorder, WritesAWellFormedMetafile) {
  DeleteEnhMetaFile(RecordPage());  // stock objects and fonts made once for the process
  std::size_t handlesBefore = GdiHandleCount();
  HENHMETAFILE mf = RecordPage();
  ASSERT_TRUE(mf);
  std::vector<BYTE> bytes = EnhMetaFileBytes(mf);
  std::string why;
  EXPECT_TRUE(EmfIsWellFormed(bytes.data(), bytes.size(), &why)) << why << "\n" << EmfDump(bytes.data(), bytes.size());
  if (test::UemfAvailable()) {
    EXPECT_EQ(test::UemfUnsafeRecord(bytes.data(), bytes.size()), "");
  }

  ENHMETAHEADER h;
  ASSERT_EQ(GetEnhMetaFileHeader(mf, sizeof h, &h), sizeof h);
  EXPECT_EQ(h.nBytes, bytes.size());
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.szlDevice, (SIZEL{1920, 1440}));
  EXPECT_EQ(h.szlMillimeters, (SIZEL{508, 381}));
  EXPECT_EQ(h.szlMicrometers, (SIZEL{508000, 381000}));
  // Everything drawn lies between (5, 5) and (215, 195).
  EXPECT_LE(h.rclBounds.left, 5);
  EXPECT_LE(h.rclBounds.top, 5);
  EXPECT_GE(h.rclBounds.right, 215);
  EXPECT_GE(h.rclBounds.bottom, 194);
  EXPECT_GE(h.rclBounds.left, 3);
  EXPECT_LE(h.rclBounds.right, 217);
  EXPECT_LE(h.rclBounds.bottom, 202);  // a Bézier control point reaches y = 200
  // The frame spans the bounds at 508 mm per 1920 pixels.
  EXPECT_NEAR(h.rclFrame.left, h.rclBounds.left * 26.4583, 1.0);
  EXPECT_NEAR(h.rclFrame.right, (h.rclBounds.right + 1) * 26.4583, 1.0);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + h.offDescription), h.nDescription),
            std::u16string(u"Tabrix\0page\0\0", 13));

  std::vector<TEmfRecord> records = Records(bytes);
  EXPECT_EQ(records.size(), h.nRecords);
  // Objects: created at their first selection with the lowest free index,
  // deleted when the program deletes them; stock objects are not created.
  DWORD highest = 0;
  std::vector<std::pair<DWORD, DWORD>> objectRecords;  // (type, index)
  for (const TEmfRecord& r : records) {
    if (auto* pen = std::get_if<TEmfPenData>(&r.data)) objectRecords.push_back({r.type, pen->ih});
    if (auto* brush = std::get_if<TEmfBrushData>(&r.data)) objectRecords.push_back({r.type, brush->ih});
    if (auto* font = std::get_if<TEmfFontData>(&r.data)) {
      objectRecords.push_back({r.type, font->ih});
      EXPECT_EQ(font->lf.faceName, u"Arial");
      EXPECT_EQ(font->lf.height, -16);
    }
    if (r.type == EMR_DELETEOBJECT) objectRecords.push_back({r.type, std::get<TEmfValueData>(r.data).value});
    if (r.type == EMR_SELECTOBJECT) {
      DWORD v = std::get<TEmfValueData>(r.data).value;
      if (!(v & ENHMETA_STOCK_OBJECT)) highest = std::max(highest, v);
    }
  }
  const std::vector<std::pair<DWORD, DWORD>> expected = {
      {EMR_CREATEPEN, 1},           {EMR_CREATEBRUSHINDIRECT, 2}, {EMR_EXTCREATEFONTINDIRECTW, 3},
      {EMR_CREATEBRUSHINDIRECT, 4},  // FillRect's brush
      {EMR_CREATEPEN, 5},           {EMR_DELETEOBJECT, 1},        {EMR_DELETEOBJECT, 2},
      {EMR_DELETEOBJECT, 4},        {EMR_DELETEOBJECT, 3},        {EMR_DELETEOBJECT, 5}};
  EXPECT_EQ(objectRecords, expected);
  EXPECT_EQ(h.nHandles, highest + 1);

  bool sawText = false, sawPatBlt = false, sawPicture = false, sawStock = false;
  for (const TEmfRecord& r : records) {
    if (r.type == EMR_EXTTEXTOUTW && !sawText) {
      sawText = true;
      const TEmfTextData& t = std::get<TEmfTextData>(r.data);
      ASSERT_EQ(t.items.size(), 1u);
      const TEmfTextItem& item = t.items[0];
      EXPECT_EQ(item.text, u"Итого 123");
      ASSERT_EQ(item.dx.size(), item.text.size());  // advances even though the caller gave none
      int sum = 0;
      for (int a : item.dx) sum += a;
      EXPECT_GT(sum, 0);
      EXPECT_LE(t.bounds.right - t.bounds.left + 1, sum);
      EXPECT_EQ(t.bounds.left, 15);
    }
    if (r.type == EMR_BITBLT) {
      const TEmfBltData& b = std::get<TEmfBltData>(r.data);
      EXPECT_EQ(b.rop, PATCOPY);
      EXPECT_FALSE(b.dib.Present());
      EXPECT_EQ(b.xDest, 20);
      EXPECT_EQ(b.cxDest, 60);
      sawPatBlt = true;
    }
    if (r.type == EMR_STRETCHDIBITS) {
      const TEmfBltData& b = std::get<TEmfBltData>(r.data);
      EXPECT_EQ(b.cxDest, 20);
      EXPECT_EQ(b.cxSrc, 2);
      EXPECT_EQ(b.dib.bitsSize, 16u);
      sawPicture = true;
    }
    if (r.type == EMR_SELECTOBJECT && std::get<TEmfValueData>(r.data).value == (ENHMETA_STOCK_OBJECT | BLACK_BRUSH))
      sawStock = true;
  }
  EXPECT_TRUE(sawText);
  EXPECT_TRUE(sawPatBlt);
  EXPECT_TRUE(sawPicture);
  EXPECT_TRUE(sawStock);

  EXPECT_TRUE(DeleteEnhMetaFile(mf));
  EXPECT_FALSE(DeleteEnhMetaFile(mf));
  EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), 0u);
  EXPECT_EQ(GdiHandleCount(), handlesBefore);
}

// Objects take the lowest free index; one deleted frees its index for the
// next, and the handle count is the highest index used + 1.
TEST(EmfRecorder, ObjectIndexesAreReused) {
  HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, nullptr, nullptr);
  HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 0, 0));
  HBRUSH b = CreateSolidBrush(RGB(2, 0, 0));
  SelectObject(mdc, a);
  SelectObject(mdc, b);
  SelectObject(mdc, GetStockObject(BLACK_PEN));
  DeleteObject(a);
  HPEN c = CreatePen(PS_DOT, 1, RGB(3, 0, 0));
  SelectObject(mdc, c);  // takes index 1 again
  SelectObject(mdc, b);  // already there: selected, not created again
  SelectObject(mdc, GetStockObject(BLACK_PEN));
  SelectObject(mdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
  DeleteObject(c);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  std::vector<BYTE> bytes = EnhMetaFileBytes(mf);
  std::vector<std::string> seen;
  for (const TEmfRecord& r : Records(bytes)) {
    if (auto* pen = std::get_if<TEmfPenData>(&r.data)) seen.push_back("pen " + std::to_string(pen->ih));
    if (auto* brush = std::get_if<TEmfBrushData>(&r.data)) seen.push_back("brush " + std::to_string(brush->ih));
    if (r.type == EMR_SELECTOBJECT) seen.push_back("select " + std::to_string(std::get<TEmfValueData>(r.data).value));
    if (r.type == EMR_DELETEOBJECT) seen.push_back("delete " + std::to_string(std::get<TEmfValueData>(r.data).value));
  }
  const std::vector<std::string> expected = {
      "pen 1",    "select 1", "brush 2",           "select 2",          "select 2147483655", "delete 1", "pen 1",
      "select 1", "select 2", "select 2147483655", "select 2147483648", "delete 2",          "delete 1"};
  EXPECT_EQ(seen, expected);
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(mf, sizeof h, &h);
  EXPECT_EQ(h.nHandles, 3);
  DeleteEnhMetaFile(mf);
}

TEST(EmfRecorder, AnEmptyRecordingHasNoBounds) {
  HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, nullptr, nullptr);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  ASSERT_TRUE(mf);
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(mf, sizeof h, &h);
  EXPECT_EQ(h.rclBounds, (RECTL{0, 0, -1, -1}));
  EXPECT_EQ(h.nRecords, 2u);
  EXPECT_EQ(h.nHandles, 1u);
  EXPECT_EQ(h.nDescription, 0u);
  EXPECT_FALSE(CloseEnhMetaFile(mdc));  // the DC is gone
  DeleteEnhMetaFile(mf);
}

TEST(EmfRecorder, MeasuresLikeItsReference) {
  HDC screen = GetDC(nullptr);
  HDC mdc = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
  for (int index : {LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES, HORZSIZE, VERTSIZE})
    EXPECT_EQ(GetDeviceCaps(mdc, index), GetDeviceCaps(screen, index)) << index;
  SIZE a, b;
  GetTextExtentPoint32W(screen, u"Проба", 5, &a);
  GetTextExtentPoint32W(mdc, u"Проба", 5, &b);
  EXPECT_EQ(a, b);
  DeleteEnhMetaFile(CloseEnhMetaFile(mdc));
  ReleaseDC(nullptr, screen);
}

TEST(EmfRecorder, AGivenFrameIsKeptAndAFileIsWritten) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tabrix_emf_" + std::to_string(::getpid()) + ".emf");
  std::u16string name = Utf8ToUtf16(path.string());
  RECT frame{0, 0, 21000, 29700};
  HDC mdc = CreateEnhMetaFileW(HDC(), name.c_str(), &frame, nullptr);
  Rectangle(mdc, 0, 0, 50, 50);
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  ASSERT_TRUE(mf);
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(mf, sizeof h, &h);
  EXPECT_EQ(h.rclFrame, (RECTL{0, 0, 21000, 29700}));
  std::vector<BYTE> bytes = EnhMetaFileBytes(mf);
  std::vector<std::uint8_t> file = test::ReadFileBytes(path);
  EXPECT_EQ(file, bytes);
  EXPECT_TRUE(EmfIsWellFormed(file.data(), file.size()));
  if (test::UemfAvailable()) {
    EXPECT_EQ(test::UemfUnsafeRecord(file.data(), file.size()), "");
  }
  HENHMETAFILE again = GetEnhMetaFileW(name.c_str());
  EXPECT_EQ(EnhMetaFileBytes(again), bytes);
  HENHMETAFILE copy = CopyEnhMetaFileW(mf, nullptr);
  EXPECT_EQ(EnhMetaFileBytes(copy), bytes);
  for (HENHMETAFILE m : {mf, again, copy}) DeleteEnhMetaFile(m);
  std::filesystem::remove(path);
}

// Played at its own size, a page gives the pixels of the same calls drawn
// directly: with the frame computed from what was drawn, and with the frame
// of the whole reference screen (how page canvases record).
TEST(EmfPlayer, APlayedPageHasThePixelsOfTheSameDrawing) {
  const RECT screenFrame{0, 0, 50800, 38100};
  struct TCase {
    const char* name;
    const RECT* frame;
  } cases[] = {{"frame from the bounds", nullptr}, {"frame of the screen", &screenFrame}};
  TBitmapDc direct(220, 200);
  ASSERT_TRUE(direct.Ok());
  DrawPage(direct.Dc());
  EXPECT_GT(direct.Count(RGB(200, 30, 30)), 1000);  // the page did draw
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, c.frame, nullptr);
    DrawPage(mdc);
    HENHMETAFILE mf = CloseEnhMetaFile(mdc);
    ASSERT_TRUE(mf);
    TBitmapDc played(220, 200);
    RECT rect = c.frame ? RECT{0, 0, 1920, 1440} : OwnRect(mf);
    EXPECT_TRUE(PlayEnhMetaFile(played.Dc(), mf, &rect));
    EXPECT_EQ(played.Differences(direct), 0);
    DeleteEnhMetaFile(mf);
  }
}

TEST(EmfPlayer, APageReplayedThroughAnotherRecordingKeepsItsPixels) {
  HENHMETAFILE page = RecordPage();
  RECT rect = OwnRect(page);
  HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, nullptr, nullptr);
  PlayEnhMetaFile(mdc, page, &rect);
  HENHMETAFILE outer = CloseEnhMetaFile(mdc);
  ASSERT_TRUE(outer);
  std::vector<BYTE> bytes = EnhMetaFileBytes(outer);
  EXPECT_TRUE(EmfIsWellFormed(bytes.data(), bytes.size()));
  if (test::UemfAvailable()) {
    EXPECT_EQ(test::UemfUnsafeRecord(bytes.data(), bytes.size()), "");
  }
  TBitmapDc once(220, 200), twice(220, 200);
  PlayEnhMetaFile(once.Dc(), page, &rect);
  RECT outerRect = OwnRect(outer);
  PlayEnhMetaFile(twice.Dc(), outer, &outerRect);
  EXPECT_EQ(once.Differences(twice), 0);
  DeleteEnhMetaFile(page);
  DeleteEnhMetaFile(outer);
}

TEST(EmfPlayer, TheFrameIsMappedOntoTheDestination) {
  // 100 x 100 pixels of black, frame from the bounds.
  HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, nullptr, nullptr);
  RECT r{0, 0, 100, 100};
  FillRect(mdc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  HENHMETAFILE mf = CloseEnhMetaFile(mdc);
  struct TCase {
    RECT dest;
    int black;
  } cases[] = {
      {{0, 0, 100, 100}, 10000},
      {{10, 20, 60, 70}, 2500},  // half size, moved
      {{0, 0, 200, 50}, 10000},  // stretched unevenly
  };
  for (const TCase& c : cases) {
    TBitmapDc bmp(220, 220);
    PlayEnhMetaFile(bmp.Dc(), mf, &c.dest);
    EXPECT_NEAR(bmp.Count(RGB(0, 0, 0)), c.black, c.black / 50) << c.dest.left << "," << c.dest.top;
    EXPECT_EQ(bmp.Pixel(c.dest.left, c.dest.top), RGB(0, 0, 0));
    EXPECT_EQ(bmp.Pixel(c.dest.right, c.dest.bottom), RGB(255, 255, 255));
  }
  DeleteEnhMetaFile(mf);
}

// Hand-made metafiles for the player's handling of mapping and of state the
// file does not keep tidy.
std::vector<std::uint8_t> MappedSquare(std::uint32_t mapMode, std::initializer_list<std::vector<std::int32_t>> setup) {
  test::TEmfBytes b;
  b.Header(99, 99);
  b.Begin(EMR_SETMAPMODE).U32(mapMode).End();
  for (const auto& rec : setup) {
    b.Begin(static_cast<std::uint32_t>(rec[0]));
    for (std::size_t i = 1; i < rec.size(); ++i) b.I32(rec[i]);
    b.End();
  }
  b.Begin(EMR_SELECTOBJECT).U32(ENHMETA_STOCK_OBJECT | BLACK_BRUSH).End();
  b.Begin(EMR_SELECTOBJECT).U32(ENHMETA_STOCK_OBJECT | BLACK_PEN).End();
  b.Begin(EMR_RECTANGLE).Ints({0, 0, 50, 50}).End();
  b.Eof();
  return b.Finish();
}

TEST(EmfPlayer, MapModesOfTheMetafileArePlayed) {
  // The header's frame is 100 x 100 pixels at 96 dpi (26 x 2600 0.01 mm rounds
  // near enough); each case draws the logical square (0,0)-(50,50).
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    RECT expectBlack;  // a pixel inside and the box it must lie in
  } cases[] = {
      {"text", MappedSquare(MM_TEXT, {}), {0, 0, 49, 49}},
      {"anisotropic half",
       MappedSquare(MM_ANISOTROPIC, {{EMR_SETWINDOWEXTEX, 100, 100}, {EMR_SETVIEWPORTEXTEX, 50, 50}}),
       {0, 0, 24, 24}},
      {"window origin", MappedSquare(MM_TEXT, {{EMR_SETWINDOWORGEX, -20, -10}}), {20, 10, 69, 59}},
      {"viewport origin", MappedSquare(MM_TEXT, {{EMR_SETVIEWPORTORGEX, 30, 30}}), {30, 30, 79, 79}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(c.bytes.size()), c.bytes.data());
    ASSERT_TRUE(mf);
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(mf, sizeof h, &h);
    TBitmapDc bmp(160, 160);
    // Play at the frame's own size in pixels.
    RECT dest{0, 0, static_cast<LONG>(std::lround(h.rclFrame.right * 1920.0 / 50800)),
              static_cast<LONG>(std::lround(h.rclFrame.bottom * 1440.0 / 38100))};
    PlayEnhMetaFile(bmp.Dc(), mf, &dest);
    const RECT& e = c.expectBlack;
    EXPECT_EQ(bmp.Pixel(e.left, e.top), RGB(0, 0, 0));
    EXPECT_EQ(bmp.Pixel(e.right, e.bottom), RGB(0, 0, 0));
    EXPECT_EQ(bmp.Pixel(e.right + 2, e.bottom + 2), RGB(255, 255, 255));
    int expected = (e.right - e.left + 1) * (e.bottom - e.top + 1);
    EXPECT_NEAR(bmp.Count(RGB(0, 0, 0)), expected, expected / 20);
    DeleteEnhMetaFile(mf);
  }
}

TEST(EmfPlayer, LeavesTheTargetsStateAsItWas) {
  test::TEmfBytes b;
  b.Header(99, 99);
  b.Begin(EMR_SETTEXTCOLOR).U32(0x0000FF).End();
  b.Begin(EMR_SETMAPMODE).U32(MM_LOMETRIC).End();
  b.Begin(EMR_CREATEPEN).U32(1).U32(PS_SOLID).I32(3).I32(0).U32(0xFF00FF).End();
  b.Begin(EMR_SELECTOBJECT).U32(1).End();
  b.Begin(EMR_SAVEDC).End();
  b.Begin(EMR_SAVEDC).End();
  b.Begin(EMR_RESTOREDC).I32(-5).End();  // more levels than were saved: ignored
  b.Begin(EMR_RESTOREDC).I32(-1).End();
  b.Begin(EMR_INTERSECTCLIPRECT).Ints({0, 0, 1, 1}).End();
  b.Begin(EMR_SELECTOBJECT).U32(7).End();   // beyond the handle table
  b.Begin(EMR_DELETEOBJECT).U32(40).End();  // likewise
  b.Eof();
  std::vector<std::uint8_t> bytes = b.Finish(2);
  HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_TRUE(mf);
  TBitmapDc bmp(50, 50);
  HDC dc = bmp.Dc();
  SetTextColor(dc, RGB(1, 2, 3));
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  int level = SaveDC(dc);
  RestoreDC(dc, level);
  std::size_t handles = GdiHandleCount();
  RECT rect{0, 0, 50, 50};
  EXPECT_TRUE(PlayEnhMetaFile(dc, mf, &rect));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
  RECT clip;
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip, (RECT{0, 0, 50, 50}));
  EXPECT_EQ(SaveDC(dc), level);  // no level left behind
  RestoreDC(dc, -1);
  EXPECT_EQ(GdiHandleCount(), handles);  // the metafile's pen is gone
  DeleteEnhMetaFile(mf);
}

TEST(EmfPlayer, EnumerationHandsOutEveryRecordAndCanStop) {
  HENHMETAFILE mf = RecordPage();
  std::vector<BYTE> bytes = EnhMetaFileBytes(mf);
  std::vector<TEmfRecord> expected = Records(bytes);
  std::vector<DWORD> types;
  EXPECT_TRUE(EnumEnhMetaFile(
      HDC(), mf,
      [&](HDC, HANDLETABLE* table, const ENHMETARECORD* r, int handles) {
        EXPECT_NE(table, nullptr);
        EXPECT_GE(handles, 1);
        types.push_back(r->iType);
        return 1;
      },
      nullptr));
  ASSERT_EQ(types.size(), expected.size());
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], expected[i].type);

  int seen = 0;
  EXPECT_FALSE(EnumEnhMetaFile(
      HDC(), mf, [&](HDC, HANDLETABLE*, const ENHMETARECORD*, int) { return ++seen < 3; }, nullptr));
  EXPECT_EQ(seen, 3);

  // A callback that plays all but the text records: the objects the others
  // create are in the handle table, and the page lacks only its text.
  TBitmapDc all(220, 200), noText(220, 200);
  RECT rect = OwnRect(mf);
  PlayEnhMetaFile(all.Dc(), mf, &rect);
  bool tableFilled = false;
  struct TData {
    bool* filled;
  } data{&tableFilled};
  ENHMFENUMPROC proc = [](HDC dc, HANDLETABLE* table, const ENHMETARECORD* r, int handles, void* p) -> int {
    if (r->iType == EMR_SELECTOBJECT && r->dParm[0] == 1 && table->objectHandle[1])
      *static_cast<TData*>(p)->filled = true;
    if (r->iType != EMR_EXTTEXTOUTW) PlayEnhMetaRecord(dc, table, r, static_cast<UINT>(handles));
    return 1;
  };
  EXPECT_TRUE(EnumEnhMetaFile(noText.Dc(), mf, proc, &data, &rect));
  EXPECT_TRUE(tableFilled);
  EXPECT_GT(noText.Differences(all), 0);
  EXPECT_EQ(noText.Count(RGB(0, 128, 0)), 0);
  EXPECT_FALSE(PlayEnhMetaRecord(noText.Dc(), nullptr, reinterpret_cast<const ENHMETARECORD*>(bytes.data()), 1));
  DeleteEnhMetaFile(mf);
}

TEST(EmfPlayer, RejectsBytesThatAreNoMetafile) {
  const BYTE junk[100] = {1, 0, 0, 0, 100, 0, 0, 0};
  EXPECT_FALSE(SetEnhMetaFileBits(sizeof junk, junk));
  EXPECT_FALSE(SetEnhMetaFileBits(0, nullptr));
  TBitmapDc bmp(10, 10);
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(PlayEnhMetaFile(bmp.Dc(), HENHMETAFILE::FromId(0x7FFFFFF0), &r));
}

// A font-creation record for object `ih` with a full LOGFONTW of `quality`.
void FontRecord(test::TEmfBytes& b, std::uint32_t ih, std::uint8_t quality) {
  b.Begin(EMR_EXTCREATEFONTINDIRECTW).U32(ih);
  b.Ints({-16, 0, 0, 0, 400});                              // height, width, escapement, orientation, weight
  b.U8(0).U8(0).U8(0).U8(1).U8(0).U8(0).U8(quality).U8(0);  // ..., charset, precisions, quality, pitch
  std::u16string face = u"Arial";
  face.resize(32);
  b.Text16(face).End();
}

TEST(EnhMetaFile, FontQualityChangesTheQualityBytesOfFontRecordsOnly) {
  test::TEmfBytes b;
  b.Header();
  FontRecord(b, 1, NONANTIALIASED_QUALITY);
  const std::size_t first = b.RecordStart();
  FontRecord(b, 2, ANTIALIASED_QUALITY);
  // A comment whose byte at the quality's offset holds a quality value.
  b.Begin(EMR_GDICOMMENT).U32(32);
  for (int i = 0; i < 32; ++i) b.U8(NONANTIALIASED_QUALITY);
  b.End();
  // A font record too short to hold the quality byte.
  b.Begin(EMR_EXTCREATEFONTINDIRECTW).U32(3).Ints({-16, 0, 0, 0, 400, 0}).End();
  FontRecord(b, 3, DEFAULT_QUALITY);
  const std::size_t last = b.RecordStart();
  b.Eof();
  const std::vector<std::uint8_t> bytes = b.Finish(4);
  HENHMETAFILE original = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_TRUE(original);

  HENHMETAFILE smooth = EnhMetaFileWithFontQuality(original, ANTIALIASED_QUALITY);
  ASSERT_TRUE(smooth);
  std::vector<std::uint8_t> expected = bytes;
  expected[first + 38] = ANTIALIASED_QUALITY;
  expected[last + 38] = ANTIALIASED_QUALITY;
  EXPECT_EQ(EnhMetaFileBytes(smooth), expected);
  EXPECT_EQ(EnhMetaFileBytes(original), bytes) << "the original handle keeps its bytes";

  // Nothing to change: no new metafile.
  EXPECT_FALSE(EnhMetaFileWithFontQuality(smooth, ANTIALIASED_QUALITY));
  EXPECT_FALSE(EnhMetaFileWithFontQuality(HENHMETAFILE(), ANTIALIASED_QUALITY));
  DeleteEnhMetaFile(smooth);
  EXPECT_FALSE(EnhMetaFileWithFontQuality(smooth, ANTIALIASED_QUALITY)) << "a deleted handle";
  DeleteEnhMetaFile(original);
}

// Every file written by other programs, and every damaged one, plays into a
// bitmap without a crash, a hang or a leaked handle (AddressSanitizer and
// the leak checker watch the rest).
TEST(EmfPlayer, EveryTestFilePlaysSafely) {
  std::vector<std::filesystem::path> files;
  for (const char* sub : {"real", "generated", "corrupted"})
    for (const auto& f : test::EmfTestFiles(sub)) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no metafile test data beside the project";
  std::size_t handles = 0;
  int played = 0, inked = 0, real = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    if (played == 1 && handles == 0) handles = GdiHandleCount();  // after what the first file made once per process
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (!mf) continue;
    TBitmapDc bmp(200, 150);
    ASSERT_TRUE(bmp.Ok());
    RECT rect{0, 0, 200, 150};
    EXPECT_TRUE(PlayEnhMetaFile(bmp.Dc(), mf, &rect));
    DeleteEnhMetaFile(mf);
    ++played;
    if (path.parent_path().filename() == "real") {
      ++real;
      inked += bmp.Count(RGB(255, 255, 255)) < 200 * 150;
    }
  }
  EXPECT_GT(played, 150);
  // The pictures of other programs come out as pictures, not blank pages.
  EXPECT_GE(inked * 100, real * 95);
  EXPECT_EQ(GdiHandleCount(), handles);
}

// A recorded page with each byte in turn damaged, played: whatever the
// reader lets through, the player must survive (AddressSanitizer and UBSan
// watch) in bounded time (a flipped high bit makes shapes millions of pixels
// large), and it must leave no object behind.
TEST(EmfPlayer, DamagedRecordingsPlaySafely) {
  HENHMETAFILE page = RecordPage();
  const std::vector<BYTE> good = EnhMetaFileBytes(page);
  DeleteEnhMetaFile(page);
  TBitmapDc bmp(64, 64);
  RECT rect{0, 0, 64, 64};
  std::size_t handles = GdiHandleCount();
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (BYTE mask : {BYTE{0x80}, BYTE{0xFF}}) {
      std::vector<BYTE> bytes = good;
      bytes[i] ^= mask;
      HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
      if (!mf) continue;
      PlayEnhMetaFile(bmp.Dc(), mf, &rect);
      DeleteEnhMetaFile(mf);
    }
  }
  EXPECT_EQ(GdiHandleCount(), handles);
}

// Shapes far larger than the target are cut to it: the visible part comes
// out as the same shape drawn at a size the rasteriser handles directly, at
// the cost of what is visible. Curves that reach that far are left out.
TEST(EmfPlayer, HugeShapesAreCutToTheSurface) {
  struct TCase {
    const char* name;
    std::function<void(HDC, int far)> draw;
    bool drawn;
  } cases[] = {
      {"rectangle", [](HDC dc, int far) { Rectangle(dc, -far, -far, far, 32); }, true},
      {"pattern fill", [](HDC dc, int far) { PatBlt(dc, -far, 16, 2 * far, 16, BLACKNESS); }, true},
      {"polygon",
       [](HDC dc, int far) {
         POINT p[3] = {{-far, -far}, {64 + far, -far}, {-far, 64 + far}};  // the edge x + y = 64
         Polygon(dc, p, 3);
       },
       true},
      {"line",
       [](HDC dc, int far) {
         MoveToEx(dc, -far, 10, nullptr);
         LineTo(dc, far, 10);
         MoveToEx(dc, 20, -far, nullptr);
         LineTo(dc, 20, 40);  // from far away into the surface
         LineTo(dc, 40, 40);  // and on from where the cut line ended
       },
       true},
      {"polyline",
       [](HDC dc, int far) {
         POINT p[3] = {{5, -far}, {5, far}, {far, far}};
         Polyline(dc, p, 3);
       },
       true},
      {"ellipse", [](HDC dc, int far) { Ellipse(dc, -far, -far, far, far); }, false},
  };
  constexpr int kNear = 2000, kFar = 1 << 26;
  const RECT screen{0, 0, 50800, 38100};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmapDc direct(64, 64);
    SelectObject(direct.Dc(), GetStockObject(BLACK_BRUSH));
    if (c.drawn) c.draw(direct.Dc(), kNear);
    HDC mdc = CreateEnhMetaFileW(HDC(), nullptr, &screen, nullptr);
    SelectObject(mdc, GetStockObject(BLACK_BRUSH));
    c.draw(mdc, kFar);
    HENHMETAFILE mf = CloseEnhMetaFile(mdc);
    TBitmapDc played(64, 64);
    RECT rect{0, 0, 1920, 1440};
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PlayEnhMetaFile(played.Dc(), mf, &rect));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(played.Differences(direct), 0);
    EXPECT_EQ(played.Count(RGB(0, 0, 0)) > 0, c.drawn);
    DeleteEnhMetaFile(mf);
  }
}

}  // namespace
}  // namespace tabrix
