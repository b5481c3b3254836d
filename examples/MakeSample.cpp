// make-sample OUTPUT.zvk: writes a realistic register of payment documents,
// the document scripts/demo converts. Header with title and date, a body
// table bound to a data cluster of 60 records (several pages), Cyrillic and
// Latin texts, money with its sum in words, a picture, borders, and a footer
// with page numbers.
#include <cstdio>
#include <memory>

#include "document/Cell.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/PageParameters.h"
#include "document/Root.h"
#include "foundation/ProcessServices.h"
#include "foundation/TextSettings.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// 60 records of 24 units make the data row 1440 units tall.
constexpr int kRecords = 60;
constexpr int kRecordHeight = 24;
constexpr int kWidth = 700;
// Heights of the rows of the document, top to bottom.
constexpr int kHeaderHeight = 70;
constexpr int kTitlesHeight = 30;
constexpr int kTotalHeight = 28;
constexpr int kWordsHeight = 44;
constexpr int kPictureHeight = 90;
constexpr int kFooterHeight = 26;
// Column starts of the table, in pixels.
constexpr int kColumns[] = {0, 50, 300, 540};

// Picked with (r * 5) % 6. Because 5 and 6 share no factor, this cycles through all six: r = 0, 1,
// 2 give 0, 5, 4.
const char16_t* const kParties[] = {u"ООО «Северный ветер»", u"АО «Квадрат»",      u"Baltic Trade Ltd.",
                                    u"ИП Соколова Е. В.",    u"Nordic Paper GmbH", u"ООО «Ладога-Сервис»"};
const char16_t* const kKinds[] = {u"Счёт", u"Invoice", u"Акт", u"Накладная"};

// Sets all four border lines to solid black at the given width and turns on the outlines of every
// side.
void Frame(TCell* cell, int width = 1) {
  cell->Borders().SetAll(psSolid, width, clBlack);
  cell->IncludeOutLines({olLeft, olRight, olTop, olBottom});
}

void SetFont(TCell* cell, int size, bool bold) {
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(size);
  font.SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
  cell->SetFont(&font);
}

// Splits `row` into the table's columns, one text each.
void Columns(TCell* row, const std::vector<UnicodeString>& texts, bool bold) {
  // Splits the row side by side at 50, 300 and 540. Column start 0 is skipped, since the row
  // already begins there.
  row->SetVertical(false);
  for (std::size_t i = 1; i < std::size(kColumns); ++i) row->AddCell(kColumns[i]);
  std::size_t i = 0;
  for (TCell* c = row->FirstCell(); c; c = c->NextCell(), ++i) {
    // A text list shorter than the columns leaves the remaining cells empty; the data row passes
    // none.
    if (i < texts.size()) c->SetText(texts[i]);
    SetFont(c, 9, bold);
    Frame(c);
    c->SetVertAlignment(alVertCenter);
    // Bold rows and column 0 are centred, column 3 is right-aligned, and the rest are
    // left-aligned.
    c->SetHorzAlignment(i == 0 || bold ? alHorzCenter : (i == 3 ? alHorzRight : alHorzLeft));
  }
}

// A small company mark: a blue disc with a white bar, as a BMP.
std::unique_ptr<TMemoryStream> Logo() {
  TBitmap logo(120, 80);
  TCanvas* canvas = logo.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(TRect(0, 0, 120, 80));
  canvas->Brush()->SetColor(TColor(0xA05010));
  canvas->Pen()->SetColor(TColor(0x603008));
  canvas->Ellipse(20, 4, 92, 76);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(TRect(36, 34, 76, 46));
  auto stream = std::make_unique<TMemoryStream>();
  logo.SaveToStream(stream.get());
  // Rewound so that the picture loader reads the bitmap from its first byte.
  stream->SetPosition(0);
  return stream;
}

