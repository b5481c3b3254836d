/*
 * Evaluates binary and ternary raster operations and paints into the bitmap of a memory device
 * context. TBrushPaint takes a snapshot of a brush with the DC state it needs (colours, background
 * mode, brush origin, palette) and answers the colour at any pixel. TRasterTarget holds the DC's
 * bitmap and effective clip, and its fill and line methods visit only clipped pixels. Plain copies
 * onto 32-bit BI_RGB bitmaps write whole rows at once; every other case goes pixel by pixel
 * through ColorAt and ApplyRop2.
 */
#include "platform/win/gdi/RasterOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/win/gdi/DeviceContext.h"

namespace tabrix {

namespace {

constexpr COLORREF kMask = 0x00FFFFFF;

// Cosmetic dash patterns in pixels (on, off, on, off, ...).
const std::vector<DWORD>& DashPattern(DWORD style) {
  // The vectors are function statics, so the returned references stay valid; the empty solid
  // pattern gives a period of 0, which CosmeticLine reads as no dashing.
  static const std::vector<DWORD> kDash{18, 6};
  static const std::vector<DWORD> kDot{3, 3};
  static const std::vector<DWORD> kDashDot{9, 6, 3, 6};
  static const std::vector<DWORD> kDashDotDot{9, 3, 3, 3, 3, 3};
  static const std::vector<DWORD> kAlternate{1, 1};
  static const std::vector<DWORD> kSolid{};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    case PS_ALTERNATE: return kAlternate;
    default: return kSolid;
  }
}

// The 8 x 8 hatch patterns: true where the hatch line is.
bool HatchBit(int hatch, long long x, long long y) {
  // Masking with 7 keeps the cell position in 0..7 even for pixels left of or above the brush
  // origin.
  const long long px = x & 7, py = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL: return py == 7;
    case HS_VERTICAL: return px == 7;
    case HS_FDIAGONAL: return px == py;
    case HS_BDIAGONAL: return px == 7 - py;
    case HS_CROSS: return py == 7 || px == 7;
    case HS_DIAGCROSS: return px == py || px == 7 - py;
    default: return false;
  }
}

}  // namespace

COLORREF ApplyRop2(int rop2, COLORREF p, COLORREF d) {
  if (rop2 == R2_COPYPEN) return p & kMask;
  // rop2 - 1 is a four-bit truth table indexed by pen bit * 2 + destination bit, applied to all
  // bits at once. Example: R2_XORPEN (7) gives table 6, bits 1 and 2, so r = ~p & d | p & ~d = p ^
  // d. Values outside R2_BLACK..R2_WHITE are clamped to them.
  const unsigned table = static_cast<unsigned>(std::clamp(rop2, R2_BLACK, R2_WHITE) - 1);
  COLORREF r = 0;
  for (unsigned pb = 0; pb < 2; ++pb) {
    for (unsigned db = 0; db < 2; ++db) {
      if (!((table >> (pb * 2 + db)) & 1u)) continue;
      r |= (pb ? p : ~p) & (db ? d : ~d);
    }
  }
  return r & kMask;
}

COLORREF ApplyRop3(DWORD rop, COLORREF p, COLORREF s, COLORREF d) {
  // The third byte of a ternary code is its truth table, indexed by pattern bit * 4 + source bit *
  // 2 + destination bit.
  const unsigned table = (rop >> 16) & 0xFF;
  if (table == 0xCC) return s & kMask;
  if (table == 0xF0) return p & kMask;
  COLORREF r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((table >> i) & 1u)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & kMask;
}

bool Rop3UsesSource(DWORD rop) {
  const DWORD r = (rop >> 16) & 0xFF;
  // Compares the table entries with the source bit set (indices 2, 3, 6, 7, shifted down) against
  // those with it clear; equal means the source never changes the result. PATCOPY's 0xF0 gives
  // 0x30 on both sides.
  return ((r >> 2) & 0x33) != (r & 0x33);
}
bool Rop3UsesPattern(DWORD rop) {
  const DWORD r = (rop >> 16) & 0xFF;
  // The same test for the pattern bit, upper four entries against lower four; SRCCOPY's 0xCC has
  // 0xC in both halves.
  return ((r >> 4) & 0x0F) != (r & 0x0F);
}

