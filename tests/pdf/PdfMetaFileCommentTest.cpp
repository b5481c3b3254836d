// The replay's comment records: navigation marks recorded with the
// platform's GdiComment on a metafile DC become outline entries, bookmarks
// and links; damaged or foreign comments are skipped without harm.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfMetaFileInternal.h"
#include "pdf/PdfPage.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "support/EmfTestBytes.h"

namespace tabrix {
namespace {

using test::TEmfBytes;

using pdftest::Ref;
std::string Body(TPdfObject* o) { return pdftest::BareValue(o); }

// The bytes of one of the system's comments: the kind byte, then `payload`.
std::string Mark(TPdfGDIComment kind, const std::string& payload) { return std::string(1, char(kind)) + payload; }
std::string Outline(std::uint8_t level, const std::string& title) {
  return Mark(pgcOutline, std::string(1, char(level)) + title);
}
std::string Link(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const std::string& name) {
  std::string rect(16, '\0');
  const std::int32_t v[4] = {l, t, r, b};
  std::memcpy(rect.data(), v, 16);
  return Mark(pgcLink, rect + name);
}

void Comment(HDC dc, const std::string& data) {
  GdiComment(dc, static_cast<UINT>(data.size()), reinterpret_cast<const BYTE*>(data.data()));
}

void Comment(TEmfBytes& b, const std::string& data) {
  b.Begin(EMR_GDICOMMENT).U32(static_cast<std::uint32_t>(data.size())).Raw(data.data(), data.size()).Pad4().End();
}

// Replays the metafile onto a new page of `doc`.
void Replay(TPdfDocument& doc, HENHMETAFILE mf) {
  ASSERT_TRUE(mf);
  doc.AddPage();
  doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
  DeleteEnhMetaFile(mf);
}

void Replay(TPdfDocument& doc, TEmfBytes& b) {
  b.Eof();
  const std::vector<std::uint8_t> bytes = b.Finish();
  Replay(doc, SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
}

class PdfMetaFileComments : public ::testing::Test {
 protected:
  PdfMetaFileComments() { FDoc.SetCompressionMethod(TPdfCompressionMethod::cmNone); }
  pdftest::FixedClock FClock;
  TPdfDocument FDoc{true};
};

TEST_F(PdfMetaFileComments, RecordedMarksBecomeOutlinesBookmarksAndLinks) {
  // The page is 842 points high; the metafile's device has 96 pixels per
  // inch, so y pixels lie 842 - 0.75 y points up the page.
  const RECT frame{0, 0, 21000, 29700};
  HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
  MoveToEx(dc, 0, 100, nullptr);
  Comment(dc, Outline(1, " \t Chapter \xD0\x96\r\n"));
  Comment(dc, Link(10, 300, 110, 340, "later"));
  MoveToEx(dc, 0, 200, nullptr);
  Comment(dc, Mark(pgcBookmark, "here"));
  Comment(dc, Link(10, 20, 110, 60, "here"));
  MoveToEx(dc, 0, 400, nullptr);
  Comment(dc, Mark(pgcBookmark, "later"));
  Comment(dc, Outline(2, "Section"));
  Comment(dc, Outline(1, "Appendix"));
  Rectangle(dc, 50, 50, 150, 150);
  Replay(FDoc, CloseEnhMetaFile(dc));

  TPdfPage* page = FDoc.RawPages().at(0);
  TPdfOutlineRoot* root = FDoc.OutlineRoot();
  EXPECT_EQ(root->Count(), 3);
  TPdfOutlineEntry* chapter = root->First();
  ASSERT_NE(chapter, nullptr);
  EXPECT_EQ(chapter->Title(), u"Chapter \u0416");
  ASSERT_NE(chapter->Dest(), nullptr);
  EXPECT_EQ(chapter->Dest()->Top(), 767);
  ASSERT_NE(chapter->First(), nullptr);
  EXPECT_EQ(chapter->First()->Title(), u"Section");
  EXPECT_EQ(chapter->First()->Dest()->Top(), 542);
  EXPECT_EQ(chapter->Next(), root->Last());
  EXPECT_EQ(root->Last()->Title(), u"Appendix");

  TPdfArray* annots = page->PdfArrayByName("Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->ItemCount(), 2);
  auto* early = dynamic_cast<TPdfDictionary*>(annots->GetItems(0));
  auto* late = dynamic_cast<TPdfDictionary*>(annots->GetItems(1));
  // Links made before and after their bookmark both point at it.
  EXPECT_EQ(Body(early->ValueByName("Dest")), "[" + Ref(page) + "/XYZ 0 542 0]");
  EXPECT_EQ(Body(late->ValueByName("Dest")), "[" + Ref(page) + "/XYZ 0 692 0]");
  // The rectangle (10, 20)-(110, 60) as GDI covers it, bottom first.
  EXPECT_EQ(Body(late->ValueByName("Rect")), "[7.5 797.75 81.75 827]");
  EXPECT_EQ(Body(late->ValueByName("Subtype")), "/Link");
  // The drawing around the comments is replayed as usual.
  EXPECT_NE(FDoc.Canvas().Contents()->Writer().ToPDFString().find(" re\n"), std::string::npos);
  pdftest::ExpectQpdfAccepts(FDoc, "marks.pdf");
}

TEST_F(PdfMetaFileComments, DamagedAndForeignCommentsAreSkipped) {
  TEmfBytes b;
  b.Header(800, 1100);
  // cbData beyond the record: the reader refuses the record.
  b.Begin(EMR_GDICOMMENT).U32(100).U8(pgcOutline).U8(1).U8('X').U8('Y').End();
  // Too short for what the kind needs.
  Comment(b, Mark(pgcOutline, std::string(1, '\1')));  // a level but no title
  Comment(b, Mark(pgcBookmark, ""));                   // the kind byte alone
  Comment(b, Link(1, 2, 3, 4, ""));                    // a rectangle but no name
  // Kinds of other writers: the platform's public comment and unknown bytes.
  Comment(b, std::string("GDIC\x02\0\0\0payload", 15));
  Comment(b, Mark(static_cast<TPdfGDIComment>(3), "other"));
  Comment(b, Mark(static_cast<TPdfGDIComment>(255), "other"));
  // Absurd level, invalid UTF-8 and an extreme rectangle still make sound
  // objects.
  Comment(b, Outline(255,
                     "\xFF\xFE"
                     "ab\xC3"));
  Comment(b, Link(INT_MIN, INT_MIN, INT_MAX, INT_MAX, "\xFF"));
  // The same bookmark name twice: the first place keeps it and the page
  // goes on.
  b.Begin(EMR_MOVETOEX).I32(0).I32(100).End();
  Comment(b, Mark(pgcBookmark, "dup"));
  b.Begin(EMR_MOVETOEX).I32(0).I32(300).End();
  Comment(b, Mark(pgcBookmark, "dup"));
  b.Begin(EMR_RECTANGLE).Ints({10, 10, 90, 90}).End();
  Replay(FDoc, b);

  TPdfOutlineRoot* root = FDoc.OutlineRoot();
  ASSERT_EQ(root->Count(), 1);
  EXPECT_EQ(root->First()->Level(), 255);
  EXPECT_EQ(root->First()->Title(), u"\uFFFD\uFFFDab\uFFFD");
  TPdfPage* page = FDoc.RawPages().at(0);
  TPdfArray* annots = page->PdfArrayByName("Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->ItemCount(), 1);
  const std::string rect = Body(dynamic_cast<TPdfDictionary*>(annots->GetItems(0))->ValueByName("Rect"));
  EXPECT_EQ(rect.find("nan"), std::string::npos) << rect;
  EXPECT_EQ(rect.find("inf"), std::string::npos) << rect;
  EXPECT_EQ(Body(FDoc.CreateLink(TPdfRect{}, "dup")->ValueByName("Dest")), "[" + Ref(page) + "/XYZ 0 767 0]");
  EXPECT_NE(FDoc.Canvas().Contents()->Writer().ToPDFString().find(" re\n"), std::string::npos);
  pdftest::ExpectQpdfAccepts(FDoc, "damaged.pdf");
}

TEST_F(PdfMetaFileComments, OutlineMarksNeedOutlinesAndMarksNeedADocument) {
  TPdfDocument plain;
  TEmfBytes b;
  b.Header(800, 1100);
  Comment(b, Outline(1, "ignored"));
  Comment(b, Mark(pgcBookmark, "kept"));
  Comment(b, Link(0, 0, 10, 10, "kept"));
  Replay(plain, b);
  EXPECT_EQ(plain.Root()->Data()->ValueByName("Outlines"), nullptr);
  TPdfArray* annots = plain.RawPages().at(0)->PdfArrayByName("Annots");
  ASSERT_NE(annots, nullptr);
  EXPECT_NE(dynamic_cast<TPdfDictionary*>(annots->GetItems(0))->ValueByName("Dest"), nullptr);

  TPdfCanvas lone(nullptr);
  TEmfBytes c;
  c.Header(800, 1100);
  Comment(c, Mark(pgcBookmark, "x"));
  c.Eof();
  const std::vector<std::uint8_t> bytes = c.Finish();
  HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  try {
    lone.RenderMetaFile(mf);
    ADD_FAILURE() << "no exception";
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "GetDoc");
  }
  DeleteEnhMetaFile(mf);
}

TEST_F(PdfMetaFileComments, AHundredThousandSiblingOutlinesReplayAndSave) {
  constexpr int kEntries = 100000;
  TEmfBytes b;
  b.Header(800, 1100);
  for (int i = 0; i < kEntries; ++i) Comment(b, Outline(1, "Row"));
  Replay(FDoc, b);
  EXPECT_EQ(FDoc.OutlineRoot()->Count(), kEntries);
  const std::string pdf = pdftest::SaveToString(FDoc);
  EXPECT_NE(Body(FDoc.OutlineRoot()->Last()->Data()).find("/Prev "), std::string::npos);
  EXPECT_NE(pdf.find("/Type/Outlines/Count 100000/First "), std::string::npos);
}

}  // namespace
}  // namespace tabrix
