/*
 * Implements a device context's caps, coordinate mapping, clip and realized font, along with the
 * creation, lookup and destruction of DCs. Each DC lives in the GDI object table, and its id is
 * also kept in a mutex-guarded, process-wide registry so that live DCs can be enumerated without
 * scanning the table. CreateDeviceContext takes its caps from the reference DC or the screen,
 * selects stock objects, registers the DC and only then calls the back end's Attached.
 * DestroyDeviceContext calls Detaching before it drops the id from the registry and the table.
 */
#include "platform/win/gdi/DeviceContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "platform/base/Numeric.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/gdi/ScreenMetrics.h"
#include "platform/win/text/FontEngineInternal.h"

namespace tabrix {

// Most indexes answer fixed values; only the size, resolution, pixel format, density and
// physical-page indexes read fields. Unknown indexes answer 0.
int TDeviceCaps::Get(int index) const {
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return Technology;
    case HORZSIZE: return HorzSizeMm;
    case VERTSIZE: return VertSizeMm;
    case HORZRES:
    case DESKTOPHORZRES: return HorzRes;
    case VERTRES:
    case DESKTOPVERTRES: return VertRes;
    case BITSPIXEL: return BitsPixel;
    case PLANES: return Planes;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;  // more than 256 colours
    case NUMFONTS: return 0;
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7FFF;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return LogPixelsX;
    case LOGPIXELSY: return LogPixelsY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return PhysicalWidth;
    case PHYSICALHEIGHT: return PhysicalHeight;
    case PHYSICALOFFSETX: return PhysicalOffsetX;
    case PHYSICALOFFSETY: return PhysicalOffsetY;
    case VREFRESH: return Technology == DT_RASDISPLAY ? 60 : 0;
    case BLTALIGNMENT: return 0;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
    case COLORMGMTCAPS: return 0;
    default: return 0;
  }
}

TDeviceCaps TDeviceCaps::Screen() {
  const TScreenMetrics& m = ScreenMetrics();
  TDeviceCaps caps;
  caps.HorzRes = m.Width;
  caps.VertRes = m.Height;
  caps.LogPixelsX = caps.LogPixelsY = m.PixelsPerInch;
  // Millimetres are pixels / ppi * 25.4, kept in integers: 1920 px at 96 ppi gives MulDiv(1920,
  // 254, 960) = 508.
  caps.HorzSizeMm = MulDiv(m.Width, 254, m.PixelsPerInch * 10);
  caps.VertSizeMm = MulDiv(m.Height, 254, m.PixelsPerInch * 10);
  return caps;
}

namespace {

// Ids of the live DCs only; the DC objects themselves are owned by the GDI object table.
struct TDcRegistry {
  std::mutex Lock;
  std::unordered_set<std::uint32_t> Ids;
};

// The DC behind a table object, or null. Only device contexts carry these
// types, so for them the type says what a cast would find, cheaper; anything
// else is asked.
TDeviceContext* AsDeviceContext(TGdiObject* object) {
  if (!object) return nullptr;
  const DWORD type = object->ObjectType();
  // A static_cast suffices here, as only device contexts carry these three types.
  if (type == OBJ_DC || type == OBJ_MEMDC || type == OBJ_ENHMETADC) return static_cast<TDeviceContext*>(object);
  return dynamic_cast<TDeviceContext*>(object);
}

TDcRegistry& Registry() {
  // Allocated once and never freed, so it stays usable while other static objects are destroyed.
  static TDcRegistry* registry = new TDcRegistry;
  return *registry;
}

// Row-vector convention: a point p maps to p * a * b. With a = translate (5, 0) and b = scale 2,
// r.eDx = 5 * 2 = 10.
XFORM Multiply(const XFORM& a, const XFORM& b) {
  // a then b
  XFORM r;
  r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
  r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
  r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
  r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
  r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
  r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
  return r;
}

}  // namespace

// Built once on first call, then marked stock and registered, so every memory DC shares this one
// handle.
HBITMAP DefaultMemoryBitmap() {
  static const HBITMAP handle = [] {
    auto bm = std::make_shared<TGdiBitmap>();
    BITMAPINFOHEADER h;
    h.biWidth = 1;
    // A negative height makes the rows top-down.
    h.biHeight = -1;
    h.biBitCount = 1;
    bm->Allocate(h);
    bm->ColorTable = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    MarkStockObject(*bm);
    return HBITMAP::FromId(RegisterGdiObject(bm));
  }();
  return handle;
}

