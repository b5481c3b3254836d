/*
 * Implements TFont, TPen and TBrush. A font builds a LOGFONTW from its fields and lazily creates
 * its own HFONT, deleting it on every change that affects the handle. Pens and brushes hold a
 * reference to an entry in process-wide caches keyed by their description, hashed by the structs
 * here. They take a new reference on each description change and release the old one on change or
 * destruction. The GDI object itself is made through MakePen or MakeBrush only when Handle is
 * first requested. Clear brushes and pattern brushes bypass the cache.
 */
#include "platform/vcl/graphics/GraphicsObjects.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/GraphicsResources.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TFont

TFont::TFont() = default;

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
}

// Used for every change that affects the handle: the handle is deleted and rebuilt by the next
// Handle() call, then OnChange fires.
void TFont::Modified() {
  FreeHandle();
  Changed();
}

void TFont::Assign(const TPersistent* source) {
  const auto* font = dynamic_cast<const TFont*>(source);
  if (!font) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (font == this) return;
  FName = font->FName;
  FHeight = font->FHeight;
  // A font keeps its own resolution: at another one the same points give
  // another height.
  if (FPixelsPerInch != font->FPixelsPerInch) FHeight = NegMulDiv(font->Size(), FPixelsPerInch, 72);
  FStyle = font->FStyle;
  FColor = font->FColor;
  FCharset = font->FCharset;
  FPitch = font->FPitch;
  FOrientation = font->FOrientation;
  FQuality = font->FQuality;
  Modified();
}

void TFont::SetName(const UnicodeString& name) {
  if (name.empty() || name == FName) return;
  FName = name;
  Modified();
}

// For example, the default height -11 at 96 ppi gives -MulDiv(-11, 72, 96) = 8 points.
int TFont::Size() const { return NegMulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(NegMulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetHeight(int pixels) {
  if (pixels == FHeight) return;
  FHeight = pixels;
  Modified();
}

// Changes neither the handle nor OnChange; only later Size and SetSize conversions see the new
// value.
void TFont::SetPixelsPerInch(int value) {
  // Keeps the height in pixels, as the platform's font does.
  if (value > 0) FPixelsPerInch = value;
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Modified();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  // The colour is no part of the handle.
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Modified();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  Modified();
}

void TFont::SetOrientation(int tenths) {
  if (tenths == FOrientation) return;
  FOrientation = tenths;
  Modified();
}

void TFont::SetQuality(TFontQuality quality) {
  if (quality == FQuality) return;
  FQuality = quality;
  Modified();
}

LOGFONTW TFont::LogFont() const {
  LOGFONTW lf;
  lf.lfHeight = FHeight;
  lf.lfWidth = 0;
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  // Only two weights are produced, so an intermediate weight read by SetHandle comes back as
  // normal or bold.
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // The other qualities pass as their number, which matches the Win32 LOGFONT quality constants 0
  // to 5.
  lf.lfQuality = FQuality == fqClearTypeNatural ? 6 : static_cast<BYTE>(FQuality);
  lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // The face name "Default" stands for kDefaultFontName.
  const UnicodeString& face = FName == u"Default" ? UnicodeString(kDefaultFontName) : FName;
  // Leaves room for the terminator, so a 40-character face keeps its first 31 characters.
  const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, lf.lfFaceName);
  lf.lfFaceName[n] = 0;
  return lf;
}

HFONT TFont::Handle() {
  if (!FHandle) {
    const LOGFONTW lf = LogFont();
    FHandle = CreateFontIndirectW(&lf);
  }
  return FHandle;
}

void TFont::SetHandle(HFONT font) {
  LOGFONTW lf;
  // Rejects null, non-font objects and handles whose LOGFONTW can't be read; taking back the
  // handle already held changes nothing and fires no OnChange.
  if (!font || GetObjectType(font) != OBJ_FONT || GetObjectW(font, sizeof lf, &lf) == 0) return;
  if (font == FHandle) return;
  FreeHandle();
  UnicodeString name;
  // Reads up to LF_FACESIZE characters, stopping at the terminator; an empty face keeps the
  // current name.
  for (std::size_t i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name += lf.lfFaceName[i];
  if (!name.empty()) FName = name;
  FHeight = lf.lfHeight;
  FStyle = {};
  // FW_BOLD is 700, so a weight of 600 does not count as bold.
  if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
  if (lf.lfItalic == 1) FStyle.Include(fsItalic);
  if (lf.lfUnderline == 1) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut == 1) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  // Only the low four bits carry the pitch; the family bits are dropped.
  const int pitch = lf.lfPitchAndFamily & 0x0F;
  FPitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  FOrientation = lf.lfOrientation;
  FQuality = lf.lfQuality <= fqClearTypeNatural ? static_cast<TFontQuality>(lf.lfQuality) : fqDefault;
  // Modified is not called because the adopted handle already matches the new fields; only
  // OnChange fires.
  FHandle = font;
  Changed();
}

// ---------------------------------------------------------------------------
// Shared pen and brush handles

namespace {

struct TPenDataHash {
  std::size_t operator()(const TPenData& d) const noexcept {
    // The fields are shifted to different bit positions before XOR to spread the hash; equality
    // alone decides whether two pens share a handle.
    return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.Color)) << 32) ^
                                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.Width)) << 4) ^
                                      static_cast<std::uint64_t>(d.Style));
  }
};

