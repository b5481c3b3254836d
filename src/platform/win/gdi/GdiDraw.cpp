// Drawing calls of a DC: lines, shapes, paths, regions and bitmaps. Each
// checks its arguments, adds its figure to the path when a path bracket is
// open, hands the call to the back end and moves the current position.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/base/Limits.h"
#include "platform/base/Numeric.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiGeometry.h"

namespace tabrix {

namespace {

// Resolves a handle to its context. Nearly every call below begins here and returns its failure
// value when the result is null.
TDeviceContext* Dc(HDC h) { return DeviceContextFromHandle(h); }

// The flag handed to the shape path builders below. It is true only when the DC's graphics mode is
// GM_ADVANCED.
bool Inclusive(const TDeviceContext& dc) { return dc.State().GraphicsMode == GM_ADVANCED; }

// Adds a logical figure to the DC's path with its curves intact.
void AddFigure(TDeviceContext& dc, const TGdiPath& logical) {
  // The figure is converted to device space before it is copied, so the DC's path always holds
  // device coordinates. GetPath converts them back to logical ones.
  const TGdiPath device = ToDevice(dc, logical);
  TGdiPath& path = dc.MutableState().Path;
  const auto& pts = device.Points();
  std::size_t i = 0;
  while (i < pts.size()) {
    // The close flag is stripped to find the point's kind. It is applied only after a line or
    // curve end has been appended; on a move it is ignored.
    const BYTE kind = pts[i].type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      path.MoveTo(pts[i].x, pts[i].y);
      ++i;
    } else if (kind == PT_LINETO) {
      path.LineTo(pts[i].x, pts[i].y);
      if (pts[i].type & PT_CLOSEFIGURE) path.CloseFigure();
      ++i;
    } else if (i + 2 < pts.size()) {
      path.BezierTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
      if (pts[i + 2].type & PT_CLOSEFIGURE) path.CloseFigure();
      i += 3;
    } else {
      break;
    }
  }
}

// A line needs a figure to extend. With none open, one is started at the current position, which
// is converted from logical to device first, so the line begins where the pen stands.
void PathLineTo(TDeviceContext& dc, int x, int y) {
  double dx = x, dy = y;
  dc.LogicalToDevice(dx, dy);
  TGdiPath& path = dc.MutableState().Path;
  if (!path.HasOpenFigure()) {
    double cx = dc.State().CurrentPosition.x, cy = dc.State().CurrentPosition.y;
    dc.LogicalToDevice(cx, cy);
    path.MoveTo(cx, cy);
  }
  path.LineTo(dx, dy);
}

// Starts a new figure at the given logical point, converted to device space.
void PathMoveTo(TDeviceContext& dc, int x, int y) {
  double dx = x, dy = y;
  dc.LogicalToDevice(dx, dy);
  dc.MutableState().Path.MoveTo(dx, dy);
}

// p must hold three points: two control points and the end point. As with PathLineTo, a figure is
// opened at the current position when none is open.
void PathBezierTo(TDeviceContext& dc, const POINT* p) {
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = p[i].x;
    y[i] = p[i].y;
    dc.LogicalToDevice(x[i], y[i]);
  }
  TGdiPath& path = dc.MutableState().Path;
  if (!path.HasOpenFigure()) {
    double cx = dc.State().CurrentPosition.x, cy = dc.State().CurrentPosition.y;
    dc.LogicalToDevice(cx, cy);
    path.MoveTo(cx, cy);
  }
  path.BezierTo(x[0], y[0], x[1], y[1], x[2], y[2]);
}

// True from BeginPath until EndPath or AbortPath. While it holds, the drawing calls also record
// their figures.
bool InPath(const TDeviceContext& dc) { return dc.State().InPath; }

// b - a clamped to the 32-bit range.
int Span(LONG a, LONG b) { return SatAdd(b, -static_cast<std::int64_t>(a)); }

