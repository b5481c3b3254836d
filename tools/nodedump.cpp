// nodedump FILE...: reads each file as a binary node stream (an envelope)
// and prints the tree, one line per node and attribute. Exit code 1 when a
// file could not be read.
#include "foundation/NodeDump.h"

#include <iostream>

#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: nodedump FILE...\n";
    return 2;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      tabrix::TFileStream file(tabrix::NativeToFileName(argv[i]), tabrix::fmOpenRead | tabrix::fmShareDenyWrite);
      tabrix::TXMLNodes root;
      root.LoadRawStream(&file);
      if (argc > 2) std::cout << "== " << argv[i] << "\n";
      std::cout << tabrix::NodeDump(root);
      if (file.Position() != file.Size())
        std::cout << "(" << file.Size() - file.Position() << " bytes after the root record)\n";
    } catch (const tabrix::Exception& e) {
      std::cerr << argv[i] << ": " << e.ClassName() << ": " << e.what() << "\n";
      rc = 1;
    }
  }
  return rc;
}
