/*
 * Plays decoded EMF records onto a GDI device context. The constructor works out how the header's
 * frame, given in 0.01 mm, maps onto the caller's rectangle. Begin then saves the target DC and
 * resets it to a new DC's state. Play sends each record's data variant through std::visit to the
 * matching On overload. The player keeps the metafile's map mode, extents, origins and world
 * transform in FMap, and ApplyTransform composes them with the frame mapping and the target's
 * device transform before writing them onto the DC. Objects the records create live in FObjects at
 * the record's handle index and are owned by the player. The destructor runs End, which restores
 * the saved DC level and deletes those objects, so a player's lifetime brackets one playback.
 */
#include "platform/win/metafile/EmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/ByteCursor.h"
#include "platform/base/Numeric.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// An arc of ANGLEARC is drawn as line segments, at most this many.
constexpr int kAngleArcSegments = 360;
// With kScreenDpi this gives the fallback of 2540 / 96, about 26.46 hundredths of a millimetre per
// metafile device pixel.
constexpr double kHimetricPerInch = 2540.0;
constexpr double kScreenDpi = 96.0;
// The page mapping the player sets on its target: window extent, and the
// largest viewport extent or origin it will express that way.
constexpr int kPageScaleDenominator = 1 << 16;
// Viewport extents are compared after scaling by kPageScaleDenominator, so this bounds both them
// and the origins. Past it, ApplyTransform falls back to a world transform.
constexpr double kMaxPageExtent = 1 << 28;

// Row-vector convention: a point goes through `a` first, then `b`. The products are taken in
// double and narrowed once. Example: `a` scales x by 2 and `b` moves by eDx 10, so r has eM11 2
// and eDx 10, and x = 3 maps to 16.
XFORM Compose(const XFORM& a, const XFORM& b) {  // a, then b
  XFORM r;
  r.eM11 = static_cast<FLOAT>(double{a.eM11} * b.eM11 + double{a.eM12} * b.eM21);
  r.eM12 = static_cast<FLOAT>(double{a.eM11} * b.eM12 + double{a.eM12} * b.eM22);
  r.eM21 = static_cast<FLOAT>(double{a.eM21} * b.eM11 + double{a.eM22} * b.eM21);
  r.eM22 = static_cast<FLOAT>(double{a.eM21} * b.eM12 + double{a.eM22} * b.eM22);
  r.eDx = static_cast<FLOAT>(double{a.eDx} * b.eM11 + double{a.eDy} * b.eM21 + b.eDx);
  r.eDy = static_cast<FLOAT>(double{a.eDx} * b.eM12 + double{a.eDy} * b.eM22 + b.eDy);
  return r;
}

XFORM ToXForm(const TEmfXForm& x) { return XFORM{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }

// Transforms with NaN or infinity are rejected here before they can reach the DC or replace the
// last good mapping.
bool Finite(const XFORM& x) {
  return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) && std::isfinite(x.eM22) &&
         std::isfinite(x.eDx) && std::isfinite(x.eDy);
}

RECT ToRect(const TEmfRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

std::vector<POINT> ToPoints(const std::vector<TEmfPoint>& pts) {
  std::vector<POINT> out(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) out[i] = POINT{pts[i].x, pts[i].y};
  return out;
}

// Metafile units per millimetre of the fixed map modes; 0 for the others.
double UnitsPerMm(int mode) {
  // For example, MM_LOENGLISH counts 0.01 inch, so 100 units span 25.4 mm, about 3.937 units per
  // millimetre.
  switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    default: return 0.0;
  }
}

// A DIB of a record, checked and copied into a well-formed header the GDI
// functions accept: a BITMAPINFOHEADER (larger headers are cut down to it,
// their masks kept), its colour table or masks, and bits that hold every
// row the header announces. Compressed bitmaps are not drawn.
struct TPlayableDib {
  std::vector<DWORD> info;  // DWORD storage keeps BITMAPINFO aligned
  // Points into the record's own bytes and is not copied, so it stays usable only while the record
  // data lives.
  const BYTE* bits = nullptr;
  std::size_t bitsSize = 0;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  const BITMAPINFOHEADER& Header() const { return Info()->bmiHeader; }
};

// On success, `out` holds a 40-byte header followed by a colour table or masks that is zero-filled
// where the record's table is short. Entries are 2 bytes for DIB_PAL_COLORS and 4 otherwise, and
// always 4 with BI_BITFIELDS. On any failed check the function answers false and `out` is left
// unchanged.
bool MakePlayableDib(const TEmfDib& dib, UINT usage, TPlayableDib& out) {
  if (!dib.Present() || dib.bmiSize < sizeof(BITMAPINFOHEADER) || !dib.bits) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.bmi, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > dib.bmiSize) return false;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
  // A negative height means a top-down DIB. The LONG minimum is refused because std::abs of it
  // would overflow.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min()) return false;
  std::size_t pixels;
  // The width times height product is checked for overflow first, then against kMaxBitmapPixels.
  if (!CheckedMul(static_cast<std::size_t>(h.biWidth), static_cast<std::size_t>(std::abs(h.biHeight)), pixels) ||
      pixels > kMaxBitmapPixels)
    return false;
  std::size_t image = DibImageSize(h);
  // Every later copy of `image` bytes from `bits` relies on this check that the record holds that
  // many.
  if (image == 0 || image > dib.bitsSize) return false;
  const std::size_t originalSize = h.biSize;
  // GDI then reads the colour table straight after a plain BITMAPINFOHEADER, whatever header size
  // the record used.
  h.biSize = sizeof(BITMAPINFOHEADER);
  std::size_t colors = DibColorCount(h);
  if (colors > 256 && h.biCompression != BI_BITFIELDS) return false;
  std::size_t entry = (usage == DIB_PAL_COLORS && h.biCompression != BI_BITFIELDS) ? 2 : 4;
  std::size_t tableBytes = colors * entry;
  // BI_BITFIELDS masks sit right after a 40-byte header, and inside a
  // larger one at the same place; a colour table follows the whole header.
  std::size_t tableAt = (h.biCompression == BI_BITFIELDS) ? sizeof(BITMAPINFOHEADER) : originalSize;
  // A table cut short (the platform writes such files) is filled with black.
  if (tableAt > dib.bmiSize) return false;
  // Example: 256 entries of 4 bytes make tableBytes 1024. If only 512 bytes follow tableAt, those
  // 512 are copied and the rest stays zero from the assign below.
  std::size_t present = std::min(tableBytes, dib.bmiSize - tableAt);
  std::size_t total = sizeof(BITMAPINFOHEADER) + tableBytes;
  // The size is rounded up to whole DWORDs, plus one spare, and zero-filled.
  out.info.assign((total + 3) / 4 + 1, 0);
  std::memcpy(out.info.data(), &h, sizeof h);
  std::memcpy(reinterpret_cast<BYTE*>(out.info.data()) + sizeof h, dib.bmi + tableAt, present);
  out.bits = dib.bits;
  out.bitsSize = dib.bitsSize;
  return true;
}

