/*
 * Plain global page counters behind getters and setters; the setters store any value unchecked,
 * and both counters start at 0.
 */
#include "document/PageCounters.h"

namespace tabrix {
namespace {

std::int32_t gPrintPageIndex = 0;
std::int32_t gPrintPageCount = 0;

}  // namespace

std::int32_t PrintPageIndex() { return gPrintPageIndex; }
void SetPrintPageIndex(std::int32_t value) { gPrintPageIndex = value; }
std::int32_t PrintPageCount() { return gPrintPageCount; }
void SetPrintPageCount(std::int32_t value) { gPrintPageCount = value; }

}  // namespace tabrix
