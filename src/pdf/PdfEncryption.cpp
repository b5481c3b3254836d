#include "pdf/PdfEncryption.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include <algorithm>

#include "pdf/PdfDocument.h"
#include "pdf/PdfEncryptionInternal.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// The handler's passwords are PDFDocEncoding bytes, as readers key them.
// It agrees with Latin-1 but for these: the byte's character, or 0 where
// the byte stands for none (most controls, 0x7F, 0x9F and 0xAD).
constexpr char16_t kPdfDocEncodingLow[0x20] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,      0x0009, 0x000A, 0,      0,      0x000D, 0,      0,
    0, 0, 0, 0, 0, 0, 0, 0, 0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kPdfDocEncodingHigh[0x21] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                                                0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                                                0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                                                0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

// The character of PDFDocEncoding byte `b`; 0 when it has none.
constexpr char16_t PdfDocEncodingChar(unsigned char b) {
  if (b < 0x20) return kPdfDocEncodingLow[b];
  if (b == 0x7F || b == 0xAD) return 0;
  if (b >= 0x80 && b <= 0xA0) return kPdfDocEncodingHigh[b - 0x80];
  return b;
}

// The padding string of the standard's password algorithms.
constexpr TPdfBuffer32 kPasswordPadding = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                           0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                           0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Revision 3 hashes the digest 50 more times and runs RC4 19 more times with
// altered keys, so that guessing a password costs more.
constexpr int kRevision3HashRounds = 50;
constexpr int kRevision3RC4Passes = 19;

struct TLevelConstants {
  int V, R, Length;
  std::size_t KeyBytes;
  std::uint32_t FlagsBase;  // the bits a reader requires set whatever is granted
};

const TLevelConstants& ConstantsOf(TPdfEncryptionLevel level) {
  static constexpr TLevelConstants kRC4_40 = {1, 2, 40, 5, 0xFFFFFFC0u};
  static constexpr TLevelConstants kRC4_128 = {2, 3, 128, 16, 0xFFFFF0C0u};
  switch (level) {
    case TPdfEncryptionLevel::elRC4_40: return kRC4_40;
    case TPdfEncryptionLevel::elRC4_128: return kRC4_128;
    default: throw EPdfInvalidValue("TPdfEncryptionRC4MD5: unsupported level");
  }
}

// Bit (0 the lowest) of /P that each permission grants, in the order of
// TPdfEncryptionPermission. The standard counts the same bits from 1.
constexpr int kPermissionBits[8] = {2, 3, 4, 5, 8, 9, 10, 11};

using TDigest = std::array<std::uint8_t, MD5_DIGEST_SIZE>;

class TMd5 {
 public:
  TMd5() { md5_init(&FContext); }
  TMd5& Update(const void* data, std::size_t count) {
    md5_update(&FContext, count, static_cast<const std::uint8_t*>(data));
    return *this;
  }
  template <std::size_t N>
  TMd5& Update(const std::array<std::uint8_t, N>& bytes) {
    return Update(bytes.data(), bytes.size());
  }
  TDigest Digest() {
    TDigest d;
    md5_digest(&FContext, d.size(), d.data());
    return d;
  }

 private:
  md5_ctx FContext;
};

// MD5 of the first `count` bytes of the digest, `rounds` times over.
void Rehash(TDigest& digest, std::size_t count, int rounds) {
  for (int i = 0; i < rounds; ++i) digest = TMd5().Update(digest.data(), count).Digest();
}

void RC4(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* data, std::size_t count) {
  arcfour_ctx context;
  arcfour_set_key(&context, keyLength, key);
  arcfour_crypt(&context, count, data, data);
}

// RC4 with `key` itself, then `passes` more times with the key's bytes
// XOR-ed with the pass number 1, 2, ...
void RC4Passes(const std::uint8_t* key, std::size_t keyLength, int passes, std::uint8_t* data, std::size_t count) {
  RC4(key, keyLength, data, count);
  std::array<std::uint8_t, MD5_DIGEST_SIZE> altered{};
  for (int pass = 1; pass <= passes; ++pass) {
    for (std::size_t i = 0; i < keyLength; ++i) altered[i] = static_cast<std::uint8_t>(key[i] ^ pass);
    RC4(altered.data(), keyLength, data, count);
  }
}

