#pragma once
// The small value types shared by the cell tree, its control and everything
// that reads cells: notification codes, options, states, the index path
// buffer and the alignments a cell holds.

#include <array>
#include <cstdint>

// The text alignments a cell holds are the text layout's.
#include "foundation/TextDrawFlags.h"
#include "platform/base/Set.h"

namespace tabrix {

// Codes a cell reports upward to its control (see TCustomCellControl::
// CellNotify). One byte; the numbers are fixed because automation clients and
// stored event logs know them. 7, 8 and 9 are sent by no operation.
enum TCellNotifyCode : std::uint8_t {
  ncDestroyed = 0,
  ncChanged = 1,
  ncRecalc = 2,
  ncRedrawAll = 3,
  ncIsFooter = 4,
  ncIsHeader = 5,
  ncSplit = 6,
  ncReserved7 = 7,
  ncReserved8 = 8,
  ncReserved9 = 9,
  ncSelect = 10,
  ncRootBounds = 11,
  ncRecordChanged = 12,
  ncModified = 13,
  ncAutoText = 14,
  ncBeginUpdate = 15,
  ncEndUpdate = 16,
};

// One option of a cell; the ordinal is its bit in TCellOutLines.
enum TCellOutLine : int {
  olLeft = 0,
  olRight = 1,
  olTop = 2,
  olBottom = 3,
  olStretch = 4,
  olAutoSize = 5,
  olExactPrint = 6,
  olHideText = 7,
  olVerticalText = 8,
  olPageBreaker = 9,
  olWholePrint = 10,
  olDontPrint = 11,
  olNoEditing = 12,
  olRichText = 13,
  olSingleLine = 14,
  olPickList = 15,
  olEllipsis = 16,
  olOppositeText = 17,
  olReadOnly = 18,
  olDefault = 19,
  olAutoInc = 20,
  olRichFormat = 21,
  olEditFormat = 22,
  olSkipOnAggr = 23,
  olReference = 24,
};

// The set of a cell's options, 32 bits in ordinal order. (Cell records store
// the options in another bit order; the document stream converts.)
using TCellOutLines = TSet<TCellOutLine, 32>;

// The options of a new cell: all four borders and a stretched picture.
constexpr TCellOutLines kDefaultOutLines{olLeft, olRight, olTop, olBottom, olStretch};

enum TCellOrientation : std::uint8_t { coHorizontal = 0, coVertical = 1 };

enum TCellState : std::uint8_t { csBrowsed, csSelected, csFocused, csMarked, csEditing };

// How a data cell repeats its records.
enum TBrowseType : std::uint8_t { btNone = 0, btDown = 1, btRight = 2 };
enum TCellRecordOperation : std::uint8_t { roNone = 0, roInsert = 1, roMoving = 2, roDelete = 3, roModify = 4 };

// How a cell's display text is formatted; one byte in documents.
enum TCellOutType : std::uint8_t {
  otNone = 0,
  otMoney = 1,
  otTextMoney = 2,
  otWeight = 3,
  otInteger = 4,
  otFloat = 5,
  otDate = 6,
  otTextDate = 7,
  otTime = 8,
  otPageIndex = 9,
  otPageCount = 10,
  otCalcMoney = 11,
  otCounter = 12,
  otSumInWords1 = 13,
  otSumInWords2 = 14,
  otSumInWords3 = 15,
};

enum TCellAggregate : std::uint8_t { agNone, agSumChild, agMinChild, agMaxChild, agAvgChild, agCntChild };

enum TLinkOperation : std::uint8_t { loNone, loDataScroll, loSetOffset, loSelection, loCondition };

// A path of child positions: element 0 the count N, elements 1..N the
// 0-based positions from a cell downwards.
constexpr int kChildBufSize = 128;
constexpr int kMaxChildPath = kChildBufSize - 1;
using TChildBuf = std::array<std::int32_t, kChildBufSize>;

// The orientation code of the fonts a cell's text is drawn with (0 normal,
// 1 turned by 90 degrees, 2 by 180, 3 by 270).
constexpr int OutLinesToOrientation(TCellOutLines outLines) {
  const bool vertical = outLines.Contains(olVerticalText);
  const bool opposite = outLines.Contains(olOppositeText);
  return vertical ? (opposite ? 3 : 1) : (opposite ? 2 : 0);
}

// The smallest extent of an auto-sized leaf and the least room per child a
// split demands, in document units.
constexpr std::int32_t MinCellSize = 3;

}  // namespace tabrix
