// Stored cell documents: a whole document read into an invisible control,
// written again and read back, so the writer sees every tree the reader can
// build.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGuard.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/system/Streams.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] {
    TCustomCellControl control{TCustomCellControl::InvisibleTag{}};
    TStringStream in(AnsiString(reinterpret_cast<const char*>(data), size));
    control.LoadFromStream(&in);
    TStringStream out;
    control.SaveToStream(&out);
    TCustomCellControl again{TCustomCellControl::InvisibleTag{}};
    TStringStream back(out.DataString());
    again.LoadFromStream(&back);
  });
  return 0;
}
