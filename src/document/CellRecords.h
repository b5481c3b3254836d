#pragma once
// Record services of data cells for other modules: the record access
// aggregates use (it moves a data cell's cluster through its records without
// scrolling the cell or announcing anything; the default of
// SetDataRecordAccess) and the range a data-scroll link shows.

#include <cstdint>

namespace tabrix {

class TCell;
class TDataRecordAccess;

TDataRecordAccess& ClusterRecordAccess();

// What the scroller of a data-scroll link shows of its data cell: the
// record range, the current record within it and one page of slots.
struct TDataScrollRange {
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  std::int32_t Position = 0;
  std::int32_t LargeChange = 1;
};
TDataScrollRange DataScrollRange(TCell* dataCell);

}  // namespace tabrix
