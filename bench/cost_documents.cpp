// bench_cost_document KIND A B FILE: stores one of the documents of
// tests/support/CostDocuments.h for bench/run-cost.
//
//   chains CHAINS DEPTH      chains of only children side by side
//   doubling LINKS READERS   formulas that each read the one before twice
//   share RECORDS 1|0        a "share of total" report, with or without
//                            its Share column
//   records LINKS 0          links that each read the one before twice
//                            through totals over records

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/CostDocuments.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: bench_cost_document chains CHAINS DEPTH FILE | doubling LINKS READERS FILE"
                 " | share RECORDS 1|0 FILE | records LINKS 0 FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  const int a = std::atoi(argv[2]), b = std::atoi(argv[3]);
  const bool share = kind == "share", records = kind == "records";
  if ((kind != "chains" && kind != "doubling" && !share && !records) || a < 1 || (b < 1 && !share && !records)) {
    std::fprintf(stderr, "bench_cost_document: unknown kind or count\n");
    return 2;
  }
  const std::string bytes = share              ? tabrix::test::ShareOfTotalDocument(a, b != 0)
                            : records          ? tabrix::test::DoublingThroughRecordsDocument(a)
                            : kind == "chains" ? tabrix::test::NestedChainsDocument(a, b)
                                               : tabrix::test::DoublingFormulasDocument(a, b);
  std::ofstream out(argv[4], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
