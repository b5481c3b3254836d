/*
 * Reads the print settings from the ini file once for the current screen and keeps them in
 * PrintSettings; TTextLayer ties that load to its construction and the font cache release to its
 * destruction.
 */
#include "foundation/TextSettings.h"

#include "foundation/FontCache.h"
#include "platform/vcl/system/IniFile.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

constexpr char16_t kSettingsFile[] = u"Tabrix.ini";
constexpr char16_t kSettingsSection[] = u"System";
constexpr int kDesignPixelsPerInch = 96;

}  // namespace

TPrintSettings ReadPrintSettings(int screenPixelsPerInch) {
  TPrintSettings settings;
  TIniFile ini(kSettingsFile);
  const int rate = ini.ReadInteger(kSettingsSection, u"FontScaleRate", 0);
  if (rate != 0) {
    settings.FontScaleRate = rate;
  } else if (screenPixelsPerInch != kDesignPixelsPerInch) {
    // Worked example: at 120 dpi the rate is 120 x 75 / 100 = 90, so a 10-point font becomes 10 x
    // 120 / 90 = 13 pixels, as 10 x 96 / 72 does at 96 dpi.
    settings.FontScaleRate = MulDiv(screenPixelsPerInch, 75, 100);
  }
  settings.ErrorBlackFont = ini.ReadInteger(kSettingsSection, u"ErrorBlackFont", 0) == 1;
  double value = 0;
  // A scale is assigned only when its text reads as a number, so an empty or bad key keeps the
  // default 7.5.
  if (TryStrToFloat(ini.ReadString(kSettingsSection, u"TextScaleX", u""), value)) settings.TextScaleX = value;
  if (TryStrToFloat(ini.ReadString(kSettingsSection, u"TextScaleY", u""), value)) settings.TextScaleY = value;
  return settings;
}

void LoadPrintSettings() {
  // The screen DC is held only long enough to read its LOGPIXELSX.
  const HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  PrintSettings = ReadPrintSettings(pixelsPerInch);
}

TTextLayer::TTextLayer() { LoadPrintSettings(); }

TTextLayer::~TTextLayer() { FreeFontCache(); }

}  // namespace tabrix
