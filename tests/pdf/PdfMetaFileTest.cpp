// The metafile replay on hand-made metafiles: the mapping of every mapping
// mode, the paint operators of lines and figures, the state stack, fills,
// and text placement and fitting. Each case reads the page's content stream.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "pdf/PdfDocument.h"
#include "pdf/PdfMetaFileInternal.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfWrite.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "support/EmfTestBytes.h"

namespace tabrix {
namespace {

using test::TEmfBytes;
using Build = std::function<void(TEmfBytes&)>;

// ---- record writers (MS-EMF layouts) ----------------------------------------------
void Pen(TEmfBytes& b, std::uint32_t ih, std::uint32_t style, std::int32_t width, std::uint32_t color) {
  b.Begin(EMR_CREATEPEN).U32(ih).U32(style).I32(width).I32(0).U32(color).End();
}
void Brush(TEmfBytes& b, std::uint32_t ih, std::uint32_t color, std::uint32_t style = 0) {
  b.Begin(EMR_CREATEBRUSHINDIRECT).U32(ih).U32(style).U32(color).U32(0).End();
}
void Select(TEmfBytes& b, std::uint32_t ih) { b.Begin(EMR_SELECTOBJECT).U32(ih).End(); }
void Value(TEmfBytes& b, DWORD type, std::int32_t v) { b.Begin(type).I32(v).End(); }
void Pair(TEmfBytes& b, DWORD type, std::int32_t x, std::int32_t y) { b.Begin(type).I32(x).I32(y).End(); }
void Empty(TEmfBytes& b, DWORD type) { b.Begin(type).End(); }
void Poly16(TEmfBytes& b, DWORD type, std::initializer_list<std::int16_t> xy) {
  b.Begin(type).Ints({0, 0, 0, 0}).U32(static_cast<std::uint32_t>(xy.size() / 2));
  for (std::int16_t v : xy) b.I16(v);
  b.Pad4().End();
}
void Transform(TEmfBytes& b, float m11, float m22, float dx, float dy) {
  b.Begin(EMR_SETWORLDTRANSFORM).F32(m11).F32(0).F32(0).F32(m22).F32(dx).F32(dy).End();
}
void Font(TEmfBytes& b, std::uint32_t ih, std::int32_t height, bool underline = false, std::int32_t escapement = 0,
          std::int32_t width = 0) {
  b.Begin(EMR_EXTCREATEFONTINDIRECTW).U32(ih).Ints({height, width, escapement, escapement, 400});
  b.U8(0).U8(underline).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  std::u16string face = u"Arial";
  face.resize(32);
  b.Text16(face).End();
}
struct TextArgs {
  std::int32_t x = 0, y = 0;
  std::u16string text;
  std::uint32_t options = 0;
  RECT rect{};
  std::vector<std::int32_t> dx;  // pairs when options has ETO_PDY
};
void Text(TEmfBytes& b, const TextArgs& t) {
  b.Begin(EMR_EXTTEXTOUTW).Ints({0, 0, -1, -1}).U32(1).F32(0).F32(0);
  const bool rect = !(t.options & ETO_NO_RECT);
  const std::uint32_t offString = 8 + 16 + 12 + 8 + 12 + (rect ? 16 : 0) + 4;
  const std::uint32_t stringBytes = static_cast<std::uint32_t>((t.text.size() * 2 + 3) / 4 * 4);
  b.I32(t.x).I32(t.y).U32(static_cast<std::uint32_t>(t.text.size())).U32(offString).U32(t.options);
  if (rect) b.Ints({t.rect.left, t.rect.top, t.rect.right, t.rect.bottom});
  b.U32(t.dx.empty() ? 0 : offString + stringBytes);
  b.Text16(t.text).Pad4();
  for (std::int32_t d : t.dx) b.I32(d);
  b.End();
}

constexpr std::uint32_t kStock = 0x80000000;
constexpr std::uint32_t kNullPen = kStock | 8, kNullBrush = kStock | 5;

class PdfReplay : public ::testing::Test {
 protected:
  PdfReplay() { FDoc.SetCompressionMethod(TPdfCompressionMethod::cmNone); }

  // The page content of a metafile made of a header, `records` and EOF.
  // `header` may patch the header's fields.
  std::string Play(const Build& records, TPdfCanvasRenderMetaFileTextPositioning tp = tpSetTextJustification,
                   bool disableTextClipping = true, const Build& header = {}) {
    TEmfBytes b;
    b.Header(800, 1100);
    if (header) header(b);
    records(b);
    b.Eof();
    const std::vector<std::uint8_t> bytes = b.Finish(FHandles);
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    EXPECT_TRUE(mf);
    FDoc.AddPage();
    FDoc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tp, 99, 101, disableTextClipping);
    DeleteEnhMetaFile(mf);
    return FDoc.Canvas().Contents()->Writer().ToPDFString();
  }