// A rectangle brought into +-2^30, where its width and height are exact
// integers (no device reaches that far).
RECT Tame(const RECT& r) {
  // Each edge is clamped on its own. Clamping keeps order, so an inverted rectangle stays inverted
  // or becomes empty, but never turns the right way round.
  constexpr LONG kFar = 1 << 30;
  return RECT{std::clamp(r.left, -kFar, kFar), std::clamp(r.top, -kFar, kFar), std::clamp(r.right, -kFar, kFar),
              std::clamp(r.bottom, -kFar, kFar)};
}

// Bits 16 to 23 hold the ternary operation. Shifting right by two lines the outputs for source 1
// up with those for source 0, and mask 0x33 keeps the source-0 slots. Equal halves mean the result
// ignores the source. PATCOPY (0xF0) gives 0x30 against 0x30, so no source is read. SRCCOPY (0xCC)
// gives 0x33 against 0x00, so a source is read.
bool UsesSource(DWORD rop) {
  const DWORD r = (rop >> 16) & 0xFF;
  return ((r >> 2) & 0x33) != (r & 0x33);
}

}  // namespace

// ---------------------------------------------------------------------------
// Current position and lines

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  // The old position is reported before it is overwritten.
  if (old) *old = ctx->State().CurrentPosition;
  if (InPath(*ctx)) PathMoveTo(*ctx, x, y);
  ctx->MutableState().CurrentPosition = POINT{x, y};
  // The back end is told only after the path and the stored position are both updated.
  ctx->Backend().MoveToEx(*ctx, x, y);
  return TRUE;
}

// Returns the stored position as it is, in logical coordinates.
BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !position) return FALSE;
  *position = ctx->State().CurrentPosition;
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  // The path is extended before the position is replaced. PathLineTo may need the old position to
  // open a figure.
  if (InPath(*ctx)) PathLineTo(*ctx, x, y);
  const BOOL ok = ctx->Backend().LineTo(*ctx, x, y);
  // The position moves to the end point even when the back end fails.
  ctx->MutableState().CurrentPosition = POINT{x, y};
  return ok;
}

// Needs 2 to kMaxPolyPoints points. Unlike PolylineTo, it starts its own figure at the first point
// and leaves the current position unchanged.
BOOL Polyline(HDC dc, const POINT* points, int count) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !points || count < 2 || static_cast<std::size_t>(count) > kMaxPolyPoints) return FALSE;
  if (InPath(*ctx)) {
    PathMoveTo(*ctx, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) PathLineTo(*ctx, points[i].x, points[i].y);
  }
  return ctx->Backend().Polyline(*ctx, points, count);
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  TDeviceContext* ctx = Dc(dc);
  // Every point is a line end. The first line starts at the current position, which afterwards
  // moves to the last point whatever the back end returns.
  if (!ctx || !points || count < 1 || count > kMaxPolyPoints) return FALSE;
  if (InPath(*ctx)) {
    for (DWORD i = 0; i < count; ++i) PathLineTo(*ctx, points[i].x, points[i].y);
  }
  const BOOL ok = ctx->Backend().PolylineTo(*ctx, points, count);
  ctx->MutableState().CurrentPosition = points[count - 1];
  return ok;
}

// The same figure as Polyline, closed back to its first point.
BOOL Polygon(HDC dc, const POINT* points, int count) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !points || count < 2 || static_cast<std::size_t>(count) > kMaxPolyPoints) return FALSE;
  if (InPath(*ctx)) {
    PathMoveTo(*ctx, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) PathLineTo(*ctx, points[i].x, points[i].y);
    ctx->MutableState().Path.CloseFigure();
  }
  return ctx->Backend().Polygon(*ctx, points, count);
}

// All counts are checked before anything is recorded or drawn. The running total is tested after
// each addition, so it never grows past kMaxPolyPoints plus one count.
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !points || !counts || polygons < 1) return FALSE;
  std::size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += static_cast<std::size_t>(counts[i]);
    if (total > kMaxPolyPoints) return FALSE;
  }
  if (InPath(*ctx)) {
    // The offset of the current polygon's first point in the flat points array. It advances by
    // each polygon's count.
    std::size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
      PathMoveTo(*ctx, points[at].x, points[at].y);
      for (int k = 1; k < counts[i]; ++k) PathLineTo(*ctx, points[at + k].x, points[at + k].y);
      ctx->MutableState().Path.CloseFigure();
      at += static_cast<std::size_t>(counts[i]);
    }
  }
  return ctx->Backend().PolyPolygon(*ctx, points, counts, polygons);
}

