#pragma once
// Documents and envelopes for the converter's acceptance tests, made with
// the test-only builders (never the product's writer).

#include <string>
#include <vector>

namespace tabrix::testing {

// A document of `rows` rows of `rowHeight` pixels, `width` pixels wide, one
// text per row (UTF-8; stored in code page 1251), with borders; header and
// footer cells when their texts are not empty.
struct RowsDocument {
  std::vector<std::string> Texts;
  int RowHeight = 40;
  int Width = 600;
  std::string Header;  // the first row becomes the header cell
  std::string Footer;  // the last row becomes the footer cell
  // The footer's output type (10: the page count) and mask (UTF-8, none when empty).
  int FooterOutType = 0;
  std::string FooterMask;
  int LeftMarginMM = 10;
  int TopMarginMM = 10;
  // The picture blob of the first text row (none when empty), stretched
  // into the cell or drawn at its own size.
  std::string Picture;
  // Texts stored as UTF-8, for characters code page 1251 lacks.
  bool Utf8Texts = false;
  bool StretchPicture = true;
  // The face and size of every row.
  std::string FontName = "Arial";
  int FontSize = 10;
};
std::string BuildRowsDocument(const RowsDocument& doc);

// The picture blob of a metafile whose frame is 100 device pixels square
// and which draws a black box inside its frame and another one above it, as
// charting programs record.
std::string OverhangingPictureBlob();

// The picture blob of a metafile file's bytes.
std::string MetafilePictureBlob(const std::string& emf);

// A table of one row of `columns` cells ("Col 1", "Col 2", ...) of
// `columnWidth` pixels, 40 pixels high, under a title row (ASCII) that spans
// them all; every cell has borders.
std::string BuildWideTable(int columns, int columnWidth, const std::string& title);

// An envelope: `document` as the root's data (none when empty) and one stamp
// child per entry of `stamps`, each a list of "name=value" attributes.
std::string BuildEnvelope(const std::string& document, const std::vector<std::vector<std::string>>& stamps);

}  // namespace tabrix::testing
