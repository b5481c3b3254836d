// JPEG pictures through libjpeg-turbo into a TDib.

#include "platform/vcl/graphics/Jpeg.h"

#include <cstddef>
#include <cstdint>

#include "FuzzGuard.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TJpegInfo info;
  (void)ReadJpegInfo(TByteCursor(data, size), info);
  // The header read above runs outside the guard; the full decode runs inside it, where only the
  // product's own errors may escape.
  fuzz::ExpectOnlyProductErrors([&] { (void)DecodeJpeg(TByteCursor(data, size)); });
  return 0;
}
