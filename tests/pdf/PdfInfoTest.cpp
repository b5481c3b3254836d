/*
 * Tests the document information dictionary and the catalog. Setting the author twice leaves a
 * single key, and the date and name getters fall back to zero or a default when the key is absent,
 * malformed or unknown. Viewer preferences are written as a nested dictionary that survives being
 * cleared, and the last steps check the saved header and cross-reference stream of a PDF 1.6 file.
 */
#include <gtest/gtest.h>

#include "PdfTestSupport.h"
#include "pdf/PdfDate.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfInfo.h"

namespace tabrix {
namespace {

TEST(PdfInfo, TextsAndDates) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  TPdfInfo* info = doc.Info();
  info->SetAuthor(u"First");
  info->SetAuthor(u"Second");
  int authors = 0;
  // Counts Author keys, proving the second call replaced the first value instead of adding a
  // second key.
  for (int i = 0; i < info->Data()->ItemCount(); ++i) authors += info->Data()->GetItems(i)->Key() == "Author";
  EXPECT_EQ(authors, 1);
  EXPECT_EQ(info->Author(), u"Second");
  EXPECT_EQ(info->Title(), u"");
  info->Data()->AddItemText("Creator", "Tabrix");
  EXPECT_EQ(info->Creator(), u"Tabrix");
  // With the fixed clock, a new document's creation date equals the current time.
  EXPECT_DOUBLE_EQ(info->CreationDate(), PdfNow());
  info->Data()->AddItemText("CreationDate", "D:2019030514070");  // wrong length
  // A date string one digit short of its full form reads as 0, not as a partly parsed date.
  EXPECT_EQ(info->CreationDate(), 0);
  EXPECT_EQ(info->ModDate(), 0);  // absent
  EXPECT_TRUE(info->Data()->SaveAtTheEnd());
}

TEST(PdfCatalog, NameProperties) {
  TPdfDocument doc;
  TPdfCatalog* catalog = doc.Root();
  EXPECT_EQ(catalog->PageLayout(), TPdfPageLayout::plSinglePage);
  catalog->Data()->RemoveItem("PageLayout");
  EXPECT_EQ(catalog->PageLayout(), TPdfPageLayout::plSinglePage);
  catalog->SetPageLayout(TPdfPageLayout::plTwoColumnLeft);
  EXPECT_EQ(catalog->PageLayout(), TPdfPageLayout::plTwoColumnLeft);
  catalog->Data()->AddItem("PageLayout", "Nonsense");
  // An unknown name reads back as the single-page default, as an absent key does.
  EXPECT_EQ(catalog->PageLayout(), TPdfPageLayout::plSinglePage);
  catalog->SetPageMode(TPdfPageMode::pmUseThumbs);
  EXPECT_EQ(catalog->PageMode(), TPdfPageMode::pmUseThumbs);
  EXPECT_EQ(catalog->Data()->PdfNameByName("PageMode")->Value(), "UseThumbs");

  EXPECT_EQ(catalog->NonFullScreenPageMode(), TPdfPageMode::pmUseNone);
  catalog->SetNonFullScreenPageMode(TPdfPageMode::pmUseOutlines);
  EXPECT_EQ(catalog->NonFullScreenPageMode(), TPdfPageMode::pmUseOutlines);
  catalog->SetNonFullScreenPageMode(TPdfPageMode::pmFullScreen);
  // Full screen is not accepted as the mode outside full screen and reads back as UseNone.
  EXPECT_EQ(catalog->NonFullScreenPageMode(), TPdfPageMode::pmUseNone);
  EXPECT_NE(catalog->Data()->PdfDictionaryByName("ViewerPreferences"), nullptr);
}

TEST(PdfCatalog, ViewerPreferencesAndPages) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  TPdfCatalog* catalog = doc.Root();
  EXPECT_EQ(catalog->ViewerPreference(), 0);
  const TPdfViewerPreferences prefs =
      PdfPref(TPdfViewerPreference::vpFitWindow) | PdfPref(TPdfViewerPreference::vpEnforcePrintScaling);
  catalog->SetViewerPreference(prefs);
  EXPECT_EQ(catalog->ViewerPreference(), prefs);
  // The document reports PDF 1.6 once these preferences are set.
  EXPECT_EQ(doc.FileFormat(), TPdfFileFormat::pdf16);
  TPdfDictionary* vp = catalog->Data()->PdfDictionaryByName("ViewerPreferences");
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  vp->WriteTo(w);
  EXPECT_EQ(w.ToPDFString(), "<</FitWindow true/PrintScaling/None/Enforce[/PrintScaling]>>");
  catalog->SetViewerPreference(0);
  EXPECT_EQ(vp->ItemCount(), 0);
  // Clearing the preferences empties the dictionary but keeps the same object in the catalog.
  EXPECT_EQ(catalog->Data()->PdfDictionaryByName("ViewerPreferences"), vp);

  TPdfDictionary* pages = catalog->Pages();
  auto* other = doc.Xref()->Add(std::make_unique<TPdfDictionary>(doc.Xref()));
  other->AddItem("Type", "Page");
  catalog->SetPages(other);
  // Offering another dictionary as the page tree leaves the original one in place.
  EXPECT_EQ(catalog->Pages(), pages);
  // A PDF 1.6 document still saves with a cross-reference stream.
  doc.AddPage();
  const std::string file = pdftest::SaveToString(doc);
  // Fifteen characters: the nine of "%PDF-1.6" and its newline, then "%", four high bytes and a
  // newline.
  EXPECT_EQ(file.substr(0, 15), "%PDF-1.6\n%\xF5\xF6\xF7\xF8\n");
  EXPECT_NE(file.find("/Type/XRef"), std::string::npos);
}

}  // namespace
}  // namespace tabrix
