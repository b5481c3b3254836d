// Device contexts: creation, object selection, the save stack, attributes and
// coordinate spaces. Each function updates the DC state, then tells the back
// end (see DcBackend.h for the order).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/Limits.h"
#include "platform/base/Numeric.h"
#include "platform/win/gdi/BitmapBackend.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

namespace {

TDeviceContext* Dc(HDC h) { return DeviceContextFromHandle(h); }

bool IsIdentity(const XFORM& x) {
  // This is an exact comparison, so a transform that is only close to the identity still counts as
  // non-identity.
  return x.eM11 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eM22 == 1 && x.eDx == 0 && x.eDy == 0;
}

// MM_ISOTROPIC keeps one logical unit the same size along both axes: the
// viewport extent shrinks along the axis that would be larger.
void FixIsotropic(TDcState& s) {
  // Only MM_ISOTROPIC is adjusted. A zero window extent returns early, which avoids a division by
  // zero.
  if (s.MapMode != MM_ISOTROPIC || !s.WindowExt.cx || !s.WindowExt.cy) return;
  const double sx = std::abs(static_cast<double>(s.ViewportExt.cx) / s.WindowExt.cx);
  const double sy = std::abs(static_cast<double>(s.ViewportExt.cy) / s.WindowExt.cy);
  // For example, window 100x100 and viewport 200x50 give sx = 2 and sy = 0.5. Since sy < sx,
  // viewport cx becomes 100 * 0.5 = 50, giving 50x50. The sign factors keep the viewport's
  // original direction on the changed axis.
  if (sx < sy) {
    const double cy =
        static_cast<double>(s.WindowExt.cy) * sx * (s.ViewportExt.cy < 0 ? -1 : 1) * (s.WindowExt.cy < 0 ? -1 : 1);
    s.ViewportExt.cy = RoundToInt32(cy);
  } else if (sy < sx) {
    const double cx =
        static_cast<double>(s.WindowExt.cx) * sy * (s.ViewportExt.cx < 0 ? -1 : 1) * (s.WindowExt.cx < 0 ? -1 : 1);
    s.ViewportExt.cx = RoundToInt32(cx);
  }
}

// The extents a fixed mapping mode gets on this device.
void SetFixedExtents(TDeviceContext& dc, int mode) {
  TDcState& s = dc.MutableState();
  const TDeviceCaps& c = dc.Caps();
  // These are logical units per millimetre. The English modes and twips divide units per inch by
  // 25.4 millimetres.
  double unitsPerMm = 0;
  switch (mode) {
    case MM_LOMETRIC: unitsPerMm = 10; break;
    case MM_HIMETRIC: unitsPerMm = 100; break;
    case MM_LOENGLISH: unitsPerMm = 100 / 25.4; break;
    case MM_HIENGLISH: unitsPerMm = 1000 / 25.4; break;
    case MM_TWIPS: unitsPerMm = 1440 / 25.4; break;
    // Any other mode returns early, and its extents are left untouched.
    default: return;
  }
  // The window extent is the device's physical size in logical units and the viewport extent is
  // its size in pixels, so their ratio sets the number of pixels per logical unit.
  s.WindowExt = SIZE{RoundToInt32(c.HorzSizeMm * unitsPerMm), RoundToInt32(c.VertSizeMm * unitsPerMm)};
  s.ViewportExt = SIZE{c.HorzRes, -c.VertRes};  // y grows upwards
}

bool Scalable(const TDcState& s) { return s.MapMode == MM_ISOTROPIC || s.MapMode == MM_ANISOTROPIC; }

}  // namespace

// ---------------------------------------------------------------------------
// Creation

HDC GetDC(std::nullptr_t) {
  // The screen DC is created once, on first call, and reused. Marking it stock makes DeleteDC
  // refuse it.
  static const HDC screen = [] {
    HDC h = CreateDeviceContext(std::make_unique<TDcBackend>(), HDC(), OBJ_DC);
    if (TDeviceContext* dc = DeviceContextFromHandle(h)) MarkStockObject(*dc);  // never deleted
    return h;
  }();
  return screen;
}

