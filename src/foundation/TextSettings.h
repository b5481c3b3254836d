#pragma once
// Settings of the text and font layer, the two-colour gradient fill of the
// menus and edit buttons, the GDI+ session, and what the text layer does when
// the program starts and ends.
//
// The settings come from section "System" of "Tabrix.ini", named without a
// folder so that it is looked up in the Windows folder (WindowsFolder():
// $TABRIX_WINDIR, else /etc/tabrix).

#include <cstdint>

#include "platform/vcl/graphics/Colors.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// Font-size units per inch: point sizes become device pixels as
// Size x LOGPIXELSY / FontScaleRate.
inline std::int32_t FontScaleRate = 72;
// True: a cell font read from a document with colour 0 (black) gets colour
// 10 instead (the document reader applies it).
inline bool ErrorBlackFont = false;
// Read and kept; nothing uses them.
inline double TextScaleX = 7.5;
inline double TextScaleY = 7.5;

// What one reading of the settings file gives.
struct TPrintSettings {
  std::int32_t FontScaleRate = 72;
  bool ErrorBlackFont = false;
  double TextScaleX = 7.5;
  double TextScaleY = 7.5;
};

// Reads "Tabrix.ini" for a screen of `screenPixelsPerInch` (LOGPIXELSX).
// A missing file, section or key, and values that do not read as numbers,
// give the defaults of TPrintSettings; "FontScaleRate" 0 or missing means 72
// at 96 dots per inch and LOGPIXELSX x 75 / 100 otherwise, so that fonts keep
// their 96-dpi pixel size on larger screen settings.
TPrintSettings ReadPrintSettings(int screenPixelsPerInch);
// Reads the settings for the screen DC's LOGPIXELSX into the variables above
// (start-up; every call starts again from the defaults).
void LoadPrintSettings();

// Fills `rect` with a two-colour gradient through GradientFill: mode 0 from
// left (StartColor) to right (EndColor), mode 1 from top to bottom. System
// colours are resolved. With SolidGradientFill set the fill is EndColor
// throughout.
void FillGradientRect(HDC dc, TColor startColor, TColor endColor, const TRect& rect, Byte mode);

// The process-wide GDI+ session. Nothing draws through it on this system,
// so starting and stopping have nothing to do; they keep the start-up and
// exit order of the original program.
void StartGdiPlus();
void StopGdiPlus();

// Module start-up of the text layer: the settings, then the GDI+ session.
void InitializeTextLayer();
// Module exit, in reverse order: the GDI+ session, then the font cache with
// every font handle it holds.
void FinalizeTextLayer();

}  // namespace tabrix
