/*
 * Builds converter test inputs as bytes: each builder fills a test::ZvkDocument or NodeRecord and
 * serializes it with the test builders. Rows stack vertically, each at the running offset, and
 * texts are stored in code page 1251 unless UTF-8 is asked for.
 */
#include "integration/Fixtures.h"

#include "platform/win/strings/CodePages.h"
#include "support/EmfTestBytes.h"
#include "support/NodeStreamBuilder.h"
#include "support/ZvkBuilder.h"

namespace tabrix::testing {

namespace {

std::string Cp1251(const std::string& utf8) { return UnicodeToAnsi(Utf8ToUtf16(utf8), 1251); }

// Every row cell gets vertical alignment 1 and the same border {0, 0, 1} on all four sides;
// `offset` is its position within its parent.
test::ZvkCell Row(const std::string& text, int offset, const std::string& name) {
  test::ZvkCell c;
  c.Offset = offset;
  c.Text = Cp1251(text);
  c.Name = name;
  c.VertAlignment = 1;
  std::array<test::ZvkBorder, 4> borders{};
  for (auto& b : borders) b = test::ZvkBorder{0, 0, 1};
  c.Borders = borders;
  return c;
}

}  // namespace

std::string BuildRowsDocument(const RowsDocument& doc) {
  test::ZvkDocument d;
  d.Width = doc.Width;
  d.Root.Vertical = true;  // rows one below the other
  d.Fonts.front().Name = doc.FontName;
  d.Fonts.front().Size = doc.FontSize;
  // The running offset places each cell: a header and two texts at RowHeight 40 sit at 0, 40 and
  // 80, making the height 120.
  int offset = 0;
  if (!doc.Header.empty()) {
    d.Root.Children.push_back(Row(doc.Header, offset, "Header"));
    d.HeaderName = "Header";
    offset += doc.RowHeight;
  }
  for (std::size_t i = 0; i < doc.Texts.size(); ++i) {
    d.Root.Children.push_back(Row(doc.Texts[i], offset, "R" + std::to_string(i + 1)));
    // Replaces the 1251 text that Row stored with the raw UTF-8 and flags it as such.
    if (doc.Utf8Texts) {
      d.Root.Children.back().Text = doc.Texts[i];
      d.Root.Children.back().TextUtf8 = true;
    }
    // Only the first text row can carry the picture, never the header.
    if (i == 0 && !doc.Picture.empty()) {
      d.Root.Children.back().Picture = doc.Picture;
      if (!doc.StretchPicture) d.Root.Children.back().OptionBits &= ~0x20u;  // the stored stretch bit
    }
    offset += doc.RowHeight;
  }
  if (!doc.Footer.empty()) {
    d.Root.Children.push_back(Row(doc.Footer, offset, "Footer"));
    d.Root.Children.back().OutType = doc.FooterOutType;
    if (!doc.FooterMask.empty()) d.Root.Children.back().Mask = Cp1251(doc.FooterMask);
    d.FooterName = "Footer";
    offset += doc.RowHeight;
  }
  // With no header, texts or footer the offset stays 0, so the height falls back to one RowHeight.
  d.Height = offset > 0 ? offset : doc.RowHeight;
  // Stored page-option bits: 1 a header on every page, 2 a footer on every page.
  d.PageInfo = static_cast<std::uint16_t>((doc.Header.empty() ? 0 : 1) | (doc.Footer.empty() ? 0 : 2));
  d.Margins = {doc.LeftMarginMM, doc.TopMarginMM, 10, 10};
  return test::BuildZvk(d);
}

std::string OverhangingPictureBlob() {
  constexpr std::uint32_t kCreateBrush = 39, kSelectObject = 37, kRectangle = 43;
  test::TEmfBytes b;
  b.Header(99, 99);
  b.Patch(12, static_cast<std::uint32_t>(-50));  // the bounds' top: drawing above the frame
  b.Begin(kCreateBrush).U32(1).U32(0).U32(0).U32(0).End();
  b.Begin(kSelectObject).U32(1).End();
  // The first box lies at negative y, above the frame; the second lies inside it.
  b.Begin(kRectangle).Ints({10, -50, 90, -10}).End();
  b.Begin(kRectangle).Ints({10, 10, 90, 90}).End();
  b.Eof();
  const std::vector<std::uint8_t> emf = b.Finish(2);
  return MetafilePictureBlob(std::string(emf.begin(), emf.end()));
}

std::string MetafilePictureBlob(const std::string& emf) {
  // The blob is "!!!", a raw 32-bit 3, the tag "emf", then the metafile bytes unchanged.
  std::string blob = "!!!";
  test::PutRaw32(blob, 3);
  blob += "emf";
  blob += emf;
  return blob;
}

std::string BuildWideTable(int columns, int columnWidth, const std::string& title) {
  test::ZvkDocument d;
  // Five columns of 120 give width 600. The title sits at 0 and the column row at 40, so height 80
  // holds both.
  d.Width = columns * columnWidth;
  d.Height = 80;
  d.Root.Vertical = true;
  d.Root.Children.push_back(Row(title, 0, "Title"));
  test::ZvkCell row;
  row.Offset = 40;
  for (int i = 0; i < columns; ++i) row.Children.push_back(Row("Col " + std::to_string(i + 1), i * columnWidth, ""));
  d.Root.Children.push_back(row);
  return test::BuildZvk(d);
}

std::string BuildEnvelope(const std::string& document, const std::vector<std::vector<std::string>>& stamps) {
  NodeRecord root;
  // An empty document leaves the root without data; each stamp attribute is converted to 1251.
  if (!document.empty()) root.WithData(document);
  for (const auto& attributes : stamps) {
    NodeRecord stamp("Stamp");
    for (const auto& a : attributes) stamp.WithAttribute(Cp1251(a));
    root.WithChild(stamp);
  }
  return root.Bytes();
}

}  // namespace tabrix::testing