int Make(const UnicodeString& fileName) {
  auto control = TCustomCellControl::CreateInvisible();
  TRoot* root = control->Root();
  const int dataHeight = kRecords * kRecordHeight;
  const int heights[] = {kHeaderHeight, kTitlesHeight,  dataHeight,   kTotalHeight,
                         kWordsHeight,  kPictureHeight, kFooterHeight};
  // The heights sum to 70 + 30 + 1440 + 28 + 44 + 90 + 26 = 1728, the document's height.
  int total = 0;
  for (int h : heights) total += h;
  root->SetDocBounds(0, 0, kWidth, total);
  root->SetVertical(true);
  int offset = 0;
  // Splits at the running offsets 70, 100, 1540, 1568, 1612 and 1702. The last height needs no
  // split, since it ends at the document's bottom.
  for (std::size_t i = 0; i + 1 < std::size(heights); ++i) root->AddCell(offset += heights[i]);
  // The row order here must follow the order of heights.
  TCell* header = root->FirstCell();
  TCell* titles = header->NextCell();
  TCell* data = titles->NextCell();
  TCell* totalRow = data->NextCell();
  TCell* words = totalRow->NextCell();
  TCell* picture = words->NextCell();
  TCell* footer = picture->NextCell();

  // Header: the title on the left, the date on the right.
  header->SetName(u"Header");
  header->SetVertical(false);
  header->AddCell(500);
  // The \r\n breaks the title into two lines.
  header->FirstCell()->SetText(u"Реестр платёжных документов\r\nPayment register No. 17");
  SetFont(header->FirstCell(), 13, true);
  header->FirstCell()->SetVertAlignment(alVertCenter);
  header->FirstCell()->NextCell()->SetText(u"от 13.12.2026");
  SetFont(header->FirstCell()->NextCell(), 10, false);
  header->FirstCell()->NextCell()->SetVertAlignment(alVertCenter);
  header->FirstCell()->NextCell()->SetHorzAlignment(alHorzRight);

  Columns(titles, {u"№", u"Документ / Document", u"Контрагент / Counterparty", u"Сумма, руб."}, true);

  // The body table: one record slot per record of the data cluster.
  Columns(data, {}, false);
  const char16_t* const fields[] = {u"No", u"Doc", u"Party", u"Amount"};
  std::size_t f = 0;
  // Names the columns in order. It relies on Columns having made exactly the four cells listed in
  // fields.
  for (TCell* c = data->FirstCell(); c; c = c->NextCell()) c->SetName(fields[f++]);
  data->LastChildLeaf()->SetOutType(otMoney);
  data->SetBrowseType(btDown);
  // The record size equals kRecordHeight, the slot each record takes in the data row.
  data->SetRecordSize(kRecordHeight);
  long long cents = 0;
  for (int r = 0; r < kRecords; ++r) {
    data->Cluster()->SetRecordIndex(r);
    TCell* c = data->FirstCell();
    // Each value goes into the cell's cluster under the current record, not into the cell's own
    // text.
    c->Cluster()->SetText(IntToStr(r + 1));
    c = c->NextCell();
    // For r = 2 this gives "Акт № 1014 / 2026".
    c->Cluster()->SetText(UnicodeString(kKinds[r % 4]) + u" № " + IntToStr(1000 + r * 7) + u" / 2026");
    c = c->NextCell();
    c->Cluster()->SetText(kParties[(r * 5) % 6]);
    c = c->NextCell();
    // For r = 0 the amount is 150000, shown as 1500,00. For r = 1, 7919 % 97 = 62, so 150000 + 62
    // * 123457 + 101 = 7804435, shown as 78044,35.
    const long long amount = 150000 + (r * 7919LL % 97) * 123457 + r * 101;  // kopecks
    cents += amount;
    // Kopecks below 10 get a leading zero, so 5 becomes ",05" rather than ",5".
    c->Cluster()->SetText(IntToStr(amount / 100) + u"," + (amount % 100 < 10 ? u"0" : u"") + IntToStr(amount % 100));
  }
  // Back to the first record once all 60 are filled.
  data->SetRecordIndex(0);

  // Formatted the same way as each amount, from the running total in kopecks.
  const UnicodeString sum = IntToStr(cents / 100) + u"," + (cents % 100 < 10 ? u"0" : u"") + IntToStr(cents % 100);
  Columns(totalRow, {u"", u"", u"Итого / Total:", sum}, true);
  totalRow->LastChildLeaf()->SetOutType(otMoney);
  totalRow->LastChildLeaf()->SetHorzAlignment(alHorzRight);

  // Holds the same numeric text as the total; the output type set next decides how it is shown.
  words->SetText(sum);
  words->SetOutType(otTextMoney);
  SetFont(words, 10, false);
  words->SetVertAlignment(alVertCenter);

  picture->SetVertical(false);
  picture->AddCell(140);
  std::unique_ptr<TMemoryStream> logo = Logo();
  picture->FirstCell()->LoadPictureFromStream(logo.get());
  picture->FirstCell()->NextCell()->SetText(u"Главный бухгалтер ____________ Иванова А. П.\r\nChief accountant");
  picture->FirstCell()->NextCell()->SetVertAlignment(alVertCenter);

  // Footer: the page number on every page.
  footer->SetName(u"Footer");
  footer->SetVertical(false);
  footer->AddCell(560);
  footer->FirstCell()->SetText(u"Tabrix sample · Реестр № 17");
  footer->FirstCell()->NextCell()->SetOutType(otPageIndex);
  footer->FirstCell()->NextCell()->SetText(u"Страница ");
  footer->FirstCell()->NextCell()->SetHorzAlignment(alHorzRight);
  for (TCell* c : {footer->FirstCell(), footer->FirstCell()->NextCell()}) {
    SetFont(c, 8, false);
    c->Borders().SetBorder(2, psSolid, 1, clBlack);  // a rule above
  }

  // Refers to the cells by the names set above, so the names must match.
  control->SetHeaderCell(u"Header");
  control->SetFooterCell(u"Footer");
  TPageParameters* page = control->PageParameters();
  page->SetLeftBorder(15);
  page->SetTopBorder(10);
  page->SetRightBorder(10);
  page->SetBottomBorder(10);
  page->SetPrintOptions({poFirstPageHeader, poHeader, poFooter, poLastPageFooter});
  control->SaveToFile(fileName);
  return 0;
}

}  // namespace
}  // namespace tabrix

int main(int argc, char** argv) {
  // A wrong argument count exits with 2; a thrown Exception exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample OUTPUT.zvk\n");
    return 2;
  }
  // Called for its effect only; the result is discarded.
  tabrix::ModulePath();
  // Lives until main returns, for the whole of Make.
  const tabrix::TTextLayer textLayer;
  try {
    return tabrix::Make(tabrix::Utf8ToUtf16(argv[1]));
  } catch (const tabrix::Exception& e) {
    // Prints the exception's class name and its message converted to UTF-8, then falls through to
    // return 1.
    std::fprintf(stderr, "%s: %s\n", e.ClassName(), tabrix::Utf16ToUtf8(e.Message()).c_str());
  }
  return 1;
}
