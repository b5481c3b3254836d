// The converter's output as the system's PDF readers see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frontend/ConversionPage.h"
#include "frontend/ConversionPdf.h"
#include "integration/ConverterCopy.h"
#include "pdf/PdfDocument.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/system/Clock.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::Converter;
using testing::PdfInfoResult;
using testing::ProcessOutcome;
using testing::ReadFileBytes;
using testing::RgbPicture;
using testing::TempFolder;
using testing::WriteFileBytes;

// The conversions' PDF settings and page sizes, written by the project's
// writer and read back by qpdf and poppler: what every converted file must
// show them.
TEST(ConverterOutput, ReadersSeeTheConversionSettingsAndPageSizes) {
  if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed (scripts/setup)";
  TempFolder dir;
  const auto file = dir / "settings.pdf";
  {
    const TClockOverride clock(EncodeDate(2026, 12, 13) + EncodeTime(15, 4, 5, 0));
    auto pdf = CreateConversionPdf();
    const TRect body(0, 0, 760, 1090);
    const TPageSize vector = PrintAreaPageSize(body, kVectorPageFactors);
    pdf->SetDefaultPageWidth(static_cast<unsigned>(vector.Width));
    pdf->SetDefaultPageHeight(static_cast<unsigned>(vector.Height));
    pdf->AddPage();
    // A blue block 100 points from the left and bottom edges.
    pdf->Canvas().Contents()->Writer().Add("0 0 1 rg 100 100 200 150 re f\n");
    const TPageSize raster = PrintAreaPageSize(body, kRasterPageFactors);
    pdf->SetDefaultPageWidth(static_cast<unsigned>(raster.Width));
    pdf->SetDefaultPageHeight(static_cast<unsigned>(raster.Height));
    pdf->AddPage();
    SaveConversionPdf(*pdf, Utf8ToUtf16(file.string()));
  }

  std::string report;
  EXPECT_TRUE(testing::QpdfCheck(file, &report)) << report;
  const PdfInfoResult info = testing::PdfInfo(file);
  ASSERT_TRUE(info.Ok);
  EXPECT_EQ(info.Version, "1.5");
  EXPECT_EQ(info.Author, "Quorvel");
  EXPECT_EQ(info.CreationDate.substr(0, 19), "2026-12-13T15:04:05") << info.CreationDate;
  EXPECT_EQ(info.Pages, 2);
  ASSERT_EQ(info.PageSizes.size(), 2u);
  EXPECT_DOUBLE_EQ(info.PageSizes[0].Width, 593);
  EXPECT_DOUBLE_EQ(info.PageSizes[0].Height, 861);
  EXPECT_DOUBLE_EQ(info.PageSizes[1].Width, 787);
  EXPECT_DOUBLE_EQ(info.PageSizes[1].Height, 1173);

  // Cross-reference stream and object stream in the file itself.
  const std::string bytes = ReadFileBytes(file);
  EXPECT_NE(bytes.find("/XRef"), std::string::npos);
  EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
  EXPECT_TRUE(testing::PdfImages(file).empty());

  const RgbPicture page = testing::RenderPage(file, 1);
  ASSERT_EQ(page.Width, 593);
  ASSERT_EQ(page.Height, 861);
  const auto inside = page.At(200, 861 - 175);
  EXPECT_LT(inside.R, 40);
  EXPECT_LT(inside.G, 40);
  EXPECT_GT(inside.B, 215);
  EXPECT_EQ(page.CountInked(0, 0, 593, 861 - 260), 0);
  EXPECT_EQ(page.CountInked(300, 0, 593, 861), 0);
  EXPECT_EQ(testing::RenderPage(file, 2).CountInked(0, 0, 787, 1173), 0);
}

// Without an existing document to read (no word, a missing file, a folder
// with the document's name) the run does nothing: no output, no log.
TEST(ConverterOutput, WithoutAnExistingInputItDoesNothing) {
  Converter zvk2pdf;
  std::filesystem::create_directory(zvk2pdf / "folder.zvk");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {(zvk2pdf / "missing.zvk").string()},
      {(zvk2pdf / "missing.zvk").string(), "xml", "last"},
      {(zvk2pdf / "folder.zvk").string()},
      {(zvk2pdf / "folder.zvk").string(), "bmp"},
  };
  for (const auto& args : cases) {
    const ProcessOutcome o = zvk2pdf.Run(args);
    EXPECT_EQ(o.ExitCode, 0) << args.size();
    EXPECT_EQ(o.Out + o.Err, "") << args.size();
  }
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "folder.zvk"}));
}

