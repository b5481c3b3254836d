// Clipping: the clip and meta regions of a DC, kept in device pixels.

#include <algorithm>

#include "platform/base/Numeric.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiGeometry.h"

namespace tabrix {

namespace {

// A logical rectangle in device pixels (the bounding box of its corners when
// the transform rotates).
RECT DeviceRect(const TDeviceContext& dc, int left, int top, int right, int bottom) {
  // All four corners are transformed, not just two, so a rotating or mirroring transform still
  // yields a box that covers the whole rectangle. The min/max step also puts flipped edges back in
  // order: when y grows upwards, the device top comes out below the bottom and is swapped here.
  double xs[4] = {static_cast<double>(left), static_cast<double>(right), static_cast<double>(left),
                  static_cast<double>(right)};
  double ys[4] = {static_cast<double>(top), static_cast<double>(top), static_cast<double>(bottom),
                  static_cast<double>(bottom)};
  for (int i = 0; i < 4; ++i) dc.LogicalToDevice(xs[i], ys[i]);
  const double l = *std::min_element(xs, xs + 4), r = *std::max_element(xs, xs + 4);
  const double t = *std::min_element(ys, ys + 4), b = *std::max_element(ys, ys + 4);
  // Each edge is rounded on its own after the bounding box is found, so the result is the nearest
  // whole-pixel box around the transformed corners.
  return RECT{RoundToInt32(l), RoundToInt32(t), RoundToInt32(r), RoundToInt32(b)};
}

// The clip region an operation starts from: the current one, or the whole
// device surface when there is none.
TRegion CurrentClip(const TDeviceContext& dc) {
  // A copy is returned, so callers can combine with it freely; the DC state changes only when they
  // assign the result back.
  return dc.State().ClipRegion ? *dc.State().ClipRegion : TRegion(dc.DeviceBounds());
}

// Every clip setter in this file returns this value. It is the complexity of EffectiveClip, not of
// ClipRegion alone.
int Complexity(const TDeviceContext& dc) { return dc.EffectiveClip().Complexity(); }

int ApplyRegion(TDeviceContext& ctx, const TRegion* region, int mode) {
  TDcState& s = ctx.MutableState();
  // RGN_COPY with a null region removes the clip entirely. Every other mode needs a region and
  // fails with ERROR, leaving the state as it was.
  if (mode == RGN_COPY) {
    if (region) {
      s.ClipRegion = *region;
    } else {
      s.ClipRegion.reset();
    }
  } else {
    if (!region) return ERROR;
    // Because the combine starts from CurrentClip, a mode such as RGN_OR or RGN_DIFF applied with
    // no clip set works against the full device surface.
    s.ClipRegion = TRegion::Combine(CurrentClip(ctx), *region, mode);
  }
  return Complexity(ctx);
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx) return ERROR;
  // ClipRegion is held in device pixels, so the logical rectangle is converted before it is
  // combined.
  const TRegion rect(DeviceRect(*ctx, left, top, right, bottom));
  TDcState& s = ctx->MutableState();
  // With no clip yet, the rectangle itself becomes the clip, without being cut to the device
  // bounds.
  s.ClipRegion = s.ClipRegion ? TRegion::Combine(*s.ClipRegion, rect, RGN_AND) : rect;
  // The back end receives the original logical coordinates, after the state has already been
  // updated.
  ctx->Backend().IntersectClipRect(*ctx, left, top, right, bottom);
  return Complexity(*ctx);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx) return ERROR;
  const TRegion rect(DeviceRect(*ctx, left, top, right, bottom));
  ctx->MutableState().ClipRegion = TRegion::Combine(CurrentClip(*ctx), rect, RGN_DIFF);
  ctx->Backend().ExcludeClipRect(*ctx, left, top, right, bottom);
  return Complexity(*ctx);
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  // The range test treats the region modes as contiguous values from RGN_AND to RGN_COPY.
  if (!ctx || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  std::shared_ptr<TGdiRegion> rgn;
  if (region) {
    rgn = FindGdiObjectAs<TGdiRegion>(region);
    // A non-null handle that is not a live region fails. A null handle is allowed and, under
    // RGN_COPY, clears the clip.
    if (!rgn) return ERROR;
  }
  const TRegion copy = rgn ? rgn->Region : TRegion();  // the caller keeps its region
  const int result = ApplyRegion(*ctx, rgn ? &copy : nullptr, mode);
  // When ApplyRegion fails (a null region with a combining mode), the back end is not told
  // anything.
  if (result == ERROR) return ERROR;
  ctx->Backend().ExtSelectClipRgn(*ctx, rgn ? &copy : nullptr, mode);
  return result;
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx) return ERROR;
  TDcState& s = ctx->MutableState();
  // With no clip there is nothing to move, but the back end is still notified and the complexity
  // is still returned.
  if (s.ClipRegion) {
    // The offset is converted as a vector: two points are transformed and subtracted, so the
    // translation parts cancel and only scaling applies. For example, with a scale of 2, dx = 5
    // moves the clip by 10 pixels.
    double x0 = 0, y0 = 0, x1 = dx, y1 = dy;
    ctx->LogicalToDevice(x0, y0);
    ctx->LogicalToDevice(x1, y1);
    s.ClipRegion->Offset(RoundToInt32(x1 - x0), RoundToInt32(y1 - y0));
  }
  ctx->Backend().OffsetClipRgn(*ctx, dx, dy);
  return Complexity(*ctx);
}

