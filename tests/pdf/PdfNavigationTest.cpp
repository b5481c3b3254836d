// Destinations, the outline tree, bookmarks and links, annotations and
// optional content groups of a document, read back as the PDF syntax they
// write; and a whole file with all of them checked by qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfOutline.h"
#include "pdf/PdfPage.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using pdftest::Ref;
std::string Body(TPdfObject* o) { return pdftest::BareValue(o); }

// What `f` raises as E: its message; "<none>" or "<other>" otherwise.
template <class E>
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (...) {
    return "<other>";
  }
  return "<none>";
}

class PdfNavigation : public ::testing::Test {
 protected:
  explicit PdfNavigation(bool outlines = true) : FDoc(outlines) {}
  pdftest::FixedClock FClock;
  TPdfDocument FDoc;
};

// ---- destinations ---------------------------------------------------------------------

TEST_F(PdfNavigation, DestinationArrayOfEveryType) {
  TPdfPage* page = FDoc.AddPage();
  const std::string p = "[" + Ref(page);
  struct Case {
    TPdfDestinationType type;
    std::string expected;  // after the page reference
  };
  const Case cases[] = {
      {TPdfDestinationType::dtXYZ, "/XYZ 10 300 1.5]"},      {TPdfDestinationType::dtFit, "/Fit]"},
      {TPdfDestinationType::dtFitH, "/FitH 300]"},           {TPdfDestinationType::dtFitV, "/FitV 10]"},
      {TPdfDestinationType::dtFitR, "/FitR 10 50 200 300]"}, {TPdfDestinationType::dtFitB, "/FitB]"},
      {TPdfDestinationType::dtFitBH, "/FitBH 300]"},         {TPdfDestinationType::dtFitBV, "/FitBV 10]"},
  };
  for (const Case& c : cases) {
    TPdfDestination* d = FDoc.CreateDestination();
    d->SetDestinationType(c.type);
    d->SetLeft(10);
    d->SetTop(300);
    d->SetRight(200);
    d->SetBottom(50);
    d->SetZoom(1.5f);
    auto value = d->GetValue();
    EXPECT_EQ(Body(value.get()), p + c.expected) << PdfDestinationTypeName(c.type);
  }
}

TEST_F(PdfNavigation, DestinationDefaultsLimitsAndNegativeCoordinates) {
  EXPECT_EQ(Raised<EPdfInvalidOperation>([&] { FDoc.CreateDestination(); }), "GetPage");
  EXPECT_EQ(Raised<EPdfInvalidOperation>([] { TPdfDestination d(nullptr); }), "TPdfDestination");
  TPdfPage* page = FDoc.AddPage();
  TPdfDestination* d = FDoc.CreateDestination();
  EXPECT_EQ(d->Page(), page);
  EXPECT_EQ(d->Zoom(), 1.0f);
  EXPECT_EQ(Body(d->GetValue().get()), "[" + Ref(page) + "/XYZ 0 0 1]");
  EXPECT_EQ(Raised<EPdfInvalidValue>([&] { d->SetZoom(12); }), "Zoom>10");
  EXPECT_EQ(Raised<EPdfInvalidValue>([&] { d->SetZoom(-1); }), "Zoom<0");
  EXPECT_EQ(d->Zoom(), 1.0f);
  // A coordinate set negative is "not given": kept as -1, written as null,
  // so the viewer keeps its own instead of leaving the page.
  d->SetTop(-7);
  EXPECT_EQ(d->Top(), -1);
  d->SetDestinationType(TPdfDestinationType::dtFitH);
  EXPECT_EQ(Body(d->GetValue().get()), "[" + Ref(page) + "/FitH null]");
  d->SetDestinationType(TPdfDestinationType::dtFitR);
  d->SetRight(-3);
  // A rectangle cannot keep the viewer's values: what is not given is the
  // page's edge.
  EXPECT_EQ(Body(d->GetValue().get()), "[" + Ref(page) + "/FitR 0 0 595 842]");
  // Page size from the page's MediaBox.
  EXPECT_EQ(d->PageWidth(), 595);
  EXPECT_EQ(d->PageHeight(), 842);
  FDoc.SetDefaultPageWidth(300);
  FDoc.SetDefaultPageHeight(400);
  FDoc.AddPage();
  TPdfDestination* small = FDoc.CreateDestination();
  EXPECT_EQ(small->PageWidth(), 300);
  EXPECT_EQ(small->PageHeight(), 400);
}