// A memory DC holding the DIB as a DIB section, for the blits that need a
// source DC. Owns both; empty when the bitmap could not be made.
class TSourceDc {
 public:
  TSourceDc(HDC reference, const TPlayableDib& dib, UINT usage) {
    void* pixels = nullptr;
    FBitmap = CreateDIBSection(reference, dib.Info(), usage, &pixels, nullptr, 0);
    if (!FBitmap || !pixels) return;
    // The size copied is the one MakePlayableDib already checked against the record's bitsSize.
    std::memcpy(pixels, dib.bits, DibImageSize(dib.Header()));
    FDc = CreateCompatibleDC(reference);
    // The bitmap that was selected before is kept so the destructor can put it back.
    if (FDc) FOld = SelectObject(FDc, FBitmap);
  }
  // Teardown order: the old object is selected back and the DC is deleted before the bitmap, so
  // the bitmap is never deleted while it is selected.
  ~TSourceDc() {
    if (FDc) {
      if (FOld) SelectObject(FDc, FOld);
      DeleteDC(FDc);
    }
    if (FBitmap) DeleteObject(FBitmap);
  }
  TSourceDc(const TSourceDc&) = delete;
  TSourceDc& operator=(const TSourceDc&) = delete;
  HDC Dc() const { return FDc; }

 private:
  HBITMAP FBitmap;
  HDC FDc;
  HGDIOBJ FOld;
};

}  // namespace

TEmfPlayer::TEmfPlayer(HDC dc, const TEmfHeaderData& header, const RECT* rect) : FDc(dc), FHeader(header) {
  // There is at least one slot because slot 0 stands for the metafile itself. FTable points into
  // this vector, so FObjects must not be resized afterwards.
  FObjects.assign(std::max<std::size_t>(1, header.handles), HGDIOBJ());
  FTable.objectHandle = FObjects.data();

  // Metafile device pixels per 0.01 mm, from the reference device the
  // header names (96 dpi when it names none).
  double hmmX = kHimetricPerInch / kScreenDpi, hmmY = hmmX;
  // Dividing the frame in 0.01 mm by hmmX gives metafile device pixels. Micrometres are used when
  // the header has its second extension. Example: 1920 px over 508 mm gives 508 * 100 / 1920,
  // about 26.46.
  if (header.device.cx > 0 && header.device.cy > 0) {
    if (header.hasExt2 && header.micrometers.cx > 0 && header.micrometers.cy > 0) {
      hmmX = header.micrometers.cx / 10.0 / header.device.cx;
      hmmY = header.micrometers.cy / 10.0 / header.device.cy;
    } else if (header.millimeters.cx > 0 && header.millimeters.cy > 0) {
      hmmX = header.millimeters.cx * 100.0 / header.device.cx;
      hmmY = header.millimeters.cy * 100.0 / header.device.cy;
    }
  }
  // Without both a rect and a DC, FDc is cleared. Begin then leaves the player inactive, so Play
  // answers false and the records are only enumerated.
  if (rect && FDc) {
    // Maps the pixel span [f0, f1] onto [r0, r1], using scale 1 when the span is zero. Example:
    // frame 0..99.7 onto rect 10..110 differs by 0.3 px, so the scale is 1 and the offset 10, a
    // pure whole-pixel shift. A span of 50 onto 100 gives scale 2 and offset r0 - 2 * f0.
    auto axis = [](double f0, double f1, LONG r0, LONG r1, FLOAT& scale, FLOAT& offset) {
      double span = f1 - f0, target = static_cast<double>(r1) - r0;
      double s = std::abs(span) < 1e-9 ? 1.0 : target / span;
      if (std::abs(target - span) < 0.5) {
        s = 1.0;
        f0 = std::round(f0);
      }
      scale = static_cast<FLOAT>(s);
      offset = static_cast<FLOAT>(r0 - f0 * s);
    };
    axis(header.frame.left / hmmX, header.frame.right / hmmX, rect->left, rect->right, FFrameToRect.eM11,
         FFrameToRect.eDx);
    axis(header.frame.top / hmmY, header.frame.bottom / hmmY, rect->top, rect->bottom, FFrameToRect.eM22,
         FFrameToRect.eDy);
  } else {
    FDc = HDC();
  }
  Begin();
}

TEmfPlayer::~TEmfPlayer() { End(); }

