/*
 * Converts a cell's options to and from the 32-bit flags word of a stored record. Both directions
 * read the same table of option and bit pairs, so every listed option survives a round trip. The
 * table's bits and the kRec block bits in the header together cover all 32 bits without overlap.
 */
#include "document/CellRecordFlags.h"

#include <array>
#include <utility>

namespace tabrix {

namespace {

// (option, bit of the stored word)
constexpr std::array<std::pair<TCellOutLine, int>, 22> kOptionBits = {{
    {olLeft, 0},          {olTop, 1},         {olRight, 2},      {olBottom, 3},        {olStretch, 5},
    {olAutoSize, 6},      {olExactPrint, 8},  {olHideText, 10},  {olVerticalText, 11}, {olPageBreaker, 12},
    {olWholePrint, 14},   {olDontPrint, 15},  {olNoEditing, 17}, {olSingleLine, 18},   {olEllipsis, 20},
    {olOppositeText, 21}, {olReadOnly, 22},   {olReference, 25}, {olAutoInc, 26},      {olRichFormat, 27},
    {olEditFormat, 28},   {olSkipOnAggr, 31},
}};

}  // namespace

// Options absent from the table give no bit. For example, {olLeft, olStretch} gives 1 | 32 = 33.
std::uint32_t OutLinesToRecordFlags(TCellOutLines outLines) {
  std::uint32_t flags = 0;
  for (const auto& [option, bit] : kOptionBits)
    if (outLines.Contains(option)) flags |= 1u << bit;
  return flags;
}

// Block bits set no option. For example, 33 | kRecPicture (16) = 49 reads back as {olLeft,
// olStretch}.
TCellOutLines RecordFlagsToOutLines(std::uint32_t flags) {
  TCellOutLines outLines;
  for (const auto& [option, bit] : kOptionBits)
    if ((flags >> bit) & 1u) outLines.Include(option);
  return outLines;
}

}  // namespace tabrix
