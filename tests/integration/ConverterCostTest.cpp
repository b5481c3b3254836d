// Small documents that once cost the converter minutes of processor time:
// cells nested a thousand deep, and formulas that each read the one before
// them twice. Each run gets a processor-time limit far above what the
// conversion takes now and far below what it took (the system ends a run
// past it), and its PDF must show what the document holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "integration/ConverterCopy.h"
#include "support/CostDocuments.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

using testing::Converter;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Runs the converter on `name` (written from `bytes` into its folder) with
// at most `seconds` of processor time; answers the PDF's text.
std::string ConvertWithin(const Converter& zvk2pdf, const std::string& name, const std::string& bytes, int seconds) {
  const auto input = zvk2pdf / (name + ".zvk");
  WriteFileBytes(input, bytes);
  const testing::ProcessOutcome o =
      testing::RunProcess({"/bin/sh", "-c", "ulimit -t " + std::to_string(seconds) + " && exec \"$0\" \"$@\"",
                           zvk2pdf.Exe().string(), input.string()},
                          zvk2pdf.Folder(), Converter::Environment());
  EXPECT_EQ(o.ExitCode, 0) << "ended by its processor-time limit or failed: " << o.Err;
  // Converted without a failure: no log beside the converter.
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", name + ".zvk", name + ".pdf"}));
  return testing::PdfText(zvk2pdf / (name + ".pdf"));
}

int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

// 20 chains of 999 cells, each the only child of the one above (839 KB):
// 27 s of processor time when every cell's rectangle was worked out from
// the root's at each reading.
TEST(ConverterCost, DeeplyNestedCellsConvertInSeconds) {
  Converter zvk2pdf;
  const std::string text = ConvertWithin(zvk2pdf, "deep", test::NestedChainsDocument(20, 999), 12);
  // Each deepest cell, 30 pixels wide, shows "deep k" wrapped after "dee".
  EXPECT_EQ(Occurrences(text, "dee"), 20) << text;
  EXPECT_NE(text.find("p 19"), std::string::npos) << text;
}

// A30 = A29+A29 ... A1 = A0+A0 and 400 cells reading A30 (21 KB): 104 s of
// processor time when every read worked its value out anew, and A20 on
// showed the message of an evaluation past its step limit.
TEST(ConverterCost, DoublingFormulasConvertInSecondsWithTheirValues) {
  Converter zvk2pdf;
  const std::string text = ConvertWithin(zvk2pdf, "doubling", test::DoublingFormulasDocument(30, 400), 12);
  // 2^30, in A30 and in every reader.
  EXPECT_EQ(Occurrences(text, "1073741824"), 401) << text.substr(0, 2000);
  EXPECT_EQ(Occurrences(text, "524288"), 1);  // A19
}

// 5,000 records whose Share each reads the total over all records, and a
// summary row totalling the Share column (62 KB): the report spent the
// steps of a whole document from about 2,300 records on, and every value
// after that showed the message.
TEST(ConverterCost, AShareOfTotalReportConvertsWithEveryValue) {
  Converter zvk2pdf;
  const std::string text = ConvertWithin(zvk2pdf, "share", test::ShareOfTotalDocument(5000, true), 20);
  EXPECT_EQ(text.find("Слишком"), std::string::npos);
  EXPECT_EQ(Occurrences(text, std::to_string(test::ShareOfTotalSum(5000))), 1);
  // The share of the last record, 4999: Qty 2 x Price 8, nine decimals
  // without trailing zeros.
  char share[32];
  std::snprintf(share, sizeof share, "%.9f", 1600.0 / static_cast<double>(test::ShareOfTotalSum(5000)));
  std::string expected = share;
  expected[expected.find('.')] = ',';
  while (expected.back() == '0') expected.pop_back();
  EXPECT_GE(Occurrences(text, expected), 1) << expected;
}

}  // namespace
}  // namespace tabrix
