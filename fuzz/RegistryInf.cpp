// "Registry.inf", the list of external file formats beside the program:
// every entry it names is taken apart and its library's path resolved.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "FuzzGuard.h"
#include "document/FileFormats.h"
#include "platform/win/strings/CodePages.h"

using namespace tabrix;

namespace {

const fuzz::TProcessFolder& Folder() {
  static const fuzz::TProcessFolder folder("registry");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!fuzz::WriteFileBytes(Folder().Path() / "Registry.inf", input)) return 0;
  const UnicodeString folder = Utf8ToUtf16(Folder().Path().string() + "/");
  fuzz::ExpectOnlyProductErrors([&] {
    LoadFileFormats(folder);
    for (const TFileFormatInfo& info : FileFormatList()) (void)ResolveLibraryPath(info.LibName, folder);
  });
  FreeFileFormats();
  return 0;
}
