/*
 * Builds small TrueType faces in memory from hand-packed head, hhea, hmtx, post, cmap and name
 * tables, and hands them to a TPdfDocument through a TestFontSource. It then checks what
 * TPdfFontTrueType derives from them: widths scaled to 1000 units, glyph lookup through format-4
 * cmap segments, the registry of used characters and glyphs, the Unicode twin font, descriptors
 * and base names. A second group is skipped when system fonts, qpdf or poppler are missing; it
 * saves real faces to files and reads them back with those tools. Each test sets the font source
 * before creating fonts, because Create takes a face index that TrueTypeFontIndex resolves from
 * that source.
 */
#include <gtest/gtest.h>

#include <regex>

#include "PdfTestFonts.h"
#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfTrueType.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using pdftest::Put16;
using pdftest::Put32;

// One format-4 segment: characters start..end map to consecutive glyphs beginning at firstGlyph,
// stored as the idDelta firstGlyph - start modulo 65536.
struct Segment {
  std::uint16_t start, end, firstGlyph;
};

// A format-4 cmap with one (platform 3, `encoding`) subtable.
std::string MakeCmap(const std::vector<Segment>& segments, std::uint16_t encoding) {
  // The closing 0xFFFF segment is appended to the caller's list; its delta of 1 maps 0xFFFF to
  // glyph 0, since 0xFFFF + 1 wraps to 0.
  std::vector<Segment> segs = segments;
  segs.push_back({0xFFFF, 0xFFFF, 0});
  const auto n = static_cast<std::uint16_t>(segs.size());
  std::string sub;
  Put16(sub, 4);
  // Length 16 + 8n: the 14 header bytes, the reserved pad, and four arrays of n entries; one
  // segment plus the sentinel gives n = 2 and a length of 32.
  Put16(sub, static_cast<std::uint16_t>(16 + 8 * n));
  Put16(sub, 0);
  // segCountX2 = 2n, followed by the three binary-search fields, all written as 0.
  Put16(sub, static_cast<std::uint16_t>(2 * n));
  Put16(sub, 0);
  Put16(sub, 0);
  Put16(sub, 0);
  for (auto& s : segs) Put16(sub, s.end);
  Put16(sub, 0);
  for (auto& s : segs) Put16(sub, s.start);
  for (auto& s : segs) Put16(sub, s.start == 0xFFFF ? 1 : static_cast<std::uint16_t>(s.firstGlyph - s.start));
  // Every idRangeOffset is 0, so each glyph comes from the delta alone;
  // DamagedTablesGiveAFontWithoutCharacters overwrites one of them.
  for (std::size_t i = 0; i < segs.size(); ++i) Put16(sub, 0);
  std::string cmap;
  // cmap header: version 0 and one encoding record (platform 3, `encoding`) whose subtable starts
  // at offset 12, right after this 12-byte header.
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);
  Put16(cmap, encoding);
  Put32(cmap, 12);
  return cmap + sub;
}