struct TBrushDataHash {
  std::size_t operator()(const TBrushData& d) const noexcept {
    return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.Color)) << 8) ^
                                      static_cast<std::uint64_t>(d.Style));
  }
};

using TPenCache = TResourceCache<TPenData, TPenDataHash>;
using TBrushCache = TResourceCache<TBrushData, TBrushDataHash>;

// Set once the caches are destroyed at exit: an object that outlives them
// (none should) then lets its reference go unanswered instead of touching a
// destroyed table.
bool gCachesGone = false;

struct TCaches {
  TPenCache Pens;
  TBrushCache Brushes;
  ~TCaches() { gCachesGone = true; }
};

TCaches& Caches() {
  static TCaches caches;
  return caches;
}

HGDIOBJ MakePen(const TPenData& d) {
  LOGPEN lp;
  lp.lopnStyle = static_cast<UINT>(d.Style);
  lp.lopnWidth.x = d.Width;
  lp.lopnColor = ColorToRGB(d.Color);
  return CreatePenIndirect(&lp);
}

// The hatch index is the style minus bsHorizontal, so bsHorizontal through bsDiagCross give 0
// through 5, which is the order of HS_HORIZONTAL through HS_DIAGCROSS.
HGDIOBJ MakeBrush(const TBrushData& d) {
  LOGBRUSH lb;
  lb.lbColor = ColorToRGB(d.Color);
  if (d.Style == bsSolid) {
    lb.lbStyle = BS_SOLID;
  } else {
    lb.lbStyle = BS_HATCHED;
    lb.lbHatch = static_cast<ULONG_PTR>(d.Style - bsHorizontal);
  }
  return CreateBrushIndirect(&lb);
}

}  // namespace

std::size_t SharedPenCount() { return Caches().Pens.Count(); }
std::size_t SharedBrushCount() { return Caches().Brushes.Count(); }

// ---------------------------------------------------------------------------
// TPen

int PenModeToRop2(TPenMode mode) {
  // Indexed by the TPenMode order, so pmXor (14) gives R2_XORPEN.
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  const int i = static_cast<int>(mode);
  // A mode outside the table falls back to R2_COPYPEN.
  return i >= 0 && i < static_cast<int>(std::size(kRop2)) ? kRop2[i] : R2_COPYPEN;
}

// Acquires a resource for the default description at once.
TPen::TPen() { Modified(); }

TPen::~TPen() {
  if (!gCachesGone) Caches().Pens.Release(FResource);
}

void TPen::Modified() {
  TPenCache& cache = Caches().Pens;
  // The new reference first: a description shared with the old one keeps
  // its handle.
  auto* next = cache.Acquire(FData);
  cache.Release(FResource);
  FResource = next;
  // Clears only the cached handle without deleting it; the next Handle() asks the cache for the
  // new resource's handle.
  FHandle = nullptr;
}