// Like PolyPolygon, but the figures are left open.
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !points || !counts || polylines < 1) return FALSE;
  std::size_t total = 0;
  for (DWORD i = 0; i < polylines; ++i) {
    if (counts[i] < 2) return FALSE;
    total += counts[i];
    if (total > kMaxPolyPoints) return FALSE;
  }
  if (InPath(*ctx)) {
    std::size_t at = 0;
    for (DWORD i = 0; i < polylines; ++i) {
      PathMoveTo(*ctx, points[at].x, points[at].y);
      for (DWORD k = 1; k < counts[i]; ++k) PathLineTo(*ctx, points[at + k].x, points[at + k].y);
      at += counts[i];
    }
  }
  return ctx->Backend().PolyPolyline(*ctx, points, counts, polylines);
}

// One start point followed by curves of three points each, so counts of 4, 7 and 10 pass. A count
// of 5 fails because (5 - 1) % 3 is 1. The loop takes curves at 1, 4, 7 and so on.
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !points || count < 4 || (count - 1) % 3 != 0 || count > kMaxPolyPoints) return FALSE;
  if (InPath(*ctx)) {
    PathMoveTo(*ctx, points[0].x, points[0].y);
    for (DWORD i = 1; i + 2 < count; i += 3) PathBezierTo(*ctx, points + i);
  }
  return ctx->Backend().PolyBezier(*ctx, points, count);
}

BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count) {
  TDeviceContext* ctx = Dc(dc);
  // Every group of three points is one curve. The first curve starts at the current position,
  // which ends at the last point.
  if (!ctx || !points || count < 3 || count % 3 != 0 || count > kMaxPolyPoints) return FALSE;
  if (InPath(*ctx)) {
    for (DWORD i = 0; i + 2 < count; i += 3) PathBezierTo(*ctx, points + i);
  }
  const BOOL ok = ctx->Backend().PolyBezierTo(*ctx, points, count);
  ctx->MutableState().CurrentPosition = points[count - 1];
  return ok;
}

// ---------------------------------------------------------------------------
// Shapes

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  // The shape calls record a whole closed figure when a path is open, and never move the current
  // position.
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (InPath(*ctx)) AddFigure(*ctx, RectanglePath(left, top, right, bottom, Inclusive(*ctx)));
  return ctx->Backend().Rectangle(*ctx, left, top, right, bottom);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (InPath(*ctx)) AddFigure(*ctx, RoundRectPath(left, top, right, bottom, width, height, Inclusive(*ctx)));
  return ctx->Backend().RoundRect(*ctx, left, top, right, bottom, width, height);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  if (InPath(*ctx)) AddFigure(*ctx, EllipsePath(left, top, right, bottom, Inclusive(*ctx)));
  return ctx->Backend().Ellipse(*ctx, left, top, right, bottom);
}

