#pragma once
// Helpers of the text-layer tests: a DC whose back end writes down every
// ExtTextOutW and GradientFill call, a screen-compatible DC with one font
// selected, whose widths the tests take from the platform's own advances, and
// a DC over a bitmap whose pixels the tests read.

#include <memory>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"

namespace tabrix::testing {

struct TTextOutCall {
  int X = 0;
  int Y = 0;
  UINT Options = 0;
  RECT Rect{};
  std::u16string Text;
  std::vector<INT> Dx;
  bool CallerDx = false;
  HFONT Font;
  LOGFONTW FontLog;  // the selected font's description at the call
  COLORREF TextColor = 0;
};

struct TGradientCall {
  std::vector<TRIVERTEX> Vertices;
  ULONG Mode = 0;
};

struct TTrace {
  std::vector<TTextOutCall> TextOuts;
  std::vector<TGradientCall> Gradients;
};

// A DC that measures like the screen and records into `trace` (which must
// outlive it). Deleted by the destructor.
class TTraceDc {
 public:
  TTraceDc();
  ~TTraceDc();
  TTraceDc(const TTraceDc&) = delete;
  TTraceDc& operator=(const TTraceDc&) = delete;
  HDC Dc;
  TTrace Trace;
};

// A logical font of `face` at `height` pixels (negative: the em).
LOGFONTW MakeLogFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL);

// A memory DC with a font selected; releases both at the end.
class TFontDc {
 public:
  TFontDc(const char16_t* face, LONG height);
  ~TFontDc();
  TFontDc(const TFontDc&) = delete;
  TFontDc& operator=(const TFontDc&) = delete;
  // Sum of the platform's advances (GetCharWidth32W) of `text`.
  int Width(const std::u16string& text) const;
  // The cell height of the font (GetTextExtentPoint32W of "x").
  int Height() const;
  HDC Dc;
  HFONT Font;

 private:
  HGDIOBJ FOld;
};

// A memory DC drawing into a `width` x `height` 32-bit top-down DIB section;
// releases both at the end.
class TBitmapDc {
 public:
  TBitmapDc(LONG width, LONG height);
  ~TBitmapDc();
  TBitmapDc(const TBitmapDc&) = delete;
  TBitmapDc& operator=(const TBitmapDc&) = delete;
  HDC Dc;

 private:
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

// Sum of GetCharWidth32W of `text` in the font selected in `dc`.
int AdvanceSum(HDC dc, const std::u16string& text);

}  // namespace tabrix::testing
