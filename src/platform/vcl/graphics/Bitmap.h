#pragma once
// TBitmap: a picture held as a GDI DIB section, with a canvas to draw on it.
//
// Pixel formats pf1bit, pf4bit and pf8bit keep palette indexes with a colour
// table; pf15bit is 5-5-5 and pf16bit 5-6-5 at 16 bits; pf24bit is B, G, R;
// pf32bit B, G, R, A. pfDevice, the format of a new bitmap, stands for the
// screen's: 32 bits per pixel, whose fourth byte means nothing.
//
// A new or enlarged area is white. ScanLine(y) is row y from the top, in the
// layout of the pixel format; it stays valid until the size, the format or
// the handle changes. The bitmap owns its handle, its palette handle and its
// canvas; Handle() is 0 while the bitmap is empty.

#include <memory>
#include <vector>

#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/Dib.h"
#include "platform/vcl/graphics/Graphic.h"

namespace tabrix {

enum TPixelFormat : int { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TAlphaFormat : int { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode : int { tmAuto, tmFixed };

// Bits per pixel of a format (pfDevice: 32; pfCustom: 0).
int PixelFormatBits(TPixelFormat format);

class TBitmapCanvas;
class TGdiBitmap;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;

  static TGraphicClass Class();
  TGraphicClass GraphicClass() const override { return Class(); }

  // From another TBitmap (pixels, format, colour table, transparency, alpha
  // format) or any other graphic (drawn at (0, 0) on a white bitmap of its
  // size); null empties the bitmap.
  void Assign(const TPersistent* source) override;

  bool Empty() const override { return FWidth <= 0 || FHeight <= 0; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int width) override { SetSize(width, FHeight); }
  void SetHeight(int height) override { SetSize(FWidth, height); }
  // Keeps the picture in the common top-left area; negative sizes count as 0.
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the pixels (nearest colour of the new colour table when it has
  // one). pfCustom is refused with EInvalidGraphic.
  void SetPixelFormat(TPixelFormat format);
  TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
  // Switching from afDefined to afPremultiplied multiplies the colours by
  // alpha, and back divides them, as the platform does.
  void SetAlphaFormat(TAlphaFormat format);
  bool Monochrome() const { return FPixelFormat == pf1bit; }

  HBITMAP Handle();
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }
  // Takes over `bitmap` (any GDI bitmap; a device-dependent one becomes
  // pfDevice); 0 empties. The previous handle is deleted.
  void SetHandle(HBITMAP bitmap);
  // Gives the handle to the caller, who must delete it; the bitmap is empty.
  HBITMAP ReleaseHandle();
  // A palette handle of the colour table (0 without one); owned here.
  HPALETTE Palette();

  TCanvas* Canvas();

  // Row `row` from the top. Raises EInvalidGraphicOperation "Scan line index
  // out of range" outside 0..Height-1 and for an empty bitmap.
  Byte* ScanLine(int row);
  // Bytes of one row as ScanLine gives it (a multiple of 4).
  std::size_t ScanLineSize() const;
  // The colour table of pf1bit/pf4bit/pf8bit; empty for other formats.
  std::vector<TRgbQuad> ColorTable() const;
  void SetColorTable(const std::vector<TRgbQuad>& table);

  // The transparent colour: the bottom-left pixel (with 0x02000000 added)
  // in tmAuto mode, else the colour set.
  TColor TransparentColor();
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode mode) { FTransparentMode = mode; }

  // The pixels as a DIB (pf15bit, pf16bit become 24-bit, pfDevice 32-bit).
  TDib ToDib() const;
  // Replaces the picture with `dib`; the format follows its depth.
  void LoadFromDib(const TDib& dib);

  void Draw(TCanvas* canvas, const TRect& rect) override;
  // Blends with AlphaBlend at `opacity`; a 32-bit bitmap with an alpha
  // format also blends by its own alpha.
  void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) override;
  // A BMP file; 0 bytes make the bitmap empty.
  void LoadFromStream(TStream* stream) override;
  // A BMP file (nothing for an empty bitmap).
  void SaveToStream(TStream* stream) override;

 private:
  void NewImage(int width, int height, TPixelFormat format, const std::vector<TRgbQuad>* table);
  void FreeContext();
  void FreeHandles();
  TGdiBitmap* GdiBitmap() const;

  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TAlphaFormat FAlphaFormat = afIgnored;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = clDefault;
  HBITMAP FHandle;
  HPALETTE FPalette;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

}  // namespace tabrix