namespace {

// One route for all four arc kinds. Both Arc and ArcTo map to the plain arc figure. ArcPath also
// returns the arc's logical start point in sx and sy, and its end point in ex and ey.
BOOL ArcCall(HDC dc, TDcBackend::TArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart,
             int xEnd, int yEnd) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  const bool ccw = ctx->State().ArcDirection == AD_COUNTERCLOCKWISE;
  const TArcFigure figure = kind == TDcBackend::TArcKind::Pie     ? TArcFigure::Pie
                            : kind == TDcBackend::TArcKind::Chord ? TArcFigure::Chord
                                                                  : TArcFigure::Arc;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  // The arc is built even with no path open, because ArcTo needs its end point for the new current
  // position.
  const TGdiPath arc =
      ArcPath(figure, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ccw, Inclusive(*ctx), &sx, &sy, &ex, &ey);
  if (InPath(*ctx)) {
    if (kind == TDcBackend::TArcKind::ArcTo) {
      // ArcTo first draws a line from the current position to the arc's start. The start is
      // rounded to whole units because PathLineTo takes integers.
      PathLineTo(*ctx, RoundToInt32(sx), RoundToInt32(sy));
      // Continue the figure: skip the arc's own move.
      const TGdiPath device = ToDevice(*ctx, arc);
      const auto& pts = device.Points();
      TGdiPath& path = ctx->MutableState().Path;
      // Starts at 1 to skip the arc's move at 0 and copies the curves in threes. The figure stays
      // open.
      for (std::size_t i = 1; i + 2 < pts.size(); i += 3) {
        path.BezierTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
      }
    } else {
      AddFigure(*ctx, arc);
    }
  }
  const BOOL ok = ctx->Backend().ArcShape(*ctx, kind, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
  // Only ArcTo moves the current position, to the arc's rounded end point.
  if (kind == TDcBackend::TArcKind::ArcTo)
    ctx->MutableState().CurrentPosition = POINT{RoundToInt32(ex), RoundToInt32(ey)};
  return ok;
}

}  // namespace

// These four calls differ only in the kind they pass on.
BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcCall(dc, TDcBackend::TArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}
BOOL ArcTo(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcCall(dc, TDcBackend::TArcKind::ArcTo, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcCall(dc, TDcBackend::TArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcCall(dc, TDcBackend::TArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  TDeviceContext* ctx = Dc(dc);
  // Returns the back end's colour, or CLR_INVALID for an unknown handle.
  if (!ctx) return CLR_INVALID;
  return ctx->Backend().SetPixel(*ctx, x, y, color);
}

// Succeeds whenever SetPixel returns anything other than CLR_INVALID.
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
  TDeviceContext* ctx = Dc(dc);
  // Only a memory DC with a selected bitmap can be read. The point is converted to device space,
  // rounded, and must lie inside the effective clip.
  if (!ctx || ctx->ObjectType() != OBJ_MEMDC || !ctx->State().Bitmap) return CLR_INVALID;
  double dx = x, dy = y;
  ctx->LogicalToDevice(dx, dy);
  const int px = RoundToInt32(dx), py = RoundToInt32(dy);
  if (!ctx->EffectiveClip().Contains(px, py)) return CLR_INVALID;
  return ctx->State().Bitmap->GetPixelColor(px, py);
}

// ---------------------------------------------------------------------------
// Rectangles with a brush: brush selections around PatBlt.

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  TDeviceContext* ctx = Dc(dc);
  // The brush must resolve to a brush object. It is selected for one PATCOPY blit, then the
  // previous object is restored. The rectangle is not normalized, and 1 is returned whatever
  // PatBlt does.
  if (!ctx || !rect || !FindGdiObjectAs<TGdiBrush>(brush)) return 0;
  const RECT r = Tame(*rect);
  const HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, r.left, r.top, Span(r.left, r.right), Span(r.top, r.bottom), PATCOPY);
  SelectObject(dc, old);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !rect || !FindGdiObjectAs<TGdiBrush>(brush)) return 0;
  // Normalized first, so the strips below always have positive sizes. An empty rectangle counts as
  // success with nothing drawn.
  const RECT r = NormalizedRect(Tame(*rect));
  if (IsRectEmptyStrict(r)) return 1;
  const int w = Span(r.left, r.right), h = Span(r.top, r.bottom);
  const HGDIOBJ old = SelectObject(dc, brush);
  // Four one-pixel strips; the corners are painted twice, which PATCOPY leaves unchanged. For (0,
  // 0, 4, 3): the top row at y = 0, the bottom row at y = 2, and columns at x = 0 and x = 3, each
  // 4 wide or 3 high.
  PatBlt(dc, r.left, r.top, w, 1, PATCOPY);
  PatBlt(dc, r.left, SatAdd(r.bottom, -1), w, 1, PATCOPY);
  PatBlt(dc, r.left, r.top, 1, h, PATCOPY);
  PatBlt(dc, SatAdd(r.right, -1), r.top, 1, h, PATCOPY);
  SelectObject(dc, old);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  const RECT r = Tame(*rect);
  // DSTINVERT reads neither brush nor source. An unknown handle is caught inside PatBlt.
  return PatBlt(dc, r.left, r.top, Span(r.left, r.right), Span(r.top, r.bottom), DSTINVERT);
}

