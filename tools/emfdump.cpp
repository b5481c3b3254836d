// emfdump FILE...: one line per metafile record (offset, type, size, key
// fields), then how the walk ended. Exit code 1 when a file could not be read
// or is no metafile.
#include "platform/win/metafile/EmfDump.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: emfdump FILE.emf...\n";
    return 2;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot open\n";
      rc = 1;
      continue;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (argc > 2) std::cout << "== " << argv[i] << "\n";
    std::string dump = tabrix::EmfDump(bytes.data(), bytes.size());
    if (dump.rfind("not a metafile", 0) == 0) rc = 1;
    std::cout << dump;
  }
  return rc;
}
