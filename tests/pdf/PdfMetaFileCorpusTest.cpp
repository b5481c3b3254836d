// Every metafile of the shared corpus (written by other programs, generated,
// or corrupted by fuzzing) replays into a page of a PDF that a strict reader
// accepts. One document per file, all checked by one qpdf batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfWrite.h"
#include "platform/win/EmfMetafile.h"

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
  for (const char* mode : {"text", "lometric", "himetric", "loenglish", "hienglish", "twips", "isotropic",
                           "anisotropic"}) {
    SCOPED_TRACE(mode);
    const std::string bytes = pdftest::ReadFile((dir / ("test_mm_" + std::string(mode) + "_ref.emf")).string());
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_TRUE(mf);
    TPdfDocument doc;
    doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
    doc.AddPage();
    doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
    DeleteEnhMetaFile(mf);
    const std::string content = doc.Canvas().Contents()->Writer().ToPDFString();
    const std::size_t re = content.find(" re\n");
    ASSERT_NE(re, std::string::npos);
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(content.c_str() + content.rfind('\n', re) + 1, "%lf %lf %lf %lf", &x, &y, &w, &h), 4);
    EXPECT_NEAR(w, 297 / 25.4 * 72, 1.5);
    EXPECT_NEAR(h, 210 / 25.4 * 72, 1.5);
  }
}

}  // namespace
}  // namespace tabrix
