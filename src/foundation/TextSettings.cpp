#include "foundation/TextSettings.h"

#include <memory>

#include "foundation/FontCache.h"
#include "foundation/ProcessServices.h"
#include "platform/vcl/system/IniFile.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

constexpr char16_t kSettingsFile[] = u"Tabrix.ini";
constexpr char16_t kSettingsSection[] = u"System";
constexpr int kDesignPixelsPerInch = 96;

// A colour byte goes into the high byte of a 16-bit vertex channel.
COLOR16 VertexChannel(BYTE value) { return static_cast<COLOR16>(value << 8); }

TRIVERTEX Vertex(LONG x, LONG y, TColor color) {
  const COLORREF rgb = ColorToRGB(color);
  TRIVERTEX v;
  v.x = x;
  v.y = y;
  v.Red = VertexChannel(GetRValue(rgb));
  v.Green = VertexChannel(GetGValue(rgb));
  v.Blue = VertexChannel(GetBValue(rgb));
  v.Alpha = 0;
  return v;
}

}  // namespace

TPrintSettings ReadPrintSettings(int screenPixelsPerInch) {
  TPrintSettings settings;
  TIniFile ini(kSettingsFile);
  const int rate = ini.ReadInteger(kSettingsSection, u"FontScaleRate", 0);
  if (rate != 0) {
    settings.FontScaleRate = rate;
  } else if (screenPixelsPerInch != kDesignPixelsPerInch) {
    settings.FontScaleRate = MulDiv(screenPixelsPerInch, 75, 100);
  }
  settings.ErrorBlackFont = ini.ReadInteger(kSettingsSection, u"ErrorBlackFont", 0) == 1;
  double value = 0;
  if (TryStrToFloat(ini.ReadString(kSettingsSection, u"TextScaleX", u""), value)) settings.TextScaleX = value;
  if (TryStrToFloat(ini.ReadString(kSettingsSection, u"TextScaleY", u""), value)) settings.TextScaleY = value;
  return settings;
}

void LoadPrintSettings() {
  const HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const TPrintSettings settings = ReadPrintSettings(pixelsPerInch);
  FontScaleRate = settings.FontScaleRate;
  ErrorBlackFont = settings.ErrorBlackFont;
  TextScaleX = settings.TextScaleX;
  TextScaleY = settings.TextScaleY;
}

void FillGradientRect(HDC dc, TColor startColor, TColor endColor, const TRect& rect, Byte mode) {
  ULONG fillMode = mode == 1 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
  if (SolidGradientFill) {
    startColor = endColor;
    fillMode = GRADIENT_FILL_RECT_H;
  }
  const TRIVERTEX vertices[2] = {Vertex(rect.Left, rect.Top, startColor),
                                 Vertex(rect.Right, rect.Bottom, endColor)};
  GRADIENT_RECT mesh;
  mesh.UpperLeft = 0;
  mesh.LowerRight = 1;
  GradientFill(dc, vertices, 2, &mesh, 1, fillMode);
}

void StartGdiPlus() {}

void StopGdiPlus() {}

void InitializeTextLayer() {
  LoadPrintSettings();
  StartGdiPlus();
}

void FinalizeTextLayer() {
  StopGdiPlus();
  FreeFontCache();
}

}  // namespace tabrix
