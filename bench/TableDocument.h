#pragma once
// The benchmark document shared by the report and converter benchmarks: a
// table of `pages` pages, each 90 rows of three text cells, with a page break
// after every 90th row.

#include <memory>

#include "document/CustomCellControl.h"

namespace bench {

constexpr int kTablePages = 500;
constexpr int kTableRowsPerPage = 90;
constexpr int kTableCellsPerRow = 3;

// Builds the table in a new invisible control; `borders` frames every cell.
// Answers the number of text cells through `cells` when given.
std::unique_ptr<tabrix::TCustomCellControl> BuildTableDocument(bool borders, int* cells = nullptr);

}  // namespace bench
