/*
 * Font, pen and brush objects that each build a GDI handle from their properties on first request
 * and keep it until a property held in the handle changes. Setters ignore an unchanged value; a
 * change goes through Modified, which deletes the cached handle and then calls Changed to fire
 * OnChange. Properties the handle does not hold (font colour, pen mode) call Changed alone, so the
 * handle survives them. A handle taken from Handle() is deleted by the next such change, so it
 * must not be kept across one. Assign copies an object of the same class and passes any other
 * source to the base class.
 */
#include "platform/vcl/GraphicsObjects.h"

#include <algorithm>

#include "platform/vcl/Bitmap.h"
#include "platform/win/Gdi.h"
#include "platform/win/MulDiv.h"

namespace tabrix {


// Only fires the event; dropping the cached handle is Modified's part.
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
  // Assigning a font to itself returns early, so the handle is not freed for nothing.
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
  // An empty name is ignored, so the font never loses its face name.
  if (name.empty() || name == FName) return;
  FName = name;
  Modified();
}

// The size in points is not stored: it is derived from the pixel height and the resolution each
// time.
int TFont::Size() const { return NegMulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(NegMulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetHeight(int pixels) {
  if (pixels == FHeight) return;
  FHeight = pixels;
  Modified();
}

// Only the resolution changes, so Size() changes while Height stays put; a value of zero or less
// is ignored, which also keeps Size's divisor non-zero.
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

// Width 0 leaves the width to GDI; escapement and orientation both take FOrientation, in tenths of
// a degree.
LOGFONTW TFont::LogFont() const {
  LOGFONTW lf;
  lf.lfHeight = FHeight;
  lf.lfWidth = 0;
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // fqClearTypeNatural is written as quality 6; every other quality is written as its own ordinal.
  lf.lfQuality = FQuality == fqClearTypeNatural ? 6 : static_cast<BYTE>(FQuality);
  lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // The name "Default" stands for kDefaultFontName.
  const UnicodeString& face = FName == u"Default" ? UnicodeString(kDefaultFontName) : FName;
  // The face is cut to LF_FACESIZE - 1 characters so that the terminator written after it still
  // fits.
  const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, lf.lfFaceName);
  lf.lfFaceName[n] = 0;
  return lf;
}

// If CreateFontIndirectW fails, FHandle stays null and the next call tries again.
HFONT TFont::Handle() {
  if (!FHandle) {
    const LOGFONTW lf = LogFont();
    FHandle = CreateFontIndirectW(&lf);
  }
  return FHandle;
}

// A handle that is null, not a font, or whose LOGFONTW cannot be read is ignored. An accepted
// handle becomes this font's own: its properties are read back from it, and it is deleted on the
// next change or on destruction.
void TFont::SetHandle(HFONT font) {
  LOGFONTW lf;
  if (!font || GetObjectType(font) != OBJ_FONT || GetObjectW(font, sizeof lf, &lf) == 0) return;
  if (font == FHandle) return;
  FreeHandle();
  UnicodeString name;
  for (std::size_t i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name += lf.lfFaceName[i];
  // A handle with an empty face name keeps the current name.
  if (!name.empty()) FName = name;
  FHeight = lf.lfHeight;
  FStyle = {};
  // Weights of FW_BOLD and above count as bold; the other flags count only when exactly 1.
  if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
  if (lf.lfItalic == 1) FStyle.Include(fsItalic);
  if (lf.lfUnderline == 1) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut == 1) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  // Only the low four bits hold the pitch; the family bits are dropped.
  const int pitch = lf.lfPitchAndFamily & 0x0F;
  FPitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  FOrientation = lf.lfOrientation;
  // A quality beyond fqClearTypeNatural falls back to fqDefault.
  FQuality = lf.lfQuality <= fqClearTypeNatural ? static_cast<TFontQuality>(lf.lfQuality) : fqDefault;
  FHandle = font;
  // Changed, not Modified, because the handle just taken must stay.
  Changed();
}

// ---------------------------------------------------------------------------
// TPen

int PenModeToRop2(TPenMode mode) {
  // Indexed by the pen mode's ordinal, in the enum's order.
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,         R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
  const int i = static_cast<int>(mode);
  // A mode outside the table draws as R2_COPYPEN.
  return i >= 0 && i < static_cast<int>(std::size(kRop2)) ? kRop2[i] : R2_COPYPEN;
}

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
}

void TPen::Modified() {
  FreeHandle();
  Changed();
}

void TPen::Assign(const TPersistent* source) {
  const auto* pen = dynamic_cast<const TPen*>(source);
  if (!pen) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (pen == this) return;
  FColor = pen->FColor;
  FWidth = pen->FWidth;
  FStyle = pen->FStyle;
  FMode = pen->FMode;
  Modified();
}

void TPen::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Modified();
}

void TPen::SetWidth(int width) {
  // A negative width is ignored.
  if (width < 0 || width == FWidth) return;
  FWidth = width;
  Modified();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == FStyle) return;
  FStyle = style;
  Modified();
}

// The mode is not part of the pen handle, so the handle is kept.
void TPen::SetMode(TPenMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  Changed();
}

HPEN TPen::Handle() {
  if (!FHandle) {
    LOGPEN lp;
    lp.lopnStyle = static_cast<UINT>(FStyle);
    lp.lopnWidth.x = FWidth;
    lp.lopnColor = ColorToRGB(FColor);
    FHandle = CreatePenIndirect(&lp);
  }
  return FHandle;
}

// ---------------------------------------------------------------------------
// TBrush

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
}

void TBrush::Modified() {
  FreeHandle();
  Changed();
}

void TBrush::Assign(const TPersistent* source) {
  const auto* brush = dynamic_cast<const TBrush*>(source);
  if (!brush) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (brush == this) return;
  FColor = brush->FColor;
  FStyle = brush->FStyle;
  FBitmap = brush->FBitmap;
  Modified();
}

void TBrush::SetColor(TColor color) {
  // Setting a colour on a clear brush makes it solid, even when the colour is unchanged.
  if (color == FColor && FStyle != bsClear) return;
  FColor = color;
  if (FStyle == bsClear) FStyle = bsSolid;
  Modified();
}

void TBrush::SetStyle(TBrushStyle style) {
  // Passing the current style still goes on while a bitmap is set, so that it drops the bitmap.
  if (style == FStyle && !FBitmap) return;
  FStyle = style;
  // Choosing a style drops a pattern bitmap.
  FBitmap = nullptr;
  Modified();
}

void TBrush::SetBitmap(TBitmap* bitmap) {
  if (bitmap == FBitmap) return;
  FBitmap = bitmap;
  Modified();
}

HBRUSH TBrush::Handle() {
  if (!FHandle) {
    // A pattern bitmap that is set and not empty wins over style and colour.
    if (FBitmap && !FBitmap->Empty()) {
      FHandle = CreatePatternBrush(FBitmap->Handle());
    } else {
      LOGBRUSH lb;
      lb.lbColor = ColorToRGB(FColor);
      switch (FStyle) {
        case bsSolid: lb.lbStyle = BS_SOLID; break;
        case bsClear: lb.lbStyle = BS_HOLLOW; break;
        default:
          lb.lbStyle = BS_HATCHED;
          // The hatch number is the style's distance from bsHorizontal, so the hatch styles map to
          // GDI hatch numbers from 0 in their enum order.
          lb.lbHatch = static_cast<ULONG_PTR>(FStyle - bsHorizontal);
          break;
      }
      FHandle = CreateBrushIndirect(&lb);
    }
  }
  return FHandle;
}

}  // namespace tabrix