// ---------------------------------------------------------------------------
// Paths

BOOL BeginPath(HDC dc) {
  // Any earlier path, open or finished, is discarded.
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  s.InPath = true;
  s.HasPath = false;
  s.Path.Clear();
  ctx->Backend().BeginPath(*ctx);
  return TRUE;
}

// Fails unless a bracket is open. The points are kept, and HasPath lets the Fill, Stroke, Widen,
// Flatten and GetPath calls accept them.
BOOL EndPath(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !ctx->State().InPath) return FALSE;
  TDcState& s = ctx->MutableState();
  s.InPath = false;
  s.HasPath = true;
  ctx->Backend().EndPath(*ctx);
  return TRUE;
}

BOOL CloseFigure(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  // Only an open bracket has a figure to close.
  if (!ctx || !ctx->State().InPath) return FALSE;
  ctx->MutableState().Path.CloseFigure();
  ctx->Backend().CloseFigure(*ctx);
  return TRUE;
}

BOOL AbortPath(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  // Succeeds whether or not any path exists.
  if (!ctx) return FALSE;
  TDcState& s = ctx->MutableState();
  s.InPath = false;
  s.HasPath = false;
  s.Path.Clear();
  ctx->Backend().AbortPath(*ctx);
  return TRUE;
}

BOOL FlattenPath(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  // Needs a finished path. Its curves are replaced by line segments.
  if (!ctx || !ctx->State().HasPath) return FALSE;
  ctx->MutableState().Path = ctx->State().Path.Flattened();
  ctx->Backend().FlattenPath(*ctx);
  return TRUE;
}

namespace {

// Adds a closed polygon to `out`, always turning the same way, so that the
// union of many of them fills completely under WINDING.
void AddPositive(TGdiPath& out, const std::vector<std::pair<double, double>>& pts) {
  // Twice the signed area by the shoelace sum. For (0,0), (1,0), (1,1), (0,1) the terms are 0, 1,
  // 1 and 0, giving 2. A positive polygon is kept in order, and a negative one is emitted
  // backwards.
  double area = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    area += a.first * b.second - b.first * a.second;
  }
  const bool reverse = area < 0;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const auto& p = pts[reverse ? pts.size() - 1 - k : k];
    if (k == 0) {
      out.MoveTo(p.first, p.second);
    } else {
      out.LineTo(p.first, p.second);
    }
  }
  out.CloseFigure();
}

// The area a pen of `width` device pixels covers along `path`: one band per
// segment and one octagon per joint, all turning the same way.
TGdiPath Widened(const TGdiPath& path, double width) {
  // Half the pen width, at least 0.5. A width of 3 gives r = 1.5.
  const double r = std::max(width, 1.0) / 2;
  TGdiPath out;
  // After flattening, every point that is not a move ends a straight segment.
  const TGdiPath flat = path.Flattened();
  const auto& pts = flat.Points();
  std::size_t start = 0;
  // A regular octagon of radius r at each vertex, with corners every 45 degrees, covering the
  // joins and the ends.
  auto joint = [&](double x, double y) {
    std::vector<std::pair<double, double>> oct;
    for (int k = 0; k < 8; ++k) {
      const double a = k * 3.14159265358979323846 / 4;
      oct.emplace_back(x + r * std::cos(a), y + r * std::sin(a));
    }
    AddPositive(out, oct);
  };
  auto band = [&](const TPathPoint& a, const TPathPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // A zero-length segment has no direction; it is skipped, and its joint still covers it.
    if (len == 0) return;
    // The unit normal scaled to r. For (0,0) to (4,0) with r = 1.5, nx = 0 and ny = 1.5. The
    // band's corners are (0,1.5), (4,1.5), (4,-1.5) and (0,-1.5).
    const double nx = -dy / len * r, ny = dx / len * r;
    AddPositive(out, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
  };
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if ((pts[i].type & ~PT_CLOSEFIGURE) == PT_MOVETO) {
      // Remembers the figure's first point for the closing band.
      start = i;
      joint(pts[i].x, pts[i].y);
      continue;
    }
    band(pts[i - 1], pts[i]);
    joint(pts[i].x, pts[i].y);
    // A closed figure also gets the band back to its start.
    if (pts[i].type & PT_CLOSEFIGURE) band(pts[i], pts[start]);
  }
  return out;
}

}  // namespace