// A face of `upem` units with advances for its first glyphs only.
std::map<std::string, std::string> MakeFace(std::uint16_t upem, const std::vector<std::uint16_t>& advances,
                                            int extraGlyphs, const std::vector<Segment>& segments,
                                            std::uint16_t encoding = 1, std::int32_t italic = 0, bool fixed = false) {
  std::map<std::string, std::string> t;
  // head is 54 bytes; unitsPerEm sits big-endian at offset 18, and the box xMin, yMin, xMax, yMax
  // at 36..43 comes back, at 1000 units, as FontBBox[-100 -200 900 800].
  std::string head(54, '\0');
  head[18] = static_cast<char>(upem >> 8);
  head[19] = static_cast<char>(upem & 0xFF);
  // Writes a signed 16-bit value big-endian at a fixed offset of a zero-filled table.
  auto put = [](std::string& s, std::size_t at, std::int16_t v) {
    s[at] = static_cast<char>((v >> 8) & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
  };
  put(head, 36, -100);
  put(head, 38, -200);
  put(head, 40, 900);
  put(head, 42, 800);
  t["head"] = head;
  std::string hhea(36, '\0');
  // hhea ascender 0.8 and descender -0.2 of the em at offsets 4 and 6, read back at 1000 units as
  // Ascent 800 and Descent -200; offset 34 holds the count of long metrics.
  put(hhea, 4, static_cast<std::int16_t>(upem * 8 / 10));
  put(hhea, 6, static_cast<std::int16_t>(-static_cast<int>(upem) / 5));
  put(hhea, 34, static_cast<std::int16_t>(advances.size()));
  t["hhea"] = hhea;
  std::string hmtx;
  // Each long metric is an advance plus a zero left side bearing; the extra glyphs get only a
  // bearing and reuse the last advance.
  for (auto a : advances) {
    Put16(hmtx, a);
    Put16(hmtx, 0);
  }
  for (int i = 0; i < extraGlyphs; ++i) Put16(hmtx, 0);
  t["hmtx"] = hmtx;
  // post: italicAngle is a 16.16 fixed number at offsets 4..7, and a nonzero isFixedPitch at
  // 12..15 (its low byte set here) marks a fixed pitch face.
  std::string post(32, '\0');
  post[4] = static_cast<char>((italic >> 24) & 0xFF);
  post[5] = static_cast<char>((italic >> 16) & 0xFF);
  post[6] = static_cast<char>((italic >> 8) & 0xFF);
  post[7] = static_cast<char>(italic & 0xFF);
  if (fixed) post[15] = 1;
  t["post"] = post;
  t["cmap"] = MakeCmap(segments, encoding);
  return t;
}

// Each test gets a document using code page 1251 and a fixed clock; Font resolves a face name to
// its index and creates that face's WinAnsi font with a matching LOGFONT.
class TrueTypeFonts : public ::testing::Test {
 protected:
  TrueTypeFonts() : FDoc(false, 1251) {}
  TPdfFontTrueType* Font(const std::u16string& face, TFontStyles style = {}, BYTE charSet = 0) {
    const int index = FDoc.TrueTypeFontIndex(Utf16ToUtf8(face));
    return TPdfFontTrueType::Create(
        &FDoc, index, style, pdftest::MakeLogFont(face, style.Contains(fsBold), style.Contains(fsItalic), charSet));
  }
  // Writes an object's own syntax rather than its reference, so that whole dictionaries can be
  // compared as text.
  std::string Bare(TPdfObject* o) {
    TPdfMemoryStream m;
    TPdfWrite w(&m, FDoc.CodePage(), &FDoc);
    o->WriteBareValue(w);
    return w.ToPDFString();
  }
  pdftest::FixedClock FClock;
  TPdfDocument FDoc;
};

// At 1000 units no scaling applies. The descriptor's Flags 96 is 64 + 32, the italic and
// nonsymbolic bits, the same sum the italic Arial case in DescriptorFlagsComeFromTheFacesTables
// expects.
TEST_F(TrueTypeFonts, WidthsUseTheRealUnitsPerEmAndTheLastAdvance) {
  // The italic angle -12 * 65536 - 32768 is -12.5 in 16.16 fixed, and the descriptor writes it as
  // ItalicAngle -12.5.
  auto source = std::make_unique<pdftest::TestFontSource>();
  // Glyph 0 advance 500, glyph 1 advance 600; glyphs 2 and 3 lie beyond the
  // long metrics and share glyph 1's advance.
  source->AddTables(u"Thousand",
                    MakeFace(1000, {500, 600}, 2, {{0x411, 0x411, 1}, {0x416, 0x417, 2}}, 1, -12 * 65536 - 32768));
  FDoc.SetFontSource(std::move(source));
  TPdfFontTrueType* font = Font(u"Thousand");
  EXPECT_EQ(font->GetWideCharWidth(u'\u0411'), 600);
  EXPECT_EQ(font->GetWideCharWidth(u'\u0416'), 600);
  EXPECT_EQ(font->GetWideCharWidth(u'\u0417'), 600);
  EXPECT_EQ(font->GetWideCharWidth(u'\u0418'), 0);  // unmapped: registered with glyph 0, width 0
  EXPECT_EQ(font->UsedGlyph(font->FindOrAddUsedWideChar(u'\u0418')), 0);
  // Measuring registers a character: U+0411 was measured first and so holds index 0, and U+0411,
  // U+0416, U+0417 and U+0418 make four.
  EXPECT_EQ(font->FindOrAddUsedWideChar(u'\u0411'), 0);  // registering again changes nothing
  EXPECT_EQ(font->UsedWideChars().size(), 4u);
  // Degrees, not the platform's tenths; a slanted face is italic.
  EXPECT_EQ(Bare(font->FontDescriptor()),
            "<</Type/FontDescriptor/FontName/Thousand/Ascent 800/CapHeight 666/Descent -200/ItalicAngle -12.5"
            "/StemV 87/Flags 96/FontBBox[-100 -200 900 800]>>");
}

// Segments in any order, overlapping: a character takes the glyph of the
// first segment that maps it, and its width is that glyph's; alike whether
// the face's tables are read or viewed in place.
TEST_F(TrueTypeFonts, EveryCharacterTakesItsFirstSegmentsGlyph) {
  // Traced: 'C' lies in both A–C and C–D but takes 1 + 2 = 3 from the first; 'D' lies only in C–D
  // and gets 20 + 1 = 21; U+0419 first appears in the third segment, giving 7 + 2 = 9; U+0415 is
  // in none and gets glyph 0.
  const std::vector<Segment> segments = {{0x416, 0x418, 4}, {'A', 'C', 1}, {0x417, 0x41A, 7}, {'C', 'D', 20}};
  struct Mapped {
    char16_t c;
    std::uint16_t glyph;
  };
  const Mapped expected[] = {{u'A', 1},      {u'B', 2},      {u'C', 3},      {u'D', 21},      {u'\u0416', 4},
                             {u'\u0417', 5}, {u'\u0418', 6}, {u'\u0419', 9}, {u'\u041A', 10}, {u'\u0415', 0}};
  // Glyph g advances 100 + g units of 1000.
  std::vector<std::uint16_t> advances;
  // An advance of 100 + g makes each width name its glyph, and at upem 1000 nothing is scaled;
  // glyph 0 still measures 0, as unmapped characters do.
  for (std::uint16_t g = 0; g < 22; ++g) advances.push_back(static_cast<std::uint16_t>(100 + g));
  auto source = std::make_unique<pdftest::TestFontSource>();
  source->AddTables(u"Read", MakeFace(1000, advances, 0, segments));
  // The same tables, once read and once viewed in memory, so both paths are checked against one
  // list of expectations.
  source->AddTables(u"Viewed", MakeFace(1000, advances, 0, segments), /*inMemory=*/true);
  FDoc.SetFontSource(std::move(source));
  for (const char16_t* face : {u"Read", u"Viewed"}) {
    SCOPED_TRACE(Utf16ToUtf8(face));
    TPdfFontTrueType* font = Font(face);
    for (const Mapped& m : expected) {
      SCOPED_TRACE(static_cast<int>(m.c));
      EXPECT_EQ(font->UsedGlyph(font->FindOrAddUsedWideChar(m.c)), m.glyph);
      EXPECT_EQ(font->GetWideCharWidth(m.c), m.glyph ? 100 + m.glyph : 0);
    }
  }
}

TEST_F(TrueTypeFonts, GlyphRegistryAndSymbolFaces) {
  auto source = std::make_unique<pdftest::TestFontSource>();
  // At upem 2048, 1139 * 1000 / 2048 = 556.2, written as 556; glyph 4 lies past the two long
  // metrics and takes the last advance, 1139.
  source->AddTables(u"Plain", MakeFace(2048, {1139, 1139}, 5, {{'A', 'C', 1}, {0x416, 0x416, 4}}));
  // Encoding 0 gives a symbol cmap that maps only U+F041.
  source->AddTables(u"Symbols", MakeFace(2048, {1000, 2048}, 0, {{0xF041, 0xF041, 1}}, 0));
  FDoc.SetFontSource(std::move(source));
  TPdfFontTrueType* plain = Font(u"Plain");
  EXPECT_EQ(plain->GetWideCharWidth(u'\u0416'), 556);  // 1139 of 2048 units
  TPdfFontTrueType* twin = plain->UnicodeFont();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->UnicodeFont(), twin);
  EXPECT_EQ(twin->WinAnsiFont(), plain);
  EXPECT_EQ(twin->ShortCut(), "F1");  // the twin follows its WinAnsi font
  // The earlier measurement of U+0416 registered it with glyph 4; for a glyph that some character
  // maps to, FindOrAddUsedGlyph returns that glyph.
  EXPECT_EQ(plain->FindOrAddUsedGlyph(4), 4);
  EXPECT_EQ(plain->FindOrAddUsedGlyph(2), 2);  // 'B', registered now
  EXPECT_EQ(plain->UsedWideChars(), (std::vector<std::uint16_t>{'B', 0x416}));
  // Glyph 6 has an hmtx entry, but no segment reaches it, so nothing is registered and 0 comes
  // back.
  EXPECT_EQ(plain->FindOrAddUsedGlyph(6), 0);  // no character maps to it
  EXPECT_EQ(plain->UsedWideChars().size(), 2u);

  // Character set 2 is the Windows symbol character set.
  TPdfFontTrueType* symbols = Font(u"Symbols", {}, 2);
  EXPECT_EQ(symbols->UsedGlyph(symbols->FindOrAddUsedWideChar(u'A')), 1);  // looked up as U+F041
  EXPECT_TRUE(symbols->UnicodeFont()->IsSymbolFont());
  // Flags 4 is the symbolic bit.
  EXPECT_NE(Bare(symbols->FontDescriptor()).find("/Flags 4/"), std::string::npos);
}