int GetClipBox(HDC dc, RECT* rect) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx || !rect) return ERROR;
  // The box comes from the effective clip and is mapped back to logical units. NormalizedRect
  // reorders the edges that a flipped axis swaps.
  const TRegion clip = ctx->EffectiveClip();
  const RECT box = clip.Box();
  double x0 = box.left, y0 = box.top, x1 = box.right, y1 = box.bottom;
  ctx->DeviceToLogical(x0, y0);
  ctx->DeviceToLogical(x1, y1);
  *rect = NormalizedRect(RECT{RoundToInt32(x0), RoundToInt32(y0), RoundToInt32(x1), RoundToInt32(y1)});
  return clip.Complexity();
}

int GetClipRgn(HDC dc, HRGN region) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  auto rgn = FindGdiObjectAs<TGdiRegion>(region);
  // The return codes are -1 when the DC or region is invalid, 0 when no clip is set (the caller's
  // region is left unchanged), and 1 when the clip was copied in device pixels.
  if (!ctx || !rgn) return -1;
  if (!ctx->State().ClipRegion) return 0;
  rgn->Region = *ctx->State().ClipRegion;
  return 1;
}

int SetMetaRgn(HDC dc) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx) return ERROR;
  TDcState& s = ctx->MutableState();
  if (s.ClipRegion) {
    // The clip is intersected into the meta region and then cleared, so later clip calls start
    // fresh. With no clip set, the meta region is left unchanged.
    s.MetaRegion = s.MetaRegion ? TRegion::Combine(*s.MetaRegion, *s.ClipRegion, RGN_AND) : *s.ClipRegion;
    s.ClipRegion.reset();
  }
  ctx->Backend().SetMetaRgn(*ctx);
  return Complexity(*ctx);
}

BOOL SelectClipPath(HDC dc, int mode) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx || mode < RGN_AND || mode > RGN_COPY) return FALSE;
  TDcState& s = ctx->MutableState();
  // Without a path this fails before anything changes, so the clip stays as it was.
  if (!s.HasPath) return FALSE;
  const TRegion region = RegionFromPath(s.Path, s.PolyFillMode, ctx->DeviceBounds());
  // The return value is ignored here: a non-null region always passes ApplyRegion's null check.
  ApplyRegion(*ctx, &region, mode);
  // Selecting the path as the clip consumes it, so a second call fails until a new path is built.
  s.Path.Clear();
  s.HasPath = false;
  ctx->Backend().SelectClipPath(*ctx, mode);
  return TRUE;
}

}  // namespace tabrix
