/*
 * Tests how bitmaps and JPEG data become PDF image objects. Most tests build a document, put each
 * image on a page of its own, save it and read the result back. The image dictionary is read with
 * a regular expression over the saved bytes, the stored layout with pdfimages -list, and colours
 * from pixels rendered by pdftoppm and compared within a tolerance. Tests that need poppler-utils
 * skip when those tools are missing. The JPEG tests feed the same encoded bytes both directly and
 * through a decoded picture, and the reuse test checks the names and object numbers the document
 * hands out for equal and different content.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfImage.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix {
namespace {

using pdftest::Rgb;

// The image's dictionary in a classic file.
std::string ImageDictionaryIn(const std::string& pdf) {
  std::smatch m;
  // Matches from a "<<" with no ">" before "/Subtype/Image" up to the first ">>" directly followed
  // by a newline and "stream", so only the first image dictionary counts; with no match the result
  // is empty and any comparison against it fails.
  if (!std::regex_search(pdf, m, std::regex("<<[^>]*/Subtype/Image.*?>>\nstream"))) return {};
  return m[0];
}

// Saves the document (once) into memory.
std::string ImageDictionary(TPdfDocument& doc) { return ImageDictionaryIn(pdftest::SaveToString(doc)); }

// A document of A4 pages that draws each image over its whole page.
struct ImageDoc {
  TPdfDocument Doc{false, 1251};
  ImageDoc() { Doc.SetFileFormat(TPdfFileFormat::pdf15); }
  std::string Page(TBitmap* bitmap) {
    Doc.AddPage();
    // The box is the whole default page in points, so the image covers it and the rendered probes
    // fall inside the picture.
    const TPdfBox page{0, 0, static_cast<float>(Doc.DefaultPageWidth()), static_cast<float>(Doc.DefaultPageHeight())};
    // Returns the name the document gave the image; equal content can give back a name it handed
    // out before.
    return Doc.CreateOrGetImage(bitmap, &page);
  }
};

// The default tolerance of 24 per channel allows for the smoothing a renderer applies when it
// scales two source pixels up to a whole page.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 24) {
  if (a.R < 0) return false;  // not rendered
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// A bitmap of 2 x 1 pixels whose left and right pixels are set by `fill`.
struct BitmapCase {
  const char* label;
  std::function<void(TBitmap&)> fill;
  const char* listColor;  // pdfimages -list: color and bpc
  int bpc;
  Rgb left, right;
};

// TRgbQuad keeps blue first, so the arguments are reordered; the fourth byte stays zero.
TRgbQuad Quad(int r, int g, int b) {
  return TRgbQuad{static_cast<Byte>(b), static_cast<Byte>(g), static_cast<Byte>(r), 0};
}

std::vector<TRgbQuad> Palette(std::size_t entries, std::initializer_list<std::pair<std::size_t, TRgbQuad>> set) {
  // Entries not named in `set` are mid-grey, so a wrong palette index renders grey instead of an
  // expected colour.
  std::vector<TRgbQuad> p(entries, Quad(128, 128, 128));
  for (const auto& [i, q] : set) p[i] = q;
  return p;
}