TEST_F(PdfNavigation, CatalogOpenActionIsWrittenWhenSaving) {
  TPdfPage* page = FDoc.AddPage();
  TPdfDestination* d = FDoc.CreateDestination();
  d->SetDestinationType(TPdfDestinationType::dtFit);
  FDoc.Root()->SetOpenAction(d);
  pdftest::SaveToString(FDoc);
  EXPECT_EQ(Body(FDoc.Root()->Data()->ValueByName("OpenAction")), "[" + Ref(page) + "/Fit]");
  FDoc.Root()->SetOpenAction(nullptr);
  FDoc.Root()->WriteOpenAction();
  EXPECT_EQ(FDoc.Root()->Data()->ValueByName("OpenAction"), nullptr);
}

// ---- outline tree ------------------------------------------------------------------------

TEST_F(PdfNavigation, OutlineTreeLinksAndCounts) {
  TPdfPage* page = FDoc.AddPage();
  TPdfOutlineRoot* root = FDoc.OutlineRoot();
  TPdfOutlineEntry* first = root->AddChild(-1);
  TPdfOutlineEntry* second = root->AddChild(500);
  TPdfOutlineEntry* child = first->AddChild(-1);
  first->SetTitle(u"First");
  second->SetTitle(u"\u0412\u0442\u043E\u0440\u043E\u0439");
  child->SetTitle(u"Child");
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(first->Count(), 1);
  EXPECT_EQ(first->Dest(), nullptr);
  ASSERT_NE(second->Dest(), nullptr);
  EXPECT_EQ(first->Doc(), &FDoc);
  EXPECT_EQ(child->Parent(), first);

  root->Save();
  const std::string r = Ref(root->Data()), f = Ref(first->Data()), s = Ref(second->Data()), c = Ref(child->Data());
  EXPECT_EQ(Body(root->Data()), "<</Type/Outlines/Count 3/First " + f + "/Last " + s + ">>");
  // A closed entry counts its descendants negatively; a leaf counts 0.
  EXPECT_EQ(Body(first->Data()),
            "<</Parent " + r + "/Count -1/Title(First)/First " + c + "/Last " + c + "/Next " + s + ">>");
  EXPECT_EQ(Body(second->Data()), "<</Parent " + r + "/Count 0/Title<FEFF04120442043E0440043E0439>/Dest[" + Ref(page) +
                                      "/XYZ 0 500 0]/Prev " + f + ">>");
  EXPECT_EQ(Body(child->Data()), "<</Parent " + f + "/Count 0/Title(Child)>>");
  first->SetOpened(true);
  root->Save();
  EXPECT_NE(Body(first->Data()).find("/Count 1/"), std::string::npos);

  // The catalog names the root.
  EXPECT_EQ(Body(FDoc.Root()->Data()->ValueByName("Outlines")), Body(root->Data()));
  EXPECT_EQ(Raised<EPdfInvalidValue>([] { TPdfOutlineEntry e(nullptr, -1); }), "CreateEntry");
}

TEST_F(PdfNavigation, OutlineLevelsBuildTheTree) {
  FDoc.AddPage();
  // Levels 1, 2, 2, 1, 3, 2: a deeper level goes below the last entry, an
  // equal or lower one beside the nearest entry above it.
  TPdfOutlineEntry* a = FDoc.CreateOutline(u"a", 1, 800);
  TPdfOutlineEntry* b = FDoc.CreateOutline(u"b", 2, 700.9f);
  TPdfOutlineEntry* c = FDoc.CreateOutline(u"c", 2, -5);
  TPdfOutlineEntry* d = FDoc.CreateOutline(u"d", 1, 500);
  TPdfOutlineEntry* e = FDoc.CreateOutline(u"e", 3, 400);
  TPdfOutlineEntry* f = FDoc.CreateOutline(u"f", 2, 300);
  TPdfOutlineRoot* root = FDoc.OutlineRoot();
  EXPECT_EQ(root->First(), a);
  EXPECT_EQ(root->Last(), d);
  EXPECT_EQ(a->Next(), d);
  EXPECT_EQ(a->First(), b);
  EXPECT_EQ(a->Last(), c);
  EXPECT_EQ(b->Next(), c);
  EXPECT_EQ(c->Prev(), b);
  EXPECT_EQ(d->First(), e);
  // A level-2 entry after a level-3 one goes beside it: it has no entry of
  // level 2 above it inside d.
  EXPECT_EQ(e->Next(), f);
  EXPECT_EQ(f->Parent(), d);
  EXPECT_EQ(root->Count(), 6);
  // Positions are truncated toward zero; a negative one gives no destination.
  ASSERT_NE(b->Dest(), nullptr);
  EXPECT_EQ(b->Dest()->Top(), 700);
  EXPECT_EQ(c->Dest(), nullptr);
  EXPECT_EQ(b->Level(), 2);
  EXPECT_EQ(b->Title(), u"b");
}

