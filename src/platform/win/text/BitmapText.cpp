#include "platform/win/text/BitmapText.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/Numeric.h"
#include "platform/win/gdi/CairoTarget.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/GdiGeometry.h"
#include "platform/win/gdi/RasterOps.h"
#include "platform/win/text/FontEngineInternal.h"

namespace tabrix {

namespace {

// How far from a whole pixel a glyph's origin may lie and still count as on it.
constexpr double kWholePixel = 1e-3;

struct TVec {
  double x = 0, y = 0;
};

// A parallelogram from `origin` spanning `along` and `across`, as a region.
TRegion Band(TVec origin, TVec along, TVec across, const RECT& limit) {
  TGdiPath p;
  p.MoveTo(origin.x, origin.y);
  p.LineTo(origin.x + along.x, origin.y + along.y);
  p.LineTo(origin.x + along.x + across.x, origin.y + along.y + across.y);
  p.LineTo(origin.x + across.x, origin.y + across.y);
  p.CloseFigure();
  return RegionFromPath(p, ALTERNATE, limit);
}

// The glyph space cairo can be asked for. cairo hands the scale factors of
// the font matrix to FreeType, whose pixel sizes are 16-bit; when FreeType
// refuses a size, cairo 1.16 gives up the scaled font on a path that loses
// its glyph table (two blocks, about 650 bytes, each time) and draws
// nothing. Such text is left out here instead, which draws the same nothing.
// Realised fonts stop at 16384 pixels, so only a mapping far from square
// with turned text comes near these bounds; below the lower one the glyphs
// are far smaller than a pixel.
constexpr double kMaxGlyphScale = 32767;
constexpr double kMinGlyphScale = 1.0 / 4096;

// The scale factors as cairo computes them: the length of the mapped x unit
// and the area factor divided by it.
bool GlyphScaleDrawable(const cairo_matrix_t& m) {
  const double major = std::hypot(m.xx, m.yx);
  const double area = std::abs(m.xx * m.yy - m.yx * m.xy);
  if (!std::isfinite(major) || !std::isfinite(area) || major < kMinGlyphScale || major > kMaxGlyphScale) return false;
  const double minor = area / major;
  return minor >= kMinGlyphScale && minor <= kMaxGlyphScale;
}

// Glyphs without antialiasing for upright, unmirrored text, drawn here
// rather than by cairo: cairo hints monochrome glyphs fully, which moves
// their stems sideways by up to a pixel and widens or narrows them against
// the whole-pixel advances they are set at (gaps inside words at small
// sizes). These are hinted vertically only, as the antialiased glyphs are,
// so that their shapes keep the proportions the advances come from; only
// the rasteriser is the monochrome one. `emX`/`emY`: the em in device
// pixels; each glyph's origin is rounded to a whole pixel as cairo rounds
// it. False when FreeType cannot draw at this size (the caller lets cairo
// try).
bool DrawAliasedGlyphs(TRasterTarget& target, const TFontFile& file, const std::vector<cairo_glyph_t>& glyphs,
                       double emX, double emY, COLORREF color) {
  FT_Face face = file.SizedFace();
  if (!face || FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                                static_cast<FT_F26Dot6>(std::lround(emY * 64)), 72, 72) != 0)
    return false;
  // Only pixels inside the clip's bounds can show: a glyph far larger than
  // the surface (a font size from a damaged metafile) is walked over them
  // alone, and one wholly outside them is not rendered at all.
  if (!target.Ready() || target.Clip().IsEmpty()) return true;
  const RECT visible = target.Clip().Box();
  for (const cairo_glyph_t& g : glyphs) {
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g.index), FT_LOAD_TARGET_LIGHT) != 0) continue;
    const double originX = std::floor(g.x + 0.5), originY = std::floor(g.y + 0.5);
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      // The outline's box in whole pixels, a pixel wider on every side than
      // the monochrome bitmap can be.
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      const double boxLeft = originX + std::floor(box.xMin / 64.0) - 1;
      const double boxRight = originX + std::ceil(box.xMax / 64.0) + 1;
      const double boxTop = originY - std::ceil(box.yMax / 64.0) - 1;
      const double boxBottom = originY - std::floor(box.yMin / 64.0) + 1;
      if (boxRight <= visible.left || boxLeft >= visible.right || boxBottom <= visible.top || boxTop >= visible.bottom)
        continue;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) continue;
    const double left = originX + face->glyph->bitmap_left;
    const double top = originY - face->glyph->bitmap_top;
    // The rows and columns of the bitmap that fall inside `visible`.
    const auto span = [](double start, unsigned count, LONG from, LONG to, unsigned& first, unsigned& last) {
      first = static_cast<unsigned>(std::clamp(from - start, 0.0, static_cast<double>(count)));
      last = static_cast<unsigned>(std::clamp(to - start, 0.0, static_cast<double>(count)));
    };
    unsigned firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    span(top, bm.rows, visible.top, visible.bottom, firstRow, lastRow);
    span(left, bm.width, visible.left, visible.right, firstCol, lastCol);
    for (unsigned row = firstRow; row < lastRow; ++row) {
      const unsigned char* bits = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      for (unsigned col = firstCol; col < lastCol; ++col) {
        if (!(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
        target.Plot(static_cast<LONG>(left + col), static_cast<LONG>(top + row), color, R2_COPYPEN);
      }
    }
  }
  return true;
}

