// Documents drawn on the platform's canvas: page canvases, compressed
// finished pages, saving whole or page by page, and form XObjects of
// metafiles, judged by qpdf and poppler as a reader sees them.
#include <gtest/gtest.h>

#include <fstream>

#include "PdfTestSupport.h"
#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfForm.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

using testing::RgbPicture;

// Points of a canvas pixel at the screen's 96 pixels per inch.
int Pt(int pixels) { return pixels * 3 / 4; }

void Write(TCanvas* canvas, int x, int y, const char* utf8, int size = 14) {
  canvas->Font()->SetName(u"Arial");
  canvas->Font()->SetSize(size);
  canvas->Font()->SetColor(clBlack);
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(x, y, U(utf8));
}

void Box(TCanvas* canvas, const TRect& r, TColor color) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(r);
}

bool IsColor(const RgbPicture::Rgb& p, int r, int g, int b) {
  return std::abs(p.R - r) < 8 && std::abs(p.G - g) < 8 && std::abs(p.B - b) < 8;
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f") == std::string::npos; }

TPdfPageGDI* PageAt(TPdfDocumentGDI& doc, int index) {
  return dynamic_cast<TPdfPageGDI*>(doc.RawPages().at(static_cast<std::size_t>(index)));
}

// ---- canvases and memory --------------------------------------------------------------

TEST(PdfDocumentGDI, CanvasSizeIsThePageAtScreenResolution) {
  struct Case {
    TPDFPaperSize paper;
    bool landscape;
    int cx, cy;
  };
  // MulDiv rounds to the nearest: 595 x 842 points are 793.3 x 1122.7 pixels.
  const Case cases[] = {
      {TPDFPaperSize::psA4, false, 793, 1123},
      {TPDFPaperSize::psA4, true, 1123, 793},
      {TPDFPaperSize::psLetter, false, 816, 1056},
  };
  for (const Case& c : cases) {
    TPdfDocumentGDI doc;
    EXPECT_EQ(doc.ScreenLogPixels(), 96);
    doc.SetDefaultPaperSize(c.paper);
    doc.SetDefaultPageLandscape(c.landscape);
    EXPECT_EQ(doc.VCLCanvasSize().cx, 0);
    EXPECT_EQ(doc.VCLCanvasSize().cy, 0);
    doc.AddPage();
    // The same before and after the canvas exists.
    EXPECT_EQ(doc.VCLCanvasSize().cx, c.cx);
    EXPECT_EQ(doc.VCLCanvasSize().cy, c.cy);
    TCanvas* canvas = doc.VCLCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(doc.VCLCanvas(), canvas);
    EXPECT_EQ(doc.VCLCanvasSize().cx, c.cx);
    EXPECT_EQ(doc.VCLCanvasSize().cy, c.cy);
    EXPECT_EQ(PageAt(doc, 0)->MetaFile()->Width(), c.cx);
    EXPECT_EQ(PageAt(doc, 0)->MetaFile()->Height(), c.cy);
  }
}

TEST(PdfDocumentGDI, OnlyThePageBeingDrawnHoldsALiveMetafile) {
  TPdfDocumentGDI doc;
  EXPECT_THROW(doc.VCLCanvas(), EPdfInvalidOperation);
  constexpr int kLines = 200;
  for (int page = 0; page < 3; ++page) {
    doc.AddPage();
    TCanvas* canvas = doc.VCLCanvas();
    for (int i = 0; i < kLines; ++i) Write(canvas, 20, 5 * i, "Строка отчёта 12345", 10);
    for (int earlier = 0; earlier < page; ++earlier) {
      TPdfPageGDI* p = PageAt(doc, earlier);
      EXPECT_EQ(p->VCLCurrentCanvas(), nullptr);
      EXPECT_FALSE(p->HasMetaFile());
      // Each text record alone takes 76 bytes and more before its text.
      EXPECT_FALSE(p->MetaFileCompressed().empty());
      EXPECT_LT(p->MetaFileCompressed().size(), kLines * 76 / 4u) << earlier;
    }
    EXPECT_TRUE(PageAt(doc, page)->HasMetaFile());
    EXPECT_TRUE(PageAt(doc, page)->MetaFileCompressed().empty());
  }
  // A new canvas for a new page (its address may be the freed one's).
  doc.AddPage();
  TCanvas* fourth = doc.VCLCanvas();
  EXPECT_EQ(fourth, PageAt(doc, 3)->VCLCurrentCanvas());
  EXPECT_EQ(PageAt(doc, 2)->VCLCurrentCanvas(), nullptr);
}

TEST(PdfDocumentGDI, AMetafileIsNeverRestoredOverAnother) {
  TPdfDocumentGDI doc;
  doc.AddPage();
  TPdfPageGDI* page = PageAt(doc, 0);
  page->RestoreMetaFile(96);
  EXPECT_THROW(page->RestoreMetaFile(96), EPdfInvalidOperation);
  // A page with a metafile but no canvas cannot start a second recording.
  EXPECT_THROW(doc.VCLCanvas(), EPdfInvalidOperation);
  page->FreeMetaFile();
  EXPECT_NE(doc.VCLCanvas(), nullptr);
}

// ---- saved files ----------------------------------------------------------------------

class PdfDocumentGDIFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed (scripts/setup installs them)";
  }
  std::string Checked(const std::string& path) {
    std::string report;
    EXPECT_TRUE(testing::QpdfCheck(path, &report)) << report;
    return path;
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = FDir.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return Checked(path);
  }

  pdftest::FixedClock FClock;
  pdftest::TempDir FDir;
};

