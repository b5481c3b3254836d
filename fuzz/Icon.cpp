// ICO files: the directory and every image in it.

#include "platform/vcl/graphics/Icon.h"

#include <cstddef>
#include <cstdint>

#include "FuzzGuard.h"

using namespace tabrix;

// Reads the icon directory, asks for the best 16- and 32-pixel images, then decodes each entry in
// its own guard, so one entry's product error still lets later entries decode.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] {
    const TIconFile dir = ReadIconDirectory(TByteCursor(data, size));
    (void)BestIconImage(dir, 16, 16);
    (void)BestIconImage(dir, 32, 32);
    for (std::size_t i = 0; i < dir.Entries.size(); ++i)
      fuzz::ExpectOnlyProductErrors([&] { (void)DecodeIconImage(TByteCursor(data, size), dir, i); });
  });
  return 0;
}