TEST_F(TrueTypeFonts, DamagedTablesGiveAFontWithoutCharacters) {
  auto source = std::make_unique<pdftest::TestFontSource>();
  // Three faces are each broken in one way from the same good face, and two more are built with a
  // runaway range offset and with zero units per em.
  auto face = MakeFace(2048, {1000}, 0, {{'A', 'Z', 1}});
  auto truncated = face;
  truncated["cmap"].resize(30);  // the subtable's arrays are cut off
  auto badOffset = face;
  // Byte 11 is the low byte of the subtable offset in the cmap header, 12 before this change.
  badOffset["cmap"][11] = 7;  // odd subtable offset
  auto noHmtx = face;
  noHmtx.erase("hmtx");
  auto wildRange = MakeFace(2048, {1000, 500}, 0, {{'A', 'Z', 1}});
  // idRangeOffset pointing far outside the table.
  std::string& cm = wildRange["cmap"];
  // 12 header bytes, the 14-byte subtable header, endCodes (two segments counting the sentinel),
  // the pad, startCodes and idDeltas give 40: the first segment's idRangeOffset, set here to
  // 0x7FF0.
  const std::size_t rangeOffsets = 12 + 14 + 2 * 2 + 2 + 2 * 2 + 2 * 2;
  cm[rangeOffsets] = '\x7F';
  cm[rangeOffsets + 1] = '\xF0';
  auto zeroUpem = MakeFace(0, {1000, 500}, 0, {{'A', 'Z', 1}});
  source->AddTables(u"Truncated", truncated);
  source->AddTables(u"BadOffset", badOffset);
  source->AddTables(u"NoHmtx", noHmtx);
  source->AddTables(u"WildRange", wildRange);
  source->AddTables(u"ZeroUpem", zeroUpem);
  FDoc.SetFontSource(std::move(source));
  // For each of these faces, a request for U+0416 leaves the twin with no registered characters.
  for (const char16_t* name : {u"Truncated", u"BadOffset", u"NoHmtx"}) {
    TPdfFontTrueType* f = Font(name);
    f->FindOrAddUsedWideChar(u'\u0416');
    EXPECT_TRUE(f->UnicodeFont()->UsedWideChars().empty()) << Utf16ToUtf8(name);
  }
  TPdfFontTrueType* wild = Font(u"WildRange");
  // The out-of-range idRangeOffset yields glyph 0 instead of reading bytes beyond the table.
  EXPECT_EQ(wild->UsedGlyph(wild->FindOrAddUsedWideChar(u'M')), 0);
  TPdfFontTrueType* zero = Font(u"ZeroUpem");
  EXPECT_EQ(zero->GetWideCharWidth(u'\u0416'), 0);
  // 'M' is 'A' + 12, so it maps to glyph 1 + 12 = 13.
  EXPECT_EQ(zero->UsedGlyph(zero->FindOrAddUsedWideChar(u'M')), 13);  // mapped, but no usable widths
}

