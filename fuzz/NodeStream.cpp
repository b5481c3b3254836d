// The binary node stream reader: envelope files and node copies come from
// outside. What was read is written back and read again, so the writer sees
// every shape the reader can make.

#include <cstddef>
#include <cstdint>

#include "FuzzGuard.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Streams.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] {
    TMemoryStream in;
    in.Write(data, static_cast<Longint>(size));
    in.Seek(0, soBeginning);
    TXMLNodes root;
    root.LoadRawStream(&in);
    (void)root.GetFullContent();

    TMemoryStream out;
    root.SaveRawStream(&out);
    out.Seek(0, soBeginning);
    TXMLNodes again;
    again.LoadRawStream(&out);
  });
  return 0;
}
