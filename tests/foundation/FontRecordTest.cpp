/*
 * Tests turning fonts into and out of TFontRecord, a fixed byte layout kept in documents, and
 * TFontTable, a list of such records that FindOrAddFontRecord searches for an equal entry before
 * appending. It also covers mapping text draw flags to an orientation code and converting a TFont
 * to and from LOGFONTW, where the height depends on the device context and the global
 * PrintSettings.FontScaleRate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/FontRecord.h"
#include "foundation/TextDrawFlags.h"
#include "foundation/TextSettings.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(DrawFlagsToOrientation, VerticalAndOppositeFlagsGiveTheCode) {
  struct {
    TTextDrawFlags flags;
    int code;
  } cases[] = {{0, 0},
               {tdfVertical, 1},
               {tdfOpposite, 2},
               {tdfVertical | tdfOpposite, 3},
               {tdfClip | tdfMeasureOnly | tdfCharAdvances | tdfOpaque, 0},
               {tdfClip | tdfVertical | tdfOpposite, 3}};
  // Only tdfVertical (1) and tdfOpposite (2) count, added together; other flags leave the code
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(DrawFlagsToOrientation(c.flags), c.code) << int(c.flags);
}

// Sets every field the record stores, so a round trip can check each one.
std::unique_ptr<TFont> MakeFont(const UnicodeString& name, int size, TFontStyles style = {},
                                TFontPitch pitch = fpDefault, TFontCharset charset = RUSSIAN_CHARSET,
                                TColor color = clBlack) {
  auto font = std::make_unique<TFont>();
  font->SetName(name);
  font->SetSize(size);
  font->SetStyle(style);
  font->SetPitch(pitch);
  font->SetCharset(charset);
  font->SetColor(color);
  return font;
}

TEST(FontRecord, StoredLayoutIsTheDocumentsByteForm) {
  const auto font = MakeFont(u"Arial", 12, {fsBold, fsUnderline}, fpFixed, RUSSIAN_CHARSET, TColor(0x00336699));
  TFontRecord rec;
  std::memset(static_cast<void*>(&rec), 0xAB, sizeof rec);  // every byte must be rewritten
  FontToFontRecord(rec, *font);
  unsigned char bytes[sizeof(TFontRecord)];
  std::memcpy(bytes, &rec, sizeof rec);
  // Byte 0 holds the name length and bytes 1..31 the name; a 32-bit size sits at 32, pitch at 36,
  // style bits at 37, charset at 38 and the colour at 40, with every other byte zero.
  unsigned char expected[44] = {};
  expected[0] = 5;
  std::memcpy(expected + 1, "Arial", 5);
  expected[32] = 12;     // Size, little-endian
  expected[36] = 2;      // fpFixed
  expected[37] = 1 | 4;  // bold, underline
  expected[38] = 204;    // charset
  expected[40] = 0x99;   // colour, little-endian
  expected[41] = 0x66;
  expected[42] = 0x33;
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(FontRecord, RoundTripKeepsEveryFieldAndCutsLongNamesTo31) {
  struct {
    UnicodeString name;
    UnicodeString expected;
  } cases[] = {{u"Arial", u"Arial"},
               {U("Шрифт Кириллица"), U("Шрифт Кириллица")},
               {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
               {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"}};
  // The 36-character name keeps its first 31 characters, the room left after the length byte.
  for (const auto& c : cases) {
    const auto source = MakeFont(c.name, 14, {fsItalic, fsStrikeOut}, fpVariable, 0, clRed);
    TFontTable table;
    auto rec = std::make_unique<TFontRecord>();
    FontToFontRecord(*rec, *source);
    table.Add(std::move(rec));
    TFont target;
    ASSERT_TRUE(FontRecordToFont(&target, &table, 0));
    EXPECT_EQ(target.Name(), c.expected);
    EXPECT_EQ(target.Size(), 14);
    EXPECT_EQ(target.Style(), (TFontStyles{fsItalic, fsStrikeOut}));
    EXPECT_EQ(target.Pitch(), fpVariable);
    EXPECT_EQ(target.Charset(), 0);
    EXPECT_EQ(target.Color(), clRed);
  }
}

TEST(FontRecord, IndexesThatNameNoRecordChangeNothing) {
  TFontTable table;
  auto rec = std::make_unique<TFontRecord>();
  FontToFontRecord(*rec, *MakeFont(u"Courier New", 20));
  table.Add(std::move(rec));
  table.Add(nullptr);
  TFont font;
  const UnicodeString name = font.Name();
  // Index 1 is the null entry and the rest lie outside the table; each returns false and leaves
  // the font as it was.
  for (int index : {1, 2, -1, -1000, 1 << 30}) {
    EXPECT_FALSE(FontRecordToFont(&font, &table, index)) << index;
    EXPECT_EQ(font.Name(), name);
  }
  EXPECT_FALSE(FontRecordToFont(nullptr, &table, 0));
  EXPECT_FALSE(FontRecordToFont(&font, nullptr, 0));
  EXPECT_TRUE(FontRecordToFont(&font, &table, 0));
  EXPECT_EQ(font.Name(), u"Courier New");
}

TEST(FontRecord, FindOrAddReusesAnEqualRecordAndTellsCaseApart) {
  TFontTable table;
  const auto arial = MakeFont(u"Arial", 10);
  // An equal font reuses index 0; a different name case, size, style or colour appends a record at
  // the next index.
  EXPECT_EQ(FindOrAddFontRecord(arial.get(), &table), 0);
  EXPECT_EQ(FindOrAddFontRecord(arial.get(), &table), 0);
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(FindOrAddFontRecord(MakeFont(u"ARIAL", 10).get(), &table), 1);
  EXPECT_EQ(FindOrAddFontRecord(MakeFont(u"Arial", 11).get(), &table), 2);
  EXPECT_EQ(FindOrAddFontRecord(MakeFont(u"Arial", 10, {fsBold}).get(), &table), 3);
  EXPECT_EQ(FindOrAddFontRecord(MakeFont(u"Arial", 10, {}, fpDefault, RUSSIAN_CHARSET, clRed).get(), &table), 4);
  EXPECT_EQ(FindOrAddFontRecord(arial.get(), &table), 0);
  EXPECT_EQ(table.Count(), 5);
  // A null font or a null table gives -1.
  EXPECT_EQ(FindOrAddFontRecord(nullptr, &table), -1);
  EXPECT_EQ(FindOrAddFontRecord(arial.get(), nullptr), -1);
}

class FontScaleRateGuard {
 public:
  // Saves the global rate and puts it back on destruction, so each case leaves PrintSettings as it
  // found it.
  explicit FontScaleRateGuard(int rate) : FOld(PrintSettings.FontScaleRate) { PrintSettings.FontScaleRate = rate; }
  ~FontScaleRateGuard() { PrintSettings.FontScaleRate = FOld; }

 private:
  int FOld;
};

TEST(LogFont, HeightFollowsTheDeviceAndTheFontScaleRate) {
  const auto font = MakeFont(u"Arial", 10, {fsBold, fsItalic, fsUnderline, fsStrikeOut}, fpFixed);
  const HDC screen = GetDC(nullptr);
  struct {
    int rate;
    HDC dc;
    LONG height;
  } cases[] = {{72, screen, -13}, {80, screen, -12}, {90, screen, -11}, {72, HDC(), font->Height()}};
  for (const auto& c : cases) {
    FontScaleRateGuard guard(c.rate);
    LOGFONTW lf;
    FontToLogFont(lf, *font, c.dc);
    EXPECT_EQ(lf.lfHeight, c.height) << c.rate;
  }
  LOGFONTW lf;
  std::memset(static_cast<void*>(&lf), 0x5A, sizeof lf);  // every byte must be rewritten
  FontToLogFont(lf, *font, screen);
  LOGFONTW expected;
  expected.lfHeight = -13;
  expected.lfWeight = 700;
  expected.lfItalic = expected.lfUnderline = expected.lfStrikeOut = 1;
  expected.lfCharSet = RUSSIAN_CHARSET;
  expected.lfOutPrecision = OUT_DEVICE_PRECIS;
  expected.lfPitchAndFamily = FIXED_PITCH;
  std::memcpy(expected.lfFaceName, u"Arial", 5 * sizeof(char16_t));
  EXPECT_EQ(0, std::memcmp(&lf, &expected, sizeof lf));
  ReleaseDC(nullptr, screen);
}

TEST(LogFont, BackToAFont) {
  const HDC screen = GetDC(nullptr);
  LOGFONTW lf;
  lf.lfHeight = -16;
  lf.lfWeight = 800;
  lf.lfItalic = 1;
  lf.lfUnderline = 2;  // only exactly 1 counts
  lf.lfCharSet = RUSSIAN_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH | 0x20;
  std::memcpy(lf.lfFaceName, u"Times New Roman", 15 * sizeof(char16_t));
  // -16 pixels on a 96-dpi screen is 16 × 72 / 96 = 12 points; weight 800 counts as bold and the
  // family bits 0x20 are dropped, leaving fpVariable.
  const auto font = LogFontToFont(lf, screen);
  EXPECT_EQ(font->Size(), 12);
  EXPECT_EQ(font->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(font->Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(font->Pitch(), fpVariable);
  EXPECT_EQ(font->Name(), u"Times New Roman");
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace tabrix
