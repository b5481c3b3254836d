#include "foundation/TextSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TextTestSupport.h"
#include "support/TempFolder.h"
#include "foundation/ProcessServices.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

// Points the Windows folder at a fresh temporary folder for one test.
class WindowsFolderGuard {
 public:
  WindowsFolderGuard() {
    const char* old = std::getenv("TABRIX_WINDIR");
    FHadOld = old != nullptr;
    if (old) FOld = old;
    setenv("TABRIX_WINDIR", FFolder.Path().c_str(), 1);
  }
  ~WindowsFolderGuard() {
    if (FHadOld) {
      setenv("TABRIX_WINDIR", FOld.c_str(), 1);
    } else {
      unsetenv("TABRIX_WINDIR");
    }
  }
  void WriteIni(const std::string& text) const { testing::WriteFileBytes(FFolder / "Tabrix.ini", text); }

 private:
  testing::TempFolder FFolder;
  bool FHadOld = false;
  std::string FOld;
};

struct TSettingsCase {
  const char* name;
  const char* ini;  // null: no settings file
  int pixelsPerInch;
  int rate;
  bool errorBlack;
  double scaleX;
  double scaleY;
};

class PrintSettings : public ::testing::TestWithParam<TSettingsCase> {};

TEST_P(PrintSettings, ReadFromTheWindowsFolder) {
  const TSettingsCase& c = GetParam();
  WindowsFolderGuard folder;
  if (c.ini) folder.WriteIni(c.ini);
  const TPrintSettings settings = ReadPrintSettings(c.pixelsPerInch);
  EXPECT_EQ(settings.FontScaleRate, c.rate);
  EXPECT_EQ(settings.ErrorBlackFont, c.errorBlack);
  EXPECT_DOUBLE_EQ(settings.TextScaleX, c.scaleX);
  EXPECT_DOUBLE_EQ(settings.TextScaleY, c.scaleY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSettings,
    ::testing::Values(
        TSettingsCase{"NoFileAt96", nullptr, 96, 72, false, 7.5, 7.5},
        // Larger screen settings keep the 96-dpi pixel size of fonts.
        TSettingsCase{"NoFileAt120", nullptr, 120, 90, false, 7.5, 7.5},
        TSettingsCase{"NoFileAt144", nullptr, 144, 108, false, 7.5, 7.5},
        TSettingsCase{"OtherSection", "[Other]\r\nFontScaleRate=80\r\n", 96, 72, false, 7.5, 7.5},
        TSettingsCase{"RateGiven", "[System]\r\nFontScaleRate=80\r\n", 120, 80, false, 7.5, 7.5},
        TSettingsCase{"RateZeroMeansDefault", "[System]\r\nFontScaleRate=0\r\n", 120, 90, false, 7.5, 7.5},
        TSettingsCase{"RateNotANumber", "[system]\r\nFontScaleRate=abc\r\n", 96, 72, false, 7.5, 7.5},
        TSettingsCase{"ErrorBlackOne", "[System]\r\nErrorBlackFont=1\r\n", 96, 72, true, 7.5, 7.5},
        TSettingsCase{"ErrorBlackTwoIsOff", "[System]\r\nErrorBlackFont=2\r\n", 96, 72, false, 7.5, 7.5},
        // The scales are read in the locale's number format (decimal comma).
        TSettingsCase{"Scales", "[System]\r\nTextScaleX=1,25\r\nTextScaleY=10\r\n", 96, 72, false, 1.25, 10.0},
        TSettingsCase{"ScaleNotANumber", "[System]\r\nTextScaleX=wide\r\nTextScaleY=\r\n", 96, 72, false, 7.5,
                      7.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintSettingsLoad, StartUpSetsTheLayerVariables) {
  WindowsFolderGuard folder;
  folder.WriteIni("[System]\r\nFontScaleRate=80\r\nErrorBlackFont=1\r\nTextScaleX=2,5\r\n");
  LoadPrintSettings();
  EXPECT_EQ(FontScaleRate, 80);
  EXPECT_TRUE(ErrorBlackFont);
  EXPECT_DOUBLE_EQ(TextScaleX, 2.5);
  folder.WriteIni("");
  LoadPrintSettings();
  EXPECT_EQ(FontScaleRate, 72);
  EXPECT_FALSE(ErrorBlackFont);
  EXPECT_DOUBLE_EQ(TextScaleX, 7.5);
}

// ---- Gradient fill

class SolidGuard {
 public:
  explicit SolidGuard(bool solid) : FOld(SolidGradientFill) { SolidGradientFill = solid; }
  ~SolidGuard() { SolidGradientFill = FOld; }

 private:
  bool FOld;
};

TEST(GradientFill, VerticesCarryTheCornersAndHighByteColours) {
  struct {
    const char* name;
    Byte mode;
    bool solid;
    TColor start;
    TColor end;
    ULONG fillMode;
    COLORREF first;
    COLORREF second;
  } cases[] = {
      {"Horizontal", 0, false, clRed, clBlue, GRADIENT_FILL_RECT_H, RGB(255, 0, 0), RGB(0, 0, 255)},
      {"Vertical", 1, false, clRed, clBlue, GRADIENT_FILL_RECT_V, RGB(255, 0, 0), RGB(0, 0, 255)},
      {"Solid", 1, true, clRed, clBlue, GRADIENT_FILL_RECT_H, RGB(0, 0, 255), RGB(0, 0, 255)},
      {"SystemColours", 0, false, clBtnFace, TColor(0x00102030), GRADIENT_FILL_RECT_H, ColorToRGB(clBtnFace),
       RGB(0x30, 0x20, 0x10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SolidGuard solid(c.solid);
    testing::TTraceDc dc;
    FillGradientRect(dc.Dc, c.start, c.end, TRect(1, 2, 30, 40), c.mode);
    ASSERT_EQ(dc.Trace.Gradients.size(), 1u);
    const auto& call = dc.Trace.Gradients[0];
    EXPECT_EQ(call.Mode, c.fillMode);
    ASSERT_EQ(call.Vertices.size(), 2u);
    const TRIVERTEX& a = call.Vertices[0];
    const TRIVERTEX& b = call.Vertices[1];
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(b.y, 40);
    EXPECT_EQ(a.Red, GetRValue(c.first) << 8);
    EXPECT_EQ(a.Green, GetGValue(c.first) << 8);
    EXPECT_EQ(a.Blue, GetBValue(c.first) << 8);
    EXPECT_EQ(b.Red, GetRValue(c.second) << 8);
    EXPECT_EQ(b.Blue, GetBValue(c.second) << 8);
    EXPECT_EQ(a.Alpha, 0);
  }
}

TEST(GradientFill, VerticalModeFillsTopRedAndBottomBlue) {
  const HDC dc = CreateCompatibleDC(HDC());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 8;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  FillGradientRect(dc, clRed, clBlue, TRect(0, 0, 8, 32), 1);
  const COLORREF top = GetPixel(dc, 4, 0);
  const COLORREF bottom = GetPixel(dc, 4, 31);
  EXPECT_GT(GetRValue(top), 200);
  EXPECT_LT(GetBValue(top), 50);
  EXPECT_GT(GetBValue(bottom), 200);
  EXPECT_LT(GetRValue(bottom), 50);
  SolidGuard solid(true);
  FillGradientRect(dc, clRed, clBlue, TRect(0, 0, 8, 32), 1);
  EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 4, 31), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
}  // namespace tabrix