TEST_F(TrueTypeFonts, CompletionWritesWidthsTwinAndToUnicode) {
  auto source = std::make_unique<pdftest::TestFontSource>();
  // 200 advances of 1024 at 2048 units make every width 500.
  std::vector<std::uint16_t> advances(200, 1024);
  source->AddTables(u"Wide", MakeFace(2048, advances, 0, {{'A', 'Z', 1}, {0x400, 0x4FF, 40}}));
  FDoc.SetFontSource(std::move(source));
  TPdfFontTrueType* onlyGlyphs = Font(u"Wide");
  // The 150 characters U+0400..U+0495 map to glyphs 40..189, all through the twin; no WinAnsi code
  // is used.
  for (char16_t c = 0x400; c < 0x400 + 150; ++c) onlyGlyphs->FindOrAddUsedWideChar(c);
  onlyGlyphs->CompleteBeforeSave();
  onlyGlyphs->UnicodeFont()->CompleteBeforeSave();
  // A simple font always carries its widths, even when no WinAnsi code was used.
  const std::string dict = Bare(onlyGlyphs->Data());
  EXPECT_NE(dict.find("/FirstChar 32/LastChar 32/Widths [0 ]"), std::string::npos) << dict;
  const std::string twin = Bare(onlyGlyphs->UnicodeFont()->Data());
  EXPECT_TRUE(std::regex_search(twin, std::regex("/DescendantFonts\\[\\d+ 0 R\\]/ToUnicode \\d+ 0 R"))) << twin;
  auto* map = dynamic_cast<TPdfStream*>(onlyGlyphs->UnicodeFont()->Data()->ValueByName("ToUnicode"));
  ASSERT_NE(map, nullptr);
  map->SetFilter("");
  const std::string cmap = Bare(map);
  // The ToUnicode map is named after the twin's shortcut, F1.
  EXPECT_NE(cmap.find("/CMapName /F1+0 def"), std::string::npos);
  // The 150 mappings go out in blocks of 99 and 51; the first maps glyph 0x28 (40) back to U+0400.
  EXPECT_NE(cmap.find("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n99 beginbfchar\n<0028> <0400>\n"),
            std::string::npos)
      << cmap;
  EXPECT_NE(cmap.find("endbfchar\n51 beginbfchar\n"), std::string::npos);
  auto* cid = dynamic_cast<TPdfDictionary*>(
      dynamic_cast<TPdfArray*>(onlyGlyphs->UnicodeFont()->Data()->ValueByName("DescendantFonts"))->GetItems(0));
  ASSERT_NE(cid, nullptr);
  const std::string cidText = Bare(cid);
  // The default width is 500, and each used glyph is still listed in W, as 40[500], 41[500] and
  // onward.
  EXPECT_NE(cidText.find("<</Type/Font/Subtype/CIDFontType2/BaseFont/Wide/CIDSystemInfo<</Supplement 0"
                         "/Ordering(Identity)/Registry(Adobe)>>/DW 500/W [40[500]41[500]"),
            std::string::npos)
      << cidText;

  // A second WinAnsi font of the same face, this one bold; its BaseFont takes the style suffix.
  TPdfFontTrueType* latin = Font(u"Wide", {fsBold});
  latin->AddUsedWinAnsiChar('A');
  latin->AddUsedWinAnsiChar('C');
  latin->CompleteBeforeSave();
  EXPECT_NE(Bare(latin->Data()).find("/BaseFont/Wide,Bold/"), std::string::npos);
  // Codes 65..67, with only 'A' and 'C' used: 'B', which lies between them, gets width 0.
  EXPECT_NE(Bare(latin->Data()).find("/FirstChar 65/LastChar 67/Widths [500 0 500 ]"), std::string::npos)
      << Bare(latin->Data());
}

