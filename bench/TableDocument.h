#pragma once
// The benchmark documents shared by the report and converter benchmarks: a
// table of `pages` pages, each 90 rows of three text cells, with a page break
// after every 90th row (or, unbroken, the same rows with no page breaker, so
// that the report finds every page end itself); and a data-bound report, one
// data cell of three fields whose cluster holds 10 records for every page.

#include <memory>

#include "document/CustomCellControl.h"

namespace bench {

constexpr int kTablePages = 500;
constexpr int kTableRowsPerPage = 90;
constexpr int kTableCellsPerRow = 3;
constexpr int kDataRecordsPerPage = 10;

// Whether every 90th row of the table breaks the page.
enum class TPageBreaks { Every90Rows, None };

// Builds the table in a new invisible control; `borders` frames every cell.
// Answers the number of text cells through `cells` when given.
std::unique_ptr<tabrix::TCustomCellControl> BuildTableDocument(bool borders, int* cells = nullptr,
                                                               int pages = kTablePages,
                                                               TPageBreaks breaks = TPageBreaks::Every90Rows);
// The same table in `control`'s root (which must be new and empty), for a
// control made elsewhere (the windowed one); answers the text cells.
int FillTableDocument(tabrix::TCustomCellControl* control, bool borders, int pages,
                      TPageBreaks breaks = TPageBreaks::Every90Rows);

// Builds the data-bound report of `pages` pages (kDataRecordsPerPage
// records a page) in a new invisible control.
std::unique_ptr<tabrix::TCustomCellControl> BuildDataDocument(int pages);

}  // namespace bench
