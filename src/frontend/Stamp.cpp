/*
 * Renders a stamp into its own bitmap and draws it onto pages. The setters write straight into the
 * bitmap canvas's pen and font, or into FRect, the working rectangle. The first Bitmap() call runs
 * Render, which measures the header, rows and footer to size the bitmap, then draws them top to
 * bottom while moving FRect down. Last, it makes white transparent and premultiplies every other
 * pixel by the opacity. Draw scales the 96-dpi position to the target canvas.
 */
#include "frontend/Stamp.h"

#include <algorithm>
#include <cstdint>

#include "foundation/NumberText.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr TColor kStampBlue = 0xFF0000;
constexpr int kScreenDpi = 96;
constexpr UINT kMeasureCentred = DT_CALCRECT | DT_CENTER | DT_VCENTER | DT_WORDBREAK;
constexpr UINT kMeasureLeft = DT_CALCRECT | DT_LEFT | DT_VCENTER | DT_WORDBREAK;

// DrawTextW works on the DC as it is: the canvas's font (with its colour)
// and brush (with the background colour and mode) must be selected first,
// as the class library's canvas does whenever its handle is asked for.
struct TCanvasStateAccess : TCanvas {
  using TCanvas::RequiredState;
};

void SelectAll(TCanvas* canvas) {
  // RequiredState is protected in TCanvas; the using-declaration makes the name reachable, and its
  // address is a pointer to TCanvas's own member, callable on any canvas.
  void (TCanvas::*requiredState)(unsigned) = &TCanvasStateAccess::RequiredState;
  (canvas->*requiredState)(TCanvas::csAllValid);
}

// Draws or measures `text` in `rect` (updated by DT_CALCRECT). Text beyond
// kMaxStampTextLength could never be seen in a bitmap of bounded size; it is
// left out so that line heights cannot add up beyond the integer range.
void DrawTextIn(TCanvas* canvas, const UnicodeString& text, TRect& rect, UINT format) {
  SelectAll(canvas);
  RECT r = rect;
  // Clipping to kMaxStampTextLength keeps the count within int, so the cast cannot wrap.
  const int count = static_cast<int>(std::min<std::size_t>(text.size(), kMaxStampTextLength));
  DrawTextW(canvas->Handle(), text.data(), count, &r, format);
  rect = r;
}

TColor ColorAttribute(TXMLNodes* node, const char* name) {
  // A present but non-numeric attribute reads as 0, and the colour keeps the value's low 32 bits.
  return static_cast<TColor>(static_cast<std::uint32_t>(StrToInt64OrZero(node->Values(AnsiToUnicode(name)))));
}

}  // namespace

TStamp::TStamp() : FBitmap(std::make_unique<TBitmap>()), FRows(std::make_unique<TXMLNodes>()) {
  FBitmap->SetPixelFormat(pf32bit);
  FBitmap->SetAlphaFormat(afPremultiplied);
  FBitmap->SetTransparent(false);
  TPen* pen = Canvas()->Pen();
  pen->SetColor(kStampBlue);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  TFont* font = Canvas()->Font();
  font->SetName(u"Arial");
  font->SetSize(8);
  font->SetColor(kStampBlue);
  font->SetQuality(fqNonAntialiased);
}

TStamp::~TStamp() = default;

TBitmap* TStamp::Bitmap() {
  if (!FPainted) Render();
  return FBitmap.get();
}

TColor TStamp::Color() { return Canvas()->Pen()->Color(); }

void TStamp::SetColor(TColor value) {
  // White is refused because the alpha pass makes every white pixel transparent, so white text and
  // frame lines would vanish.
  if (value == 0 || value == clWhite) return;
  Canvas()->Pen()->SetColor(value);
  Canvas()->Font()->SetColor(value);
}

UnicodeString TStamp::FontName() { return Canvas()->Font()->Name(); }

void TStamp::SetFontName(const UnicodeString& value) {
  if (!value.empty()) Canvas()->Font()->SetName(value);
}

bool TStamp::FontBold() { return Canvas()->Font()->Style().Contains(fsBold); }

void TStamp::SetFontBold(bool value) {
  TFontStyles style = Canvas()->Font()->Style();
  if (value)
    style.Include(fsBold);
  else
    style.Exclude(fsBold);
  Canvas()->Font()->SetStyle(style);
}

