#pragma once
// The settings of the text and font layer, and what the layer does when the
// program starts and ends.
//
// The settings come from section "System" of "Tabrix.ini", named without a
// folder so that it is looked up in the Windows folder (WindowsFolder():
// $TABRIX_WINDIR, else /etc/tabrix). They are read once at start-up and only
// read afterwards.

#include <cstdint>

namespace tabrix {

struct TPrintSettings {
  // Font-size units per inch: point sizes become device pixels as
  // Size x LOGPIXELSY / FontScaleRate.
  std::int32_t FontScaleRate = 72;
  // True: a cell font read from a document with colour 0 (black) gets colour
  // 10 instead (the document reader applies it).
  bool ErrorBlackFont = false;
  // Read and kept; nothing uses them.
  double TextScaleX = 7.5;
  double TextScaleY = 7.5;
};

// The settings of this run: the defaults until LoadPrintSettings.
inline TPrintSettings PrintSettings;

// Reads "Tabrix.ini" for a screen of `screenPixelsPerInch` (LOGPIXELSX).
// A missing file, section or key, and values that do not read as numbers,
// give the defaults of TPrintSettings; "FontScaleRate" 0 or missing means 72
// at 96 dots per inch and LOGPIXELSX x 75 / 100 otherwise, so that fonts keep
// their 96-dpi pixel size on larger screen settings.
TPrintSettings ReadPrintSettings(int screenPixelsPerInch);
// PrintSettings := the settings read for the screen DC's LOGPIXELSX.
void LoadPrintSettings();

// The text layer for the life of one scope object: its start-up loads the
// settings (LoadPrintSettings) for the screen installed then, so a program
// with a desktop starts it after the desktop; its end frees the font cache
// with every font handle it holds, also when an exception leaves the scope.
//
//   int main() {
//     TInstall parts(...);
//     const TTextLayer textLayer;
//     ...
//   }
class TTextLayer {
 public:
  TTextLayer();
  ~TTextLayer();
  TTextLayer(const TTextLayer&) = delete;
  TTextLayer& operator=(const TTextLayer&) = delete;
};

}  // namespace tabrix
