#pragma once
// The computations of the standard security handler as plain functions of
// their inputs, so that tests can check them against known answers for a
// chosen file identifier. Private to PdfEncryption.cpp and its tests.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/PdfEncryption.h"

namespace tabrix {

using TPdfFileIdentifier = std::array<std::uint8_t, 16>;

// The 32 bytes the password algorithms work on: a password of 32 bytes or
// fewer followed by the first (32 - length) bytes of the standard padding
// string, a longer one cut to 32 bytes.
TPdfBuffer32 PadOrTruncatePassword(std::string_view password);

// The /P value: the level's base value with the granted permissions' bits.
std::int32_t PdfEncryptionFlags(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions);

struct TPdfStandardSecurity {
  TPdfBuffer32 Owner{};  // /O
  TPdfBuffer32 User{};   // /U
  std::vector<std::uint8_t> Key;
};
// /O, /U and the document key of a level (elRC4_40 or elRC4_128) for the
// passwords as code page 1252 bytes, the /P value and the file identifier.
TPdfStandardSecurity ComputeStandardSecurity(TPdfEncryptionLevel level, std::int32_t flags,
                                             std::string_view userPassword, std::string_view ownerPassword,
                                             const TPdfFileIdentifier& fileID);

// The RC4 key of one object's strings and streams.
std::vector<std::uint8_t> PdfObjectKey(const std::vector<std::uint8_t>& documentKey, TPdfEncryptionLevel level,
                                       int objectNumber, int generationNumber);

}  // namespace tabrix
