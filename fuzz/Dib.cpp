// BMP files and packed DIBs (the same bytes read both ways), and the header
// and rows apart as metafile records hold them.

#include "platform/vcl/graphics/Dib.h"

#include <cstddef>
#include <cstdint>

#include "FuzzGuard.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] { (void)ReadBmpFile(TByteCursor(data, size)); });
  fuzz::ExpectOnlyProductErrors([&] { (void)ReadPackedDib(TByteCursor(data, size)); });
  fuzz::ExpectOnlyProductErrors([&] {
    // The first byte says where the header ends and the rows begin.
    if (size < 1) return;
    const std::size_t split = 1 + data[0] % (size);
    (void)ReadDib(TByteCursor(data + 1, split - 1), TByteCursor(data + split, size - split));
  });
  return 0;
}
