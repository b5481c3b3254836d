#include "frontend/ConversionPage.h"

#include <algorithm>
#include <cstdint>

#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix {

namespace {

int ClampSide(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 1, kMaxPageSide)); }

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

TRect MetafileFrameArea(HENHMETAFILE metafile) {
  ENHMETAHEADER header;
  if (!metafile || GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return TRect();
  const SIZEL device = header.szlDevice, mm = header.szlMillimeters;
  if (device.cx <= 0 || device.cy <= 0 || mm.cx <= 0 || mm.cy <= 0) return TRect();
  // Hundredths of a millimetre to device pixels, rounded to the nearest.
  const auto px = [](LONG v, LONG pixels, LONG millimeters) {
    const double p = static_cast<double>(v) * pixels / (millimeters * 100.0);
    return static_cast<int>(std::clamp<double>(std::nearbyint(p), -kMaxPageSide, kMaxPageSide));
  };
  const RECTL& f = header.rclFrame;
  return TRect(px(f.left, device.cx, mm.cx), px(f.top, device.cy, mm.cy), px(f.right, device.cx, mm.cx),
               px(f.bottom, device.cy, mm.cy));
}

TMetafile* PrepareMetafile(TMetafile* metafile) {
  if (!metafile || metafile->Empty()) return metafile;
  if (HENHMETAFILE prepared = EnhMetaFileWithFontQuality(metafile->Handle(), ANTIALIASED_QUALITY)) {
    const int mmWidth = metafile->MMWidth();
    const int mmHeight = metafile->MMHeight();
    metafile->SetHandle(prepared);
    // Drawn at its own size: the sizes the report gave it stay.
    metafile->SetMMWidth(mmWidth);
    metafile->SetMMHeight(mmHeight);
  }
  return metafile;
}

}  // namespace tabrix
