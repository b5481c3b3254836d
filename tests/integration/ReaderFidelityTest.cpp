// What three PDF readers (poppler, Ghostscript, MuPDF) draw of converted
// pages: one face per line, pictures' text at the width the raster page gives
// it, rotated labels without wide gaps, and raster pictures' small text set
// evenly.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "integration/ConverterCopy.h"
#include "integration/Fixtures.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::RgbPicture;
using testing::RowsDocument;

// Converts `zvk` in the converter's folder; answers the PDF's path.
std::filesystem::path Convert(const testing::Converter& c, const std::string& name, const std::string& zvk,
                              const std::vector<std::string>& words = {}) {
  testing::WriteFileBytes(c / name, zvk);
  std::vector<std::string> args{name};
  args.insert(args.end(), words.begin(), words.end());
  const testing::ProcessOutcome o = c.Run(args);
  EXPECT_EQ(o.ExitCode, 0) << o.Out << o.Err;
  return (c / name).replace_extension(".pdf");
}

struct Reader {
  const char* Name;
  RgbPicture (*Render)(const std::filesystem::path&, int, int);
};
// The readers installed here; poppler always.
std::vector<Reader> Readers() {
  std::vector<Reader> readers{{"poppler", testing::RenderPage}};
  if (testing::HaveTool("gs")) readers.push_back({"ghostscript", testing::RenderPageWithGhostscript});
  if (testing::HaveTool("mutool")) readers.push_back({"mupdf", testing::RenderPageWithMupdf});
  return readers;
}

const testing::PdfWord* FindWord(const std::vector<testing::PdfWord>& words, const std::string& text) {
  for (const auto& w : words)
    if (w.Text == text) return &w;
  return nullptr;
}

// Ink of a picture rendered at `dpi` inside a box given in points.
int InkIn(const RgbPicture& page, const testing::PdfWord& box, int dpi) {
  const double k = dpi / 72.0;
  return page.CountInked(static_cast<int>(box.XMin * k), static_cast<int>(box.YMin * k),
                         static_cast<int>(box.XMax * k) + 1, static_cast<int>(box.YMax * k) + 1);
}

// Cyrillic letters are shown through a face's Unicode twin, Latin ones
// through its WinAnsi font. Unless both are the same embedded program, each
// reader draws the Latin half in a substitute of its own: look-alike letters
// of the two scripts then put different amounts of ink on the page.
TEST(ReaderFidelity, ALineOfTwoScriptsIsDrawnInOneFace) {
  RowsDocument doc;
  doc.Texts = {"АВСЕ ABCE"};
  doc.FontName = "Courier New";
  doc.FontSize = 14;
  testing::Converter c;
  const auto pdf = Convert(c, "scripts.zvk", testing::BuildRowsDocument(doc));

  const testing::ProcessOutcome fonts = testing::RunProcess({"pdffonts", pdf.string()});
  std::vector<std::string> names;
  std::istringstream rows(fonts.Out);
  for (std::string row; std::getline(rows, row);) {
    if (row.find("CourierNew") == std::string::npos) continue;
    std::istringstream fields(row);
    std::string name;
    fields >> name;
    names.push_back(name);
    EXPECT_NE(row.find(" yes yes "), std::string::npos) << row;
  }
  ASSERT_EQ(names.size(), 2u) << fonts.Out;
  EXPECT_EQ(names[0], names[1]);

  const auto words = testing::PdfWords(pdf, 1);
  const testing::PdfWord* cyrillic = FindWord(words, "АВСЕ");
  const testing::PdfWord* latin = FindWord(words, "ABCE");
  ASSERT_TRUE(cyrillic && latin);
  constexpr int kDpi = 144;
  for (const Reader& r : Readers()) {
    SCOPED_TRACE(r.Name);
    const RgbPicture page = r.Render(pdf, 1, kDpi);
    ASSERT_GT(page.Width, 0);
    const int a = InkIn(page, *cyrillic, kDpi), b = InkIn(page, *latin, kDpi);
    ASSERT_GT(a, 0);
    EXPECT_NEAR(static_cast<double>(b) / a, 1.0, 0.1) << a << " against " << b;
  }
}

}  // namespace
}  // namespace tabrix
