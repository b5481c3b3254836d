/*
 * Wraps a device context for drawing, with the handle and the font, pen and brush selected lazily
 * and tracked by bits in FState. RequiredState supplies what a call needs: it creates the DC
 * through the virtual CreateHandle and selects the owned TFont, TPen and TBrush. A change to one
 * of these clears its bit and puts a stock object into the DC, so the next drawing selects the new
 * one. Drawing calls wrap their GDI call between Changing() and Changed(); queries such as PenPos,
 * TextExtent and Pixel fire no events.
 */
#include "platform/vcl/graphics/Canvas.h"

#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

// The canvas owns its font, pen and brush, and each one's OnChange drops its selection from the
// DC.
TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  FPen->OnChange = [this](TObject*) { PenChanged(); };
  FBrush->OnChange = [this](TObject*) { BrushChanged(); };
}

TCanvas::~TCanvas() {
  // Our handles die with the font, pen and brush; the DC must not keep them.
  SetHandle(nullptr);
}

HDC TCanvas::Handle() {
  RequiredState(csHandleValid);
  return FHandle;
}

// Switching DCs deselects our objects from the old one and clears the font, pen and brush bits, so
// they are selected again into the new DC on next use. Passing the current DC does nothing.
void TCanvas::SetHandle(HDC dc) {
  if (dc == FHandle) return;
  if (FHandle) {
    DeselectHandles();
    FState &= ~csHandleValid;
  }
  FHandle = dc;
  if (FHandle) FState |= csHandleValid;
}

