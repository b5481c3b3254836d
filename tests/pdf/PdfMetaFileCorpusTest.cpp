// Every metafile of the shared corpus (written by other programs, generated,
// or corrupted by fuzzing) replays into a page of a PDF that a strict reader
// accepts. One document per file, all checked by one qpdf batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfWrite.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(TABRIX_TESTDATA_DIR) / "emf";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  for (const char* folder : {"real", "generated", "corrupted"}) {
    for (const auto& entry : fs::directory_iterator(root / folder, ec))
      if (entry.path().extension() == ".emf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The page content a metafile file replays into (uncompressed); empty when
// the file holds no metafile.
std::string ReplayedContent(const fs::path& file) {
  const std::string bytes = pdftest::ReadFile(file.string());
  HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  if (!mf) return {};
  TPdfDocument doc;
  doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
  doc.AddPage();
  doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
  DeleteEnhMetaFile(mf);
  return doc.Canvas().Contents()->Writer().ToPDFString();
}

// Width and height of the first rectangle ("re") of `content`.
bool FirstRectangleSize(const std::string& content, double& width, double& height) {
  const std::size_t re = content.find(" re\n");
  if (re == std::string::npos) return false;
  double x = 0, y = 0;
  return std::sscanf(content.c_str() + content.rfind('\n', re) + 1, "%lf %lf %lf %lf", &x, &y, &width, &height) == 4;
}

TEST(PdfMetaFileCorpus, EveryFileReplaysIntoAValidPdf) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no metafile corpus under " << TABRIX_TESTDATA_DIR << "/emf";
  pdftest::TempDir dir;
  std::vector<std::string> written;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = pdftest::ReadFile(file.string());
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    TPdfDocument doc;
    doc.AddPage();
    if (mf) {
      ASSERT_NO_THROW(doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true));
      DeleteEnhMetaFile(mf);
    }
    const std::string out = dir.File(file.parent_path().filename().string() + "_" + file.stem().string() + ".pdf");
    ASSERT_TRUE(doc.SaveToFile(out));
    written.push_back(out);
  }
  if (!pdftest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  // One shell for the whole batch; it names every file qpdf refuses.
  const auto result = pdftest::Run("cd '" + dir.Path() +
                                   "' && for f in *.pdf; do qpdf --check \"$f\" >/dev/null 2>&1 || echo \"BAD $f\"; "
                                   "done; echo done");
  EXPECT_EQ(result.Output, "done\n");
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// The same A4 landscape picture (297 x 210 mm) drawn in every mapping mode:
// its background rectangle comes out 842 x 595 points in each.
TEST(PdfMetaFileCorpus, EveryMappingModeGivesThePictureItsSize) {
  const fs::path dir = fs::path(TABRIX_TESTDATA_DIR) / "emf" / "generated";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no generated metafiles under " << dir;
  for (const char* mode :
       {"text", "lometric", "himetric", "loenglish", "hienglish", "twips", "isotropic", "anisotropic"}) {
    SCOPED_TRACE(mode);
    const std::string content = ReplayedContent(dir / ("test_mm_" + std::string(mode) + "_ref.emf"));
    double w = 0, h = 0;
    ASSERT_TRUE(FirstRectangleSize(content, w, h)) << content;
    EXPECT_NEAR(w, 297 / 25.4 * 72, 1.5);
    EXPECT_NEAR(h, 210 / 25.4 * 72, 1.5);
  }
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Whether a metafile draws a picture: a BITBLT or STRETCHDIBITS record that
// carries both a bitmap header and bits. Only the record sizes and the two
// offsets are read, each within the file.
bool DrawsABitmap(const std::string& bytes) {
  constexpr std::uint32_t kBitBlt = 76, kStretchDIBits = 81;
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const std::uint32_t type = u32(at), size = u32(at + 4);
    if (size < 8 || size > bytes.size() - at) break;
    const std::size_t bmi = type == kBitBlt ? 0x54 : type == kStretchDIBits ? 0x30 : 0;
    if (bmi != 0 && bmi + 12 <= size && u32(at + bmi) != 0 && u32(at + bmi + 8) != 0) return true;
    at += size;
  }
  return false;
}

// What the readers see of the real metafiles that hold pictures, with the
// fonts embedded: every picture is listed as an image, every font is
// embedded as a subset, and qpdf accepts the file. Cyrillic text reads back
// from both embedded and non-embedded fonts.
TEST(PdfMetaFileCorpus, PicturesFontsAndCyrillicOfRealFilesReachTheReaders) {
  const fs::path dir = fs::path(TABRIX_TESTDATA_DIR) / "emf" / "real";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no real metafiles under " << dir;
  if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed (scripts/setup installs them)";
  pdftest::TempDir out;
  const auto replay = [&](const fs::path& file, bool embed) {
    const std::string bytes = pdftest::ReadFile(file.string());
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    EXPECT_TRUE(mf);
    TPdfDocument doc;
    doc.SetGeneratePDF15File(true);
    doc.SetEmbeddedTTF(embed);
    doc.AddPage();
    if (mf) {
      doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, false);
      DeleteEnhMetaFile(mf);
    }
    const std::string path = out.File(file.stem().string() + (embed ? "_embedded.pdf" : ".pdf"));
    EXPECT_TRUE(doc.SaveToFile(path));
    std::string report;
    EXPECT_TRUE(testing::QpdfCheck(path, &report)) << report;
    return path;
  };

  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".emf" || !DrawsABitmap(pdftest::ReadFile(entry.path().string()))) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++pictures;
    const std::string path = replay(entry.path(), true);
    EXPECT_FALSE(testing::PdfImages(path).empty());
    const auto fonts = pdftest::Run("pdffonts '" + path + "'");
    std::istringstream rows(fonts.Output);
    std::string row;
    for (int line = 0; std::getline(rows, row); ++line) {
      if (line >= 2) {
        EXPECT_NE(row.find(" yes yes "), std::string::npos) << row;
      }
    }
  }
  EXPECT_GT(pictures, 0) << "no metafile of the corpus holds a picture";

  const fs::path cyrillic = dir / "test-184.emf";
  if (!fs::exists(cyrillic, ec)) return;
  for (const bool embed : {false, true}) {
    SCOPED_TRACE(embed);
    EXPECT_NE(testing::PdfText(replay(cyrillic, embed)).find("АБВГДЕЖ"), std::string::npos);
  }
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// A chart recorded for a device of 1280 x 800 pixels on 320 x 240 mm (pixels
// taller than wide), with a label turned to 270 degrees: the chart's
// background keeps the size of the metafile's frame (165.1 x 123.83 mm), and
// the label "Valeur propre" reads as two words, not two words a word apart.
TEST(PdfMetaFileCorpus, NonSquarePixelsAndTurnedLabelsKeepTheirProportions) {
  const fs::path file = fs::path(TABRIX_TESTDATA_DIR) / "emf" / "real" / "test-084.emf";
  std::error_code ec;
  if (!fs::exists(file, ec)) GTEST_SKIP() << "no metafile " << file;
  const std::string content = ReplayedContent(file);
  double w = 0, h = 0;
  ASSERT_TRUE(FirstRectangleSize(content, w, h)) << content;
  EXPECT_NEAR(w, 165.1 / 25.4 * 72, 1.5);
  EXPECT_NEAR(h, 123.83 / 25.4 * 72, 1.5);

  // The label is shown with its glyphs placed one by one: no move between
  // two of them, the blank's included, comes to half an em (500
  // thousandths), nor does a word spacing in force to half the font size.
  std::size_t label = std::string::npos;
  std::string letters;
  std::vector<double> moves;
  for (std::size_t at = content.find(" TJ\n"); at != std::string::npos; at = content.find(" TJ\n", at + 1)) {
    const std::size_t start = content.rfind('\n', at) + 1;
    letters.clear();
    moves.clear();
    bool inString = false;
    std::string number;
    for (std::size_t i = start; i < at; ++i) {
      const char ch = content[i];
      if (inString) {
        if (ch == ')')
          inString = false;
        else
          letters += ch;
      } else if (ch == '(') {
        inString = true;
        if (!number.empty()) moves.push_back(-std::stod(number));
        number.clear();
      } else if (ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) {
        number += ch;
      }
    }
    if (letters == "Valeur propre") {
      label = start;
      break;
    }
  }
  ASSERT_NE(label, std::string::npos) << content;
  for (double move : moves) EXPECT_LT(move, 500);
  const std::size_t tw = content.rfind(" Tw\n", label), tf = content.rfind(" Tf\n", label);
  ASSERT_NE(tf, std::string::npos);
  const double wordSpace = tw == std::string::npos ? 0 : std::stod(content.substr(content.rfind('\n', tw) + 1));
  const double size = std::stod(content.substr(content.rfind(' ', tf - 1) + 1));
  EXPECT_LT(wordSpace, size / 2) << "font size " << size;
}

}  // namespace
}  // namespace tabrix