TEST(TrueTypeNames, BaseNamesAndFaceLookup) {
  // Spaces are dropped and the style becomes a suffix; underline adds nothing, and bytes outside
  // printable ASCII such as 0x7F and 0x80 are removed.
  EXPECT_EQ(PdfFontBaseName("Times New Roman", {fsBold, fsItalic}), "TimesNewRoman,BoldItalic");
  EXPECT_EQ(PdfFontBaseName("Arial", {fsItalic, fsUnderline}), "Arial,Italic");
  EXPECT_EQ(PdfFontBaseName("A\x7F\x80z", {}), "Az");
  TPdfDocument doc;
  auto source = std::make_unique<pdftest::TestFontSource>();
  // Five faces are added but four are listed: the '@' face is left out, and the list comes back
  // sorted without regard to case.
  for (auto name : {u"Tahoma", u"arial", u"@Arial", u"Arial Unicode X", u"Courier New"})
    source->AddTables(name, MakeFace(2048, {1000}, 0, {}));
  doc.SetFontSource(std::move(source));
  EXPECT_EQ(doc.TrueTypeFonts(), (std::vector<std::string>{"arial", "Arial Unicode X", "Courier New", "Tahoma"}));
  // Lookup ignores case, and the second call returns the same index.
  EXPECT_EQ(doc.TrueTypeFontIndex("TAHOMA"), 3);
  EXPECT_EQ(doc.TrueTypeFontIndex("tahoma"), 3);  // from the cache
  EXPECT_EQ(doc.TrueTypeFontIndex("Verdana"), -1);
  EXPECT_EQ(doc.FontFallBackName(), u"Arial Unicode X");
  EXPECT_EQ(TPdfFontTrueType::Create(&doc, -1, {}, pdftest::MakeLogFont(u"Verdana")), nullptr);
  // Index 4 is past the last of the four faces, so Create returns nullptr, as it does for -1.
  EXPECT_EQ(TPdfFontTrueType::Create(&doc, 4, {}, pdftest::MakeLogFont(u"Verdana")), nullptr);
  // A fallback name that matches no face is not kept; the name reads back empty.
  doc.SetFontFallBackName(u"Nothing");
  EXPECT_EQ(doc.FontFallBackName(), u"");

  auto* font = TPdfFontTrueType::Create(&doc, 3, {fsBold}, pdftest::MakeLogFont(u"Tahoma", true));
  // FindTrueTypeFont is given 4 for the face that Create received as index 3, and it must match
  // the style as well.
  EXPECT_EQ(doc.FindTrueTypeFont(4, {fsBold}, 0), font);
  EXPECT_EQ(doc.FindTrueTypeFont(4, {}, 0), nullptr);
  EXPECT_EQ(doc.FindTrueTypeFont(-1, {fsBold}, 0), nullptr);
  // Matching by LOGFONT ignores the case of the face name but not the bold weight.
  EXPECT_EQ(doc.FindTrueTypeFontByLogFont(pdftest::MakeLogFont(u"TAHOMA", true)), font);
  EXPECT_EQ(doc.FindTrueTypeFontByLogFont(pdftest::MakeLogFont(u"Tahoma")), nullptr);
  font->FindOrAddUsedWideChar(u'\u0416');
  // Registering a wide character creates the twin, yet the lookup still returns the WinAnsi font.
  EXPECT_EQ(doc.FindTrueTypeFont(4, {fsBold}, 0), font);  // never the twin
}

class TrueTypeFiles : public ::testing::Test {
 protected:
  // A test is skipped rather than failed when the system fonts or the qpdf and poppler tools are
  // missing; otherwise FSource holds those fonts.
  void SetUp() override {
    FSource = pdftest::SystemTestFonts();
    if (!FSource) GTEST_SKIP() << "fonts-liberation2 and fonts-dejavu-core are needed";
    if (!pdftest::HaveTool("qpdf") || !pdftest::HaveTool("pdftotext"))
      GTEST_SKIP() << "qpdf and poppler-utils are needed";
  }
  std::unique_ptr<pdftest::TestFontSource> FSource;
  pdftest::FixedClock FClock;
  pdftest::TempDir FDir;
};

