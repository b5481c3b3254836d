// Enhanced metafiles replayed onto a PDF page of a document with outlines
// (so navigation marks take effect), the document written to memory.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "FuzzGuard.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfStreams.h"
#include "platform/win/metafile/EmfMetafile.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > std::numeric_limits<UINT>::max()) return 0;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  fuzz::ExpectOnlyProductErrors([&] {
    TPdfDocument doc(/*useOutlines=*/true);
    doc.AddPage();
    doc.Canvas().RenderMetaFile(metafile, 1.0f, 0, 0, tpSetTextJustification, 99, 101, false);
    TPdfMemoryStream out;
    doc.SaveToStream(out);
  });
  DeleteEnhMetaFile(metafile);
  return 0;
}