void TEmfPlayer::Begin() {
  if (!FDc) return;
  TDeviceContext* ctx = DeviceContextFromHandle(FDc);
  if (!ctx) {
    FDc = HDC();
    return;
  }
  // The level is kept so End can restore exactly it. That also undoes any SaveDC records the
  // metafile left unbalanced.
  FBaseLevel = SaveDC(FDc);
  if (FBaseLevel <= 0) {
    FDc = HDC();
    return;
  }
  FActive = true;
  // The target's own device transform is composed last in ApplyTransform.
  FBaseDevice = ctx->DeviceTransform();
  // FRaster is set for memory DCs only; path records check it before cutting oversized paths.
  FRaster = ctx->ObjectType() == OBJ_MEMDC;
  FSurface = ctx->DeviceBounds();
  // The caller's world transform is reset so that the player's single composed mapping is the only
  // one in force.
  if (GetGraphicsMode(FDc) == GM_ADVANCED) {
    XFORM identity;
    ModifyWorldTransform(FDc, &identity, MWT_IDENTITY);
    SetGraphicsMode(FDc, GM_COMPATIBLE);
  }
  // The clip the caller set stays in force: a metafile that resets its clip
  // gets that one back, never the whole device.
  SetMetaRgn(FDc);
  // Every metafile starts from the state a new DC has, as it was recorded.
  SelectObject(FDc, GetStockObject(BLACK_PEN));
  SelectObject(FDc, GetStockObject(WHITE_BRUSH));
  SelectObject(FDc, GetStockObject(SYSTEM_FONT));
  SetTextColor(FDc, RGB(0, 0, 0));
  SetBkColor(FDc, RGB(255, 255, 255));
  SetBkMode(FDc, OPAQUE);
  SetTextAlign(FDc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetROP2(FDc, R2_COPYPEN);
  SetPolyFillMode(FDc, ALTERNATE);
  SetStretchBltMode(FDc, BLACKONWHITE);
  SetArcDirection(FDc, AD_COUNTERCLOCKWISE);
  SetTextCharacterExtra(FDc, 0);
  SetTextJustification(FDc, 0, 0);
  MoveToEx(FDc, 0, 0, nullptr);
  // This writes the initial mapping, with FMap at its defaults, onto the DC.
  ApplyTransform();
}

void TEmfPlayer::End() {
  // RestoreDC comes first so the caller's objects are selected back before the player deletes its
  // own. None of the player's objects is then still selected when it is deleted.
  if (FActive) {
    RestoreDC(FDc, FBaseLevel);
    FActive = false;
  }
  for (HGDIOBJ& h : FObjects) {
    if (h) DeleteObject(h);
    h = HGDIOBJ();
  }
}

// ---- mapping ----------------------------------------------------------------------

XFORM TEmfPlayer::PageTransform() const {
  // Fixed modes scale by pixels per millimetre over units per millimetre, with y negated because
  // those modes count upward. Example: MM_LOMETRIC at the 96 dpi fallback gives 3.78 / 10, so sx
  // is 0.378 and sy is -0.378.
  double sx = 1, sy = 1;
  if (double units = UnitsPerMm(FMap.mapMode); units > 0) {
    double pxPerMmX = kScreenDpi / 25.4, pxPerMmY = pxPerMmX;
    if (FHeader.device.cx > 0 && FHeader.millimeters.cx > 0 && FHeader.device.cy > 0 && FHeader.millimeters.cy > 0) {
      pxPerMmX = static_cast<double>(FHeader.device.cx) / FHeader.millimeters.cx;
      pxPerMmY = static_cast<double>(FHeader.device.cy) / FHeader.millimeters.cy;
    }
    sx = pxPerMmX / units;
    sy = -pxPerMmY / units;
  } else if (FMap.mapMode == MM_ISOTROPIC || FMap.mapMode == MM_ANISOTROPIC) {
    // A zero window extent keeps scale 1 instead of dividing by zero.
    sx = FMap.windowExt.cx ? static_cast<double>(FMap.viewportExt.cx) / FMap.windowExt.cx : 1.0;
    sy = FMap.windowExt.cy ? static_cast<double>(FMap.viewportExt.cy) / FMap.windowExt.cy : 1.0;
    // Isotropic mode takes the smaller magnitude on both axes and keeps each sign. Example: window
    // 100x100 and viewport 200x-50 give 2 and -0.5, which become 0.5 and -0.5.
    if (FMap.mapMode == MM_ISOTROPIC) {
      double m = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  XFORM p;
  p.eM11 = static_cast<FLOAT>(sx);
  p.eM22 = static_cast<FLOAT>(sy);
  // The window origin is scaled and subtracted from the viewport origin, the same order as the
  // page mapping.
  p.eDx = static_cast<FLOAT>(FMap.viewportOrg.x - FMap.windowOrg.x * sx);
  p.eDy = static_cast<FLOAT>(FMap.viewportOrg.y - FMap.windowOrg.y * sy);
  return p;
}

// The whole mapping, metafile logical units to the target's device pixels,
// goes onto the target in one piece. Without rotation or shear it becomes an
// anisotropic page mapping in GM_COMPATIBLE, so that rectangles and ellipses
// keep the pixel rules they were recorded with (GM_ADVANCED would take in
// their right and bottom edges); otherwise a world transform in GM_ADVANCED.
void TEmfPlayer::ApplyTransform() {
  if (!FActive) return;
  // Order: world, then page, then frame onto rect, then the target's device transform.
  XFORM full = Compose(Compose(Compose(FMap.world, PageTransform()), FFrameToRect), FBaseDevice);
  // A non-finite result leaves the DC and FFull at the last good mapping.
  if (!Finite(full)) return;
  FFull = full;
  // The scale becomes an integer viewport extent over a 65536 window extent. Example: 0.5 gives
  // 32768. A scale below about 1/131072 rounds to 0 and takes the world-transform path.
  const double vx = std::round(double{full.eM11} * kPageScaleDenominator);
  const double vy = std::round(double{full.eM22} * kPageScaleDenominator);
  const bool axisAligned = full.eM12 == 0 && full.eM21 == 0 && vx != 0 && vy != 0 && std::abs(vx) < kMaxPageExtent &&
                           std::abs(vy) < kMaxPageExtent && std::abs(full.eDx) < kMaxPageExtent &&
                           std::abs(full.eDy) < kMaxPageExtent;
  if (axisAligned) {
    if (GetGraphicsMode(FDc) == GM_ADVANCED) {
      XFORM identity;
      ModifyWorldTransform(FDc, &identity, MWT_IDENTITY);
      SetGraphicsMode(FDc, GM_COMPATIBLE);
    }
    ::tabrix::SetMapMode(FDc, MM_ANISOTROPIC);
    SetWindowOrgEx(FDc, 0, 0, nullptr);
    SetWindowExtEx(FDc, kPageScaleDenominator, kPageScaleDenominator, nullptr);
    SetViewportExtEx(FDc, static_cast<int>(vx), static_cast<int>(vy), nullptr);
    // Origins are rounded to whole device pixels on this path.
    SetViewportOrgEx(FDc, static_cast<int>(std::lround(full.eDx)), static_cast<int>(std::lround(full.eDy)), nullptr);
    return;
  }
  // A singular transform is refused by the DC and the last one stays.
  ::tabrix::SetMapMode(FDc, MM_TEXT);
  SetWindowOrgEx(FDc, 0, 0, nullptr);
  SetViewportOrgEx(FDc, 0, 0, nullptr);
  SetGraphicsMode(FDc, GM_ADVANCED);
  SetWorldTransform(FDc, &full);
}

void TEmfPlayer::SetMapMode(int mode) {
  // Modes outside MM_TEXT..MM_ANISOTROPIC are ignored.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
  if ((mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) && UnitsPerMm(FMap.mapMode) > 0) {
    // Leaving a fixed mode keeps its scale, as the extents it had.
    double units = UnitsPerMm(FMap.mapMode);
    // Example: leaving MM_LOMETRIC with 320x240 mm and 1280x960 px gives window 3200x2400 and
    // viewport 1280x-960, the same scale as before.
    FMap.windowExt = SIZE{ClampToInt32(std::lround(FHeader.millimeters.cx * units)),
                          ClampToInt32(std::lround(FHeader.millimeters.cy * units))};
    FMap.viewportExt = SIZE{FHeader.device.cx, -FHeader.device.cy};
  } else if ((mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) && FMap.mapMode == MM_TEXT) {
    // Coming from MM_TEXT starts at 1:1. Between isotropic and anisotropic the extents are kept.
    FMap.windowExt = SIZE{1, 1};
    FMap.viewportExt = SIZE{1, 1};
  }
  FMap.mapMode = mode;
  ApplyTransform();
}

// ---- objects ------------------------------------------------------------------------

void TEmfPlayer::SetObject(DWORD index, HGDIOBJ object) {
  // Slot 0 and out-of-range indices are refused, and the new object is deleted so nothing leaks. A
  // replaced object is deleted first.
  if (index == 0 || index >= FObjects.size()) {
    if (object) DeleteObject(object);
    return;
  }
  if (FObjects[index]) DeleteObject(FObjects[index]);
  FObjects[index] = object;
}

HGDIOBJ TEmfPlayer::Object(DWORD index) const {
  // Stock indices above STOCK_LAST answer null, so a selection of them is ignored.
  if (index & ENHMETA_STOCK_OBJECT) {
    DWORD n = index & ~ENHMETA_STOCK_OBJECT;
    return n <= static_cast<DWORD>(STOCK_LAST) ? GetStockObject(static_cast<int>(n)) : HGDIOBJ();
  }
  return index < FObjects.size() ? FObjects[index] : HGDIOBJ();
}

HRGN TEmfPlayer::MakeRegion(const std::vector<TEmfRect>& rects, const XFORM* xform) const {
  // Starts from an empty region that each rectangle is OR-ed into; the caller deletes the result.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (!region) return region;
  for (const TEmfRect& r : rects) {
    double x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.bottom;
    // Only the two corners are mapped. min and max reorder them so a negative scale still gives a
    // well-ordered rectangle.
    if (xform) {
      double ax = x0 * xform->eM11 + y0 * xform->eM21 + xform->eDx,
             ay = x0 * xform->eM12 + y0 * xform->eM22 + xform->eDy;
      double bx = x1 * xform->eM11 + y1 * xform->eM21 + xform->eDx,
             by = x1 * xform->eM12 + y1 * xform->eM22 + xform->eDy;
      x0 = std::min(ax, bx);
      x1 = std::max(ax, bx);
      y0 = std::min(ay, by);
      y1 = std::max(ay, by);
    }
    HRGN part = CreateRectRgn(ClampToInt32(std::lround(x0)), ClampToInt32(std::lround(y0)),
                              ClampToInt32(std::lround(x1)), ClampToInt32(std::lround(y1)));
    if (part) {
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
  }
  return region;
}

// ---- dispatch -----------------------------------------------------------------------

bool TEmfPlayer::Play(const TEmfRecord& record) {
  // Answers true for any valid record while active, even when its overload ignores the record
  // type.
  if (!record.valid) return false;
  if (!FActive) return false;
  std::visit([&](const auto& data) { On(record, data); }, record.data);
  return true;
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfValueData& d) {
  const int v = static_cast<int>(d.value);
  switch (r.type) {
    case EMR_SETMAPMODE: SetMapMode(v); break;
    case EMR_SETBKMODE: SetBkMode(FDc, v); break;
    case EMR_SETPOLYFILLMODE: SetPolyFillMode(FDc, v); break;
    case EMR_SETROP2: SetROP2(FDc, v); break;
    case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(FDc, v); break;
    case EMR_SETTEXTALIGN: SetTextAlign(FDc, d.value); break;
    case EMR_SETTEXTCOLOR: SetTextColor(FDc, d.value); break;
    case EMR_SETBKCOLOR: SetBkColor(FDc, d.value); break;
    case EMR_SETARCDIRECTION: SetArcDirection(FDc, v); break;
    case EMR_SETMAPPERFLAGS: SetMapperFlags(FDc, d.value); break;
    case EMR_SETMITERLIMIT: SetMiterLimit(FDc, static_cast<FLOAT>(d.value), nullptr); break;
    case EMR_SELECTCLIPPATH: SelectClipPath(FDc, v); break;
    case EMR_SETTEXTJUSTIFICATION: SetTextJustification(FDc, v, static_cast<int>(d.value2)); break;
    case EMR_SELECTOBJECT:
      if (HGDIOBJ h = Object(d.value)) SelectObject(FDc, h);
      break;
    case EMR_DELETEOBJECT:
      // Stock handles and slot 0 are never deleted. The slot is cleared so SetObject will not
      // delete the object a second time.
      if (!(d.value & ENHMETA_STOCK_OBJECT) && d.value && d.value < FObjects.size() && FObjects[d.value]) {
        DeleteObject(FObjects[d.value]);
        FObjects[d.value] = HGDIOBJ();
      }
      break;
    case EMR_RESTOREDC: {
      // Only the levels this metafile saved can be restored.
      if (v >= 0 || -static_cast<long long>(v) > static_cast<long long>(FMapStack.size())) break;
      std::size_t n = static_cast<std::size_t>(-static_cast<long long>(v));
      // FMap is popped only after RestoreDC succeeds, so the map stack and the DC's levels stay in
      // step.
      if (!RestoreDC(FDc, v)) break;
      FMap = FMapStack[FMapStack.size() - n];
      FMapStack.resize(FMapStack.size() - n);
      ApplyTransform();
      break;
    }
    default: break;  // SETICMMODE, SETLAYOUT, colour spaces, palettes: nothing to draw
  }
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfEmptyData&) {
  switch (r.type) {
    case EMR_SAVEDC:
      // The map is pushed only on success, so the stack depth matches the saved levels.
      if (SaveDC(FDc) > 0) FMapStack.push_back(FMap);
      break;
    case EMR_SETMETARGN: SetMetaRgn(FDc); break;
    case EMR_BEGINPATH: BeginPath(FDc); break;
    case EMR_ENDPATH: EndPath(FDc); break;
    case EMR_CLOSEFIGURE: CloseFigure(FDc); break;
    case EMR_ABORTPATH: AbortPath(FDc); break;
    case EMR_FLATTENPATH: FlattenPath(FDc); break;
    case EMR_WIDENPATH: WidenPath(FDc); break;
    default: break;
  }
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfPointData& d) {
  const TEmfPoint& p = d.pt;
  switch (r.type) {
    case EMR_SETWINDOWORGEX:
      // Origins go through FMap rather than straight to the DC, because the DC holds only the
      // composed mapping.
      FMap.windowOrg = POINT{p.x, p.y};
      ApplyTransform();
      break;
    case EMR_SETVIEWPORTORGEX:
      FMap.viewportOrg = POINT{p.x, p.y};
      ApplyTransform();
      break;
    case EMR_SETBRUSHORGEX: SetBrushOrgEx(FDc, p.x, p.y, nullptr); break;
    case EMR_MOVETOEX: MoveToEx(FDc, p.x, p.y, nullptr); break;
    case EMR_LINETO: Line(p.x, p.y); break;
    case EMR_OFFSETCLIPRGN: OffsetClipRgn(FDc, p.x, p.y); break;
    default: break;
  }
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfSizeData& d) {
  // Zero extents are ignored, and the previous extent stays.
  if (FMap.mapMode != MM_ISOTROPIC && FMap.mapMode != MM_ANISOTROPIC) return;  // fixed extents
  if (d.size.cx == 0 || d.size.cy == 0) return;
  SIZE s{d.size.cx, d.size.cy};
  if (r.type == EMR_SETWINDOWEXTEX) FMap.windowExt = s;
  if (r.type == EMR_SETVIEWPORTEXTEX) FMap.viewportExt = s;
  ApplyTransform();
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfScaleData& d) {
  if (FMap.mapMode != MM_ISOTROPIC && FMap.mapMode != MM_ANISOTROPIC) return;
  if (d.xDenom == 0 || d.yDenom == 0) return;
  // Example: window 100x200 scaled by 3/2 and 1/4 becomes 150x50. A result that rounds to zero is
  // dropped.
  SIZE& s = r.type == EMR_SCALEWINDOWEXTEX ? FMap.windowExt : FMap.viewportExt;
  SIZE n{ClampToInt32(static_cast<double>(s.cx) * d.xNum / d.xDenom),
         ClampToInt32(static_cast<double>(s.cy) * d.yNum / d.yDenom)};
  if (n.cx == 0 || n.cy == 0) return;
  s = n;
  ApplyTransform();
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfRectData& d) {
  const TEmfRect& b = d.rect;
  switch (r.type) {
    case EMR_RECTANGLE: {
      RECT c = CutRect(ToRect(b));
      // Nothing is drawn only when CutRect leaves no width and no height.
      if (c.right != c.left || c.bottom != c.top) Rectangle(FDc, c.left, c.top, c.right, c.bottom);
      break;
    }
    case EMR_ELLIPSE: {
      POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
      if (!TooFar(corners, 2)) Ellipse(FDc, b.left, b.top, b.right, b.bottom);
      break;
    }
    case EMR_INTERSECTCLIPRECT: IntersectClipRect(FDc, b.left, b.top, b.right, b.bottom); break;
    case EMR_EXCLUDECLIPRECT: ExcludeClipRect(FDc, b.left, b.top, b.right, b.bottom); break;
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH: {
      // The path is in device units already.
      TDeviceContext* ctx = DeviceContextFromHandle(FDc);
      // The path is already in device units, so its bounds are tested directly. On a raster
      // target, a path TooFar refuses is discarded.
      if (FRaster && ctx && TooFar(ctx->State().Path.Bounds())) {
        AbortPath(FDc);
        break;
      }
      if (r.type == EMR_FILLPATH) FillPath(FDc);
      if (r.type == EMR_STROKEPATH) StrokePath(FDc);
      if (r.type == EMR_STROKEANDFILLPATH) StrokeAndFillPath(FDc);
      break;
    }
    default: break;
  }
}

void TEmfPlayer::On(const TEmfRecord&, const TEmfRoundRectData& d) {
  POINT corners[2] = {{d.box.left, d.box.top}, {d.box.right, d.box.bottom}};
  if (TooFar(corners, 2)) return;
  RoundRect(FDc, d.box.left, d.box.top, d.box.right, d.box.bottom, d.corner.cx, d.corner.cy);
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfArcData& d) {
  const TEmfRect& b = d.box;
  POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
  if (TooFar(corners, 2)) {
    // ARCTO still moves the current position to the record's end point, so the records that follow
    // start from there.
    if (r.type == EMR_ARCTO) MoveToEx(FDc, d.end.x, d.end.y, nullptr);
    return;
  }
  switch (r.type) {
    case EMR_ARC: Arc(FDc, b.left, b.top, b.right, b.bottom, d.start.x, d.start.y, d.end.x, d.end.y); break;
    case EMR_ARCTO: ArcTo(FDc, b.left, b.top, b.right, b.bottom, d.start.x, d.start.y, d.end.x, d.end.y); break;
    case EMR_CHORD: Chord(FDc, b.left, b.top, b.right, b.bottom, d.start.x, d.start.y, d.end.x, d.end.y); break;
    case EMR_PIE: Pie(FDc, b.left, b.top, b.right, b.bottom, d.start.x, d.start.y, d.end.x, d.end.y); break;
    default: break;
  }
}

// A line to the arc's start, then the arc as segments (angles counter-clockwise,
// y down on the page).
void TEmfPlayer::On(const TEmfRecord&, const TEmfAngleArcData& d) {
  if (!std::isfinite(d.startAngle) || !std::isfinite(d.sweepAngle)) return;
  const double radius = d.radius;
  const double start = d.startAngle * M_PI / 180.0;
  // The sweep is clamped to ten turns. There are 360 segments per full turn, at least 1 and at
  // most 3600. Example: 90 degrees gives 90 segments and 91 points, and the first point draws the
  // line from the current position to the arc's start.
  const double sweep = std::clamp(static_cast<double>(d.sweepAngle), -3600.0, 3600.0) * M_PI / 180.0;
  const int segments =
      std::clamp(static_cast<int>(std::abs(sweep) / (2 * M_PI) * kAngleArcSegments), 1, kAngleArcSegments * 10);
  for (int i = 0; i <= segments; ++i) {
    double a = start + sweep * i / segments;
    // y subtracts sin because angles count counter-clockwise while the page's y grows downward.
    Line(ClampToInt32(std::lround(d.center.x + radius * std::cos(a))),
         ClampToInt32(std::lround(d.center.y - radius * std::sin(a))));
  }
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfXFormData& d) {
  XFORM x = ToXForm(d.xform);
  if (!Finite(x)) return;
  if (r.type == EMR_SETWORLDTRANSFORM) {
    FMap.world = x;
  } else {
    switch (d.mode) {
      case MWT_IDENTITY: FMap.world = XFORM(); break;
      // Left multiply applies `x` before the current world transform, right multiply after it. An
      // unknown mode returns without touching the mapping.
      case MWT_LEFTMULTIPLY: FMap.world = Compose(x, FMap.world); break;
      case MWT_RIGHTMULTIPLY: FMap.world = Compose(FMap.world, x); break;
      case MWT_SET: FMap.world = x; break;
      default: return;
    }
  }
  ApplyTransform();
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfPolyData& d) {
  std::vector<POINT> pts = ToPoints(d.points);
  if (pts.empty()) return;
  const int n = static_cast<int>(pts.size());
  const DWORD count = static_cast<DWORD>(pts.size());
  switch (r.type) {
    case EMR_POLYLINE:
    case EMR_POLYLINE16: Lines(pts); break;
    case EMR_POLYGON:
    // A single polygon of all n points.
    case EMR_POLYGON16: Polygons(pts, {n}); break;
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
      for (const POINT& p : pts) Line(p.x, p.y);
      break;
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
      if (!TooFar(pts.data(), pts.size())) PolyBezier(FDc, pts.data(), count);
      break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
      // When TooFar refuses, the position still moves to the last point, where the curves would
      // have ended.
      if (!TooFar(pts.data(), pts.size()))
        PolyBezierTo(FDc, pts.data(), count);
      else
        MoveToEx(FDc, pts.back().x, pts.back().y, nullptr);
      break;
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
      // Moves, lines and Béziers one by one; a closing flag draws back to the
      // figure's start (or closes the figure inside a path).
      POINT figureStart = pts[0];
      const bool tooFar = TooFar(pts.data(), pts.size());
      for (std::size_t i = 0; i < pts.size(); ++i) {
        BYTE type = d.types[i];
        switch (type & ~PT_CLOSEFIGURE) {
          case PT_MOVETO:
            MoveToEx(FDc, pts[i].x, pts[i].y, nullptr);
            figureStart = pts[i];
            break;
          case PT_LINETO: Line(pts[i].x, pts[i].y); break;
          case PT_BEZIERTO:
            // A Bézier needs three points. If fewer remain, the rest of the record is dropped.
            if (i + 2 >= pts.size()) return;
            if (tooFar)
              MoveToEx(FDc, pts[i + 2].x, pts[i + 2].y, nullptr);
            else
              PolyBezierTo(FDc, &pts[i], 3);
            i += 2;
            // The close flag is read from the Bézier's third point.
            type = d.types[i];
            break;
          // An unknown point type ends the record.
          default: return;
        }
        if (type & PT_CLOSEFIGURE) {
          // CloseFigure works only inside a path. Outside one, a line back to the figure's start
          // closes it.
          if (!CloseFigure(FDc)) Line(figureStart.x, figureStart.y);
        }
      }
      break;
    }
    default: break;
  }
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfPolyPolyData& d) {
  std::vector<POINT> pts = ToPoints(d.points);
  if (pts.empty() || d.counts.empty()) return;
  if (r.type == EMR_POLYPOLYGON || r.type == EMR_POLYPOLYGON16) {
    std::vector<INT> counts;
    counts.reserve(d.counts.size());
    // Counts are clamped into INT range.
    for (DWORD c : d.counts) counts.push_back(static_cast<INT>(std::min<DWORD>(c, std::numeric_limits<INT>::max())));
    Polygons(pts, counts);
  } else {
    // Each count takes the next run of points, in order.
    std::size_t at = 0;
    for (DWORD c : d.counts) {
      Lines(std::vector<POINT>(pts.begin() + static_cast<std::ptrdiff_t>(at),
                               pts.begin() + static_cast<std::ptrdiff_t>(at + c)));
      at += c;
    }
  }
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfPixelData& d) {
  if (r.type == EMR_SETPIXELV) SetPixelV(FDc, d.pt.x, d.pt.y, d.color);
  // EXTFLOODFILL reads back the page, which a recording target cannot do: skipped.
}

void TEmfPlayer::On(const TEmfRecord&, const TEmfPenData& d) {
  HPEN pen;
  if (!d.extended) {
    pen = CreatePen(static_cast<int>(d.style), d.width, d.color);
  } else {
    LOGBRUSH lb;
    // Only solid, hatched and null brush styles are passed on; anything else is played as solid.
    lb.lbStyle =
        (d.brushStyle == BS_SOLID || d.brushStyle == BS_HATCHED || d.brushStyle == BS_NULL) ? d.brushStyle : BS_SOLID;
    lb.lbColor = d.color;
    lb.lbHatch = static_cast<ULONG_PTR>(d.hatch);
    pen =
        ExtCreatePen(d.style, static_cast<DWORD>(std::max(0, d.width)), &lb, static_cast<DWORD>(d.styleEntries.size()),
                     d.styleEntries.empty() ? nullptr : d.styleEntries.data());
    // If ExtCreatePen refuses, a cosmetic pen with the plain style bits is tried.
    if (!pen) pen = CreatePen(static_cast<int>(d.style & PS_STYLE_MASK), d.width, d.color);
  }
  SetObject(d.ih, pen);
}

void TEmfPlayer::On(const TEmfRecord&, const TEmfBrushData& d) {
  HBRUSH brush;
  if (d.dib.Present()) {
    TPlayableDib dib;
    UINT usage = d.usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    // A DIB that fails the checks creates no brush, and the slot keeps its current object.
    if (!MakePlayableDib(d.dib, usage, dib)) return;
    // The brush takes one block: header, colour table, pixels.
    std::size_t infoBytes = dib.info.size() * 4;
    std::size_t image = DibImageSize(dib.Header());
    std::vector<DWORD> packed((infoBytes + image + 3) / 4 + 1, 0);
    std::memcpy(packed.data(), dib.info.data(), infoBytes);
    std::size_t headerBytes =
        sizeof(BITMAPINFOHEADER) + DibColorCount(dib.Header()) * (usage == DIB_PAL_COLORS ? 2 : 4);
    // The pixels start right after the header and colour table, where CreateDIBPatternBrushPt
    // looks for them. The block is zero-filled with a spare DWORD.
    std::memcpy(reinterpret_cast<BYTE*>(packed.data()) + headerBytes, dib.bits, image);
    brush = CreateDIBPatternBrushPt(packed.data(), usage);
  } else {
    // A stored brush has only the styles that need no picture; for the
    // pattern styles the hatch field would be taken as a bitmap handle or a
    // pointer, so they are played as solid, as with pens.
    LOGBRUSH lb;
    lb.lbStyle = (d.style == BS_SOLID || d.style == BS_HATCHED || d.style == BS_NULL) ? d.style : BS_SOLID;
    lb.lbColor = d.color;
    lb.lbHatch = d.hatch;
    brush = CreateBrushIndirect(&lb);
  }
  SetObject(d.ih, brush);
}

void TEmfPlayer::On(const TEmfRecord&, const TEmfFontData& d) {
  LOGFONTW lf;
  lf.lfHeight = d.lf.height;
  lf.lfWidth = d.lf.width;
  lf.lfEscapement = d.lf.escapement;
  lf.lfOrientation = d.lf.orientation;
  lf.lfWeight = d.lf.weight;
  lf.lfItalic = d.lf.italic;
  lf.lfUnderline = d.lf.underline;
  lf.lfStrikeOut = d.lf.strikeOut;
  lf.lfCharSet = d.lf.charSet;
  lf.lfOutPrecision = d.lf.outPrecision;
  lf.lfClipPrecision = d.lf.clipPrecision;
  lf.lfQuality = d.lf.quality;
  lf.lfPitchAndFamily = d.lf.pitchAndFamily;
  // At most LF_FACESIZE - 1 characters of the face name are copied.
  for (std::size_t i = 0; i < d.lf.faceName.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = d.lf.faceName[i];
  // A failed creation stores null, which still deletes the object the slot held.
  SetObject(d.ih, CreateFontIndirectW(&lf));
}

// Comments go on to a recording target (other kinds ignore them); EMF+
// records are left behind, as nothing here plays them.
void TEmfPlayer::On(const TEmfRecord&, const TEmfCommentData& d) {
  if (d.ident == EMR_COMMENT_EMFPLUS || !d.data) return;
  GdiComment(FDc, d.cbData, d.data);
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfRegionData& d) {
  if (r.type == EMR_EXTSELECTCLIPRGN) {
    if (!d.hasRegion) {
      // With no region, only RGN_COPY acts, resetting the clip. Other modes are ignored.
      if (d.mode == RGN_COPY) ExtSelectClipRgn(FDc, HRGN(), RGN_COPY);
      return;
    }
    // Clip regions are in metafile device pixels: onto the destination, then
    // into the target's device pixels.
    XFORM toDevice = Compose(FFrameToRect, FBaseDevice);
    HRGN rgn = MakeRegion(d.rects, &toDevice);
    if (rgn) {
      ExtSelectClipRgn(FDc, rgn, static_cast<int>(d.mode));
      DeleteObject(rgn);
    }
    return;
  }
  // Logical units; on a raster target only the part near the surface.
  std::vector<TEmfRect> rects;
  // Rectangles that CutRect leaves empty are dropped. If none remain, no region is made.
  rects.reserve(d.rects.size());
  for (const TEmfRect& rc : d.rects) {
    RECT c = CutRect(ToRect(rc));
    if (c.right != c.left && c.bottom != c.top) rects.push_back(TEmfRect{c.left, c.top, c.right, c.bottom});
  }
  if (rects.empty()) return;
  HRGN rgn = MakeRegion(rects, nullptr);
  if (!rgn) return;
  switch (r.type) {
    case EMR_FILLRGN:
      // A brush index that resolves to null draws nothing.
      if (HGDIOBJ b = Object(d.ihBrush)) FillRgn(FDc, rgn, HBRUSH(b));
      break;
    case EMR_FRAMERGN:
      if (HGDIOBJ b = Object(d.ihBrush)) FrameRgn(FDc, rgn, HBRUSH(b), d.stroke.cx, d.stroke.cy);
      break;
    case EMR_PAINTRGN: PaintRgn(FDc, rgn); break;
    case EMR_INVERTRGN: InvertRgn(FDc, rgn); break;
    default: break;
  }
  // The region is deleted only after the draw calls that use it.
  DeleteObject(rgn);
}

void TEmfPlayer::On(const TEmfRecord& r, const TEmfBltData& d) {
  const UINT usage = d.usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  // Only these three types can play without a source bitmap.
  if (!d.dib.Present() && (r.type == EMR_BITBLT || r.type == EMR_STRETCHBLT || r.type == EMR_MASKBLT)) {
    // No source: a pattern or constant operation, cut like a rectangle.
    RECT c = CutRect(RECT{d.xDest, d.yDest, SatAdd(d.xDest, d.cxDest), SatAdd(d.yDest, d.cyDest)});
    if (c.right != c.left && c.bottom != c.top) PatBlt(FDc, c.left, c.top, c.right - c.left, c.bottom - c.top, d.rop);
    return;
  }
  // Stored extents may reach past the coordinate range: the far corner saturates.
  POINT corners[2] = {{d.xDest, d.yDest}, {SatAdd(d.xDest, d.cxDest), SatAdd(d.yDest, d.cyDest)}};
  // Blits whose corners TooFar refuses are skipped whole.
  if (TooFar(corners, 2)) return;
  TPlayableDib dib;
  const bool hasDib = MakePlayableDib(d.dib, usage, dib);
  switch (r.type) {
    case EMR_STRETCHDIBITS:
      if (hasDib)
        StretchDIBits(FDc, d.xDest, d.yDest, d.cxDest, d.cyDest, d.xSrc, d.ySrc, d.cxSrc, d.cySrc, dib.bits, dib.Info(),
                      usage, d.rop);
      return;
    case EMR_SETDIBITSTODEVICE:
      // Records that carry only some scan lines are not drawn: their bits
      // do not hold the picture the header describes.
      if (hasDib)
        SetDIBitsToDevice(FDc, d.xDest, d.yDest, static_cast<DWORD>(std::max(0, d.cxSrc)),
                          static_cast<DWORD>(std::max(0, d.cySrc)), d.xSrc, d.ySrc, d.startScan, d.scans, dib.bits,
                          dib.Info(), usage);
      return;
    case EMR_PLGBLT: return;  // a parallelogram target has no counterpart among the blits
    default: break;
  }
  if (!hasDib) return;
  // The blits below need a source DC; if it cannot be made, nothing is drawn.
  TSourceDc source(FDc, dib, usage);
  if (!source.Dc()) return;
  // Source coordinates are in the source DC's logical units: its transform
  // was recorded with them.
  XFORM s = ToXForm(d.xformSrc);
  if (!Finite(s)) return;
  // The origin goes through the whole source transform; width and height use only its diagonal.
  // Example: scale 2 turns xSrc 5 into 10 and cxSrc 20 into 40.
  const int xs = ClampToInt32(std::lround(d.xSrc * s.eM11 + d.ySrc * s.eM21 + s.eDx));
  const int ys = ClampToInt32(std::lround(d.xSrc * s.eM12 + d.ySrc * s.eM22 + s.eDy));
  const int ws = ClampToInt32(std::lround(d.cxSrc * s.eM11)), hs = ClampToInt32(std::lround(d.cySrc * s.eM22));
  switch (r.type) {
    case EMR_BITBLT:
    // MASKBLT plays as a BitBlt with the record's rop.
    case EMR_MASKBLT: BitBlt(FDc, d.xDest, d.yDest, d.cxDest, d.cyDest, source.Dc(), xs, ys, d.rop); break;
    case EMR_STRETCHBLT:
      StretchBlt(FDc, d.xDest, d.yDest, d.cxDest, d.cyDest, source.Dc(), xs, ys, ws, hs, d.rop);
      break;
    case EMR_TRANSPARENTBLT:
      TransparentBlt(FDc, d.xDest, d.yDest, d.cxDest, d.cyDest, source.Dc(), xs, ys, ws, hs, d.rop);
      break;
    case EMR_ALPHABLEND: {
      BLENDFUNCTION blend;
      // The rop field packs BLENDFUNCTION's bytes low to high. Example: 0x01FF0000 gives
      // SourceConstantAlpha 255 and AlphaFormat 1.
      blend.BlendOp = static_cast<BYTE>(d.rop & 0xFF);
      blend.BlendFlags = static_cast<BYTE>((d.rop >> 8) & 0xFF);
      blend.SourceConstantAlpha = static_cast<BYTE>((d.rop >> 16) & 0xFF);
      blend.AlphaFormat = static_cast<BYTE>((d.rop >> 24) & 0xFF);
      AlphaBlend(FDc, d.xDest, d.yDest, d.cxDest, d.cyDest, source.Dc(), xs, ys, ws, hs, blend);
      break;
    }
    default: break;
  }
}

void TEmfPlayer::On(const TEmfRecord&, const TEmfTextData& d) {
  for (const TEmfTextItem& t : d.items) {
    UnicodeString text = t.ansiText ? AnsiToUnicode(t.ansi) : t.text;
    const bool pdy = (t.options & ETO_PDY) != 0;
    // Advances only when there is one per character (two with ETO_PDY): a
    // conversion from 8-bit text may change the count.
    const INT* dx = nullptr;
    std::vector<INT> advances(t.dx.begin(), t.dx.end());
    // Example: 3 characters with ETO_PDY need 6 entries. Any other count drops the advances and
    // clears ETO_PDY.
    if (!advances.empty() && advances.size() == (pdy ? text.size() * 2 : text.size())) dx = advances.data();
    UINT options = t.options;
    if (!dx) options &= ~ETO_PDY;
    const POINT reference{t.reference.x, t.reference.y};
    // An opaque record is still drawn so its rectangle gets filled.
    if (TooFar(&reference, 1) && !(t.options & ETO_OPAQUE)) continue;
    RECT rect = ToRect(t.rect);
    // The rectangle is passed only when ETO_OPAQUE or ETO_CLIPPED asks for it.
    const RECT* prect = (t.hasRect && (t.options & (ETO_OPAQUE | ETO_CLIPPED))) ? &rect : nullptr;
    if (prect) rect = CutRect(rect);
    ExtTextOutW(FDc, t.reference.x, t.reference.y, options, prect, text.data(), static_cast<UINT>(text.size()), dx);
  }
}

void TEmfPlayer::On(const TEmfRecord&, const TEmfGradientData& d) {
  if (d.vertices.empty()) return;
  std::vector<TRIVERTEX> v(d.vertices.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i].x = d.vertices[i].x;
    v[i].y = d.vertices[i].y;
    v[i].Red = d.vertices[i].red;
    v[i].Green = d.vertices[i].green;
    v[i].Blue = d.vertices[i].blue;
    v[i].Alpha = d.vertices[i].alpha;
  }
  std::vector<POINT> corners;
  for (const TEmfVertex& vx : d.vertices) corners.push_back(POINT{vx.x, vx.y});
  // The gradient is skipped when TooFar refuses its vertices.
  if (TooFar(corners.data(), corners.size())) return;
  std::vector<ULONG> mesh(d.indices.begin(), d.indices.end());
  // Example: 6 triangle indices make 2 meshes. Rectangle meshes take 2 indices each.
  const std::size_t per = d.mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
  GradientFill(FDc, v.data(), static_cast<ULONG>(v.size()), mesh.data(), static_cast<ULONG>(mesh.size() / per), d.mode);
}

}  // namespace tabrix