// The twin's glyph ids mean something only with the face installed here, so
// it embeds its subset of that face whether or not the document embeds its
// fonts, and the WinAnsi font shares that subset, so that a line of both is
// drawn in one face. Every reader then draws and extracts every line, and
// poppler has nothing to warn about.
TEST_F(TrueTypeFiles, LatinAndCyrillicTextReadsBackExactly) {
  // The parentheses, backslash and percent sign exercise escaping; the Cyrillic letters, dash,
  // numero sign and guillemets need the twin.
  const std::u16string lines[] = {u"Hello, World! (test) \\ 100%", u"Привет, мир! Съешь ещё этих булок",
                                  u"Mixed: Иван Petrov — №5 «ок»"};
  struct Case {
    TPdfFileFormat format;
    bool embed;
    const char* winAnsi;  // the WinAnsi font's line of pdffonts
  } cases[] = {
      {TPdfFileFormat::pdf14, true, "[A-Z]{6}\\+Arial +TrueType +WinAnsi +yes +yes +no"},
      {TPdfFileFormat::pdf15, true, "[A-Z]{6}\\+Arial +TrueType +WinAnsi +yes +yes +no"},
      {TPdfFileFormat::pdf15, false, "[A-Z]{6}\\+Arial +TrueType +WinAnsi +yes +yes +no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.embed ? "embedded" : "not embedded");
    // Each case builds a fresh document with its own SystemTestFonts; the fixture's FSource is not
    // used in this test.
    TPdfDocument doc(false, 1251);
    doc.SetFontSource(pdftest::SystemTestFonts());
    doc.SetFileFormat(c.format);
    doc.SetEmbeddedTTF(c.embed);
    doc.AddPage();
    TPdfFontTrueType* arial =
        TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("Arial"), {}, pdftest::MakeLogFont(u"Arial"));
    TPdfCanvas& canvas = doc.Canvas();
    TPdfWrite& w = canvas.Contents()->Writer();
    // Text mode with a leading of 14, so that ShowText's new-line form moves down one line.
    w.Add("BT\n72 760 Td\n14 TL\n");
    canvas.SetPDFFont(arial, 12);
    bool first = true;
    for (const auto& line : lines) {
      // Every line after the first is shown on a new line.
      canvas.ShowText(line, !first);
      first = false;
    }
    w.Add("ET\n");
    const std::string path =
        FDir.File(std::string(c.format == TPdfFileFormat::pdf14 ? "tt14" : "tt15") + (c.embed ? "e.pdf" : ".pdf"));
    ASSERT_TRUE(doc.SaveToFile(path));
    // qpdf must accept the file's structure, and pdftotext must find every line intact, which
    // needs both the WinAnsi codes and the twin's ToUnicode to round trip.
    const auto check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const auto text = pdftest::Run("pdftotext -layout '" + path + "' -");
    for (const auto& line : lines) EXPECT_NE(text.Output.find(Utf16ToUtf8(line)), std::string::npos) << text.Output;
    const auto fonts = pdftest::Run("pdffonts '" + path + "'");
    EXPECT_TRUE(std::regex_search(fonts.Output, std::regex(c.winAnsi))) << fonts.Output;
    // The twin must be an embedded subset CID font with Identity-H encoding and a ToUnicode map.
    EXPECT_TRUE(
        std::regex_search(fonts.Output, std::regex("[A-Z]{6}\\+Arial +CID TrueType +Identity-H +yes +yes +yes")))
        << fonts.Output;
    if (pdftest::HaveTool("pdftoppm")) {
      // Rendering in gray at 20 dpi makes poppler load every font, and any message it prints fails
      // the case.
      const auto ppm = pdftest::Run("pdftoppm -r 20 -gray '" + path + "' '" + FDir.File("r") + "'");
      EXPECT_EQ(ppm.ExitCode, 0) << ppm.Output;
      EXPECT_EQ(ppm.Output, "");
    }
  }
}

// Readers pick a substitute for a face they do not have by the descriptor's
// flags: they come from the face's own tables (PANOSE or family class for
// serifs, the pitch, a symbol cmap, the slant) and the style asked for
// (italic). A twin whose WinAnsi font is not embedded by request shares the
// WinAnsi font's subset and descriptor.
TEST_F(TrueTypeFiles, DescriptorFlagsComeFromTheFacesTables) {
  struct Case {
    const char16_t* face;
    bool italic;
    int flags;
  } cases[] = {
      {u"Arial", false, 32},
      {u"Times New Roman", false, 32 + 2},
      {u"Courier New", false, 32 + 2 + 1},
      {u"Times New Roman", true, 64 + 32 + 2},
      {u"Arial", true, 64 + 32},
  };
  // One document serves all cases, and each Create adds a new font to it.
  TPdfDocument doc(false, 1251);
  doc.SetFontSource(std::move(FSource));
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.face) + (c.italic ? " italic" : ""));
    TFontStyles style;
    if (c.italic) style.Include(fsItalic);
    auto* font = TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex(Utf16ToUtf8(c.face)), style,
                                          pdftest::MakeLogFont(c.face, false, c.italic));
    ASSERT_NE(font, nullptr);
    // The flags are fixed at creation, before any character is used.
    EXPECT_EQ(font->FontDescriptor()->PdfNumberByName("Flags")->Value(), c.flags);
    font->FindOrAddUsedWideChar(u'\u0416');
    font->CompleteBeforeSave();
    font->UnicodeFont()->CompleteBeforeSave();
    auto* cid =
        dynamic_cast<TPdfDictionary*>(font->UnicodeFont()->Data()->PdfArrayByName("DescendantFonts")->GetItems(0));
    ASSERT_NE(cid, nullptr);
    // The descendant CID font uses the very same descriptor object as the WinAnsi font, and that
    // descriptor carries a FontFile2.
    EXPECT_EQ(cid->PdfDictionaryByName("FontDescriptor"), font->FontDescriptor());
    EXPECT_NE(font->FontDescriptor()->ValueByName("FontFile2"), nullptr);
  }
}

TEST_F(TrueTypeFiles, RealFacesMeasureAsTheirTablesSay) {
  TPdfDocument doc(false, 1251);
  doc.SetFontSource(std::move(FSource));
  auto* arial = TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("Arial"), {}, pdftest::MakeLogFont(u"Arial"));
  // Widths come in thousandths of the em, measured from the system's Arial.
  EXPECT_EQ(arial->GetAnsiCharWidth("A", 1), 667);
  EXPECT_EQ(arial->GetWideCharWidth(u' '), 278);
  EXPECT_EQ(arial->GetWideCharWidth(u'\u0416'), 923);  // 1891 of 2048 units
  EXPECT_FALSE(arial->FixedWidth());
  auto* mono =
      TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("Courier New"), {}, pdftest::MakeLogFont(u"Courier New"));
  EXPECT_TRUE(mono->FixedWidth());
  EXPECT_EQ(mono->GetAnsiCharWidth("W", 1), mono->GetAnsiCharWidth(" ", 1));
  // On a fixed pitch face, every width equals DefaultWidth.
  EXPECT_EQ(mono->GetWideCharWidth(u'\u0416'), mono->DefaultWidth());
  mono->FindOrAddUsedWideChar(u'\u0416');
  mono->UnicodeFont()->CompleteBeforeSave();
  // DescendantFonts is an array, so asking for it as a dictionary returns nullptr.
  EXPECT_EQ(mono->UnicodeFont()->Data()->PdfDictionaryByName("DescendantFonts"), nullptr);
  auto* cid =
      dynamic_cast<TPdfDictionary*>(mono->UnicodeFont()->Data()->PdfArrayByName("DescendantFonts")->GetItems(0));
  ASSERT_NE(cid, nullptr);
  EXPECT_EQ(cid->ValueByName("W"), nullptr);  // /DW alone for a fixed pitch
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

