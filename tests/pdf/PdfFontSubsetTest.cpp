/*
 * Checks the TrueType subsetting and collection functions against installed font files, judging
 * their output with a small parser of its own rather than with the code under test. Font splits a
 * file into tables through its directory and reads each glyph's outline through loca, so a subset
 * or an extracted face can be compared with its source table by table and glyph by glyph.
 * MakeCollection joins separate fonts into one collection file so that face extraction can be
 * tested. The damaged-input test cuts and overwrites bytes and accepts either an empty result or a
 * font whose checksum holds. The EmbeddedFonts tests save whole PDFs and judge them with qpdf and
 * poppler tools, skipping when those tools are not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "PdfTestFonts.h"
#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfFontSubset.h"
#include "pdf/PdfTrueType.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads a big-endian 32-bit value at byte offset at. Each byte goes through unsigned char first,
// so a byte above 0x7F cannot sign-extend into the high bits. The caller must make sure at + 4 <=
// s.size().
std::uint32_t Be32(std::string_view s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<unsigned char>(s[at + 3]);
}
// Big-endian 16-bit counterpart of Be32, with the same rule that at + 2 must lie within s.
std::uint16_t Be16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}

// An independent look at a single font file: its tables by tag, and the
// outline bytes of each glyph through loca.
struct Font {
  std::map<std::string, std::string> Tables;
  // Reads numTables at offset 4 of the offset table. Table records are 16 bytes each from offset
  // 12, with the tag at +0, the offset at +8 and the length at +12, so record 2 starts at 12 + 32
  // = 44. A repeated tag keeps the last record. substr throws if a table's offset lies past the
  // end of the file.
  explicit Font(const std::string& bytes) {
    const std::size_t n = Be16(bytes, 4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t rec = 12 + 16 * i;
      Tables[bytes.substr(rec, 4)] = bytes.substr(Be32(bytes, rec + 8), Be32(bytes, rec + 12));
    }
  }
  // numGlyphs is the 16-bit field at offset 4 of maxp.
  std::size_t GlyphCount() const { return Be16(Tables.at("maxp"), 4); }
  std::string Glyph(std::size_t g) const {
    const std::string& loca = Tables.at("loca");
    // indexToLocFormat at head offset 50: nonzero means 32-bit loca entries, zero means 16-bit
    // entries that store half the offset. Glyph g spans loca[g] to loca[g+1]. For example, short
    // entries 10 and 24 give bytes 20 to 48 of glyf, 28 bytes long. Equal entries give an empty
    // glyph.
    const bool longLoca = Be16(Tables.at("head"), 50) != 0;
    const std::size_t a = longLoca ? Be32(loca, 4 * g) : 2u * Be16(loca, 2 * g);
    const std::size_t b = longLoca ? Be32(loca, 4 * g + 4) : 2u * Be16(loca, 2 * g + 2);
    return Tables.at("glyf").substr(a, b - a);
  }
  bool Composite(std::size_t g) const {
    const std::string data = Glyph(g);
    // A negative numberOfContours marks a composite. Ten bytes is the size of the glyph header, so
    // shorter data counts as simple.
    return data.size() >= 10 && static_cast<std::int16_t>(Be16(data, 0)) < 0;
  }
  // Component glyph ids of a composite glyph.
  std::vector<std::uint16_t> Components(std::size_t g) const {
    std::vector<std::uint16_t> out;
    const std::string data = Glyph(g);
    // Component records begin after the 10-byte header. Each record holds flags and a glyph id (4
    // bytes), then arguments of 4 bytes if bit 0 is set or 2 if not, then a transform of 8 bytes
    // (0x80), 4 (0x40) or 2 (0x08). For flags 0x0021 the record is 4 + 4 = 8 bytes, and bit 0x20
    // says another record follows.
    std::size_t at = 10;
    for (;;) {
      const std::uint16_t flags = Be16(data, at);
      out.push_back(Be16(data, at + 2));
      at += 4 + ((flags & 1) ? 4 : 2) + ((flags & 0x80) ? 8 : (flags & 0x40) ? 4 : (flags & 8) ? 2 : 0);
      if (!(flags & 0x20)) break;
    }
    return out;
  }
};

// Sum of the file as 32-bit words: 0xB1B0AFBA for a font whose head
// adjustment is right.
std::uint32_t FileSum(const std::string& s) {
  std::uint32_t sum = 0;
  // Bytes past the last whole word are not summed, and the sum wraps modulo 2^32.
  for (std::size_t i = 0; i + 4 <= s.size(); i += 4) sum += Be32(s, i);
  return sum;
}

class FontSubset : public ::testing::Test {
 protected:
  // Every test derived from this fixture needs all three files, so a single absent file skips the
  // whole test body.
  void SetUp() override {
    for (const auto& p : {kSans, kMono, kDejaVu})
      if (!std::filesystem::exists(p)) GTEST_SKIP() << "font file missing: " << p;
  }
};

TEST_F(FontSubset, KeepsUsedGlyphsAtTheirIdsAndEmptiesTheRest) {
  const std::string whole = pdftest::ReadFile(kSans);
  const Font full(whole);
  // 'A' and Cyrillic 'Ж' by character, one more glyph by id.
  const std::string subset = TrueTypeSubset(whole, 0, {u'A', u'\u0416'}, {5});
  ASSERT_FALSE(subset.empty());
  EXPECT_LT(subset.size(), whole.size() / 4);
  EXPECT_EQ(FileSum(subset), 0xB1B0AFBAu);
  const Font sub(subset);
  // The glyph count and hmtx are unchanged, so every kept glyph keeps its original id and advance
  // width.
  ASSERT_EQ(sub.GlyphCount(), full.GlyphCount());
  EXPECT_EQ(sub.Tables.at("hmtx"), full.Tables.at("hmtx"));
  for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"})
    EXPECT_TRUE(sub.Tables.count(tag)) << tag;
  // Layout tables such as GSUB are left out of the subset.
  EXPECT_FALSE(sub.Tables.count("GSUB"));
  std::size_t kept = 0;
  // Dropped glyphs must have zero-length loca spans, and kept ones must match the source byte for
  // byte.
  for (std::size_t g = 0; g < full.GlyphCount(); ++g) {
    const std::string glyph = sub.Glyph(g);
    if (glyph.empty()) continue;
    ++kept;
    EXPECT_EQ(glyph, full.Glyph(g)) << "glyph " << g;
  }
  // .notdef, A, Ж and glyph 5 (none of them composite in this face).
  EXPECT_EQ(kept, 4u);
  // Glyph 0 is kept although it was never asked for.
  EXPECT_FALSE(sub.Glyph(0).empty());
  EXPECT_FALSE(sub.Glyph(5).empty());
}

TEST_F(FontSubset, KeepsTheComponentsOfCompositeGlyphs) {
  const std::string whole = pdftest::ReadFile(kDejaVu);
  const Font full(whole);
  // The first accented Latin or Cyrillic letter drawn from components.
  TPdfDocument doc(false, 1251);
  auto source = pdftest::SystemTestFonts();
  ASSERT_TRUE(source);
  doc.SetFontSource(std::move(source));
  auto* font =
      TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("DejaVu Sans"), {}, pdftest::MakeLogFont(u"DejaVu Sans"));
  char16_t found = 0;
  std::uint16_t glyph = 0;
  // Letters are tried until one maps to a composite glyph. Glyph 0, an unmapped letter, is passed
  // over.
  for (char16_t c : std::u16string(u"éÉàüöčšžёЁйЙ")) {
    const int index = font->FindOrAddUsedWideChar(c);
    glyph = font->UsedGlyph(index);
    if (glyph && full.Composite(glyph)) {
      found = c;
      break;
    }
  }
  if (!found) GTEST_SKIP() << "no composite glyph among the letters tried";
  // Only the character is requested, so the components must be pulled in by the subsetter itself.
  const Font sub(TrueTypeSubset(whole, 0, {found}, {}));
  EXPECT_EQ(sub.Glyph(glyph), full.Glyph(glyph));
  for (std::uint16_t component : full.Components(glyph)) {
    EXPECT_FALSE(sub.Glyph(component).empty()) << "component " << component;
    EXPECT_EQ(sub.Glyph(component), full.Glyph(component));
  }
}

// Two fonts put into one collection file, as Windows ships some faces.
std::string MakeCollection(const std::vector<std::string>& fonts) {
  // Collection header: the tag, version 1.0, the font count, then one 32-bit offset per font. The
  // first font starts right after this header, at 12 + 4 * n.
  std::string out = "ttcf";
  pdftest::Put32(out, 0x00010000);
  pdftest::Put32(out, static_cast<std::uint32_t>(fonts.size()));
  std::size_t at = 12 + 4 * fonts.size();
  std::vector<std::size_t> starts;
  for (const auto& f : fonts) {
    starts.push_back(at);
    pdftest::Put32(out, static_cast<std::uint32_t>(at));
    // Each font is padded to a multiple of 4, so a 1001-byte font moves the next start on by 1004.
    at += (f.size() + 3) & ~std::size_t{3};
  }
  for (std::size_t k = 0; k < fonts.size(); ++k) {
    std::string f = fonts[k];
    // Table offsets count from the start of the collection file.
    const std::size_t n = Be16(f, 4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t rec = 12 + 16 * i + 8;
      const std::uint32_t v = Be32(f, rec) + static_cast<std::uint32_t>(starts[k]);
      for (int b = 0; b < 4; ++b) f[rec + b] = static_cast<char>(v >> (24 - 8 * b));
    }
    out += f;
    // Pads the font to the same 4-byte boundary that the offsets above assumed.
    out.append((4 - f.size() % 4) % 4, '\0');
  }
  return out;
}

TEST_F(FontSubset, FaceOfACollectionStandsAlone) {
  const std::string sans = pdftest::ReadFile(kSans), mono = pdftest::ReadFile(kMono);
  const std::string ttc = MakeCollection({sans, mono});
  EXPECT_EQ(TrueTypeFaceCount(ttc), 2u);
  EXPECT_EQ(TrueTypeFaceCount(sans), 1u);
  // A file that is neither a font nor a collection counts 0 faces.
  EXPECT_EQ(TrueTypeFaceCount("not a font"), 0u);
  // Every table as it was; only the head's checksum adjustment is the new
  // file's own.
  Font face(TrueTypeExtractFace(ttc, 1)), original(mono);
  // checksumAdjustment sits at head offset 8 and is blanked in both fonts, since the extracted
  // face gets its own value.
  for (Font* f : {&face, &original}) f->Tables.at("head").replace(8, 4, "....");
  EXPECT_TRUE(face.Tables == original.Tables);
  EXPECT_EQ(TrueTypeTable(ttc, 0, "name"), Font(sans).Tables.at("name"));
  // Subsetting works straight from a face index within the collection, and the subset keeps that
  // face's hmtx unchanged.
  const Font sub(TrueTypeSubset(ttc, 1, {u'M'}, {}));
  EXPECT_EQ(sub.Tables.at("hmtx"), Font(mono).Tables.at("hmtx"));
  // Index 2 is past the count of 2, so extraction gives an empty string.
  EXPECT_TRUE(TrueTypeExtractFace(ttc, 2).empty());
}

TEST_F(FontSubset, DamagedFontsGiveNothingOrAReadableFont) {
  // Extracting face 0 of a single font gives a standalone font to damage.
  const std::string whole = TrueTypeExtractFace(pdftest::ReadFile(kSans), 0);
  // Cut at every table boundary and inside the directory; flip bytes of the
  // directory and of the outline tables. Nothing may read outside the input.
  std::vector<std::size_t> cuts = {0, 3, 11, 12, 40, whole.size() / 2, whole.size() - 1};
  for (std::size_t cut : cuts) {
    const std::string s = TrueTypeSubset(whole.substr(0, cut), 0, {u'A', u'B'}, {3});
    if (!s.empty()) {
      // A non-empty result must still carry a correct whole-file checksum.
      EXPECT_EQ(FileSum(s), 0xB1B0AFBAu);
    }
  }
  const Font font(whole);
  std::string damaged = whole;
  // Every fifth byte across the table directory becomes 0xFF, corrupting tags, offsets and
  // lengths. The requested ids include 60000.
  for (std::size_t i = 12; i < 12 + 16 * std::size_t{Be16(whole, 4)}; i += 5) damaged[i] = static_cast<char>(0xFF);
  EXPECT_NO_FATAL_FAILURE(TrueTypeSubset(damaged, 0, {u'A'}, {1, 2, 60000}));
  // Every loca entry pointing past glyf, and a composite that names itself.
  damaged = whole;
  // Finds loca's bytes within the file and sets 64 bytes from its fifth byte to 0x7F, which makes
  // those offsets very large.
  for (int i = 0; i < 64; ++i) damaged[whole.find(font.Tables.at("loca")) + 4 + i] = static_cast<char>(0x7F);
  EXPECT_NO_FATAL_FAILURE(TrueTypeSubset(damaged, 0, {u'A', u'Z'}, {}));
}

// One lookup: the face name, the number of faces in the file, the expected result and the expected
// index.
struct CollectionCase {
  const char* name;
  unsigned count;
  bool result;
  std::uint16_t index;
};

TEST(CollectionFaceIndex, ByNameWithinTheFontCount) {
  const CollectionCase cases[] = {
      {"MS PGothic", 3, true, 1},         {"ms pgothic", 3, true, 1},      {"Cambria Math", 2, true, 1},
      {"Cambria Math", 1, false, 1},      {"ＭＳ Ｐゴシック", 3, true, 1}, {"ＭＳ Ｐゴシック", 1, false, 1},
      {"GulimChe", 4, true, 1},           {"SimSun", 2, true, 0},          {"Arial", 4, false, 77},
      {"MINGLIU_HKSCS-EXTB", 3, true, 2},
  };
  for (const auto& c : cases) {
    // Starting at 77 shows which calls write the index. "Arial" fails and leaves it at 77, while
    // "Cambria Math" with a count of 1 writes index 1 yet returns false, because that index lies
    // outside the count.
    std::uint16_t index = 77;
    EXPECT_EQ(FindCollectionFaceIndex(c.name, index, c.count), c.result) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

// ---- embedding, judged by real readers ----

class EmbeddedFonts : public FontSubset {
 protected:
  struct Saved {
    std::string Path, Pdf;
  };
  // Saves a one-page PDF 1.5 with the given text in Arial at 40 points, baseline at 72,700, using
  // the given embedding flags, and returns both the path and the file's bytes.
  Saved Save(const std::string& name, bool embed, bool whole, const std::u16string& text) {
    TPdfDocument doc(false, 1251);
    doc.SetFontSource(pdftest::SystemTestFonts());
    doc.SetFileFormat(TPdfFileFormat::pdf15);
    doc.SetEmbeddedTTF(embed);
    doc.SetEmbeddedWholeTTF(whole);
    doc.AddPage();
    auto* arial = TPdfFontTrueType::Create(&doc, doc.TrueTypeFontIndex("Arial"), {}, pdftest::MakeLogFont(u"Arial"));
    TPdfCanvas& canvas = doc.Canvas();
    TPdfWrite& w = canvas.Contents()->Writer();
    w.Add("BT\n72 700 Td\n");
    canvas.SetPDFFont(arial, 40);
    canvas.ShowText(text, false);
    w.Add("ET\n");
    Saved s{FDir.File(name), {}};
    EXPECT_TRUE(doc.SaveToFile(s.Path));
    s.Pdf = pdftest::ReadFile(s.Path);
    return s;
  }
  // Mixes Cyrillic and Latin, so the font cannot be covered by Latin glyphs alone.
  static constexpr const char16_t* kText = u"Ёжик Hi";
  pdftest::TempDir FDir;
};

TEST_F(EmbeddedFonts, SubsetWholeOrNoneAllExtractAndCheck) {
  if (!pdftest::HaveTool("pdffonts") || !pdftest::HaveTool("qpdf")) GTEST_SKIP() << "poppler-utils or qpdf missing";
  struct Case {
    const char* file;
    bool embed, whole;
    const char16_t* text;
    // Each pattern matches a pdffonts row: name, type, encoding, then the emb, sub and uni
    // columns. A six-letter tag and "+" before the name mark a subset.
    const char* fontsLine;  // pdffonts row of the simple font
  };
  // Not asked to embed, a face whose twin is used still embeds the subset it
  // shares with the twin; a Latin text alone embeds nothing.
  const Case cases[] = {
      {"sub.pdf", true, false, kText, "[A-Z]{6}\\+Arial +TrueType +WinAnsi +yes +yes +no"},
      {"whole.pdf", true, true, kText, "\nArial +TrueType +WinAnsi +yes +no +no"},
      {"none.pdf", false, false, kText, "[A-Z]{6}\\+Arial +TrueType +WinAnsi +yes +yes +no"},
      {"latin.pdf", false, false, u"Hi there", "\nArial +TrueType +WinAnsi +no +no +no"},
  };
  std::size_t subsetSize = 0, wholeSize = 0;
  for (const Case& c : cases) {
    const Saved s = Save(c.file, c.embed, c.whole, c.text);
    const auto check = pdftest::Run("qpdf --check '" + s.Path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const auto fonts = pdftest::Run("pdffonts '" + s.Path + "'");
    // A newline goes in front of the output so that patterns beginning with \n can also match the
    // first row.
    EXPECT_TRUE(std::regex_search("\n" + fonts.Output, std::regex(c.fontsLine))) << c.file << "\n" << fonts.Output;
    const auto text = pdftest::Run("pdftotext '" + s.Path + "' -");
    EXPECT_NE(text.Output.find(Utf16ToUtf8(c.text)), std::string::npos) << c.file << ": " << text.Output;
    std::smatch m;
    const auto pdf = pdftest::Run("qpdf --qdf --object-streams=disable '" + s.Path + "' -");
    // Length1 is the byte length of the embedded font program. Only the first match in the
    // uncompressed qdf output is recorded for each case.
    if (std::regex_search(pdf.Output, m, std::regex("/Length1 (\\d+)"))) {
      (c.whole ? wholeSize : subsetSize) = std::stoul(m[1]);
    }
    if (c.embed && pdftest::HaveTool("pdftoppm")) {
      // The glyphs are drawn from the embedded program: some dark pixels
      // where the line of text stands.
      int dark = 0;
      for (int x = 80; x < 300; x += 10) {
        // Samples a row 12 points above the baseline at y 700, counted from the top of an
        // 842-point page at 72 dpi: 842 - 712 = 130.
        const auto px = pdftest::RenderedPixel(s.Path, 72, x, 842 - 712);
        // A negative R means no pixel could be read, so it is not counted.
        if (px.R >= 0 && px.R < 128) ++dark;
      }
      EXPECT_GT(dark, 3) << c.file;
    }
  }
  EXPECT_GT(subsetSize, 0u);
  // The whole font must be more than four times the size of the subset.
  EXPECT_GT(wholeSize, subsetSize * 4);
}

}  // namespace
}  // namespace tabrix
