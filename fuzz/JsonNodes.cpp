// The JSON reader: node trees are filled from outside text. What was read is
// written as XML text in both modes, so the writer sees every shape the
// reader can make (names and values straight from the input included).

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGuard.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Streams.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] {
    TStringStream in(std::string(reinterpret_cast<const char*>(data), size));
    TXMLNodes root;
    root.LoadJSONNodes(&in);
    for (const bool marking : {false, true}) {
      AnsiString text;
      bool utf8 = false;
      root.SaveXMLNodes(text, utf8, marking ? 0x10000 : 0, marking);
    }
  });
  return 0;
}