TDeviceContext::TDeviceContext(std::unique_ptr<TDcBackend> backend, DWORD objectType, const TDeviceCaps& caps)
    : FBackend(std::move(backend)), FObjectType(objectType), FCaps(caps) {
  // A null back end becomes the base class, whose methods do nothing and answer TRUE, so FBackend
  // is never null afterwards.
  if (!FBackend) FBackend = std::make_unique<TDcBackend>();
}

TDeviceContext::~TDeviceContext() = default;

int TDeviceContext::DeviceCaps(int index) const {
  int value = 0;
  // The back end's answer takes precedence over the copied caps.
  if (FBackend->DeviceCaps(*this, index, value)) return value;
  return FCaps.Get(index);
}

XFORM TDeviceContext::PageTransform() const {
  const TDcState& s = FState;
  XFORM x;
  // A zero window extent counts as scale 1. Example: WindowOrg 100, WindowExt 1000, ViewportExt
  // 500, ViewportOrg 0 give sx 0.5 and eDx -50, so logical 300 maps to 100.
  const double sx = s.WindowExt.cx ? static_cast<double>(s.ViewportExt.cx) / s.WindowExt.cx : 1.0;
  const double sy = s.WindowExt.cy ? static_cast<double>(s.ViewportExt.cy) / s.WindowExt.cy : 1.0;
  x.eM11 = static_cast<FLOAT>(sx);
  x.eM22 = static_cast<FLOAT>(sy);
  x.eDx = static_cast<FLOAT>(s.ViewportOrg.x - s.WindowOrg.x * sx);
  x.eDy = static_cast<FLOAT>(s.ViewportOrg.y - s.WindowOrg.y * sy);
  return x;
}

XFORM TDeviceContext::DeviceTransform() const {
  // The world transform applies only in GM_ADVANCED, and it runs before the page mapping.
  if (FState.GraphicsMode != GM_ADVANCED) return PageTransform();
  return Multiply(FState.WorldTransform, PageTransform());
}

void TDeviceContext::LogicalToDevice(double& x, double& y) const {
  const TDcState& s = FState;
  double px = x, py = y;
  if (s.GraphicsMode == GM_ADVANCED) {
    const XFORM& w = s.WorldTransform;
    px = x * w.eM11 + y * w.eM21 + w.eDx;
    py = x * w.eM12 + y * w.eM22 + w.eDy;
  }
  // Page mapping in double precision (XFORM's floats lose whole pixels on
  // large coordinates).
  const double sx = s.WindowExt.cx ? static_cast<double>(s.ViewportExt.cx) / s.WindowExt.cx : 1.0;
  const double sy = s.WindowExt.cy ? static_cast<double>(s.ViewportExt.cy) / s.WindowExt.cy : 1.0;
  x = (px - s.WindowOrg.x) * sx + s.ViewportOrg.x;
  y = (py - s.WindowOrg.y) * sy + s.ViewportOrg.y;
}

void TDeviceContext::DeviceToLogical(double& x, double& y) const {
  const TDcState& s = FState;
  const double sx = s.WindowExt.cx ? static_cast<double>(s.ViewportExt.cx) / s.WindowExt.cx : 1.0;
  const double sy = s.WindowExt.cy ? static_cast<double>(s.ViewportExt.cy) / s.WindowExt.cy : 1.0;
  // A zero viewport extent makes the scale 0, and the coordinate then maps to 0.
  double px = sx ? (x - s.ViewportOrg.x) / sx + s.WindowOrg.x : 0;
  double py = sy ? (y - s.ViewportOrg.y) / sy + s.WindowOrg.y : 0;
  if (s.GraphicsMode == GM_ADVANCED) {
    const XFORM& w = s.WorldTransform;
    const double det = static_cast<double>(w.eM11) * w.eM22 - static_cast<double>(w.eM12) * w.eM21;
    // A world transform with determinant 0 has no inverse and is left unapplied.
    if (det != 0) {
      const double dx = px - w.eDx, dy = py - w.eDy;
      // Applies the inverse of the 2 x 2 part to the point less the translation, which undoes the
      // forward formulas in LogicalToDevice.
      px = (dx * w.eM22 - dy * w.eM21) / det;
      py = (dy * w.eM11 - dx * w.eM12) / det;
    }
  }
  x = px;
  y = py;
}

