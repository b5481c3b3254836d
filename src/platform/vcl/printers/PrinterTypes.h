#pragma once
// The small types the printer shares with documents that store page
// settings: the orientation of the sheet.

#include <cstdint>

namespace tabrix {

enum TPrinterOrientation : std::uint8_t { poPortrait = 0, poLandscape = 1 };

}  // namespace tabrix
