/*
 * Lists the metafile test files of a subfolder and reads a file whole as bytes.
 */
#include "support/EmfTestBytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tabrix::test {

std::vector<std::filesystem::path> EmfTestFiles(const char* sub) {
  std::vector<std::filesystem::path> files;
  std::filesystem::path dir = EmfTestDataDir();
  // Empty when the data folder or its subfolder is absent.
  if (dir.empty() || !std::filesystem::is_directory(dir / sub)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir / sub))
    if (entry.path().extension() == ".emf") files.push_back(entry.path());
  // Sorted so the order does not depend on directory iteration.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tabrix::test
