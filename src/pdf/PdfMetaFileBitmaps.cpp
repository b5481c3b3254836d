// Block transfers of the metafile replay: bitmaps become image XObjects of the
// document's image store, brush copies become rectangle fills.
#include <algorithm>
#include <cmath>

#include "pdf/PdfDocument.h"
#include "pdf/PdfMetaFileInternal.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/Dib.h"

namespace tabrix {
namespace {

template <class T>
const T* Data(const TEmfRecord& r) {
  return std::get_if<T>(&r.data);
}

constexpr DWORD kNoTransparentColor = 0xFFFFFFFF;

// A real source coordinate as the platform truncates it, bounded so that
// no outside number overflows what follows.
int TruncCoordinate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -double(kMaxDibSide) * 4, double(kMaxDibSide) * 4));
}

// The pixels of `dib` inside the rectangle (x, y, w, h; top-down rows, all
// inside the bitmap): a one-bit bitmap keeps its depth and its own two
// colours, any other depth becomes 24-bit.
TDib Crop(const TDib& dib, int x, int y, int w, int h) {
  if (dib.BitCount() == 1) {
    TDib out(w, h, 1);
    out.Palette() = dib.Palette();
    out.Palette().resize(2);  // entries the table lacks are black
    for (int row = 0; row < h; ++row) {
      const Byte* src = dib.ScanLine(y + row);
      for (int col = 0; col < w; ++col) {
        const int sx = x + col;
        out.SetIndex(col, row, (src[sx >> 3] >> (7 - (sx & 7))) & 1u);
      }
    }
    return out;
  }
  const TDib rgb = dib.BitCount() == 24 ? TDib() : dib.ConvertTo(24);
  const TDib& source = dib.BitCount() == 24 ? dib : rgb;
  if (x == 0 && y == 0 && w == source.Width() && h == source.Height()) return source;
  TDib out(w, h, 24);
  for (int row = 0; row < h; ++row)
    std::copy_n(source.ScanLine(y + row) + 3 * static_cast<std::size_t>(x), 3 * static_cast<std::size_t>(w),
                out.ScanLine(row));
  return out;
}

void FlipRows(TDib& dib) {
  for (int top = 0, bottom = dib.Height() - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(dib.ScanLine(top), dib.ScanLine(top) + dib.Stride(), dib.ScanLine(bottom));
}

void FlipColumns(TDib& dib) {
  const int w = dib.Width();
  for (int row = 0; row < dib.Height(); ++row) {
    Byte* line = dib.ScanLine(row);
    if (dib.BitCount() == 24) {
      for (int a = 0, b = w - 1; a < b; ++a, --b) std::swap_ranges(line + 3 * a, line + 3 * a + 3, line + 3 * b);
      continue;
    }
    std::vector<unsigned> bits(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) bits[static_cast<std::size_t>(x)] = (line[x >> 3] >> (7 - (x & 7))) & 1u;
    for (int x = 0; x < w; ++x) dib.SetIndex(x, row, bits[static_cast<std::size_t>(w - 1 - x)]);
  }
}

}  // namespace

void TPdfEnum::OnBitmap(const TEmfRecord& r) {
  const auto* d = Data<TEmfBltData>(r);
  if (!d) return;
  const bool hasBitmap = d->dib.Present() && d->dib.bits && d->dib.bitsSize;
  switch (r.type) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
      if (!hasBitmap) {
        if (d->rop != PATCOPY) return;
        LeavePath();
        if (InPath() || State().Brush.Null) return;
        const RECT box{d->xDest, d->yDest, SatAdd(d->xDest, d->cxDest), SatAdd(d->yDest, d->cyDest)};
        FillArea(Map().AreaMapped(box), State().Brush.Color);
        return;
      }
      const int ws = r.type == EMR_BITBLT ? d->cxDest : d->cxSrc;
      const int hs = r.type == EMR_BITBLT ? d->cyDest : d->cySrc;
      DrawBitmap(d->xSrc, d->ySrc, ws, hs, d->xDest, d->yDest, d->cxDest, d->cyDest, d->dib, &d->xformSrc, d->rop,
                 kNoTransparentColor, false);
      return;
    }
    case EMR_STRETCHDIBITS:
      if (!hasBitmap) return;
      // Under a world transform that turns the page upside down the
      // destination is mirrored, and so is the picture drawn into it.
      DrawBitmap(d->xSrc, d->ySrc, d->cxSrc, d->cySrc, d->xDest, d->yDest, d->cxDest, d->cyDest, d->dib, nullptr,
                 d->rop, kNoTransparentColor, true);
      return;
    case EMR_TRANSPARENTBLT:
      if (!hasBitmap) return;
      DrawBitmap(d->xSrc, d->ySrc, d->cxSrc, d->cySrc, d->xDest, d->yDest, d->cxDest, d->cyDest, d->dib, &d->xformSrc,
                 SRCCOPY, d->rop, false);
      return;
    default: return;
  }
}