namespace {

// The length of (a, b). Unrotated mappings, nearly all of them, have one
// part zero, where the length is exactly the other's magnitude; hypot is
// asked only for the rest, as it is slow and this runs for every text measured.
double VectorLength(double a, double b) {
  if (b == 0) return std::abs(a);
  if (a == 0) return std::abs(b);
  return std::hypot(a, b);
}

}  // namespace

double TDeviceContext::LogicalToDeviceLengthX(double d) const {
  const XFORM x = DeviceTransform();
  // Scales by the length of the image of the logical x unit vector. The answer is never negative,
  // even when axes are flipped, and it stays right under rotation.
  return std::abs(d) * VectorLength(static_cast<double>(x.eM11), static_cast<double>(x.eM12));
}

double TDeviceContext::LogicalToDeviceLengthY(double d) const {
  const XFORM x = DeviceTransform();
  return std::abs(d) * VectorLength(static_cast<double>(x.eM21), static_cast<double>(x.eM22));
}

double TDeviceContext::DeviceToLogicalLengthX(double d) const {
  const double unit = LogicalToDeviceLengthX(1.0);
  // A degenerate mapping (unit length 0) returns the length unchanged instead of dividing by zero.
  return unit > 0 ? std::abs(d) / unit : std::abs(d);
}

double TDeviceContext::DeviceToLogicalLengthY(double d) const {
  const double unit = LogicalToDeviceLengthY(1.0);
  return unit > 0 ? std::abs(d) / unit : std::abs(d);
}

// Memory DCs are bounded by their selected bitmap, or 1 x 1 without one. Other DCs are bounded by
// the caps resolution.
RECT TDeviceContext::DeviceBounds() const {
  if (FObjectType == OBJ_MEMDC) {
    if (FState.Bitmap) return RECT{0, 0, FState.Bitmap->Width(), FState.Bitmap->Height()};
    return RECT{0, 0, 1, 1};
  }
  return RECT{0, 0, FCaps.HorzRes, FCaps.VertRes};
}

// The effective clip is the device bounds intersected with the clip region and the meta region,
// whichever are set.
TRegion TDeviceContext::EffectiveClip() const {
  // One clip region inside the device is the answer itself (a drawing call
  // into a painted window asks this every time).
  const bool clipOnly = FState.ClipRegion && !FState.MetaRegion, metaOnly = !FState.ClipRegion && FState.MetaRegion;
  if (clipOnly || metaOnly) {
    const TRegion& only = clipOnly ? *FState.ClipRegion : *FState.MetaRegion;
    const RECT bounds = DeviceBounds(), box = only.Box();
    if (only.IsEmpty() ||
        (bounds.left <= box.left && bounds.top <= box.top && box.right <= bounds.right && box.bottom <= bounds.bottom))
      return only;
  }
  // With neither region set, the answer is the whole device.
  TRegion clip(DeviceBounds());
  if (FState.ClipRegion) clip = TRegion::Combine(clip, *FState.ClipRegion, RGN_AND);
  if (FState.MetaRegion) clip = TRegion::Combine(clip, *FState.MetaRegion, RGN_AND);
  return clip;
}

// Caches the realized font, keyed by font handle id and the x and y scales. It is realized again
// when any of the three changes, e.g. after a mapping mode change.
const TRealizedFont& TDeviceContext::Font() const {
  // LogicalToDeviceLength{X,Y}(1.0) from one transform: this runs for every
  // text measured.
  const XFORM x = DeviceTransform();
  const double sx = VectorLength(static_cast<double>(x.eM11), static_cast<double>(x.eM12));
  const double sy = VectorLength(static_cast<double>(x.eM21), static_cast<double>(x.eM22));
  // No selected font uses id 0 and a default LOGFONTW.
  const std::uint32_t id = FState.Font ? FState.Font->HandleId() : 0;
  if (!FRealized || FRealizedKey.FontId != id || FRealizedKey.Scale != sy || FRealizedKey.ScaleX != sx) {
    LOGFONTW lf;
    if (FState.Font) lf = FState.Font->LogFont;
    FRealized = RealizeFont(lf, sx, sy);
    FRealizedKey = TRealizedKey{id, sy, sx, FCaps.LogPixelsY};
  }
  return *FRealized;
}

// ---------------------------------------------------------------------------

