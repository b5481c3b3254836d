#pragma once
// TCanvas: drawing on a device context through TFont, TPen and TBrush.
//
// The canvas selects its font, pen and brush into the DC lazily: each
// drawing call first asks for the state it needs (RequiredState), which
// selects whatever is not yet valid; a change of the font, pen or brush
// selects a stock object in its place and marks it invalid, so the next call
// selects the new handle. A canvas without its own way to make a DC (the
// base class) draws only after SetHandle; asking it to draw earlier raises
// EInvalidOperation "Canvas does not allow drawing". The canvas never
// deletes a DC it was given; subclasses that make one free it themselves.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

class TGraphic;

using TCopyMode = DWORD;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

class TCanvas : public TPersistent {
 public:
  // What is valid in the DC (bits of State()).
  static constexpr unsigned csHandleValid = 1;
  static constexpr unsigned csFontValid = 2;
  static constexpr unsigned csPenValid = 4;
  static constexpr unsigned csBrushValid = 8;
  static constexpr unsigned csAllValid = 15;

  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The DC, made on first request by subclasses that can; raises
  // EInvalidOperation when there is none.
  HDC Handle();
  // Uses `dc` (not owned) from now on; 0 detaches. The objects selected into
  // the previous DC are deselected first.
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }
  unsigned State() const { return FState; }

  TFont* Font() { return FFont.get(); }
  TPen* Pen() { return FPen.get(); }
  TBrush* Brush() { return FBrush.get(); }
  void SetFont(const TFont* font) { FFont->Assign(font); }
  void SetPen(const TPen* pen) { FPen->Assign(pen); }
  void SetBrush(const TBrush* brush) { FBrush->Assign(brush); }

  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode mode) { FCopyMode = mode; }
  // ETO_* options passed with every TextOut and TextRect.
  UINT TextFlags() const { return FTextFlags; }
  void SetTextFlags(UINT flags) { FTextFlags = flags; }

  TPoint PenPos();
  void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Fills with the brush, right and bottom edges excluded.
  void FillRect(const TRect& r);
  // A one-pixel frame in the brush.
  void FrameRect(const TRect& r);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void PolyBezier(const std::vector<TPoint>& points);

  // Draws `text` at (x, y) and moves the pen position right by its width.
  void TextOut(int x, int y, const UnicodeString& text);
  // Draws `text` at (x, y) clipped to `r`; with a solid brush `r` is filled.
  void TextRect(const TRect& r, int x, int y, const UnicodeString& text);
  TSize TextExtent(const UnicodeString& text);
  int TextWidth(const UnicodeString& text) { return TextExtent(text).cx; }
  int TextHeight(const UnicodeString& text) { return TextExtent(text).cy; }

  // Draws `graphic` at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, TGraphic* graphic);
  // Draws `graphic` blended at `opacity` (the platform's alpha-blending
  // draw; 255 leaves the picture's own per-pixel alpha in charge).
  void Draw(int x, int y, TGraphic* graphic, Byte opacity);
  // Draws `graphic` stretched into `r`.
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies `source` of `canvas` into `dest` of this canvas with CopyMode.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

  // The pixel as RGB (or CLR_INVALID outside the surface).
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  // The clip box in logical units.
  TRect ClipRect();

  // A recursive lock other threads can take around drawing.
  void Lock();
  void Unlock();
  int LockCount() const { return FLockCount; }

  // Deselects the font, pen and brush (they are selected again on next use).
  void Refresh() { DeselectHandles(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  // Makes the DC; the base makes none.
  virtual void CreateHandle() {}
  void RequiredState(unsigned state);
  // Selects stock objects in place of ours and clears their valid bits.
  void DeselectHandles();
  virtual void Changing();
  virtual void Changed();

 private:
  void FontChanged();
  void PenChanged();
  void BrushChanged();

  HDC FHandle;
  unsigned FState = 0;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TCopyMode FCopyMode = cmSrcCopy;
  UINT FTextFlags = 0;
  std::recursive_mutex FLock;
  int FLockCount = 0;
};

}  // namespace tabrix