// Page 1: text and a red box; page 2: never drawn; page 3: text and a blue box.
void DrawPage(TPdfDocumentGDI& doc, int page) {
  if (page == 1) {
    Write(doc.VCLCanvas(), 100, 300, "Первая страница");
    Box(doc.VCLCanvas(), TRect(100, 100, 300, 200), clRed);
  } else if (page == 3) {
    Write(doc.VCLCanvas(), 100, 300, "Третий лист ЖЩЮ");
    Box(doc.VCLCanvas(), TRect(400, 600, 600, 700), clBlue);
  }
}

void ExpectThreePages(const std::string& path) {
  const auto info = testing::PdfInfo(path);
  ASSERT_TRUE(info.Ok);
  ASSERT_EQ(info.Pages, 3);
  for (const auto& size : info.PageSizes) {
    EXPECT_EQ(size.Width, 595);
    EXPECT_EQ(size.Height, 842);
  }
  EXPECT_NE(testing::PdfText(path, 1, 1).find("Первая страница"), std::string::npos);
  EXPECT_TRUE(Blank(testing::PdfText(path, 2, 2))) << testing::PdfText(path, 2, 2);
  EXPECT_NE(testing::PdfText(path, 3, 3).find("Третий лист ЖЩЮ"), std::string::npos);

  const RgbPicture first = testing::RenderPage(path, 1);
  EXPECT_TRUE(IsColor(first.At(Pt(200), Pt(150)), 255, 0, 0));
  EXPECT_TRUE(IsColor(first.At(Pt(500), Pt(650)), 255, 255, 255));
  EXPECT_EQ(testing::RenderPage(path, 2).CountInked(0, 0, 595, 842), 0);
  const RgbPicture third = testing::RenderPage(path, 3);
  EXPECT_TRUE(IsColor(third.At(Pt(500), Pt(650)), 0, 0, 255));
  EXPECT_TRUE(IsColor(third.At(Pt(200), Pt(150)), 255, 255, 255));
}

TEST_F(PdfDocumentGDIFiles, PagesDrawnOnTheCanvasComeOutOnTheirPages) {
  TPdfDocumentGDI doc;
  for (int page = 1; page <= 3; ++page) {
    doc.AddPage();
    DrawPage(doc, page);
  }
  const std::string path = FDir.File("whole.pdf");
  ASSERT_TRUE(doc.SaveToFile(path));
  ExpectThreePages(Checked(path));
  // Replayed and written once: a second file could only be a broken one.
  EXPECT_FALSE(doc.SaveToFile(FDir.File("again.pdf")));
}