BOOL WidenPath(HDC dc) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !ctx->State().HasPath) return FALSE;
  const TGdiPen* pen = ctx->State().Pen.get();
  // A pen wider than 1 is scaled by the DC's horizontal logical-to-device factor. No pen, or a pen
  // of width 0 or 1, gives 1 device pixel.
  const double width = pen && pen->Width > 1 ? ctx->LogicalToDeviceLengthX(pen->Width) : 1.0;
  // The outline is a union of overlapping shapes: fill it with WINDING.
  ctx->MutableState().Path = Widened(ctx->State().Path, width);
  ctx->Backend().WidenPath(*ctx);
  return TRUE;
}

namespace {
// Needs a finished path and consumes it. The path is cleared and HasPath reset whatever the back
// end returns, so a second call fails.
BOOL UsePath(HDC dc, BOOL (TDcBackend::*call)(TDeviceContext&)) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !ctx->State().HasPath) return FALSE;
  const BOOL ok = (ctx->Backend().*call)(*ctx);
  TDcState& s = ctx->MutableState();
  s.Path.Clear();
  s.HasPath = false;
  return ok;
}
}  // namespace

BOOL FillPath(HDC dc) { return UsePath(dc, &TDcBackend::FillPath); }
BOOL StrokePath(HDC dc) { return UsePath(dc, &TDcBackend::StrokePath); }
BOOL StrokeAndFillPath(HDC dc) { return UsePath(dc, &TDcBackend::StrokeAndFillPath); }

int GetPath(HDC dc, POINT* points, BYTE* types, int count) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !ctx->State().HasPath) return -1;
  const auto& pts = ctx->State().Path.Points();
  // A count of zero asks for the size. The size is capped at INT32_MAX to fit the return type.
  if (count == 0) return static_cast<int>(std::min<std::size_t>(pts.size(), INT32_MAX));
  // The buffers must hold every point; a short buffer fails and nothing is written. Points are
  // mapped back to logical space and rounded.
  if (!points || !types || count < 0 || static_cast<std::size_t>(count) < pts.size()) return -1;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    double x = pts[i].x, y = pts[i].y;
    ctx->DeviceToLogical(x, y);
    points[i] = POINT{RoundToInt32(x), RoundToInt32(y)};
    types[i] = pts[i].type;
  }
  return static_cast<int>(pts.size());
}

// ---------------------------------------------------------------------------
// Regions

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  TDeviceContext* ctx = Dc(dc);
  auto rgn = FindGdiObjectAs<TGdiRegion>(region);
  auto br = FindGdiObjectAs<TGdiBrush>(brush);
  if (!ctx || !rgn || !br) return FALSE;
  // The back end gets a local copy of the region rather than the region object's own member.
  const TRegion copy = rgn->Region;
  return ctx->Backend().FillRgn(*ctx, copy, brush, *br);
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  TDeviceContext* ctx = Dc(dc);
  auto rgn = FindGdiObjectAs<TGdiRegion>(region);
  auto br = FindGdiObjectAs<TGdiBrush>(brush);
  // Negative frame sizes are rejected; zero passes through to the back end.
  if (!ctx || !rgn || !br || width < 0 || height < 0) return FALSE;
  const TRegion copy = rgn->Region;
  return ctx->Backend().FrameRgn(*ctx, copy, brush, *br, width, height);
}

BOOL PaintRgn(HDC dc, HRGN region) {
  TDeviceContext* ctx = Dc(dc);
  auto rgn = FindGdiObjectAs<TGdiRegion>(region);
  if (!ctx || !rgn) return FALSE;
  const TRegion copy = rgn->Region;
  return ctx->Backend().PaintRgn(*ctx, copy);
}