  TPdfDocument FDoc;
  std::uint16_t FHandles = 16;  // the object table the header asks for
};

// Lines of the content stream, for checks of operator order.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// ---- mapping --------------------------------------------------------------------------

TEST_F(PdfReplay, EveryMappingModeMapsItsUnitToThePage) {
  // Each case maps its point to one inch right and one inch down of the
  // page's top left corner (72, 842 - 72); the metafile's device is 96 dpi.
  struct Case {
    const char* name;
    Build setup;
    std::int32_t x, y;
  };
  auto mode = [](int m) { return [m](TEmfBytes& b) { Value(b, EMR_SETMAPMODE, m); }; };
  auto extents = [](int m, int wx, int wy, int vx, int vy) {
    return [=](TEmfBytes& b) {
      Value(b, EMR_SETMAPMODE, m);
      Pair(b, EMR_SETWINDOWEXTEX, wx, wy);
      Pair(b, EMR_SETVIEWPORTEXTEX, vx, vy);
    };
  };
  const Case cases[] = {
      {"text", mode(MM_TEXT), 96, 96},
      {"lometric", mode(MM_LOMETRIC), 254, -254},
      {"himetric", mode(MM_HIMETRIC), 2540, -2540},
      {"loenglish", mode(MM_LOENGLISH), 100, -100},
      {"hienglish", mode(MM_HIENGLISH), 1000, -1000},
      {"twips", mode(MM_TWIPS), 1440, -1440},
      // Recorded extents do not change a fixed mode.
      {"lometric, extents ignored", extents(MM_LOMETRIC, 5, 5, 1000, 1000), 254, -254},
      // Isotropic: the smaller of the two scales (2) on both axes.
      {"isotropic", extents(MM_ISOTROPIC, 100, 100, 200, 400), 48, 48},
      {"anisotropic", extents(MM_ANISOTROPIC, 100, 100, 200, 400), 48, 24},
      {"world scale", [](TEmfBytes& b) { Transform(b, 2, 2, 0, 0); }, 48, 48},
      // World first, then window to viewport: (38 + 10) * 2.
      {"world then viewport",
       [](TEmfBytes& b) {
         Transform(b, 1, 1, 10, 10);
         Value(b, EMR_SETMAPMODE, MM_ANISOTROPIC);
         Pair(b, EMR_SETWINDOWEXTEX, 100, 100);
         Pair(b, EMR_SETVIEWPORTEXTEX, 200, 200);
       },
       38, 38},
      // Origins: window origin 100 maps to viewport origin 0.
      {"window origin", [](TEmfBytes& b) { Pair(b, EMR_SETWINDOWORGEX, 100, 100); }, 196, 196},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = Play([&](TEmfBytes& b) {
      Pen(b, 1, PS_SOLID, 1, 0);
      Select(b, 1);
      c.setup(b);
      Pair(b, EMR_MOVETOEX, c.x, c.y);
      Pair(b, EMR_LINETO, c.x, c.y);
    });
    EXPECT_NE(content.find("72 770 l\n"), std::string::npos) << content;
  }
}

TEST_F(PdfReplay, DevicesWithNonSquarePixelsMapEachAxisByItsOwnResolution) {
  // A reference device of 96 pixels per inch across and 80 down: one inch
  // is 96 device units across and 80 down, in every mapping mode.
  const Build device = [](TEmfBytes& b) {
    b.Patch(76, 1200);     // device height, pixels
    b.Patch(84, 381);      // in millimetres
    b.Patch(104, 381000);  // in micrometres
  };
  struct Case {
    const char* name;
    int mode;
    std::int32_t x, y;
  };
  const Case cases[] = {
      {"text", MM_TEXT, 96, 80},
      {"lometric", MM_LOMETRIC, 254, -254},
      {"twips", MM_TWIPS, 1440, -1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = Play(
        [&](TEmfBytes& b) {
          Pen(b, 1, PS_SOLID, 1, 0);
          Select(b, 1);
          Value(b, EMR_SETMAPMODE, c.mode);
          Pair(b, EMR_MOVETOEX, c.x, c.y);
          Pair(b, EMR_LINETO, c.x, c.y);
        },
        tpSetTextJustification, true, device);
    EXPECT_NE(content.find("72 770 l\n"), std::string::npos) << content;
  }
}

// Page boxes sized before the replay must hold what the replay draws: the
// same points per device unit, widened to whole points.
TEST(PdfMetaFilePoints, AreasBecomeWholePointsOfTheReplaysMapping) {
  // A metafile recorded for a device of `dpiX` by `dpiY` pixels per inch (0:
  // a header that describes no device).
  auto recorded = [](std::uint32_t dpiX, std::uint32_t dpiY) {
    TEmfBytes b;
    b.Header();
    b.Patch(72, dpiX * 10);  // device width and height, pixels
    b.Patch(76, dpiY * 10);
    b.Patch(100, dpiX ? 254000 : 0);  // the same in micrometres: ten inches
    b.Patch(104, dpiY ? 254000 : 0);
    b.Patch(80, dpiX ? 254 : 0);  // and in millimetres
    b.Patch(84, dpiY ? 254 : 0);
    b.Eof();
    const std::vector<std::uint8_t> bytes = b.Finish();
    return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  };
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  struct Case {
    const char* what;
    std::uint32_t dpi;  // ~0u: no metafile at all
    std::uint32_t dpiY;
    TRect area, expected;
  };
  const Case cases[] = {
      {"screen: 0.75 points a pixel", 96, 96, TRect(30, 40, 130, 90), TRect(22, 30, 98, 68)},
      {"printer: 0.24 points a pixel", 300, 300, TRect(30, 40, 130, 90), TRect(7, 9, 32, 22)},
      {"non-square pixels: each axis its own", 96, 72, TRect(30, 40, 130, 90), TRect(22, 40, 98, 90)},
      {"left of the origin rounds away from it", 96, 96, TRect(-3, -5, 1, 1), TRect(-3, -4, 1, 1)},
      {"no device described: the screen's", 0, 0, TRect(30, 40, 130, 90), TRect(22, 30, 98, 68)},
      {"no metafile: the screen's", ~0u, ~0u, TRect(30, 40, 130, 90), TRect(22, 30, 98, 68)},
      {"a thousand times a thousand inches is no page", 96, 96, TRect(-kMax, -kMax, kMax, kMax),
       TRect(-1000000000, -1000000000, 1000000000, 1000000000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HENHMETAFILE mf = c.dpi == ~0u ? HENHMETAFILE() : recorded(c.dpi, c.dpiY);
    ASSERT_TRUE(c.dpi == ~0u || mf);
    const TRect r = PdfMetaFileAreaPoints(mf, c.area);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
    if (mf) DeleteEnhMetaFile(mf);
  }
}

TEST_F(PdfReplay, BrokenExtentsAndTransformsNeverWriteNonNumbers) {
  const std::string content = Play([](TEmfBytes& b) {
    Pen(b, 1, PS_SOLID, 3, 0);
    Select(b, 1);
    Value(b, EMR_SETMAPMODE, MM_ANISOTROPIC);
    Pair(b, EMR_SETWINDOWEXTEX, 0, 0);  // refused, as the platform does
    Pair(b, EMR_SETVIEWPORTEXTEX, 0, 100);
    Transform(b, 0, 0, 5, 5);  // singular: refused
    Transform(b, std::numeric_limits<float>::infinity(), 1, 0, 0);
    Transform(b, std::numeric_limits<float>::quiet_NaN(), 1, 0, 0);
    Pair(b, EMR_MOVETOEX, 10, 10);
    Pair(b, EMR_LINETO, 20, 20);
    Font(b, 2, -16, true);
    Select(b, 2);
    Text(b, {10, 10, u"a b", 0, {}, {10, 10, 10}});
  });
  for (const char* bad : {"nan", "inf", "NaN", "Inf"}) EXPECT_EQ(content.find(bad), std::string::npos) << bad;
  // The refused records left the mapping 1:1.
  EXPECT_NE(content.find("7.5 834.5 m\n15 827 l\n"), std::string::npos) << content;
}

// ---- lines and figures ---------------------------------------------------------------

TEST_F(PdfReplay, FiguresEndWithTheirOwnPaintOperator) {
  struct Case {
    const char* name;
    Build records;
    std::vector<std::string> expected;  // consecutive content lines
    std::size_t strokes;                // "S" lines in the whole page
  };
  const Case cases[] = {
      {"two line segments are two stroked figures",
       [](TEmfBytes& b) {
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         Pair(b, EMR_MOVETOEX, 0, 0);
         Pair(b, EMR_LINETO, 100, 0);
         Pair(b, EMR_LINETO, 100, 100);
         Brush(b, 2, 0xFF0000);
         Select(b, 2);
         Pair(b, EMR_MOVETOEX, 0, 0);  // nothing pending: no second "S" for the lines
       },
       {"0 842 m", "75 842 l", "S", "75 842 m", "75 767 l", "S"},
       2},
      {"a null pen draws no line and leaves no path open",
       [](TEmfBytes& b) {
         Select(b, kNullPen);
         Pair(b, EMR_LINETO, 100, 0);
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         Pair(b, EMR_LINETO, 100, 100);
       },
       {"75 842 m", "75 767 l", "S"},
       1},
      {"poly-polylines paint and do not switch path mode on",
       [](TEmfBytes& b) {
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         b.Begin(EMR_POLYPOLYLINE16).Ints({0, 0, 0, 0}).U32(2).U32(4).U32(2).U32(2);
         for (std::int16_t v : {0, 0, 4, 0, 0, 4, 4, 4}) b.I16(v);
         b.End();
         Pair(b, EMR_MOVETOEX, 0, 8);
         Pair(b, EMR_LINETO, 4, 8);
       },
       {"0 842 m", "3 842 l", "0 839 m", "3 839 l", "S", "0 836 m", "3 836 l", "S"},
       2},
      {"a polygon with a null pen and brush writes no paint but ends its path",
       [](TEmfBytes& b) {
         Select(b, kNullPen);
         Select(b, kNullBrush);
         Poly16(b, EMR_POLYGON16, {0, 0, 4, 0, 4, 4});
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         Pair(b, EMR_LINETO, 4, 0);
       },
       {"0 842 m", "3 842 l", "S"},
       1},
      {"a PolyDraw list that starts with a line starts at the current position",
       [](TEmfBytes& b) {
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         Pair(b, EMR_MOVETOEX, 4, 4);
         b.Begin(EMR_POLYDRAW16).Ints({0, 0, 0, 0}).U32(2);
         for (std::int16_t v : {8, 4, 8, 8}) b.I16(v);
         b.U8(PT_LINETO).U8(PT_LINETO | PT_CLOSEFIGURE).Pad4().End();
       },
       {"3 839 m", "6 839 l", "6 836 l", "3 839 l", "h", "S"},
       1},
      {"a polyline of no points draws nothing",
       [](TEmfBytes& b) {
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         Poly16(b, EMR_POLYLINE16, {});
         Poly16(b, EMR_POLYBEZIER16, {});
         Poly16(b, EMR_POLYBEZIERTO16, {0, 0});  // less than one curve
       },
       {},
       0},
      {"path bracket: the drawing only builds the path its record paints",
       [](TEmfBytes& b) {
         Pen(b, 1, PS_SOLID, 1, 0);
         Select(b, 1);
         Brush(b, 2, 0x0000FF);
         Select(b, 2);
         Empty(b, EMR_BEGINPATH);
         Pair(b, EMR_MOVETOEX, 0, 0);
         Pair(b, EMR_LINETO, 4, 0);
         Poly16(b, EMR_POLYGON16, {0, 0, 4, 4, 0, 4});
         Empty(b, EMR_ENDPATH);
         b.Begin(EMR_FILLPATH).Ints({0, 0, 0, 0}).End();
         Pair(b, EMR_LINETO, 8, 8);  // outside the bracket again: stroked at once
       },
       {"0 842 m", "3 842 l", "0 842 m", "3 839 l", "0 839 l", "h", "f*", "3 842 m", "6 836 l", "S"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = Play(c.records);
    const std::vector<std::string> lines = Lines(content);
    if (!c.expected.empty()) {
      auto at = std::search(lines.begin(), lines.end(), c.expected.begin(), c.expected.end());
      EXPECT_NE(at, lines.end()) << content;
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "S")), c.strokes) << content;
    // Every path ends before the replay's closing "Q".
    EXPECT_EQ(lines.back(), "Q");
  }
}

TEST_F(PdfReplay, FillsCoverTheirWholeAreaAndKeepTheSelectedBrush) {
  const std::string content = Play([](TEmfBytes& b) {
    Brush(b, 1, 0xFF0000);  // blue, selected
    Brush(b, 2, 0x0000FF);  // red, the region's
    Select(b, 1);
    Select(b, kNullPen);
    // A region of one 2-pixel wide rectangle.
    b.Begin(EMR_FILLRGN).Ints({10, 10, 11, 19}).U32(48).U32(2);
    b.U32(32).U32(1).U32(1).U32(16).Ints({10, 10, 12, 20}).Ints({10, 10, 12, 20});
    b.End();
    b.Begin(EMR_RECTANGLE).Ints({0, 0, 5, 5}).End();
  });
  const std::vector<std::string> lines = Lines(content);
  const std::vector<std::string> expected = {"1 0 0 rg", "7.5 827 1.5 7.5 re", "f", "0 0 1 rg", "0 839 3 3 re", "f*"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end()) << content;
}

// ---- state stack ------------------------------------------------------------------------

TEST_F(PdfReplay, SavesAndRestoresOutsideTheStackAreIgnored) {
  struct Case {
    const char* name;
    Build records;
    const char* lastStrokeColor;
  };
  auto pens = [](TEmfBytes& b) {
    Pen(b, 1, PS_SOLID, 1, 0x0000FF);
    Pen(b, 2, PS_SOLID, 1, 0x00FF00);
    Select(b, 1);
  };
  const Case cases[] = {
      {"a restore with nothing saved",
       [&](TEmfBytes& b) {
         pens(b);
         Value(b, EMR_RESTOREDC, -1);
         Value(b, EMR_RESTOREDC, 5);
       },
       "1 0 0 RG"},
      {"a relative level goes back that many saves",
       [&](TEmfBytes& b) {
         pens(b);
         for (int i = 0; i < 3; ++i) Empty(b, EMR_SAVEDC);
         Select(b, 2);
         Value(b, EMR_RESTOREDC, -3);
       },
       "1 0 0 RG"},
      {"a positive level goes back to that save",
       [&](TEmfBytes& b) {
         pens(b);
         Empty(b, EMR_SAVEDC);
         Select(b, 2);
         Empty(b, EMR_SAVEDC);
         Empty(b, EMR_SAVEDC);
         Value(b, EMR_RESTOREDC, 2);
       },
       "0 1 0 RG"},
      {"saves far deeper than any page needs",
       [&](TEmfBytes& b) {
         pens(b);
         for (int i = 0; i < 2000; ++i) Empty(b, EMR_SAVEDC);
         Select(b, 2);
         for (int i = 0; i < 2000; ++i) Value(b, EMR_RESTOREDC, -1);
       },
       "1 0 0 RG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content;
    ASSERT_NO_THROW(content = Play([&](TEmfBytes& b) {
                      c.records(b);
                      Pair(b, EMR_LINETO, 4, 4);
                    }));
    std::string last;
    for (const std::string& line : Lines(content))
      if (line.ends_with(" RG")) last = line;
    EXPECT_EQ(last, c.lastStrokeColor);
  }
}

// ---- objects ----------------------------------------------------------------------------

// The header's handle count bounds the object table, however large it is:
// an object made at a handle inside it can be selected, one outside it is
// never made; a deleted object selects nothing.
TEST_F(PdfReplay, ObjectsLiveAtTheHandlesTheHeaderCounts) {
  struct Case {
    std::uint16_t handles;
    std::uint32_t redPen;
    bool deleted;
    const char* lastStrokeColor;
  };
  const Case cases[] = {
      {16, 16, false, "1 0 0 RG"},       {16, 17, false, "0 1 0 RG"},       {65535, 65535, false, "1 0 0 RG"},
      {65535, 40000, false, "1 0 0 RG"}, {65535, 65536, false, "0 1 0 RG"}, {2, 2, true, "0 1 0 RG"},
      {1, 2, false, "0 1 0 RG"},         {16, 0, false, "0 1 0 RG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.handles) + " handles, red pen at " + std::to_string(c.redPen));
    FHandles = c.handles;
    std::string content;
    ASSERT_NO_THROW(content = Play([&](TEmfBytes& b) {
                      Pen(b, 1, PS_SOLID, 1, 0x00FF00);
                      Pen(b, c.redPen, PS_SOLID, 1, 0x0000FF);
                      Select(b, 1);
                      if (c.deleted) Value(b, EMR_DELETEOBJECT, static_cast<std::int32_t>(c.redPen));
                      Select(b, c.redPen);
                      Pair(b, EMR_LINETO, 4, 4);
                    }));
    std::string last;
    for (const std::string& line : Lines(content))
      if (line.ends_with(" RG")) last = line;
    EXPECT_EQ(last, c.lastStrokeColor);
  }
}

// ---- text --------------------------------------------------------------------------------

// Word spacing and horizontal scaling in force at each text-showing
// operator, following q/Q as a reader does, and whether the operator places
// its glyphs itself (TJ).
struct TShown {
  double wordSpace, scaling;
  bool placed = false;
};
std::vector<TShown> ShownTextState(const std::string& content) {
  std::vector<TShown> shown;
  std::vector<TShown> stack;
  TShown now{0, 100};
  std::vector<std::string> operands;
  std::istringstream in(content);
  for (std::string tok; in >> tok;) {
    if (tok == "q")
      stack.push_back(now);
    else if (tok == "Q" && !stack.empty())
      now = stack.back(), stack.pop_back();
    else if (tok == "Tw" && !operands.empty())
      now.wordSpace = std::stod(operands.back());
    else if (tok == "Tz" && !operands.empty())
      now.scaling = std::stod(operands.back());
    else if (tok == "Tj" || tok == "TJ")
      shown.push_back(TShown{now.wordSpace, now.scaling, tok == "TJ"});
    if (std::isdigit(static_cast<unsigned char>(tok[0])) || tok[0] == '-')
      operands.push_back(tok);
    else
      operands.clear();
  }
  return shown;
}

TEST_F(PdfReplay, TextFittingNeverOutlivesItsRecord) {
  // A justified run and one in a narrowed font inside a clip region, then
  // plain and letter-spaced texts outside it: each run is shown with its own
  // fitting only, and the page's text state agrees with what the reader has
  // at the end. Arial's a, b and c are 8.9, 8.9 and 8 units wide at 16.
  const std::string content = Play([](TEmfBytes& b) {
    Font(b, 1, -16);
    Font(b, 2, -16, false, 0, 4);
    Select(b, 1);
    Value(b, EMR_SETBKMODE, TRANSPARENT);
    Value(b, EMR_SETTEXTALIGN, TA_BASELINE);
    b.Begin(EMR_INTERSECTCLIPRECT).Ints({0, 0, 400, 400}).End();
    Text(b, {10, 50, u"a b c", 0, {}, {9, 30, 9, 30, 8}});  // wide blanks: word spacing
    Select(b, 2);
    Text(b, {10, 80, u"abc", 0, {}, {}});  // a narrow font: scaled
    Select(b, 1);
    Empty(b, EMR_SAVEDC);
    b.Begin(EMR_EXTSELECTCLIPRGN).U32(0).U32(RGN_COPY).End();   // clip region away
    Text(b, {10, 110, u"abc", 0, {}, {}});                      // nothing to fit
    Text(b, {10, 140, u"a b c", 0, {}, {30, 30, 30, 30, 30}});  // letter-spaced: placed
    Text(b, {10, 170, u"abc", 0, {}, {}});
  });
  const std::vector<TShown> shown = ShownTextState(content);
  ASSERT_EQ(shown.size(), 5u) << content;
  EXPECT_GT(shown[0].wordSpace, 0);
  EXPECT_EQ(shown[0].scaling, 100);
  EXPECT_EQ(shown[1].wordSpace, 0);
  EXPECT_LT(shown[1].scaling, 99);
  EXPECT_EQ(shown[2].wordSpace, 0) << content;
  EXPECT_EQ(shown[2].scaling, 100) << content;
  EXPECT_EQ(shown[3].wordSpace, 0) << content;
  EXPECT_EQ(shown[3].scaling, 100) << content;
  EXPECT_TRUE(shown[3].placed) << content;
  EXPECT_EQ(shown[4].wordSpace, 0) << content;
  EXPECT_EQ(shown[4].scaling, 100) << content;
  EXPECT_EQ(FDoc.Canvas().GetPage()->WordSpace(), 0);
}

TEST_F(PdfReplay, RotatedTextIsFittedAlongItsOwnBaseline) {
  // The same justified text twice (its advances widen the blank and give
  // the letters their own widths, about 4.5 units), at the same size and
  // with the same advances: level under a mapping that doubles x, and
  // turned to 270 degrees (running down the page) under one that doubles y.
  // Along its baseline each has the same scale, so each gets the same word
  // spacing.
  auto justified = [&](int escapement, int viewX, int viewY, int height) {
    const std::string content = Play([&](TEmfBytes& b) {
      Value(b, EMR_SETMAPMODE, MM_ANISOTROPIC);
      Pair(b, EMR_SETWINDOWEXTEX, 100, 100);
      Pair(b, EMR_SETVIEWPORTEXTEX, viewX, viewY);
      Font(b, 1, height, false, escapement);
      Select(b, 1);
      Value(b, EMR_SETBKMODE, TRANSPARENT);
      Value(b, EMR_SETTEXTALIGN, TA_BASELINE);
      Text(b, {100, 100, u"ab cd", 0, {}, {4, 5, 30, 4, 5}});
    });
    const std::vector<TShown> shown = ShownTextState(content);
    EXPECT_EQ(shown.size(), 1u) << content;
    return shown.empty() ? -1.0 : shown.front().wordSpace;
  };
  const double level = justified(0, 200, 100, -16);
  const double turned = justified(2700, 100, 200, -8);
  EXPECT_GT(level, 0);
  EXPECT_NEAR(turned, level, 0.01);
}

TEST_F(PdfReplay, TextRecordsAsTheFormatDefinesThem) {
  struct Case {
    const char* name;
    TextArgs text;
    TPdfCanvasRenderMetaFileTextPositioning tp;
    std::vector<std::string> expected;  // consecutive content lines
  };
  const Case cases[] = {
      // Without ETO_NO_RECT... the string offset follows the rectangle;
      // with it there is none, and the string starts 16 bytes earlier.
      {"no rectangle", {10, 20, u"ab", ETO_NO_RECT, {}, {}}, tpSetTextJustification, {"(ab) Tj"}},
      // Advances as x/y pairs: 20 logical units (15 points) per character.
      {"advance pairs",
       {10, 20, u"ab", ETO_PDY, {0, 0, 0, 0}, {20, 0, 20, 0}},
       tpExactTextCharacterPositining,
       {"7.5 827 Td", "(a) Tj", "ET", "BT", "22.5 827 Td", "(b) Tj"}},
      // An opaque rectangle is painted with the background colour.
      {"opaque rectangle",
       {10, 20, u"ab", ETO_OPAQUE, {0, 0, 40, 40}, {}},
       tpSetTextJustification,
       {"0 1 0 rg", "0 812 30 30 re", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = Play(
        [&](TEmfBytes& b) {
          Font(b, 1, -16);
          Select(b, 1);
          Value(b, EMR_SETBKMODE, TRANSPARENT);
          Value(b, EMR_SETBKCOLOR, 0x00FF00);
          Value(b, EMR_SETTEXTALIGN, TA_BASELINE);
          Text(b, c.text);
        },
        c.tp);
    const std::vector<std::string> lines = Lines(content);
    EXPECT_NE(std::search(lines.begin(), lines.end(), c.expected.begin(), c.expected.end()), lines.end()) << content;
  }
}

TEST_F(PdfReplay, ClipRegionsClipTextInDeviceUnits) {
  // The region's bounds are device pixels: the logical scale of 2 does not
  // touch them.
  const std::string content = Play([](TEmfBytes& b) {
    Value(b, EMR_SETMAPMODE, MM_ANISOTROPIC);
    Pair(b, EMR_SETWINDOWEXTEX, 1, 1);
    Pair(b, EMR_SETVIEWPORTEXTEX, 2, 2);
    b.Begin(EMR_EXTSELECTCLIPRGN).U32(48).U32(RGN_COPY);
    b.U32(32).U32(1).U32(1).U32(16).Ints({0, 0, 40, 40}).Ints({0, 0, 40, 40});
    b.End();
    Font(b, 1, -8);
    Select(b, 1);
    Text(b, {5, 5, u"ab", 0, {}, {}});
  });
  const std::vector<std::string> lines = Lines(content);
  const std::vector<std::string> expected = {"q", "0 812 30 30 re", "W", "n"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end()) << content;
}

// Where a reader starts each glyph of the first TJ array of `content`, in
// points from the text's start, with the font size and horizontal scaling
// in force there: `widths` gives each character's width in thousandths of
// the em. Empty without an array.
std::vector<double> GlyphStarts(const std::string& content, const std::map<char, int>& widths) {
  const std::size_t tj = content.find("] TJ\n");
  if (tj == std::string::npos) return {};
  const std::size_t open = content.rfind('[', tj), tf = content.rfind(" Tf\n", tj);
  if (open == std::string::npos || tf == std::string::npos) return {};
  const double size = std::stod(content.substr(content.rfind(' ', tf - 1) + 1));
  const std::size_t tz = content.rfind(" Tz\n", tj);
  const double scaling = tz == std::string::npos ? 100 : std::stod(content.substr(content.rfind('\n', tz) + 1));
  const double unit = size * scaling / 100 / 1000;  // points per thousandth
  std::vector<double> starts;
  double pen = 0;
  std::string number;
  bool inString = false;
  for (std::size_t i = open + 1; i < tj; ++i) {
    const char c = content[i];
    if (inString) {
      if (c == ')') {
        inString = false;
        continue;
      }
      starts.push_back(pen * unit);
      const auto w = widths.find(c);
      pen += w == widths.end() ? 0 : w->second;
    } else if (c == '(') {
      inString = true;
      if (!number.empty()) pen -= std::stod(number);
      number.clear();
    } else {
      number += c;
    }
  }
  return starts;
}

TEST_F(PdfReplay, GlyphsTakeTheirFontsWidthAndTheirRecordedAdvances) {
  // "HHHH" in Arial 100 units high, letter-spaced at 130 units (97.5
  // points) a letter, in fonts of widths 0, 30 and 60. A width is taken
  // against the face's average width (904 of 2048 units for Arial): the
  // glyphs are drawn at that scale, and each starts at its recorded advance.
  const std::map<char, int> widths{{'H', 722}};
  for (const int width : {0, 30, 60}) {
    SCOPED_TRACE(width);
    const std::string content = Play([&](TEmfBytes& b) {
      Font(b, 1, -100, false, 0, width);
      Select(b, 1);
      Value(b, EMR_SETBKMODE, TRANSPARENT);
      Value(b, EMR_SETTEXTALIGN, TA_BASELINE);
      Text(b, {20, 200, u"HHHH", 0, {}, {130, 130, 130, 130}});
    });
    const std::size_t tz = content.find(" Tz\n");
    if (width == 0) {
      EXPECT_EQ(tz, std::string::npos) << content;
    } else {
      ASSERT_NE(tz, std::string::npos) << content;
      EXPECT_NEAR(std::stod(content.substr(content.rfind('\n', tz) + 1)), 100.0 * width * 2048 / 904 / 100, 0.1)
          << content;
    }
    const std::vector<double> starts = GlyphStarts(content, widths);
    ASSERT_EQ(starts.size(), 4u) << content;
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], 97.5 * static_cast<double>(i), 0.1);
  }
}

TEST_F(PdfReplay, UnderlineFollowsTheRecordedWidth) {
  // 16 px = 12 pt text, underlined: a line 12/15 pt wide, 12/8 pt below the
  // baseline, as long as the 40 recorded units (30 pt).
  const std::string content = Play([](TEmfBytes& b) {
    Font(b, 1, -16, true);
    Select(b, 1);
    Value(b, EMR_SETTEXTALIGN, TA_BASELINE);
    Value(b, EMR_SETBKMODE, TRANSPARENT);
    Text(b, {0, 100, u"ab", 0, {}, {20, 20}});
  });
  const std::vector<std::string> lines = Lines(content);
  const std::vector<std::string> expected = {"0.8 w", "0 765.5 m", "30 765.5 l", "S"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end()) << content;
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// The canvas's own operators: what each writes, and that the page's text
// state follows q/Q.
TEST(PdfCanvasOperators, WriteTheirOperandsAndFollowTheGraphicsStateStack) {
  struct Case {
    const char* name;
    std::function<void(TPdfCanvas&)> draw;
    const char* expected;
  };
  const Case cases[] = {
      {"empty dash", [](TPdfCanvas& c) { c.SetDash({}, 2); }, "[] 2 d\n"},
      {"dash starting with zero",
       [](TPdfCanvas& c) {
         c.SetDash({0, 4}, 0);
       },
       "[] 0 d\n"},
      {"dash",
       [](TPdfCanvas& c) {
         c.SetDash({4, 4}, 0);
       },
       "[4 4 ] 0 d\n"},
      {"scaling written as given, kept clamped",
       [](TPdfCanvas& c) {
         c.SetHorizontalScaling(5);
         c.SetHorizontalScaling(10);  // the page holds 10 already
       },
       "5 Tz\n"},
      {"even-odd clip", [](TPdfCanvas& c) { c.EoClip(); }, "W*\n"},
      {"non-finite operands", [](TPdfCanvas& c) { c.MoveTo(std::nanf(""), 1e30f); }, "0 10000000 m\n"},
      {"word spacing undone by Q is written again",
       [](TPdfCanvas& c) {
         c.GSave();
         c.SetWordSpace(5);
         c.GRestore();
         c.SetWordSpace(5);
       },
       "q\n5 Tw\nQ\n5 Tw\n"},
      {"scaling never set comes back unset from Q",
       [](TPdfCanvas& c) {
         c.GSave();
         c.GRestore();
         c.SetHorizontalScaling(10);
       },
       "q\nQ\n10 Tz\n"},
      {"ellipse", [](TPdfCanvas& c) { c.Ellipse(0, 0, 2, 2); },
       "0 1 m\n0 0.45 0.45 0 1 0 c\n1.55 0 2 0.45 2 1 c\n2 1.55 1.55 2 1 2 c\n0.45 2 0 1.55 0 1 c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPdfDocument doc;
    doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
    doc.AddPage();
    c.draw(doc.Canvas());
    EXPECT_EQ(doc.Canvas().Contents()->Writer().ToPDFString(), c.expected);
  }
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

TEST(PdfCanvasText, GetNextWordKeepsItsSeparator) {
  struct Case {
    const char* text;
    int index;
    const char* word;
    int next;
  };
  const Case cases[] = {
      {"ab cd", 1, "ab ", 4},    {"ab cd", 4, "cd", 6}, {"a\r\nb", 1, "a\r\n", 4},
      {"a\rb c", 1, "a\rb ", 5}, {"ab", 3, "", 3},      {"", 1, "", 1},
  };
  for (const Case& c : cases) {
    int index = c.index;
    EXPECT_EQ(TPdfCanvas::GetNextWord(c.text, index), c.word) << c.text << " @" << c.index;
    EXPECT_EQ(index, c.next) << c.text << " @" << c.index;
  }
}

TEST(PdfCanvasText, MultilineTextRectWrapsAndBreaksLines) {
  TPdfDocument doc;
  doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
  doc.SetStandardFontsReplace(true);
  doc.AddPage();
  TPdfCanvas& canvas = doc.Canvas();
  ASSERT_TRUE(canvas.SetFont("Helvetica", 10, {}));
  canvas.SetLeading(12);
  // "aaa " and "bbb " are 19.46 points each: "ccc" does not fit into 40
  // any more; CR LF breaks; the line after it would fall below the box.
  canvas.MultilineTextRect({0, 100, 40, 60}, "aaa bbb ccc\r\nddd eee fff", true);
  const std::string content = canvas.Contents()->Writer().ToPDFString();
  EXPECT_NE(content.find("BT\n0 91.5 Td\n(aaa bbb ) Tj\nT*\n(ccc) Tj\nT*\nET\n"), std::string::npos) << content;
}

}  // namespace
}  // namespace tabrix
