#pragma once
// Small documents whose layout or formulas once cost far more than their
// size, made with the test-only document builder (ZvkBuilder.h). Tests and
// bench/run-cost share them.

#include <string>

namespace tabrix::test {

// `chains` chains of cells side by side under a root 600 x 300, each
// `depth` cells deep, every cell the only child of the one above (the
// product makes children only in pairs; documents from elsewhere hold such
// chains); the deepest cell of chain k holds the text "deep k".
std::string NestedChainsDocument(int chains, int depth);

// Rows 20 high: A0 holding 1, A<i> with the formula A<i-1>+A<i-1> up to
// A<links>, then `readers` rows R<k> with the formula A<links>. Every link
// reads the one before it twice.
std::string DoublingFormulasDocument(int links, int readers);

// A "share of total" report: a title row, a data cell Data of `records`
// records 20 high with the fields Qty (r % 7 + 1), Price (r % 13 + 1) and
// Sum = Qty*Price, and a summary row with SUM!Data!Sum. With `share` the
// data cell also has the field Share = Sum*100/SUM!Data!Sum and the summary
// row SUM!Data!Share.
std::string ShareOfTotalDocument(int records, bool share);
// Rows 20 high: a data cell D of one record whose fields N1 to N<links>
// hold "L0" to "L<links-1>", L0 holding 1, and L<i> with the formula
// SUM!D!N<i>+SUM!D!N<i>. Every total reads a link by name on its reader's
// behalf, so none is kept, and every link reads the one before it twice.
std::string DoublingThroughRecordsDocument(int links);
// The total of the Sum column of the share-of-total report.
long long ShareOfTotalSum(int records);

}  // namespace tabrix::test
