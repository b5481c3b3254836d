/*
 * Reads and writes the tagged value encoding: TReader over bytes in memory or over a sliding
 * window of a stream, and TWriter into a growing byte string. Every typed read takes its tag with
 * ReadTag and its payload with Get from the cursor, and only when the cursor runs short does Fill
 * pull more bytes from the stream, starting at the current Position(). The stream always stands
 * where the window ends, which lets Fill and the long-block path of Read keep reading in order;
 * Seek and a failed read reset both through Restart. TWriter appends little-endian bytes to FBytes
 * until FlushTo hands them to a stream and clears them.
 */
#include "platform/vcl/system/Filer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

void TReader::ReadError() { throw EReadError(u"Stream read error"); }
void TReader::PropertyError() { throw EReadError(u"Invalid property value"); }

// Positions count from the stream's position now, and the end is the bytes left from there. A
// stream already at or past its size gives an end of 0. A window size of 0 becomes 1.
TReader::TReader(TStream& stream, std::size_t bufferSize)
    : FStream(&stream), FStreamStart(stream.Position()), FBufferSize(std::max<std::size_t>(bufferSize, 1)) {
  const Int64 size = stream.Size();
  FEnd = size > FStreamStart ? static_cast<std::size_t>(size - FStreamStart) : 0;
}

bool TReader::Fill(std::size_t count) {
  const std::size_t position = Position();
  // Checking the bytes left before any allocation means a bogus length can never size the buffer.
  if (!FStream || count > FEnd - position) return false;
  const std::size_t unread = FCursor.Remaining();
  // The window is at least its usual size, clamped to what is left. For example, with a 65536-byte
  // window, position 100, end 150 and count 8, wanted is 50.
  const std::size_t wanted = std::min(std::max(count, FBufferSize), FEnd - position);
  // The buffer grows when it is too small. It shrinks back once it is more than four windows wide
  // and the request fits one window.
  if (FBuffer.size() < wanted || (FBuffer.size() > 4 * FBufferSize && wanted <= FBufferSize)) {
    // A window widened for one long value goes back to its usual size.
    std::vector<std::uint8_t> buffer(wanted);
    if (unread) std::memcpy(buffer.data(), FBuffer.data() + FCursor.Position(), unread);
    FBuffer.swap(buffer);
  } else if (unread) {
    // The unread tail moves to the front, so the window's first byte is the current position. The
    // ranges may overlap, so this uses memmove.
    std::memmove(FBuffer.data(), FBuffer.data() + FCursor.Position(), unread);
  }
  std::size_t have = unread;
  while (have < wanted) {
    const auto chunk = static_cast<Longint>(std::min<std::size_t>(wanted - have, std::numeric_limits<Longint>::max()));
    const Longint got = FStream->Read(FBuffer.data() + have, chunk);
    // A short stream stops the loop; the result then fails only if fewer than `count` bytes
    // arrived.
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  FWindowStart = position;
  FCursor = TByteCursor(FBuffer.data(), have);
  return have >= count;
}

// The cursor is left empty, so the next Get or Read goes to Fill, which reads from the stream
// position set here.
void TReader::Restart(std::size_t position) {
  FStream->SetPosition(FStreamStart + static_cast<Int64>(position));
  FWindowStart = position;
  FCursor = TByteCursor(FBuffer.data(), 0);
}

std::uint8_t TReader::ReadTag() {
  std::uint8_t tag = 0;
  Get(tag);
  return tag;
}

TValueType TReader::NextValue() {
  std::uint8_t tag = 0;
  // The tag is only peeked, not consumed, with one attempt to refill when the window is empty.
  if (!FCursor.PeekAt(FCursor.Position(), tag) && !(Fill(1) && FCursor.PeekAt(FCursor.Position(), tag))) ReadError();
  return static_cast<TValueType>(tag);
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() {
  if (ReadTag() != vaList) PropertyError();
}

void TReader::ReadListEnd() {
  if (ReadTag() != vaNull) PropertyError();
}

std::int32_t TReader::ReadInteger() {
  switch (ReadTag()) {
    case vaInt8: {
      std::int8_t v = 0;
      Get(v);
      return v;
    }
    case vaInt16: {
      std::int16_t v = 0;
      Get(v);
      return v;
    }
    case vaInt32: {
      std::int32_t v = 0;
      Get(v);
      return v;
    }
    default: PropertyError();
  }
}

std::int64_t TReader::ReadInt64() {
  // Any tag other than 19 is left unread, so ReadInteger consumes it and raises for a non-integer.
  if (NextValue() != vaInt64) return ReadInteger();
  ReadTag();
  std::int64_t v = 0;
  Get(v);
  return v;
}

void TReader::Seek(std::size_t position) {
  // A position inside the current window costs no stream access. For bytes in memory the window is
  // everything, so a failed cursor seek there always raises.
  if (position >= FWindowStart && FCursor.Seek(position - FWindowStart)) return;
  if (!FStream || position > FEnd) ReadError();
  Restart(position);
}

bool TReader::ReadBoolean() {
  const std::uint8_t tag = ReadTag();
  if (tag == vaTrue) return true;
  if (tag == vaFalse) return false;
  PropertyError();
}

void TReader::Read(void* buffer, std::size_t count) {
  // The fast path is taken when the cursor already holds all `count` bytes.
  if (FCursor.ReadBytes(buffer, count)) return;
  const std::size_t position = Position();
  if (!FStream || count > FEnd - position) ReadError();
  if (count <= FBufferSize) {
    if (!Fill(count)) ReadError();
    FCursor.ReadBytes(buffer, count);
    return;
  }
  // A block wider than the window is not copied through it.
  auto* dest = static_cast<std::uint8_t*>(buffer);
  // The window's remaining bytes come first; the stream already stands just past them, so the rest
  // follows in order.
  std::size_t done = FCursor.Remaining();
  FCursor.ReadBytes(dest, done);
  while (done < count) {
    const auto chunk = static_cast<Longint>(std::min<std::size_t>(count - done, std::numeric_limits<Longint>::max()));
    const Longint got = FStream->Read(dest + done, chunk);
    if (got <= 0) {
      // Nothing is consumed by a read that fails.
      Restart(position);
      ReadError();
    }
    done += static_cast<std::size_t>(got);
  }
  // The window is now empty at the new position, where the stream also stands.
  FWindowStart = position + count;
  FCursor = TByteCursor(FBuffer.data(), 0);
}

UnicodeString TReader::ReadString() {
  const std::uint8_t tag = ReadTag();
  std::uint32_t length = 0;
  switch (tag) {
    case vaString: {
      std::uint8_t n = 0;
      Get(n);
      length = n;
      break;
    }
    case vaLString:
    case vaWString:
    case vaUTF8String: {
      std::int32_t n = 0;
      Get(n);
      // A negative length is as impossible as one beyond the bytes left.
      if (n < 0) ReadError();
      length = static_cast<std::uint32_t>(n);
      break;
    }
    default: PropertyError();
  }
  std::size_t bytes = length;
  // A UTF-16 count becomes a byte count by doubling it, and a product that overflows raises.
  if (tag == vaWString && !CheckedMul(bytes, 2, bytes)) ReadError();
  if (!FCursor.Has(bytes) && !Fill(bytes)) ReadError();
  // The pointer into the window stays valid only until the next Fill.
  const std::uint8_t* p = FCursor.Take(bytes);
  const std::string_view raw(reinterpret_cast<const char*>(p), bytes);
  if (tag == vaUTF8String) return Utf8ToUtf16(raw);
  if (tag != vaWString) return AnsiToUnicode(raw);
  UnicodeString text(length, u'\0');
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char16_t>(p[2 * i] | (static_cast<unsigned>(p[2 * i + 1]) << 8));
  return text;
}

template <typename T>
void TWriter::Put(T value) {
  // Going through the unsigned type keeps the shift defined for negatives. For example, int16 -2
  // becomes 0xFFFE and is written as FE FF.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    FBytes.push_back(static_cast<char>((static_cast<std::make_unsigned_t<T>>(value) >> (8 * i)) & 0xFF));
}

void TWriter::WriteInteger(std::int32_t value) {
  // For example, 200 does not fit int8, so it gets tag 3 followed by C8 00.
  if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
    FBytes.push_back(static_cast<char>(vaInt8));
    Put(static_cast<std::int8_t>(value));
  } else if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
    FBytes.push_back(static_cast<char>(vaInt16));
    Put(static_cast<std::int16_t>(value));
  } else {
    FBytes.push_back(static_cast<char>(vaInt32));
    Put(value);
  }
}

