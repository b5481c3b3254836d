#pragma once
// TPdfEncryption: the security handler of a document, and its only kind,
// TPdfEncryptionRC4MD5, the standard password handler with RC4 and MD5 in
// revision 2 (40-bit key) and revision 3 (128-bit key).
//
// Ownership and order: the caller makes a handler (New) and hands it to the
// document's constructor, which owns it from then on. Every NewDoc of the
// document attaches it (AttachDocument), after the document made its file
// identifier: attaching computes /P, /O, /U and the document key for that
// identifier and puts the /Encrypt dictionary into the trailer. While the
// file is written, the objects pass each string and each stream's data
// through EncodeBuffer, which keys on the indirect object being written
// (TPdfDocument::CurrentObjectNumber); the cross-reference stream is never
// encrypted, and an encrypting document writes no object stream.
//
// Passwords are UTF-16 and turn into PDFDocEncoding bytes, the form readers
// key revision 2 and 3 passwords in (it differs from code page 1252 at
// 0x80-0xA0: the euro sign is 0xA0). A password with a character that
// encoding cannot hold (a control character such as U+0000, U+0081, a
// Cyrillic letter) is refused (EPdfInvalidValue) rather than turned into
// "?" bytes: every Cyrillic password of one length would otherwise be the
// same password. Passwords are secrets: no message names them.
//
// One thread: the cached RC4 state belongs to the handler and to the thread
// writing the document.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfTypes.h"
#include "platform/base/Set.h"

namespace tabrix {

enum class TPdfEncryptionLevel : std::uint8_t { elNone, elRC4_40, elRC4_128 };

// Ordinals are the handler's own; the /P bits they grant are in
// PdfEncryption.cpp.
enum class TPdfEncryptionPermission : std::uint8_t {
  epPrinting,
  epGeneralEditing,
  epContentCopy,
  epAuthoringComment,
  epFillingForms,
  epContentExtraction,
  epDocumentAssembly,
  epPrintingHighResolution
};
using TPdfEncryptionPermissions = TSet<TPdfEncryptionPermission, 8>;

// Every permission.
constexpr TPdfEncryptionPermissions kPdfAllPermissions = TPdfEncryptionPermissions::FromBits(0xFF);

// The /O and /U entries.
using TPdfBuffer32 = std::array<std::uint8_t, 32>;

class TPdfEncryption {
 public:
  // A TPdfEncryptionRC4MD5 for elRC4_40 and elRC4_128; nil for any other
  // level. Raises as the handler's constructor does.
  static std::unique_ptr<TPdfEncryption> New(TPdfEncryptionLevel level, std::u16string_view userPassword,
                                             std::u16string_view ownerPassword, TPdfEncryptionPermissions permissions);

  virtual ~TPdfEncryption();
  TPdfEncryption(const TPdfEncryption&) = delete;
  TPdfEncryption& operator=(const TPdfEncryption&) = delete;

  // Encrypts `count` bytes as one message of the object being written;
  // `bufIn` and `bufOut` may be the same memory. Raises
  // EPdfInvalidOperation "EncodeBuffer" before the first AttachDocument.
  virtual void EncodeBuffer(const void* bufIn, void* bufOut, std::size_t count) = 0;
  // Stores the document (not owned: it owns the handler).
  virtual void AttachDocument(TPdfDocument* doc);

  TPdfEncryptionLevel Level() const { return FLevel; }
  TPdfEncryptionPermissions Permissions() const { return FPermissions; }
  // The /P value; computed by AttachDocument.
  std::int32_t Flags() const { return FFlags; }
  // The document key (5 bytes at elRC4_40, 16 at elRC4_128); empty until
  // attached.
  const std::vector<std::uint8_t>& InternalKey() const { return FInternalKey; }
  TPdfDocument* Doc() const { return FDoc; }

 protected:
  TPdfEncryption(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions, std::u16string_view userPassword,
                 std::u16string_view ownerPassword);

  TPdfEncryptionLevel FLevel;
  std::int32_t FFlags = 0;
  std::vector<std::uint8_t> FInternalKey;
  TPdfEncryptionPermissions FPermissions;
  std::u16string FUserPassword;
  std::u16string FOwnerPassword;
  TPdfDocument* FDoc = nullptr;
};

class TPdfEncryptionRC4MD5 final : public TPdfEncryption {
 public:
  // `level` is elRC4_40 or elRC4_128 (else EPdfInvalidValue). An empty owner
  // password raises EPdfInvalidOperation "TPdfEncryptionRC4MD5 expect a non
  // void owner password"; a password PDFDocEncoding cannot hold raises
  // EPdfInvalidValue.
  TPdfEncryptionRC4MD5(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions,
                       std::u16string_view userPassword, std::u16string_view ownerPassword);
  ~TPdfEncryptionRC4MD5() override;

  void EncodeBuffer(const void* bufIn, void* bufOut, std::size_t count) override;
  // Computes /P, /O, /U and the key for the document's file identifier,
  // raises a PDF 1.3 document to 1.4, and sets the trailer's /Encrypt.
  void AttachDocument(TPdfDocument* doc) override;

  const TPdfBuffer32& UserPass() const { return FUserPass; }
  const TPdfBuffer32& OwnerPass() const { return FOwnerPass; }

 private:
  // -1: no object cached (also after each attachment, as the key changes).
  int FLastObjectNumber = -1;
  int FLastGenerationNumber = -1;
  // The RC4 state initialised with that object's key (PdfEncryption.cpp).
  struct TRC4State;
  std::unique_ptr<TRC4State> FLastRC4Key;
  TPdfBuffer32 FUserPass{};
  TPdfBuffer32 FOwnerPass{};
};

}  // namespace tabrix