const BitmapCase kBitmaps[] = {
    // One-bit pictures keep their own two colours, not black and white.
    {"1-bit red and blue",
     [](TBitmap& b) {
       b.SetPixelFormat(pf1bit);
       b.SetColorTable({Quad(255, 0, 0), Quad(0, 0, 255)});
       b.ScanLine(0)[0] = 0x40;  // pixel 0: index 0, pixel 1: index 1
     },
     "index",
     1,
     {255, 0, 0},
     {0, 0, 255}},
    {"1-bit black and white",
     [](TBitmap& b) {
       b.SetPixelFormat(pf1bit);
       b.SetColorTable({Quad(0, 0, 0), Quad(255, 255, 255)});
       b.ScanLine(0)[0] = 0x40;
     },
     "index",
     1,
     {0, 0, 0},
     {255, 255, 255}},
    {"4-bit",
     [](TBitmap& b) {
       b.SetPixelFormat(pf4bit);
       b.SetColorTable(Palette(16, {{3, Quad(0, 255, 0)}, {9, Quad(255, 255, 0)}}));
       // 0x39 holds index 3 in its high nibble for the left pixel (green) and index 9 in its low
       // nibble for the right pixel (yellow).
       b.ScanLine(0)[0] = 0x39;
     },
     "index",
     4,
     {0, 255, 0},
     {255, 255, 0}},
    {"8-bit",
     [](TBitmap& b) {
       b.SetPixelFormat(pf8bit);
       b.SetColorTable(Palette(256, {{200, Quad(255, 0, 255)}, {7, Quad(0, 255, 255)}}));
       b.ScanLine(0)[0] = 200;
       b.ScanLine(0)[1] = 7;
     },
     "index",
     8,
     {255, 0, 255},
     {0, 255, 255}},
    {"8-bit with a short colour table",
     [](TBitmap& b) {
       b.SetPixelFormat(pf8bit);
       // The table has only two entries while the depth allows 256; the pixels use indices 1 and
       // 0, both inside the table, and the image must still list as 8-bit indexed.
       b.SetColorTable({Quad(255, 0, 0), Quad(0, 0, 255)});
       b.ScanLine(0)[0] = 1;
       b.ScanLine(0)[1] = 0;
     },
     "index",
     8,
     {0, 0, 255},
     {255, 0, 0}},
    {"24-bit",
     [](TBitmap& b) {
       b.SetPixelFormat(pf24bit);
       Byte* row = b.ScanLine(0);
       const Byte px[] = {0, 0, 255, 255, 0, 0};  // B, G, R: red, then blue
       std::copy(std::begin(px), std::end(px), row);
     },
     "rgb",
     8,
     {255, 0, 0},
     {0, 0, 255}},
    {"32-bit",
     [](TBitmap& b) {
       b.SetPixelFormat(pf32bit);
       Byte* row = b.ScanLine(0);
       // Each pixel is blue, green, red and a fourth byte; the fourth bytes are 7 and 9, yet the
       // expected colours are pure green and cyan, so that byte must not tint the result.
       const Byte px[] = {0, 255, 0, 7, 255, 255, 0, 9};  // green, then cyan
       std::copy(std::begin(px), std::end(px), row);
     },
     "rgb",
     8,
     {0, 255, 0},
     {0, 255, 255}},
    {"16-bit",
     [](TBitmap& b) {
       b.SetPixelFormat(pf16bit);
       Byte* row = b.ScanLine(0);
       // Little-endian 5-6-5 words: 0xF800 sets only the five red bits and 0x001F only the five
       // blue bits; the listing expects them widened to 8 bits per component.
       const Byte px[] = {0x00, 0xF8, 0x1F, 0x00};  // 5-6-5: red, then blue
       std::copy(std::begin(px), std::end(px), row);
     },
     "rgb",
     8,
     {255, 0, 0},
     {0, 0, 255}},
};

