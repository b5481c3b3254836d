#pragma once
// The class library's base64 stream coding: the standard alphabet with "="
// padding. The encoder breaks its output into lines of 76 characters joined
// by CR LF (no break after the last line); the decoder skips every character
// outside the alphabet, so line breaks and blanks may stand anywhere, and
// stops at the first "=".

#include <cstddef>
#include <vector>

#include "platform/base/SysTypes.h"

namespace tabrix {

AnsiString EncodeBase64(const Byte* data, std::size_t size);
inline AnsiString EncodeBase64(const std::vector<Byte>& bytes) { return EncodeBase64(bytes.data(), bytes.size()); }

// Never fails: whatever the text holds decodes to some bytes (a trailing
// group of fewer than 8 bits is dropped).
std::vector<Byte> DecodeBase64(const AnsiString& text);

}  // namespace tabrix