TEST_F(PdfDocumentGDIFiles, SavingPageByPageWritesTheSamePages) {
  // When flushes come: after every page, never before the end (the drawing
  // of finished pages still waits), or only after the last page.
  struct Case {
    const char* name;
    bool flushEachPage;
    bool flushLast;
  };
  const Case cases[] = {{"each", true, true}, {"none", false, false}, {"last", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPdfDocumentGDI doc;
    doc.SetGeneratePDF15File(true);
    TPdfMemoryStream stream;
    doc.SaveToStreamDirectBegin(stream);
    for (int page = 1; page <= 3; ++page) {
      doc.AddPage();
      DrawPage(doc, page);
      if (c.flushEachPage) {
        doc.SaveToStreamDirectPageFlush();
        // Replayed and written: nothing of the drawing stays in memory.
        EXPECT_FALSE(PageAt(doc, page - 1)->HasMetaFile());
        EXPECT_TRUE(PageAt(doc, page - 1)->MetaFileCompressed().empty());
        // A second drawing could not reach the written page.
        if (page != 2) {
          EXPECT_THROW(doc.VCLCanvas(), EPdfInvalidOperation);
        }
      }
    }
    if (c.flushLast) doc.SaveToStreamDirectPageFlush();
    doc.SaveToStreamDirectEnd();
    ExpectThreePages(WriteFile(std::string(c.name) + ".pdf", stream.Data()));
  }
}

void Mark(TCanvas* canvas, const std::string& mark) {
  GdiComment(canvas->Handle(), static_cast<UINT>(mark.size()), reinterpret_cast<const BYTE*>(mark.data()));
}

TEST_F(PdfDocumentGDIFiles, OutlinesOfLaterPagesStillLinkUpWhenPagesAreFlushedEarly) {
  // Entries made while page 2 is replayed change the entry of page 1, which
  // must not have been written with the early objects of page 1.
  for (const bool flushEachPage : {false, true}) {
    SCOPED_TRACE(flushEachPage);
    TPdfDocumentGDI doc(true);
    TPdfMemoryStream stream;
    doc.SaveToStreamDirectBegin(stream);
    for (const char* title : {"First", "Second"}) {
      doc.AddPage();
      Write(doc.VCLCanvas(), 100, 100, title);
      Mark(doc.VCLCanvas(), std::string{'\0', '\1'} + title);
      if (flushEachPage) doc.SaveToStreamDirectPageFlush();
    }
    doc.SaveToStreamDirectEnd();
    EXPECT_EQ(doc.OutlineRoot()->Count(), 2);
    const std::string path = WriteFile(flushEachPage ? "outline-flushed.pdf" : "outline.pdf", stream.Data());
    const std::string qdf = testing::QpdfUncompressed(path);
    EXPECT_NE(qdf.find("/Title (First)"), std::string::npos);
    EXPECT_NE(qdf.find("/Title (Second)"), std::string::npos);
    EXPECT_NE(qdf.find("/Next "), std::string::npos);
    EXPECT_NE(qdf.find("/Prev "), std::string::npos);
  }
}

// ---- forms -------------------------------------------------------------------------------

constexpr int kFormWidth = 240, kFormHeight = 120;

// A picture of a word, a red box and a green 4 x 4 bitmap.
std::unique_ptr<TMetafile> FormPicture() {
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetWidth(kFormWidth);
  metafile->SetHeight(kFormHeight);
  {
    TMetafileCanvas canvas(metafile.get(), HDC());
    Write(&canvas, 10, 60, "Форма");
    Box(&canvas, TRect(10, 10, 60, 40), clRed);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(4, 4);
    bitmap.Canvas()->Brush()->SetColor(clLime);
    bitmap.Canvas()->FillRect(TRect(0, 0, 4, 4));
    canvas.StretchDraw(TRect(150, 10, 230, 50), &bitmap);
  }
  return metafile;
}

TEST_F(PdfDocumentGDIFiles, FormOfAMetafileKeepsItsFontsAndPicturesInItsOwnResources) {
  TPdfDocumentGDI doc;
  doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
  doc.AddPage();
  const auto picture = FormPicture();
  auto form = std::make_unique<TPdfForm>(&doc, *picture);
  // Cyrillic text may bring the Unicode twin of the face along.
  ASSERT_GE(form->FontList()->ItemCount(), 1);
  const std::string fontName = form->FontList()->GetItems(0)->Key();
  doc.AddXObject("Frm", std::move(form));
  // Drawn at 0.75 point per pixel, its top left corner at (100, 100) points.
  doc.Canvas().DrawXObject(100, 842 - 100 - Pt(kFormHeight), 0.75f, 0.75f, "Frm");

  const std::string bytes = pdftest::SaveToString(doc);
  const std::size_t at = bytes.find("/Subtype/Form");
  ASSERT_NE(at, std::string::npos) << bytes;
  const std::size_t begin = bytes.rfind(" obj", at), end = bytes.find("stream", at);
  const std::string head = bytes.substr(begin, end - begin);
  EXPECT_NE(head.find("/Type/XObject/Subtype/Form/BBox[0 0 240 120]/Matrix [1 0 0 1 0 0]/Resources<</Font<</" +
                      fontName + " "),
            std::string::npos)
      << head;
  EXPECT_NE(head.find("/XObject<</TbxImg"), std::string::npos) << head;
  // The page itself lists the form, not the form's font.
  const std::size_t page = bytes.find("/Type/Page/");
  ASSERT_NE(page, std::string::npos);
  const std::string pageDict = bytes.substr(page, bytes.find("endobj", page) - page);
  EXPECT_NE(pageDict.find("/Font<<>>"), std::string::npos) << pageDict;
  EXPECT_NE(pageDict.find("/Frm "), std::string::npos) << pageDict;

  const std::string path = WriteFile("form.pdf", bytes);
  EXPECT_NE(testing::PdfText(path).find("Форма"), std::string::npos);
  const RgbPicture shown = testing::RenderPage(path, 1);
  EXPECT_TRUE(IsColor(shown.At(100 + Pt(35), 100 + Pt(25)), 255, 0, 0));
  EXPECT_TRUE(IsColor(shown.At(100 + Pt(190), 100 + Pt(30)), 0, 255, 0));
  EXPECT_TRUE(IsColor(shown.At(100 + Pt(100), 100 + Pt(25)), 255, 255, 255));
}

TEST_F(PdfDocumentGDIFiles, NavigationMarksInAFormNameNoPage) {
  // A form may be drawn on any number of pages, so the outline entries,
  // bookmarks and links recorded in its metafile belong to none of them.
  TMetafile picture;
  picture.SetWidth(kFormWidth);
  picture.SetHeight(kFormHeight);
  {
    TMetafileCanvas canvas(&picture, HDC());
    Write(&canvas, 10, 60, "Form");
    for (const std::string& mark : {std::string{'\0', '\1'} + "Entry", std::string("\x01Mark"),
                                    std::string("\x02") + std::string(16, '\x01') + "Mark"})
      Mark(&canvas, mark);
  }
  TPdfDocumentGDI doc(true);
  doc.AddPage();
  doc.AddXObject("Frm", std::make_unique<TPdfForm>(&doc, picture));
  doc.Canvas().DrawXObject(0, 700, 0.75f, 0.75f, "Frm");
  EXPECT_EQ(doc.Canvas().GetPage()->ValueByName("Annots"), nullptr);
  EXPECT_EQ(doc.OutlineRoot()->Count(), 0);
  const std::string path = FDir.File("marks.pdf");
  ASSERT_TRUE(doc.SaveToFile(path));
  Checked(path);
  EXPECT_NE(testing::PdfText(path).find("Form"), std::string::npos);
  EXPECT_EQ(testing::QpdfUncompressed(path).find("/Dest"), std::string::npos);
}

// Faces whose opening always fails, so that a replay with text fails.
class TFailingFontSource final : public TPdfFontSource {
 public:
  std::vector<UnicodeString> TrueTypeFaceNames() override { return {u"Arial"}; }
  std::unique_ptr<TPdfFontFace> CreateFace(const LOGFONTW&) override { throw EPdfInvalidValue("no face"); }
};

// A replay that fails while the file is written ends the save: the document
// holds no writer on the caller's stream, which may be gone.
TEST(PdfDocumentGDI, AFailedReplayEndsTheSave) {
  struct Case {
    const char* name;
    bool direct;
  };
  for (const Case& c : {Case{"whole", false}, Case{"page by page", true}}) {
    SCOPED_TRACE(c.name);
    TPdfDocumentGDI doc;
    doc.SetFontSource(std::make_unique<TFailingFontSource>());
    {
      TPdfMemoryStream stream;
      if (c.direct) doc.SaveToStreamDirectBegin(stream);
      doc.AddPage();
      Write(doc.VCLCanvas(), 100, 100, "text");
      if (c.direct) {
        EXPECT_THROW(doc.SaveToStreamDirectEnd(), Exception);
      } else {
        EXPECT_THROW(doc.SaveToStream(stream), Exception);
      }
    }
    EXPECT_FALSE(doc.SavingToStream());
    try {
      doc.SaveToStreamDirectPageFlush();
      ADD_FAILURE() << "a flush after the failed save was accepted";
    } catch (const EPdfInvalidOperation& e) {
      EXPECT_STREQ(e.what(), "SaveToStreamDirectPageFlush");
    }
  }
}

// A flush whose replay fails leaves the canvas on the page being drawn, so
// that what is drawn next does not land on an earlier page.
TEST(PdfDocumentGDI, AFailedFlushKeepsTheCanvasOnThePageBeingDrawn) {
  TPdfDocumentGDI doc;
  doc.SetFontSource(std::make_unique<TFailingFontSource>());
  TPdfMemoryStream stream;
  doc.SaveToStreamDirectBegin(stream);
  doc.AddPage();
  Write(doc.VCLCanvas(), 100, 100, "first");
  TPdfPage* second = doc.AddPage();
  Write(doc.VCLCanvas(), 100, 100, "second");
  EXPECT_THROW(doc.SaveToStreamDirectPageFlush(), Exception);
  EXPECT_EQ(doc.Canvas().GetPage(), second);
  EXPECT_THROW(doc.SaveToStreamDirectEnd(), Exception);
  EXPECT_FALSE(doc.SavingToStream());
}

TEST(PdfForm, TheCanvasGetsItsTargetBackAfterTheForm) {
  struct Case {
    const char* name;
    bool withPage;
    bool failing;
  };
  const Case cases[] = {{"page", true, false}, {"page, replay fails", true, true}, {"no page", false, false}};
  const auto picture = FormPicture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPdfDocumentGDI doc;
    doc.SetCompressionMethod(TPdfCompressionMethod::cmNone);
    if (c.failing) doc.SetFontSource(std::make_unique<TFailingFontSource>());
    TPdfPage* page = c.withPage ? doc.AddPage() : nullptr;
    TPdfStream* contents = c.withPage ? doc.Canvas().Contents() : nullptr;
    if (c.failing) {
      EXPECT_THROW(TPdfForm(&doc, *picture), Exception);
    } else {
      TPdfForm form(&doc, *picture);
      EXPECT_FALSE(form.Writer().ToPDFString().empty());
    }
    EXPECT_EQ(doc.Canvas().HasPage(), c.withPage);
    if (!c.withPage) continue;
    EXPECT_EQ(doc.Canvas().GetPage(), page);
    EXPECT_EQ(doc.Canvas().Contents(), contents);
    // Nothing of the form reached the page, and the page draws on.
    EXPECT_EQ(contents->Writer().ToPDFString(), "");
    doc.Canvas().MoveTo(1, 2);
    EXPECT_EQ(contents->Writer().ToPDFString(), "1 2 m\n");
    EXPECT_EQ(dynamic_cast<TPdfDictionary*>(page->ResourceByName("Font"))->ItemCount(), 0);
  }
}

}  // namespace
}  // namespace tabrix