class PdfNavigationNoOutlines : public PdfNavigation {
 protected:
  PdfNavigationNoOutlines() : PdfNavigation(false) {}
};

TEST_F(PdfNavigationNoOutlines, OutlinesOffGiveNoEntriesAndNoRoot) {
  FDoc.AddPage();
  EXPECT_EQ(FDoc.CreateOutline(u"x", 1, 100), nullptr);
  EXPECT_EQ(Raised<EPdfInvalidOperation>([&] { FDoc.OutlineRoot(); }), "TPdfDocument.Document is null");
  EXPECT_EQ(FDoc.Root()->Data()->ValueByName("Outlines"), nullptr);
  // The skeleton keeps its numbers: catalog, information, page tree.
  EXPECT_EQ(FDoc.Info()->Data()->ObjectNumber(), 2);
}

TEST_F(PdfNavigation, OutlineEntryWithPositionNeedsAPage) {
  EXPECT_EQ(Raised<EPdfInvalidOperation>([&] { FDoc.CreateOutline(u"x", 1, 100); }), "TPdfDocument.Document is null");
  const int objects = FDoc.Xref()->ItemCount();
  EXPECT_EQ(Raised<EPdfInvalidOperation>([&] { FDoc.OutlineRoot()->AddChild(10); }), "TPdfDocument.Document is null");
  EXPECT_EQ(FDoc.Xref()->ItemCount(), objects);
  // Without a position no page is needed.
  EXPECT_NE(FDoc.CreateOutline(u"x", 1, -1), nullptr);
}

TEST_F(PdfNavigation, HugeOutlinesSaveWithoutRecursion) {
  FDoc.AddPage();
  // Many siblings (the replay's test takes 100 000) and a chain 5 000 levels
  // deep below the last of them.
  constexpr int kSiblings = 1000, kDepth = 5000;
  for (int i = 0; i < kSiblings; ++i) FDoc.CreateOutline(u"s", 1, -1);
  TPdfOutlineEntry* deepest = FDoc.OutlineRoot()->Last();
  for (int i = 0; i < kDepth; ++i) deepest = deepest->AddChild(-1);
  const std::string pdf = pdftest::SaveToString(FDoc);
  TPdfOutlineRoot* root = FDoc.OutlineRoot();
  EXPECT_EQ(root->Count(), kSiblings + kDepth);
  EXPECT_NE(Body(root->Data()).find("/Count " + std::to_string(kSiblings + kDepth)), std::string::npos);
  // The last entries of both lists were filled.
  EXPECT_NE(Body(deepest->Data()).find("/Parent " + Ref(deepest->Parent()->Data())), std::string::npos);
  EXPECT_NE(Body(root->Last()->Data()).find("/Prev "), std::string::npos);
  EXPECT_NE(Body(root->First()->Data()).find("/Next "), std::string::npos);
}

// ---- annotations, bookmarks and links -------------------------------------------------------

TEST_F(PdfNavigation, AnnotationsGoOnTheCurrentPage) {
  const int before = FDoc.Xref()->ItemCount();
  EXPECT_EQ(Raised<EPdfInvalidOperation>([&] {
              FDoc.CreateAnnotation(TPdfAnnotationSubType::asTextNotes, TPdfRect{1, 2, 3, 4});
            }),
            "GetPage");
  EXPECT_EQ(FDoc.Xref()->ItemCount(), before);
  TPdfPage* page = FDoc.AddPage();
  TPdfDictionary* note = FDoc.CreateAnnotation(TPdfAnnotationSubType::asTextNotes, TPdfRect{10.5f, 20, 30.25f, 40});
  TPdfDictionary* link = FDoc.CreateAnnotation(TPdfAnnotationSubType::asLink, TPdfRect{1, 2, 3, 4});
  EXPECT_EQ(Body(note), "<</Type/Annot/Subtype/Text/F 4/Rect[10.5 20 30.25 40]>>");
  EXPECT_EQ(Body(link), "<</Type/Annot/Subtype/Link/F 4/Rect[1 2 3 4]>>");
  EXPECT_EQ(Body(page->ValueByName("Annots")), "[" + Ref(note) + " " + Ref(link) + "]");
  EXPECT_TRUE(note->SaveAtTheEnd());
}

