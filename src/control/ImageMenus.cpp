#include "control/ImageMenus.h"

#include <memory>
#include <mutex>

#include "foundation/ControlLook.h"
#include "foundation/GradientFill.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/text/GdiFonts.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

namespace {

constexpr int kGradientWidth = 100;

struct TMenuResources {
  std::unique_ptr<TBrush> MenuBrush;
  HFONT NormalFont = 0;
  HFONT BoldFont = 0;
  bool OwnFonts = false;
};

std::unique_ptr<TMenuResources> gMenus;

// The gradient bitmap is shared by every caller of GetGradientShade.
std::mutex gGradientLock;
std::unique_ptr<TBitmap> gGradientBitmap;

void MakeMenuFonts(TMenuResources& r) {
  NONCLIENTMETRICSW metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    LOGFONTW font = metrics.lfMenuFont;
    if (FontRatioNumerator != FontRatioDenominator)
      font.lfHeight = MulDiv(font.lfHeight, FontRatioNumerator, FontRatioDenominator);
    font.lfCharSet = 204;
    font.lfWeight = 400;
    r.NormalFont = CreateFontIndirectW(&font);
    font.lfWeight = 700;
    r.BoldFont = CreateFontIndirectW(&font);
    r.OwnFonts = true;
  }
  if (!r.NormalFont || !r.BoldFont) {
    if (r.NormalFont) DeleteObject(r.NormalFont);
    if (r.BoldFont) DeleteObject(r.BoldFont);
    r.NormalFont = r.BoldFont = HFONT(GetStockObject(SYSTEM_FONT));
    r.OwnFonts = false;
  }
}

}  // namespace

void InitImageMenus() {
  if (gMenus) return;
  auto r = std::make_unique<TMenuResources>();
  r->MenuBrush = std::make_unique<TBrush>();
  MakeMenuFonts(*r);
  {
    std::lock_guard<std::mutex> lock(gGradientLock);
    gGradientBitmap = std::make_unique<TBitmap>(kGradientWidth, 1);
  }
  gMenus = std::move(r);
}

void DoneImageMenus() {
  if (!gMenus) return;
  gMenus->MenuBrush.reset();
  {
    std::lock_guard<std::mutex> lock(gGradientLock);
    gGradientBitmap.reset();
  }
  if (gMenus->OwnFonts) {
    DeleteObject(gMenus->NormalFont);
    DeleteObject(gMenus->BoldFont);
  }
  gMenus.reset();
}

TColor GetGradientShade(TColor color1, TColor color2, int position) {
  std::lock_guard<std::mutex> lock(gGradientLock);
  // Before start-up (an editor drawn by a program that skipped it) a bitmap
  // of the moment does the work.
  std::unique_ptr<TBitmap> local;
  TBitmap* bitmap = gGradientBitmap.get();
  if (!bitmap) {
    local = std::make_unique<TBitmap>(kGradientWidth, 1);
    bitmap = local.get();
  }
  const HDC dc = bitmap->Canvas()->Handle();
  FillGradientRect(dc, color1, color2, TRect(0, 0, kGradientWidth, 1), 0);
  const COLORREF pixel = GetPixel(dc, position, 0);
  if (pixel == CLR_INVALID) return color2;
  return static_cast<TColor>(pixel);
}

TColor HighlightShade() { return GetGradientShade(clWindow, clHighlight, 15); }

TColor MenuFaceColor() { return ColorToRGB(clMenu) == ColorToRGB(clWindow) ? clBtnFace : clMenu; }

HFONT MenuFont(bool bold) {
  if (!gMenus) return HFONT(GetStockObject(SYSTEM_FONT));
  return bold ? gMenus->BoldFont : gMenus->NormalFont;
}

}  // namespace tabrix
