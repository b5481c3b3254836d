// Encrypted documents drawn on the platform's canvas, opened by real
// readers: qpdf recognises the passwords, reports the revision and the
// permissions and decrypts the file into a sound one; poppler shows the page
// text and the information entries with the user password and refuses a
// wrong one. A palette image keeps its colours once decrypted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/PdfDocumentGDI.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

using Level = TPdfEncryptionLevel;
using Perm = TPdfEncryptionPermission;

constexpr char kPageText[] = "Секретный отчёт 2026";
constexpr char16_t kAuthor[] = u"Иван Петров";

struct ReaderCase {
  const char* name;
  Level level;
  TPdfEncryptionPermissions permissions;
  std::u16string user, owner;
  bool pdf15;
  // What qpdf --show-encryption prints.
  const char* revision;  // "R = 2"
  const char* flags;     // "P = -4"
  const char* printLow;  // "print low resolution: allowed"
  const char* extract;   // "extract for any purpose: ..."
};

const ReaderCase kCases[] = {
    {"rc4_40_everything", Level::elRC4_40, kPdfAllPermissions, u"user40", u"owner40", true, "R = 2", "P = -4",
     "print low resolution: allowed", "extract for any purpose: allowed"},
    {"rc4_128_printing",
     Level::elRC4_128,
     {Perm::epPrinting},
     u"user128",
     u"owner128",
     true,
     "R = 3",
     "P = -3900",
     "print low resolution: allowed",
     "extract for any purpose: not allowed"},
    // Classic cross-reference table; no user password: anyone may open it,
    // only the owner may do more.
    {"rc4_128_nothing_classic",
     Level::elRC4_128,
     {},
     u"",
     u"Caf\u00E9 owner",
     false,
     "R = 3",
     "P = -3904",
     "print low resolution: not allowed",
     "extract for any purpose: not allowed"},
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class PdfEncryptionReaders : public ::testing::TestWithParam<ReaderCase> {
 protected:
  void SetUp() override {
    if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed (scripts/setup installs them)";
  }

  // Saves a one-page document drawn on the metafile canvas, encrypted as
  // the case says; returns its path.
  std::string Save(const ReaderCase& c) {
    TPdfDocumentGDI doc(false, 0, false, TPdfEncryption::New(c.level, c.user, c.owner, c.permissions));
    doc.SetGeneratePDF15File(c.pdf15);
    doc.Info()->SetAuthor(kAuthor);
    doc.AddPage();
    TCanvas* canvas = doc.VCLCanvas();
    canvas->Font()->SetName(u"Arial");
    canvas->Font()->SetSize(16);
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(100, 200, U(kPageText));
    const std::string path = FDir.File(std::string(c.name) + ".pdf");
    EXPECT_TRUE(doc.SaveToFile(path));
    FKeyHex = Hex(doc.Encryption()->InternalKey());
    return path;
  }

  static std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (auto b : bytes) {
      s += kDigits[b >> 4];
      s += kDigits[b & 15];
    }
    return s;
  }

  // A password as the readers are given it: the bytes the handler keyed the
  // file with (a reader need not convert UTF-8 to them).
  static std::string Bytes(std::u16string_view password) { return UnicodeToAnsi(password, 1252); }

  static testing::ProcessOutcome Tool(std::vector<std::string> argv) { return testing::RunProcess(argv); }

  pdftest::FixedClock FClock;
  pdftest::TempDir FDir;
  std::string FKeyHex;
};