// Nothing is released; this only reports 1 for a live DC and 0 otherwise.
int ReleaseDC(std::nullptr_t, HDC dc) { return Dc(dc) ? 1 : 0; }

HDC CreateCompatibleDC(HDC reference) {
  // A null reference is allowed, but a non-null handle that is not a live DC fails.
  if (reference && !Dc(reference)) return HDC();
  return CreateDeviceContext(CreateBitmapBackend(), reference, OBJ_MEMDC);
}

BOOL DeleteDC(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  // Stock DCs, such as the one GetDC returns, cannot be deleted.
  if (!ctx || ctx->IsStock()) return FALSE;
  return DestroyDeviceContext(dc);
}

int GetDeviceCaps(HDC dc, int index) {
  TDeviceContext* ctx = Dc(dc);
  return ctx ? ctx->DeviceCaps(index) : 0;
}

// ---------------------------------------------------------------------------
// Objects

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  TDeviceContext* ctx = Dc(dc);
  auto obj = FindGdiObject(object.Id);
  if (!ctx || !obj) return HGDIOBJ();
  // The state takes over the reference found (the object lives on in it).
  const TGdiObject& selected = *obj;
  TDcState& s = ctx->MutableState();
  HGDIOBJ old;
  switch (obj->ObjectType()) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      old = s.PenHandle;
      s.PenHandle = HPEN(object);
      s.Pen = std::static_pointer_cast<TGdiPen>(std::move(obj));
      break;
    case OBJ_BRUSH:
      old = s.BrushHandle;
      s.BrushHandle = HBRUSH(object);
      s.Brush = std::static_pointer_cast<TGdiBrush>(std::move(obj));
      break;
    case OBJ_FONT:
      old = s.FontHandle;
      s.FontHandle = HFONT(object);
      s.Font = std::static_pointer_cast<TGdiFont>(std::move(obj));
      break;
    case OBJ_BITMAP: {
      // Bitmaps can only be selected into memory DCs. Anywhere else the call fails and changes
      // nothing.
      if (ctx->ObjectType() != OBJ_MEMDC) return HGDIOBJ();
      // A bitmap (other than the stock one) is in one memory DC at a time.
      if (!obj->IsStock()) {
        // Every live DC is scanned. Reselecting a bitmap into the DC that already holds it is
        // allowed.
        for (const auto& other : LiveDeviceContexts()) {
          if (other.get() != ctx && other->State().Bitmap.get() == obj.get()) return HGDIOBJ();
        }
      }
      old = s.BitmapHandle;
      s.BitmapHandle = HBITMAP(object);
      s.Bitmap = std::static_pointer_cast<TGdiBitmap>(std::move(obj));
      break;
    }
    case OBJ_REGION: {
      // Region selection goes through SelectClipRgn and returns its complexity code as a handle
      // id, not a previous object. The back end's SelectObject is not called for regions.
      const int result = SelectClipRgn(dc, HRGN(object));
      return HGDIOBJ::FromId(static_cast<std::uint32_t>(result));
    }
    // Any other object type, including palettes (see SelectPalette), fails and leaves the state
    // unchanged.
    default: return HGDIOBJ();
  }
  ctx->Backend().SelectObject(*ctx, object, selected);
  return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return HGDIOBJ();
  const TDcState& s = ctx->State();
  switch (type) {
    case OBJ_PEN:
    // Both pen kinds share one slot in the state.
    case OBJ_EXTPEN: return s.PenHandle;
    case OBJ_BRUSH: return s.BrushHandle;
    case OBJ_FONT: return s.FontHandle;
    case OBJ_BITMAP: return s.BitmapHandle;
    case OBJ_PAL: return s.PaletteHandle;
    default: return HGDIOBJ();
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  TDeviceContext* ctx = Dc(dc);
  auto p = FindGdiObjectAs<TGdiPalette>(palette);
  if (!ctx || !p) return HPALETTE();
  TDcState& s = ctx->MutableState();
  const HPALETTE old = s.PaletteHandle;
  s.PaletteHandle = palette;
  // The shared pointer in the state keeps the palette alive while it is selected.
  s.Palette = p;
  ctx->Backend().SelectPalette(*ctx, palette, forceBackground);
  return old;
}