TEST_F(PdfNavigation, LinksFindTheirBookmarkBeforeAndAfterItIsMade) {
  TPdfPage* page = FDoc.AddPage();
  TPdfDictionary* early1 = FDoc.CreateLink(TPdfRect{0, 0, 10, 10}, "target");
  TPdfDictionary* early2 = FDoc.CreateLink(TPdfRect{0, 20, 10, 30}, "target");
  TPdfDictionary* orphan = FDoc.CreateLink(TPdfRect{0, 40, 10, 50}, "nowhere");
  EXPECT_EQ(early1->ValueByName("Dest"), nullptr);
  // Halves round to even.
  FDoc.CreateBookMark(600.5f, "target");
  TPdfDictionary* late = FDoc.CreateLink(TPdfRect{0, 60, 10, 70}, "target");
  const std::string dest = "[" + Ref(page) + "/XYZ 0 600 0]";
  for (TPdfDictionary* link : {early1, early2, late}) EXPECT_EQ(Body(link->ValueByName("Dest")), dest);
  EXPECT_EQ(orphan->ValueByName("Dest"), nullptr);
  // Names are UTF-8 bytes, compared exactly.
  FDoc.AddPage();
  FDoc.CreateBookMark(10, "\xD0\x96");
  TPdfDictionary* cyrillic = FDoc.CreateLink(TPdfRect{}, "\xD0\x96");
  EXPECT_NE(cyrillic->ValueByName("Dest"), nullptr);
  EXPECT_EQ(FDoc.CreateLink(TPdfRect{}, "Target")->ValueByName("Dest"), nullptr);
}

TEST_F(PdfNavigation, BookmarkNamesMustBeNewAndNotEmpty) {
  EXPECT_EQ(Raised<EPdfInvalidOperation>([&] { FDoc.CreateBookMark(1, "a"); }), "TPdfDocument.Document is null");
  FDoc.AddPage();
  FDoc.CreateBookMark(1, "a");
  EXPECT_EQ(Raised<EPdfInvalidValue>([&] { FDoc.CreateBookMark(2, "a"); }), "Duplicated or void bookmark name \"a\"");
  EXPECT_EQ(Raised<EPdfInvalidValue>([&] { FDoc.CreateBookMark(2, ""); }), "Duplicated or void bookmark name \"\"");
}

TEST_F(PdfNavigation, ANewSkeletonForgetsBookmarksAndWaitingLinks) {
  FDoc.AddPage();
  FDoc.CreateLink(TPdfRect{}, "later");
  FDoc.CreateBookMark(5, "known");
  FDoc.CreateOutline(u"x", 1, 5);
  // Switching optional content on starts a new skeleton: what pointed into
  // the old objects must be gone, and the names free again.
  FDoc.SetUseOptionalContent(true);
  FDoc.AddPage();
  FDoc.CreateBookMark(5, "known");
  FDoc.CreateBookMark(7, "later");
  TPdfOutlineEntry* e = FDoc.CreateOutline(u"y", 1, 5);
  EXPECT_EQ(e->Parent(), FDoc.OutlineRoot());
  EXPECT_EQ(FDoc.OutlineRoot()->Count(), 1);
  pdftest::SaveToString(FDoc);
}

// ---- optional content -------------------------------------------------------------------------

