// The rich edit's RTF: what is pasted into the editor or loaded into its
// lines comes from any program. What was read is written, and what was
// written reads back as the same text.

#include "control/richedit/RichEditRtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzGuard.h"
#include "control/richedit/RichEditDocument.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnsiString rtf(reinterpret_cast<const char*>(data), size);
  fuzz::ExpectOnlyProductErrors([&] {
    const TRichEditDocument first = RtfToRichDocument(rtf, TRichCharFormat());
    const TRichEditDocument second = RtfToRichDocument(RichDocumentToRtf(first), TRichCharFormat());
    if (second.Text() != first.Text() || second.ParagraphCount() != first.ParagraphCount()) std::abort();
  });
  return 0;
}
