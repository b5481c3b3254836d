#pragma once
// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.

#include <filesystem>
#include <string>

namespace tabrix::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The path of `name` inside the folder.
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

 private:
  std::filesystem::path FPath;
};

// The whole content of a file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes `bytes` as the whole content of a file.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Sets or clears the immutable flag of a folder: no entry can then be made,
// removed or renamed there, even by root. False when the file system or the
// process cannot (it needs root).
bool SetImmutable(const std::filesystem::path& folder, bool on);

}  // namespace tabrix::testing
