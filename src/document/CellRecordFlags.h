#pragma once
// The flags word of a stored cell record: the cell's options in the record's
// own bit order, plus the bits that announce the optional blocks.

#include <cstdint>

#include "document/CellTypes.h"

namespace tabrix {

// Bits of the word that say which optional blocks follow.
constexpr std::uint32_t kRecPicture = 1u << 4;
constexpr std::uint32_t kRecBorders = 1u << 7;
constexpr std::uint32_t kRecBinding = 1u << 9;
constexpr std::uint32_t kRecMask = 1u << 13;
constexpr std::uint32_t kRecRuns = 1u << 16;
constexpr std::uint32_t kRecPickList = 1u << 19;
constexpr std::uint32_t kRecEditInfo = 1u << 23;
constexpr std::uint32_t kRecLink = 1u << 24;
constexpr std::uint32_t kRecTab = 1u << 29;
constexpr std::uint32_t kRecTitle = 1u << 30;

// The option bits of the word. olRichText and olPickList travel as the
// presence of their blocks, olDefault not at all.
std::uint32_t OutLinesToRecordFlags(TCellOutLines outLines);
TCellOutLines RecordFlagsToOutLines(std::uint32_t flags);

}  // namespace tabrix
