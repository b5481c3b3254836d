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

#include "FuzzFolder.h"
#include "FuzzGuard.h"

using namespace tabrix;

namespace {

// The per-user configuration folder points into a folder of the process.
const fuzz::TProcessFolder& Folder() {
  static const fuzz::TProcessFolder folder("formstate");
  static const bool configured = [] {
    std::filesystem::create_directories(folder.Path() / "tabrix");
    return setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1) == 0;
  }();
  (void)configured;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!fuzz::WriteFileBytes(Folder().Path() / "tabrix" / "forms.state", input)) return 0;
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
