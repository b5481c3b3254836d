#pragma once
// For targets whose reader takes a file name, not bytes: a folder of the
// process's own under the temporary folder (removed at exit), and the input
// written into it.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tabrix::fuzz {

class TProcessFolder {
 public:
  explicit TProcessFolder(std::string_view name)
      : FPath(std::filesystem::temp_directory_path() /
              ("tabrix-fuzz-" + std::string(name) + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(FPath);
  }
  ~TProcessFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  TProcessFolder(const TProcessFolder&) = delete;
  TProcessFolder& operator=(const TProcessFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// False when the file could not be written whole: the input is then skipped.
inline bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace tabrix::fuzz
