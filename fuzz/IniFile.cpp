// Settings files: the reader takes whatever a file holds (ANSI, UTF-8 or
// UTF-16 with their marks), and every query runs over what it parsed.

#include "platform/vcl/system/IniFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzGuard.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"

using namespace tabrix;

namespace {

// One file per process: the reader only reads files.
const std::string& InputPath() {
  static const std::string path = "/tmp/tabrix-fuzz-ini-" + std::to_string(getpid()) + ".ini";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  fuzz::ExpectOnlyProductErrors([&] {
    TMemIniFile ini(Utf8ToUtf16(path));
    TStringList sections;
    ini.ReadSections(&sections);
    TStringList values;
    for (int i = 0; i < sections.Count(); ++i) {
      const UnicodeString section = sections.Strings(i);
      ini.ReadSectionValues(section, &values);
      TStringList keys;
      ini.ReadSection(section, &keys);
      for (int k = 0; k < keys.Count(); ++k) {
        (void)ini.ReadInteger(section, keys.Strings(k), 0);
        (void)ini.ReadFloat(section, keys.Strings(k), 0.0);
        (void)ini.ReadBool(section, keys.Strings(k), false);
      }
    }
  });
  std::remove(path.c_str());
  return 0;
}
