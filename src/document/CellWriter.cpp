#include "document/CellWriter.h"

#include <algorithm>
#include <limits>

#include "platform/win/strings/CodePages.h"

namespace tabrix {

void TCellWriter::WriteAnsiString(const UnicodeString& value) {
  const AnsiString bytes = UnicodeToAnsi(value);
  std::uint8_t head[5] = {};
  if (bytes.size() <= std::numeric_limits<std::uint8_t>::max()) {
    head[0] = vaString;
    head[1] = static_cast<std::uint8_t>(bytes.size());
    Write(head, 2);
  } else {
    // Texts of 2 GiB and more cannot be stored; they are cut at the limit
    // so that the length written is the length of the bytes behind it.
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max()));
    head[0] = vaLString;
    for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    Write(head, 5);
    Write(bytes.data(), length);
    return;
  }
  Write(bytes.data(), bytes.size());
}

void TCellWriter::WriteStoredString(const UnicodeString& value) {
  bool lossy = false;
  UnicodeToAnsi(value, CP_ACP, &lossy);
  if (lossy)
    WriteString(value);
  else
    WriteAnsiString(value);
}

}  // namespace tabrix
