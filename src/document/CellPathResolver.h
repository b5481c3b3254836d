#pragma once
// The cell path language: how formulas, templates, conditional texts and
// linked cells name other cells.
//
// A path is parts separated by "."; each part is a word with an optional
// index in brackets, PARENT[1] or CELLS[Row+1], the index being a text
// expression evaluated with the control's variable manager. The first part
// may name a cell of the control's name list; every word is otherwise
// applied to the current cell: PARENT, PREV, NEXT, CHILD, CELLS, ROOT, LAST,
// FIRST (letter case ignored), or any other word as the Tab of a cell below.
// Paths start from the cell under evaluation (the top of the control's
// source-cell stack).

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;
class TCustomCellControl;

// The cell `path` names, or nullptr: an empty path, an unknown name, a walk
// that leaves the tree and a path without a current cell find none.
TCell* GetGlobalCell(TCustomCellControl* control, const UnicodeString& path);

// One word applied to `cell` with the part's index `index` (see above).
TCell* ApplyPathWord(TCell* cell, const UnicodeString& word, std::int32_t index);

}  // namespace tabrix
