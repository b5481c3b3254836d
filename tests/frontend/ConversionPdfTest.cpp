#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/ConversionPdf.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

TEST(ConversionPdf, SettingsOfEveryConvertedFile) {
  const TClockOverride clock(EncodeDate(2026, 12, 13) + EncodeTime(15, 4, 5, 0));
  auto pdf = CreateConversionPdf();
  EXPECT_EQ(pdf->Info()->Author(), u"Quorvel");
  EXPECT_DOUBLE_EQ(pdf->Info()->CreationDate(), Now());
  EXPECT_TRUE(pdf->GeneratePDF15File());
  pdf->AddPage();
  TPdfMemoryStream out;
  pdf->SaveToStream(out, Now());
  // The date itself sits compressed in the object stream; readers check it
  // in the integration suite.
  const std::string& bytes = out.Data();
  EXPECT_EQ(bytes.rfind("%PDF-1.5", 0), 0u);
  EXPECT_NE(bytes.find("/XRef"), std::string::npos);
  EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
}

TEST(ConversionPdf, ASaveThatFailsRaisesAndLeavesNoFile) {
  TempFolder dir;
  // The target is a folder: the file cannot be made there.
  const auto target = dir / "out.pdf";
  std::filesystem::create_directory(target);
  auto pdf = CreateConversionPdf();
  pdf->AddPage();
  try {
    SaveConversionPdf(*pdf, Utf8ToUtf16(target.string()));
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(u"out.pdf"), UnicodeString::npos);
  }
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // A document without pages is no PDF: that is a failure too, and an
  // earlier file of that name stays as it was.
  const auto earlier = dir / "earlier.pdf";
  WriteFileBytes(earlier, "earlier");
  auto empty = CreateConversionPdf();
  EXPECT_THROW(SaveConversionPdf(*empty, Utf8ToUtf16(earlier.string())), EFCreateError);
  EXPECT_EQ(ReadFileBytes(earlier), "earlier");
}

TEST(ConversionPdf, ASaveThatWorksWritesTheWholeFile) {
  TempFolder dir;
  const auto target = dir / "Счёт.pdf";
  auto pdf = CreateConversionPdf();
  pdf->AddPage();
  SaveConversionPdf(*pdf, Utf8ToUtf16(target.string()));
  const std::string bytes = ReadFileBytes(target);
  EXPECT_EQ(bytes.rfind("%PDF-1.5", 0), 0u);
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace tabrix