BOOL InvertRgn(HDC dc, HRGN region) {
  TDeviceContext* ctx = Dc(dc);
  auto rgn = FindGdiObjectAs<TGdiRegion>(region);
  if (!ctx || !rgn) return FALSE;
  const TRegion copy = rgn->Region;
  return ctx->Backend().InvertRgn(*ctx, copy);
}

// ---------------------------------------------------------------------------
// Bitmaps

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  TDeviceContext* ctx = Dc(dc);
  // PatBlt has no source, so any operation that reads one fails.
  if (!ctx || UsesSource(rop)) return FALSE;
  return ctx->Backend().PatBlt(*ctx, x, y, width, height, rop);
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDeviceContext* src = Dc(source);
  if (UsesSource(rop) && !src) return FALSE;
  // The source must resolve only when the operation reads it. Otherwise null is passed, even when
  // a valid source was given.
  return ctx->Backend().BitBlt(*ctx, x, y, width, height, UsesSource(rop) ? src : nullptr, xSrc, ySrc, rop);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return FALSE;
  TDeviceContext* src = Dc(source);
  if (UsesSource(rop) && !src) return FALSE;
  return ctx->Backend().StretchBlt(*ctx, x, y, width, height, UsesSource(rop) ? src : nullptr, xSrc, ySrc, wSrc, hSrc,
                                   rop);
}

BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc,
                    UINT transparent) {
  TDeviceContext* ctx = Dc(dc);
  TDeviceContext* src = Dc(source);
  // Always needs a source. Zero sizes pass; negative ones fail.
  if (!ctx || !src || width < 0 || height < 0 || wSrc < 0 || hSrc < 0) return FALSE;
  return ctx->Backend().TransparentBlt(*ctx, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, transparent);
}

BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc,
                BLENDFUNCTION blend) {
  TDeviceContext* ctx = Dc(dc);
  TDeviceContext* src = Dc(source);
  // AC_SRC_OVER is the only blend operation taken.
  if (!ctx || !src || blend.BlendOp != AC_SRC_OVER) return FALSE;
  if (width < 0 || height < 0 || wSrc < 0 || hSrc < 0) return FALSE;
  // The source rectangle must lie inside the source surface, as the platform requires.
  if (src->ObjectType() == OBJ_MEMDC && src->State().Bitmap) {
    // The far corner is computed in double, so xSrc + wSrc cannot overflow. Both corners are
    // mapped, and min and max allow for a mapping that flips an axis. Sources other than memory
    // DCs with a bitmap are not checked here.
    double x0 = xSrc, y0 = ySrc, x1 = static_cast<double>(xSrc) + wSrc, y1 = static_cast<double>(ySrc) + hSrc;
    src->LogicalToDevice(x0, y0);
    src->LogicalToDevice(x1, y1);
    const RECT b = src->DeviceBounds();
    if (std::min(x0, x1) < b.left || std::min(y0, y1) < b.top || std::max(x0, x1) > b.right ||
        std::max(y0, y1) > b.bottom) {
      return FALSE;
    }
  }
  return ctx->Backend().AlphaBlend(*ctx, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, blend);
}

namespace {

// Sizes of the caller's DIB: header with colour table, and the pixel block.
bool DibSizes(const BITMAPINFO* info, UINT usage, UINT lines, std::size_t& infoSize, std::size_t& bitsSize) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Header sizes from 40 to kMaxDibHeaderSize are accepted.
  if (h.biSize < 40 || h.biSize > kMaxDibHeaderSize) return false;
  infoSize = DibHeaderSize(h, usage);
  // For BI_BITFIELDS with a header of at least 52 bytes, the header's own size replaces the
  // computed one.
  if (h.biCompression == BI_BITFIELDS && h.biSize >= 52) infoSize = h.biSize;
  if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
    BITMAPINFOHEADER part = h;
    // A nonzero line count replaces the height and keeps its sign, so biHeight = -100 with 10
    // lines becomes -10. Zero keeps the full height.
    if (lines) part.biHeight = h.biHeight < 0 ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    bitsSize = DibImageSize(part);
    // A zero-sized image is treated as a failure.
    return bitsSize != 0;
  }
  bitsSize = h.biSizeImage;  // compressed: the header says how much there is
  return bitsSize != 0;
}

}  // namespace

