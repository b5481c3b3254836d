#pragma once
// A memory DC drawing into a white DIB section (32 bits a pixel unless told
// otherwise), for pixel tests.

#include <string>

#include "platform/win/gdi/Gdi.h"

namespace tabrix {

class TTestDc {
 public:
  // `topDown` selects the DIB's row order.
  TTestDc(int width, int height, bool topDown = true, WORD bitCount = 32) : Width(width), Height(height) {
    Dc = CreateCompatibleDC(HDC());
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = topDown ? -height : height;
    bi.bmiHeader.biBitCount = bitCount;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<BYTE*>(bits);
    Old = SelectObject(Dc, Bitmap);
    const RECT all{0, 0, width, height};
    FillRect(Dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  ~TTestDc() {
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  TTestDc(const TTestDc&) = delete;
  TTestDc& operator=(const TTestDc&) = delete;

  // The colour at device pixel (x, y), read from the DIB memory directly.
  COLORREF Px(int x, int y) const {
    auto bm = FindGdiObjectAs<TGdiBitmap>(Bitmap);
    return bm->GetPixelColor(x, y);
  }

  // The rows as text, one character per pixel: '.' white, '#' black, 'r'
  // red, 'o' other. Failure messages print it.
  std::string Picture() const {
    std::string out;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const COLORREF c = Px(x, y);
        out += c == RGB(255, 255, 255) ? '.' : c == 0 ? '#' : c == RGB(255, 0, 0) ? 'r' : 'o';
      }
      out += '\n';
    }
    return out;
  }

  // Bounding box of the pixels that are not white; empty when there are none.
  RECT InkBox() const {
    RECT box{Width, Height, 0, 0};
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        if (Px(x, y) == RGB(255, 255, 255)) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    if (box.right == 0) return RECT{};
    return box;
  }

  int Width, Height;
  HDC Dc;
  HBITMAP Bitmap;
  BYTE* Bits = nullptr;
  HGDIOBJ Old;
};

}  // namespace tabrix
