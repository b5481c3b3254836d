// The package reader: ".wpk" files bundle named documents and come from
// outside. What was read is written as a package again and read back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGuard.h"
#include "foundation/FontCache.h"
#include "platform/vcl/system/Streams.h"
#include "render/CellResource.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] {
    TStringStream in(std::string(reinterpret_cast<const char*>(data), size));
    TCellResource list;
    try {
      list.ReadPackage(&in);
    } catch (const Exception&) {
      // Damage stops the reading; the entries before it are written below.
    }
    TMemoryStream out;
    list.WritePackage(&out);
    out.Seek(0, soBeginning);
    TCellResource again;
    again.ReadPackage(&out);
  });
  FreeFontCache();
  return 0;
}