TEST_P(PdfEncryptionReaders, QpdfRecognisesThePasswordsAndThePermissions) {
  const ReaderCase& c = GetParam();
  const std::string path = Save(c);
  const std::string owner = Bytes(c.owner), user = Bytes(c.user);

  const auto asOwner = Tool({"qpdf", "--show-encryption", "--show-encryption-key", "--password=" + owner, path});
  EXPECT_EQ(asOwner.ExitCode, 0) << asOwner.Err;
  for (const std::string& line :
       {std::string(c.revision), std::string(c.flags), std::string(c.printLow), std::string(c.extract),
        std::string("Supplied password is owner password"), "Encryption key = " + FKeyHex})
    EXPECT_NE(asOwner.Out.find(line), std::string::npos) << line << "\n" << asOwner.Out;

  const auto asUser = Tool({"qpdf", "--show-encryption", "--password=" + user, path});
  EXPECT_NE(asUser.Out.find("Supplied password is user password"), std::string::npos) << asUser.Out;

  const auto check = Tool({"qpdf", "--password=" + user, "--check", path});
  EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
  EXPECT_NE(check.Out.find("No syntax or stream encoding errors"), std::string::npos) << check.Out;

  // Decrypted, the file is a sound unencrypted one with the same text.
  const std::string plain = FDir.File(std::string(c.name) + "-plain.pdf");
  const auto decrypt = Tool({"qpdf", "--password=" + user, "--decrypt", path, plain});
  ASSERT_EQ(decrypt.ExitCode, 0) << decrypt.Err;
  std::string report;
  EXPECT_TRUE(testing::QpdfCheck(plain, &report)) << report;
  EXPECT_NE(Tool({"qpdf", "--show-encryption", plain}).Out.find("File is not encrypted"), std::string::npos);
  EXPECT_NE(testing::PdfText(plain).find(kPageText), std::string::npos);
}

