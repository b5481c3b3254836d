/*
 * Reads and writes the little-endian integer, the Boolean and the length-prefixed 8-bit string on
 * a TStream. Each reader checks the remaining bytes with StreamCheckEnd before reading, so short
 * data yields a default value instead of a read past the end.
 */
#include "foundation/StreamPrimitives.h"

#include <limits>

#include "platform/vcl/system/Streams.h"

namespace tabrix {

bool StreamCheckEnd(TStream* stream, std::int32_t length) {
  if (!stream) return false;
  return stream->Position() + length > stream->Size();
}

std::int32_t StreamReadInteger(TStream* stream) {
  if (!stream || StreamCheckEnd(stream, 4)) return 0;
  std::uint8_t b[4];
  stream->ReadBuffer(b, 4);
  // Byte 0 is the lowest: 01 00 00 00 reads as 1, and FF FF FF FF reads as -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

void StreamWriteInteger(TStream* stream, std::int32_t value) {
  if (!stream) return;
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  stream->WriteBuffer(b, 4);
}

bool StreamReadBoolean(TStream* stream) {
  if (!stream || StreamCheckEnd(stream, 1)) return false;
  std::uint8_t b = 0;
  stream->ReadBuffer(&b, 1);
  return b != 0;
}

void StreamWriteBoolean(TStream* stream, bool value) {
  if (!stream) return;
  const std::uint8_t b = value ? 1 : 0;
  stream->WriteBuffer(&b, 1);
}

AnsiString StreamReadAnsiStr(TStream* stream) {
  AnsiString result;
  if (!stream || StreamCheckEnd(stream, 4)) return result;
  const std::int32_t n = StreamReadInteger(stream);
  // The length is checked against the bytes really there before anything is
  // allocated for it.
  if (n < 1 || StreamCheckEnd(stream, n)) return result;
  // Here n is at least 1 and fits in what remains; a stored 0 reads as the empty string, which
  // matches what StreamWriteAnsiStr writes for one.
  result.resize(static_cast<std::size_t>(n));
  stream->ReadBuffer(result.data(), n);
  return result;
}

void StreamWriteAnsiStr(TStream* stream, const AnsiString& s) {
  if (!stream) return;
  // A string is stored with a 32-bit length; longer text cannot be stored whole.
  const std::size_t size = std::min<std::size_t>(s.size(), std::numeric_limits<std::int32_t>::max());
  StreamWriteInteger(stream, static_cast<std::int32_t>(size));
  // "ab" is written as 02 00 00 00 61 62; an empty string is written as its four zero bytes alone.
  if (size) stream->WriteBuffer(s.data(), static_cast<Longint>(size));
}

}  // namespace tabrix
