// The per-user form-state file: whatever lies at its place is read, and a
// value written over it must read back.

#include "platform/vcl/controls/FormState.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzGuard.h"

using namespace tabrix;

namespace {

// One configuration folder per process, removed at exit.
struct TConfigFolder {
  std::filesystem::path Home;
  TConfigFolder() : Home(std::filesystem::temp_directory_path() / ("tabrix-fuzz-formstate-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(Home / "tabrix");
    setenv("XDG_CONFIG_HOME", Home.c_str(), 1);
  }
  ~TConfigFolder() {
    std::error_code error;
    std::filesystem::remove_all(Home, error);
  }
};

const TConfigFolder& Folder() {
  static const TConfigFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = Folder().Home / "tabrix" / "forms.state";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  fuzz::ExpectOnlyProductErrors([&] {
    std::string bytes;
    (void)ReadFormState(u"TPreviewForm", u"Location", bytes);
    const std::string written(reinterpret_cast<const char*>(data), size < 44 ? size : 44);
    if (!WriteFormState(u"TPrintSetupForm", u"Location", written)) return;
    std::string back;
    if (!ReadFormState(u"TPrintSetupForm", u"Location", back) || back != written) std::abort();
  });
  return 0;
}