// ---------------------------------------------------------------------------

TBrushPaint TBrushPaint::Solid(COLORREF color) {
  TBrushPaint p;
  p.FNull = false;
  p.FStyle = BS_SOLID;
  p.FColor = color & kMask;
  return p;
}

TBrushPaint::TBrushPaint(const TDeviceContext& dc, const TGdiBrush* brush) {
  // A missing or BS_NULL brush returns before any field is set, so the paint keeps its default
  // state.
  if (!brush || brush->Style == BS_NULL) return;
  const TDcState& s = dc.State();
  FNull = false;
  FStyle = brush->Style;
  FColor = brush->Color & kMask;
  // The stock DC brush paints in the DC's brush colour.
  if (brush->IsStock() && s.BrushHandle == HBRUSH(GetStockObject(DC_BRUSH))) FColor = s.DcBrushColor & kMask;
  FHatch = static_cast<int>(brush->Hatch);
  // The background mode and colours are read now, so later changes to the DC do not alter this
  // paint.
  FOpaque = s.BkMode == OPAQUE;
  FBkColor = s.BkColor & kMask;
  FTextColor = s.TextColor & kMask;
  FOrigin = s.BrushOrg;
  if (FStyle == BS_PATTERN || FStyle == BS_DIBPATTERNPT || FStyle == BS_DIBPATTERN) {
    FPatternBytes = brush->PatternDib;
    const std::vector<PALETTEENTRY>* palette = s.Palette ? &s.Palette->Entries : nullptr;
    // The view is built over this object's own copy of the pattern bytes, with the DC's palette
    // passed along when one is selected.
    FPattern = TDibView::FromPacked(FPatternBytes.data(), FPatternBytes.size(), brush->PatternUsage, palette);
    FMono = brush->MonochromePattern;
    if (!FPattern.Valid()) {
      FStyle = BS_SOLID;  // an unreadable pattern paints its colour
    }
  }
}

bool TBrushPaint::ColorAt(LONG x, LONG y, COLORREF& color) const {
  if (FNull) return false;
  switch (FStyle) {
    case BS_SOLID: color = FColor; return true;
    case BS_HATCHED:
      if (HatchBit(FHatch, static_cast<long long>(x) - FOrigin.x, static_cast<long long>(y) - FOrigin.y)) {
        color = FColor;
        return true;
      }
      // A transparent background leaves the gaps between hatch lines unpainted, which callers see
      // as a false return.
      if (!FOpaque) return false;
      color = FBkColor;
      return true;
    default: {
      const LONG w = FPattern.Width(), h = FPattern.Height();
      // C++ % keeps the sign of the dividend, hence the corrections: x = -3 with origin 0 and
      // width 8 gives -3, then 5.
      long long px = (static_cast<long long>(x) - FOrigin.x) % w, py = (static_cast<long long>(y) - FOrigin.y) % h;
      if (px < 0) px += w;
      if (py < 0) py += h;
      if (FMono) {
        // Monochrome patterns: 0 bits in the text colour, 1 bits in the background.
        color = FPattern.PixelIndex(static_cast<LONG>(px), static_cast<LONG>(py)) ? FBkColor : FTextColor;
      } else {
        color = FPattern.Pixel(static_cast<LONG>(px), static_cast<LONG>(py));
      }
      return true;
    }
  }
}

SIZE TBrushPaint::Period() const {
  switch (FStyle) {
    case BS_SOLID: return SIZE{1, 1};
    case BS_HATCHED: return SIZE{8, 8};
    default: return SIZE{FPattern.Width(), FPattern.Height()};
  }
}

// ---------------------------------------------------------------------------

TRasterTarget::TRasterTarget(TDeviceContext& dc) : FDc(dc) {
  // Only a memory DC whose bitmap has bits gets a target; otherwise FBitmap and FClip are not set
  // here, and the drawing methods check FBitmap before touching it.
  if (dc.ObjectType() == OBJ_MEMDC && dc.State().Bitmap && dc.State().Bitmap->Bits()) {
    FBitmap = dc.State().Bitmap.get();
    FClip = dc.EffectiveClip();
  }
}

// Later fills and lines then stop at rect as well as at the clip.
void TRasterTarget::IntersectClip(const RECT& rect) { FClip = TRegion::Combine(FClip, TRegion(rect), RGN_AND); }

