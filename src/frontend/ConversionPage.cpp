#include "frontend/ConversionPage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfRecords.h"

namespace tabrix {

namespace {

int ClampSide(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 1, kMaxPageSide));
}

// The quality byte of the logical font inside a font-creation record:
// record type, size and object index (12 bytes), then lfHeight, lfWidth,
// lfEscapement, lfOrientation, lfWeight (20 bytes), then lfItalic,
// lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision.
constexpr std::size_t kFontRecordQualityOffset = 38;

}  // namespace

TPageSize PrintAreaPageSize(const TRect& bounds, TPageFactors factors) {
  const auto side = [](std::int64_t pixels, double factor) {
    return ClampSide(Round(static_cast<double>(pixels) * factor));
  };
  const std::int64_t width = std::int64_t{bounds.Right} - bounds.Left;
  const std::int64_t height = std::int64_t{bounds.Bottom} - bounds.Top;
  return TPageSize{side(width, factors.Width), side(height, factors.Height)};
}

TPageSize PageSizeHolding(TPageSize size, const TRect& drawn) {
  if (drawn.IsEmpty()) return size;
  // Content left of or above the origin cannot be brought back by a larger
  // page; it does not count as a margin either.
  const std::int64_t needWidth = std::int64_t{drawn.Right} + std::max<std::int64_t>(drawn.Left, 0);
  const std::int64_t needHeight = std::int64_t{drawn.Bottom} + std::max<std::int64_t>(drawn.Top, 0);
  if (needWidth > size.Width) size.Width = ClampSide(needWidth);
  if (needHeight > size.Height) size.Height = ClampSide(needHeight);
  return size;
}

TRect MetafileDrawnArea(HENHMETAFILE metafile) {
  ENHMETAHEADER header;
  if (!metafile || GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return TRect();
  const RECTL& b = header.rclBounds;
  // Inclusive bounds; a metafile that draws nothing has right below left.
  if (b.right < b.left || b.bottom < b.top) return TRect();
  const auto exclusive = [](LONG v) { return v == INT32_MAX ? v : v + 1; };
  return TRect(b.left, b.top, exclusive(b.right), exclusive(b.bottom));
}

TMetafile* PrepareMetafile(TMetafile* metafile) {
  if (!metafile || metafile->Empty()) return metafile;
  std::vector<BYTE> bytes = EnhMetaFileBytes(metafile->Handle());
  // Walk the records by their sizes, each checked against the bytes there;
  // the header is a record like any other.
  TByteCursor cursor(bytes.data(), bytes.size());
  bool changed = false;
  while (cursor.Has(8)) {
    const std::size_t at = cursor.Position();
    std::uint32_t type = 0, size = 0;
    cursor.Read(type);
    cursor.Read(size);
    if (size < 8 || size % 4 != 0 || !cursor.Seek(at) || !cursor.Has(size)) break;
    if (type == EMR_EXTCREATEFONTINDIRECTW && size > kFontRecordQualityOffset) {
      BYTE& quality = bytes[at + kFontRecordQualityOffset];
      if (quality != ANTIALIASED_QUALITY) {
        quality = ANTIALIASED_QUALITY;
        changed = true;
      }
    }
    if (type == EMR_EOF) break;
    cursor.Skip(size);
  }
  if (!changed) return metafile;
  const int mmWidth = metafile->MMWidth();
  const int mmHeight = metafile->MMHeight();
  if (HENHMETAFILE prepared = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data())) {
    metafile->SetHandle(prepared);
    // Drawn at its own size: the sizes the report gave it stay.
    metafile->SetMMWidth(mmWidth);
    metafile->SetMMHeight(mmHeight);
  }
  return metafile;
}

}  // namespace tabrix
