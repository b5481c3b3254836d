#pragma once
// TReader and TWriter: the class library's tagged value encoding of stored
// components. Every value starts with a one-byte tag:
//
//   0 list end, 1 list start, 2/3/4 integer of 1/2/4 bytes (signed,
//   little-endian), 6 string of up to 255 bytes (one length byte),
//   8 false, 9 true, 12 string with a 32-bit length, 18 UTF-16 string with
//   a 32-bit count of code units, 20 UTF-8 string with a 32-bit byte count.
//
// Strings tagged 6 and 12 hold bytes in the system ANSI code page.
//
// The reader works over the bytes that are really there: a value that runs
// past the end raises EReadError "Stream read error", a value with another
// tag than the one asked for raises EReadError "Invalid property value".
// Nothing is allocated for a length the remaining bytes cannot hold.
//
// A reader over a stream holds a window of about `bufferSize` bytes at a
// time, not the whole stream: a document of any size loads without a copy
// of its bytes. Its end is the stream's size when the reader was made (a
// stream that then delivers less raises at the first value it cannot
// deliver). One value longer than the window (a long string) widens it for
// as long as it is read; a long untagged block goes straight from the
// stream to the caller's buffer. Positions are counted from where the
// stream stood when the reader was made, the same as for bytes in memory;
// the stream's own position is left wherever the window last ended, so the
// owner sets it from Position() when done.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

class TStream;

enum TValueType : std::uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaString = 6,
  vaFalse = 8,
  vaTrue = 9,
  vaLString = 12,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
};

class TReader {
 public:
  TReader(const void* data, std::size_t size) : FCursor(data, size), FEnd(FCursor.Size()) {}
  explicit TReader(const TByteCursor& cursor) : FCursor(cursor), FEnd(FCursor.Size()) {}
  // Reads `stream` from its position on; the stream must outlive the reader.
  explicit TReader(TStream& stream, std::size_t bufferSize = kStreamWindow);
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  // The window of a reader over a stream, in bytes.
  static constexpr std::size_t kStreamWindow = 64 * 1024;

  // The tag of the next value, not consumed; raises at the end.
  TValueType NextValue();
  // True when the next byte is a list end (not consumed).
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  std::int32_t ReadInteger();
  // Tags 2, 3, 4 and the 8-byte integer (tag 19).
  std::int64_t ReadInt64();
  bool ReadBoolean();
  // Any of the four string forms.
  UnicodeString ReadString();
  // `count` untagged bytes; raises when they are not all there.
  void Read(void* buffer, std::size_t count);
  std::size_t Remaining() const { return FEnd - Position(); }
  std::size_t Position() const { return FWindowStart + FCursor.Position(); }
  // Moves to an absolute position within the bytes; raises "Stream read
  // error" for one past the end.
  void Seek(std::size_t position);

  [[noreturn]] static void ReadError();
  [[noreturn]] static void PropertyError();

 private:
  std::uint8_t ReadTag();
  // Reads one value of the cursor's kind, refilling the window when it
  // ends inside the value; raises when the bytes are not there.
  template <typename T>
  void Get(T& value) {
    if (!FCursor.Read(value)) [[unlikely]] {
      if (!Fill(sizeof(T))) ReadError();
      FCursor.Read(value);
    }
  }
  // Makes the window hold at least `count` bytes from the position on;
  // false (nothing consumed) when the end comes first or the bytes are in
  // memory.
  bool Fill(std::size_t count);
  // Empties the window at `position` and puts the stream there.
  void Restart(std::size_t position);

  // The bytes in memory, or the window over the stream.
  TByteCursor FCursor;
  // The position of the window's first byte (0 for bytes in memory) and the
  // position of the end.
  std::size_t FWindowStart = 0;
  std::size_t FEnd = 0;
  // The stream (null for bytes in memory), where it stood at position 0, the
  // window's usual size and its bytes.
  TStream* FStream = nullptr;
  std::int64_t FStreamStart = 0;
  std::size_t FBufferSize = 0;
  std::vector<std::uint8_t> FBuffer;
};

class TWriter {
 public:
  void WriteListBegin() { FBytes.push_back(static_cast<char>(vaList)); }
  void WriteListEnd() { FBytes.push_back(static_cast<char>(vaNull)); }
  // In the smallest of the three integer forms that holds the value.
  void WriteInteger(std::int32_t value);
  // As WriteInteger when the value fits 32 bits, else tag 19 and 8 bytes.
  void WriteInt64(std::int64_t value);
  void WriteBoolean(bool value) { FBytes.push_back(static_cast<char>(value ? vaTrue : vaFalse)); }
  // UTF-16 when the UTF-8 form is not shorter than twice the UTF-16 length
  // or the text holds a surrogate without its partner (which UTF-8 cannot
  // carry), UTF-8 when it holds bytes above 127, else a plain 8-bit string.
  void WriteString(const UnicodeString& value);
  // Untagged bytes.
  void Write(const void* buffer, std::size_t count);

  const std::string& Bytes() const { return FBytes; }
  // Bytes written since the last flush.
  std::size_t Position() const { return FBytes.size(); }
  // Replaces bytes already written (not yet flushed) at `position`; a range
  // beyond what was written is ignored.
  void Overwrite(std::size_t position, const void* buffer, std::size_t count);
  // Writes everything written so far to `stream` and starts over.
  void FlushTo(TStream* stream);

 private:
  template <typename T>
  void Put(T value);
  std::string FBytes;
};

}  // namespace tabrix
