#include "document/CellPaths.h"

#include <algorithm>
#include <vector>

#include "document/Cell.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

std::int32_t CellSiblingIndex(const TCell* cell) {
  if (!cell) return 0;
  std::int32_t n = 0;
  for (const TCell* c = cell->PrevCell(); c; c = c->PrevCell()) ++n;
  return n;
}

UnicodeString CellPath(const TCell* cell) {
  if (!cell) return UnicodeString();
  // Positions are gathered upwards and joined downwards.
  std::vector<std::int32_t> positions;
  UnicodeString path;
  for (const TCell* c = cell; c; c = c->Parent()) {
    positions.push_back(CellSiblingIndex(c));
    const TCell* parent = c->Parent();
    if (parent && !parent->Name().empty()) {
      path = parent->Name();
      break;
    }
  }
  if (path.empty()) path.assign(u"Root");
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    path.push_back(u'\\');
    path.append(IntToStr(*it));
  }
  return path;
}

void CellIndexPath(const TCell* cell, const TCell* ancestor, TChildBuf& path) {
  // Positions are collected bottom-up and reversed; a path deeper than the
  // buffer keeps the positions nearest to the cell.
  std::int32_t reversed[kMaxChildPath];
  std::int32_t depth = 0;
  for (const TCell* c = cell; c && c != ancestor && c->Parent(); c = c->Parent()) {
    if (depth < kMaxChildPath) reversed[depth++] = CellSiblingIndex(c);
  }
  path.fill(0);
  path[0] = depth;
  for (std::int32_t i = 0; i < depth; ++i) path[static_cast<std::size_t>(i + 1)] = reversed[depth - 1 - i];
}

}  // namespace tabrix