int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  TDeviceContext* ctx = Dc(dc);
  std::size_t infoSize = 0, bitsSize = 0;
  // The bits and header are checked only when the operation reads a source. Otherwise both sizes
  // reach the back end as 0.
  if (!ctx || (UsesSource(rop) && !bits)) return 0;
  if (UsesSource(rop) && !DibSizes(info, usage, 0, infoSize, bitsSize)) return 0;
  return ctx->Backend().StretchDIBits(*ctx, x, y, width, height, xSrc, ySrc, wSrc, hSrc, bits, bitsSize, info, infoSize,
                                      usage, rop);
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  TDeviceContext* ctx = Dc(dc);
  std::size_t infoSize = 0, bitsSize = 0;
  // Zero lines fail. The pixel size covers only the lines given, not the whole bitmap.
  if (!ctx || !bits || lines == 0 || !DibSizes(info, usage, lines, infoSize, bitsSize)) return 0;
  return ctx->Backend().SetDIBitsToDevice(*ctx, x, y, width, height, xSrc, ySrc, startScan, lines, bits, bitsSize, info,
                                          infoSize, usage);
}

BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount, ULONG mode) {
  TDeviceContext* ctx = Dc(dc);
  // Every index in the mesh is checked against vertexCount before the back end sees it. An unknown
  // mode fails.
  if (!ctx || !vertices || !mesh || vertexCount == 0 || meshCount == 0) return FALSE;
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return FALSE;
    }
  } else if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      if (tris[i].Vertex1 >= vertexCount || tris[i].Vertex2 >= vertexCount || tris[i].Vertex3 >= vertexCount) {
        return FALSE;
      }
    }
  } else {
    return FALSE;
  }
  return ctx->Backend().GradientFill(*ctx, vertices, vertexCount, mesh, meshCount, mode);
}

BOOL GdiComment(HDC dc, UINT size, const BYTE* data) {
  TDeviceContext* ctx = Dc(dc);
  // Zero bytes with null data is accepted.
  if (!ctx || (size && !data)) return FALSE;
  return ctx->Backend().GdiComment(*ctx, size, data);
}

// ---------------------------------------------------------------------------
// Rectangle helpers

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->left >= rect->right || rect->top >= rect->bottom; }

// Moves all four edges by the same amounts, so width and height are unchanged.
BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left = WrapAdd(rect->left, dx);
  rect->right = WrapAdd(rect->right, dx);
  rect->top = WrapAdd(rect->top, dy);
  rect->bottom = WrapAdd(rect->bottom, dy);
  return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  // The unsigned subtraction wraps modulo 2^32 instead of overflowing. A negative dx or dy shrinks
  // the rectangle.
  rect->left = static_cast<LONG>(static_cast<std::uint32_t>(rect->left) - static_cast<std::uint32_t>(dx));
  rect->right = WrapAdd(rect->right, dx);
  rect->top = static_cast<LONG>(static_cast<std::uint32_t>(rect->top) - static_cast<std::uint32_t>(dy));
  rect->bottom = WrapAdd(rect->bottom, dy);
  return TRUE;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Either input empty, or no overlap, zeroes dest and returns FALSE. (0,0,10,10) and (5,5,20,20)
  // give (5,5,10,10).
  if (IsRectEmpty(a) || IsRectEmpty(b) || r.left >= r.right || r.top >= r.bottom) {
    *dest = RECT{};
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // Empty inputs are ignored. When both are empty, dest is zeroed and FALSE is returned.
  if (IsRectEmpty(a)) {
    *dest = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dest);
}

BOOL PtInRect(const RECT* rect, POINT p) {
  // The right and bottom edges are exclusive, so (10, 5) lies outside (0,0,10,10). A null
  // rectangle contains nothing.
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

// A null pointer on either side compares unequal.
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

}  // namespace tabrix
