// bench_make_document KIND PAGES FILE: stores one of the benchmark documents
// (TableDocument.h) of PAGES pages in FILE, so that whole converter
// processes can be measured on it. KIND is `table` (text cells with
// borders, a page breaker every 90 rows), `unbroken` (the same table
// without page breakers: the converter finds the page ends) or `data` (one
// data cell, 10 records a page).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TableDocument.h"
#include "foundation/TextSettings.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_make_document table|unbroken|data PAGES FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  const int pages = std::atoi(argv[2]);
  if ((kind != "table" && kind != "unbroken" && kind != "data") || pages < 1) {
    std::fprintf(stderr, "bench_make_document: unknown kind or page count\n");
    return 2;
  }
  const tabrix::TTextLayer textLayer;
  auto control = kind == "data" ? bench::BuildDataDocument(pages)
                                : bench::BuildTableDocument(
                                      /*borders=*/true, nullptr, pages,
                                      kind == "table" ? bench::TPageBreaks::Every90Rows : bench::TPageBreaks::None);
  control->SaveToFile(tabrix::NativeToFileName(argv[3]));
  return 0;
}