UINT RealizePalette(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return GDI_ERROR;
  ctx->Backend().RealizePalette(*ctx);
  // Any live DC gets 0, after the back end has been called.
  return 0;  // a true-colour device maps no entries
}

// ---------------------------------------------------------------------------
// Save stack

int SaveDC(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  // At most kMaxSaveDepth levels can be saved, and 0 signals failure. On success the new depth is
  // returned, which is the 1-based level RestoreDC accepts.
  if (!ctx || ctx->SaveStack().size() >= kMaxSaveDepth) return 0;
  // The whole state is copied, including its object references, so objects selected at save time
  // stay alive while saved.
  ctx->SaveStack().push_back(ctx->State());
  ctx->Backend().SaveDC(*ctx);
  return static_cast<int>(ctx->SaveStack().size());
}

BOOL RestoreDC(HDC dc, int saved) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  auto& stack = ctx->SaveStack();
  const long size = static_cast<long>(stack.size());
  // Negative: relative to the top (-1 is the last save); positive: absolute.
  const long target = saved < 0 ? size + saved + 1 : saved;
  if (saved == 0 || target < 1 || target > size) return FALSE;
  ctx->MutableState() = std::move(stack[static_cast<std::size_t>(target - 1)]);
  // The restored entry and every entry above it are dropped. Restoring level 2 out of 3 leaves one
  // saved state.
  stack.resize(static_cast<std::size_t>(target - 1));
  // The back end receives the caller's raw value, not the resolved level.
  ctx->Backend().RestoreDC(*ctx, saved);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Attributes

COLORREF SetTextColor(HDC dc, COLORREF color) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return CLR_INVALID;
  const COLORREF old = ctx->State().TextColor;
  ctx->MutableState().TextColor = color;
  ctx->Backend().SetTextColor(*ctx, color);
  return old;
}

COLORREF GetTextColor(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return CLR_INVALID;
  return ctx->State().TextColor;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return CLR_INVALID;
  const COLORREF old = ctx->State().BkColor;
  ctx->MutableState().BkColor = color;
  ctx->Backend().SetBkColor(*ctx, color);
  return old;
}

int SetBkMode(HDC dc, int mode) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  // Invalid modes return 0, the same as a failed call, and leave the mode unchanged.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  const int old = ctx->State().BkMode;
  ctx->MutableState().BkMode = mode;
  ctx->Backend().SetBkMode(*ctx, mode);
  return old;
}

UINT SetTextAlign(HDC dc, UINT align) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return GDI_ERROR;
  const UINT old = ctx->State().TextAlign;
  ctx->MutableState().TextAlign = align;
  ctx->Backend().SetTextAlign(*ctx, align);
  return old;
}

int SetTextCharacterExtra(HDC dc, int extra) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return static_cast<int>(0x80000000u);
  const int old = ctx->State().CharExtra;
  ctx->MutableState().CharExtra = extra;
  ctx->Backend().SetTextCharacterExtra(*ctx, extra);
  return old;
}

BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  // A break count of zero or below turns justification off. The state is cleared, but the back end
  // still gets the raw arguments.
  ctx->MutableState().BreakExtra = breakCount > 0 ? breakExtra : 0;
  ctx->MutableState().BreakCount = std::max(breakCount, 0);
  ctx->Backend().SetTextJustification(*ctx, breakExtra, breakCount);
  return TRUE;
}

