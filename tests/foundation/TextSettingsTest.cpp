/*
 * Checks how print settings are read from Tabrix.ini in the folder that TABRIX_WINDIR names. Each
 * parameterized case may write a file into a fresh temporary folder, reads the settings at a given
 * pixels-per-inch, and compares the font scale rate, the error black font flag and both text
 * scales. A second test checks that constructing a TTextLayer fills the global PrintSettings and
 * that LoadPrintSettings replaces them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/TextSettings.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

// Points the Windows folder at a fresh temporary folder for one test.
class WindowsFolderGuard {
 public:
  // FFolder is declared first, so the temporary folder exists before the body points the variable
  // at it; the old value is kept so the destructor can restore it, or remove the variable if it
  // was unset.
  WindowsFolderGuard() {
    const char* old = std::getenv("TABRIX_WINDIR");
    FHadOld = old != nullptr;
    if (old) FOld = old;
    setenv("TABRIX_WINDIR", FFolder.Path().c_str(), 1);
  }
  // The body runs before the members are destroyed, so the variable is restored before the
  // temporary folder is removed.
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
  // Passed to ReadPrintSettings; without a rate in the file the expected rate is 72 scaled by
  // pixelsPerInch / 96, e.g. 120 gives 72 * 120 / 96 = 90.
  int pixelsPerInch;
  int rate;
  bool errorBlack;
  double scaleX;
  double scaleY;
};

class PrintSettingsFile : public ::testing::TestWithParam<TSettingsCase> {};

TEST_P(PrintSettingsFile, ReadFromTheWindowsFolder) {
  const TSettingsCase& c = GetParam();
  WindowsFolderGuard folder;
  if (c.ini) folder.WriteIni(c.ini);
  // Nothing is written when c.ini is null, so the folder holds no settings file and every value
  // must come from the defaults.
  const TPrintSettings settings = ReadPrintSettings(c.pixelsPerInch);
  EXPECT_EQ(settings.FontScaleRate, c.rate);
  EXPECT_EQ(settings.ErrorBlackFont, c.errorBlack);
  EXPECT_DOUBLE_EQ(settings.TextScaleX, c.scaleX);
  EXPECT_DOUBLE_EQ(settings.TextScaleY, c.scaleY);
}

// The cases show that only the [System] section counts, that a rate of 0 or a non-number falls
// back to the dpi default, that ErrorBlackFont is true only for 1, and that an empty or
// non-numeric scale stays 7.5; the lambda names each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSettingsFile,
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
        TSettingsCase{"ScaleNotANumber", "[System]\r\nTextScaleX=wide\r\nTextScaleY=\r\n", 96, 72, false, 7.5, 7.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintSettingsLoad, StartUpSetsTheSettingsOfTheRun) {
  WindowsFolderGuard folder;
  folder.WriteIni("[System]\r\nFontScaleRate=80\r\nErrorBlackFont=1\r\nTextScaleX=2,5\r\n");
  {
    // Constructing the layer is what loads the file here; the braces end its life before the file
    // is rewritten.
    const TTextLayer textLayer;
    EXPECT_EQ(PrintSettings.FontScaleRate, 80);
    EXPECT_TRUE(PrintSettings.ErrorBlackFont);
    EXPECT_DOUBLE_EQ(PrintSettings.TextScaleX, 2.5);
  }
  // Every reading starts again from the defaults.
  folder.WriteIni("");
  // The rewritten file is empty, so the values from the first load must not survive this second
  // load.
  LoadPrintSettings();
  EXPECT_EQ(PrintSettings.FontScaleRate, 72);
  EXPECT_FALSE(PrintSettings.ErrorBlackFont);
  EXPECT_DOUBLE_EQ(PrintSettings.TextScaleX, 7.5);
}

}  // namespace
}  // namespace tabrix
