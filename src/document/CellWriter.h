#pragma once
// TCellWriter: the component writer of cell documents. Cell records store
// their texts as 8-bit strings in the system ANSI code page (the component
// writer's own string form may choose UTF-16 or UTF-8, which documents keep
// only for cluster field names).

#include <cstdint>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Filer.h"

namespace tabrix {

class TCellWriter : public TWriter {
 public:
  // The text converted to the system ANSI code page (characters it lacks
  // become its default character); tag 6 with a one-byte length up to 255
  // bytes, else tag 12 with a 32-bit length; then the bytes.
  void WriteAnsiString(const UnicodeString& value);
  // WriteAnsiString when the system ANSI code page holds every character of
  // the text, which is the form readers of the stored format expect;
  // otherwise the writer's own UTF-8 or UTF-16 form, so that no character is
  // lost. TReader::ReadString takes all of them.
  void WriteStoredString(const UnicodeString& value);
};

// An enumeration stored as an Integer: its low byte is the value. Bytes
// above `maxOrdinal` give `fallback` instead of an ordinal the type lacks.
template <typename TEnum>
TEnum ReadEnumByte(TReader& reader, TEnum maxOrdinal, TEnum fallback) {
  const auto low = static_cast<std::uint8_t>(reader.ReadInteger() & 0xFF);
  return low <= static_cast<std::uint8_t>(maxOrdinal) ? static_cast<TEnum>(low) : fallback;
}

}  // namespace tabrix
