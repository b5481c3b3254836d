// "Registry.inf", the list of external file formats beside the program:
// every entry it names is taken apart and its library's path resolved.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzGuard.h"
#include "document/FileFormats.h"
#include "platform/win/strings/CodePages.h"

using namespace tabrix;

namespace {

// One folder per process, removed at exit.
struct TFolder {
  std::filesystem::path Path;
  TFolder() : Path(std::filesystem::temp_directory_path() / ("tabrix-fuzz-registry-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(Path);
  }
  ~TFolder() {
    std::error_code error;
    std::filesystem::remove_all(Path, error);
  }
};

const TFolder& Folder() {
  static const TFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = Folder().Path / "Registry.inf";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  const UnicodeString folder = Utf8ToUtf16(Folder().Path.string() + "/");
  fuzz::ExpectOnlyProductErrors([&] {
    LoadFileFormats(folder);
    for (const TFileFormatInfo& info : FileFormatList()) (void)ResolveLibraryPath(info.LibName, folder);
  });
  FreeFileFormats();
  return 0;
}
