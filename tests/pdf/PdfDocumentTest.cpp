/*
 * Tests for saving a TPdfDocument, mostly through SaveToFile and checked from outside with qpdf,
 * pdfinfo and pdftoppm. The PdfFiles fixture skips when those tools are missing, holds a fixed
 * clock and a temporary folder, and SaveChecked saves a document and requires a clean qpdf check.
 * The tests compare exact bytes of the classic PDF 1.3 layout and the PDF 1.5 object and
 * cross-reference streams, and check that two saves give the same bytes. Other tests cover failed
 * saves leaving no file, a document being written only once, calls made out of order, early page
 * flushes and the XObject registry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <regex>
#include <stdexcept>
#include <utility>

#include "PdfTestSupport.h"
#include "pdf/PdfDate.h"
#include "pdf/PdfDocument.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Fixture for the tests that read saved files with the external tools; the clock and the folder
// live as long as the test.
class PdfFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rendering tests check for pdftoppm separately, so only qpdf and pdfinfo are required here.
    if (!pdftest::HaveTool("qpdf") || !pdftest::HaveTool("pdfinfo"))
      GTEST_SKIP() << "qpdf and poppler-utils are needed (scripts/setup installs them)";
  }
  // Saves and checks the file with qpdf; returns its path.
  std::string SaveChecked(TPdfDocument& doc, const std::string& name) {
    const std::string path = FDir.File(name);
    EXPECT_TRUE(doc.SaveToFile(path));
    // The path is put in single quotes for the shell, so the folder's path must not contain a
    // single quote.
    const auto check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    // The save counts as clean only with both the zero exit code and qpdf's no-errors report.
    EXPECT_NE(check.Output.find("No syntax or stream encoding errors"), std::string::npos) << check.Output;
    return path;
  }
  // The dates the tests below expect, such as 2019-03-05T14:07:09Z, come from this fixed clock.
  pdftest::FixedClock FClock;
  pdftest::TempDir FDir;
};

// Writes content operators straight into the page's stream: a blue fill and a 200 x 150 point
// rectangle at (100, 100), so the box covers 100..300 x 100..250 points, the area the render
// checks sample.
void DrawBox(TPdfDocument& doc) { doc.Canvas().Contents()->Writer().Add("0 0 1 rg\n100 100 200 150 re\nf\n"); }

TEST_F(PdfFiles, ClassicTableForPdf13) {
  TPdfDocument doc;
  doc.AddPage();
  DrawBox(doc);
  const std::string path = SaveChecked(doc, "a.pdf");
  const std::string bytes = pdftest::ReadFile(path);
  // The classic file starts with the 9-byte header line and no binary comment line.
  EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.3\n");
  // free entry, catalog, information, page tree, page, contents
  EXPECT_NE(bytes.find("xref\n0 6\n0000000000 65535 f \n"), std::string::npos);
  // Size 6 is the five objects plus the free entry 0.
  EXPECT_NE(bytes.find("trailer\n<</Size 6/Root 1 0 R/Info 2 0 R>>\nstartxref\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
  // Every table line points at its object.
  const std::size_t table = bytes.rfind("xref\n0 6\n") + 9;
  for (int i = 1; i < 6; ++i) {
    const long offset = std::stol(bytes.substr(table + 20 * i, 10));
    // Reads the digits of i plus " 0 obj", so entry 2 must land on "2 0 obj".
    EXPECT_EQ(bytes.substr(offset, std::to_string(i).size() + 6), std::to_string(i) + " 0 obj") << i;
  }
  if (pdftest::HaveTool("pdftoppm")) {
    // The blue box (100..300 x 100..250 points) at 72 dpi, rows from the top.
    const pdftest::Rgb inside = pdftest::RenderedPixel(path, 72, 200, 842 - 175);
    EXPECT_EQ(std::tuple(inside.R, inside.G, inside.B), std::tuple(0, 0, 255));
    // Point (50, 50) lies to the left of the box, so it must stay white.
    const pdftest::Rgb outside = pdftest::RenderedPixel(path, 72, 50, 50);
    EXPECT_EQ(std::tuple(outside.R, outside.G, outside.B), std::tuple(255, 255, 255));
  }
  const auto info = pdftest::Run("pdfinfo '" + path + "'");
  EXPECT_EQ(pdftest::Field(info.Output, "PDF version"), "1.3") << info.Output;
  // Nothing in this test sets the producer; this is the document's own.
  EXPECT_EQ(pdftest::Field(info.Output, "Producer"), "Tabrix PDF engine 1.0");
  EXPECT_EQ(pdftest::Field(info.Output, "Page size"), "595 x 842 pts (A4)");
  // Dictionaries keep their order of first insertion.
  EXPECT_NE(bytes.find("1 0 obj\n<</Type/Catalog/PageLayout/SinglePage/Pages 3 0 R>>\nendobj\n"), std::string::npos);
  EXPECT_NE(bytes.find("4 0 obj\n<</MediaBox[0 0 595 842]/Type/Page/Parent 3 0 R/Resources<</Font<<>>"
                       "/XObject<<>>/ProcSet[/PDF/Text/ImageC]>>/Contents 5 0 R>>\nendobj\n"),
            std::string::npos);
}

TEST_F(PdfFiles, ObjectStreamAndCrossReferenceStreamForPdf15) {
  TPdfDocument doc;
  doc.SetGeneratePDF15File(true);
  doc.Info()->SetAuthor(U("Quorvel"));
  doc.Info()->SetCreationDate(PdfNow());
  for (int i = 0; i < 3; ++i) {
    doc.AddPage();
    DrawBox(doc);
  }
  const std::string path = SaveChecked(doc, "b.pdf");
  const std::string bytes = pdftest::ReadFile(path);
  // PDF 1.5 output adds the binary comment line after the header, making 15 bytes.
  EXPECT_EQ(bytes.substr(0, 15), "%PDF-1.5\n%\xF1\xF2\xF3\xF4\n");
  const auto xref = pdftest::Run("qpdf --show-xref '" + path + "'");
  // catalog, info, page tree and pages in the object stream (the last but
  // one object), content streams and the two streams as plain entries.
  // Objects: 1 catalog, 2 info, 3 pages, 4/5 6/7 8/9 page+contents, 10 xref stream, 11 object stream.
  for (int n : {1, 2, 3, 4, 6, 8})
    EXPECT_NE(xref.Output.find(std::to_string(n) + "/0: compressed; stream = 11"), std::string::npos) << n << "\n"
                                                                                                      << xref.Output;
  // Streams cannot go inside an object stream, so the content streams, the cross-reference stream
  // and the object stream itself have plain offsets.
  for (int n : {5, 7, 9, 10, 11})
    EXPECT_NE(xref.Output.find(std::to_string(n) + "/0: uncompressed; offset = "), std::string::npos) << n << "\n"
                                                                                                      << xref.Output;
  // The cross-reference stream's own entry equals startxref.
  std::smatch m;
  // The regex is anchored at the end of the file, so it reads the final startxref value.
  ASSERT_TRUE(std::regex_search(bytes, m, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
  EXPECT_NE(xref.Output.find("10/0: uncompressed; offset = " + m[1].str()), std::string::npos);
  // That offset lands exactly on object 10's header, which confirms that the trailer names the
  // cross-reference stream.
  EXPECT_EQ(bytes.substr(std::stoul(m[1].str()), 9), "10 0 obj\n");
  const auto info = pdftest::Run("pdfinfo -isodates '" + path + "'");
  EXPECT_EQ(pdftest::Field(info.Output, "PDF version"), "1.5") << info.Output;
  EXPECT_EQ(pdftest::Field(info.Output, "Author"), "Quorvel");
  EXPECT_EQ(pdftest::Field(info.Output, "CreationDate"), "2019-03-05T14:07:09Z") << info.Output;
  EXPECT_EQ(pdftest::Field(info.Output, "ModDate"), "2019-03-05T14:07:09Z");
  EXPECT_EQ(pdftest::Field(info.Output, "Pages"), "3");
  const auto trailer = pdftest::Run("qpdf --show-object=trailer '" + path + "'");
  // Field widths of 1, 2 and 1 bytes (type, offset or stream number, generation or index) are
  // enough for a file this small.
  EXPECT_NE(trailer.Output.find("/W [ 1 2 1 ]"), std::string::npos) << trailer.Output;
  // Without PDF/A the trailer carries no /ID; compare the PDF/A test, which requires one.
  EXPECT_EQ(trailer.Output.find("/ID"), std::string::npos);
  if (pdftest::HaveTool("pdftoppm")) {
    const pdftest::Rgb inside = pdftest::RenderedPixel(path, 72, 200, 842 - 175);
    EXPECT_EQ(std::tuple(inside.R, inside.G, inside.B), std::tuple(0, 0, 255));
  }
}

// The two documents are built apart, so equal bytes show that nothing varying reaches the file;
// the fixture's fixed clock makes the dates the same.
TEST_F(PdfFiles, TwoSavesOfTheSameDocumentAreIdentical) {
  auto make = [] {
    TPdfDocument doc;
    doc.SetGeneratePDF15File(true);
    doc.AddPage();
    doc.Canvas().Contents()->Writer().Add(std::string(300, ' ') + "0 0 m 10 10 l S\n");
    return pdftest::SaveToString(doc);
  };
  EXPECT_EQ(make(), make());
}

TEST_F(PdfFiles, ObjectStreamHoldsTheDictionariesVerbatim) {
  TPdfDocument doc;
  doc.SetGeneratePDF15File(true);
  doc.Info()->SetAuthor(U("Quorvel"));
  doc.Info()->SetCreationDate(PdfNow());  // set again: moves behind /Author
  doc.AddPage();
  const std::string bytes = pdftest::SaveToString(doc);
  // The object stream is object 7: catalog 1, info 2, tree 3, page 4, contents 5, xref 6.
  const std::size_t at = bytes.find("7 0 obj\n");
  ASSERT_NE(at, std::string::npos);
  std::smatch m;
  const std::string tail = bytes.substr(at);
  // N 4 counts the catalog, info, page tree and page in the stream; First is where the first
  // object's body begins, after the pairs of numbers and offsets.
  ASSERT_TRUE(std::regex_search(
      tail, m, std::regex("^7 0 obj\n<</Length (\\d+)/Type/ObjStm/N 4/First (\\d+)/Filter/FlateDecode>>\nstream\n")));
  // Length bytes after the dictionary and "stream\n" are the compressed body.
  const std::string body = pdftest::Inflate(tail.substr(m.length(0), std::stoul(m[1].str())));
  const std::size_t first = std::stoul(m[2].str());
  // The first pair of numbers names object 1, the catalog.
  EXPECT_EQ(body.substr(0, first).substr(0, 4), "1 0 ");
  // The catalog's dictionary starts exactly at First, with the same key order as in the classic
  // layout.
  EXPECT_EQ(body.substr(first, 42), "<</Type/Catalog/PageLayout/SinglePage/Page");
  EXPECT_NE(body.find("<</Producer(Tabrix PDF engine 1.0)/Author(Quorvel)/CreationDate(D:20190305140709)"
                      "/ModDate(D:20190305140709)>>"),
            std::string::npos)
      << body;
}

TEST_F(PdfFiles, SaveToFileKeepsAnEarlierFileWhenSavingFails) {
  const std::string path = FDir.File("keep.pdf");
  {
    TPdfDocument doc;
    doc.AddPage();
    ASSERT_TRUE(doc.SaveToFile(path));
  }
  const std::string before = pdftest::ReadFile(path);
  TPdfDocument empty;  // no page: saving fails
  // A failed save over an existing file leaves it unchanged, byte for byte.
  EXPECT_FALSE(empty.SaveToFile(path));
  EXPECT_EQ(pdftest::ReadFile(path), before);
  const std::string fresh = FDir.File("fresh.pdf");
  EXPECT_FALSE(empty.SaveToFile(fresh));
  EXPECT_FALSE(std::filesystem::exists(fresh));
  // Nothing else was left in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(FDir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // A folder that does not exist also gives false rather than an exception.
  EXPECT_FALSE(empty.SaveToFile(FDir.File("no/such/folder.pdf")));
}

// A document whose save raises `failure` half way through the file.
class TFailingSaveDocument : public TPdfDocument {
 public:
  // The page is added here so that the save fails because of FFailure and not because the document
  // has no page.
  explicit TFailingSaveDocument(std::function<void()> failure) : FFailure(std::move(failure)) { AddPage(); }
  void SaveToStream(TPdfOutStream& stream, TPdfDateTime forceModDate) override {
    // Something reaches the output before the failure, so the cases also check that partly written
    // output is removed.
    stream.Write("%PDF-1.4\n", 9);
    FFailure();
  }

 private:
  std::function<void()> FFailure;
};

// What the writer and the file raise is the answer False; no memory left or
// a fault of the program goes on to the caller. Neither leaves a file.
TEST(PdfDocument, SaveToFileAnswersFalseOnlyForPlatformFailures) {
  struct Case {
    const char* Name;
    std::function<void()> Failure;
    // True when the exception is expected to reach the caller instead of turning into a false
    // result.
    bool GoesOn;
  };
  const Case cases[] = {
      {"write error", [] { throw EWriteError("Stream write error"); }, false},
      {"writer", [] { throw EPdfInvalidOperation("GetPage"); }, false},
      {"no memory", [] { throw std::bad_alloc(); }, true},
      {"fault", [] { throw std::logic_error("broken"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pdftest::TempDir dir;
    TFailingSaveDocument doc(c.Failure);
    bool wentOn = false;
    try {
      // When the exception reaches the caller, the check is skipped and control goes to the catch
      // below.
      EXPECT_FALSE(doc.SaveToFile(dir.File("out.pdf")));
    } catch (const std::exception&) {
      wentOn = true;
    }
    EXPECT_EQ(wentOn, c.GoesOn);
    // In every case, whether it returned false or threw, the folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

// The objects of a written document keep the offsets of that file: a second
// file from them would point its cross-reference at nothing. It is refused,
// and a new skeleton can be written again.
TEST_F(PdfFiles, ADocumentIsWrittenOnce) {
  TPdfDocument doc;
  doc.AddPage();
  const std::string first = SaveChecked(doc, "first.pdf");
  const std::string before = pdftest::ReadFile(first);
  // A second save to the same path is refused and leaves the first file as it was.
  EXPECT_FALSE(doc.SaveToFile(first));
  EXPECT_EQ(pdftest::ReadFile(first), before);
  EXPECT_FALSE(doc.SaveToFile(FDir.File("second.pdf")));
  EXPECT_FALSE(std::filesystem::exists(FDir.File("second.pdf")));
  TPdfMemoryStream m;
  try {
    doc.SaveToStream(m);
    ADD_FAILURE() << "a second save was accepted";
  } catch (const EPdfInvalidOperation& e) {
    // The message shows that SaveToStream also goes through SaveToStreamDirectBegin, which refuses
    // a document already written.
    EXPECT_STREQ(e.what(), "SaveToStreamDirectBegin called twice");
  }
  doc.SetPDFA1(false);  // a new skeleton
  doc.AddPage();
  SaveChecked(doc, "renewed.pdf");
}

TEST_F(PdfFiles, NonAsciiInformationTextsReadBackExactly) {
  TPdfDocument doc;
  doc.Info()->SetAuthor(U("Иван Петров"));
  doc.Info()->SetTitle(U("Price — 10 € • “quoted”"));
  doc.Info()->SetSubject(U("café"));
  doc.AddPage();
  const std::string path = SaveChecked(doc, "texts.pdf");
  const auto info = pdftest::Run("pdfinfo '" + path + "'");
  EXPECT_EQ(pdftest::Field(info.Output, "Author"), "Иван Петров") << info.Output;
  // Characters outside Latin-1, such as the dash, euro sign, bullet and curly quotes, must read
  // back unchanged.
  EXPECT_EQ(pdftest::Field(info.Output, "Title"), "Price — 10 € • “quoted”") << info.Output;
  EXPECT_EQ(pdftest::Field(info.Output, "Subject"), "café") << info.Output;
}

TEST_F(PdfFiles, PageSizesAndLandscape) {
  TPdfDocument doc;
  doc.SetDefaultPaperSize(TPDFPaperSize::psLetter);
  doc.AddPage();
  // Setting a width makes the paper user-defined and keeps letter's height of 792.
  doc.SetDefaultPageWidth(700);
  doc.AddPage()->SetPageLandscape(false);  // 700 x 792 is portrait already
  doc.SetDefaultPaperSize(TPDFPaperSize::psA4);
  // Landscape on A4 swaps the sides to 842 x 595.
  doc.AddPage()->SetPageLandscape(true);
  const std::string path = SaveChecked(doc, "sizes.pdf");
  const auto info = pdftest::Run("pdfinfo -f 1 -l 3 '" + path + "'");
  // The field labels keep pdfinfo's padding of the page number.
  EXPECT_EQ(pdftest::Field(info.Output, "Page    1 size"), "612 x 792 pts (letter)") << info.Output;
  EXPECT_EQ(pdftest::Field(info.Output, "Page    2 size"), "700 x 792 pts");
  EXPECT_EQ(pdftest::Field(info.Output, "Page    3 size"), "842 x 595 pts (A4)");
}

TEST_F(PdfFiles, PdfA1AddsOutputIntentMetadataAndIdentifier) {
  // The third constructor argument is true, and the checks below expect PDF/A-1 output: a 1.4
  // header, an /ID, an output intent and XMP metadata.
  TPdfDocument doc(false, 0, true);
  doc.Info()->SetAuthor(U("Quorvel"));
  doc.Info()->SetTitle(U("Smith & Sons <draft>"));
  doc.AddPage();
  const std::string path = SaveChecked(doc, "pdfa.pdf");
  const std::string bytes = pdftest::ReadFile(path);
  EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.4\n");
  const auto trailer = pdftest::Run("qpdf --show-object=trailer '" + path + "'");
  // The /ID holds two 16-byte identifiers, each written as 32 hex digits.
  EXPECT_TRUE(std::regex_search(trailer.Output, std::regex("/ID \\[ <[0-9a-f]{32}> <[0-9a-f]{32}> \\]")))
      << trailer.Output;
  const auto catalog = pdftest::Run("qpdf --show-object=1 '" + path + "'");
  EXPECT_TRUE(std::regex_search(catalog.Output, std::regex("/OutputIntents \\[ << /DestOutputProfile \\d+ 0 R "
                                                           "/OutputConditionIdentifier \\(sRGB\\) "
                                                           "/RegistryName \\(http://www.color.org\\) "
                                                           "/S /GTS_PDFA1 /Type /OutputIntent >> \\]")))
      << catalog.Output;
  EXPECT_NE(catalog.Output.find("/MarkInfo << /Marked true >>"), std::string::npos);
  const auto meta = pdftest::Run("pdfinfo -meta '" + path + "'");
  EXPECT_NE(meta.Output.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos) << meta.Output;
  EXPECT_NE(meta.Output.find("<rdf:li xml:lang=\"x-default\">Quorvel</rdf:li>"), std::string::npos);
  EXPECT_NE(meta.Output.find("<xmp:CreateDate>2019-03-05T14:07:09Z</xmp:CreateDate>"), std::string::npos);
  // The title's &, < and > must be escaped in the XML metadata.
  EXPECT_NE(meta.Output.find(">Smith &amp; Sons &lt;draft&gt;</rdf:li>"), std::string::npos) << meta.Output;
}

TEST(PdfDocument, OperationsOutOfSequence) {
  TPdfDocument doc;
  TPdfMemoryStream m;
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { doc.SaveToStream(m); }, "GetPage"},
      {[&] { doc.SaveToStreamDirectEnd(); }, "SaveToStreamDirectEnd"},
      {[&] { doc.SaveToStreamDirectPageFlush(); }, "SaveToStreamDirectPageFlush"},
      {[&] { doc.Root()->SetPages(nullptr), doc.Root()->Data()->RemoveItem("Pages"), doc.Root()->Pages(); },
       "GetPages"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const EPdfInvalidOperation& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  TPdfDocument second;
  second.AddPage();
  second.SaveToStreamDirectBegin(m);
  // Calling Begin a second time on a document already being saved is refused.
  EXPECT_THROW(second.SaveToStreamDirectBegin(m), EPdfInvalidOperation);
}

TEST(PdfDocument, EarlyFlushWritesFinishedObjectsAndKeepsPagesForTheEnd) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  doc.AddPage();
  doc.Canvas().Contents()->Writer().Add("0 0 m\n");
  TPdfMemoryStream m;
  doc.SaveToStreamDirectBegin(m);
  // The early flush comes right after Begin, while the only page is still open.
  doc.SaveToStreamDirectPageFlush(false);
  // Contents (5) went out at once; the page (4) waits for the end.
  EXPECT_NE(m.Data().find("5 0 obj"), std::string::npos);
  EXPECT_EQ(m.Data().find("4 0 obj"), std::string::npos);
  doc.SaveToStreamDirectEnd();
  const std::string& all = m.Data();
  const std::size_t contents = all.find("5 0 obj");
  const std::size_t page = all.find("4 0 obj");
  ASSERT_NE(page, std::string::npos);
  // In the final file the contents written early come before the page written at the end, and the
  // table still lists all five objects.
  EXPECT_LT(contents, page);
  EXPECT_NE(all.find("xref\n0 6\n"), std::string::npos);
}

TEST(PdfDocument, XObjectRegistry) {
  TPdfDocument doc;
  auto make = [&] {
    auto x = std::make_unique<TPdfXObject>(&doc);
    x->Attributes()->AddItem("Type", "XObject");
    x->Attributes()->AddItem("Subtype", "Form");
    return x;
  };
  // AddXObject returns the index of the new entry in the order of adding, starting at 0.
  EXPECT_EQ(doc.AddXObject("Img0", make()), 0);
  EXPECT_EQ(doc.AddXObject("Img1", make()), 1);
  EXPECT_NE(doc.GetXObject("Img1"), nullptr);
  EXPECT_EQ(doc.GetXObject("Img2"), nullptr);
  EXPECT_EQ(doc.GetXObjectIndex("Img1"), 1);
  try {
    doc.AddXObject("Img0", make());
    ADD_FAILURE();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "AddXObject: dup name Img0");
  }
  auto bad = std::make_unique<TPdfXObject>(&doc);
  try {
    // An XObject without Type and Subtype attributes is refused, with a message that names it an
    // image.
    doc.AddXObject("X", std::move(bad));
    ADD_FAILURE();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "AddXObject: invalid TPdfImage X");
  }
  EXPECT_THROW(doc.RegisterXObject(nullptr, "N"), EPdfInvalidValue);
  // A named object keeps its name and is not listed again.
  EXPECT_EQ(doc.RegisterXObject(doc.GetXObject("Img0"), "Other"), -1);
}

TEST(PdfDocument, SettingsAndPaperSizes) {
  TPdfDocument doc;
  EXPECT_EQ(doc.DefaultPaperSize(), TPDFPaperSize::psA4);
  doc.SetDefaultPaperSize(TPDFPaperSize::psLetter);
  EXPECT_EQ(doc.DefaultPageWidth(), 612u);
  EXPECT_EQ(doc.DefaultPageHeight(), 792u);
  doc.SetDefaultPageWidth(700);
  // A width of its own makes the paper user-defined; the height stays letter's 792.
  EXPECT_EQ(doc.DefaultPaperSize(), TPDFPaperSize::psUserDefined);
  EXPECT_EQ(doc.DefaultPageHeight(), 792u);
  doc.SetDefaultPaperSize(TPDFPaperSize::psA4);
  doc.SetDefaultPageLandscape(true);
  EXPECT_EQ(doc.DefaultPageWidth(), 842u);
  // A second landscape setting does not swap the sides back, and the paper stays A4.
  doc.SetDefaultPageLandscape(true);
  EXPECT_EQ(doc.DefaultPageWidth(), 842u);
  EXPECT_EQ(doc.DefaultPaperSize(), TPDFPaperSize::psA4);

  doc.SetFileFormat(TPdfFileFormat::pdf16);
  // Turning PDF 1.5 output off keeps a format set higher, while a fresh document falls to 1.4.
  doc.SetGeneratePDF15File(false);
  EXPECT_EQ(doc.FileFormat(), TPdfFileFormat::pdf16);
  TPdfDocument other;
  other.SetGeneratePDF15File(false);
  EXPECT_EQ(other.FileFormat(), TPdfFileFormat::pdf14);

  // With code page 1251 the standard fonts are not replaced even when asked; with 1252 they are.
  TPdfDocument cyrillic(false, 1251);
  cyrillic.SetStandardFontsReplace(true);
  EXPECT_FALSE(cyrillic.StandardFontsReplace());
  TPdfDocument western(false, 1252);
  western.SetStandardFontsReplace(true);
  EXPECT_TRUE(western.StandardFontsReplace());
}

TEST(PdfDocument, OptionalContentRaisesTheFormat) {
  TPdfDocument doc;
  // Optional content needs at least PDF 1.5, so the format goes up and the catalog gets
  // OCProperties.
  doc.SetUseOptionalContent(true);
  EXPECT_EQ(doc.FileFormat(), TPdfFileFormat::pdf15);
  EXPECT_NE(doc.Root()->Data()->PdfDictionaryByName("OCProperties"), nullptr);
}

}  // namespace
}  // namespace tabrix
