// Enhanced metafiles: the bounded record walk, enumeration of a metafile
// handle, and playback into a bitmap.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "FuzzGuard.h"
#include "PlayIntoBitmap.h"
#include "platform/win/metafile/EmfReader.h"

using namespace tabrix;

// Runs each input through a record walk that reads until Next refuses, then through a metafile
// handle made from the same bytes, enumerated by a callback returning 1 to visit every record and
// played into a bitmap. Sizes beyond UINT are skipped, since SetEnhMetaFileBits takes a UINT.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > std::numeric_limits<UINT>::max()) return 0;
  TEmfReader reader(data, size);
  if (reader.Open()) {
    TEmfRecord record;
    while (reader.Next(record)) {
    }
  }
  fuzz::ExpectOnlyProductErrors([&] {
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
    if (!metafile) return;
    const TEnhMetaRecordCallback everyRecord = [](HDC, HANDLETABLE*, const ENHMETARECORD*, int) { return 1; };
    EnumEnhMetaFile(HDC(), metafile, everyRecord, nullptr);
    fuzz::TPlayDc dc;
    dc.Play(metafile);
    DeleteEnhMetaFile(metafile);
  });
  return 0;
}
