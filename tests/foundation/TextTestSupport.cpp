/*
 * Implements the test DCs. TTraceDc installs a back end that copies each ExtTextOutW and
 * GradientFill call, together with the font and text colour current at that moment, into its
 * TTrace and reports success. TFontDc and TBitmapDc make memory DCs, select a font or a 32-bit
 * top-down DIB section, and put the old object back before deleting theirs. Widths are measured by
 * summing per-character advances.
 */
#include "TextTestSupport.h"

#include "platform/win/gdi/DcBackend.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix::testing {

namespace {

class TTraceBackend final : public TDcBackend {
 public:
  explicit TTraceBackend(TTrace& trace) : FTrace(trace) {}
  // Every argument is copied, since the caller's buffers need not outlive the call; Dx, when
  // given, has one entry per character, so count entries are taken, and Rect stays empty when none
  // is passed.
  BOOL ExtTextOutW(TDeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx, bool callerDx) override {
    TTextOutCall call;
    call.X = x;
    call.Y = y;
    call.Options = options;
    if (rect) call.Rect = *rect;
    call.Text.assign(text, count);
    if (dx) call.Dx.assign(dx, dx + count);
    call.CallerDx = callerDx;
    // Font handle and description are read from the DC state at the call, so later font changes
    // leave the entry alone; FontLog stays unset when the state holds no font object.
    call.Font = dc.State().FontHandle;
    if (dc.State().Font) call.FontLog = dc.State().Font->LogFont;
    call.TextColor = dc.State().TextColor;
    FTrace.TextOuts.push_back(call);
    // Nothing is drawn; the caller only sees success.
    return TRUE;
  }
  BOOL GradientFill(TDeviceContext&, const TRIVERTEX* vertices, ULONG vertexCount, const void*, ULONG,
                    ULONG mode) override {
    // Only the vertices and the mode are kept; the mesh array and its count are ignored.
    FTrace.Gradients.push_back({std::vector<TRIVERTEX>(vertices, vertices + vertexCount), mode});
    return TRUE;
  }

 private:
  TTrace& FTrace;
};

}  // namespace

// Trace is a member, fully constructed before this body runs, so the back end may keep a reference
// to it; the destructor deletes the DC before Trace is destroyed.
TTraceDc::TTraceDc() { Dc = CreateDeviceContext(std::make_unique<TTraceBackend>(Trace), HDC(), OBJ_MEMDC); }

TTraceDc::~TTraceDc() { DeleteDC(Dc); }

LOGFONTW MakeLogFont(const char16_t* face, LONG height, LONG weight) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

TFontDc::TFontDc(const char16_t* face, LONG height) {
  Dc = CreateCompatibleDC(HDC());
  const LOGFONTW lf = MakeLogFont(face, height);
  Font = CreateFontIndirectW(&lf);
  // The old object is kept so the destructor can select it back before the font is deleted.
  FOld = SelectObject(Dc, Font);
}

TFontDc::~TFontDc() {
  SelectObject(Dc, FOld);
  DeleteObject(Font);
  DeleteDC(Dc);
}

TBitmapDc::TBitmapDc(LONG width, LONG height) {
  Dc = CreateCompatibleDC(HDC());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the first row in memory is the top of the image;
  // each pixel takes 4 bytes.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  FOld = SelectObject(Dc, FBitmap);
}

TBitmapDc::~TBitmapDc() {
  SelectObject(Dc, FOld);
  DeleteObject(FBitmap);
  DeleteDC(Dc);
}

int TFontDc::Width(const std::u16string& text) const { return AdvanceSum(Dc, text); }

// size starts zeroed, so a failed measurement returns 0.
int TFontDc::Height() const {
  SIZE size{};
  GetTextExtentPoint32W(Dc, u"x", 1, &size);
  return size.cy;
}

// Each UTF-16 unit is measured alone, so no pair kerning enters the sum; a failed call leaves w at
// 0 and adds nothing.
int AdvanceSum(HDC dc, const std::u16string& text) {
  int sum = 0;
  for (char16_t c : text) {
    INT w = 0;
    GetCharWidth32W(dc, c, c, &w);
    sum += w;
  }
  return sum;
}

}  // namespace tabrix::testing