int SetROP2(HDC dc, int rop2) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  // The ROP2 codes are checked as one contiguous range.
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  const int old = ctx->State().Rop2;
  ctx->MutableState().Rop2 = rop2;
  ctx->Backend().SetROP2(*ctx, rop2);
  return old;
}

int SetPolyFillMode(HDC dc, int mode) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  if (mode != ALTERNATE && mode != WINDING) return 0;
  const int old = ctx->State().PolyFillMode;
  ctx->MutableState().PolyFillMode = mode;
  ctx->Backend().SetPolyFillMode(*ctx, mode);
  return old;
}

int SetStretchBltMode(HDC dc, int mode) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int old = ctx->State().StretchBltMode;
  ctx->MutableState().StretchBltMode = mode;
  ctx->Backend().SetStretchBltMode(*ctx, mode);
  return old;
}

int SetArcDirection(HDC dc, int direction) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  const int old = ctx->State().ArcDirection;
  ctx->MutableState().ArcDirection = direction;
  ctx->Backend().SetArcDirection(*ctx, direction);
  return old;
}

BOOL SetMiterLimit(HDC dc, FLOAT limit, FLOAT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  // Writing the test in negated form also rejects NaN.
  if (!(limit >= 1.0f)) return FALSE;
  if (old) *old = ctx->State().MiterLimit;
  ctx->MutableState().MiterLimit = limit;
  ctx->Backend().SetMiterLimit(*ctx, limit);
  return TRUE;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (old) *old = ctx->State().BrushOrg;
  ctx->MutableState().BrushOrg = POINT{x, y};
  ctx->Backend().SetBrushOrgEx(*ctx, x, y);
  return TRUE;
}

DWORD SetMapperFlags(HDC dc, DWORD flags) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return GDI_ERROR;
  const DWORD old = ctx->State().MapperFlags;
  ctx->MutableState().MapperFlags = flags;
  ctx->Backend().SetMapperFlags(*ctx, flags);
  return old;
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return CLR_INVALID;
  const COLORREF old = ctx->State().DcBrushColor;
  ctx->MutableState().DcBrushColor = color;
  // This attribute is stored only; the back end is not called.
  return old;
}

// ---------------------------------------------------------------------------
// Coordinate spaces

int SetMapMode(HDC dc, int mode) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  TDcState& s = ctx->MutableState();
  const int old = s.MapMode;
  s.MapMode = mode;
  // MM_TEXT always resets both extents to 1:1.
  if (mode == MM_TEXT) {
    s.WindowExt = SIZE{1, 1};
    s.ViewportExt = SIZE{1, 1};
  } else if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
    // Switching from MM_TEXT starts from 1:1; other modes keep their extents.
    if (old == MM_TEXT) {
      s.WindowExt = SIZE{1, 1};
      s.ViewportExt = SIZE{1, 1};
    }
    // FixIsotropic does nothing for MM_ANISOTROPIC.
    FixIsotropic(s);
  } else {
    // The fixed modes recompute both extents from the device caps and discard the previous ones.
    SetFixedExtents(*ctx, mode);
  }
  ctx->Backend().SetMapMode(*ctx, mode);
  return old;
}

int GetMapMode(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  return ctx->State().MapMode;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (old) *old = ctx->State().WindowOrg;
  ctx->MutableState().WindowOrg = POINT{x, y};
  ctx->Backend().SetWindowOrgEx(*ctx, x, y);
  return TRUE;
}

BOOL GetWindowOrgEx(HDC dc, POINT* org) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (!org) return FALSE;
  *org = ctx->State().WindowOrg;
  return TRUE;
}

BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  if (old) *old = s.WindowExt;
  // The old extent is reported even in fixed modes, where the call succeeds without changing
  // anything or telling the back end.
  if (!Scalable(s)) return TRUE;  // fixed modes ignore extents
  // A zero extent is rejected because the scale it implies would be zero or undefined.
  if (cx == 0 || cy == 0) return FALSE;
  s.WindowExt = SIZE{cx, cy};
  // FixIsotropic may then shrink the viewport extent, not the window extent just set. The back end
  // gets the raw values.
  FixIsotropic(s);
  ctx->Backend().SetWindowExtEx(*ctx, cx, cy);
  return TRUE;
}

