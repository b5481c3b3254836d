#pragma once
// A paper as printers and the printer-setup dialog describe it.

#include <cstdint>

namespace tabrix {

// Hundredths of a millimetre, for the portrait sheet, with the printable
// margins on it.
struct TPrinterMedia {
  std::int32_t Width = 0;
  std::int32_t Length = 0;
  std::int32_t MarginLeft = 0;
  std::int32_t MarginTop = 0;
  std::int32_t MarginRight = 0;
  std::int32_t MarginBottom = 0;
  bool operator==(const TPrinterMedia&) const = default;
};

}  // namespace tabrix
