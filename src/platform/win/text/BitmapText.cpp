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
#include <numbers>
#include <optional>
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
      // Glyph positions never come from cairo's metrics; but where a clip
      // cuts a text, cairo trims each glyph to its metrics' box, and only
      // hinted metrics hold every row the hinted glyph inks (a breve moved
      // up a row by the hinting kept its row only while the text was
      // whole).
      cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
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
  // The context for `target` clipped to `clip` (device rectangles, none
  // for nothing), or null when the bitmap is not drawn in place. `state` is
  // what the context was last set to.
  static cairo_t* For(TRasterTarget& target, const std::vector<RECT>& clip, TGlyphState*& state) {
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
    if (!k.FClipSet || k.FClip != clip) {
      cairo_reset_clip(k.FCr);
      ClipCairoTo(k.FCr, clip);
      k.FClip = clip;
      k.FClipSet = true;
    }
    state = &k.FState;
    return k.FCr;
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

}  // namespace

void DrawText(TDeviceContext& dc, TRasterTarget& target, int x, int y, UINT options, const RECT* rect,
              const WCHAR* text, UINT count, const INT* dx) {
  const TDcState& s = dc.State();
  const TRealizedFont& font = dc.Font();
  const TEXTMETRICW& tm = font.Metrics();
  // The ETO_CLIPPED rectangle, met with the target's clip (a new region)
  // only when something is drawn that needs it: glyphs on a kept context
  // meet it with a rectangular clip without one.
  std::optional<RECT> pendingClip;
  auto clipped = [&]() -> TRasterTarget& {
    if (pendingClip) target.IntersectClip(*pendingClip);
    pendingClip.reset();
    return target;
  };

  // ETO_OPAQUE fills the rectangle with the background colour, text or not.
  if (rect) {
    double l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    dc.LogicalToDevice(l, t);
    dc.LogicalToDevice(r, b);
    const RECT device = NormalizedRect(RECT{RoundToInt32(l), RoundToInt32(t), RoundToInt32(r), RoundToInt32(b)});
    if (options & ETO_OPAQUE) target.FillRect(device, TBrushPaint::Solid(s.BkColor), R2_COPYPEN);
    if (options & ETO_CLIPPED) pendingClip = device;
  }
  if (count == 0 || !text) return;

  // The linear map from logical offsets to device offsets. GM_COMPATIBLE keeps
  // text upright whatever the axes' directions; GM_ADVANCED transforms it.
  double m11, m12, m21, m22;
  if (s.GraphicsMode == GM_ADVANCED) {
    const XFORM d = dc.DeviceTransform();
    m11 = d.eM11, m12 = d.eM12, m21 = d.eM21, m22 = d.eM22;
  } else {
    m11 = dc.LogicalToDeviceLengthX(1.0), m12 = 0, m21 = 0, m22 = dc.LogicalToDeviceLengthY(1.0);
  }
  auto map = [&](TVec v) { return TVec{v.x * m11 + v.y * m21, v.x * m12 + v.y * m22}; };
  const double unitY = dc.LogicalToDeviceLengthY(1.0) > 0 ? dc.LogicalToDeviceLengthY(1.0) : 1.0;

  const double angle = font.EscapementDegrees() * std::numbers::pi / 180.0;
  const TVec dirL{std::cos(angle), -std::sin(angle)};
  const TVec downL{std::sin(angle), std::cos(angle)};
  const bool pdy = (options & ETO_PDY) != 0;

  std::vector<double> along(count + 1, 0.0), across(count + 1, 0.0);
  for (UINT i = 0; i < count; ++i) {
    along[i + 1] = along[i] + dx[pdy ? 2 * i : i];
    across[i + 1] = across[i] - (pdy ? dx[2 * i + 1] : 0);
  }
  const double total = along[count];
  double startAlong = 0;
  const UINT h = s.TextAlign & TA_CENTER;
  if (h == TA_RIGHT) {
    startAlong = -total;
  } else if (h == TA_CENTER) {
    startAlong = -total / 2;
  }
  const double ascentL = tm.tmAscent / unitY, descentL = tm.tmDescent / unitY;
  double baseDown = 0;
  const UINT v = s.TextAlign & TA_BASELINE;
  if (v == TA_TOP) {
    baseDown = ascentL;
  } else if (v == TA_BOTTOM) {
    baseDown = -descentL;
  }
  double rx = x, ry = y;
  dc.LogicalToDevice(rx, ry);
  auto at = [&](double a, double d) {
    const TVec off = map(TVec{dirL.x * a + downL.x * d, dirL.y * a + downL.y * d});
    return TVec{rx + off.x, ry + off.y};
  };

  // The character cells in the background colour for OPAQUE mode.
  if (s.BkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    const TVec origin = at(startAlong, baseDown - ascentL);
    const TVec end = at(startAlong + total, baseDown - ascentL);
    const TVec below = at(startAlong, baseDown + descentL);
    clipped();
    target.FillRegion(Band(origin, TVec{end.x - origin.x, end.y - origin.y},
                           TVec{below.x - origin.x, below.y - origin.y}, target.Clip().Box()),
                      TBrushPaint::Solid(s.BkColor), R2_COPYPEN);
  }

  const COLORREF color = s.TextColor & 0xFFFFFF;
  const TFontFile* file = font.File();
  if (file) {
    const bool glyphIndexes = (options & ETO_GLYPH_INDEX) != 0;
    auto lowSurrogate = [&](UINT i) {
      return !glyphIndexes && i > 0 && text[i] >= 0xDC00 && text[i] < 0xE000 && text[i - 1] >= 0xD800 &&
             text[i - 1] < 0xDC00;
    };
    std::vector<unsigned> glyphIds = TextGlyphs(font, text, count, glyphIndexes);
    // The face of each glyph: the font's own, or for a character it lacks
    // the face that stands in for it.
    std::vector<const TFontMatch*> faces(count, &font.Match());
    bool linked = false;
    for (UINT i = 0; i < count && !glyphIndexes; ++i) {
      if (glyphIds[i] != 0 || lowSurrogate(i)) continue;
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      if (const TFallbackGlyph* other = font.Fallback(c)) {
        glyphIds[i] = other->Glyph;
        faces[i] = &other->Match;
        linked = true;
      }
    }
    std::vector<cairo_glyph_t> glyphs;
    std::vector<const TFontMatch*> glyphFaces;
    glyphs.reserve(count);
    auto place = [&] {
      glyphs.clear();
      glyphFaces.clear();
      for (UINT i = 0; i < count; ++i) {
        if (lowSurrogate(i)) continue;
        const TVec p = at(startAlong + along[i], baseDown + across[i]);
        glyphs.push_back(cairo_glyph_t{glyphIds[i], p.x, p.y});
        glyphFaces.push_back(faces[i]);
      }
    };
    place();
    // Advances that fall between this device's pixels come from another
    // device (a picture scaled into its cell): whole pixels there, fitted to
    // another face's hinting. Set one by one they leave uneven gaps inside
    // words at small sizes; the text is set at this face's own advances
    // instead, stretched to the recorded length, as the vector page sets it.
    const bool aliased = font.LogFont().lfQuality == NONANTIALIASED_QUALITY;
    const bool between = !aliased && std::any_of(glyphs.begin(), glyphs.end(), [](const cairo_glyph_t& g) {
      return std::fabs(g.x - std::nearbyint(g.x)) > kWholePixel || std::fabs(g.y - std::nearbyint(g.y)) > kWholePixel;
    });
    if (between && !pdy && count > 1 && total != 0) {
      std::vector<double> own(count + 1, 0.0);
      for (UINT i = 0; i < count && file->SizedFace(); ++i) {
        FT_Fixed advance = 0;
        const TFontFile& from = *faces[i]->File;
        FT_Face face = from.SizedFace();
        if (!lowSurrogate(i) && (!face || FT_Get_Advance(face, glyphIds[i], FT_LOAD_NO_SCALE, &advance) != 0))
          advance = 0;
        // A standing-in face's units, in the font's own.
        const double units = &from == file ? static_cast<double>(advance)
                                           : static_cast<double>(advance) * file->UnitsPerEm / from.UnitsPerEm;
        own[i + 1] = own[i] + units;
      }
      if (own[count] > 0)
        for (UINT i = 1; i < count; ++i) along[i] = total * own[i] / own[count];
      place();
    }
    // Glyph space: the em scaled to the realised pixel sizes, turned by the
    // escapement, then mapped like the logical offsets. Without a width of
    // its own the em is as wide as it is high in logical units, so that a
    // mapping stretched more along one axis (a page drawn at other scales
    // across and down) sizes the glyphs as it sizes the advances they are
    // set at.
    const double unitX = dc.LogicalToDeviceLengthX(1.0) > 0 ? dc.LogicalToDeviceLengthX(1.0) : 1.0;
    const double ey = font.Ppem() / unitY;
    const double ex = font.LogFont().lfWidth != 0 ? font.PpemX() / unitX : ey;
    const TVec gx = map(TVec{dirL.x * ex, dirL.y * ex});
    const TVec gy = map(TVec{downL.x * ey, downL.y * ey});
    cairo_matrix_t fm;
    cairo_matrix_init(&fm, gx.x, gx.y, gy.x, gy.y, 0, 0);
    const bool upright = gx.y == 0 && gy.x == 0 && gx.x > 0 && gy.y > 0;
    // The glyphs of one face.
    auto draw = [&](const TFontMatch& face, std::vector<cairo_glyph_t>& run) {
      const bool synthetic = face.SynthBold || face.SynthItalic;
      if (aliased && upright && !synthetic && GlyphScaleDrawable(fm) && target.Ready() &&
          DrawAliasedGlyphs(clipped(), *face.File, run, gx.x, gy.y, color))
        run.clear();
      if (run.empty() || !GlyphScaleDrawable(fm)) return;
      const TGlyphState want{face.File->CairoFace(face.SynthBold, face.SynthItalic), fm,
                             TextFontOptions(aliased, angle == 0), color};
      // A rectangle clip met with the ETO_CLIPPED rectangle here makes no
      // region.
      const std::vector<RECT>& targetClip = target.Clip().Rects();
      thread_local std::vector<RECT> clip;
      if (pendingClip && targetClip.size() == 1) {
        const RECT &p = targetClip.front(), &q = *pendingClip;
        const RECT both{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                        std::min(p.bottom, q.bottom)};
        clip.clear();
        if (!IsRectEmptyStrict(both)) clip.push_back(both);
      } else {
        clip = clipped().Clip().Rects();
      }
      TGlyphState* last = nullptr;
      cairo_t* cr = TKeptTextContext::For(target, clip, last);
      std::optional<TCairoTarget> ct;
      TGlyphState fresh;
      if (!cr) {
        ct.emplace(clipped());
        cr = ct->Context();
        last = &fresh;
      }
      if (!cr) return;
      ApplyGlyphState(cr, *last, want);
      // cairo sets shown glyphs at whole pixels, each rounded on its own:
      // glyphs between pixels are filled as outlines at their exact places.
      if (between) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
        cairo_fill(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      } else {
        cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
      }
      if (!ct) TKeptTextContext::Done(cr);
    };
    if (!linked) {
      draw(font.Match(), glyphs);
    } else {
      // Each face's glyphs together, the faces in the order they first come.
      auto same = [](const TFontMatch& a, const TFontMatch& b) {
        return a.File == b.File && a.SynthBold == b.SynthBold && a.SynthItalic == b.SynthItalic;
      };
      std::vector<bool> drawn(glyphs.size(), false);
      std::vector<cairo_glyph_t> run;
      for (std::size_t first = 0; first < glyphs.size(); ++first) {
        if (drawn[first]) continue;
        const TFontMatch& face = *glyphFaces[first];
        run.clear();
        for (std::size_t i = first; i < glyphs.size(); ++i) {
          if (drawn[i] || !same(*glyphFaces[i], face)) continue;
          run.push_back(glyphs[i]);
          drawn[i] = true;
        }
        draw(face, run);
      }
    }
  }

  // Underline and strike-out: bands along the baseline in the text colour.
  auto line = [&](double offsetDown, double thickness) {
    const TVec a = at(startAlong, baseDown + offsetDown);
    const TVec b = at(startAlong + total, baseDown + offsetDown);
    const TVec c = at(startAlong, baseDown + offsetDown + thickness);
    clipped();
    target.FillRegion(Band(a, TVec{b.x - a.x, b.y - a.y}, TVec{c.x - a.x, c.y - a.y}, target.Clip().Box()),
                      TBrushPaint::Solid(color), R2_COPYPEN);
  };
  if (file && (font.LogFont().lfUnderline || font.LogFont().lfStrikeOut)) {
    if (font.LogFont().lfUnderline) {
      const double thick = std::max(1, font.ScaleY(file->UnderlineThickness)) / unitY;
      const double pos = std::max(1, -font.ScaleY(file->UnderlinePosition)) / unitY;
      line(pos, thick);
    }
    if (font.LogFont().lfStrikeOut) {
      const double thick = std::max(1, font.ScaleY(file->StrikeoutSize)) / unitY;
      const double pos = font.ScaleY(file->StrikeoutPosition) / unitY;
      line(-pos, thick);
    }
  }
}

}  // namespace tabrix