BOOL GetWindowExtEx(HDC dc, SIZE* ext) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (!ext) return FALSE;
  *ext = ctx->State().WindowExt;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (old) *old = ctx->State().ViewportOrg;
  ctx->MutableState().ViewportOrg = POINT{x, y};
  ctx->Backend().SetViewportOrgEx(*ctx, x, y);
  return TRUE;
}

BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  if (old) *old = s.ViewportExt;
  if (!Scalable(s)) return TRUE;
  if (cx == 0 || cy == 0) return FALSE;
  s.ViewportExt = SIZE{cx, cy};
  FixIsotropic(s);
  ctx->Backend().SetViewportExtEx(*ctx, cx, cy);
  return TRUE;
}

BOOL GetViewportExtEx(HDC dc, SIZE* ext) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (!ext) return FALSE;
  *ext = ctx->State().ViewportExt;
  return TRUE;
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  // The old origin is captured before the offset is added.
  if (old) *old = s.WindowOrg;
  s.WindowOrg.x = SatAdd(s.WindowOrg.x, dx);
  s.WindowOrg.y = SatAdd(s.WindowOrg.y, dy);
  ctx->Backend().OffsetWindowOrgEx(*ctx, dx, dy);
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  if (old) *old = s.ViewportOrg;
  s.ViewportOrg.x = SatAdd(s.ViewportOrg.x, dx);
  s.ViewportOrg.y = SatAdd(s.ViewportOrg.y, dy);
  ctx->Backend().OffsetViewportOrgEx(*ctx, dx, dy);
  return TRUE;
}

namespace {
bool ScaleExtent(SIZE& ext, int xNum, int xDenom, int yNum, int yDenom) {
  if (xDenom == 0 || yDenom == 0) return false;
  // The multiply is done in 64 bits so it cannot overflow before the divide, and the division
  // truncates toward zero. For example, an extent of 3 scaled by 1/2 gives 1.
  const long long cx = static_cast<long long>(ext.cx) * xNum / xDenom;
  const long long cy = static_cast<long long>(ext.cy) * yNum / yDenom;
  // A result that is zero (for example, 1 scaled by 1/2) or outside the 32-bit range fails,
  // leaving the extent as it was.
  if (cx == 0 || cy == 0 || cx > INT32_MAX || cx < INT32_MIN || cy > INT32_MAX || cy < INT32_MIN) return false;
  ext = SIZE{static_cast<LONG>(cx), static_cast<LONG>(cy)};
  return true;
}
}  // namespace

BOOL ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, SIZE* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  if (old) *old = s.WindowExt;
  if (!Scalable(s)) return TRUE;
  SIZE ext = s.WindowExt;
  if (!ScaleExtent(ext, xNum, xDenom, yNum, yDenom)) return FALSE;
  s.WindowExt = ext;
  FixIsotropic(s);
  ctx->Backend().ScaleWindowExtEx(*ctx, xNum, xDenom, yNum, yDenom);
  return TRUE;
}

BOOL ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, SIZE* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  if (old) *old = s.ViewportExt;
  if (!Scalable(s)) return TRUE;
  SIZE ext = s.ViewportExt;
  if (!ScaleExtent(ext, xNum, xDenom, yNum, yDenom)) return FALSE;
  s.ViewportExt = ext;
  FixIsotropic(s);
  ctx->Backend().ScaleViewportExtEx(*ctx, xNum, xDenom, yNum, yDenom);
  return TRUE;
}