void TPdfEnum::DrawBitmap(int xs, int ys, int ws, int hs, int xd, int yd, int wd, int hd, const TEmfDib& dib,
                          const TEmfXForm* xSrcTransform, DWORD rop, DWORD transparent, bool bottomUpSource) {
  // Operations that do not read the source draw no picture.
  if ((((rop >> 2) ^ rop) & 0x00330000u) == 0) return;
  LeavePath();
  if (InPath() || wd == 0 || hd == 0) return;
  // The record's bitmap was checked to lie inside the record; its header and
  // rows are decoded by the bounded reader and nothing is written back.
  TDib pixels;
  try {
    TByteCursor info(dib.bmi, dib.bmiSize), bits(dib.bits, dib.bitsSize);
    pixels = ReadDib(info, bits);
  } catch (const Exception&) {
    return;
  }
  if (pixels.Empty()) return;

  double sx = 1, sy = 1, dx = 0, dy = 0;
  if (xSrcTransform) {
    sx = xSrcTransform->eM11;
    sy = xSrcTransform->eM22;
    dx = xSrcTransform->eDx;
    dy = xSrcTransform->eDy;
  }
  // The source rectangle in the bitmap's pixels, never larger than the
  // bitmap: destination sizes in logical units can be anything.
  const double x0 = TruncCoordinate(xs + dx), w0 = TruncCoordinate(ws * sx);
  double y0 = TruncCoordinate(ys + dy);
  const double h0 = TruncCoordinate(hs * sy);
  if (w0 <= 0 || h0 <= 0) return;
  if (bottomUpSource) y0 = pixels.Height() - (y0 + h0);
  const double cx0 = std::max(0.0, x0), cy0 = std::max(0.0, y0);
  const double cx1 = std::min<double>(pixels.Width(), x0 + w0), cy1 = std::min<double>(pixels.Height(), y0 + h0);
  if (cx1 <= cx0 || cy1 <= cy0) return;

  const TPdfBox full = Map().AreaMapped(
      RECT{xd, yd, static_cast<LONG>(std::int64_t{xd} + wd), static_cast<LONG>(std::int64_t{yd} + hd)});
  const bool mirrorX = Map().MapX(xd + double(wd)) < Map().MapX(xd);
  const bool mirrorY = Map().MapY(yd + double(hd)) > Map().MapY(yd);
  TDib part = Crop(pixels, static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0),
                   static_cast<int>(cy1 - cy0));
  pixels = TDib();
  if (mirrorY) FlipRows(part);
  if (mirrorX) FlipColumns(part);
  TBitmap bitmap;
  bitmap.LoadFromDib(part);
  if (transparent != kNoTransparentColor) {
    auto color = static_cast<TColor>(transparent);
    if (color < 0) color = static_cast<TColor>(SysColorValue(color & 0xFF));
    bitmap.SetTransparentColor(color & 0xFFFFFF);
    bitmap.SetTransparent(true);
  }

  // The destination box, narrowed to the part of the source that lies in
  // the bitmap.
  double fx0 = (cx0 - x0) / w0, fx1 = (cx1 - x0) / w0;
  double fy0 = (cy0 - y0) / h0, fy1 = (cy1 - y0) / h0;
  if (mirrorX) std::tie(fx0, fx1) = std::pair(1 - fx1, 1 - fx0);
  // Page y grows upwards: the bitmap's first row is at the box's top.
  if (!mirrorY) std::tie(fy0, fy1) = std::pair(1 - fy1, 1 - fy0);
  TPdfBox box{static_cast<float>(full.Left + fx0 * full.Width), static_cast<float>(full.Top + fy0 * full.Height),
              static_cast<float>((fx1 - fx0) * full.Width), static_cast<float>((fy1 - fy0) * full.Height)};
  TPdfBox clip = GetClipRect();
  TPdfDocument* doc = FCanvas.Doc();
  if (clip.Width > 0 && clip.Height > 0) {
    doc->CreateOrGetImage(&bitmap, &box, &clip);
  } else {
    doc->CreateOrGetImage(&bitmap, &box, nullptr);
  }
}

}  // namespace tabrix