TEST_F(PdfNavigation, OptionalContentGroupsAndTheirViewerOrder) {
  EXPECT_EQ(FDoc.CreateOptionalContentGroup(nullptr, u"off", true), nullptr);
  FDoc.SetUseOptionalContent(true);
  TPdfDictionary* oc = FDoc.Root()->Data()->PdfDictionaryByName("OCProperties");
  ASSERT_NE(oc, nullptr);
  TPdfDictionary* d = oc->PdfDictionaryByName("D");
  auto* a = FDoc.CreateOptionalContentGroup(nullptr, u"A", true);
  auto* b = FDoc.CreateOptionalContentGroup(nullptr, u"B", false);
  EXPECT_EQ(Body(a), "<</Type/OCG/Name(A)>>");
  // A parent that is the last item gets an array of children after it;
  // a second child joins that array; a grandchild nests below its parent.
  auto* b1 = FDoc.CreateOptionalContentGroup(b, u"B1", true);
  auto* b2 = FDoc.CreateOptionalContentGroup(b, u"B2", true);
  auto* b11 = FDoc.CreateOptionalContentGroup(b1, u"B11", false);
  // A parent followed by another group gets its array inserted after it.
  auto* a1 = FDoc.CreateOptionalContentGroup(a, u"A1", true);
  // A parent not listed in the order: the group is not listed either.
  auto* stray = FDoc.CreateOptionalContentGroup(a1, u"stray", true);
  TPdfOptionalContentGroup lonely(FDoc.Xref());
  auto* unknown = FDoc.CreateOptionalContentGroup(&lonely, u"u", true);
  EXPECT_EQ(Body(d->ValueByName("Order")), "[" + Ref(a) + "[" + Ref(a1) + "[" + Ref(stray) + "]] " + Ref(b) + "[" +
                                               Ref(b1) + "[" + Ref(b11) + "] " + Ref(b2) + "]]");
  EXPECT_EQ(Body(d->ValueByName("OFF")), "[" + Ref(b) + " " + Ref(b11) + "]");
  EXPECT_EQ(Body(oc->ValueByName("OCGs")), "[" + Ref(a) + " " + Ref(b) + " " + Ref(b1) + " " + Ref(b2) + " " +
                                               Ref(b11) + " " + Ref(a1) + " " + Ref(stray) + " " + Ref(unknown) + "]");

  FDoc.CreateOptionalContentRadioGroup({a, nullptr, b});
  FDoc.CreateOptionalContentRadioGroup({nullptr});
  FDoc.CreateOptionalContentRadioGroup({});
  EXPECT_EQ(Body(d->ValueByName("RBGroups")), "[[" + Ref(a) + " " + Ref(b) + "]]");
}

TEST_F(PdfNavigation, DeepGroupNestingIsSearchedWithoutRecursion) {
  FDoc.SetUseOptionalContent(true);
  TPdfOptionalContentGroup* g = FDoc.CreateOptionalContentGroup(nullptr, u"0", true);
  constexpr int kDepth = 1000;
  for (int i = 0; i < kDepth; ++i) g = FDoc.CreateOptionalContentGroup(g, u"n", true);
  // The deepest group sits kDepth arrays down: [g0[g1[...[gN]...]]].
  TPdfDictionary* d = FDoc.Root()->Data()->PdfDictionaryByName("OCProperties")->PdfDictionaryByName("D");
  const std::string order = Body(d->ValueByName("Order"));
  EXPECT_EQ(order.substr(order.size() - Ref(g).size() - kDepth - 1), Ref(g) + std::string(kDepth + 1, ']'));
  EXPECT_EQ(std::count(order.begin(), order.end(), '['), kDepth + 1);
}

// ---- a whole file ---------------------------------------------------------------------------------

TEST_F(PdfNavigation, FileWithEveryKindIsValidForQpdf) {
  if (!pdftest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed (scripts/setup installs it)";
  pdftest::TempDir dir;
  for (bool pdf15 : {false, true}) {
    TPdfDocument doc(true);
    doc.SetUseOptionalContent(true);
    doc.SetGeneratePDF15File(pdf15);
    TPdfOptionalContentGroup* layer = doc.CreateOptionalContentGroup(nullptr, u"Layer", false);
    doc.CreateOptionalContentGroup(layer, u"Sublayer", true);
    doc.AddPage();
    doc.CreateLink(TPdfRect{50, 700, 200, 720}, "second");
    doc.CreateOutline(u"Chapter 1", 1, 800);
    doc.CreateOutline(u"\u0420\u0430\u0437\u0434\u0435\u043B", 2, 600);
    doc.CreateAnnotation(TPdfAnnotationSubType::asTextNotes, TPdfRect{10, 10, 30, 30});
    doc.Canvas().BeginMarkedContent(layer);
    doc.Canvas().Rectangle(100, 100, 50, 50);
    doc.Canvas().Fill();
    doc.Canvas().EndMarkedContent();
    doc.AddPage();
    doc.CreateBookMark(400, "second");
    doc.CreateOutline(u"Chapter 2", 1, 400);
    doc.Root()->SetOpenAction(doc.CreateDestination());
    const std::string path = dir.File(pdf15 ? "nav15.pdf" : "nav14.pdf");
    ASSERT_TRUE(doc.SaveToFile(path));
    const auto check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_NE(check.Output.find("No syntax or stream encoding errors"), std::string::npos) << check.Output;
    const auto json = pdftest::Run("qpdf --json --json-key=outlines '" + path + "'");
    EXPECT_NE(json.Output.find("Chapter 2"), std::string::npos) << json.Output;
    EXPECT_NE(json.Output.find("Chapter 1"), std::string::npos);
  }
}

}  // namespace
}  // namespace tabrix