void TWriter::WriteInt64(std::int64_t value) {
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    WriteInteger(static_cast<std::int32_t>(value));
    return;
  }
  FBytes.push_back(static_cast<char>(vaInt64));
  Put(value);
}

void TWriter::Overwrite(std::size_t position, const void* buffer, std::size_t count) {
  // The subtraction form of the bounds test cannot overflow the way position + count could.
  if (position > FBytes.size() || count > FBytes.size() - position) return;
  if (count) FBytes.replace(position, count, static_cast<const char*>(buffer), count);
}

namespace {

// A surrogate without its partner has no UTF-8 form: such text is kept as it
// was only in the UTF-16 form.
bool HasLoneSurrogate(const UnicodeString& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    // A high surrogate followed by a low one is a valid pair, and both are skipped.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

void TWriter::WriteString(const UnicodeString& value) {
  const std::string utf8 = Utf16ToUtf8(value);
  // For example, three CJK units need 9 UTF-8 bytes, and 9 >= 6, so the UTF-16 form is chosen. The
  // empty string also lands here, since 0 >= 0, and is written as tag 18 with count 0.
  if (utf8.size() >= 2 * value.size() || HasLoneSurrogate(value)) {
    FBytes.push_back(static_cast<char>(vaWString));
    Put(static_cast<std::int32_t>(value.size()));
    for (char16_t c : value) Put(static_cast<std::uint16_t>(c));
    return;
  }
  bool wide = false;
  for (unsigned char c : utf8) wide = wide || c > 127;
  if (wide) {
    FBytes.push_back(static_cast<char>(vaUTF8String));
    Put(static_cast<std::int32_t>(utf8.size()));
  } else if (utf8.size() < 256) {
    FBytes.push_back(static_cast<char>(vaString));
    Put(static_cast<std::uint8_t>(utf8.size()));
  } else {
    FBytes.push_back(static_cast<char>(vaLString));
    Put(static_cast<std::int32_t>(utf8.size()));
  }
  FBytes += utf8;
}

void TWriter::Write(const void* buffer, std::size_t count) {
  if (count) FBytes.append(static_cast<const char*>(buffer), count);
}

void TWriter::FlushTo(TStream* stream) {
  if (stream && !FBytes.empty()) stream->WriteBuffer(FBytes.data(), static_cast<Longint>(FBytes.size()));
  // The bytes are dropped even when no stream is given, and Position() restarts at 0.
  FBytes.clear();
}

}  // namespace tabrix
