// The contract between the GDI functions and a DC's back end, as a recorder
// relies on it: which calls arrive, with which arguments, and in which state.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

// Folds every argument into one stream with operator<< and no separators, so Cat("deleted ", 7)
// gives "deleted 7" and Cat("a", 1, "/", 2) gives "a1/2".
template <class... A>
std::string Cat(const A&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// Writes one line per call it receives.
class TTraceBackend : public TDcBackend {
 public:
  // Holds a reference to the caller's vector, so the vector must outlive the backend and with it
  // the DC that owns it.
  explicit TTraceBackend(std::vector<std::string>& log) : Log(log) {}
  void Attached(TDeviceContext&) override { Log.push_back("attached"); }
  void Detaching(TDeviceContext&) override { Log.push_back("detaching"); }
  // Logs only the object's type number, not its handle, so selecting a brush and later putting the
  // previous brush back both log "select 2" (OBJ_BRUSH).
  void SelectObject(TDeviceContext&, HGDIOBJ, const TGdiObject& obj) override {
    Log.push_back(Cat("select ", obj.ObjectType()));
  }
  void ObjectDeleted(TDeviceContext&, HGDIOBJ h) override { Log.push_back(Cat("deleted ", h.Id)); }
  void SetTextColor(TDeviceContext& dc, COLORREF c) override {
    // Logs the state's colour next to the argument; "textcolor 5 state 5" in the expected log
    // means the DC state already holds the new colour when the back end is told.
    Log.push_back(Cat("textcolor ", c, " state ", dc.State().TextColor));
  }
  void SetMapMode(TDeviceContext&, int mode) override { Log.push_back(Cat("mapmode ", mode)); }
  void ScaleWindowExtEx(TDeviceContext&, int a, int b, int c, int d) override {
    Log.push_back(Cat("scalewindow ", a, "/", b, " ", c, "/", d));
  }
  void SaveDC(TDeviceContext&) override { Log.push_back("save"); }
  void RestoreDC(TDeviceContext&, int level) override { Log.push_back(Cat("restore ", level)); }
  void IntersectClipRect(TDeviceContext&, int l, int t, int r, int b) override {
    Log.push_back(Cat("intersect ", l, ",", t, ",", r, ",", b));
  }
  BOOL LineTo(TDeviceContext& dc, int x, int y) override {
    // Logs the current position as the back end sees it; "from 7" means MoveToEx has updated the
    // state and LineTo has not yet moved it.
    Log.push_back(Cat("lineto ", x, ",", y, " from ", dc.State().CurrentPosition.x));
    return TRUE;
  }
  BOOL PatBlt(TDeviceContext& dc, int x, int y, int w, int h, DWORD rop) override {
    // Reads the brush colour from the DC state, so this only matches RGB(0, 0, 9) if FillRect has
    // selected its brush before PatBlt arrives.
    Log.push_back(Cat("patblt ", x, ",", y, ",", w, ",", h, " rop ", rop, " brush ", dc.State().Brush->Color));
    return TRUE;
  }
  BOOL ExtTextOutW(TDeviceContext&, int x, int y, UINT, const RECT*, const WCHAR*, UINT count, const INT* dx,
                   bool callerDx) override {
    // callerDx tells advances passed in by the caller from advances the DC measured itself; dx is
    // read for all count characters in both cases.
    std::string s = Cat("text ", x, ",", y, callerDx ? " caller" : " computed");
    for (UINT i = 0; i < count; ++i) s += Cat(" ", dx[i]);
    Log.push_back(s);
    return TRUE;
  }
  std::vector<std::string>& Log;
};

TEST(DcBackend, StateAndDrawingCallsReachTheBackend) {
  std::vector<std::string> log;
  // No reference DC is given, so the caps below are the defaults: 1920 pixels at 96 dpi is 20
  // inches, which is 508 mm.
  const HDC dc = CreateDeviceContext(std::make_unique<TTraceBackend>(log), HDC(), OBJ_ENHMETADC);
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetObjectType(HGDIOBJ::FromId(dc.Id)), OBJ_ENHMETADC);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 508);

  SetTextColor(dc, 5);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  // Scales the 100 x 100 window extent by 1/2 and 3/4, giving the 50 x 75 checked below.
  ASSERT_TRUE(ScaleWindowExtEx(dc, 1, 2, 3, 4, nullptr));
  SIZE ext{};
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext, (SIZE{50, 75}));
  SaveDC(dc);
  SaveDC(dc);
  IntersectClipRect(dc, 1, 2, 3, 4);
  // The relative level -2 reaches the back end as passed, not turned into an absolute level.
  RestoreDC(dc, -2);
  MoveToEx(dc, 7, 0, nullptr);
  LineTo(dc, 9, 1);
  const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 9));
  const RECT r{1, 2, 11, 22};
  // Expected as select brush, PatBlt of width 11 - 1 = 10 and height 22 - 2 = 20 with PATCOPY,
  // then a second select that puts the old brush back.
  FillRect(dc, &r, brush);
  // Keeps the id before DeleteObject so the "deleted" line can be matched afterwards.
  const HGDIOBJ brushId = brush;
  DeleteObject(brush);
  DeleteDC(dc);

  // SetWindowExtEx, GetWindowExtEx, MoveToEx and CreateSolidBrush have no line here, so only these
  // calls are expected to reach the back end.
  const std::vector<std::string> expected = {
      "attached",
      "textcolor 5 state 5",
      "mapmode 8",
      "scalewindow 1/2 3/4",
      "save",
      "save",
      "intersect 1,2,3,4",
      "restore -2",
      "lineto 9,1 from 7",
      "select 2",
      Cat("patblt 1,2,10,20 rop ", PATCOPY, " brush ", RGB(0, 0, 9)),
      "select 2",
      Cat("deleted ", brushId.Id),
      "detaching",
  };
  EXPECT_EQ(log, expected);
}