int SetGraphicsMode(HDC dc, int mode) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  TDcState& s = ctx->MutableState();
  // Leaving the advanced mode needs the identity world transform.
  if (mode == GM_COMPATIBLE && s.GraphicsMode == GM_ADVANCED && !IsIdentity(s.WorldTransform)) return 0;
  const int old = s.GraphicsMode;
  s.GraphicsMode = mode;
  ctx->Backend().SetGraphicsMode(*ctx, mode);
  return old;
}

int GetGraphicsMode(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  return ctx->State().GraphicsMode;
}

namespace {
bool Finite(const XFORM& x) {
  return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) && std::isfinite(x.eM22) &&
         std::isfinite(x.eDx) && std::isfinite(x.eDy);
}
bool Invertible(const XFORM& x) {
  // The determinant is computed in double, and zero marks a transform that cannot be inverted.
  return static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21 != 0;
}
}  // namespace

BOOL SetWorldTransform(HDC dc, const XFORM* xform) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  // A world transform can only be set in the advanced graphics mode, and it must be finite and
  // invertible.
  if (!xform || ctx->State().GraphicsMode != GM_ADVANCED || !Finite(*xform) || !Invertible(*xform)) return FALSE;
  ctx->MutableState().WorldTransform = *xform;
  ctx->Backend().SetWorldTransform(*ctx, *xform);
  return TRUE;
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  if (s.GraphicsMode != GM_ADVANCED) return FALSE;
  XFORM result;
  switch (mode) {
    case MWT_IDENTITY: result = XFORM{}; break;
    case MWT_LEFTMULTIPLY:
      // The given transform is applied first, then the current one, matching CombineTransform's
      // order of a followed by b.
      if (!xform || !CombineTransform(&result, xform, &s.WorldTransform)) return FALSE;
      break;
    case MWT_RIGHTMULTIPLY:
      if (!xform || !CombineTransform(&result, &s.WorldTransform, xform)) return FALSE;
      break;
    case MWT_SET:
      if (!xform) return FALSE;
      result = *xform;
      break;
    default: return FALSE;
  }
  // The result is checked before it is stored, so a failure keeps the previous transform.
  if (!Finite(result) || !Invertible(result)) return FALSE;
  s.WorldTransform = result;
  // The back end receives the caller's transform and mode, not the combined result.
  ctx->Backend().ModifyWorldTransform(*ctx, xform ? *xform : XFORM{}, mode);
  return TRUE;
}

BOOL GetWorldTransform(HDC dc, XFORM* xform) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (!xform) return FALSE;
  *xform = ctx->State().WorldTransform;
  return TRUE;
}

BOOL CombineTransform(XFORM* result, const XFORM* a, const XFORM* b) {
  if (!result || !a || !b) return FALSE;
  XFORM r;
  // The result maps a point through a and then through b. For example, a translation of (5, 0)
  // followed by a scale of 2 gives eDx = 10.
  r.eM11 = a->eM11 * b->eM11 + a->eM12 * b->eM21;
  r.eM12 = a->eM11 * b->eM12 + a->eM12 * b->eM22;
  r.eM21 = a->eM21 * b->eM11 + a->eM22 * b->eM21;
  r.eM22 = a->eM21 * b->eM12 + a->eM22 * b->eM22;
  r.eDx = a->eDx * b->eM11 + a->eDy * b->eM21 + b->eDx;
  r.eDy = a->eDx * b->eM12 + a->eDy * b->eM22 + b->eDy;
  *result = r;
  return TRUE;
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  // A count of zero succeeds even when points is null.
  if (count < 0 || (!points && count)) return FALSE;
  for (int i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    ctx->LogicalToDevice(x, y);
    // Each point is rounded after mapping, so mapping to device and back can shift a point when
    // the scale is not 1.
    points[i] = POINT{RoundToInt32(x), RoundToInt32(y)};
  }
  return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (count < 0 || (!points && count)) return FALSE;
  for (int i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    ctx->DeviceToLogical(x, y);
    points[i] = POINT{RoundToInt32(x), RoundToInt32(y)};
  }
  return TRUE;
}

}  // namespace tabrix