// The password as handler bytes; raises when PDFDocEncoding cannot hold it.
// The message names which password, never its text.
AnsiString PasswordBytes(std::u16string_view password, std::string_view which) {
  AnsiString bytes;
  bytes.reserve(password.size());
  for (const char16_t c : password) {
    int found = -1;
    for (int b = 0; b < 0x100 && found < 0; ++b)
      if (c != 0 && PdfDocEncodingChar(static_cast<unsigned char>(b)) == c) found = b;
    if (found < 0)
      throw EPdfInvalidValue(U("TPdfEncryptionRC4MD5: the " + std::string(which) +
                               " password has characters that PDFDocEncoding cannot represent"));
    bytes += static_cast<char>(found);
  }
  return bytes;
}

}  // namespace

TPdfBuffer32 PadOrTruncatePassword(std::string_view password) {
  TPdfBuffer32 padded;
  const std::size_t used = std::min(password.size(), padded.size());
  std::copy_n(password.begin(), used, padded.begin());
  std::copy_n(kPasswordPadding.begin(), padded.size() - used, padded.begin() + static_cast<std::ptrdiff_t>(used));
  return padded;
}

std::int32_t PdfEncryptionFlags(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions) {
  std::uint32_t flags = ConstantsOf(level).FlagsBase;
  for (int p = 0; p < 8; ++p)
    if (permissions.Contains(static_cast<TPdfEncryptionPermission>(p))) flags |= 1u << kPermissionBits[p];
  return static_cast<std::int32_t>(flags);
}

TPdfStandardSecurity ComputeStandardSecurity(TPdfEncryptionLevel level, std::int32_t flags,
                                             std::string_view userPassword, std::string_view ownerPassword,
                                             const TPdfFileIdentifier& fileID) {
  const TLevelConstants& c = ConstantsOf(level);
  const bool revision3 = c.R == 3;
  const TPdfBuffer32 user = PadOrTruncatePassword(userPassword);
  TPdfStandardSecurity result;

  // /O: the padded user password encrypted with a key from the owner's.
  TDigest ownerKey = TMd5().Update(PadOrTruncatePassword(ownerPassword)).Digest();
  if (revision3) Rehash(ownerKey, ownerKey.size(), kRevision3HashRounds);
  result.Owner = user;
  RC4Passes(ownerKey.data(), c.KeyBytes, revision3 ? kRevision3RC4Passes : 0, result.Owner.data(), result.Owner.size());

  // The document key.
  const auto p = static_cast<std::uint32_t>(flags);
  const std::uint8_t pBytes[4] = {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                  static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
  TDigest key = TMd5().Update(user).Update(result.Owner).Update(pBytes, 4).Update(fileID).Digest();
  if (revision3) Rehash(key, c.KeyBytes, kRevision3HashRounds);
  result.Key.assign(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(c.KeyBytes));

  // /U: what a reader computes from the user password to recognise it.
  if (!revision3) {
    result.User = kPasswordPadding;
    RC4(result.Key.data(), result.Key.size(), result.User.data(), result.User.size());
  } else {
    TDigest check = TMd5().Update(kPasswordPadding).Update(fileID).Digest();
    RC4Passes(result.Key.data(), result.Key.size(), kRevision3RC4Passes, check.data(), check.size());
    std::copy(check.begin(), check.end(), result.User.begin());
    std::copy(check.begin(), check.end(), result.User.begin() + static_cast<std::ptrdiff_t>(check.size()));
  }
  return result;
}

std::vector<std::uint8_t> PdfObjectKey(const std::vector<std::uint8_t>& documentKey, TPdfEncryptionLevel level,
                                       int objectNumber, int generationNumber) {
  const auto n = static_cast<std::uint32_t>(objectNumber);
  const auto g = static_cast<std::uint32_t>(generationNumber);
  const std::uint8_t suffix[5] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                  static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(g >> 8)};
  const TDigest digest = TMd5().Update(documentKey.data(), documentKey.size()).Update(suffix, 5).Digest();
  const std::size_t length = level == TPdfEncryptionLevel::elRC4_40 ? 10 : 16;
  return {digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(length)};
}

// ---- TPdfEncryption ----