bool TRasterTarget::Visible(LONG x, LONG y) const { return FBitmap && FClip.Contains(x, y); }

void TRasterTarget::Plot(LONG x, LONG y, COLORREF color, int rop2) {
  if (!Visible(x, y)) return;
  if (rop2 == R2_COPYPEN) {
    FBitmap->SetPixelColor(x, y, color & kMask);
  } else {
    FBitmap->SetPixelColor(x, y, ApplyRop2(rop2, color, FBitmap->GetPixelColor(x, y)));
  }
}

void TRasterTarget::FillRegion(const TRegion& area, const TBrushPaint& paint, int rop2) {
  if (!FBitmap || paint.IsNull() || rop2 == R2_NOP) return;
  // A rectangle meets the clip's rectangles one by one (they do not overlap,
  // so every visible pixel is visited once, as through the combined region).
  const auto eachVisible = [&](auto&& visit) {
    if (area.Rects().size() != 1) {
      const TRegion visible = TRegion::Combine(area, FClip, RGN_AND);
      for (const RECT& r : visible.Rects()) visit(r);
      return;
    }
    const RECT& a = area.Rects().front();
    for (const RECT& c : FClip.Rects()) {
      if (c.top >= a.bottom) break;  // bands are sorted by top
      const RECT both{std::max(c.left, a.left), std::max(c.top, a.top), std::min(c.right, a.right),
                      std::min(c.bottom, a.bottom)};
      if (!IsRectEmptyStrict(both)) visit(both);
    }
  };
  COLORREF solid = 0;
  if (rop2 == R2_COPYPEN && paint.IsSolid(solid) && Direct32()) {
    // The common case of page backgrounds and cell fills.
    eachVisible([&](const RECT& r) { FillSpans(r, solid); });
    return;
  }
  if (rop2 == R2_COPYPEN && Direct32()) {
    // Pattern and hatch brushes (the scroll bars' tracks).
    eachVisible([&](const RECT& r) { FillTiled(r, paint); });
    return;
  }
  // Every other brush or ROP2 goes pixel by pixel, skipping pixels ColorAt leaves unpainted;
  // non-copy ROP2s read the destination first.
  eachVisible([&](const RECT& r) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      for (LONG x = r.left; x < r.right; ++x) {
        COLORREF c;
        if (!paint.ColorAt(x, y, c)) continue;
        if (rop2 == R2_COPYPEN) {
          FBitmap->SetPixelColor(x, y, c);
        } else {
          FBitmap->SetPixelColor(x, y, ApplyRop2(rop2, c, FBitmap->GetPixelColor(x, y)));
        }
      }
    }
  });
}

bool TRasterTarget::Direct32() const { return FBitmap->BitCount() == 32 && FBitmap->Info.biCompression == BI_RGB; }

void TRasterTarget::FillSpans(const RECT& r, COLORREF color) {
  // Whole pixels in B, G, R order with the alpha byte 0, as SetPixelColor
  // writes them; the first row is built pixel by pixel, the others copied.
  const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, FBitmap->Width());
  const LONG top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, FBitmap->Height());
  // The rectangle is clamped to the bitmap, so an inverted or outside one writes nothing;
  // StraightSolidLine depends on this.
  if (left >= right || top >= bottom) return;
  const BYTE px[4] = {GetBValue(color), GetGValue(color), GetRValue(color), 0};
  const std::size_t offset = 4 * static_cast<std::size_t>(left), bytes = 4 * static_cast<std::size_t>(right - left);
  BYTE* first = FBitmap->Row(top) + offset;
  for (std::size_t at = 0; at < bytes; at += 4) std::memcpy(first + at, px, 4);
  for (LONG y = top + 1; y < bottom; ++y) std::memcpy(FBitmap->Row(y) + offset, first, bytes);
}