HDC CreateDeviceContext(std::unique_ptr<TDcBackend> backend, HDC reference, DWORD objectType) {
  TDeviceCaps caps = TDeviceCaps::Screen();
  // A valid reference DC lends its caps; otherwise the screen's are used.
  if (TDeviceContext* ref = DeviceContextFromHandle(reference)) caps = ref->Caps();
  auto dc = std::make_shared<TDeviceContext>(std::move(backend), objectType, caps);
  TDcState& s = dc->MutableState();
  // A new DC starts with the stock black pen, white brush, system font and default palette
  // selected.
  s.PenHandle = HPEN(GetStockObject(BLACK_PEN));
  s.Pen = FindGdiObjectAs<TGdiPen>(s.PenHandle);
  s.BrushHandle = HBRUSH(GetStockObject(WHITE_BRUSH));
  s.Brush = FindGdiObjectAs<TGdiBrush>(s.BrushHandle);
  s.FontHandle = HFONT(GetStockObject(SYSTEM_FONT));
  s.Font = FindGdiObjectAs<TGdiFont>(s.FontHandle);
  s.PaletteHandle = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  s.Palette = FindGdiObjectAs<TGdiPalette>(s.PaletteHandle);
  if (objectType == OBJ_MEMDC) {
    // Memory DCs start with the platform's stock 1 x 1 monochrome bitmap.
    s.BitmapHandle = DefaultMemoryBitmap();
    s.Bitmap = FindGdiObjectAs<TGdiBitmap>(s.BitmapHandle);
  }
  // The DC is in the table and the registry before Attached runs, so the back end sees a fully
  // registered DC.
  const std::uint32_t id = RegisterGdiObject(dc);
  {
    TDcRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    r.Ids.insert(id);
  }
  dc->Backend().Attached(*dc);
  return HDC::FromId(id);
}

TDeviceContext* DeviceContextFromHandle(HDC dc) {
  // Every GDI call starts here.
  return AsDeviceContext(FindGdiObjectLink(dc.Id));  // the table keeps it alive
}

BOOL DestroyDeviceContext(HDC handle) {
  auto dc = FindGdiObjectAs<TDeviceContext>(handle);
  // An unknown handle, or a stock DC, answers FALSE and nothing changes.
  if (!dc || dc->IsStock()) return FALSE;
  // Detaching runs first, while the DC is still registered and reachable through its handle.
  dc->Backend().Detaching(*dc);
  {
    TDcRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    r.Ids.erase(handle.Id);
  }
  UnregisterGdiObject(handle.Id);
  return TRUE;
}

void ForEachLiveDeviceContext(const std::function<void(TDeviceContext&)>& visit) {
  // Ids are taken under the lock and visited outside it: a visit may make or
  // delete DCs. A handful of DCs live at a time, so a fixed buffer nearly
  // always holds them.
  constexpr std::size_t kFew = 16;
  // Up to kFew ids are copied into the stack array; beyond that they go into the vector, and ids
  // points at whichever holds them.
  std::array<std::uint32_t, kFew> few;
  std::vector<std::uint32_t> many;
  const std::uint32_t* ids = few.data();
  std::size_t count = 0;
  {
    TDcRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    count = r.Ids.size();
    if (count <= kFew) {
      std::copy(r.Ids.begin(), r.Ids.end(), few.begin());
    } else {
      many.assign(r.Ids.begin(), r.Ids.end());
      ids = many.data();
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    // The shared pointer keeps the DC alive during the visit. An id whose DC was destroyed by an
    // earlier visit is skipped when the lookup yields no DC.
    const std::shared_ptr<TGdiObject> object = FindGdiObject(ids[i]);
    if (TDeviceContext* dc = AsDeviceContext(object.get())) visit(*dc);
  }
}

// Returns shared pointers, so the listed DCs stay alive for as long as the caller holds the
// vector, even if they are destroyed meanwhile.
std::vector<std::shared_ptr<TDeviceContext>> LiveDeviceContexts() {
  std::vector<std::uint32_t> ids;
  {
    TDcRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    ids.assign(r.Ids.begin(), r.Ids.end());
  }
  std::vector<std::shared_ptr<TDeviceContext>> out;
  for (std::uint32_t id : ids) {
    // Ids whose object is gone or is not a DC are left out.
    if (auto dc = std::dynamic_pointer_cast<TDeviceContext>(FindGdiObject(id))) out.push_back(dc);
  }
  return out;
}

}  // namespace tabrix
