// The standard security handler: its values against answers computed
// independently for a chosen file identifier, its permission bits, its
// refusals, the per-object key streams, and what it changes in the document
// and the written file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfEncryption.h"
#include "pdf/PdfEncryptionInternal.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using Level = TPdfEncryptionLevel;
using Perm = TPdfEncryptionPermission;

std::string Hex(const std::uint8_t* p, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}
template <class C>
std::string Hex(const C& bytes) {
  return Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

constexpr char kPaddingHex[] = "28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A";

std::unique_ptr<TPdfEncryption> Handler(Level level, TPdfEncryptionPermissions permissions = kPdfAllPermissions,
                                        std::u16string_view user = u"user", std::u16string_view owner = u"owner") {
  return TPdfEncryption::New(level, user, owner, permissions);
}

// ---- values of the handler ------------------------------------------------------------

TEST(PdfEncryptionValues, PaddingFillsOrCutsToThirtyTwoBytes) {
  struct Case {
    std::string password;
    std::string expectedHex;
  };
  const std::string forty = "0123456789012345678901234567890123456789";
  const Case cases[] = {
      {"", kPaddingHex},
      {"abc", "616263" + std::string(kPaddingHex).substr(0, 58)},
      {forty.substr(0, 32), Hex(forty.substr(0, 32))},
      {forty, Hex(forty.substr(0, 32))},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(PadOrTruncatePassword(c.password)), c.expectedHex) << c.password;
}

TEST(PdfEncryptionValues, PermissionsGiveTheFlags) {
  struct Case {
    Level level;
    TPdfEncryptionPermissions permissions;
    std::int32_t flags;
  };
  const Case cases[] = {
      {Level::elRC4_40, kPdfAllPermissions, -4},
      {Level::elRC4_40, {}, -64},
      {Level::elRC4_128, {Perm::epPrinting}, -3900},
      {Level::elRC4_128, kPdfAllPermissions, -4},
      {Level::elRC4_128, {}, -3904},
      // Revision 2 has no bits of its own above 6: the base holds them set.
      {Level::elRC4_40, {Perm::epContentCopy, Perm::epPrintingHighResolution}, -48},
      {Level::elRC4_128, {Perm::epFillingForms, Perm::epDocumentAssembly}, -3904 + 256 + 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PdfEncryptionFlags(c.level, c.permissions), c.flags) << int(c.permissions.Bits());
    // The handler of a document computes the same /P.
    TPdfDocument doc(false, 1252, false, Handler(c.level, c.permissions));
    EXPECT_EQ(doc.Encryption()->Flags(), c.flags);
  }
}

// Answers of an independent implementation of the standard's algorithms 3.2
// to 3.5 for the file identifier 00 01 ... 0F.
TEST(PdfEncryptionValues, OwnerUserAndKeyMatchTheStandardAlgorithms) {
  struct Case {
    Level level;
    std::int32_t flags;
    std::string user, owner;
    const char *o, *u, *key, *object7Key;
  };
  const Case cases[] = {
      {Level::elRC4_40, -4, "user", "owner", "94E8094419662A774442FB072E3D9F19E9D130EC09A4D0061E78FE920F7AB62F",
       "56A39DE58F86FA456642DB1674C3060F327A4E038275843997DCCFD58EA7900E", "2A136DF655", "87DCC1EA2291CC4CEA1D"},
      {Level::elRC4_128, -3900, "user", "owner", "0BA3835F88F90388E74E54584125CE142BE0DE24C6B0D37746E075B891756671",
       "021374A8F1E0EF1BFBCA0CE45C3ED5C3021374A8F1E0EF1BFBCA0CE45C3ED5C3", "8CF977201E32488D1C103992AD246878",
       "496C9AE6C4DA34EB497D849B87A263F6"},
      // An empty user password and an owner password longer than 32 bytes.
      {Level::elRC4_128, -3904, "", "Owner password longer than thirty-two bytes",
       "8C43BF99356288936D1D9458D7D6D5FF2FECDFB8000A41B7ED6257680E62B248",
       "470AF6AE5F315ADE3CBCC43350F4A26B470AF6AE5F315ADE3CBCC43350F4A26B", "2967F3725F6A73CB1577EFC511059C3C",
       "24664576DFDBD76538FA18B72D004A68"},
  };
  TPdfFileIdentifier id;
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.o);
    const TPdfStandardSecurity s = ComputeStandardSecurity(c.level, c.flags, c.user, c.owner, id);
    EXPECT_EQ(Hex(s.Owner), c.o);
    EXPECT_EQ(Hex(s.User), c.u);
    EXPECT_EQ(Hex(s.Key), c.key);
    EXPECT_EQ(Hex(PdfObjectKey(s.Key, c.level, 7, 0)), c.object7Key);
  }
}

// ---- creation and refusals -------------------------------------------------------------

