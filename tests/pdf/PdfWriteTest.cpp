/*
 * Checks the low-level writer TPdfWrite by capturing what it writes into a memory stream: number
 * formatting and rounding, the escaping of literal strings, text and names, hexadecimal and binary
 * forms, the repacking of pixels into red, green, blue order, colours, and the order of output
 * that passes through its buffer. It also checks PDF date texts and their conversion to and from a
 * day count, and the composition of XFORM transforms. Written is the shared helper, and
 * ToPDFString returns what the callback produced without a separate Save.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pdf/PdfDate.h"
#include "pdf/PdfWrite.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Runs f on a writer over a fresh memory stream and returns everything it wrote.
std::string Written(const std::function<void(TPdfWrite&)>& f) {
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  f(w);
  return w.ToPDFString();
}

struct RealCase {
  double value;
  const char* add;           // Add(double)
  const char* addWithSpace;  // AddWithSpace(double)
};

class RealFormatting : public ::testing::TestWithParam<RealCase> {};

// Two decimals, with trailing zeros and the point trimmed, and -0 or tiny negatives print as 0;
// Add and AddWithSpace differ only at exactly ±0.005, where Add gives ±0.01 and AddWithSpace gives
// 0.
TEST_P(RealFormatting, TwoDecimalsTrimmedHalvesAwayFromZero) {
  const RealCase& c = GetParam();
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.Add(c.value); }), c.add) << c.value;
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.AddWithSpace(c.value); }), c.addWithSpace) << c.value;
}

// 1e300 comes out as 1000000000000000.
INSTANTIATE_TEST_SUITE_P(Writer, RealFormatting,
                         ::testing::Values(RealCase{12.34, "12.34", "12.34 "}, RealCase{12.5, "12.5", "12.5 "},
                                           RealCase{12.0, "12", "12 "}, RealCase{7, "7", "7 "},
                                           RealCase{0.001, "0", "0 "}, RealCase{-0.004, "0", "0 "},
                                           RealCase{-0.25, "-0.25", "-0.25 "}, RealCase{0, "0", "0 "},
                                           RealCase{-0.0, "0", "0 "}, RealCase{0.01, "0.01", "0.01 "},
                                           // exact binary halves of the last kept digit round away from zero
                                           RealCase{0.125, "0.13", "0.13 "}, RealCase{-0.125, "-0.13", "-0.13 "},
                                           RealCase{2.375, "2.38", "2.38 "}, RealCase{-2.625, "-2.63", "-2.63 "},
                                           RealCase{0.005, "0.01", "0 "}, RealCase{-0.005, "-0.01", "0 "},
                                           RealCase{-0.0049, "0", "0 "}, RealCase{9.995, "9.99", "9.99 "},
                                           RealCase{9.996, "10", "10 "}, RealCase{-99.999, "-100", "-100 "},
                                           RealCase{1.005, "1", "1 "},  // 1.005 is stored just below the half
                                           RealCase{123456789.125, "123456789.13", "123456789.13 "},
                                           RealCase{1e300, "1000000000000000", "1000000000000000 "}));

TEST(Writer, FixedDecimalsAndDigitCounts) {
  // The second argument fixes the number of decimals: 1.5 gives 1.500, 0.0625 rounds half away to
  // 0.063, and -0.0004 loses its sign.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddWithSpace(1.5, 3); }), "1.500 ");
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddWithSpace(-0.0004, 3); }), "0.000 ");
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddWithSpace(0.0625, 3); }), "0.063 ");
  // With a digit count, an integer is padded or cut to that many digits and followed by a space:
  // 123456 keeps its last five digits, and -3 gives ten zeros.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.Add(std::int64_t{123456}, 5); }), "23456 ");
  EXPECT_EQ(Written([](TPdfWrite& w) { w.Add(std::int64_t{-3}, 10); }), "0000000000 ");
  // Each Add returns the writer, so the calls chain.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.Add(-42).Add(' ').AddWithSpace(17); }), "-42 17 ");
}

TEST(Writer, LiteralStringEscapes) {
  // 16 bytes including the NUL. Parentheses and the backslash get a backslash, NUL becomes \000
  // and \b\t\n\f\r take their short escapes, while 0x01, 0x0B and 0xE9 pass unchanged.
  const std::string in("a(b)\\c\0d\b\t\n\f\r\x01\x0B\xE9", 16);
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.AddEscape(in); }),
            std::string("a\\(b\\)\\\\c\\000d\\b\\t\\n\\f\\r\x01\x0B\xE9"));
}

TEST(Writer, TextEscapesTurnNoBreakSpaceIntoSpaceAndKeepEveryOtherByte) {
  // Unlike AddEscape, the NUL passes through raw, and 0xA0 becomes a space.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddEscapeText(std::string_view("a(\xA0)\\\0z", 7)); }),
            std::string("a\\( \\)\\\\\0z", 10));
}

TEST(Writer, NameEscapes) {
  // Delimiters, '#', '%', DEL and the bytes above it, and the control byte 0x1F all become #XX,
  // while the space and the letters stay as they are.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddEscapeName("A b#%()/<>[]{}\x7F\x80\xFF\x1F"); }),
            "A b#23#25#28#29#2F#3C#3E#5B#5D#7B#7D#7F#80#FF#1F");
}

TEST(Writer, HexadecimalAndBinaryForms) {
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddHex(std::string("\x00\xAB\x7F", 3)); }), "00AB7F");
  // Only the low 16 bits are written, so 0x1F2E3 gives F2E3.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddHex4(0x1F2E3); }), "F2E3");
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddUnicodeHex(u"A\u0416"); }), "00410416");
  // The low `count` bytes are written most significant first.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddIntegerBin(0x01020304, 3); }), std::string("\x02\x03\x04", 3));
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddIntegerBin(0xFFFFFFFF, 1); }), "\xFF");
  // Two 4-byte pixels stored blue, green, red, unused; AddRGB writes them red, green, blue, and a
  // count of 0 writes nothing.
  const std::uint8_t pixels[] = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.AddRGB(pixels, 4, 2); }), std::string("\x03\x02\x01\x06\x05\x04", 6));
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.AddRGB(pixels, 4, 0); }), "");
}

// A destination that keeps no bytes the writer could fill in place: every
// byte comes through Write.
class TWriteOnlyStream final : public TPdfOutStream {
 public:
  // Appends every byte, so the writer can reach this data only through Write and ReadBack.
  void Write(const void* data, std::size_t count) override { FData.append(static_cast<const char*>(data), count); }
  std::int64_t Position() const override { return static_cast<std::int64_t>(FData.size()); }
  std::string ReadBack(std::int64_t count) override { return FData.substr(0, static_cast<std::size_t>(count)); }
  const std::string& Data() const { return FData; }

 private:
  std::string FData;
};

// Pixels packed a few at a time, a row at a time and in blocks larger than
// the writer's buffer, after buffered text or not, into a destination that
// is filled in place or one that is only written, come out as a plain loop
// over them writes them: red, green, blue of each, in order.
TEST(Writer, RGBOfEveryPixelCountStrideAndBufferState) {
  // count pixels, spaced step bytes apart, written after the text `before`.
  struct Case {
    std::size_t count;
    std::size_t step;
    const char* before;
  };
  const Case cases[] = {{1, 4, ""},    {3, 4, ""},    {4, 4, ""},     {5, 4, "x"},    {7, 3, ""},
                        {8, 3, "abc"}, {170, 4, ""},  {171, 4, "pq"}, {600, 4, "pq"}, {823, 4, ""},
                        {823, 3, "r"}, {4096, 4, ""}, {4099, 4, "q"}, {9000, 3, ""},  {12345, 4, "s"}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pixels(c.count * c.step);
    // The byte pattern shifts every 251 bytes, so no short cycle can hide a misplaced byte.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::string expected = c.before;
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::uint8_t* p = pixels.data() + i * c.step;
      expected += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
    expected += "end";
    const auto write = [&](TPdfWrite& w) {
      w.Add(c.before);
      w.AddRGB(pixels.data(), c.step, static_cast<std::int64_t>(c.count));
      w.Add("end");
      // Position counts the buffered bytes before any Save.
      EXPECT_EQ(w.Position(), static_cast<std::int64_t>(expected.size())) << c.count << " pixels";
    };
    EXPECT_EQ(Written(write), expected) << c.count << " pixels, " << c.step << " bytes apart, after \"" << c.before
                                        << '"';
    // A second pass through a destination that is only written; Save flushes whatever is still
    // buffered.
    TWriteOnlyStream only;
    TPdfWrite w(&only);
    write(w);
    w.Save();
    EXPECT_EQ(only.Data(), expected) << c.count << " pixels written only, " << c.step << " bytes apart";
  }
}

TEST(Writer, Colours) {
  // The low byte is red, then green, then blue: 0x80 is 128/255 = 0.502, written as 0.5.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddColorStr(0x00FF8000); }), "0 0.5 1 ");
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddColorStr(0x000000FF); }), "1 0 0 ");
  // A system colour takes the system's value of its index (5: the window).
  const std::uint32_t window = SysColorValue(5);
  // A high byte of 0xFF selects the system colour whose index is the low byte.
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddColorStr(0xFF000005); }),
            Written([&](TPdfWrite& w) { w.AddColorStr(window); }));
}

TEST(Writer, ToUnicodeHexConvertsFromTheCodePage) {
  // Sets a process-wide code page; 0xC0 in code page 1251 is U+0410.
  SetSystemCodePage(1251);
  EXPECT_EQ(Written([](TPdfWrite& w) { w.AddToUnicodeHex("\xC0z"); }), "0410007A");
}

TEST(Writer, LongOutputKeepsItsOrderAcrossTheBuffer) {
  // Blocks larger than the free buffer go straight to the destination after
  // what is buffered; hexadecimal output is converted in chunks.
  const std::string block(600, 'x');
  // The 600 bytes follow the 10 buffered ones and still land after them.
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.Add("0123456789").Add(block).Add('!'); }), "0123456789" + block + "!");
  std::u16string wide(300, u'\u0416');
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "0416";
  // 300 characters become 1200 hex digits, which is more than one chunk.
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.Add("ab").AddUnicodeHex(wide); }), "ab" + expected);
  std::string bin(700, '\xA5');
  std::string hex;
  for (int i = 0; i < 700; ++i) hex += "A5";
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.Add('<').AddHex(bin); }), "<" + hex);
  std::string escaped;
  std::string text;
  // The 400 parentheses double to 800 bytes once escaped.
  for (int i = 0; i < 400; ++i) {
    text += "(";
    escaped += "\\(";
  }
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.AddEscape(text); }), escaped);
}

TEST(Writer, PositionCountsFlushedAndBufferedBytes) {
  TPdfMemoryStream m;
  // Bytes already in the stream count toward Position: 3 + 1000 + 2 = 1005, both before and after
  // Save.
  m.Write("abc", 3);
  TPdfWrite w(&m);
  EXPECT_EQ(w.Position(), 3);
  w.Add(std::string(1000, 'z'));
  w.Add("12");
  EXPECT_EQ(w.Position(), 1005);
  w.Save();
  EXPECT_EQ(m.Data().size(), 1005u);
}

TEST(PdfDate, TextsBothWays) {
  // Dates are days since 30 December 1899, so that day encodes to 0.0.
  const TPdfDateTime t = PdfEncodeDateTime({2019, 3, 5, 14, 7, 9});
  EXPECT_EQ(DateTimeToPdfDateText(t), "D:20190305140709");
  EXPECT_EQ(DateTimeToIso8601(t), "2019-03-05T14:07:09");
  EXPECT_EQ(Written([&](TPdfWrite& w) { w.AddIso8601(t); }), "2019-03-05T14:07:09");
  EXPECT_DOUBLE_EQ(PdfDateTextToDateTime("D:20190305140709"), t);
  EXPECT_DOUBLE_EQ(PdfEncodeDateTime({1899, 12, 30, 0, 0, 0}), 0.0);
  EXPECT_EQ(DateTimeToPdfDateText(PdfEncodeDateTime({2000, 2, 29, 23, 59, 59})), "D:20000229235959");
  // -1.25: the whole part gives 29 December 1899, and the fraction adds a quarter day, 06:00.
  EXPECT_EQ(DateTimeToPdfDateText(-1.25), "D:18991229060000");
}

TEST(PdfDate, MalformedTextsRaiseConversionError) {
  // Too long, too short, hour 24, minute 60, second 60, a letter, a wrong prefix and 30 February:
  // each must raise EConvertError.
  for (const char* bad : {"D:201903051407091", "D:2019030514070", "D:20190305240000", "D:20190305146000",
                          "D:20190305140760", "D:2019030514070x", "X:20190305140709", "D:20190230140709"}) {
    try {
      PdfDateTextToDateTime(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), "Invalid argument to date encode") << bad;
    }
  }
}

}  // namespace
}  // namespace tabrix

#include "pdf/PdfTransforms.h"

namespace tabrix {
namespace {

// CombineTransforms(r, a, b) applies a first and then b.
TEST(PdfTransforms, CombineAppliesFirstThenSecond) {
  const XFORM scale{2, 0, 0, 2, 0, 0};
  const XFORM move{1, 0, 0, 1, 10, 20};
  XFORM r;
  CombineTransforms(r, scale, move);
  EXPECT_FLOAT_EQ(r.eM11, 2);
  EXPECT_FLOAT_EQ(r.eM22, 2);
  EXPECT_FLOAT_EQ(r.eDx, 10);
  EXPECT_FLOAT_EQ(r.eDy, 20);
  CombineTransforms(r, move, scale);  // the translation is scaled too
  EXPECT_FLOAT_EQ(r.eDx, 20);
  EXPECT_FLOAT_EQ(r.eDy, 40);
  const XFORM rotate{0, 1, -1, 0, 0, 0};
  // Two quarter turns make a half turn, so eM11 is -1 and eM12 is 0.
  CombineTransforms(r, rotate, rotate);
  EXPECT_FLOAT_EQ(r.eM11, -1);
  EXPECT_FLOAT_EQ(r.eM12, 0);
  double sx, sy, ox, oy;
  // A null transform reads as a scale of 1 and an offset of 0.
  ReadTransformScaleOffset(nullptr, sx, sy, ox, oy);
  EXPECT_EQ(std::tuple(sx, sy, ox, oy), std::tuple(1.0, 1.0, 0.0, 0.0));
  ReadTransformScaleOffset(&move, sx, sy, ox, oy);
  EXPECT_EQ(std::tuple(sx, sy, ox, oy), std::tuple(1.0, 1.0, 10.0, 20.0));
  SetIdentityTransform(r);
  EXPECT_EQ(std::tuple(r.eM11, r.eM12, r.eM21, r.eM22, r.eDx, r.eDy), std::tuple(1.f, 0.f, 0.f, 1.f, 0.f, 0.f));
}

}  // namespace
}  // namespace tabrix