void TRasterTarget::FillTiled(const RECT& r, const TBrushPaint& paint) {
  const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, FBitmap->Width());
  const LONG top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, FBitmap->Height());
  if (left >= right || top >= bottom) return;
  const SIZE period = paint.Period();
  const std::size_t width = static_cast<std::size_t>(right - left);
  // A row's colours repeat every period.cx pixels from the left edge, since ColorAt wraps x by the
  // pattern width, so one cycle is sampled per row; a rectangle narrower than the period samples
  // just its width.
  const std::size_t cycle = std::min(width, static_cast<std::size_t>(std::max<LONG>(period.cx, 1)));
  const std::size_t offset = 4 * static_cast<std::size_t>(left), bytes = 4 * width;
  const bool every = paint.CoversEveryPixel();
  // Rows a tile's height apart are alike when every pixel is painted.
  const LONG tileRows = std::max<LONG>(period.cy, 1);
  // With every pixel painted, only the first tileRows rows are built when more rows follow; the
  // rest are copied from the row tileRows above.
  const LONG built = every && bottom - top > tileRows ? top + tileRows : bottom;
  std::vector<BYTE> pixels(4 * cycle);
  std::vector<char> painted(cycle);
  for (LONG y = top; y < built; ++y) {
    for (std::size_t i = 0; i < cycle; ++i) {
      COLORREF c = 0;
      painted[i] = paint.ColorAt(left + static_cast<LONG>(i), y, c);
      const BYTE px[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
      std::memcpy(&pixels[4 * i], px, 4);
    }
    BYTE* row = FBitmap->Row(y) + offset;
    if (every) {
      // One period, then the written part doubled (always whole periods).
      std::memcpy(row, pixels.data(), 4 * cycle);
      // Each copy doubles the written length without overlapping its source; for 100 pixels and an
      // 8-pixel period it copies 32, 64, 128 and then the last 144 bytes.
      for (std::size_t done = 4 * cycle; done < bytes; done *= 2)
        std::memcpy(row + done, row, std::min(done, bytes - done));
    } else {
      // Without full coverage each pixel is written only where its cycle entry was painted, k
      // wrapping at cycle, and the bitmap shows through the rest.
      for (std::size_t i = 0, k = 0; i < width; ++i, k = k + 1 == cycle ? 0 : k + 1)
        if (painted[k]) std::memcpy(row + 4 * i, &pixels[4 * k], 4);
    }
  }
  for (LONG y = built; y < bottom; ++y)
    std::memcpy(FBitmap->Row(y) + offset, FBitmap->Row(y - tileRows) + offset, bytes);
}

bool TRasterTarget::StraightSolidLine(long long x0, long long y0, long long x1, long long y1, COLORREF color) {
  // Only horizontal and vertical lines within the 32-bit range are taken; false tells the caller
  // to draw them by Bresenham.
  if (x0 != x1 && y0 != y1) return false;
  if (std::min({x0, y0, x1, y1}) < INT32_MIN || std::max({x0, y0, x1, y1}) > INT32_MAX) return false;
  // The pixels from the first up to the last one left out, as a rectangle.
  const auto span = [](long long from, long long to, LONG& low, LONG& high) {
    // Example: from 5 to 2 gives [3, 6), pixels 5, 4 and 3; a zero-length line gives an empty span
    // and paints nothing.
    low = static_cast<LONG>(from < to ? from : to + 1);
    high = static_cast<LONG>(from < to ? to : from + 1);
  };
  RECT line;
  if (y0 == y1) {
    span(x0, x1, line.left, line.right);
    line.top = static_cast<LONG>(y0);
    line.bottom = line.top + 1;
  } else {
    span(y0, y1, line.top, line.bottom);
    line.left = static_cast<LONG>(x0);
    line.right = line.left + 1;
  }
  for (const RECT& c : FClip.Rects()) {
    if (c.top >= line.bottom) break;  // bands are sorted by top
    // The piece is inverted where the clip rectangle misses the line, and FillSpans then writes
    // nothing.
    FillSpans(RECT{std::max(c.left, line.left), std::max(c.top, line.top), std::min(c.right, line.right),
                   std::min(c.bottom, line.bottom)},
              color);
  }
  return true;
}

void TRasterTarget::FillRect(const RECT& rect, const TBrushPaint& paint, int rop2) {
  FillRegion(TRegion(rect), paint, rop2);
}