TEST_P(PdfEncryptionReaders, PopplerShowsTheTextWithThePasswordAndRefusesAWrongOne) {
  const ReaderCase& c = GetParam();
  const std::string path = Save(c);
  const std::string owner = Bytes(c.owner), user = Bytes(c.user);

  const auto text = Tool({"pdftotext", "-upw", user, path, "-"});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_NE(text.Out.find(kPageText), std::string::npos) << text.Out;
  const auto byOwner = Tool({"pdftotext", "-opw", owner, path, "-"});
  EXPECT_NE(byOwner.Out.find(kPageText), std::string::npos) << byOwner.Err;

  const auto info = Tool({"pdfinfo", "-upw", user, path});
  EXPECT_EQ(info.ExitCode, 0) << info.Err;
  const std::string encrypted = pdftest::Field(info.Out, "Encrypted");
  EXPECT_EQ(encrypted.rfind("yes", 0), 0u) << encrypted;
  EXPECT_NE(encrypted.find("algorithm:RC4"), std::string::npos) << encrypted;
  // A Unicode information string is decrypted as one whole.
  EXPECT_EQ(pdftest::Field(info.Out, "Author"), Utf16ToUtf8(kAuthor));

  for (const std::string& wrong : {std::string("wrong"), user + "x"}) {
    const auto refused = Tool({"pdftotext", "-opw", wrong, "-upw", wrong, path, "-"});
    EXPECT_NE(refused.ExitCode, 0) << wrong;
    EXPECT_EQ(refused.Out.find(kPageText), std::string::npos);
    EXPECT_NE(refused.Err.find("Incorrect password"), std::string::npos) << refused.Err;
    if (c.user.empty()) {
      // qpdf opens it as anyone may, but never as its owner.
      const auto shown = Tool({"qpdf", "--show-encryption", "--password=" + wrong, path});
      EXPECT_EQ(shown.Out.find("Supplied password is owner password"), std::string::npos) << shown.Out;
      continue;
    }
    const auto qpdfRefused = Tool({"qpdf", "--password=" + wrong, "--check", path});
    EXPECT_NE(qpdfRefused.ExitCode, 0) << wrong;
    EXPECT_NE((qpdfRefused.Out + qpdfRefused.Err).find("invalid password"), std::string::npos) << qpdfRefused.Err;
  }
  // Without a password: readable only when the user password is empty.
  const auto unasked = Tool({"pdftotext", path, "-"});
  if (c.user.empty()) {
    EXPECT_NE(unasked.Out.find(kPageText), std::string::npos) << unasked.Err;
  } else {
    EXPECT_NE(unasked.ExitCode, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PdfEncryptionReaders, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

// Readers key revision 2 and 3 passwords in PDFDocEncoding: the euro sign,
// the en dash and the OE ligature are 0xA0, 0x85 and 0x96 there (0x80, 0x96
// and 0x8C in code page 1252), and only those bytes open the file.
TEST(PdfEncryptionPasswords, PasswordsBeyondAsciiOpenAsTheirPdfDocEncodingBytes) {
  if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed (scripts/setup installs them)";
  pdftest::TempDir dir;
  for (Level level : {Level::elRC4_40, Level::elRC4_128}) {
    SCOPED_TRACE(level == Level::elRC4_40 ? "revision 2" : "revision 3");
    TPdfDocumentGDI doc(false, 0, false,
                        TPdfEncryption::New(level, u"\u20AC\u2013x", u"\u0152wner\u00E9", kPdfAllPermissions));
    doc.AddPage();
    doc.VCLCanvas()->TextOut(100, 200, u"secret");
    const std::string path = dir.File("euro.pdf");
    ASSERT_TRUE(doc.SaveToFile(path));
    const std::string user = "\xA0\x85x", owner = "\x96wner\xE9";
    const auto asUser = testing::RunProcess({"pdfinfo", "-upw", user, path});
    EXPECT_EQ(asUser.ExitCode, 0) << asUser.Err;
    const auto asOwner = testing::RunProcess({"pdfinfo", "-opw", owner, path});
    EXPECT_EQ(asOwner.ExitCode, 0) << asOwner.Err;
    const auto ownerKnown = testing::RunProcess({"qpdf", "--show-encryption", "--password=" + owner, path});
    EXPECT_NE(ownerKnown.Out.find("Supplied password is owner password"), std::string::npos) << ownerKnown.Out;
    // The code page 1252 bytes of the same passwords open nothing.
    for (const std::string& cp1252 : {std::string("\x80\x96x"), std::string("\x8Cwner\xE9")}) {
      const auto refused = testing::RunProcess({"pdfinfo", "-opw", cp1252, "-upw", cp1252, path});
      EXPECT_NE(refused.ExitCode, 0);
      EXPECT_NE(refused.Err.find("Incorrect password"), std::string::npos) << refused.Err;
    }
  }
}

// The palette of an indexed image is a string of the image object: a reader
// decrypts it like any other.
TEST(PdfEncryptionImages, APaletteImageKeepsItsColoursOnceDecrypted) {
  if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed (scripts/setup installs them)";
  pdftest::TempDir dir;
  for (Level level : {Level::elRC4_40, Level::elRC4_128}) {
    TPdfDocument doc(false, 1251, false, TPdfEncryption::New(level, u"u", u"o", kPdfAllPermissions));
    doc.SetGeneratePDF15File(true);
    TBitmap bitmap(2, 1);
    bitmap.SetPixelFormat(pf8bit);
    std::vector<TRgbQuad> palette(256, TRgbQuad{128, 128, 128, 0});
    palette[200] = TRgbQuad{255, 0, 255, 0};  // blue, green, red: magenta
    palette[7] = TRgbQuad{255, 255, 0, 0};    // cyan
    bitmap.SetColorTable(palette);
    bitmap.ScanLine(0)[0] = 200;
    bitmap.ScanLine(0)[1] = 7;
    doc.AddPage();
    const TPdfBox page{0, 0, static_cast<float>(doc.DefaultPageWidth()), static_cast<float>(doc.DefaultPageHeight())};
    doc.CreateOrGetImage(&bitmap, &page);
    const std::string path = dir.File("palette.pdf"), plain = dir.File("palette-plain.pdf");
    ASSERT_TRUE(doc.SaveToFile(path));
    const auto decrypt = testing::RunProcess({"qpdf", "--password=u", "--decrypt", path, plain});
    ASSERT_EQ(decrypt.ExitCode, 0) << decrypt.Err;
    const pdftest::Rgb left = pdftest::RenderedPixel(plain, 20, 40, 100);
    const pdftest::Rgb right = pdftest::RenderedPixel(plain, 20, 130, 100);
    // Scaled up, a pixel's middle keeps its colour to a few levels.
    auto near = [](const pdftest::Rgb& c, int r, int g, int b) {
      return std::abs(c.R - r) <= 24 && std::abs(c.G - g) <= 24 && std::abs(c.B - b) <= 24;
    };
    EXPECT_TRUE(near(left, 255, 0, 255)) << left.R << "," << left.G << "," << left.B;
    EXPECT_TRUE(near(right, 0, 255, 255)) << right.R << "," << right.G << "," << right.B;
  }
}
}  // namespace
}  // namespace tabrix
