#pragma once
// The report's page counters, kept below the report so that cells can read
// them: page-number and page-count cells, the page variables CURRPAGE,
// NEXTPAGE and PREVPAGE and the page ranges of aggregates. The report sets
// them while it lays pages out; outside a layout both are 0. Main thread
// only, like everything that evaluates cells.

#include <cstdint>

namespace tabrix {

// 0-based index of the page being laid out.
std::int32_t PrintPageIndex();
void SetPrintPageIndex(std::int32_t value);
// The pages a preliminary pass counted; 0 when none ran.
std::int32_t PrintPageCount();
void SetPrintPageCount(std::int32_t value);

}  // namespace tabrix