TEST(TrueTypeText, MixedRunsAndTheirOperators) {
  TPdfDocument doc(false, 1251);
  auto source = std::make_unique<pdftest::TestFontSource>();
  source->AddTables(u"Face",
                    MakeFace(2048, {1000, 1000, 1000, 1000}, 40, {{'A', 'Z', 1}, {'a', 'z', 27}, {0x410, 0x44F, 3}}));
  doc.SetFontSource(std::move(source));
  doc.AddPage();
  auto* font = TPdfFontTrueType::Create(&doc, 0, {}, pdftest::MakeLogFont(u"Face"));
  TPdfCanvas& canvas = doc.Canvas();
  canvas.SetPDFFont(font, 10);
  TPdfWrite& w = canvas.Contents()->Writer();
  // Because of `true`, the opening literal run uses the new-line operator ' and later runs use Tj;
  // the parenthesis is escaped and the no-break space is written as a space.
  canvas.ShowText(u"Ab(\u0410\u0411)\u00A0z", true);
  // An empty string writes nothing.
  canvas.ShowText(u"", false);
  // Save flushes the writer into the contents stream before that stream is read back.
  w.Save();
  auto* contents = canvas.Contents();
  // With no filter, the content bytes appear exactly as written.
  contents->SetFilter("");
  TPdfMemoryStream m;
  TPdfWrite out(&m, doc.CodePage(), &doc);
  contents->WriteBareValue(out);
  const std::string s = out.ToPDFString();
  // Skips past the stream keyword to the raw operators.
  const std::string body = s.substr(s.find("stream\n") + 7);
  // The twin is F1; the literal run records its codes as used.
  EXPECT_EQ(body.substr(0, body.find("\nendstream")),
            "/F0 10 Tf\n(Ab\\() '\n/F1 10 Tf\n<00030004> Tj\n/F0 10 Tf\n(\\) z) Tj\n");
  EXPECT_TRUE(font->WinAnsiUsed('(') && font->WinAnsiUsed(' ') && font->WinAnsiUsed('z'));
  // The no-break space is recorded as the space it was written as, not as 0xA0.
  EXPECT_FALSE(font->WinAnsiUsed(0xA0));
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

TEST(TrueTypeText, MissingCharactersComeFromTheFallbackFace) {
  TPdfDocument doc(false, 1251);
  auto source = std::make_unique<pdftest::TestFontSource>();
  // Latin maps only 'A'..'z'; the other face also maps U+0410..U+044F to glyphs 20 onward.
  source->AddTables(u"Latin", MakeFace(2048, {1000, 1000}, 60, {{'A', 'z', 1}}));
  source->AddTables(u"Big Unicode Face", MakeFace(2048, {1000, 1000}, 90, {{'A', 'z', 1}, {0x410, 0x44F, 20}}));
  doc.SetFontSource(std::move(source));
  EXPECT_EQ(doc.FontFallBackName(), u"Big Unicode Face");
  doc.AddPage();
  auto* latin = TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("Latin"), {}, pdftest::MakeLogFont(u"Latin"));
  TPdfCanvas& canvas = doc.Canvas();
  canvas.SetPDFFont(latin, 10);
  TPdfWrite& w = canvas.Contents()->Writer();
  // Latin lacks А and Б, so they go to the fallback's twin as glyphs 20 and 21, while A and B stay
  // in F0.
  canvas.ShowText(u"A\u0410\u0411B", false);
  w.Save();
  auto* contents = canvas.Contents();
  contents->SetFilter("");
  TPdfMemoryStream m;
  TPdfWrite out(&m, doc.CodePage(), &doc);
  contents->WriteBareValue(out);
  const std::string s = out.ToPDFString();
  const std::string body = s.substr(s.find("stream\n") + 7);
  // Latin F0 and its twin F1; the fallback face F2 and its twin F3.
  EXPECT_EQ(body.substr(0, body.find("\nendstream")),
            "/F0 10 Tf\n(A) Tj\n/F3 10 Tf\n<00140015> Tj\n/F0 10 Tf\n(B) Tj\n");
  // Four fonts: Latin, its twin, the fallback and the fallback's twin; the fallback's name loses
  // its spaces.
  ASSERT_EQ(doc.Fonts().size(), 4u);
  EXPECT_EQ(doc.Fonts()[2]->Name(), "BigUnicodeFace");

  // With fallback turned off, the missing В goes through Latin's own twin, F1.
  doc.SetUseFontFallBack(false);
  canvas.ShowText(u"\u0412", false);  // without fallback: glyph 0 of the face itself
  w.Save();
  EXPECT_NE(contents->Writer().ToPDFString().find("/F1 10 Tf\n<0000> Tj\n"), std::string::npos);
}