TEST(PdfImage, BitmapsOfEveryDepthKeepTheirColours) {
  if (!pdftest::HaveTool("pdfimages") || !pdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  pdftest::TempDir dir;
  for (const BitmapCase& c : kBitmaps) {
    SCOPED_TRACE(c.label);
    ImageDoc d;
    TBitmap bitmap(2, 1);
    c.fill(bitmap);
    d.Page(&bitmap);
    // Every case writes the same path, overwriting the previous case's file.
    const std::string path = dir.File("image.pdf");
    ASSERT_TRUE(d.Doc.SaveToFile(path));
    EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
    const auto list = pdftest::Run("pdfimages -list '" + path + "'");
    // The pdfimages -list row is type, width, height, colour, components and bits per component;
    // the component count is left open with \d.
    EXPECT_TRUE(std::regex_search(
        list.Output, std::regex("image +2 +1 +" + std::string(c.listColor) + " +\\d +" + std::to_string(c.bpc) + " ")))
        << list.Output;
    // The first argument is the resolution: at 20 dpi an A4 page of 595 points is about 165 pixels
    // wide, so x 40 lies in the left half and x 130 in the right half.
    const Rgb left = pdftest::RenderedPixel(path, 20, 40, 100), right = pdftest::RenderedPixel(path, 20, 130, 100);
    EXPECT_TRUE(Near(left, c.left)) << Show(left);
    EXPECT_TRUE(Near(right, c.right)) << Show(right);
  }
}

// A 2 x 2 picture at 24 bits takes 12 bytes with no row padding, which is the /Length expected,
// and the dictionary must carry no /Filter.
TEST(PdfImage, SmallBitmapDataIsStoredPlain) {
  TPdfDocument doc(false, 1251);
  doc.SetFileFormat(TPdfFileFormat::pdf14);
  doc.AddPage();
  TBitmap bitmap(2, 2);
  bitmap.SetPixelFormat(pf24bit);
  auto image = TPdfImage::CreateDirect(&doc, &bitmap);
  EXPECT_EQ(image->PixelWidth(), 2);
  // The name given here appears as /Name in the dictionary.
  doc.AddXObject("Im", std::move(image));
  const std::string dict = ImageDictionary(doc);
  EXPECT_EQ(dict,
            "<</Length 12/Type/XObject/Subtype/Image/ColorSpace/DeviceRGB/Width 2/Height 2/BitsPerComponent 8"
            "/Name/Im>>\nstream");
}

TEST(PdfImage, TransparentColourBecomesAColourKeyMask) {
  TPdfDocument doc(false, 1251);
  doc.SetFileFormat(TPdfFileFormat::pdf14);
  doc.AddPage();
  TBitmap bitmap(3, 3);
  bitmap.SetPixelFormat(pf24bit);
  // The colour is given with red in its low byte; the mask is a min/max pair per component, so
  // [255 255 0 0 0 0] keys out exactly red 255, green 0, blue 0.
  bitmap.SetTransparentColor(0x0000FF);  // pure red
  bitmap.SetTransparent(true);
  doc.AddXObject("Im", TPdfImage::CreateDirect(&doc, &bitmap));
  EXPECT_NE(ImageDictionary(doc).find("/ColorSpace/DeviceRGB/Mask[255 255 0 0 0 0]/Width 3"), std::string::npos)
      << ImageDictionary(doc);
}

TEST(PdfImage, PaletteBitmapWithoutColourTableIsRefused) {
  TPdfDocument doc(false, 1251);
  TBitmap bitmap(2, 2);
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetColorTable({});
  // Where a palette bitmap cannot be left without colours, the refusal cannot be reached, so the
  // test skips.
  if (!bitmap.ColorTable().empty()) GTEST_SKIP() << "the platform keeps a colour table for every palette bitmap";
  EXPECT_THROW(TPdfImage::CreateDirect(&doc, &bitmap), EPdfInvalidValue);
}

// ---- JPEG ----

std::string Jpeg(TJpegSampleSpace space, int components, const std::function<std::vector<Byte>(int x)>& pixel) {
  // A 32 x 16 picture whose pixels depend only on x, so the left 16 columns and the right 16
  // differ; only the first `components` bytes of each returned vector are used.
  constexpr int w = 32, h = 16;
  std::vector<Byte> samples;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::vector<Byte> p = pixel(x);
      samples.insert(samples.end(), p.begin(), p.begin() + components);
    }
  // Quality 95 keeps the flat halves close to the requested colours after lossy encoding.
  const std::vector<Byte> bytes = EncodeJpegSamples(samples.data(), w, h, space, 95);
  return std::string(bytes.begin(), bytes.end());
}

struct JpegCase {
  const char* label;
  std::string bytes;
  const char* colorSpace;
  bool decode;  // inverted /Decode expected
  Rgb left, right;
};