// Stock objects are selected only when something of ours is in the DC; the bits are cleared either
// way.
void TCanvas::DeselectHandles() {
  if (FHandle && (FState & (csFontValid | csPenValid | csBrushValid))) {
    ::tabrix::SelectObject(FHandle, GetStockObject(BLACK_PEN));
    ::tabrix::SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    ::tabrix::SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
  FState &= ~(csFontValid | csPenValid | csBrushValid);
}

// `needed` holds the requested bits not yet set, so repeated calls cost nothing. The handle comes
// first because the selections below need it, and a CreateHandle that leaves no handle raises
// EInvalidOperation.
void TCanvas::RequiredState(unsigned state) {
  const unsigned needed = state & ~FState;
  if (!needed) return;
  if (needed & csHandleValid) {
    CreateHandle();
    if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
    FState |= csHandleValid;
  }
  if (needed & csFontValid) {
    ::tabrix::SelectObject(FHandle, FFont->Handle());
    // Text colour is set together with the font selection, and the raster mode together with the
    // pen.
    SetTextColor(FHandle, ColorToRGB(FFont->Color()));
    FState |= csFontValid;
  }
  if (needed & csPenValid) {
    ::tabrix::SelectObject(FHandle, FPen->Handle());
    SetROP2(FHandle, PenModeToRop2(FPen->Mode()));
    FState |= csPenValid;
  }
  if (needed & csBrushValid) {
    ::tabrix::SelectObject(FHandle, FBrush->Handle());
    // Hatches and clear brushes leave the background as it is.
    if (FBrush->Style() == bsSolid) {
      SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
      SetBkMode(FHandle, OPAQUE);
    } else {
      // For hatched or clear brushes the background is the complement of the brush colour, so
      // 0x000000FF gives 0x00FFFF00, and is drawn transparent.
      SetBkColor(FHandle, ~ColorToRGB(FBrush->Color()) & 0x00FFFFFFu);
      SetBkMode(FHandle, TRANSPARENT);
    }
    FState |= csBrushValid;
  }
}

// Only a selected font needs work: the stock font replaces it in the DC, and the cleared bit makes
// the next RequiredState select the changed font.
void TCanvas::FontChanged() {
  if (FState & csFontValid) {
    FState &= ~csFontValid;
    if (FHandle) ::tabrix::SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
}

// Same scheme as FontChanged, with the stock pen.
void TCanvas::PenChanged() {
  if (FState & csPenValid) {
    FState &= ~csPenValid;
    if (FHandle) ::tabrix::SelectObject(FHandle, GetStockObject(BLACK_PEN));
  }
}

// Same scheme as FontChanged, with the hollow stock brush.
void TCanvas::BrushChanged() {
  if (FState & csBrushValid) {
    FState &= ~csBrushValid;
    if (FHandle) ::tabrix::SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  }
}

// Fired before each drawing call, and Changed() after it; both do nothing when no handler is set.
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

// Position queries and MoveTo need only the handle and fire no change events.
TPoint TCanvas::PenPos() {
  RequiredState(csHandleValid);
  POINT p;
  GetCurrentPositionEx(FHandle, &p);
  return p;
}

void TCanvas::MoveTo(int x, int y) {
  RequiredState(csHandleValid);
  MoveToEx(FHandle, x, y, nullptr);
}

// Line and shape calls select both pen and brush before drawing.
void TCanvas::LineTo(int x, int y) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::tabrix::LineTo(FHandle, x, y);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::tabrix::Rectangle(FHandle, x1, y1, x2, y2);
  Changed();
}

// FillRect and FrameRect pass the brush handle to GDI themselves, so the pen is not selected.
void TCanvas::FillRect(const TRect& r) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  const RECT rc = r;
  ::tabrix::FillRect(FHandle, &rc, FBrush->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  const RECT rc = r;
  ::tabrix::FrameRect(FHandle, &rc, FBrush->Handle());
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::tabrix::Ellipse(FHandle, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::tabrix::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::tabrix::Arc(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::tabrix::Pie(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

namespace {
// Converts point by point through TPoint's conversion to POINT, since the GDI calls take POINT
// arrays.
std::vector<POINT> ToPoints(const std::vector<TPoint>& points) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const TPoint& p : points) out.push_back(p);
  return out;
}
}  // namespace

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  const std::vector<POINT> pts = ToPoints(points);
  ::tabrix::Polygon(FHandle, pts.data(), static_cast<int>(pts.size()));
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  const std::vector<POINT> pts = ToPoints(points);
  ::tabrix::Polyline(FHandle, pts.data(), static_cast<int>(pts.size()));
  Changed();
}

void TCanvas::PolyBezier(const std::vector<TPoint>& points) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  const std::vector<POINT> pts = ToPoints(points);
  ::tabrix::PolyBezier(FHandle, pts.data(), static_cast<DWORD>(pts.size()));
  Changed();
}

// After drawing, the pen moves to the end of the text so a following call continues there; MoveTo
// makes its own RequiredState call.
void TCanvas::TextOut(int x, int y, const UnicodeString& text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  ExtTextOutW(FHandle, x, y, FTextFlags, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  MoveTo(x + TextWidth(text), y);
  Changed();
}

// Text is clipped to r, and unless the brush is bsClear the rectangle is first filled with the
// background colour set from the brush.
void TCanvas::TextRect(const TRect& r, int x, int y, const UnicodeString& text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  UINT options = ETO_CLIPPED | FTextFlags;
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  const RECT rc = r;
  ExtTextOutW(FHandle, x, y, options, &rc, text.data(), static_cast<UINT>(text.size()), nullptr);
  Changed();
}

// Needs the font in the DC, so measuring selects it even when nothing is drawn.
TSize TCanvas::TextExtent(const UnicodeString& text) {
  RequiredState(csHandleValid | csFontValid);
  SIZE size;
  GetTextExtentPoint32W(FHandle, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

// Draws at natural size by stretching into a rectangle of the graphic's own width and height; null
// or empty graphics are skipped without events.
void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

// The graphic's DrawTransparent does the blend, with this canvas already holding a handle.
void TCanvas::Draw(int x, int y, TGraphic* graphic, Byte opacity) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState(csHandleValid);
  graphic->DrawTransparent(this, Bounds(x, y, graphic->Width(), graphic->Height()), opacity);
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState(csHandleValid);
  graphic->Draw(this, r);
  Changed();
}

// A null source does nothing. Each canvas readies its own DC through RequiredState before the
// stretch, and FCopyMode gives the raster operation.
void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  if (!canvas) return;
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  canvas->RequiredState(csHandleValid | csBrushValid);
  StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), canvas->FHandle, source.Left, source.Top,
             source.Width(), source.Height(), FCopyMode);
  Changed();
}

// Returns GetPixel's COLORREF cast to TColor, while SetPixel converts its colour through
// ColorToRGB first.
TColor TCanvas::Pixel(int x, int y) {
  RequiredState(csHandleValid);
  return static_cast<TColor>(GetPixel(FHandle, x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  Changing();
  RequiredState(csHandleValid | csPenValid);
  ::tabrix::SetPixel(FHandle, x, y, ColorToRGB(color));
  Changed();
}

TRect TCanvas::ClipRect() {
  RequiredState(csHandleValid);
  RECT r;
  GetClipBox(FHandle, &r);
  return r;
}

// FLockCount changes only while the mutex is held: it is raised after lock() and lowered before
// unlock(). Each Lock needs a matching Unlock.
void TCanvas::Lock() {
  FLock.lock();
  ++FLockCount;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

}  // namespace tabrix