TEST(TrueTypeText, PdfA1WithoutAFallbackRefusesMissingGlyphs) {
  TPdfDocument doc(false, 1251, true);
  auto source = std::make_unique<pdftest::TestFontSource>();
  // Only a Latin face is available, so no fallback face can be found.
  source->AddTables(u"Latin", MakeFace(2048, {1000, 1000}, 60, {{'A', 'z', 1}}));
  doc.SetFontSource(std::move(source));
  doc.AddPage();
  auto* latin = TPdfFontTrueType::Create(&doc, 0, {}, pdftest::MakeLogFont(u"Latin"));
  doc.Canvas().SetPDFFont(latin, 10);
  try {
    // Latin cannot draw Ж and no fallback exists, so ShowText must throw.
    doc.Canvas().ShowText(u"\u0416", false);
    ADD_FAILURE();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(),
                 "PDFA/1 expects font fallback to be enabled, and the required font is not available on this system");
  }
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// A "name" table with one Windows Unicode record of name id 6.
std::string MakeNameTable(const std::u16string& postScript, std::uint16_t language = 1033) {
  // Name table format 0 with one record; strings begin at 6 + 12 = 18, after the 6-byte header and
  // the 12-byte record.
  std::string t;
  Put16(t, 0);
  Put16(t, 1);
  Put16(t, 6 + 12);
  // The record holds platform 3, encoding 1, the language, name id 6, the byte length of the
  // UTF-16 string and offset 0.
  for (std::uint16_t v : {std::uint16_t{3}, std::uint16_t{1}, language, std::uint16_t{6},
                          static_cast<std::uint16_t>(postScript.size() * 2), std::uint16_t{0}})
    Put16(t, v);
  // Each UTF-16 unit is written big-endian.
  for (char16_t c : postScript) Put16(t, c);
  return t;
}

TEST(TrueTypeNames, NonAsciiFacesTakeThePostScriptNameOfTheirTable) {
  TPdfDocument doc;
  auto source = std::make_unique<pdftest::TestFontSource>();
  auto named = MakeFace(2048, {1000}, 0, {});
  named["name"] = MakeNameTable(u"Shrift-Regular");
  auto otherLanguage = named;
  otherLanguage["name"] = MakeNameTable(u"Wrong", 1049);
  auto cut = named;
  // Cutting the table to 20 bytes keeps only 2 bytes of the 28-byte string that starts at 18.
  cut["name"].resize(20);  // the string lies outside the table
  source->AddTables(u"Шрифт", named);
  source->AddTables(u"Шрифт2", otherLanguage);
  source->AddTables(u"Шрифт3", cut);
  source->AddTables(u"Plain Face", named);
  doc.SetFontSource(std::move(source));
  struct Case {
    const char16_t* face;
    TFontStyles style;
    const char* baseFont;
  };
  // A non-ASCII face name whose table has a matching record takes the table's PostScript name,
  // with no style suffix.
  const Case cases[] = {
      {u"Шрифт", {fsBold}, "Shrift-Regular"},
      {u"Шрифт2", {fsBold}, "2,Bold"},  // no such record: the ASCII remainder of the face name
      {u"Шрифт3", {}, "3"},
      {u"Plain Face", {fsItalic}, "PlainFace,Italic"},  // ASCII names never read the table
  };
  for (const Case& c : cases) {
    auto* font = TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex(Utf16ToUtf8(c.face)), c.style,
                                          pdftest::MakeLogFont(c.face));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name(), c.baseFont);
  }
}

TEST(TrueTypeTables, MangledTablesNeverReadOutside) {
  // Deterministic byte damage over every table the twin reads; under the
  // sanitizers any read outside a table fails the test.
  const auto base = MakeFace(2048, {1000, 900, 800}, 20, {{'A', 'Z', 1}, {0x400, 0x45F, 3}, {0x2000, 0x2010, 0}});
  // A fixed seed makes the damage the same on every run.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    auto face = base;
    for (const char* tag : {"cmap", "head", "hhea", "hmtx"}) {
      std::string& t = face[tag];
      // One time in seven a table is cut to a random length, and then six random bytes are
      // overwritten.
      if (next() % 7 == 0) t.resize(next() % (t.size() + 1));
      for (int k = 0; k < 6 && !t.empty(); ++k) t[next() % t.size()] = static_cast<char>(next());
    }
    TPdfDocument doc;
    auto source = std::make_unique<pdftest::TestFontSource>();
    source->AddTables(u"Damaged", face);
    doc.SetFontSource(std::move(source));
    auto* font = TPdfFontTrueType::Create(&doc, 0, {}, pdftest::MakeLogFont(u"Damaged"));
    ASSERT_NE(font, nullptr);
    // Each step, from measuring mapped, unmapped and sentinel characters to registering a random
    // glyph and completing both fonts, reads the damaged tables.
    for (char16_t c : {u'A', u'\u0416', u'\u2005', u'\uFFFF'}) font->GetWideCharWidth(c);
    font->FindOrAddUsedGlyph(static_cast<std::uint16_t>(next()));
    font->CompleteBeforeSave();
    font->UnicodeFont()->CompleteBeforeSave();
    // Every character outside WinAnsi is registered, mapped or not.
    EXPECT_GE(font->UsedWideChars().size(), 3u);
  }
}

}  // namespace
}  // namespace tabrix
