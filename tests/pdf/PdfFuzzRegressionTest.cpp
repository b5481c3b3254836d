// Inputs that once made a fuzz target fail, replayed the way that target
// reads them: a metafile replayed onto a PDF page, the document written to
// memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/PdfDocument.h"
#include "pdf/PdfObjects.h"
#include "pdf/PdfStreams.h"
#include "pdf/PdfWrite.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "support/EmfTestBytes.h"
#include "support/RegressionInputs.h"

namespace tabrix {
namespace {

using test::RegressionInputs;
using test::TEmfBytes;

// The PDF of one page with `bytes` replayed on it.
std::string ReplayOnPage(const std::vector<std::uint8_t>& bytes) {
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  EXPECT_TRUE(metafile);
  if (!metafile) return {};
  TPdfDocument doc;
  doc.AddPage();
  doc.Canvas().RenderMetaFile(metafile, 1.0f, 0, 0, tpSetTextJustification, 99, 101, false);
  DeleteEnhMetaFile(metafile);
  TPdfMemoryStream out;
  doc.SaveToStream(out);
  return out.Data();
}

TEST(PdfFuzzRegression, MetafilesReplayOntoAPage) {
  const auto inputs = RegressionInputs("PdfReplay");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for PdfReplay";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    EXPECT_EQ(ReplayOnPage(input.bytes).rfind("%PDF-", 0), 0u);
  }
}

TEST(PdfFuzzRegression, HeaderBoundsSpanningMoreThanAnIntStillReplay) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t left, top, right, bottom;
  };
  const Case cases[] = {{kMin, 0, kMax, 10}, {0, kMin, 10, kMax}, {kMax, kMax, kMin, kMin}, {kMin, kMin, kMax, kMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    TEmfBytes emf;
    emf.Header(40, 30);
    emf.Begin(43).Ints({2, 2, 20, 20}).End();  // Rectangle
    emf.Eof();
    std::vector<std::uint8_t> bytes = emf.Finish();
    emf.Patch(8, static_cast<std::uint32_t>(c.left));
    emf.Patch(12, static_cast<std::uint32_t>(c.top));
    emf.Patch(16, static_cast<std::uint32_t>(c.right));
    emf.Patch(20, static_cast<std::uint32_t>(c.bottom));
    bytes = emf.Bytes();
    EXPECT_EQ(ReplayOnPage(bytes).rfind("%PDF-", 0), 0u);
  }
}

TEST(PdfFuzzRegression, PatternBlitsReachingPastTheIntRangeStayWhereTheyStart) {
  // A pattern fill whose far corner lies beyond the 32-bit range is cut at
  // the range's end; wrapped round, it flipped to cover the page.
  TEmfBytes emf;
  emf.Header(40, 30);
  emf.Begin(39).U32(1).U32(0).U32(0x0000FF).U32(0).End();                             // CREATEBRUSHINDIRECT, solid red
  emf.Begin(37).U32(1).End();                                                         // SELECTOBJECT
  emf.Begin(76).Ints({0, 0, 40, 30, 0x10000000, 0, 0x71000000, 20}).U32(0x00F00021);  // BITBLT, PATCOPY, no source
  emf.Ints({0, 0}).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
  emf.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).End();
  emf.Eof();
  const std::vector<std::uint8_t> bytes = emf.Finish(2);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_TRUE(metafile);
  TPdfDocument doc;
  doc.AddPage();
  doc.Canvas().RenderMetaFile(metafile, 1.0f, 0, 0, tpSetTextJustification, 99, 101, false);
  DeleteEnhMetaFile(metafile);
  const std::string content = doc.Canvas().Contents()->Writer().ToPDFString();
  const std::size_t re = content.find(" re\n");
  ASSERT_NE(re, std::string::npos) << content;
  std::istringstream operands(content.substr(content.rfind('\n', re) + 1));
  double x = 0;
  operands >> x;
  EXPECT_GT(x, 0) << content;
}

}  // namespace
}  // namespace tabrix
