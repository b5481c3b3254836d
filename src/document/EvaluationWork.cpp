#include "document/EvaluationWork.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/Cell.h"
#include "document/Cluster.h"
#include "document/Limits.h"

namespace tabrix {
namespace {

std::int64_t SaturatedProduct(std::int64_t a, std::int64_t b) {
  return (b != 0 && a > INT64_MAX / b) ? INT64_MAX : a * b;
}

std::int64_t SaturatedSum(std::int64_t a, std::int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

std::int64_t OwnUnits(const TCell* cell) {
  std::int64_t units = 1 + static_cast<std::int64_t>(cell->Formula().size());
  if (cell->LinkOperation() == loCondition) units += static_cast<std::int64_t>(cell->LinkedCell().size());
  return units;
}

// The records of a data cell over all records of the data cells around
// it: a nested data cell's records differ from one record around it to the
// next, and all of them are laid out.
std::int64_t AllRecords(TCell* dataCell) {
  TCluster* cluster = dataCell->Cluster();
  if (cluster == nullptr) return 0;
  // The field positions from the main cluster down to this one.
  std::vector<std::int32_t> path;
  TCluster* main = cluster;
  for (int depth = 0; !main->IsMainCluster() && depth <= kMaxClusterDepth; ++depth) {
    path.push_back(main->FieldIndex());
    main = main->Parent();
  }
  if (!main->IsMainCluster() || main->Datum() == nullptr) return 0;
  std::vector<TDatum*> level{main->Datum()};
  for (auto field = path.rbegin(); field != path.rend(); ++field) {
    std::vector<TDatum*> next;
    for (TDatum* datum : level) {
      if (TDatum::TColumn* column = datum->GetColumn(*field, false))
        for (const auto& item : *column)
          if (item) next.push_back(item.get());
    }
    level = std::move(next);
  }
  std::int64_t records = 0;
  for (TDatum* datum : level) records = SaturatedSum(records, datum->GetRecordCount());
  return records;
}

}  // namespace

std::int64_t EvaluationWorkUnits(TCell* root) {
  if (root == nullptr) return 0;
  std::int64_t units = 0;
  // An explicit stack of cells with the times each is evaluated: cells nest
  // as deep as a document says.
  std::vector<std::pair<TCell*, std::int64_t>> work{{root, 1}};
  while (!work.empty()) {
    const auto [cell, times] = work.back();
    work.pop_back();
    units = SaturatedSum(units, SaturatedProduct(OwnUnits(cell), times));
    // A main data cell is laid out once, so its cells once per record; the
    // records of a nested one already count every record around it.
    const std::int64_t inner = cell->BrowseType() != btNone ? std::max(times, AllRecords(cell)) : times;
    for (TCell* child = cell->FirstCell(); child != nullptr; child = child->NextCell()) work.emplace_back(child, inner);
  }
  return units;
}

}  // namespace tabrix