TEST(PdfImage, JpegDataKeepsItsComponentsAndAdobeInversion) {
  if (!pdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  // CMYK: the left half in full black ink, the right half without ink.
  const JpegCase cases[] = {
      {"cmyk",
       Jpeg(TJpegSampleSpace::Cmyk, 4,
            [](int x) {
              // Only the black channel varies: full ink on the left, none on the right.
              return std::vector<Byte>{0, 0, 0, Byte(x < 16 ? 255 : 0)};
            }),
       "/ColorSpace/DeviceCMYK",
       true,
       {0, 0, 0},
       {255, 255, 255}},
      {"ycck",
       Jpeg(TJpegSampleSpace::Ycck, 4,
            [](int x) {
              return std::vector<Byte>{0, 0, 0, Byte(x < 16 ? 255 : 0)};
            }),
       "/ColorSpace/DeviceCMYK",
       true,
       {0, 0, 0},
       {255, 255, 255}},
      {"gray",
       Jpeg(TJpegSampleSpace::Gray, 1, [](int x) { return std::vector<Byte>{Byte(x < 16 ? 0 : 255)}; }),
       "/ColorSpace/DeviceGray",
       false,
       {0, 0, 0},
       {255, 255, 255}},
      {"rgb",
       Jpeg(TJpegSampleSpace::Rgb, 3,
            [](int x) {
              return x < 16 ? std::vector<Byte>{255, 0, 0} : std::vector<Byte>{0, 0, 255};
            }),
       "/ColorSpace/DeviceRGB",
       false,
       {255, 0, 0},
       {0, 0, 255}},
  };
  pdftest::TempDir dir;
  for (const JpegCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Both paths must yield the same dictionary and rendering, since one set of expectations
    // serves them.
    for (bool direct : {true, false}) {
      TPdfDocument doc(false, 1251);
      doc.SetFileFormat(TPdfFileFormat::pdf14);
      doc.AddPage();
      std::unique_ptr<TPdfImage> image;
      // Declared at loop scope, so the picture stays alive until the document is saved, whichever
      // branch runs.
      TJPEGImage picture;
      if (direct) {
        image = TPdfImage::CreateJpegDirect(&doc, c.bytes);
      } else {
        TMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<Longint>(c.bytes.size()));
        // Writing leaves the position at the end, so the stream is rewound before the picture
        // reads it.
        stream.Seek(0, soBeginning);
        picture.LoadFromStream(&stream);
        image = TPdfImage::CreateDirect(&doc, &picture);
      }
      EXPECT_EQ(image->PixelWidth(), 32);
      EXPECT_EQ(image->PixelHeight(), 16);
      doc.AddXObject("Im", std::move(image));
      // Draws over the whole A4 page of 595 x 842 points, matching the probes used for bitmaps.
      doc.Canvas().DrawXObject(0, 0, 595, 842, "Im");
      const std::string path = dir.File("jpeg.pdf");
      ASSERT_TRUE(doc.SaveToFile(path));
      const std::string dict = ImageDictionaryIn(pdftest::ReadFile(path));
      EXPECT_NE(dict.find(c.colorSpace), std::string::npos) << dict;
      // The inverted /Decode with one pair per CMYK component must appear for the two
      // four-component cases and be absent for grey and RGB.
      EXPECT_EQ(dict.find("/Decode[1 0 1 0 1 0 1 0]") != std::string::npos, c.decode) << dict;
      // The JPEG bytes are stored as DCT data, not decoded and compressed again with Flate.
      EXPECT_NE(dict.find("/Filter/DCTDecode"), std::string::npos) << dict;
      EXPECT_EQ(dict.find("FlateDecode"), std::string::npos) << dict;
      const Rgb left = pdftest::RenderedPixel(path, 20, 40, 100), right = pdftest::RenderedPixel(path, 20, 130, 100);
      // JPEG is lossy, so the tolerance is doubled to 48.
      EXPECT_TRUE(Near(left, c.left, 48)) << Show(left);
      EXPECT_TRUE(Near(right, c.right, 48)) << Show(right);
    }
  }
}

TEST(PdfImage, JpegSizeFromTheFirstFrameHeader) {
  auto bytes = [](std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
  };
  struct Case {
    const char* label;
    std::string data;
    bool found;
    int width, height, bpp;
  };
  // In the first case the APP0 length of 4 covers its own two bytes plus two more, then SOF0 gives
  // height 0x0014 = 20, width 0x001E = 30 and 3 components, so 24 bits per pixel; the second has
  // 0xFF fill bytes before SOF2, height 0x0100 = 256, width 2 and one component; the third has
  // SOF1 with four components, so 32 bits.
  const Case cases[] = {
      {"baseline after an APP0 segment",
       bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xC0, 0, 11, 8, 0, 20, 0, 30, 3, 0, 0, 0}), true, 30, 20, 24},
      {"progressive, grey, after fill bytes",
       bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC2, 0, 11, 8, 1, 0, 0, 2, 1, 0, 0, 0, 0}), true, 2, 256, 8},
      {"four components", bytes({0xFF, 0xD8, 0xFF, 0xC1, 0, 14, 8, 0, 5, 0, 6, 4, 0, 0, 0, 0}), true, 6, 5, 32},
      {"frame header cut short", bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 20}), false, 0, 0, 0},
      {"segment longer than the data", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x7F, 0xFF, 0, 0, 0, 0, 0, 0}), false, 0, 0, 0},
      {"no start of image", bytes({0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0}), false, 0, 0, 0},
      {"marker prefix missing", bytes({0xFF, 0xD8, 0x00, 0xC0, 0, 11, 8, 0, 1, 0, 1, 3, 0, 0}), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TPdfJpegSize size;
    EXPECT_EQ(ReadJpegSize(c.data, size), c.found) << c.label;
    if (!c.found) continue;
    EXPECT_EQ(size.Width, c.width) << c.label;
    EXPECT_EQ(size.Height, c.height) << c.label;
    EXPECT_EQ(size.BitsPerPixel, c.bpp) << c.label;
  }
  TPdfDocument doc(false, 1251);
  // cases[3] is the frame header cut short: with no readable size the image is still created, its
  // dictionary holding nothing but /Length.
  auto empty = TPdfImage::CreateJpegDirect(&doc, cases[3].data);
  EXPECT_EQ(empty->Attributes()->ItemCount(), 1);  // /Length only
}

