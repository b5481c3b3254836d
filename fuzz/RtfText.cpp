// The RTF subset reader: rich text comes back from the rich-edit control,
// and so from whatever was pasted into it. The input is UTF-8; what was read
// is written back and read again.

#include "foundation/RtfText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzGuard.h"
#include "foundation/FontCache.h"
#include "platform/win/strings/CodePages.h"

using namespace tabrix;

namespace {

struct TRead {
  UnicodeString Text;
  TRichHeader Header;
  PRichInfo Runs = nullptr;
  ~TRead() {
    FreeRichInfo(Runs, true);
    if (Header.Flags & rhFontTaken) ReleaseFontHandle(HFONT::FromId(Header.Font));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const UnicodeString rtf = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::ExpectOnlyProductErrors([&] {
    TRead first;
    RtfToRichText(first.Text, rtf, first.Header, first.Runs, size % 2 ? 1 : 0);
    UnicodeString again;
    RichTextToRtf(again, first.Text, first.Header, first.Runs);
    TRead second;
    RtfToRichText(second.Text, again, second.Header, second.Runs, 0);
  });
  FreeFontCache();
  return 0;
}
