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

}  // namespace tabrix::test