int TStamp::FontSize() { return Canvas()->Font()->Size(); }

void TStamp::SetFontSize(int value) {
  if (value >= 1 && value <= kMaxStampFontSize) Canvas()->Font()->SetSize(value);
}

int TStamp::PenWidth() { return Canvas()->Pen()->Width(); }

void TStamp::SetPenWidth(int value) {
  if (value < 1 || value > kMaxStampPenWidth) return;
  Canvas()->Pen()->SetWidth(value);
  // Width and height are kept: the default 0,0,200,8 becomes 1,1,201,9.
  if (value > 1) FRect = TRect(1, 1, 1 + FRect.Width(), 1 + FRect.Height());
}

void TStamp::SetWidth(int value) {
  if (value >= 1 && value <= kMaxStampWidth) FRect.Right = FRect.Left + value;
}

void TStamp::SetOpacity(Byte value) {
  if (value != 0) FOpacity = value;
}

void TStamp::SetX(int value) {
  if (value >= 1) FLocation.X = value;
}

void TStamp::SetY(int value) {
  if (value >= 1) FLocation.Y = value;
}

void TStamp::Draw(TCanvas* canvas) {
  if (!canvas) return;
  const HDC dc = canvas->Handle();
  // For example, X = 10 on a 300-dpi canvas lands at MulDiv(10, 300, 96) = 31.
  const int x = MulDiv(FLocation.X, GetDeviceCaps(dc, LOGPIXELSX), kScreenDpi);
  const int y = MulDiv(FLocation.Y, GetDeviceCaps(dc, LOGPIXELSY), kScreenDpi);
  canvas->Draw(x, y, Bitmap());
}