TEST(DcBackend, TextOutHandsOverTheAdvancesTheDcComputed) {
  std::vector<std::string> log;
  const HDC dc = CreateDeviceContext(std::make_unique<TTraceBackend>(log), HDC(), OBJ_ENHMETADC);
  LOGFONTW lf;
  lf.lfHeight = -13;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  SelectObject(dc, font);
  INT widths[2] = {};
  GetCharWidth32W(dc, u'W', u'W', &widths[0]);
  GetCharWidth32W(dc, u'a', u'a', &widths[1]);
  // Drops the lines logged by SelectObject and the width queries so that only the three text calls
  // are compared.
  log.clear();
  TextOutW(dc, 3, 4, u"Wa", 2);
  const INT mine[2] = {20, 30};
  ExtTextOutW(dc, 5, 6, 0, nullptr, u"Wa", 2, mine);
  // TA_UPDATECP draws at the current position and moves it by the advances.
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 100, 50, nullptr);
  // With TA_UPDATECP the 0,0 given here is not used: the text starts at 100,50 and the position
  // moves by 20 + 30 = 50 to 150.
  ExtTextOutW(dc, 0, 0, 0, nullptr, u"Wa", 2, mine);
  POINT cp{};
  GetCurrentPositionEx(dc, &cp);
  EXPECT_EQ(cp, (POINT{150, 50}));
  ASSERT_EQ(log.size(), 3u);
  // TextOutW passes no advances, so the DC's own widths must match what GetCharWidth32W reported
  // for 'W' and 'a'.
  EXPECT_EQ(log[0], Cat("text 3,4 computed ", widths[0], " ", widths[1]));
  EXPECT_EQ(log[1], "text 5,6 caller 20 30");
  EXPECT_EQ(log[2], "text 100,50 caller 20 30");
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(DcBackend, MetafileDcMeasuresLikeItsReference) {
  // A memory DC whose caps were changed stands in for a printer.
  const HDC printer = CreateCompatibleDC(HDC());
  TDeviceCaps caps;
  caps.Technology = DT_RASPRINTER;
  caps.LogPixelsX = caps.LogPixelsY = 600;
  caps.HorzRes = 4960;
  DeviceContextFromHandle(printer)->SetCaps(caps);
  std::vector<std::string> log;
  const HDC dc = CreateDeviceContext(std::make_unique<TTraceBackend>(log), printer, OBJ_ENHMETADC);
  // The metafile DC takes its caps from the reference DC given at creation instead of the
  // defaults.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4960);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DeleteDC(dc);
  DeleteDC(printer);
}

TEST(DcBackend, RestoreDCLevels) {
  const HDC dc = CreateCompatibleDC(HDC());
  EXPECT_FALSE(RestoreDC(dc, -1));  // nothing saved
  SetTextColor(dc, 1);
  // SaveDC returns the new depth of the stack: 1, 2, then 3.
  EXPECT_EQ(SaveDC(dc), 1);
  SetTextColor(dc, 2);
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, 3);
  EXPECT_EQ(SaveDC(dc), 3);
  SetTextColor(dc, 4);
  // With three saves, level 4, level -4 and level 0 all fail and leave the stack as it is.
  EXPECT_FALSE(RestoreDC(dc, 4));
  EXPECT_FALSE(RestoreDC(dc, -4));
  EXPECT_FALSE(RestoreDC(dc, 0));
  EXPECT_TRUE(RestoreDC(dc, -1));  // back to the state of save 3
  EXPECT_EQ(GetTextColor(dc), 3u);
  // Restores the state of the first save and discards the second along with it; after this the
  // stack is empty, so the next -1 fails.
  EXPECT_TRUE(RestoreDC(dc, 1));  // absolute: the first save, dropping the second
  EXPECT_EQ(GetTextColor(dc), 1u);
  EXPECT_FALSE(RestoreDC(dc, -1));
  DeleteDC(dc);
}

}  // namespace
}  // namespace tabrix
