#pragma once
// Where a cell stands in its tree: its position among its siblings, a path
// string from its nearest named ancestor, and the positions from an ancestor
// down to it.

#include <cstdint>

#include "document/CellTypes.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;

// The number of siblings before `cell`; 0 for null and for a first child.
std::int32_t CellSiblingIndex(const TCell* cell);
// The nearest named proper ancestor's name (or "Root" when none has a name)
// followed by a backslash and the sibling position of each cell on the way
// down, ending with the cell's own position. The root gives Root\0.
UnicodeString CellPath(const TCell* cell);
// The positions from `ancestor`'s child down to `cell`; a count of 0 when the
// cell is the ancestor. When `ancestor` is not above the cell the walk ends
// at the top of the tree. A path deeper than the buffer holds keeps its
// lowest positions (the count stays within 127).
void CellIndexPath(const TCell* cell, const TCell* ancestor, TChildBuf& path);

}  // namespace tabrix
