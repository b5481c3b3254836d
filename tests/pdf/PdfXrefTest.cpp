/*
 * Tests the writer of the cross-reference section in three forms: the classic text table with its
 * fixed 20-byte lines, the binary cross-reference stream of a PDF 1.5 file, and a pages tree's
 * kids and count. For the stream, the tests check that the field widths grow with the largest byte
 * offset and with how many dictionaries share the object stream, and that each entry points at its
 * object. ReadXrefStream finds the stream again in a saved file by following the offset after
 * startxref. So the stream tests rely on the file ending exactly in
 * "startxref\n<offset>\n%%EOF\n".
 */
#include <gtest/gtest.h>

#include <regex>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfXref.h"

namespace tabrix {
namespace {

// The raw (inflated) data of the cross-reference stream and its /W.
struct XrefStream {
  // Text from the startxref offset up to the stream keyword, so it holds the object header as well
  // as the dictionary.
  std::string dictionary;
  // The stream's bytes, inflated only when the dictionary names /FlateDecode.
  std::string data;
  // Stays 0 when the file's last lines do not match, and the other fields then stay empty.
  std::int64_t startxref = 0;
};

XrefStream ReadXrefStream(const std::string& file) {
  XrefStream x;
  std::smatch m;
  // The $ anchor makes only the file's final lines count; with no match the empty struct goes back
  // and the caller's checks fail on it.
  if (!std::regex_search(file, m, std::regex("startxref\n(\\d+)\n%%EOF\n$"))) return x;
  x.startxref = std::stoll(m[1].str());
  const std::string tail = file.substr(static_cast<std::size_t>(x.startxref));
  const std::size_t dictEnd = tail.find("\nstream\n");
  x.dictionary = tail.substr(0, dictEnd);
  std::smatch len;
  std::regex_search(x.dictionary, len, std::regex("/Length (\\d+)"));
  // dictEnd + 8 steps over "\nstream\n", which is 8 characters, and /Length gives how many body
  // bytes to take.
  std::string body = tail.substr(dictEnd + 8, std::stoul(len[1].str()));
  x.data = x.dictionary.find("/FlateDecode") != std::string::npos ? pdftest::Inflate(body) : body;
  return x;
}

// Seven objects plus the free entry 0 give the subsection "0 8". Each entry is 20 bytes (10-digit
// offset, space, 5-digit generation, space, type letter, space, newline). After the 9-byte header,
// entry k starts at 9 + 20k.
TEST(CrossReference, ClassicTableLines) {
  TPdfXref xref;
  for (int i = 0; i < 7; ++i) xref.Add(std::make_unique<TPdfNull>());
  xref.GetItem(3)->SetByteOffset(1234567);
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  xref.WriteTo(w);
  const std::string table = w.ToPDFString();
  ASSERT_EQ(table.size(), std::string("xref\n0 8\n").size() + 8 * 20);
  // The first 29 bytes are the 9-byte header plus entry 0, which is free with generation 65535.
  EXPECT_EQ(table.substr(0, 29), "xref\n0 8\n0000000000 65535 f \n");
  EXPECT_EQ(table.substr(9 + 3 * 20, 20), "0001234567 00000 n \n");
  EXPECT_EQ(table.substr(9 + 1 * 20, 20), "0000000000 00000 n \n");  // not written: offset below 0
}

TEST(CrossReference, StreamFieldWidthsFollowOffsetsAndObjectCount) {
  pdftest::FixedClock clock;
  struct Case {
    std::size_t padding;  // content bytes before the tail (uncompressed)
    int extraDictionaries;
    const char* widths;
  };
  // A padding of 60000 bytes pushes later offsets past 65535, the largest two-byte value, so the
  // middle field grows to 3 bytes. The 250 and 251 cases bracket the count at which the last field
  // needs a second byte.
  const Case cases[] = {
      {0, 0, "/W[1 2 1]"},
      {60000, 0, "/W[1 3 1]"},
      {0, 251, "/W[1 2 2]"},  // 4 skeleton dictionaries + 251 = 255 in the object stream
      {0, 250, "/W[1 2 1]"},
  };
  for (const Case& c : cases) {
    TPdfDocument doc;
    doc.SetGeneratePDF15File(true);
    // With no compression the padding reaches the file as is, moving every later offset by exactly
    // its length.
    doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
    doc.AddPage();
    doc.Canvas().Contents()->Writer().Add(std::string(c.padding, '%'));
    for (int i = 0; i < c.extraDictionaries; ++i) doc.Xref()->Add(std::make_unique<TPdfDictionary>(doc.Xref()));
    const std::string file = pdftest::SaveToString(doc);
    const XrefStream x = ReadXrefStream(file);
    EXPECT_NE(x.dictionary.find(c.widths), std::string::npos) << c.padding << " " << x.dictionary;
    // Entry 0: type 0, offset 0, all bits of the last field set.
    const std::size_t w2 = c.padding >= 60000 ? 3 : 2, w3 = c.extraDictionaries > 250 ? 2 : 1;
    // With w2 = 2 and w3 = 1, the first four bytes must be 00 00 00 FF.
    EXPECT_EQ(x.data.substr(0, 1 + w2 + w3), std::string(1 + w2, '\0') + std::string(w3, '\xFF'));
    // The data must hold a whole number of entries of 1 + w2 + w3 bytes.
    EXPECT_EQ(x.data.size() % (1 + w2 + w3), 0u);
  }
}

TEST(CrossReference, StreamEntriesPointAtTheirObjects) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  doc.SetGeneratePDF15File(true);
  doc.AddPage();
  doc.Canvas().Contents()->Writer().Add("0 0 m 1 1 l S\n");
  const std::string file = pdftest::SaveToString(doc);
  const XrefStream x = ReadXrefStream(file);
  // Trailer entries ride in the stream's dictionary, after its own.
  EXPECT_EQ(x.dictionary.substr(x.dictionary.find("/Size")), "/Size 8/Root 1 0 R/Info 2 0 R/Type/XRef/W[1 2 1]>>");
  // Without /Index, the entries run from object 0 up to /Size - 1 with no gaps.
  EXPECT_EQ(x.dictionary.find("/Index"), std::string::npos);
  // Eight entries of 1 + 2 + 1 bytes each.
  ASSERT_EQ(x.data.size(), 8u * 4);
  auto entry = [&](int i) {
    const auto* p = reinterpret_cast<const unsigned char*>(x.data.data()) + i * 4;
    // The middle field is read big-endian from two bytes, so bytes 01 2C give 300.
    return std::array<unsigned, 3>{p[0], (unsigned{p[1]} << 8u) | p[2], p[3]};
  };
  // 1 catalog, 2 info, 3 tree, 4 page in the object stream (7) at 0..3.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(entry(i), (std::array<unsigned, 3>{2, 7, static_cast<unsigned>(i - 1)}));
  // Objects 5 to 7 are type 1 entries, written directly in the file, so their middle field is the
  // byte offset where "i 0 obj" begins.
  for (int i : {5, 6, 7}) {
    EXPECT_EQ(entry(i)[0], 1u);
    // The 6 extra characters are " 0 obj".
    EXPECT_EQ(file.substr(entry(i)[1], std::to_string(i).size() + 6), std::to_string(i) + " 0 obj") << i;
  }
  // Object 6 is the cross-reference stream itself, so its own entry must equal the startxref
  // offset.
  EXPECT_EQ(entry(6)[1], x.startxref);
}

TEST(CrossReference, PagesKidsAndCount) {
  TPdfXref xref;
  auto* tree = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  tree->AddItem("Type", "Pages");
  auto* a = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  auto* b = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  AddPagesKid(tree, a);
  AddPagesKid(tree, b);
  // After two kids Count reads 2, and Kids keeps them in the order added, with index 1 holding the
  // second.
  EXPECT_EQ(tree->PdfNumberByName("Count")->Value(), 2);
  EXPECT_EQ(tree->PdfArrayByName("Kids")->GetItems(1), b);
}

}  // namespace
}  // namespace tabrix