// Font options by antialiasing (none or grey) and hint style (slight or
// none): made once, as cairo copies them into each context.
const cairo_font_options_t* TextFontOptions(bool aliased, bool hinted) {
  static const std::array<cairo_font_options_t*, 4> options = [] {
    std::array<cairo_font_options_t*, 4> made{};
    for (int i = 0; i < 4; ++i) {
      cairo_font_options_t* fo = cairo_font_options_create();
      // Grey antialiasing unless the font asks for none (then glyph pixels
      // are all-or-nothing, which stamps with a transparent white rely on).
      cairo_font_options_set_antialias(fo, (i & 1) ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(fo, (i & 2) ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
      made[static_cast<std::size_t>(i)] = fo;
    }
    return made;
  }();
  return options[(aliased ? 1u : 0u) | (hinted ? 2u : 0u)];
}

// What the glyphs are drawn with, as last set on a kept context.
struct TGlyphState {
  cairo_font_face_t* Face = nullptr;
  cairo_matrix_t Matrix{};
  const cairo_font_options_t* Options = nullptr;
  COLORREF Color = CLR_INVALID;
};

bool SameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// Sets on `cr` what differs from `last`, which becomes `want`. Setting the
// face, matrix or options again, even to the same values, would make cairo
// look its scaled font up once more.
void ApplyGlyphState(cairo_t* cr, TGlyphState& last, const TGlyphState& want) {
  if (want.Face != last.Face) cairo_set_font_face(cr, want.Face);
  if (!last.Face || !SameMatrix(want.Matrix, last.Matrix)) cairo_set_font_matrix(cr, &want.Matrix);
  if (want.Options != last.Options) cairo_set_font_options(cr, want.Options);
  if (want.Color != last.Color) {
    cairo_set_source_rgb(cr, GetRValue(want.Color) / 255.0, GetGValue(want.Color) / 255.0,
                         GetBValue(want.Color) / 255.0);
  }
  last = want;
}

// A cairo context over the pixels of a 32-bit bitmap, kept from one text to
// the next while the same pixels are drawn on: making a surface and a
// context for every text, and cairo finding its scaled font again for each,
// cost about as much as drawing the glyphs of a short text. The context
// holds only what every text sets (clip, font, colour) and the bitmap's
// row order, so a text drawn on a kept context shows the same pixels as on
// a new one. Other formats draw through a TCairoTarget of their own.
class TKeptTextContext {
 public:
  // The context for `target`, or null when the bitmap is not drawn in
  // place. `state` is what the context was last set to. Its clip is the
  // last one set (ClipTo): a text drawn whole on a copy of its pixels does
  // not draw through it.
  static cairo_t* For(TRasterTarget& target, TGlyphState*& state) {
    TGdiBitmap& bm = target.Bitmap();
    if (!CairoDrawsInPlace(bm)) return nullptr;
    std::vector<TKeptTextContext>& kept = Kept();
    std::size_t i = 0;
    while (i < kept.size() && !kept[i].Fits(bm)) ++i;
    if (i == kept.size()) {
      if (kept.size() == kKept) kept.pop_back();
      kept.emplace(kept.begin(), bm);
      i = 0;
    } else if (i > 0) {
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    TKeptTextContext& k = kept.front();
    if (!k.FCr) {
      kept.erase(kept.begin());
      return nullptr;
    }
    // The pixels may have been written by others since the last text.
    cairo_surface_mark_dirty(k.FSurface);
    state = &k.FState;
    return k.FCr;
  }

  // Clips the context `For` gave to `clip` (device rectangles, none for
  // nothing) before a text is drawn through it; set again only when it
  // differs from the clip last set.
  static void ClipTo(cairo_t* cr, const std::vector<RECT>& clip) {
    std::vector<TKeptTextContext>& kept = Kept();
    const auto k = std::find_if(kept.begin(), kept.end(), [cr](const TKeptTextContext& c) { return c.FCr == cr; });
    if (k != kept.end() && k->FClipSet && k->FClip == clip) return;
    cairo_reset_clip(cr);
    ClipCairoTo(cr, clip);
    if (k == kept.end()) return;
    k->FClip = clip;
    k->FClipSet = true;
  }

  // After drawing on the context `For` gave: a context that failed is
  // dropped (a new one is made for the next text).
  static void Done(cairo_t* cr) {
    std::vector<TKeptTextContext>& kept = Kept();
    if (kept.empty() || kept.front().FCr != cr) return;
    cairo_surface_flush(kept.front().FSurface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) kept.erase(kept.begin());
  }

  explicit TKeptTextContext(TGdiBitmap& bm)
      : FBits(bm.Bits()), FWidth(bm.Width()), FHeight(bm.Height()), FTopDown(bm.TopDown()) {
    FSurface = cairo_image_surface_create_for_data(bm.Bits(), CAIRO_FORMAT_RGB24, FWidth, FHeight,
                                                   static_cast<int>(bm.Stride()));
    FCr = CreateDeviceContextOn(FSurface, FHeight, !FTopDown);
  }
  ~TKeptTextContext() { Release(); }
  TKeptTextContext(TKeptTextContext&& o) noexcept { *this = std::move(o); }
  TKeptTextContext& operator=(TKeptTextContext&& o) noexcept {
    if (this != &o) {
      Release();
      FBits = o.FBits, FWidth = o.FWidth, FHeight = o.FHeight, FTopDown = o.FTopDown;
      FSurface = std::exchange(o.FSurface, nullptr);
      FCr = std::exchange(o.FCr, nullptr);
      FClip = std::move(o.FClip);
      FClipSet = o.FClipSet;
      FState = o.FState;
    }
    return *this;
  }

 private:
  // A few bitmaps take turns (a window's back buffer, a cell's own picture).
  static constexpr std::size_t kKept = 4;
  static std::vector<TKeptTextContext>& Kept() {
    thread_local std::vector<TKeptTextContext> kept;
    return kept;
  }
  // The surface only points at the pixels: one over the same pixels, rows
  // and order draws where a new one would, whichever bitmap owns them now.
  bool Fits(TGdiBitmap& bm) const {
    return FBits == bm.Bits() && FWidth == bm.Width() && FHeight == bm.Height() && FTopDown == bm.TopDown();
  }
  void Release() {
    if (FCr) cairo_destroy(FCr);
    if (FSurface) cairo_surface_destroy(FSurface);
    FCr = nullptr;
    FSurface = nullptr;
  }

  BYTE* FBits = nullptr;
  int FWidth = 0, FHeight = 0;
  bool FTopDown = false;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCr = nullptr;
  std::vector<RECT> FClip;
  bool FClipSet = false;
  TGlyphState FState;
};

// The ETO_CLIPPED rectangle, met with the target's clip (a new region)
// only when something is drawn that needs it: glyphs on a kept context
// meet it with a rectangular clip without one.
class TPendingClip {
 public:
  explicit TPendingClip(TRasterTarget& target) : FTarget(target) {}
  void Set(const RECT& device) { FRect = device; }
  // The target with the rectangle met from now on.
  TRasterTarget& Target() {
    if (FRect) FTarget.IntersectClip(*FRect);
    FRect.reset();
    return FTarget;
  }
  // The device rectangles glyphs are clipped to: a rectangle clip met with
  // the pending rectangle here makes no region.
  const std::vector<RECT>& GlyphRects() {
    const std::vector<RECT>& targetClip = FTarget.Clip().Rects();
    thread_local std::vector<RECT> clip;
    if (FRect && targetClip.size() == 1) {
      const RECT &p = targetClip.front(), &q = *FRect;
      const RECT both{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                      std::min(p.bottom, q.bottom)};
      clip.clear();
      if (!IsRectEmptyStrict(both)) clip.push_back(both);
    } else {
      clip = Target().Clip().Rects();
    }
    return clip;
  }

 private:
  TRasterTarget& FTarget;
  std::optional<RECT> FRect;
};

// ETO_OPAQUE fills the rectangle with the background colour, text or not;
// ETO_CLIPPED keeps it for what is drawn next.
void FillOptionRect(TDeviceContext& dc, TRasterTarget& target, UINT options, const RECT& rect, TPendingClip& clip) {
  double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  dc.LogicalToDevice(l, t);
  dc.LogicalToDevice(r, b);
  const RECT device = NormalizedRect(RECT{RoundToInt32(l), RoundToInt32(t), RoundToInt32(r), RoundToInt32(b)});
  if (options & ETO_OPAQUE) target.FillRect(device, TBrushPaint::Solid(dc.State().BkColor), R2_COPYPEN);
  if (options & ETO_CLIPPED) clip.Set(device);
}

// Where a text's characters stand on the device. Offsets are logical:
// `a` along the baseline's direction, `d` below it, from the reference
// point.
struct TTextPlacement {
  // The linear map from logical offsets to device offsets.
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1;
  // The reference point, device.
  double RefX = 0, RefY = 0;
  // Device pixels per logical unit down (1 where the axis runs up).
  double UnitY = 1;
  double Angle = 0;  // the escapement, radians
  TVec Dir, Down;    // the baseline's direction and the one below it
  // Each character's start from the first, along and across the baseline;
  // one more entry than characters.
  std::vector<double> Along, Across;
  double Total = 0;       // the advances' sum
  double StartAlong = 0;  // the first character's start, by the alignment
  double BaseDown = 0;    // the baseline, by the alignment
  double AscentL = 0, DescentL = 0;

  TVec Map(TVec v) const { return TVec{v.x * M11 + v.y * M21, v.x * M12 + v.y * M22}; }
  TVec At(double a, double d) const {
    const TVec off = Map(TVec{Dir.x * a + Down.x * d, Dir.y * a + Down.y * d});
    return TVec{RefX + off.x, RefY + off.y};
  }
  // A band along the whole text between `top` and `bottom` below the
  // reference point, as a region within `limit`.
  TRegion Strip(double top, double bottom, const RECT& limit) const {
    const TVec a = At(StartAlong, top);
    const TVec b = At(StartAlong + Total, top);
    const TVec c = At(StartAlong, bottom);
    return Band(a, TVec{b.x - a.x, b.y - a.y}, TVec{c.x - a.x, c.y - a.y}, limit);
  }
};

// Places the text in `p`, whose vectors' storage is reused.
void PlaceText(TDeviceContext& dc, const TRealizedFont& font, int x, int y, UINT options, UINT count, const INT* dx,
               TTextPlacement& p) {
  const TDcState& s = dc.State();
  const TEXTMETRICW& tm = font.Metrics();
  {
    std::vector<double> along = std::move(p.Along), across = std::move(p.Across);
    p = TTextPlacement{};
    p.Along = std::move(along);
    p.Across = std::move(across);
  }
  // GM_COMPATIBLE keeps text upright whatever the axes' directions;
  // GM_ADVANCED transforms it.
  if (s.GraphicsMode == GM_ADVANCED) {
    const XFORM d = dc.DeviceTransform();
    p.M11 = d.eM11, p.M12 = d.eM12, p.M21 = d.eM21, p.M22 = d.eM22;
  } else {
    p.M11 = dc.LogicalToDeviceLengthX(1.0), p.M12 = 0, p.M21 = 0, p.M22 = dc.LogicalToDeviceLengthY(1.0);
  }
  p.UnitY = dc.LogicalToDeviceLengthY(1.0) > 0 ? dc.LogicalToDeviceLengthY(1.0) : 1.0;

  p.Angle = font.EscapementDegrees() * std::numbers::pi / 180.0;
  p.Dir = TVec{std::cos(p.Angle), -std::sin(p.Angle)};
  p.Down = TVec{std::sin(p.Angle), std::cos(p.Angle)};
  const bool pdy = (options & ETO_PDY) != 0;

  p.Along.assign(count + 1, 0.0);
  p.Across.assign(count + 1, 0.0);
  for (UINT i = 0; i < count; ++i) {
    p.Along[i + 1] = p.Along[i] + dx[pdy ? 2 * i : i];
    p.Across[i + 1] = p.Across[i] - (pdy ? dx[2 * i + 1] : 0);
  }
  p.Total = p.Along[count];
  const UINT h = s.TextAlign & TA_CENTER;
  if (h == TA_RIGHT) {
    p.StartAlong = -p.Total;
  } else if (h == TA_CENTER) {
    p.StartAlong = -p.Total / 2;
  }
  p.AscentL = tm.tmAscent / p.UnitY, p.DescentL = tm.tmDescent / p.UnitY;
  const UINT v = s.TextAlign & TA_BASELINE;
  if (v == TA_TOP) {
    p.BaseDown = p.AscentL;
  } else if (v == TA_BOTTOM) {
    p.BaseDown = -p.DescentL;
  }
  p.RefX = x, p.RefY = y;
  dc.LogicalToDevice(p.RefX, p.RefY);
}

// The glyph of each character and the face it comes from: the font's own,
// or for a character it lacks the face that stands in for it.
struct TTextGlyphs {
  const WCHAR* Text = nullptr;
  UINT Count = 0;
  bool GlyphIndexes = false;
  std::vector<unsigned> Ids;
  std::vector<const TFontMatch*> Faces;
  bool Linked = false;  // some face stands in

  // The second half of a surrogate pair, drawn with the first.
  bool SecondHalf(UINT i) const {
    return !GlyphIndexes && i > 0 && Text[i] >= 0xDC00 && Text[i] < 0xE000 && Text[i - 1] >= 0xD800 &&
           Text[i - 1] < 0xDC00;
  }
};

// Finds the glyphs into `g`, whose vectors' storage is reused.
void FindGlyphs(const TRealizedFont& font, const WCHAR* text, UINT count, bool glyphIndexes, TTextGlyphs& g) {
  g.Text = text;
  g.Count = count;
  g.GlyphIndexes = glyphIndexes;
  g.Linked = false;
  TextGlyphs(font, text, count, glyphIndexes, g.Ids);
  g.Faces.assign(count, &font.Match());
  for (UINT i = 0; i < count && !glyphIndexes; ++i) {
    if (g.Ids[i] != 0 || g.SecondHalf(i)) continue;
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    if (const TFallbackGlyph* other = font.Fallback(c)) {
      g.Ids[i] = other->Glyph;
      g.Faces[i] = &other->Match;
      g.Linked = true;
    }
  }
}

// Glyphs at their device places, each with its face.
struct TPlacedGlyphs {
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<const TFontMatch*> Faces;

  void Place(const TTextGlyphs& text, const TTextPlacement& at) {
    Glyphs.clear();
    Faces.clear();
    Glyphs.reserve(text.Count);
    Faces.reserve(text.Count);
    for (UINT i = 0; i < text.Count; ++i) {
      if (text.SecondHalf(i)) continue;
      const TVec p = at.At(at.StartAlong + at.Along[i], at.BaseDown + at.Across[i]);
      Glyphs.push_back(cairo_glyph_t{text.Ids[i], p.x, p.y});
      Faces.push_back(text.Faces[i]);
    }
  }
  bool AnyBetweenPixels() const {
    return std::any_of(Glyphs.begin(), Glyphs.end(), [](const cairo_glyph_t& g) {
      return std::fabs(g.x - std::nearbyint(g.x)) > kWholePixel || std::fabs(g.y - std::nearbyint(g.y)) > kWholePixel;
    });
  }
};

// What a text is placed and drawn with, kept on each thread from one text
// to the next so that the storage of its vectors is not made again for
// each text; a text drawn while another is on the same thread takes one of
// its own. A lease gives the kept one back, emptied when a long text made
// it large.
struct TTextScratch {
  TTextPlacement At;
  TTextGlyphs Chars;
  TPlacedGlyphs Placed;
  bool InUse = false;
};

class TTextScratchLease {
 public:
  TTextScratchLease() {
    if (Kept().InUse) {
      FOwn = std::make_unique<TTextScratch>();
      FScratch = FOwn.get();
    }
    FScratch->InUse = true;
  }
  ~TTextScratchLease() {
    FScratch->InUse = false;
    if (!FOwn && FScratch->At.Along.capacity() > kKeptCharacters) *FScratch = TTextScratch{};
  }
  TTextScratchLease(const TTextScratchLease&) = delete;
  TTextScratchLease& operator=(const TTextScratchLease&) = delete;
  TTextScratch& operator*() const { return *FScratch; }
  TTextScratch* operator->() const { return FScratch; }

 private:
  static constexpr std::size_t kKeptCharacters = 4096;
  static TTextScratch& Kept() {
    thread_local TTextScratch kept;
    return kept;
  }
  std::unique_ptr<TTextScratch> FOwn;
  TTextScratch* FScratch = &Kept();
};

// Shares the text's recorded length out in proportion to the faces' own
// advances.
void SpreadByOwnAdvances(const TTextGlyphs& text, const TFontFile& file, TTextPlacement& at) {
  const UINT count = text.Count;
  std::vector<double> own(count + 1, 0.0);
  for (UINT i = 0; i < count && file.SizedFace(); ++i) {
    FT_Fixed advance = 0;
    const TFontFile& from = *text.Faces[i]->File;
    FT_Face face = from.SizedFace();
    if (!text.SecondHalf(i) && (!face || FT_Get_Advance(face, text.Ids[i], FT_LOAD_NO_SCALE, &advance) != 0))
      advance = 0;
    // A standing-in face's units, in the font's own.
    const double units = &from == &file ? static_cast<double>(advance)
                                        : static_cast<double>(advance) * file.UnitsPerEm / from.UnitsPerEm;
    own[i + 1] = own[i] + units;
  }
  if (own[count] > 0)
    for (UINT i = 1; i < count; ++i) at.Along[i] = at.Total * own[i] / own[count];
}

// Glyph space: the em scaled to the realised pixel sizes, turned by the
// escapement, then mapped like the logical offsets. Without a width of its
// own the em is as wide as it is high in logical units, so that a mapping
// stretched more along one axis (a page drawn at other scales across and
// down) sizes the glyphs as it sizes the advances they are set at.
struct TGlyphSpace {
  TVec X, Y;  // the em's x and y units on the device
  cairo_matrix_t Matrix{};
  bool Upright = false;
};

TGlyphSpace GlyphSpace(TDeviceContext& dc, const TRealizedFont& font, const TTextPlacement& at) {
  const double unitX = dc.LogicalToDeviceLengthX(1.0) > 0 ? dc.LogicalToDeviceLengthX(1.0) : 1.0;
  const double ey = font.Ppem() / at.UnitY;
  const double ex = font.LogFont().lfWidth != 0 ? font.PpemX() / unitX : ey;
  TGlyphSpace g;
  g.X = at.Map(TVec{at.Dir.x * ex, at.Dir.y * ex});
  g.Y = at.Map(TVec{at.Down.x * ey, at.Down.y * ey});
  cairo_matrix_init(&g.Matrix, g.X.x, g.X.y, g.Y.x, g.Y.y, 0, 0);
  g.Upright = g.X.y == 0 && g.Y.x == 0 && g.X.x > 0 && g.Y.y > 0;
  return g;
}

// The pixels a text a clip cuts is drawn whole on (ShowGlyphs): a surface
// and a context kept from one such text to the next on each thread, as the
// kept text context is. Making them for every text, and cairo finding its
// scaled font again for each, cost twice what showing the text's glyphs
// did. The surface's device offset puts the text's box at its first pixel,
// so that the context keeps the target's matrix (and with it the scaled
// font) from one text to the next. A box larger than kKeptPixels gets a
// surface of its own, freed after the text.
class TWholeTextCopy {
 public:
  // A copy of at least `width` x `height` pixels (each at least 1) whose
  // first pixel stands for device pixel (left, top); null when cairo cannot
  // make one.
  static TWholeTextCopy* For(int left, int top, int width, int height, std::unique_ptr<TWholeTextCopy>& ownOne) {
    std::unique_ptr<TWholeTextCopy>& kept = Kept();
    TWholeTextCopy* copy = nullptr;
    if (kept && kept->FWidth >= width && kept->FHeight >= height) {
      copy = kept.get();
    } else {
      const int w = std::max(width, kept ? kept->FWidth : 0), h = std::max(height, kept ? kept->FHeight : 0);
      const bool keep = static_cast<std::int64_t>(w) * h <= kKeptPixels;
      std::unique_ptr<TWholeTextCopy> made(keep ? new TWholeTextCopy(w, h) : new TWholeTextCopy(width, height));
      if (!made->Ready()) return nullptr;
      copy = made.get();
      (keep ? kept : ownOne) = std::move(made);
    }
    cairo_surface_set_device_offset(copy->FSurface, -left, -top);
    return copy;
  }

  // After drawing on the copy: one whose context failed is not kept.
  static void Done(TWholeTextCopy* copy) {
    std::unique_ptr<TWholeTextCopy>& kept = Kept();
    if (copy == kept.get() && cairo_status(copy->FCr) != CAIRO_STATUS_SUCCESS) kept.reset();
  }

  ~TWholeTextCopy() {
    if (FCr) cairo_destroy(FCr);
    if (FSurface) cairo_surface_destroy(FSurface);
  }
  TWholeTextCopy(const TWholeTextCopy&) = delete;
  TWholeTextCopy& operator=(const TWholeTextCopy&) = delete;

  cairo_surface_t* Surface() const { return FSurface; }
  // `matrix` and `want` set on the context where they differ from what it
  // was last set to.
  cairo_t* Context(const cairo_matrix_t& matrix, const TGlyphState& want) {
    if (!FMatrixSet || !SameMatrix(matrix, FMatrix)) cairo_set_matrix(FCr, &matrix);
    FMatrix = matrix;
    FMatrixSet = true;
    ApplyGlyphState(FCr, FState, want);
    return FCr;
  }

 private:
  // 1 MiB of pixels: a few lines of text across a page.
  static constexpr std::int64_t kKeptPixels = 256 * 1024;
  static std::unique_ptr<TWholeTextCopy>& Kept() {
    thread_local std::unique_ptr<TWholeTextCopy> kept;
    return kept;
  }
  TWholeTextCopy(int width, int height) : FWidth(width), FHeight(height) {
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    FCr = cairo_create(FSurface);
  }
  bool Ready() const { return cairo_status(FCr) == CAIRO_STATUS_SUCCESS; }

  int FWidth, FHeight;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCr = nullptr;
  cairo_matrix_t FMatrix{};
  bool FMatrixSet = false;
  TGlyphState FState;
};

// The box of a run's glyphs' unhinted metrics, as cairo_glyph_extents
// gives it: the glyphs without ink left out, none visible when all are.
struct TRunBox {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Visible = false;
};

// Each glyph's metrics box in the scaled font a context draws with, found
// once per glyph on each thread: cairo finds a run's box glyph by glyph
// under its font's lock, which cost a cut text a tenth of its drawing. A
// few fonts are kept, each held (referenced) so that its address stands
// for no other font while it is kept.
class TGlyphBoxes {
 public:
  static TRunBox Of(cairo_t* cr, const std::vector<cairo_glyph_t>& run) {
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    TRunBox box;
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
      cairo_text_extents_t e;
      cairo_glyph_extents(cr, run.data(), static_cast<int>(run.size()), &e);
      box.X1 = run[0].x + e.x_bearing, box.Y1 = run[0].y + e.y_bearing;
      box.X2 = box.X1 + e.width, box.Y2 = box.Y1 + e.height;
      box.Visible = e.width > 0 && e.height > 0;
      return box;
    }
    TGlyphBoxes& kept = For(font);
    for (const cairo_glyph_t& g : run) {
      const TBox& b = kept.Glyph(g.index);
      if (b.Width == 0 || b.Height == 0) continue;
      const double l = g.x + b.Left, t = g.y + b.Top, r = l + b.Width, bottom = t + b.Height;
      if (!box.Visible) {
        box = TRunBox{l, t, r, bottom, true};
        continue;
      }
      box.X1 = std::min(box.X1, l), box.Y1 = std::min(box.Y1, t);
      box.X2 = std::max(box.X2, r), box.Y2 = std::max(box.Y2, bottom);
    }
    return box;
  }

  explicit TGlyphBoxes(cairo_scaled_font_t* font) : FFont(cairo_scaled_font_reference(font)) {}
  ~TGlyphBoxes() {
    if (FFont) cairo_scaled_font_destroy(FFont);
  }
  TGlyphBoxes(TGlyphBoxes&& o) noexcept : FFont(std::exchange(o.FFont, nullptr)), FBoxes(std::move(o.FBoxes)) {}
  TGlyphBoxes& operator=(TGlyphBoxes&& o) noexcept {
    if (this != &o) {
      if (FFont) cairo_scaled_font_destroy(FFont);
      FFont = std::exchange(o.FFont, nullptr);
      FBoxes = std::move(o.FBoxes);
    }
    return *this;
  }

 private:
  struct TBox {
    double Left = 0, Top = 0, Width = 0, Height = 0;
  };
  static constexpr std::size_t kKept = 8;

  static TGlyphBoxes& For(cairo_scaled_font_t* font) {
    thread_local std::vector<TGlyphBoxes> kept;
    std::size_t i = 0;
    while (i < kept.size() && kept[i].FFont != font) ++i;
    if (i == kept.size()) {
      if (kept.size() == kKept) kept.pop_back();
      kept.emplace(kept.begin(), font);
    } else if (i > 0) {
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    return kept.front();
  }
  const TBox& Glyph(unsigned long index) {
    auto [it, added] = FBoxes.try_emplace(index);
    if (added) {
      cairo_glyph_t g{index, 0, 0};
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(FFont, &g, 1, &e);
      it->second = TBox{e.x_bearing, e.y_bearing, e.width, e.height};
    }
    return it->second;
  }

  cairo_scaled_font_t* FFont = nullptr;
  std::unordered_map<unsigned long, TBox> FBoxes;
};

// Shows `run` on `cr` (set to `state`), clipped to `clip` (device
// rectangles), with the pixels the run shows drawn whole. `clipOn` sets
// `clip` on `cr` before the run is drawn there (null: the context is
// clipped already).
// Where the clip cuts a run's box, cairo trims each glyph's image to the box
// of the glyph's unhinted metrics, and the hinting can move ink a row past
// that box (a breve moved up a row): the same text cut by a band's edge
// would show other pixels than drawn whole. Such a run is drawn whole on a
// copy of the pixels around it, and the copy's pixels inside the clip are
// put back.
void ShowGlyphs(cairo_t* cr, const TGlyphState& state, const std::vector<RECT>& clip,
                const std::vector<cairo_glyph_t>& run, void (*clipOn)(cairo_t*, const std::vector<RECT>&)) {
  const int count = static_cast<int>(run.size());
  const auto showHere = [&] {
    if (clipOn) clipOn(cr, clip);
    cairo_show_glyphs(cr, run.data(), count);
  };
  const TRunBox ink = TGlyphBoxes::Of(cr, run);
  // Two rows more than the metrics' box above and below: room for what the
  // hinting moves (slight hinting moves nothing across).
  constexpr double kMargin = 2;
  const double x1 = ink.X1, y1 = ink.Y1 - kMargin;
  const double x2 = ink.X2, y2 = ink.Y2 + kMargin;
  cairo_surface_t* target = cairo_get_target(cr);
  const bool whole = !ink.Visible || (clip.size() == 1 && x1 >= clip[0].left && y1 >= clip[0].top &&
                                      x2 <= clip[0].right && y2 <= clip[0].bottom);
  if (whole || clip.empty() || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
    showHere();
    return;
  }
  // The box in the surface's pixels (a bottom-up bitmap's context is
  // flipped), whole even where it leaves the surface.
  double cx[4] = {x1, x2, x1, x2}, cy[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &cx[i], &cy[i]);
  const double boxLeft = std::floor(*std::min_element(cx, cx + 4)), boxTop = std::floor(*std::min_element(cy, cy + 4));
  const double boxWidth = std::ceil(*std::max_element(cx, cx + 4)) - boxLeft;
  const double boxHeight = std::ceil(*std::max_element(cy, cy + 4)) - boxTop;
  // A glyph far larger than any surface (a damaged metafile's font size) is
  // drawn as cairo draws it.
  constexpr double kLargestCopy = 4096;
  if (boxWidth > kLargestCopy || boxHeight > kLargestCopy || boxLeft < -kLargestCopy || boxTop < -kLargestCopy) {
    showHere();
    return;
  }
  // The clip's rectangles in the surface's pixels, and the part of the box
  // they reach: only pixels inside the clip are put back, so only that
  // part is copied in and out. The copy spans the whole box all the same:
  // an edge of the copy that cut the box would trim the glyphs as a clip
  // does.
  thread_local std::vector<RECT> shown;
  shown.clear();
  RECT reach{static_cast<LONG>(boxLeft + boxWidth), static_cast<LONG>(boxTop + boxHeight), static_cast<LONG>(boxLeft),
             static_cast<LONG>(boxTop)};
  for (const RECT& r : clip) {
    double rx[2] = {static_cast<double>(r.left), static_cast<double>(r.right)};
    double ry[2] = {static_cast<double>(r.top), static_cast<double>(r.bottom)};
    for (int i = 0; i < 2; ++i) cairo_user_to_device(cr, &rx[i], &ry[i]);
    const RECT s{
        static_cast<LONG>(std::lround(std::min(rx[0], rx[1]))), static_cast<LONG>(std::lround(std::min(ry[0], ry[1]))),
        static_cast<LONG>(std::lround(std::max(rx[0], rx[1]))), static_cast<LONG>(std::lround(std::max(ry[0], ry[1])))};
    shown.push_back(s);
    // Only a rectangle that meets the box widens the part reached.
    const LONG inLeft = std::max(s.left, static_cast<LONG>(boxLeft));
    const LONG inTop = std::max(s.top, static_cast<LONG>(boxTop));
    const LONG inRight = std::min(s.right, static_cast<LONG>(boxLeft + boxWidth));
    const LONG inBottom = std::min(s.bottom, static_cast<LONG>(boxTop + boxHeight));
    if (inLeft >= inRight || inTop >= inBottom) continue;
    reach.left = std::min(reach.left, inLeft);
    reach.top = std::min(reach.top, inTop);
    reach.right = std::max(reach.right, inRight);
    reach.bottom = std::max(reach.bottom, inBottom);
  }
  // No pixel of the box is inside the clip: nothing shows.
  if (reach.left >= reach.right || reach.top >= reach.bottom) return;
  const int left = static_cast<int>(reach.left), top = static_cast<int>(reach.top);
  const int right = static_cast<int>(reach.right), bottom = static_cast<int>(reach.bottom);
  const int copyLeft = static_cast<int>(boxLeft), copyTop = static_cast<int>(boxTop);
  std::unique_ptr<TWholeTextCopy> ownCopy;
  TWholeTextCopy* copy =
      TWholeTextCopy::For(copyLeft, copyTop, static_cast<int>(boxWidth), static_cast<int>(boxHeight), ownCopy);
  if (!copy) {
    showHere();
    return;
  }
  cairo_surface_t* copySurface = copy->Surface();
  cairo_surface_flush(target);
  unsigned char* pixels = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int surfaceWidth = cairo_image_surface_get_width(target),
            surfaceHeight = cairo_image_surface_get_height(target);
  unsigned char* copyPixels = cairo_image_surface_get_data(copySurface);
  const int copyStride = cairo_image_surface_get_stride(copySurface);
  // Copies the pixels of [l, r) x [t, b) (surface pixels) within the part
  // reached one way or the other.
  auto transfer = [&](int l, int t, int r, int b, bool back) {
    l = std::max({l, left, 0}), t = std::max({t, top, 0});
    r = std::min({r, right, surfaceWidth}), b = std::min({b, bottom, surfaceHeight});
    for (int y = t; y < b && l < r; ++y) {
      unsigned char* onSurface = pixels + static_cast<std::ptrdiff_t>(y) * stride + l * 4;
      unsigned char* onCopy = copyPixels + static_cast<std::ptrdiff_t>(y - copyTop) * copyStride + (l - copyLeft) * 4;
      std::memcpy(back ? onSurface : onCopy, back ? onCopy : onSurface, static_cast<std::size_t>(r - l) * 4);
    }
    if (back && l < r && t < b) cairo_surface_mark_dirty_rectangle(target, l, t, r - l, b - t);
  };
  cairo_surface_flush(copySurface);
  transfer(left, top, right, bottom, false);
  cairo_surface_mark_dirty(copySurface);
  // The same drawing state; the copy's device offset moves it by the box's
  // corner.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_t* wholeCr = copy->Context(m, state);
  cairo_show_glyphs(wholeCr, run.data(), count);
  cairo_surface_flush(copySurface);
  for (const RECT& r : shown)
    transfer(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom),
             true);
  TWholeTextCopy::Done(copy);
}

// Draws the glyphs, each face's together.
struct TGlyphPainter {
  TRasterTarget& Target;
  TPendingClip& Clip;
  const TGlyphSpace& Space;
  bool Aliased;  // the font asks for no antialiasing
  bool Between;  // some glyph lies between pixels
  bool Level;    // no escapement
  COLORREF Color;

  // The glyphs of one face; `run` may be emptied.
  void Draw(const TFontMatch& face, std::vector<cairo_glyph_t>& run) {
    const cairo_matrix_t& fm = Space.Matrix;
    const bool synthetic = face.SynthBold || face.SynthItalic;
    if (Aliased && Space.Upright && !synthetic && GlyphScaleDrawable(fm) && Target.Ready() &&
        DrawAliasedGlyphs(Clip.Target(), *face.File, run, Space.X.x, Space.Y.y, Color))
      run.clear();
    if (run.empty() || !GlyphScaleDrawable(fm)) return;
    const TGlyphState want{face.File->CairoFace(face.SynthBold, face.SynthItalic), fm, TextFontOptions(Aliased, Level),
                           Color};
    const std::vector<RECT>& clip = Clip.GlyphRects();
    TGlyphState* last = nullptr;
    cairo_t* cr = TKeptTextContext::For(Target, last);
    std::optional<TCairoTarget> ct;
    TGlyphState fresh;
    if (!cr) {
      ct.emplace(Clip.Target());
      cr = ct->Context();
      last = &fresh;
    }
    if (!cr) return;
    ApplyGlyphState(cr, *last, want);
    // cairo sets shown glyphs at whole pixels, each rounded on its own:
    // glyphs between pixels are filled as outlines at their exact places.
    if (Between) {
      if (!ct) TKeptTextContext::ClipTo(cr, clip);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
      cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
      cairo_fill(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    } else {
      ShowGlyphs(cr, want, ct ? Clip.Target().Clip().Rects() : clip, run, ct ? nullptr : TKeptTextContext::ClipTo);
    }
    if (!ct) TKeptTextContext::Done(cr);
  }

  // Each face's glyphs together, the faces in the order they first come.
  void DrawByFace(const TPlacedGlyphs& placed) {
    auto same = [](const TFontMatch& a, const TFontMatch& b) {
      return a.File == b.File && a.SynthBold == b.SynthBold && a.SynthItalic == b.SynthItalic;
    };
    const std::vector<cairo_glyph_t>& glyphs = placed.Glyphs;
    std::vector<bool> drawn(glyphs.size(), false);
    std::vector<cairo_glyph_t> run;
    for (std::size_t first = 0; first < glyphs.size(); ++first) {
      if (drawn[first]) continue;
      const TFontMatch& face = *placed.Faces[first];
      run.clear();
      for (std::size_t i = first; i < glyphs.size(); ++i) {
        if (drawn[i] || !same(*placed.Faces[i], face)) continue;
        run.push_back(glyphs[i]);
        drawn[i] = true;
      }
      Draw(face, run);
    }
  }
};

void DrawGlyphs(TDeviceContext& dc, TRasterTarget& target, TPendingClip& clip, const TRealizedFont& font,
                const TFontFile& file, const WCHAR* text, UINT count, UINT options, TTextScratch& scratch,
                COLORREF color) {
  TTextPlacement& at = scratch.At;
  TTextGlyphs& chars = scratch.Chars;
  FindGlyphs(font, text, count, (options & ETO_GLYPH_INDEX) != 0, chars);
  TPlacedGlyphs& placed = scratch.Placed;
  placed.Place(chars, at);
  // Advances that fall between this device's pixels come from another
  // device (a picture scaled into its cell): whole pixels there, fitted to
  // another face's hinting. Set one by one they leave uneven gaps inside
  // words at small sizes; the text is set at this face's own advances
  // instead, stretched to the recorded length, as the vector page sets it.
  const bool aliased = font.LogFont().lfQuality == NONANTIALIASED_QUALITY;
  const bool between = !aliased && placed.AnyBetweenPixels();
  if (between && !(options & ETO_PDY) && count > 1 && at.Total != 0) {
    SpreadByOwnAdvances(chars, file, at);
    placed.Place(chars, at);
  }
  const TGlyphSpace space = GlyphSpace(dc, font, at);
  TGlyphPainter painter{target, clip, space, aliased, between, at.Angle == 0, color};
  if (!chars.Linked)
    painter.Draw(font.Match(), placed.Glyphs);
  else
    painter.DrawByFace(placed);
}

// Underline and strike-out: bands along the baseline in the text colour.
void DrawTextLines(TPendingClip& clip, const TRealizedFont& font, const TFontFile& file, const TTextPlacement& at,
                   COLORREF color) {
  auto line = [&](double offsetDown, double thickness) {
    TRasterTarget& target = clip.Target();
    target.FillRegion(at.Strip(at.BaseDown + offsetDown, at.BaseDown + offsetDown + thickness, target.Clip().Box()),
                      TBrushPaint::Solid(color), R2_COPYPEN);
  };
  if (font.LogFont().lfUnderline) {
    const double thick = std::max(1, font.ScaleY(file.UnderlineThickness)) / at.UnitY;
    const double pos = std::max(1, -font.ScaleY(file.UnderlinePosition)) / at.UnitY;
    line(pos, thick);
  }
  if (font.LogFont().lfStrikeOut) {
    const double thick = std::max(1, font.ScaleY(file.StrikeoutSize)) / at.UnitY;
    const double pos = font.ScaleY(file.StrikeoutPosition) / at.UnitY;
    line(-pos, thick);
  }
}

}  // namespace

void DrawText(TDeviceContext& dc, TRasterTarget& target, int x, int y, UINT options, const RECT* rect,
              const WCHAR* text, UINT count, const INT* dx) {
  const TDcState& s = dc.State();
  const TRealizedFont& font = dc.Font();
  TPendingClip clip(target);
  if (rect) FillOptionRect(dc, target, options, *rect, clip);
  if (count == 0 || !text) return;
  const TTextScratchLease scratch;
  TTextPlacement& at = scratch->At;
  PlaceText(dc, font, x, y, options, count, dx, at);
  // The character cells in the background colour for OPAQUE mode.
  if (s.BkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    TRasterTarget& clipped = clip.Target();
    clipped.FillRegion(at.Strip(at.BaseDown - at.AscentL, at.BaseDown + at.DescentL, clipped.Clip().Box()),
                       TBrushPaint::Solid(s.BkColor), R2_COPYPEN);
  }
  const COLORREF color = s.TextColor & 0xFFFFFF;
  const TFontFile* file = font.File();
  if (!file) return;
  DrawGlyphs(dc, target, clip, font, *file, text, count, options, *scratch, color);
  DrawTextLines(clip, font, *file, at, color);
}

}  // namespace tabrix