// A run that fails leaves exactly one log entry and no PDF, whichever mode
// it ran in (the mode's word in any case), also when the failure comes while
// the file is written (here the output name is taken by a folder). Each
// entry is its date line and the failure, closed by an empty line.
TEST(ConverterOutput, AFailedRunLeavesOneLogEntryAndNoPdf) {
  Converter zvk2pdf;
  const auto input = zvk2pdf / "taken.zvk";
  WriteFileBytes(input, std::string("\x01\x02 not a document", 18));
  std::filesystem::create_directory(zvk2pdf / "taken.pdf");
  const std::string date = R"(\d{2}\.\d{2}\.\d{4}( \d{1,2}:\d{2}:\d{2})?\r\n)";
  const std::string entry = R"(EFCreateError: Cannot create file ".*/taken\.pdf"\r\n\r\n)";
  std::string entries;
  for (const char* mode : {"", "bmp", "BMP", "xml", "Xml"}) {
    std::vector<std::string> args = {input.string()};
    if (*mode) args.push_back(mode);
    const ProcessOutcome o = zvk2pdf.Run(args);
    EXPECT_EQ(o.ExitCode, 0) << mode;
    EXPECT_EQ(o.Out + o.Err, "") << mode;
    entries += date + entry;
    const std::string log = ReadFileBytes(zvk2pdf.Log());
    EXPECT_TRUE(std::regex_match(log, std::regex(entries))) << mode << ": " << log;
  }
  EXPECT_TRUE(std::filesystem::is_directory(zvk2pdf / "taken.pdf"));
  EXPECT_TRUE(std::filesystem::is_empty(zvk2pdf / "taken.pdf"));
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "zvk2pdf.log", "taken.zvk", "taken.pdf"}));
}

// The log is written in the system's code page: a name it cannot hold
// shows question marks.
TEST(ConverterOutput, TheLogFollowsTheSystemCodePage) {
  struct Case {
    const char* codePage;
    std::string name;  // the output's name as the log shows it
  };
  const Case cases[] = {{"1251", "\xEE\xF2\xF7\xB8\xF2.pdf"}, {"1252", "?????.pdf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    Converter zvk2pdf;
    const auto input = zvk2pdf / "отчёт.zvk";
    WriteFileBytes(input, "x");
    std::filesystem::create_directory(zvk2pdf / "отчёт.pdf");
    std::vector<std::string> env = Converter::Environment();
    env.push_back(std::string("TABRIX_CODEPAGE=") + c.codePage);
    ASSERT_EQ(zvk2pdf.RunWith({}, {input.string()}, env).ExitCode, 0);
    const std::string log = ReadFileBytes(zvk2pdf.Log());
    EXPECT_NE(log.find("\r\nEFCreateError: Cannot create file \""), std::string::npos) << log;
    EXPECT_NE(log.find("/" + c.name + "\"\r\n\r\n"), std::string::npos) << log;
  }
}

// The language of the environment changes nothing: the same files appear
// and the log says the same after its date line.
TEST(ConverterOutput, TheOutcomeDoesNotDependOnTheLanguage) {
  struct Result {
    std::set<std::string> files;
    std::string logBody;
    bool pdf = false;
  };
  const auto runIn = [](const std::string& lang) {
    Converter zvk2pdf;
    WriteFileBytes(zvk2pdf / "doc.zvk", std::string("damaged", 7));
    EXPECT_EQ(zvk2pdf.Run({(zvk2pdf / "doc.zvk").string()}, lang).ExitCode, 0);
    Result r;
    r.files = zvk2pdf.Files();
    const std::string log = ReadFileBytes(zvk2pdf.Log());
    const auto firstLine = log.find("\r\n");
    r.logBody = firstLine == std::string::npos ? std::string() : log.substr(firstLine + 2);
    r.pdf = std::filesystem::exists(zvk2pdf / "doc.pdf");
    if (r.pdf && testing::HavePdfTools()) r.logBody += testing::PdfText(zvk2pdf / "doc.pdf");
    return r;
  };
  const Result c = runIn("C");
  const Result ru = runIn("ru_RU.UTF-8");
  EXPECT_EQ(c.files, ru.files);
  EXPECT_EQ(c.logBody, ru.logBody);
  EXPECT_EQ(c.pdf, ru.pdf);
}

}  // namespace
}  // namespace tabrix