TEST(PdfEncryptionCreate, OnlyTheRC4LevelsMakeAHandler) {
  EXPECT_EQ(Handler(Level::elNone), nullptr);
  for (Level level : {Level::elRC4_40, Level::elRC4_128}) {
    auto handler = Handler(level, {Perm::epPrinting});
    ASSERT_NE(dynamic_cast<TPdfEncryptionRC4MD5*>(handler.get()), nullptr);
    EXPECT_EQ(handler->Level(), level);
    EXPECT_EQ(handler->Permissions(), TPdfEncryptionPermissions{Perm::epPrinting});
    // Nothing to key on before a document is attached.
    char byte = 'x';
    EXPECT_THROW(handler->EncodeBuffer(&byte, &byte, 1), EPdfInvalidOperation);
  }
}

TEST(PdfEncryptionCreate, RefusesAnEmptyOwnerPassword) {
  try {
    Handler(Level::elRC4_128, kPdfAllPermissions, u"user", u"");
    FAIL() << "no exception";
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_EQ(Utf16ToUtf8(e.Message()), "TPdfEncryptionRC4MD5 expect a non void owner password");
  }
}

// PDFDocEncoding has no byte for the characters below: turned into "?",
// each password of one length would be the same password. Control
// characters and the code points of C1 (U+0081) have none either.
TEST(PdfEncryptionCreate, RefusesAPasswordPdfDocEncodingCannotHold) {
  struct Case {
    std::u16string user, owner;
    const char* which;  // the password the message names; nullptr: accepted
  };
  const Case cases[] = {
      {u"пароль", u"owner", "user"},
      {u"user", u"владелец", "owner"},
      {u"user", u"owner\u4E2D", "owner"},
      {std::u16string(u"us\0er", 5), u"owner", "user"},
      {u"user", u"own\u0081er", "owner"},
      {u"us\u009Fer", u"owner", "user"},
      {u"user", u"soft\u00ADhyphen", "owner"},
      {u"del\u007F", u"owner", "user"},
      {u"bell\u0007", u"owner", "user"},
      {u"user", u"?", nullptr},
      {u"Caf\u00E9 \u20AC", u"\u00C5ngstr\u00F6m", nullptr},
      {u"\u2022\u2020\u2021\u2026\u2014\u2013\u0192\u2044\u2039\u203A\u2212\u2030\u201E\u201C\u201D\u2018",
       u"\u2019\u201A\u2122\uFB01\uFB02\u0141\u0152\u0160\u0178\u017D\u0131\u0142\u0153\u0161\u017E", nullptr},
      {u"\u02D8\u02C7\u02C6\u02D9\u02DD\u02DB\u02DA\u02DC", u"tab\tline\r\n\u00FF\u00A1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.user + u"/" + c.owner));
    if (!c.which) {
      EXPECT_NE(Handler(Level::elRC4_40, {}, c.user, c.owner), nullptr);
      continue;
    }
    try {
      Handler(Level::elRC4_40, {}, c.user, c.owner);
      ADD_FAILURE() << "no exception";
    } catch (const EPdfInvalidValue& e) {
      const std::string message = Utf16ToUtf8(e.Message());
      EXPECT_NE(message.find(std::string("the ") + c.which + " password"), std::string::npos) << message;
      EXPECT_NE(message.find("PDFDocEncoding"), std::string::npos) << message;
      // A secret is never shown.
      EXPECT_EQ(message.find(Utf16ToUtf8(c.user)), std::string::npos) << message;
      EXPECT_EQ(message.find(Utf16ToUtf8(c.owner)), std::string::npos) << message;
    }
  }
}

// ---- the handler in a document ---------------------------------------------------------

TEST(PdfEncryptionDocument, AttachingSetsVersionIdentifierAndEncryptDictionary) {
  TPdfDocument doc(false, 1252, false, Handler(Level::elRC4_40));
  ASSERT_TRUE(doc.Encrypted());
  EXPECT_EQ(doc.Encryption()->Doc(), &doc);
  EXPECT_EQ(doc.FileFormat(), TPdfFileFormat::pdf14);
  EXPECT_EQ(doc.Encryption()->InternalKey().size(), 5u);

  // /ID comes before /Encrypt; /O and /U are the handler's bytes, in clear.
  TPdfDictionary* trailer = doc.Trailer()->Attributes();
  ASSERT_NE(trailer->ValueByName("ID"), nullptr);
  const std::string written = pdftest::BareValue(trailer);
  EXPECT_LT(written.find("/ID["), written.find("/Encrypt<<"));
  auto* encrypt = trailer->PdfDictionaryByName("Encrypt");
  ASSERT_NE(encrypt, nullptr);
  const std::string dict = pdftest::BareValue(encrypt);
  EXPECT_EQ(dict.substr(0, dict.find("/O(")), "<</Filter/Standard/V 1/R 2/Length 40/P -4");
  auto* handler = dynamic_cast<TPdfEncryptionRC4MD5*>(doc.Encryption());
  const TPdfBuffer32& o = handler->OwnerPass();
  EXPECT_EQ(dynamic_cast<TPdfText*>(encrypt->ValueByName("O"))->Value(), std::string(o.begin(), o.end()));
  const TPdfBuffer32& u = handler->UserPass();
  EXPECT_EQ(dynamic_cast<TPdfText*>(encrypt->ValueByName("U"))->Value(), std::string(u.begin(), u.end()));

  // The values are the standard's for this document's identifier.
  const TPdfStandardSecurity expected = ComputeStandardSecurity(Level::elRC4_40, -4, "user", "owner", doc.FileID());
  EXPECT_EQ(Hex(o), Hex(expected.Owner));
  EXPECT_EQ(Hex(doc.Encryption()->InternalKey()), Hex(expected.Key));
}

TEST(PdfEncryptionDocument, EveryNewDocGetsANewIdentifierAndKey) {
  TPdfDocument doc(false, 1252, false, Handler(Level::elRC4_128));
  doc.SetFileFormat(TPdfFileFormat::pdf15);
  const auto firstID = doc.FileID();
  const std::vector<std::uint8_t> firstKey = doc.Encryption()->InternalKey();
  doc.NewDoc();
  // A PDF 1.5 document stays 1.5.
  EXPECT_EQ(doc.FileFormat(), TPdfFileFormat::pdf15);
  EXPECT_NE(doc.FileID(), firstID);
  EXPECT_NE(doc.Encryption()->InternalKey(), firstKey);
  EXPECT_EQ(doc.Encryption()->InternalKey().size(), 16u);
  EXPECT_NE(doc.Trailer()->Attributes()->ValueByName("Encrypt"), nullptr);
}

TEST(PdfEncryptionDocument, PdfA1IsRefusedWithAHandler) {
  try {
    TPdfDocument doc(false, 1252, true, Handler(Level::elRC4_40));
    FAIL() << "no exception";
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_EQ(Utf16ToUtf8(e.Message()), "PDF/A-1 not allowed when encryption is enabled");
  }
  // Switched on later: refused, and the document is left as it was.
  TPdfDocument doc(false, 1252, false, Handler(Level::elRC4_40));
  doc.AddPage();
  EXPECT_THROW(doc.SetPDFA1(true), EPdfInvalidOperation);
  EXPECT_FALSE(doc.PDFA1());
  EXPECT_EQ(doc.RawPages().size(), 1u);
}

// Encrypts `text` as a string of object `number`.
std::string Encode(TPdfDocument& doc, int number, std::string_view text, int generation = 0) {
  doc.SetCurrentObject(number, generation);
  std::string out(text.size(), '\0');
  doc.Encryption()->EncodeBuffer(text.data(), out.data(), text.size());
  return out;
}

TEST(PdfEncryptionDocument, EachObjectHasItsOwnKeyStreamAndEachStringStartsIt) {
  for (Level level : {Level::elRC4_40, Level::elRC4_128}) {
    TPdfDocument doc(false, 1252, false, Handler(level));
    const std::string zeros(64, '\0');
    const std::string first = Encode(doc, 5, zeros);
    EXPECT_NE(first, zeros);
    // Same object: the same key stream from its start, for every string.
    EXPECT_EQ(Encode(doc, 5, zeros), first);
    EXPECT_EQ(Encode(doc, 5, zeros.substr(0, 10)), first.substr(0, 10));
    // Another object or generation: another key stream.
    const std::string other = Encode(doc, 6, zeros);
    EXPECT_NE(other, first);
    EXPECT_NE(Encode(doc, 5, zeros, 1), first);
    // Back to the first object after another one was cached.
    EXPECT_EQ(Encode(doc, 5, zeros), first);
    // In place, as streams are encrypted.
    std::string inPlace = zeros;
    doc.SetCurrentObject(6, 0);
    doc.Encryption()->EncodeBuffer(inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, other);
    // RC4 is its own inverse: a reader gets the text back with the same key.
    EXPECT_EQ(Encode(doc, 9, Encode(doc, 9, "Hello, reader")), "Hello, reader");
  }
}

TEST(PdfEncryptionDocument, WrittenFileHidesStringsAndStreamsAndHasNoObjectStream) {
  pdftest::FixedClock clock;
  TPdfDocument doc(false, 1252, false, Handler(Level::elRC4_128));
  doc.SetGeneratePDF15File(true);
  doc.Info()->SetAuthor(u"Visible Author");
  doc.Info()->SetTitle(u"Заголовок");
  doc.AddPage();
  doc.Canvas().Contents()->Writer().Add("BT /F1 12 Tf 72 700 Td (Secret page text) Tj ET\n");
  const std::string bytes = pdftest::SaveToString(doc);
  EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.5\n");
  EXPECT_EQ(bytes.find("Visible Author"), std::string::npos);
  EXPECT_EQ(bytes.find("Secret page text"), std::string::npos);
  EXPECT_EQ(bytes.find("04170430043304"), std::string::npos);
  EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
  EXPECT_EQ(doc.Trailer()->ObjectStream(), nullptr);
  EXPECT_NE(doc.Trailer()->CrossReference(), nullptr);
  EXPECT_NE(bytes.find("/Type/XRef"), std::string::npos);
  EXPECT_NE(bytes.find("/Encrypt<</Filter/Standard/V 2/R 3/Length 128/P -4/O("), std::string::npos);
}

}  // namespace
}  // namespace tabrix
