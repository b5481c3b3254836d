/*
 * Tests the cell control's stored document format from several sides. Hand-checked bytes load
 * field by field, and written bytes are compared with an independent builder from the test
 * support. Builder documents are read back property by property, rich documents, pictures and
 * files make round trips, embedded roots travel alone, and damaged or hostile input is loaded.
 * Describe turns each cell into one line, so two trees compare line by line and a difference names
 * its cell. Damaged input must leave the empty default document, and failures that are not damage
 * must reach the caller.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/Cell.h"
#include "document/CellWriter.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/DocumentFonts.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/TextSettings.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/graphics/IconImage.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"
#include "support/ZvkBuilder.h"

namespace tabrix {
namespace {

using test::ZvkCell;
using test::ZvkDocument;

std::unique_ptr<TCustomCellControl> NewControl() { return TCustomCellControl::CreateInvisible(); }

// The stream lives only for the call and holds exactly the given bytes.
void LoadBytes(TCustomCellControl& control, const std::string& bytes) {
  TStringStream stream(bytes);
  control.LoadFromStream(&stream);
}

// Returns every byte that SaveToStream wrote, from the start of a fresh stream.
std::string SaveBytes(TCustomCellControl& control) {
  TStringStream stream;
  control.SaveToStream(&stream);
  return stream.DataString();
}

// Every stored property of a cell in one line, so that trees compare as
// lists and a difference shows where it is.
std::string Describe(TCell* c) {
  std::ostringstream o;
  // olDefault is removed before taking the option bits because it does not survive a save: a saved
  // cell loads without it. Keeping it would make every round-trip comparison differ.
  o << Utf16ToUtf8(c->Name()) << " off=" << c->SelfOffset() << " vert=" << c->SplitsVertically()
    << " text=" << Utf16ToUtf8(c->SelfText()) << " formula=" << Utf16ToUtf8(c->Formula())
    << " format=" << Utf16ToUtf8(c->SelfFormat()) << " out=" << int(c->OutType()) << " agg=" << int(c->Aggregate())
    << " va=" << int(c->VertAlignment()) << " ha=" << int(c->HorzAlignment())
    << " opts=" << (c->OutLines() - TCellOutLines{olDefault}).Bits();
  for (const TBorderRec& b : c->Borders().Info) o << " b" << int(b.Style) << "/" << b.Color << "/" << b.Width;
  const TFont* f = c->Font();
  o << " font=" << Utf16ToUtf8(f->Name()) << "/" << f->Size() << "/" << int(f->Style().Bits()) << "/" << f->Color()
    << "/" << int(f->Charset()) << "/" << int(f->Pitch());
  o << " brush=" << c->Brush()->Color() << "/" << int(c->Brush()->Style());
  if (TGraphic* g = c->Graphic()) o << " pic=" << g->ClassName() << "/" << g->Width() << "x" << g->Height();
  o << " mask=" << Utf16ToUtf8(c->Mask()) << " edit=" << Utf16ToUtf8(c->EditMask())
    << " ctl=" << Utf16ToUtf8(c->ControlClass()) << " tag=" << c->Tag() << " link=" << Utf16ToUtf8(c->LinkedCell())
    << "/" << int(c->LinkOperation()) << " tab=" << Utf16ToUtf8(c->Tab()) << " title=" << Utf16ToUtf8(c->Title());
  if (c->HasPickList()) o << " picks=" << Utf16ToUtf8(c->PickList()->Text());
  o << " browse=" << int(c->BrowseType()) << "/" << c->RecordSize();
  for (const TRichInfo* r = c->RichInfo(); r; r = r->Next) {
    o << " run" << int(r->Token) << ":";
    if (r->Token == rtFont) {
      LOGFONTW lf{};
      // A font run's value is a handle that differs between controls, so the run is described by
      // the face, height and weight behind that handle instead.
      GetObjectW(RichInfoFont(*r), sizeof lf, &lf);
      o << Utf16ToUtf8(std::u16string(lf.lfFaceName)) << "/" << lf.lfHeight << "/" << lf.lfWeight;
    } else {
      o << r->Value;
    }
    o << "x" << r->Count;
  }
  return o.str();
}

std::vector<std::string> DescribeTree(TCell* root) {
  std::vector<std::string> lines;
  // ForEach visits the root as well, so there is one line per cell, the root included.
  root->ForEach([&](TCell* c) { lines.push_back(Describe(c)); });
  return lines;
}

int TreeSize(TCell* root) {
  int n = 0;
  root->ForEach([&](TCell*) { ++n; });
  return n;
}

// Checks for the document a failed load leaves: the default root name, a 300 by 200 size and no
// children.
void ExpectEmptyDocument(TCustomCellControl& control) {
  TRoot* root = control.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), u"Root");
  EXPECT_EQ(root->DocWidth(), 300);
  EXPECT_EQ(root->DocHeight(), 200);
  EXPECT_TRUE(root->IsLeaf());
}

// ---- Hand-checked bytes

// A root without children and without font table: inline font, two
// one-byte integers for the alignments, the flags word 0x0080002F.
const unsigned char kTinyDocument[] = {
    0x02, 0x05, 0x02, 0x07, 0x03, 0x2C, 0x01, 0x02, 0x64,  // left 5, top 7, width 300, height 100
    0x04, 0x00, 0x00, 0x00, 0x00,                          // no font table
    0x09,                                                  // splits vertically
    0x06, 0x02, 'h',  'i',                                 // text
    0x06, 0x03, 'D',  'o',  'c',                           // name
    0x06, 0x00, 0x06, 0x00,                                // formula, format
    0x02, 0x00, 0x02, 0x00, 0x02, 0x02, 0x02, 0x01,        // out type, aggregate, vert centre, horz right
    0x04, 0x2F, 0x00, 0x80, 0x00,                          // flags
    0x06, 0x05, 'A',  'r',  'i',  'a',  'l',  0x02, 0x0C,  // font name, size 12
    0x02, 0x01, 0x03, 0xFF, 0x00, 0x02, 0xCC, 0x02, 0x02,  // bold, colour 255, charset 204, fixed
    0x04, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00,              // brush white, solid
    0x02, 0x00,                                            // no children
    0x06, 0x00, 0x06, 0x00, 0x02, 0x00,                    // edit mask, control class, tag
    0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,        // margins 10, 20
    0x1E, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,        // margins 30, 40
    0x10, 0x00, 0x00, 0x00,                                // landscape, padding
    0x06, 0x01, 'H',  0x06, 0x00, 0x06, 0x01, 'F',         // header, body, footer
};

// The "tail" after the document shows that the reader takes exactly the document's bytes and no
// more.
TEST(ZvkDocument, HandCheckedBytesLoad) {
  auto control = NewControl();
  const std::string bytes(reinterpret_cast<const char*>(kTinyDocument), sizeof kTinyDocument);
  TStringStream stream(bytes + "tail");
  control->LoadFromStream(&stream);
  TRoot* root = control->Root();
  EXPECT_EQ(root->Name(), u"Doc");
  EXPECT_EQ(root->SelfText(), u"hi");
  EXPECT_EQ(root->DocLeft(), 5);
  EXPECT_EQ(root->DocTop(), 7);
  EXPECT_EQ(root->DocWidth(), 300);
  EXPECT_EQ(root->DocHeight(), 100);
  EXPECT_TRUE(root->SplitsVertically());
  EXPECT_EQ(root->VertAlignment(), alVertCenter);
  EXPECT_EQ(root->HorzAlignment(), alHorzRight);
  EXPECT_EQ(root->OutLines(), (TCellOutLines{olLeft, olTop, olRight, olBottom, olStretch}));
  EXPECT_EQ(root->Font()->Name(), u"Arial");
  EXPECT_EQ(root->Font()->Size(), 12);
  EXPECT_TRUE(root->Font()->Style().Contains(fsBold));
  EXPECT_EQ(root->Font()->Color(), 255);
  EXPECT_EQ(root->Font()->Charset(), 204);
  EXPECT_EQ(root->Font()->Pitch(), fpFixed);
  EXPECT_EQ(root->Brush()->Color(), 0xFFFFFF);
  const TPageParametersRec params = control->PageParameters()->GetParams();
  EXPECT_EQ(params.LeftBorder, 10);
  EXPECT_EQ(params.BottomBorder, 40);
  EXPECT_EQ(control->PageParameters()->Orientation(), poLandscape);
  EXPECT_EQ(control->HeaderCell(), u"H");
  EXPECT_EQ(control->BodyCell(), u"Doc");  // an empty body name means the root
  EXPECT_EQ(control->FooterCell(), u"F");
  // The stream stops right behind the document.
  EXPECT_EQ(stream.Position(), static_cast<Int64>(sizeof kTinyDocument));
}

TEST(ZvkDocument, WrittenBytesFollowTheStoredLayout) {
  auto control = NewControl();
  TRoot* root = control->Root();
  // Width 400 is 0x0190 and height 1000 is 0x03E8, each written low byte first after its size tag.
  // The texts of 255 and 256 characters sit on both sides of the short-string limit.
  root->SetDocBounds(-1, 55, 400, 1000);
  root->SetSelfText(UnicodeString(255, u'a'));
  root->SetFormula(UnicodeString(256, u'b'));
  const std::string bytes = SaveBytes(*control);
  // Root header: left as stored, top always 0, width, height.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x02\xFF\x02\x00\x03\x90\x01\x03\xE8\x03", 10));
  // The font-table offset counts from its own tag byte to the table.
  ASSERT_EQ(bytes[10], 4);
  // The offset is read from the three low bytes that follow the tag, low byte first.
  const std::size_t offset = static_cast<unsigned char>(bytes[11]) | static_cast<unsigned char>(bytes[12]) << 8 |
                             static_cast<unsigned char>(bytes[13]) << 16;
  // One font record is 44 bytes. With the list-start byte before it, the end byte sits at offset +
  // 45, so the bytes must reach past it.
  ASSERT_LT(10 + offset + 45, bytes.size());
  EXPECT_EQ(bytes[10 + offset], 1);           // list start
  EXPECT_EQ(bytes[10 + offset + 1 + 44], 0);  // one record, list end
  EXPECT_NE(bytes[10 + offset + 1], 0);       // a named font
  // 255 bytes take the short string form, 256 the long one.
  EXPECT_EQ(bytes.substr(15, 3), std::string("\x09\x06\xFF", 3));
  // The 255 text bytes start at 18, so the name 'Root' follows at 16 + 2 + 255 in the short form.
  EXPECT_EQ(bytes.substr(16 + 2 + 255, 6), std::string("\x06\x04Root", 6));
  // The 256-byte formula takes tag 0x0C and a four-byte length, low byte first: 0x00000100 is 256.
  EXPECT_EQ(bytes.substr(16 + 2 + 255 + 6, 5), std::string("\x0C\x00\x01\x00\x00", 5));
}

// ---- The writer against the independent builder

test::ZvkFont BuilderFont(const TFont& f) {
  // The name is converted to the system code page, as the writer stores text.
  return test::ZvkFont{UnicodeToAnsi(f.Name()),
                       f.Size(),
                       f.Style().Bits(),
                       f.Color(),
                       f.Charset(),
                       static_cast<std::uint8_t>(f.Pitch())};
}

bool SameFont(const test::ZvkFont& a, const test::ZvkFont& b) {
  return a.Name == b.Name && a.Size == b.Size && a.Style == b.Style && a.Color == b.Color && a.Charset == b.Charset &&
         a.Pitch == b.Pitch;
}

// The builder's description of what a cell holds apart from its options and
// optional blocks; its font goes to the table in the order fonts are met.
ZvkCell BuilderCell(TCell* c, std::vector<test::ZvkFont>& fonts) {
  ZvkCell z;
  z.Offset = c->SelfOffset();
  z.Vertical = c->SplitsVertically();
  z.Name = UnicodeToAnsi(c->Name());
  z.OptionBits = 0;
  const test::ZvkFont font = BuilderFont(*c->Font());
  // The index starts as the next free slot. If an equal font is already listed, its index replaces
  // it, and only an unmatched font is appended; two cells with the same font therefore share one
  // table entry.
  z.FontIndex = static_cast<std::int32_t>(fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (SameFont(fonts[i], font)) z.FontIndex = static_cast<std::int32_t>(i);
  if (z.FontIndex == static_cast<std::int32_t>(fonts.size())) fonts.push_back(font);
  z.BrushColor = c->Brush()->Color();
  z.BrushStyle = c->Brush()->Style();
  return z;
}

ZvkDocument BuilderDocument(TCustomCellControl& control) {
  ZvkDocument d;
  TRoot* root = control.Root();
  d.Left = root->DocLeft();
  d.Width = root->DocWidth();
  d.Height = root->DocHeight();
  d.Fonts.clear();
  d.Root = BuilderCell(root, d.Fonts);
  d.Margins = {0, 0, 0, 0};
  return d;
}

// Option bits as the stored word holds them, written down apart from the
// product's own table.
TEST(ZvkDocument, WrittenOptionBitsMatchTheStoredWord) {
  // Entries with -1 set no bit of the stored word: olDefault is not stored, and olRichText travels
  // with the runs.
  const std::pair<TCellOutLine, int> bits[] = {
      {olLeft, 0},          {olTop, 1},         {olRight, 2},      {olBottom, 3},        {olStretch, 5},
      {olAutoSize, 6},      {olExactPrint, 8},  {olHideText, 10},  {olVerticalText, 11}, {olPageBreaker, 12},
      {olWholePrint, 14},   {olDontPrint, 15},  {olNoEditing, 17}, {olSingleLine, 18},   {olEllipsis, 20},
      {olOppositeText, 21}, {olReadOnly, 22},   {olReference, 25}, {olAutoInc, 26},      {olRichFormat, 27},
      {olEditFormat, 28},   {olSkipOnAggr, 31}, {olDefault, -1},   {olRichText, -1},
  };
  for (const auto& [option, bit] : bits) {
    SCOPED_TRACE(option);
    auto control = NewControl();
    control->Root()->SetOutLines(TCellOutLines{option});
    ZvkDocument expected = BuilderDocument(*control);
    // Each expected document differs from the default only in that one bit, so a wrong bit
    // position shows as a byte difference.
    if (bit >= 0) expected.Root.OptionBits = 1u << bit;
    EXPECT_EQ(SaveBytes(*control), test::BuildZvk(expected));
  }
  // A pick list travels as its block, not as an option bit.
  auto control = NewControl();
  control->Root()->SetOutLines(TCellOutLines{olPickList});
  control->Root()->PickList()->SetText(u"a\r\nb");
  ZvkDocument expected = BuilderDocument(*control);
  // The block ends every line with CRLF, so "a\r\nb" is stored with a trailing line break.
  expected.Root.PickList = "a\r\nb\r\n";
  EXPECT_EQ(SaveBytes(*control), test::BuildZvk(expected));
}

TEST(ZvkDocument, WrittenRecordsMatchTheIndependentBuilder) {
  auto control = NewControl();
  TRoot* root = control->Root();
  root->SetOutLines(TCellOutLines{olLeft});
  ASSERT_TRUE(root->Split(2));
  TCell* a = root->FirstCell();
  TCell* b = a->NextCell();
  a->SetName(u"A");
  a->SetOutLines(TCellOutLines{olTop, olEllipsis});
  a->SetText(U("Итог"));
  a->SetFormula(u"B*2");
  a->SetSelfFormat(u"0.0");
  a->SetOutType(otFloat);
  a->SetAggregate(agMinChild);
  a->SetVertAlignment(alVertBottom);
  a->SetHorzAlignment(alHorzWidth);
  a->Borders().SetBorder(2, psDot, 2, 0x123456);
  a->Font()->SetName(u"Courier New");
  a->Font()->SetSize(11);
  a->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
  a->Brush()->SetColor(0x0A0B0C);
  a->Brush()->SetStyle(bsCross);
  a->SetMask(u"##");
  a->SetEditMask(u"000");
  a->SetControlClass(u"TEdit");
  // 1 << 40 needs more than 32 bits, so the tag must be stored in its wide form.
  a->SetTag(std::int64_t{1} << 40);
  a->SetLinkedCell(u"B");
  a->SetLinkOperation(loCondition);
  a->SetTab(u"t");
  a->SetTitle(u"Title");
  b->SetName(u"B");
  b->SetOutLines(TCellOutLines{olRichText});
  b->SetText(u"abcdef");
  TRichInfo* runs = NewRichInfo(nullptr, rtColor, 0xFF0000, 1);
  // NewRichInfo links the new run after the one given and returns it, so runs heads a list of
  // three: colour, in-place and flag.
  NewRichInfo(NewRichInfo(runs, rtInplace, 0x90000000u, 2), rtFlag, 7, 3);
  b->SetRichInfo(runs);

  ZvkDocument expected = BuilderDocument(*control);
  // The root's olLeft is bit 0. Cell A's olTop and olEllipsis are bits 1 and 20.
  expected.Root.OptionBits = 1u << 0;
  ZvkCell za = BuilderCell(a, expected.Fonts);
  za.OptionBits = (1u << 1) | (1u << 20);
  // This is the text as the writer stores it, in the system code page.
  za.Text = "\xC8\xF2\xEE\xE3";
  za.Formula = "B*2";
  za.Format = "0.0";
  // The builder takes enumerations as their stored numbers.
  za.OutType = 5;
  za.Aggregate = 2;
  za.VertAlignment = 1;
  za.HorzAlignment = 3;
  za.Borders = std::array<test::ZvkBorder, 4>{};
  (*za.Borders)[2] = test::ZvkBorder{2, 0x123456, 2};
  // Builder borders carry a padding field, which the writer stores as zero.
  for (test::ZvkBorder& side : *za.Borders) side.Padding = 0;
  za.Mask = "##";
  za.EditMask = "000";
  za.ControlClass = "TEdit";
  za.Tag = std::int64_t{1} << 40;
  za.LinkedCell = "B";
  za.LinkOperation = 4;
  za.Tab = "t";
  za.Title = "Title";
  ZvkCell zb = BuilderCell(b, expected.Fonts);
  zb.Text = "abcdef";
  // The flag run is stored as token 0 with value 0, so the 7 given to it does not travel.
  // 0x90000000 checks a value above the signed 32-bit range.
  zb.Runs = std::vector<test::ZvkRun>{{2, 0, {}, 0xFF0000, 1}, {3, 0, {}, 0x90000000LL, 2}, {0, 0, {}, 0, 3}};
  expected.Root.Children = {za, zb};
  // Cell A's font is added to the root's, and B shares the root's font, which makes two table
  // entries.
  ASSERT_EQ(expected.Fonts.size(), 2u);
  EXPECT_EQ(SaveBytes(*control), test::BuildZvk(expected));
}

// ---- Documents of the independent builder

ZvkCell NamedLeaf(const std::string& name, std::int32_t offset) {
  ZvkCell c;
  c.Name = name;
  c.Offset = offset;
  return c;
}

TEST(ZvkDocument, BuilderDocumentLoadsFieldByField) {
  ZvkDocument d;
  d.Left = -40;
  d.Top = 9;
  d.Width = 5;  // below the root's minimum: taken as it is
  d.Fonts = {test::ZvkFont{"Arial", 10, 0, 0, 204, 0}, test::ZvkFont{"Courier New", 8, 2, 0x0000FF, 204, 2}};
  d.Root.Name = "Top";
  d.Root.Vertical = true;
  ZvkCell a = NamedLeaf("A", 0);
  a.Text = "\xCF\xF0\xE8\xE2\xE5\xF2";  // Cyrillic in the system code page
  a.OutType = 4;                        // a formatted number: single line implied
  // Bits 0, 6, 11 and 31 are olLeft, olAutoSize, olVerticalText and olSkipOnAggr in the option
  // table above.
  a.OptionBits = (1u << 0) | (1u << 6) | (1u << 11) | (1u << 31);
  a.FontIndex = 1;
  // Widths past 0..3 read as the nearest (258: whose low byte says 2).
  a.Borders = {
      {test::ZvkBorder{2, 0xFF, 258}, test::ZvkBorder{0, 0, -4}, test::ZvkBorder{1, 5, 2}, test::ZvkBorder{200, 0, 1}}};
  a.BrushColor = 0x00FF00;
  a.BrushStyle = 6;
  a.Mask = "#.##";
  a.PickList = "\xE4\xE0\r\n\xED\xE5\xF2";
  a.EditMask = "999";
  a.ControlClass = "TEdit";
  a.Tag = 0x123456789LL;
  a.LinkedCell = "B";
  a.LinkOperation = 2;
  a.Tab = "t1";
  a.Title = "\xC8\xF2\xEE\xE3";
  ZvkCell b = NamedLeaf("B", 40);
  b.OutType = 99;  // unknown: no format, but single-line all the same
  b.Aggregate = 1;
  b.HorzAlignment = 0x102;  // the low byte counts
  b.FontIndex = 7;          // no such record: the font stays
  d.Root.Children = {a, b};
  d.HeaderName = "A";
  d.FooterName = "B";

  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  TRoot* root = control->Root();
  EXPECT_EQ(root->Name(), u"Top");
  // The stored left of -40 loads as 0.
  EXPECT_EQ(root->DocLeft(), 0);
  EXPECT_EQ(root->DocTop(), 9);
  EXPECT_EQ(root->DocWidth(), 5);
  ASSERT_EQ(TreeSize(root), 3);
  TCell* ca = control->CellByName(u"A");
  TCell* cb = control->CellByName(u"B");
  ASSERT_TRUE(ca && cb);
  EXPECT_EQ(ca->Parent(), root);
  EXPECT_EQ(ca->NextCell(), cb);
  EXPECT_EQ(cb->PrevCell(), ca);
  EXPECT_EQ(cb->SelfOffset(), 40);
  EXPECT_EQ(ca->SelfText(), U("Привет"));
  // Stored out type 4 loads as otInteger.
  EXPECT_EQ(ca->OutType(), otInteger);
  // The first four options come from the bits. olSingleLine comes from the out type and olPickList
  // from the stored list; neither comes from a bit.
  EXPECT_EQ(ca->OutLines(),
            (TCellOutLines{olLeft, olAutoSize, olVerticalText, olSkipOnAggr, olSingleLine, olPickList}));
  EXPECT_EQ(ca->Font()->Name(), u"Courier New");
  EXPECT_EQ(ca->Font()->Size(), 8);
  EXPECT_TRUE(ca->Font()->Style().Contains(fsItalic));
  EXPECT_EQ(ca->Font()->Color(), 0x0000FF);
  EXPECT_EQ(ca->Font()->Pitch(), fpFixed);
  const TBorderArray& borders = ca->Borders().Info;
  EXPECT_EQ(borders[0], (TBorderRec{.Color = 0xFF, .Style = psDot, .Width = 3}));
  EXPECT_EQ(borders[1].Width, 0);
  EXPECT_EQ(borders[2], (TBorderRec{.Color = 5, .Style = psDash, .Width = 2}));
  EXPECT_EQ(borders[3].Style, psSolid);  // no such pen style
  EXPECT_EQ(ca->Brush()->Color(), 0x00FF00);
  EXPECT_EQ(ca->Brush()->Style(), bsCross);
  EXPECT_EQ(ca->Mask(), u"#.##");
  ASSERT_TRUE(ca->HasPickList());
  EXPECT_EQ(ca->PickList()->Count(), 2);
  EXPECT_EQ(ca->PickList()->Strings(1), U("нет"));
  EXPECT_EQ(ca->EditMask(), u"999");
  EXPECT_EQ(ca->ControlClass(), u"TEdit");
  EXPECT_EQ(ca->Tag(), 0x123456789LL);
  EXPECT_EQ(ca->LinkedCell(), u"B");
  // Stored link operation 2 loads as loSetOffset.
  EXPECT_EQ(ca->LinkOperation(), loSetOffset);
  EXPECT_EQ(ca->Tab(), u"t1");
  EXPECT_EQ(ca->Title(), U("Итог"));
  EXPECT_EQ(cb->OutType(), otNone);
  EXPECT_TRUE(cb->OutLines().Contains(olSingleLine));
  EXPECT_EQ(cb->Aggregate(), agSumChild);
  EXPECT_EQ(cb->HorzAlignment(), alHorzCenter);
  EXPECT_EQ(cb->Font()->Name(), kDefaultFontName);
  EXPECT_EQ(control->HeaderCell(), u"A");
  EXPECT_EQ(control->FooterCell(), u"B");
  // The per-cell loading state is over once the document has been read.
  EXPECT_FALSE(ca->Loading());
}

TEST(ZvkDocument, InlineFontsWithoutTable) {
  ZvkDocument d;
  // Without a table, each cell and each font run carries its font inline.
  d.WithTable = false;
  d.Root.Font = test::ZvkFont{"Times New Roman", 14, 1 | 4, 0x102030, 0, 1};
  ZvkCell child = NamedLeaf("C", 0);
  child.Font = test::ZvkFont{"Arial", 9, 8, 0, 204, 9};  // pitch 9 does not exist
  child.Runs = std::vector<test::ZvkRun>{{1, 0, test::ZvkFont{"Arial", 20, 1, 0, 204, 0}, 0, 3}};
  d.Root.Children = {child};
  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  TRoot* root = control->Root();
  EXPECT_EQ(root->Font()->Name(), u"Times New Roman");
  EXPECT_EQ(root->Font()->Size(), 14);
  // The root's style bits 1|4 read as bold and underline, and the child's 8 reads as strike-out.
  EXPECT_EQ(root->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(root->Font()->Color(), 0x102030);
  EXPECT_EQ(root->Font()->Pitch(), fpVariable);
  TCell* c = control->CellByName(u"C");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Font()->Style().Contains(fsStrikeOut));
  EXPECT_EQ(c->Font()->Pitch(), fpDefault);
  ASSERT_NE(c->RichInfo(), nullptr);
  // olRichText is set because the cell has runs, though its option bits do not say so.
  EXPECT_TRUE(c->OutLines().Contains(olRichText));
  LOGFONTW lf{};
  ASSERT_GT(GetObjectW(RichInfoFont(*c->RichInfo()), sizeof lf, &lf), 0);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  EXPECT_EQ(lf.lfWeight, 700);
}

TEST(ZvkDocument, RunsOfEveryKindAndLargeValuesLoad) {
  ZvkDocument d;
  d.Fonts.push_back(test::ZvkFont{"Arial", 16, 0, 0, 204, 0});
  ZvkCell c = NamedLeaf("R", 0);
  c.Text = "abcdef";
  c.Runs = std::vector<test::ZvkRun>{{1, 1, {}, 0, 2},
                                     {2, 0, {}, 0x0000FF, 1},
                                     {3, 0, {}, 2, 2},
                                     {0, 0, {}, 0, 1},
                                     {2, 0, {}, 0xFFFFFFFFLL, 0x80000000LL},  // 64-bit integer tags
                                     {9, 0, {}, 0, 4}};                       // unknown token: a flag
  d.Root.Children = {c};
  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  TCell* cell = control->CellByName(u"R");
  ASSERT_NE(cell, nullptr);
  // (token, value, count); a font run's value is a handle, checked apart.
  std::vector<std::array<std::uint32_t, 3>> runs;
  for (const TRichInfo* r = cell->RichInfo(); r; r = r->Next)
    runs.push_back({r->Token, r->Token == rtFont ? 0u : r->Value, r->Count});
  const std::vector<std::array<std::uint32_t, 3>> expected = {
      {1, 0, 2}, {2, 0xFF, 1}, {3, 2, 2}, {0, 0, 1}, {2, 0xFFFFFFFFu, 0x80000000u}, {0, 0, 4}};
  EXPECT_EQ(runs, expected);
  LOGFONTW lf{};
  const HFONT font = RichInfoFont(*cell->RichInfo());
  ASSERT_GT(GetObjectW(font, sizeof lf, &lf), 0);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  EXPECT_EQ(lf.lfHeight, -21);  // 16 points at 96 dpi
  // The cell's run holds the only reference to the cached font, and destroying the control gives
  // it back.
  EXPECT_EQ(FontCacheRefCount(font), 1);
  control.reset();
  EXPECT_LE(FontCacheRefCount(font), 0);
}

TEST(ZvkDocument, DuplicateNamesAreKeptAndTheLastReadIsFound) {
  ZvkDocument d;
  d.Root.Children = {NamedLeaf("Same", 0), NamedLeaf("Same", 50)};
  d.Root.Children[1].Text = "second";
  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  EXPECT_EQ(TreeSize(control->Root()), 3);
  ASSERT_NE(control->CellByName(u"Same"), nullptr);
  // CellByName answers the cell read last, which is the one with the text.
  EXPECT_EQ(control->CellByName(u"Same")->SelfText(), u"second");
}

TEST(ZvkDocument, RootNameLosesInvalidCharactersChildNamesDoNot) {
  ZvkDocument d;
  d.Root.Name = "My Doc";
  d.Root.Children = {NamedLeaf("a-b", 0)};
  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  EXPECT_EQ(control->Root()->Name(), u"My_Doc");
  EXPECT_EQ(control->Root()->FirstCell()->Name(), u"a-b");
}

TEST(ZvkDocument, SmallPictureBlobsAreNoPicture) {
  for (const std::string& blob : {std::string("!!!"), std::string("BM123"), std::string()}) {
    ZvkDocument d;
    d.Root.Picture = blob;
    auto control = NewControl();
    LoadBytes(*control, test::BuildZvk(d));
    // An empty name instead of "Root" shows that the builder document loaded, so the missing
    // picture comes from the small blob and not from a failed load.
    EXPECT_EQ(control->Root()->Name(), u"");
    EXPECT_EQ(control->Root()->Graphic(), nullptr);
  }
}

// ---- Round trips

TGraphic* AddPicture(TCell* cell, std::unique_ptr<TGraphic> graphic) {
  cell->SetGraphic(graphic.get());
  return cell->Graphic();
}

// A document that uses every stored property.
void BuildRichDocument(TCustomCellControl& control) {
  TRoot* root = control.Root();
  root->SetDocBounds(12, 34, 500, 700);
  // Three children: A uses every per-cell property, B carries rich runs, and Data holds a cluster.
  ASSERT_TRUE(root->Split(3));
  TCell* a = root->FirstCell();
  TCell* b = a->NextCell();
  TCell* c = b->NextCell();
  a->SetName(u"A");
  a->SetText(U("Счёт № 5 — итог"));  // the dash and the letter are not in every code page
  a->SetFormula(u"B+1");
  a->SetSelfFormat(u"0.00");
  a->SetOutType(otFloat);
  a->SetAggregate(agMaxChild);
  a->SetVertAlignment(alVertBottom);
  a->SetHorzAlignment(alHorzWidth);
  // These are all the options that have a stored bit, plus olDefault, which the saved form drops.
  a->SetOutLines(TCellOutLines{olTop, olExactPrint, olHideText, olPageBreaker, olWholePrint, olDontPrint, olNoEditing,
                               olEllipsis, olOppositeText, olReadOnly, olAutoInc, olRichFormat, olEditFormat,
                               olReference, olDefault, olSingleLine});
  a->Borders().SetBorder(0, psDashDot, 2, 0x112233);
  a->Borders().SetBorder(3, psClear, 0, 0);
  a->Font()->SetName(u"Courier New");
  a->Font()->SetSize(11);
  a->Font()->SetStyle(TFontStyles{fsBold, fsStrikeOut});
  a->Font()->SetColor(0x445566);
  a->Brush()->SetColor(0x0A0B0C);
  a->Brush()->SetStyle(bsBDiagonal);
  a->SetMask(u"##");
  a->PickList()->SetText(U("один\r\nдва"));
  a->IncludeOutLines(TCellOutLines{olPickList});
  a->SetEditMask(u"000");
  a->SetControlClass(u"TComboBox");
  // A negative tag beyond 32 bits.
  a->SetTag(-(std::int64_t{1} << 40));
  a->SetLinkedCell(u"C");
  a->SetLinkOperation(loCondition);
  a->SetTab(u"tab");
  a->SetTitle(U("Заголовок"));
  AddPicture(a, std::make_unique<TBitmap>(4, 3));

  b->SetName(u"B");
  b->SetText(u"rich text");
  b->IncludeOutLines(TCellOutLines{olRichText});
  TFont runFont;
  runFont.SetName(u"Arial");
  runFont.SetSize(18);
  // The run's font comes from the font cache for the control's canvas, and its Id is what a font
  // run stores as its value.
  HFONT handle = GetFontHandle(runFont, control.Canvas()->Handle(), 0, 0, 0);
  TRichInfo* runs = NewRichInfo(nullptr, rtFont, handle.Id, 4);
  TRichInfo* r = NewRichInfo(runs, rtColor, 0xFF0000, 1);
  r = NewRichInfo(r, rtInplace, 0x90000000u, 2);  // above the signed range
  // The largest unsigned count.
  NewRichInfo(r, rtFlag, 0, 0xFFFFFFFFu);
  b->SetRichInfo(runs);

  c->SetName(u"Data");
  c->Brush()->SetColor(clBtnFace);  // a system colour: a negative 32-bit value
  ASSERT_TRUE(c->Split(2));
  c->FirstCell()->SetName(u"F1");
  c->FirstCell()->NextCell()->SetName(u"F2");
  // Browsing downwards with record size 25 gives Data a main cluster whose two fields are its
  // children, as the checks below require.
  c->SetBrowseType(btDown);
  c->SetRecordSize(25);
  TCluster* cluster = c->Cluster();
  ASSERT_NE(cluster, nullptr);
  ASSERT_EQ(cluster->FieldCount(), 2);
  TCluster* f1 = cluster->Field(0);
  TCluster* f2 = cluster->Field(1);
  // Three records, with F2 left empty in record 1, so the round trip must keep an empty field.
  for (int rec = 0; rec < 3; ++rec) {
    cluster->SetRecordIndex(rec);
    f1->SetText(U("строка ") + UnicodeString(1, static_cast<char16_t>(u'0' + rec)));
    if (rec != 1) f2->SetText(u"v");
  }

  // Margins of -5 and 123456 check negative values and values wider than 16 bits.
  control.PageParameters()->SetLeftBorder(-5);
  control.PageParameters()->SetBottomBorder(123456);
  control.PageParameters()->SetOrientation(poLandscape);
  control.PageParameters()->SetPrintOptions(TPrintOptions{poHeader, poJoinFooter});
  control.SetHeaderCell(u"A");
  control.SetBodyCell(u"B");
  // No cell has this name: header, body and footer are stored as text and are not resolved.
  control.SetFooterCell(U("Подвал"));
}

TEST(ZvkDocument, SavedDocumentLoadsBackEqual) {
  auto original = NewControl();
  BuildRichDocument(*original);
  const std::string bytes = SaveBytes(*original);

  auto loaded = NewControl();
  LoadBytes(*loaded, bytes);
  const std::vector<std::string> expected = DescribeTree(original->Root());
  const std::vector<std::string> got = DescribeTree(loaded->Root());
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "cell " << i;
  // Top is always written as 0, so the 34 comes back as 0.
  EXPECT_EQ(loaded->Root()->DocTop(), 0);
  EXPECT_EQ(loaded->Root()->DocLeft(), 12);
  EXPECT_EQ(loaded->Root()->DocHeight(), 700);
  TCell* a = loaded->CellByName(u"A");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->OutLines().Contains(olDefault));
  EXPECT_EQ(a->SelfText(), U("Счёт № 5 — итог"));

  const TPageParametersRec p = loaded->PageParameters()->GetParams();
  EXPECT_EQ(p.LeftBorder, -5);
  EXPECT_EQ(p.BottomBorder, 123456);
  EXPECT_EQ(loaded->PageParameters()->Orientation(), poLandscape);
  EXPECT_EQ(loaded->PageParameters()->PrintOptions(), (TPrintOptions{poHeader, poJoinFooter}));
  EXPECT_EQ(loaded->HeaderCell(), u"A");
  EXPECT_EQ(loaded->BodyCell(), u"B");
  EXPECT_EQ(loaded->FooterCell(), U("Подвал"));

  // The cluster comes back with its records and binds its fields.
  TCell* data = loaded->CellByName(u"Data");
  ASSERT_NE(data, nullptr);
  TCluster* cluster = data->Cluster();
  ASSERT_NE(cluster, nullptr);
  // The loaded cluster is the main one, and F2's cluster is its second field, so the fields were
  // bound again by the read.
  EXPECT_TRUE(cluster->IsMainCluster());
  ASSERT_EQ(cluster->FieldCount(), 2);
  EXPECT_EQ(loaded->CellByName(u"F2")->Cluster(), cluster->Field(1));
  EXPECT_EQ(cluster->RecordCount(), 3);
  cluster->SetRecordIndex(2);
  EXPECT_EQ(cluster->Field(0)->GetText(), U("строка 2"));
  cluster->SetRecordIndex(1);
  EXPECT_EQ(cluster->Field(1)->GetText(), u"");

  // And the second generation is byte for byte the first.
  EXPECT_EQ(SaveBytes(*loaded), bytes);
}

TEST(ZvkDocument, CharactersOutsideTheCodePageAreReplaced) {
  auto control = NewControl();
  control->Root()->SetSelfText(U("日本 ok"));
  auto loaded = NewControl();
  LoadBytes(*loaded, SaveBytes(*control));
  // Each character the system code page lacks becomes one '?', two here.
  EXPECT_EQ(loaded->Root()->SelfText(), u"?? ok");
}

TEST(ZvkDocument, RichFlagWithoutRunsAndRunsWithoutFlagAreDropped) {
  auto control = NewControl();
  ASSERT_TRUE(control->Root()->Split(2));
  TCell* flagOnly = control->Root()->FirstCell();
  TCell* runsOnly = flagOnly->NextCell();
  flagOnly->SetName(u"FlagOnly");
  runsOnly->SetName(u"RunsOnly");
  flagOnly->IncludeOutLines(TCellOutLines{olRichText});
  runsOnly->SetRichInfo(NewRichInfo(nullptr, rtColor, 5, 1));
  auto loaded = NewControl();
  LoadBytes(*loaded, SaveBytes(*control));
  EXPECT_FALSE(loaded->CellByName(u"FlagOnly")->OutLines().Contains(olRichText));
  // olRichText and the runs travel together; a cell with only one of them loads with neither.
  EXPECT_EQ(loaded->CellByName(u"RunsOnly")->RichInfo(), nullptr);
}

TEST(ZvkDocument, EveryPictureKindTravels) {
  TBitmap pixels(6, 4);
  auto jpeg = std::make_unique<TJPEGImage>();
  jpeg->Assign(&pixels);
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetWidth(40);
  metafile->SetHeight(30);
  {
    // The canvas records into the metafile while it lives; the braces end it before the metafile
    // is used.
    TMetafileCanvas canvas(metafile.get(), nullptr);
    canvas.Rectangle(2, 2, 20, 20);
  }
  auto icon = std::make_unique<TIcon>();
  {
    TStringStream iconBytes(test::IconFileBytes());
    icon->LoadFromStream(&iconBytes);
  }
  struct Case {
    const char* Name;
    std::unique_ptr<TGraphic> Graphic;
  };
  Case cases[] = {{"bitmap", std::make_unique<TBitmap>(7, 5)},
                  {"jpeg", std::move(jpeg)},
                  {"metafile", std::move(metafile)},
                  {"icon", std::move(icon)}};
  // Each picture kind is saved and loaded in fresh controls and must come back with the same class
  // and size.
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto control = NewControl();
    control->Root()->SetGraphic(c.Graphic.get());
    ASSERT_NE(control->Root()->Graphic(), nullptr);
    auto loaded = NewControl();
    LoadBytes(*loaded, SaveBytes(*control));
    TGraphic* back = loaded->Root()->Graphic();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GraphicClass(), c.Graphic->GraphicClass());
    EXPECT_EQ(back->Width(), c.Graphic->Width());
    EXPECT_EQ(back->Height(), c.Graphic->Height());
  }
}

// A picture class of a caller's own, unknown to the document reader.
class TSwatch : public TGraphic {
 public:
  static TGraphicClass Class() {
    static const TGraphicClassInfo info{"TSwatch", [] { return std::unique_ptr<TGraphic>(new TSwatch); }};
    return &info;
  }
  TGraphicClass GraphicClass() const override { return Class(); }
  bool Empty() const override { return false; }
  int Width() const override { return 3; }
  int Height() const override { return 2; }
  void Draw(TCanvas* canvas, const TRect& rect) override {
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(rect);
  }
  void LoadFromStream(TStream*) override {}
  // These bytes mean nothing to a bitmap reader, so a loaded bitmap must come from drawing the
  // swatch.
  void SaveToStream(TStream* stream) override { stream->WriteBuffer("swatch", 6); }
  void Assign(const TPersistent* source) override {}
};

TEST(ZvkDocument, PicturesOfClassesTheReaderLacksAreStoredAsBitmaps) {
  RegisterFileFormat(u"swt", u"Swatch", TSwatch::Class());
  auto control = NewControl();
  TSwatch swatch;
  control->Root()->SetGraphic(&swatch);
  const std::string bytes = SaveBytes(*control);
  // The class is removed after saving, so the reader cannot know it and has to take what was
  // stored.
  UnregisterGraphicClass(TSwatch::Class());
  ASSERT_NE(control->Root()->Graphic(), nullptr);
  auto loaded = NewControl();
  LoadBytes(*loaded, bytes);
  TGraphic* back = loaded->Root()->Graphic();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GraphicClass(), TBitmap::Class());
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Height(), 2);
  // The red pixel shows the stored bitmap was drawn by TSwatch::Draw.
  EXPECT_EQ(static_cast<TBitmap*>(back)->Canvas()->Pixel(1, 1), clRed);
}

TEST(ZvkDocument, FontRecordsWithoutNameAreStoredWithTheDefaultFace) {
  TFontTable table;
  table.Add(std::make_unique<TFontRecord>());
  table.Add(nullptr);
  TCellWriter writer;
  WriteFontTable(writer, table);
  const std::string& bytes = writer.Bytes();
  // The list start and end bytes plus two 44-byte records: the nameless record and the null one
  // each got a record.
  ASSERT_EQ(bytes.size(), 2 + 2 * 44u);
  // Each record opens with the default face name in the short string form.
  for (std::size_t at : {1u, 45u}) EXPECT_EQ(bytes.substr(at, 7), std::string("\x06Tahoma", 7));
  TReader reader(bytes.data(), bytes.size());
  TFontTable back;
  ReadFontTable(reader, back);
  EXPECT_EQ(back.Count(), 2);
}

TEST(ZvkDocument, BlackCellFontsTurnColour10WhenTheSettingAsks) {
  ZvkDocument d;
  d.Fonts = {test::ZvkFont{"Arial", 10, 0, 0, 204, 0}};
  d.Root.Runs = std::vector<test::ZvkRun>{{1, 0, {}, 0, 1}};
  // The setting is process-wide, so it is cleared again right after the one load that needs it.
  // The same bytes then load with colour 0.
  PrintSettings.ErrorBlackFont = true;
  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  PrintSettings.ErrorBlackFont = false;
  EXPECT_EQ(control->Root()->Font()->Color(), 10);
  auto plain = NewControl();
  LoadBytes(*plain, test::BuildZvk(d));
  EXPECT_EQ(plain->Root()->Font()->Color(), 0);
}

TEST(ZvkDocument, FilesRoundTripAndAMissingFileChangesNothing) {
  testing::TempFolder folder;
  const UnicodeString path = Utf8ToUtf16((folder.Path() / "doc.zvk").string());
  auto control = NewControl();
  BuildRichDocument(*control);
  control->SaveToFile(path);
  auto loaded = NewControl();
  loaded->LoadFromFile(path);
  EXPECT_EQ(TreeSize(loaded->Root()), TreeSize(control->Root()));
  EXPECT_NE(loaded->CellByName(u"Data"), nullptr);

  // A missing file changes nothing: the previous document stays loaded.
  loaded->LoadFromFile(Utf8ToUtf16((folder.Path() / "missing.zvk").string()));
  EXPECT_NE(loaded->CellByName(u"Data"), nullptr);
}

// The reader holds a window of the stream at a time: a document several
// windows long, with its font table behind the cells, loads whole from a
// stream that starts and goes on elsewhere, and from a file.
TEST(ZvkDocument, DocumentsLongerThanTheReadWindowLoadWhole) {
  auto control = NewControl();
  TRoot* root = control->Root();
  root->SetVertical(true);
  for (int r = 1; r < 600; ++r) root->AddCell(r * 10);
  int r = 0;
  for (TCell* row = root->FirstCell(); row; row = row->NextCell(), ++r) {
    row->SetSelfText(UnicodeString(200, static_cast<char16_t>(u'a' + r % 26)));
    // Sizes cycle over five values, so several fonts go into the table that is written behind the
    // rows.
    row->Font()->SetSize(8 + r % 5);
  }
  const std::string bytes = SaveBytes(*control);
  // Longer than two windows, so reads must cross window boundaries.
  ASSERT_GT(bytes.size(), 2 * TReader::kStreamWindow);
  const std::vector<std::string> expected = DescribeTree(control->Root());

  auto loaded = NewControl();
  TStringStream in("head" + bytes + "tail");
  // Starting at 4 checks that the reader begins at the stream's current position.
  in.SetPosition(4);
  EXPECT_TRUE(loaded->LoadFromStream(&in));
  EXPECT_EQ(DescribeTree(loaded->Root()), expected);
  // The reader stops right behind the document and leaves "tail" for whoever reads next.
  EXPECT_EQ(in.ReadString(4), "tail");

  testing::TempFolder folder;
  const UnicodeString path = Utf8ToUtf16((folder.Path() / "long.zvk").string());
  control->SaveToFile(path);
  auto fromFile = NewControl();
  fromFile->LoadFromFile(path);
  EXPECT_EQ(DescribeTree(fromFile->Root()), expected);
}

TEST(ZvkDocument, EmbeddedRootCarriesTreeAndFontsOnly) {
  auto control = NewControl();
  BuildRichDocument(*control);
  control->SetModified(true);
  TCellWriter writer;
  control->WriteRoot(writer);
  // Writing the root clears the modified state.
  EXPECT_FALSE(control->Modified());
  const std::string bytes = writer.Bytes();
  auto loaded = NewControl();
  TReader reader(bytes.data(), bytes.size());
  loaded->ReadRoot(reader);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(TreeSize(loaded->Root()), TreeSize(control->Root()));
  // The stored selection of a freshly read root is its first leaf.
  EXPECT_EQ(loaded->StoredSelectedCell(), loaded->Root()->FirstLeaf());

  // A damaged embedded root raises and leaves an empty one.
  TReader shortReader(bytes.data(), bytes.size() / 2);
  EXPECT_THROW(loaded->ReadRoot(shortReader), EReadError);
  ExpectEmptyDocument(*loaded);
}

TEST(ZvkDocument, EmbeddedRootTravelsOnStreams) {
  auto control = NewControl();
  BuildRichDocument(*control);
  TStringStream stream("head");
  stream.SetPosition(4);
  control->WriteStreamRoot(&stream);
  stream.WriteString("tail");
  const std::string bytes = stream.DataString();

  auto loaded = NewControl();
  TStringStream in(bytes);
  in.SetPosition(4);
  loaded->ReadStreamRoot(&in);
  EXPECT_EQ(DescribeTree(loaded->Root()), DescribeTree(control->Root()));
  EXPECT_EQ(in.ReadString(4), "tail");

  TStringStream damaged(bytes.substr(0, 40));
  damaged.SetPosition(4);
  EXPECT_THROW(loaded->ReadStreamRoot(&damaged), EReadError);
  ExpectEmptyDocument(*loaded);
  // Reading moved past the head before the damage was found.
  EXPECT_GT(damaged.Position(), 4);
}

// ---- Damaged documents

TEST(ZvkDocument, EveryTruncationLoadsAsAnEmptyDocument) {
  auto source = NewControl();
  BuildRichDocument(*source);
  const std::string bytes = SaveBytes(*source);
  auto control = NewControl();
  // The cache size is noted before the loop; every cut must give back the fonts made for its runs.
  const std::size_t fonts = FontCacheEntryCount();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    LoadBytes(*control, bytes.substr(0, n));
    ASSERT_EQ(control->Root()->Name(), u"Root") << "cut at " << n;
    ASSERT_TRUE(control->Root()->IsLeaf()) << "cut at " << n;
  }
  // Fonts made for runs of the dropped trees were all given back.
  control->Root()->FreeFontHandles();
  EXPECT_EQ(FontCacheEntryCount(), fonts);
  // The page parameters read before the damage stay; the stream stops
  // behind the last value read whole (the footer's tag and length).
  const std::string cut = bytes.substr(0, bytes.size() - 2);
  TStringStream stream(cut);
  control->LoadFromStream(&stream);
  EXPECT_EQ(control->PageParameters()->GetParams().BottomBorder, 123456);
  EXPECT_EQ(control->HeaderCell(), u"A");
  // The footer text is six bytes in the code page. Cutting two leaves four, and the reader stops
  // before those four instead of taking part of the string.
  EXPECT_EQ(stream.Position(), static_cast<Int64>(cut.size() - 4));
}

// A control where the first report of the tree being read after Arm()
// raises `failure`, as a fault inside the reader or an exhausted heap would
// in the middle of a document.
class TFailingControl : public TCustomCellControl {
 public:
  TFailingControl() : TCustomCellControl(InvisibleTag{}) {}
  void Arm(std::function<void()> failure) { FFailure = std::move(failure); }
  int CellNotify(TCell* sender, TCellNotifyCode code) override {
    // A report from a root that is not yet the document's comes from the
    // tree being read.
    if (FFailure && Root() && sender != Root()) std::exchange(FFailure, nullptr)();
    return TCustomCellControl::CellNotify(sender, code);
  }

 private:
  std::function<void()> FFailure;
};

// A stream over good bytes whose reads raise `failure`.
class TFailingStream : public TStringStream {
 public:
  TFailingStream(const std::string& bytes, std::function<void()> failure)
      : TStringStream(bytes), FFailure(std::move(failure)) {}
  // The failure comes before any byte is taken.
  Longint Read(void* buffer, Longint count) override {
    FFailure();
    return TStringStream::Read(buffer, count);
  }

 private:
  std::function<void()> FFailure;
};

// Only what the readers raise on bad bytes makes an empty document; no
// memory left or a fault of the program goes on to the caller, so that the
// converter logs a failure instead of writing an empty PDF.
TEST(ZvkDocument, OnlyDamageLoadsAsEmptyOtherFailuresGoOn) {
  auto source = NewControl();
  BuildRichDocument(*source);
  const std::string bytes = SaveBytes(*source);
  struct Case {
    const char* Name;
    bool FromStream;  // else from a cell while the tree is built
    std::function<void()> Failure;
    bool GoesOn;
  };
  const Case cases[] = {
      {"damage while building", false, [] { throw EReadError(u"Stream read error"); }, false},
      {"no memory while building", false, [] { throw std::bad_alloc(); }, true},
      {"fault while building", false, [] { throw std::logic_error("broken invariant"); }, true},
      {"no memory while reading", true, [] { throw std::bad_alloc(); }, true},
      {"fault while reading", true, [] { throw std::out_of_range("index"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFailingControl control;
    LoadBytes(control, bytes);
    ASSERT_NE(control.CellByName(u"Data"), nullptr) << "the document must load whole without a failure";
    bool wentOn = false;
    try {
      if (c.FromStream) {
        TFailingStream stream(bytes, c.Failure);
        control.LoadFromStream(&stream);
      } else {
        // The first notice from the tree being built raises the case's failure.
        control.Arm(c.Failure);
        LoadBytes(control, bytes);
      }
    } catch (const std::exception&) {
      wentOn = true;
    }
    EXPECT_EQ(wentOn, c.GoesOn);
    // A failure inside the tree leaves an empty document either way; the
    // control reads the next one.
    if (!c.FromStream) ExpectEmptyDocument(control);
    LoadBytes(control, bytes);
    EXPECT_NE(control.CellByName(u"Data"), nullptr);
  }
}

TEST(ZvkDocument, ChangedBytesNeverCrashAndWhatLoadsSavesAgain) {
  auto source = NewControl();
  BuildRichDocument(*source);
  const std::string bytes = SaveBytes(*source);
  auto control = NewControl();
  auto again = NewControl();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    // One bit is flipped per byte, at position i % 8, so every byte and every bit position is
    // changed somewhere.
    damaged[i] = static_cast<char>(damaged[i] ^ (1 << (i % 8)));
    LoadBytes(*control, damaged);
    ASSERT_NE(control->Root(), nullptr);
    // Whatever was accepted, the writer stores in a form the reader takes.
    const std::string saved = SaveBytes(*control);
    LoadBytes(*again, saved);
    ASSERT_EQ(TreeSize(again->Root()), TreeSize(control->Root())) << "byte " << i;
    // A second save must equal the first, so what the reader accepted is stable.
    ASSERT_EQ(SaveBytes(*again), saved) << "byte " << i;
  }
}

TEST(ZvkDocument, ClaimsBeyondTheBytesAreRefused) {
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  std::vector<Case> cases;
  {
    ZvkDocument d;  // a picture far larger than the stream
    std::string bytes = test::BuildZvk(d);
    ZvkCell c;
    c.Picture = std::string(8, 'x');
    d.Root = c;
    bytes = test::BuildZvk(d);
    const std::size_t at = bytes.find(std::string("\x02\x08xxxxxxxx", 10));
    // The one-byte size 8 is replaced by a four-byte 0x7FFFFFFF, far beyond the stream.
    bytes.replace(at, 2, std::string("\x04\xFF\xFF\xFF\x7F", 5));
    cases.push_back({"picture size", bytes});
  }
  {
    ZvkDocument d;  // more children than bytes
    d.Root.Children = {NamedLeaf("x", 0)};
    std::string bytes = test::BuildZvk(d);
    const std::size_t at = bytes.find(std::string("\x02\x01\x02\x00", 4));
    // The child count 1 becomes a four-byte 0x40000000.
    bytes.replace(at, 2, std::string("\x04\x00\x00\x00\x40", 5));
    cases.push_back({"child count", bytes});
  }
  {
    ZvkDocument d;  // a font table beyond the end, and one before the start
    std::string bytes = test::BuildZvk(d);
    bytes[12] = 0x7F;
    cases.push_back({"table offset", bytes});
  }
  {
    ZvkDocument d;  // nesting deeper than any document
    ZvkCell* c = &d.Root;
    // 1100 levels is deeper than the reader takes, while the 200 levels below load.
    for (int i = 0; i < 1100; ++i) {
      c->Children.resize(1);
      c = &c->Children[0];
    }
    cases.push_back({"depth", test::BuildZvk(d)});
  }
  {
    ZvkDocument d;  // a string whose length runs past the end
    d.Root.Text = std::string(300, 'q');
    std::string bytes = test::BuildZvk(d);
    const std::size_t at = bytes.find('\x0C');
    // This is the high byte of the four-byte length after the 0x0C tag, which makes the claimed
    // length far exceed the bytes.
    bytes[at + 4] = 0x7F;
    cases.push_back({"string length", bytes});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto control = NewControl();
    LoadBytes(*control, c.Bytes);
    ExpectEmptyDocument(*control);
  }
}

// The stored binding block of a data cell whose main cluster has one field
// of the given name.
std::string BindingWithField(const std::string& fieldName) {
  std::string b;
  test::PutBool(b, true);   // repeats downwards
  test::PutInt(b, 20);      // record size
  test::PutBool(b, true);   // holds the main cluster
  test::PutBool(b, false);  // no datum
  test::PutInt(b, 0);
  b.push_back(1);
  test::PutStr(b, fieldName);
  test::PutBool(b, false);
  test::PutInt(b, 0);
  b += std::string("\x01\x00", 2);
  b.push_back(0);
  return b;
}

TEST(ZvkDocument, StoredClustersBindTheirFieldsByName) {
  ZvkDocument d;
  d.Root.Name = "Doc";
  ZvkCell data = NamedLeaf("Data", 0);
  data.Children = {NamedLeaf("Qty", 0)};
  data.Binding = BindingWithField("Qty");
  d.Root.Children = {data};
  auto control = NewControl();
  LoadBytes(*control, test::BuildZvk(d));
  TCell* cell = control->CellByName(u"Data");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->BrowseType(), btDown);
  EXPECT_EQ(cell->RecordSize(), 20);
  ASSERT_NE(cell->Cluster(), nullptr);
  ASSERT_TRUE(cell->Cluster()->IsMainCluster());
  EXPECT_EQ(control->CellByName(u"Qty")->Cluster(), cell->Cluster()->Field(0));
  EXPECT_EQ(control->CellByName(u"Qty")->DataParent(), cell);

  // A document damaged after its cluster leaves no cell of the control
  // bound to the clusters that were freed with it.
  d.Root.Children[0].Binding = BindingWithField("Root");
  const std::string bytes = test::BuildZvk(d);
  // The document is cut by its last byte, after the cluster was read, so the load fails.
  LoadBytes(*control, bytes.substr(0, bytes.size() - 1));
  ExpectEmptyDocument(*control);
  EXPECT_EQ(control->Root()->Cluster(), nullptr);
  EXPECT_EQ(control->Root()->DataParent(), nullptr);
}

TEST(ZvkDocument, DeepButBoundedNestingLoads) {
  ZvkDocument d;
  ZvkCell* c = &d.Root;
  for (int i = 0; i < 200; ++i) {
    c->Children.resize(1);
    c = &c->Children[0];
  }
  c->Name = "Deep";
  auto control = NewControl();
  // 200 levels are within the reader's bound, and what the writer stores from them must load
  // again.
  LoadBytes(*control, test::BuildZvk(d));
  EXPECT_NE(control->CellByName(u"Deep"), nullptr);
  auto loaded = NewControl();
  LoadBytes(*loaded, SaveBytes(*control));
  EXPECT_NE(loaded->CellByName(u"Deep"), nullptr);
}

}  // namespace
}  // namespace tabrix
