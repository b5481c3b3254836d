#include "platform/vcl/graphics/Icon.h"

#include <cstring>

#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic("Icon image is not valid"); }

constexpr Byte kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

TIconFile ReadIconDirectory(TByteCursor bytes) {
  TIconFile dir;
  const std::uint16_t reserved = bytes.U16();
  const std::uint16_t type = bytes.U16();
  const std::uint16_t count = bytes.U16();
  if (!bytes.Ok() || reserved != 0 || (type != 1 && type != 2) || count == 0 || count > kMaxIconImages) {
    InvalidIcon();
  }
  if (!bytes.Has(std::size_t{count} * 16)) InvalidIcon();
  dir.Cursor = type == 2;
  for (unsigned i = 0; i < count; ++i) {
    TIconEntry e;
    const Byte w = bytes.U8();
    const Byte h = bytes.U8();
    bytes.U8();   // colour count
    bytes.U8();   // reserved
    bytes.U16();  // planes (hot spot x of a cursor)
    const std::uint16_t bitCount = bytes.U16();
    e.Size = bytes.U32();
    e.Offset = bytes.U32();
    e.Width = w ? w : 256;
    e.Height = h ? h : 256;
    e.BitCount = dir.Cursor ? 0 : bitCount;
    std::size_t end = 0;
    if (e.Size == 0 || !CheckedAdd(e.Offset, e.Size, end) || end > bytes.Size()) InvalidIcon();
    e.Png = e.Size >= sizeof kPngSignature &&
            std::memcmp(bytes.Data() + e.Offset, kPngSignature, sizeof kPngSignature) == 0;
    dir.Entries.push_back(e);
  }
  return dir;
}

TDib DecodeIconImage(TByteCursor bytes, const TIconFile& dir, std::size_t index) {
  if (index >= dir.Entries.size()) InvalidIcon();
  const TIconEntry& e = dir.Entries[index];
  if (e.Png) throw EInvalidGraphic("PNG icon images are not supported");
  if (!bytes.Seek(e.Offset)) InvalidIcon();
  TByteCursor image = bytes.Sub(e.Size);
  if (!image.Ok()) InvalidIcon();
  TDibHeader h = ReadDibHeader(image, true);
  TDib color = ReadDibBits(h, image);
  TDib out = color.ToBgra32();

  bool ownAlpha = false;
  if (color.BitCount() == 32) {
    for (int y = 0; y < out.Height() && !ownAlpha; ++y) {
      const Byte* row = out.ScanLine(y);
      for (int x = 0; x < out.Width(); ++x) {
        if (row[4 * x + 3]) {
          ownAlpha = true;
          break;
        }
      }
    }
  }
  if (ownAlpha) return out;

  // The AND mask; an image that lacks it is drawn opaque.
  const std::size_t maskStride = TDib::StrideFor(h.Width, 1);
  std::size_t maskSize = 0;
  const bool haveMask = CheckedMul(maskStride, static_cast<std::size_t>(h.Height), maskSize) && image.Has(maskSize);
  const Byte* mask = haveMask ? image.Take(maskSize) : nullptr;
  for (int y = 0; y < out.Height(); ++y) {
    Byte* row = out.ScanLine(y);
    const Byte* m = mask ? mask + maskStride * static_cast<std::size_t>(h.TopDown ? y : h.Height - 1 - y) : nullptr;
    for (int x = 0; x < out.Width(); ++x) {
      const bool transparent = m && ((m[x / 8] >> (7 - x % 8)) & 1);
      row[4 * x + 3] = transparent ? 0 : 255;
    }
  }
  return out;
}

int BestIconImage(const TIconFile& dir, int width, int height) {
  int best = -1;
  for (std::size_t i = 0; i < dir.Entries.size(); ++i) {
    const TIconEntry& e = dir.Entries[i];
    if (e.Png || e.Width != width || e.Height != height) continue;
    if (best < 0 || e.BitCount > dir.Entries[static_cast<std::size_t>(best)].BitCount) best = static_cast<int>(i);
  }
  if (best >= 0) return best;
  for (std::size_t i = 0; i < dir.Entries.size(); ++i) {
    const TIconEntry& e = dir.Entries[i];
    if (e.Png) continue;
    if (best < 0 || e.Width * e.Height > dir.Entries[static_cast<std::size_t>(best)].Width *
                                             dir.Entries[static_cast<std::size_t>(best)].Height) {
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  return dir.Entries.empty() ? -1 : 0;
}

}  // namespace tabrix