void TRasterTarget::CosmeticLine(LONG x0, LONG y0, LONG x1, LONG y1, COLORREF color, DWORD penStyle,
                                 const std::vector<DWORD>& userStyle, bool bkOpaque, COLORREF bkColor, int rop2,
                                 unsigned& dashPhase) {
  if (!FBitmap) return;
  // PS_USERSTYLE takes the caller's lengths; any other style maps to a fixed pattern or to none.
  const std::vector<DWORD>& pattern = (penStyle & PS_STYLE_MASK) == PS_USERSTYLE ? userStyle : DashPattern(penStyle);
  unsigned period = 0;
  for (DWORD d : pattern) period += d;
  // A line reaching far outside the bitmap starts and ends at the border of
  // a box just around it, so that its cost follows what can be seen; the dash
  // pattern keeps its phase over the part cut off at the start.
  long long sx0 = x0, sy0 = y0, sx1 = x1, sy1 = y1;
  const double margin = 2;
  const double bx0 = -margin, by0 = -margin, bx1 = FBitmap->Width() + margin, by1 = FBitmap->Height() + margin;
  auto outside = [&](double x, double y) { return x < bx0 || y < by0 || x > bx1 || y > by1; };
  if (outside(x0, y0) || outside(x1, y1)) {
    // Liang-Barsky on the box.
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - bx0, bx1 - x0, y0 - by0, by1 - y0};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        // The line is parallel to a box side and outside it, so none of it is visible.
        if (q[k] < 0) return;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
    if (t0 > t1) return;
    const long long full =
        std::max(std::llabs(static_cast<long long>(x1) - x0), std::llabs(static_cast<long long>(y1) - y0));
    // full is the Bresenham step count of the whole line, so t0 * full is the number of pixels cut
    // off before the box.
    dashPhase += static_cast<unsigned>(static_cast<long long>(t0 * static_cast<double>(full)));
    sx0 = std::llround(x0 + t0 * dx), sy0 = std::llround(y0 + t0 * dy);
    // Past the box the last pixel needs no leaving out: draw to the cut point.
    const bool cutEnd = t1 < 1;
    sx1 = std::llround(x0 + t1 * dx), sy1 = std::llround(y0 + t1 * dy);
    if (cutEnd) {
      // Moving the end one step past the cut point makes the pixel at the cut drawn even though
      // the last pixel is left out.
      sx1 += dx > 0 ? 1 : dx < 0 ? -1 : 0;
      sy1 += dy > 0 ? 1 : dy < 0 ? -1 : 0;
    }
  }
  const long long dxl = sx1 - sx0, dyl = sy1 - sy0;
  const long long steps = std::max(std::llabs(dxl), std::llabs(dyl));
  // Cell borders: solid lines along an axis, a span at a time.
  if (period == 0 && rop2 == R2_COPYPEN && Direct32() && StraightSolidLine(sx0, sy0, sx1, sy1, color & kMask)) {
    // The phase still advances by the step count, as the Bresenham loop would advance it, so the
    // caller's phase counts this line's pixels.
    dashPhase += static_cast<unsigned>(steps);
    return;
  }
  // Bresenham; the last pixel is left out, as GDI does for every line.
  long long x = sx0, y = sy0;
  const long long ax = std::llabs(dxl), ay = std::llabs(dyl);
  const int sx = dxl < 0 ? -1 : 1, sy = dyl < 0 ? -1 : 1;
  long long err = ax - ay;
  for (long long i = 0; i < steps; ++i) {
    bool on = true;
    if (period) {
      // Finds the pattern entry holding this pixel's phase: even entries are dashes, odd ones
      // gaps.
      unsigned at = dashPhase % period;
      for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (at < pattern[k]) {
          on = (k % 2) == 0;
          break;
        }
        at -= pattern[k];
      }
    }
    ++dashPhase;
    // Pixels outside the 32-bit range are stepped over without plotting, while the phase still
    // advances.
    if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
      if (on) {
        Plot(static_cast<LONG>(x), static_cast<LONG>(y), color, rop2);
      } else if (bkOpaque) {
        Plot(static_cast<LONG>(x), static_cast<LONG>(y), bkColor, rop2);
      }
    }
    // x moves when 2 * err > -ay and y when 2 * err < ax, both of them on diagonal steps.
    const long long e2 = 2 * err;
    if (e2 > -ay) {
      err -= ay;
      x += sx;
    }
    if (e2 < ax) {
      err += ax;
      y += sy;
    }
  }
}

}  // namespace tabrix
