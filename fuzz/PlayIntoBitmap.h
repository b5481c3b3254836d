#pragma once
// A small white 32-bit memory DC for the targets that play what they read:
// small, so that each run stays fast, while every record still goes through
// the player's transforms and clipping.

#include "platform/win/gdi/Gdi.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix::fuzz {

class TPlayDc {
 public:
  static constexpr int kSide = 48;

  TPlayDc() {
    Dc = CreateCompatibleDC(HDC());
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = kSide;
    bi.bmiHeader.biHeight = -kSide;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Old = SelectObject(Dc, Bitmap);
  }
  ~TPlayDc() {
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  TPlayDc(const TPlayDc&) = delete;
  TPlayDc& operator=(const TPlayDc&) = delete;

  void Play(HENHMETAFILE metafile) {
    const RECT all{0, 0, kSide, kSide};
    PlayEnhMetaFile(Dc, metafile, &all);
  }

  HDC Dc = HDC();
  HBITMAP Bitmap = HBITMAP();
  HGDIOBJ Old = HGDIOBJ();
};

}  // namespace tabrix::fuzz