// ---- image reuse ----

TEST(PdfImage, IdenticalBitmapsAreStoredOnce) {
  // Sets only the red byte (offset 3x + 2 in blue-green-red order) of every pixel, leaving the
  // rest zero.
  auto make = [](int width, Byte red) {
    auto b = std::make_unique<TBitmap>(width, 4);
    b->SetPixelFormat(pf24bit);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < width; ++x) b->ScanLine(y)[3 * x + 2] = red;
    return b;
  };
  ImageDoc d;
  auto a = make(5, 200), same = make(5, 200), changed = make(5, 200), wider = make(6, 200);
  // Changes the blue byte of the first pixel in the last row, so `changed` differs from `a` in one
  // byte only.
  changed->ScanLine(3)[0] = 1;
  EXPECT_EQ(d.Page(a.get()), "TbxImg0");
  // Equal content at equal size gives back the first name instead of storing another image.
  EXPECT_EQ(d.Page(same.get()), "TbxImg0");
  EXPECT_EQ(d.Page(changed.get()), "TbxImg1");
  // Same row content but one pixel wider still counts as a new image.
  EXPECT_EQ(d.Page(wider.get()), "TbxImg2");
  EXPECT_EQ(d.Doc.CreateOrGetImage(nullptr), "");
  // A device-dependent bitmap is hashed at 24 bits, as it is stored.
  auto device = std::make_unique<TBitmap>(5, 4);
  EXPECT_EQ(d.Doc.CreateOrGetImage(device.get()), "TbxImg3");
  // The call leaves the bitmap converted to 24 bits, the depth at which it was hashed and stored.
  EXPECT_EQ(device->PixelFormat(), pf24bit);

  // With reuse forced off, even the same bitmap gets a new name on each call.
  d.Doc.SetForceNoBitmapReuse(true);
  EXPECT_EQ(d.Page(a.get()), "TbxImg4");
  EXPECT_EQ(d.Page(a.get()), "TbxImg5");

  if (!pdftest::HaveTool("pdfimages")) return;
  pdftest::TempDir dir;
  const std::string path = dir.File("reuse.pdf");
  ASSERT_TRUE(d.Doc.SaveToFile(path));
  // Pages 1 and 2 draw one image object.
  const auto list = pdftest::Run("pdfimages -list '" + path + "'");
  std::smatch m1, m2;
  // The capture after the "no" interpolation column is the image's object number, and the 0 after
  // it is the generation.
  ASSERT_TRUE(std::regex_search(list.Output, m1, std::regex("\n +1 +0 +image +5 +4 +rgb .*? no +(\\d+) +0 ")))
      << list.Output;
  ASSERT_TRUE(std::regex_search(list.Output, m2, std::regex("\n +2 +1 +image +5 +4 +rgb .*? no +(\\d+) +0 ")))
      << list.Output;
  // The first two pages draw equal bitmaps, so both rows name the same object.
  EXPECT_EQ(m1[1], m2[1]) << list.Output;
}

TEST(PdfImage, ForcedJpegCompressionStoresDctData) {
  ImageDoc d;
  // Even a plain 24-bit bitmap must then be stored as DCT data in DeviceRGB.
  d.Doc.SetForceJPEGCompression(60);
  TBitmap bitmap(16, 16);
  bitmap.SetPixelFormat(pf24bit);
  const std::string name = d.Page(&bitmap);
  auto* image = dynamic_cast<TPdfImage*>(d.Doc.GetXObject(name));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Filter(), "DCTDecode");
  EXPECT_EQ(image->Attributes()->PdfNameByName("ColorSpace")->Value(), "DeviceRGB");
}

}  // namespace
}  // namespace tabrix