void TStamp::Render() {
  TCanvas* canvas = Canvas();
  const int pw = canvas->Pen()->Width();
  const int rowCount = FRows->Count();
  auto rowText = [&](int i) { return FRows->Names(i) + u": " + FRows->ValueFromIndex(i); };

  // Measure. The height is kept in 64 bits and stops growing at the bound.
  FBitmap->SetSize(0, 0);
  std::int64_t height = 0;
  // A header or footer adds its measured bottom plus one pen width, and an empty one adds only pw:
  // with pw 1, a header measured 14 pixels down from a top of 0 adds 15.
  auto measureLine = [&](const UnicodeString& text) -> std::int64_t {
    if (text.empty()) return pw;
    TRect r = FRect;
    DrawTextIn(canvas, text, r, kMeasureCentred);
    return static_cast<std::int64_t>(r.Bottom) + pw;
  };
  height += measureLine(FHeaderText);
  // Measuring stops once the height passes kMaxStampHeight, so a huge row count costs no further
  // layout.
  for (int i = 0; i < rowCount && height <= kMaxStampHeight; ++i) {
    TRect r(FRect.Left + pw + 1, FRect.Top, FRect.Right - pw - 1, 8);
    DrawTextIn(canvas, rowText(i), r, kMeasureLeft);
    height += r.Bottom;
  }
  height += measureLine(FFooterText);
  // One pen width is added for the right frame line, and clamping keeps the height within
  // 1..kMaxStampHeight, so SetSize never sees 0 or an overflowed value.
  FBitmap->SetSize(FRect.Width() + pw, static_cast<int>(std::clamp<std::int64_t>(height, 1, kMaxStampHeight)));

  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(FRect);

  // The text box: the rectangle takes the measured height, is filled with
  // the brush a little beyond the frame, and the text is drawn into it.
  auto textBox = [&](TRect& r, const UnicodeString& text, UINT alignment) {
    TRect measured = r;
    DrawTextIn(canvas, text, measured, DT_CALCRECT | DT_VCENTER | DT_WORDBREAK | alignment);
    r.Bottom = r.Top + measured.Height();
    // The fill uses the current brush, so a row's FillColor shows behind its text up to the frame
    // lines.
    canvas->FillRect(TRect(r.Left - pw, r.Top - 1, r.Right + pw, r.Bottom + 1));
    DrawTextIn(canvas, text, r, DT_VCENTER | DT_WORDBREAK | alignment);
  };
  auto frameLines = [&] {
    canvas->MoveTo(FRect.Left, FRect.Top);
    canvas->LineTo(FRect.Right, FRect.Top);
    canvas->LineTo(FRect.Right, FRect.Bottom);
    canvas->LineTo(FRect.Left, FRect.Bottom);
    canvas->LineTo(FRect.Left, FRect.Top - pw);
  };

  if (!FHeaderText.empty()) {
    TRect r = FRect;
    textBox(r, FHeaderText, DT_CENTER);
    FRect.Bottom = FRect.Top + r.Height();
    frameLines();
    // Rows start one pen width below the header's lower frame line; without a header they start at
    // pw, below the single top line.
    FRect.Top = r.Bottom + pw;
  } else {
    canvas->MoveTo(FRect.Left, FRect.Top);
    canvas->LineTo(FRect.Right, FRect.Top);
    FRect.Top = pw;
  }

  for (int i = 0; i < rowCount; ++i) {
    const UnicodeString name = FRows->Names(i);
    if (name.empty()) continue;
    // Rows that would start below the bitmap could not be seen.
    if (FRect.Top >= FBitmap->Height()) break;
    const UnicodeString value = FRows->ValueFromIndex(i);
    const TColor brushColor = canvas->Brush()->Color();
    const TColor fontColor = canvas->Font()->Color();
    // The child named by the 1-based row number, such as "2" for the second row, holds that row's
    // colours. An empty attribute keeps the current colour, and both are restored after the row.
    if (TXMLNodes* colors = FRows->NodeByName(UnicodeToAnsi(IntToStr(i + 1)), false)) {
      if (!colors->GetAttribute("FillColor").empty()) canvas->Brush()->SetColor(ColorAttribute(colors, "FillColor"));
      if (!colors->GetAttribute("TextColor").empty()) canvas->Font()->SetColor(ColorAttribute(colors, "TextColor"));
    }
    TRect r(FRect.Left + pw + 1, FRect.Top, FRect.Right - pw, 8);
    if (!value.empty())
      textBox(r, name + u": " + value, DT_LEFT);
    else
      textBox(r, name, DT_CENTER);
    canvas->Brush()->SetColor(brushColor);
    canvas->Font()->SetColor(fontColor);
    // The side lines start pw above the row, so they join the line above, and end at the row's
    // measured bottom.
    canvas->MoveTo(FRect.Left, FRect.Top - pw);
    canvas->LineTo(FRect.Left, r.Bottom);
    canvas->MoveTo(FRect.Right, FRect.Top - pw);
    canvas->LineTo(FRect.Right, r.Bottom);
    // The next row starts where this one ended.
    FRect.Top = r.Bottom;
    FRect.Bottom = FRect.Top + r.Height();
  }

  if (!FFooterText.empty()) {
    TRect r = FRect;
    textBox(r, FFooterText, DT_CENTER);
    FRect.Bottom = FRect.Top + r.Height();
    frameLines();
  } else {
    // With no footer, a closing line reaches pw beyond each side so that it meets the side lines.
    canvas->MoveTo(FRect.Left - pw, FRect.Top);
    canvas->LineTo(FRect.Right + pw, FRect.Top);
  }

  // White is the background: fully transparent. Everything else gets the
  // stamp's opacity, premultiplied.
  const unsigned alphaOf = FOpacity;
  for (int y = 0; y < FBitmap->Height(); ++y) {
    Byte* p = FBitmap->ScanLine(y);
    for (int x = 0; x < FBitmap->Width(); ++x, p += 4) {
      // Colour channels are scaled by alpha/255: at opacity 180 a channel of 255 becomes 180 and 0
      // stays 0, while white gets alpha 0 and zeroed channels.
      const unsigned alpha = (p[0] == 255 && p[1] == 255 && p[2] == 255) ? 0 : alphaOf;
      p[0] = static_cast<Byte>(p[0] * alpha / 255);
      p[1] = static_cast<Byte>(p[1] * alpha / 255);
      p[2] = static_cast<Byte>(p[2] * alpha / 255);
      p[3] = static_cast<Byte>(alpha);
    }
  }
  // Set only after the whole pass, so Bitmap() never renders the stamp again.
  FPainted = true;
}

}  // namespace tabrix