void TPen::Assign(const TPersistent* source) {
  const auto* pen = dynamic_cast<const TPen*>(source);
  if (!pen) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (pen == this) return;
  FData = pen->FData;
  FMode = pen->FMode;
  // Unlike a font's, a pen's Modified does not notify, so each setter calls Changed itself.
  Modified();
  Changed();
}

void TPen::SetColor(TColor color) {
  if (color == FData.Color) return;
  FData.Color = color;
  Modified();
  Changed();
}

void TPen::SetWidth(int width) {
  if (width < 0 || width == FData.Width) return;
  FData.Width = width;
  Modified();
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == FData.Style) return;
  FData.Style = style;
  Modified();
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  Changed();
}

HPEN TPen::Handle() {
  // The cache calls MakePen only the first time a resource's handle is requested; later pens with
  // an equal description receive that same handle.
  if (!FHandle) FHandle = HPEN(Caches().Pens.Handle(FResource, MakePen));
  return FHandle;
}

// ---------------------------------------------------------------------------
// TBrush

TBrush::TBrush() { Modified(); }

TBrush::~TBrush() {
  FreeHandle();
  if (!gCachesGone) Caches().Brushes.Release(FResource);
}

void TBrush::FreeHandle() {
  // Deletes only handles this brush created (pattern or fallback); shared and stock handles are
  // left alone.
  if (FOwnsHandle && FHandle) DeleteObject(FHandle);
  FOwnsHandle = false;
  FHandle = nullptr;
}

void TBrush::Modified() {
  FreeHandle();
  TBrushCache& cache = Caches().Brushes;
  // A clear brush draws nothing whatever its colour, and a pattern is only
  // as equal as its bitmap's pixels: neither is shared.
  TBrushCache::TResource* next = nullptr;
  if (!FBitmap && FData.Style != bsClear) next = cache.Acquire(FData);
  cache.Release(FResource);
  FResource = next;
}

void TBrush::Assign(const TPersistent* source) {
  const auto* brush = dynamic_cast<const TBrush*>(source);
  if (!brush) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (brush == this) return;
  FData = brush->FData;
  // Copies the pointer, not the bitmap, so both brushes then depend on the same bitmap.
  FBitmap = brush->FBitmap;
  Modified();
  Changed();
}

void TBrush::SetColor(TColor color) {
  // A clear brush set to its current colour still becomes solid and notifies.
  if (color == FData.Color && FData.Style != bsClear) return;
  FData.Color = color;
  if (FData.Style == bsClear) FData.Style = bsSolid;
  Modified();
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  // With a bitmap set, repeating the current style still drops the bitmap.
  if (style == FData.Style && !FBitmap) return;
  FData.Style = style;
  // Choosing a style drops a pattern bitmap.
  FBitmap = nullptr;
  Modified();
  Changed();
}

void TBrush::SetBitmap(TBitmap* bitmap) {
  if (bitmap == FBitmap) return;
  FBitmap = bitmap;
  Modified();
  Changed();
}

HBRUSH TBrush::Handle() {
  if (FHandle) return FHandle;
  if (FBitmap && !FBitmap->Empty()) {
    FHandle = CreatePatternBrush(FBitmap->Handle());
    FOwnsHandle = static_cast<bool>(FHandle);
  } else if (FResource) {
    FHandle = HBRUSH(Caches().Brushes.Handle(FResource, MakeBrush));
  } else if (FData.Style == bsClear) {
    // The stock hollow brush is not owned, so FreeHandle never deletes it.
    FHandle = HBRUSH(GetStockObject(HOLLOW_BRUSH));
  } else {
    // A pattern brush whose bitmap is empty falls back on its description.
    FHandle = HBRUSH(MakeBrush(FData));
    FOwnsHandle = static_cast<bool>(FHandle);
  }
  return FHandle;
}

}  // namespace tabrix
