/*
 * Reads back what a page metafile draws. The bytes are walked record by record, each text-out item
 * is kept with its reference point, and malformed records fail the test. The lookups below build
 * on that walk so report tests can state pages as row texts. TDoc builds its rows inside one
 * update of an invisible control.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"

namespace tabrix::test {

std::vector<TDrawnText> PageTexts(const TMetafile* page) {
  std::vector<TDrawnText> texts;
  // A missing metafile fails the test but answers an empty list, so the caller's comparison fails
  // instead of crashing.
  if (!page || !page->Handle()) {
    ADD_FAILURE() << "no page metafile";
    return texts;
  }
  const std::vector<BYTE> bytes = EnhMetaFileBytes(page->Handle());
  TEmfReader reader(bytes.data(), bytes.size());
  if (!reader.Open()) {
    ADD_FAILURE() << "page is no metafile: " << reader.Error();
    return texts;
  }
  TEmfRecord rec;
  while (reader.Next(rec)) {
    EXPECT_TRUE(rec.valid) << rec.error;
    // Only EXTTEXTOUTW records carry text. One record may hold several items, and each is kept in
    // order.
    if (rec.type != EMR_EXTTEXTOUTW) continue;
    if (const auto* t = std::get_if<TEmfTextData>(&rec.data))
      for (const TEmfTextItem& item : t->items) texts.push_back({item.text, item.reference.x, item.reference.y});
  }
  // The walk must end at the end of the data with no rejected record, so a page cut short still
  // fails.
  EXPECT_EQ(reader.InvalidCount(), 0u);
  EXPECT_EQ(reader.EndReason(), TEmfWalkEnd::Eof);
  return texts;
}

std::vector<UnicodeString> TextsOf(const TMetafile* page) {
  std::vector<UnicodeString> out;
  for (const TDrawnText& t : PageTexts(page)) out.push_back(t.Text);
  return out;
}

bool PageDraws(const TMetafile* page, const UnicodeString& text) { return TextY(page, text) >= 0; }

std::int32_t TextY(const TMetafile* page, const UnicodeString& text) {
  // The first match wins, and -1 is what PageDraws reads as not drawn.
  for (const TDrawnText& t : PageTexts(page))
    if (t.Text == text) return t.Y;
  return -1;
}

std::int32_t TextX(const TMetafile* page, const UnicodeString& text) {
  for (const TDrawnText& t : PageTexts(page))
    if (t.Text == text) return t.X;
  return -1;
}

UnicodeString Num(const char16_t* prefix, int n) {
  const std::string s = std::to_string(n);
  return UnicodeString(prefix) + UnicodeString(s.begin(), s.end());
}

TDoc::TDoc(std::int32_t width, const std::vector<std::int32_t>& heights) {
  // One recalculation at the end, not one per row: long documents stay cheap.
  Control->BeginUpdate();
  std::int32_t total = 0;
  // For example, heights {400, 400, 400} give a root 1200 high, split at 400 and 800 into three
  // cells.
  for (std::int32_t h : heights) total += h;
  Root->SetDocBounds(0, 0, width, total);
  Root->SetVertical(true);
  std::int32_t offset = 0;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // Splits go only between rows, so n heights make n-1 splits and n cells.
    if (i != 0) Root->AddCell(offset);
    offset += heights[i];
  }
  int index = 0;
  // A single row is the root itself.
  if (heights.size() == 1) {
    // With one height no split is made, and the root itself stands as the only row.
    Root->SetText(u"R0");
    Rows.push_back(Root);
  }
  for (TCell* c = Root->FirstCell(); c; c = c->NextCell()) {
    c->SetText(Num(u"R", index++));
    Rows.push_back(c);
  }
  Control->EndUpdate();
}

void TDoc::SheetMargins(std::int32_t mm) {
  TPageParameters* p = Control->PageParameters();
  p->SetLeftBorder(mm);
  p->SetTopBorder(mm);
  p->SetRightBorder(mm);
  p->SetBottomBorder(mm);
}

}  // namespace tabrix::test
