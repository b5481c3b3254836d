#include "frontend/Entry.h"

#include <filesystem>

namespace tabrix {

int ConverterMain(int argc, char** argv) {
  if (argc < 2) return 0;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(argv[1], ec)) return 0;
  return 0;
}

}  // namespace tabrix