std::unique_ptr<TPdfEncryption> TPdfEncryption::New(TPdfEncryptionLevel level, std::u16string_view userPassword,
                                                    std::u16string_view ownerPassword,
                                                    TPdfEncryptionPermissions permissions) {
  if (level != TPdfEncryptionLevel::elRC4_40 && level != TPdfEncryptionLevel::elRC4_128) return nullptr;
  return std::make_unique<TPdfEncryptionRC4MD5>(level, permissions, userPassword, ownerPassword);
}

TPdfEncryption::TPdfEncryption(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions,
                               std::u16string_view userPassword, std::u16string_view ownerPassword)
    : FLevel(level), FPermissions(permissions), FUserPassword(userPassword), FOwnerPassword(ownerPassword) {}

TPdfEncryption::~TPdfEncryption() = default;

void TPdfEncryption::AttachDocument(TPdfDocument* doc) { FDoc = doc; }

// ---- TPdfEncryptionRC4MD5 ----

struct TPdfEncryptionRC4MD5::TRC4State {
  arcfour_ctx Context;
};

TPdfEncryptionRC4MD5::TPdfEncryptionRC4MD5(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions,
                                           std::u16string_view userPassword, std::u16string_view ownerPassword)
    : TPdfEncryption(level, permissions, userPassword, ownerPassword), FLastRC4Key(std::make_unique<TRC4State>()) {
  ConstantsOf(level);
  if (ownerPassword.empty()) throw EPdfInvalidOperation("TPdfEncryptionRC4MD5 expect a non void owner password");
  PasswordBytes(userPassword, "user");
  PasswordBytes(ownerPassword, "owner");
}

TPdfEncryptionRC4MD5::~TPdfEncryptionRC4MD5() = default;

void TPdfEncryptionRC4MD5::AttachDocument(TPdfDocument* doc) {
  TPdfEncryption::AttachDocument(doc);
  const TLevelConstants& c = ConstantsOf(FLevel);
  FFlags = PdfEncryptionFlags(FLevel, FPermissions);
  if (doc->FileFormat() == TPdfFileFormat::pdf13) doc->SetFileFormat(TPdfFileFormat::pdf14);
  const TPdfStandardSecurity security = ComputeStandardSecurity(FLevel, FFlags, PasswordBytes(FUserPassword, "user"),
                                                                PasswordBytes(FOwnerPassword, "owner"), doc->FileID());
  FOwnerPass = security.Owner;
  FUserPass = security.User;
  FInternalKey = security.Key;
  // The key is new: no cached object state belongs to it.
  FLastObjectNumber = -1;
  FLastGenerationNumber = -1;

  auto encrypt = std::make_unique<TPdfDictionary>(nullptr);
  encrypt->AddItem("Filter", "Standard");
  encrypt->AddItem("V", c.V);
  encrypt->AddItem("R", c.R);
  encrypt->AddItem("Length", c.Length);
  encrypt->AddItem("P", FFlags);
  // Readers take /O and /U as they are: never encrypted.
  encrypt->AddItem("O", std::make_unique<TPdfClearText>(FOwnerPass.data(), FOwnerPass.size()));
  encrypt->AddItem("U", std::make_unique<TPdfClearText>(FUserPass.data(), FUserPass.size()));
  doc->Trailer()->Attributes()->AddItem("Encrypt", std::move(encrypt));
}

void TPdfEncryptionRC4MD5::EncodeBuffer(const void* bufIn, void* bufOut, std::size_t count) {
  if (!FDoc || FInternalKey.empty()) throw EPdfInvalidOperation("EncodeBuffer");
  const int number = FDoc->CurrentObjectNumber();
  const int generation = FDoc->CurrentGenerationNumber();
  if (number != FLastObjectNumber || generation != FLastGenerationNumber) {
    const std::vector<std::uint8_t> key = PdfObjectKey(FInternalKey, FLevel, number, generation);
    arcfour_set_key(&FLastRC4Key->Context, key.size(), key.data());
    FLastObjectNumber = number;
    FLastGenerationNumber = generation;
  }
  // Each string and each stream is a message of its own: every call starts
  // from the freshly keyed state.
  arcfour_ctx context = FLastRC4Key->Context;
  arcfour_crypt(&context, count, static_cast<std::uint8_t*>(bufOut), static_cast<const std::uint8_t*>(bufIn));
}

}  // namespace tabrix
