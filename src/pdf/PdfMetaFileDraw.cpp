// The drawing records of the metafile replay: lines, curves, polygons,
// shapes, path brackets, region and gradient fills, and the pen and fill
// state they need on the page.
//
// Colours, widths and dashes are written before a path is begun: PDF allows
// no state operator between the first path operator and the one that paints.
// Outside a path bracket every figure ends with its painting operator (or "n"),
// so no path is ever left open for a later record to paint by accident.
#include <cmath>
#include <cstring>

#include "pdf/PdfMetaFileInternal.h"
#include "pdf/PdfPage.h"

namespace tabrix {
namespace {

// Returns the record's payload when it holds a T, else null, so each handler skips a record whose
// payload is of another kind.
template <class T>
const T* Data(const TEmfRecord& r) {
  return std::get_if<T>(&r.data);
}

// Dash arrays by pen style after PS_STYLE_MASK; solid and every other style get the empty array,
// which SetDash receives as a solid line. The arrays are static, so the returned reference stays
// valid.
const std::vector<int>& DashOf(int style) {
  static const std::vector<int> kNone, kDash{4, 4}, kDot{1, 1}, kDashDot{4, 1, 1, 1}, kDashDotDot{4, 1, 1, 1, 1, 1};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return kNone;
  }
}

}  // namespace

// ---- page state -------------------------------------------------------------------

void TPdfEnum::SetFillColor(TPdfColor color) {
  // An operator is written only on a change: FWritten mirrors what the page's graphics state
  // holds, and its start value of -1 makes the first colour go out.
  if (FWritten.FillColor == color) return;
  FWritten.FillColor = color;
  FCanvas.SetRGBFillColor(color);
}

void TPdfEnum::SetStrokeColor(TPdfColor color) {
  if (FWritten.StrokeColor == color) return;
  FWritten.StrokeColor = color;
  FCanvas.SetRGBStrokeColor(color);
}

void TPdfEnum::GSave() {
  // The cache is saved with q because Q brings back the page's earlier colours, dashes and widths;
  // without it a later set would be skipped as unchanged although Q had undone it.
  FWrittenStack.push_back(FWritten);
  FCanvas.GSave();
}

void TPdfEnum::GRestore() {
  FCanvas.GRestore();
  if (!FWrittenStack.empty()) {
    FWritten = FWrittenStack.back();
    FWrittenStack.pop_back();
  } else {
    // A Q with no saved cache marks everything unknown, so the next colour, style and width are
    // all written again.
    FWritten = TWritten{};
  }
}

float TPdfEnum::PenWidthPoints(float logicalWidth) const {
  const TPdfEnumMapping& m = Map();
  // A zero-width pen is one device unit wide whatever the mapping.
  if (logicalWidth <= 0) return static_cast<float>(m.DevScaleX);
  // LengthX keeps the sign, so a mirrored mapping gives a negative length: a LengthX of -1.5
  // becomes a width of 1.5. A result that is infinite or NaN falls back to one device unit.
  const double w = std::fabs(m.LengthX(logicalWidth));
  return static_cast<float>(std::isfinite(w) ? w : m.DevScaleX);
}

void TPdfEnum::NeedPen() {
  const TPdfEnumPen& pen = State().Pen;
  // A null pen writes nothing; Visible and PaintFigure already keep such a pen from stroking.
  if (pen.Null) return;
  SetStrokeColor(pen.Color);
  // Dash and cap go out only when the style differs from the last one written; end-cap bits naming
  // none of the three caps leave the page's cap as it was.
  if (pen.Style != FWritten.PenStyle) {
    FCanvas.SetDash(DashOf(pen.Style), 0);
    switch (pen.Style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_ROUND: FCanvas.SetLineCap(lcRound_End); break;
      case PS_ENDCAP_SQUARE: FCanvas.SetLineCap(lcProjectingSquareEnd); break;
      case PS_ENDCAP_FLAT: FCanvas.SetLineCap(lcButt_End); break;
      default: break;
    }
    FWritten.PenStyle = pen.Style;
  }
  // The width is converted on every call because the mapping can change between records that use
  // the same pen.
  const float w = PenWidthPoints(pen.Width);
  if (w != FWritten.PenWidth) {
    FWritten.PenWidth = w;
    FCanvas.SetLineWidth(w);
  }
}

void TPdfEnum::NeedBrush() {
  if (!State().Brush.Null) SetFillColor(State().Brush.Color);
}

void TPdfEnum::DiscardPath() { FCanvas.NewPath(); }

void TPdfEnum::LeavePath() {
  // A bracket ended by ENDPATH that no fill or stroke record consumed: its path is dropped with n
  // and the flags cleared before ApplyClip runs, so the direct figure that follows starts on an
  // empty path.
  if (FPathEnded) {
    DiscardPath();
    FPathEnded = false;
    FReplay.NewPathPending = false;
    State().Moved = false;
  }
  ApplyClip();
}

bool TPdfEnum::Visible(bool filled) {
  // LeavePath runs first, so InPath below already reflects a dropped path; the drawing handlers
  // that call Visible need no LeavePath of their own.
  LeavePath();
  // Inside a bracket the figure is always built, since the path record that ends the bracket
  // decides whether pen or brush paints it.
  if (InPath()) return true;
  const TPdfEnumDCState& s = State();
  return !s.Pen.Null || (filled && !s.Brush.Null);
}

void TPdfEnum::PaintFigure(bool closed, bool filled) {
  if (InPath()) {
    // An open figure leaves Moved set, so the next LineTo-style record continues it without a new
    // move; a closed one makes the next figure start with its own move.
    State().Moved = !closed;
    return;
  }
  const TPdfEnumDCState& s = State();
  const bool pen = !s.Pen.Null, brush = filled && !s.Brush.Null;
  // ALTERNATE fills even-odd, any other fill mode nonzero.
  const bool evenOdd = s.PolyFillMode == ALTERNATE;
  // Pen and brush pick one painting operator; when neither paints, n still ends the path so no
  // later operator picks it up.
  if (pen && brush)
    evenOdd ? FCanvas.EofillStroke() : FCanvas.FillStroke();
  else if (brush)
    evenOdd ? FCanvas.EoFill() : FCanvas.Fill();
  else if (pen)
    FCanvas.Stroke();
  else
    DiscardPath();
  State().Moved = false;
}

void TPdfEnum::FillArea(const TPdfBox& box, TPdfColor color) {
  SetFillColor(color);
  FCanvas.Rectangle(box.Left, box.Top, box.Width, box.Height);
  FCanvas.Fill();
}

// ---- lines and curves ------------------------------------------------------------------

// Paint state goes out before a figure begins (PDF allows none inside a
// path); inside a path bracket the figure only adds to the path.
void TPdfEnum::NeedFigurePaint(bool filled) {
  if (InPath()) return;
  NeedPen();
  if (filled) NeedBrush();
}

void TPdfEnum::OnMoveTo(const TEmfRecord& r) {
  const auto* d = Data<TEmfPointData>(r);
  if (!d) return;
  TPdfEnumDCState& s = State();
  // The position follows the move even when nothing is written: the next line or curve record
  // starts its figure from it.
  s.Position = POINT{d->pt.x, d->pt.y};
  // After ENDPATH the path takes no new figures, so the move is only remembered; Moved set means
  // the point is already in the path.
  if (InPath() && !FPathEnded) {
    MoveToMapped(d->pt.x, d->pt.y);
    s.Moved = true;
  } else {
    s.Moved = false;
  }
}

void TPdfEnum::OnLineTo(const TEmfRecord& r) {
  const auto* d = Data<TEmfPointData>(r);
  if (!d) return;
  TPdfEnumDCState& s = State();
  if (Visible(false)) {
    if (!InPath()) NeedPen();
    // Outside a bracket each figure is painted on its own, so it always begins with a move to the
    // current position; inside, the move is skipped when the previous figure left the path open
    // there.
    if (!InPath() || !s.Moved) MoveToMapped(s.Position.x, s.Position.y);
    LineToMapped(d->pt.x, d->pt.y);
    PaintFigure(false, false);
  }
  // The position advances even when nothing was drawn, for instance under a null pen.
  s.Position = POINT{d->pt.x, d->pt.y};
}

void TPdfEnum::OnPolyLineTo(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyData>(r);
  if (!d || d->points.empty()) return;
  TPdfEnumDCState& s = State();
  if (Visible(false)) {
    if (!InPath()) NeedPen();
    if (!InPath() || !s.Moved) MoveToMapped(s.Position.x, s.Position.y);
    for (const TEmfPoint& p : d->points) LineToMapped(p.x, p.y);
    PaintFigure(false, false);
  }
  s.Position = POINT{d->points.back().x, d->points.back().y};
}

void TPdfEnum::OnPolyBezierTo(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyData>(r);
  // Three points per curve, leftovers ignored: 7 points give 2 curves, the position comes from
  // index 5 and the seventh point is unused.
  const std::size_t curves = d ? d->points.size() / 3 : 0;
  if (!curves) return;
  TPdfEnumDCState& s = State();
  if (Visible(false)) {
    if (!InPath()) NeedPen();
    if (!InPath() || !s.Moved) MoveToMapped(s.Position.x, s.Position.y);
    for (std::size_t k = 0; k < curves; ++k) {
      const TEmfPoint* p = &d->points[3 * k];
      CurveToMapped(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
    }
    PaintFigure(false, false);
  }
  const TEmfPoint& last = d->points[3 * curves - 1];
  s.Position = POINT{last.x, last.y};
}

void TPdfEnum::OnPolyBezier(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyData>(r);
  if (!d || d->points.empty()) return;
  // The first point starts the figure, then three per curve: 5 points give one curve through
  // indices 1 to 3, with index 4 ignored and the position taken from index 3.
  const std::size_t curves = (d->points.size() - 1) / 3;
  TPdfEnumDCState& s = State();
  if (Visible(false)) {
    if (!InPath()) NeedPen();
    MoveToMapped(d->points[0].x, d->points[0].y);
    for (std::size_t k = 0; k < curves; ++k) {
      const TEmfPoint* p = &d->points[3 * k + 1];
      CurveToMapped(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
    }
    PaintFigure(false, false);
  }
  const TEmfPoint& last = d->points[3 * curves];
  s.Position = POINT{last.x, last.y};
}

void TPdfEnum::OnPolygon(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyData>(r);
  if (!d || d->points.size() < 2) return;
  if (Visible(true)) {
    NeedFigurePaint(true);
    MoveToMapped(d->points[0].x, d->points[0].y);
    for (std::size_t i = 1; i < d->points.size(); ++i) LineToMapped(d->points[i].x, d->points[i].y);
    FCanvas.Closepath();
    PaintFigure(true, true);
  }
}

void TPdfEnum::OnPolyline(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyData>(r);
  if (!d || d->points.size() < 2) return;
  if (Visible(false)) {
    if (!InPath()) NeedPen();
    // The figure starts at its own first point; the current position is neither used nor changed.
    MoveToMapped(d->points[0].x, d->points[0].y);
    for (std::size_t i = 1; i < d->points.size(); ++i) LineToMapped(d->points[i].x, d->points[i].y);
    PaintFigure(false, false);
  }
}

void TPdfEnum::OnPolyPoly(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyPolyData>(r);
  if (!d || d->points.empty()) return;
  // The polyline variants share this handler and draw open, unfilled figures.
  const bool polygon = r.type == EMR_POLYPOLYGON || r.type == EMR_POLYPOLYGON16;
  if (!Visible(polygon)) return;
  NeedFigurePaint(polygon);
  std::size_t at = 0;
  bool any = false;
  for (DWORD count : d->counts) {
    // The reader guarantees that the counts add up to the points there.
    if (count > d->points.size() - at) break;
    // Counts {3, 1, 4} over 8 points: a figure from index 0, the lone point at 3 skipped but
    // counted, a figure from index 4. All figures share one painting operator, so the fill rule
    // applies across them.
    if (count >= 2) {
      MoveToMapped(d->points[at].x, d->points[at].y);
      for (std::size_t i = 1; i < count; ++i) LineToMapped(d->points[at + i].x, d->points[at + i].y);
      if (polygon) FCanvas.Closepath();
      any = true;
    }
    at += count;
  }
  // When no figure had two points nothing is painted, though NeedFigurePaint may already have
  // written colours.
  if (any) PaintFigure(polygon, polygon);
}

void TPdfEnum::OnPolyDraw(const TEmfRecord& r) {
  const auto* d = Data<TEmfPolyData>(r);
  if (!d || d->points.empty() || d->types.size() != d->points.size()) return;
  TPdfEnumDCState& s = State();
  const std::size_t n = d->points.size();
  if (Visible(false)) {
    if (!InPath()) NeedPen();
    // The start of the current figure, which a close flag draws back to; before any move it is the
    // current position.
    POINT start = s.Position;
    // A list that does not begin with a move starts at the current position.
    if ((d->types[0] & 0xFE) != PT_MOVETO && (!InPath() || !s.Moved)) MoveToMapped(s.Position.x, s.Position.y);
    for (std::size_t i = 0; i < n; ++i) {
      const Byte t = d->types[i] & static_cast<Byte>(~PT_CLOSEFIGURE);
      const TEmfPoint& p = d->points[i];
      if (t == PT_MOVETO) {
        MoveToMapped(p.x, p.y);
        start = POINT{p.x, p.y};
      } else if (t == PT_LINETO) {
        LineToMapped(p.x, p.y);
      } else if (t == PT_BEZIERTO && i + 2 < n) {
        const TEmfPoint& q = d->points[i + 1];
        const TEmfPoint& e = d->points[i + 2];
        CurveToMapped(p.x, p.y, q.x, q.y, e.x, e.y);
        i += 2;
      } else {
        break;
      }
      // After a Bézier, i stands on the curve's end point, so the close flag is read from the
      // point that ends the curve.
      if (d->types[i] & PT_CLOSEFIGURE) {
        LineToMapped(start.x, start.y);
        FCanvas.Closepath();
      }
    }
    PaintFigure(false, false);
  }
  // The position takes the last point even when the loop stopped early.
  s.Position = POINT{d->points.back().x, d->points.back().y};
}

// ---- shapes ----------------------------------------------------------------------------

void TPdfEnum::OnRectangle(const TEmfRecord& r) {
  const auto* d = Data<TEmfRectData>(r);
  if (!d || !Visible(true)) return;
  NeedFigurePaint(true);
  const TPdfRect b = Map().BoxMapped(RECT{d->rect.left, d->rect.top, d->rect.right, d->rect.bottom}, true);
  FCanvas.Rectangle(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
  PaintFigure(true, true);
}

void TPdfEnum::OnEllipse(const TEmfRecord& r) {
  const auto* d = Data<TEmfRectData>(r);
  if (!d || !Visible(true)) return;
  NeedFigurePaint(true);
  const TPdfRect b = Map().BoxMapped(RECT{d->rect.left, d->rect.top, d->rect.right, d->rect.bottom}, true);
  FCanvas.Ellipse(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
  FCanvas.Closepath();
  PaintFigure(true, true);
}

void TPdfEnum::OnRoundRect(const TEmfRecord& r) {
  const auto* d = Data<TEmfRoundRectData>(r);
  if (!d || !Visible(true)) return;
  NeedFigurePaint(true);
  const TPdfRect b = Map().BoxMapped(RECT{d->box.left, d->box.top, d->box.right, d->box.bottom}, true);
  // Corners never larger than the box; y runs downwards from the top edge.
  const float cx = std::min(static_cast<float>(std::fabs(Map().LengthX(d->corner.cx))), b.Right - b.Left);
  const float cy = std::min(static_cast<float>(std::fabs(Map().LengthY(d->corner.cy))), b.Bottom - b.Top);
  FCanvas.RoundRect(b.Left, b.Bottom, b.Right, b.Top, cx, -cy);
  PaintFigure(true, true);
}

void TPdfEnum::OnSetPixel(const TEmfRecord& r) {
  const auto* d = Data<TEmfPixelData>(r);
  if (!d) return;
  LeavePath();
  // With a bracket still open the pixel is dropped: it is a fill, not a figure that adds to the
  // path.
  if (InPath()) return;
  // One device pixel of the colour, as a fill: it needs no pen state.
  FillArea(Map().AreaMapped(RECT{d->pt.x, d->pt.y, d->pt.x + 1, d->pt.y + 1}),
           static_cast<TPdfColor>(d->color & 0xFFFFFF));
}

void TPdfEnum::OnMiterLimit(const TEmfRecord& r) {
  const auto* d = Data<TEmfValueData>(r);
  // No state may be written inside a path, so the record is dropped while a bracket is open.
  if (!d || InPath()) return;
  // Stored as an integer by some writers and as a float by others.
  float limit = static_cast<float>(d->value);
  // Values up to 0xFFFF are taken as integers; larger values have their bits read as a float, so a
  // float limit of 10 comes out as 10. Only limits strictly between 1 and 1000 are written, and
  // any other leaves the page's limit.
  if (d->value > 0xFFFF) std::memcpy(&limit, &d->value, sizeof limit);
  if (std::isfinite(limit) && limit > 1.0f && limit < 1000.0f) FCanvas.SetMiterLimit(limit);
}

// ---- path brackets -----------------------------------------------------------------------

void TPdfEnum::OnBeginPath(const TEmfRecord&) {
  LeavePath();
  // LeavePath has already dropped an ended, unpainted bracket; a bracket still open is dropped
  // here, and the clip is applied in between, while no bracket is open.
  if (InPath()) {  // a new bracket drops the path of the one before
    DiscardPath();
    FReplay.NewPathPending = false;
    ApplyClip();
  }
  // Likely paint state first: nothing may be set once the path has begun.
  NeedPen();
  NeedBrush();
  // From here InPath holds until a fill, stroke or abort record, or until LeavePath drops the
  // ended path; Moved false makes the first figure begin with its own move.
  FReplay.NewPathPending = true;
  State().Moved = false;
}

void TPdfEnum::OnEndPath(const TEmfRecord&) {
  // The path stays on the page; OnMoveTo and OnCloseFigure stop adding to it once FPathEnded is
  // set.
  if (InPath()) FPathEnded = true;
}

void TPdfEnum::OnCloseFigure(const TEmfRecord&) {
  if (!InPath() || FPathEnded) return;
  FCanvas.Closepath();
  State().Moved = false;
}

void TPdfEnum::OnFillPath(const TEmfRecord&) {
  if (!InPath()) return;
  const TPdfEnumDCState& s = State();
  // With a null brush the path is dropped with n; either way the bracket closes below.
  if (!s.Brush.Null) {
    NeedBrush();
    s.PolyFillMode == ALTERNATE ? FCanvas.EoFill() : FCanvas.Fill();
  } else {
    DiscardPath();
  }
  FReplay.NewPathPending = false;
  FPathEnded = false;
  State().Moved = false;
}

void TPdfEnum::OnStrokeAndFillPath(const TEmfRecord&) {
  if (!InPath()) return;
  const TPdfEnumDCState& s = State();
  const bool pen = !s.Pen.Null, brush = !s.Brush.Null;
  if (pen) NeedPen();
  if (brush) NeedBrush();
  const bool evenOdd = s.PolyFillMode == ALTERNATE;
  if (pen && brush)
    evenOdd ? FCanvas.EofillStroke() : FCanvas.FillStroke();
  else if (brush)
    evenOdd ? FCanvas.EoFill() : FCanvas.Fill();
  else if (pen)
    FCanvas.Stroke();
  else
    DiscardPath();
  // Every path paint record ends the bracket the same way, so the next figure is drawn directly.
  FReplay.NewPathPending = false;
  FPathEnded = false;
  State().Moved = false;
}

void TPdfEnum::OnStrokePath(const TEmfRecord&) {
  if (!InPath()) return;
  if (!State().Pen.Null) {
    NeedPen();
    FCanvas.Stroke();
  } else {
    DiscardPath();
  }
  FReplay.NewPathPending = false;
  FPathEnded = false;
  State().Moved = false;
}

void TPdfEnum::OnAbortPath(const TEmfRecord&) {
  if (InPath()) DiscardPath();
  // The flags are cleared even when no bracket was open.
  FReplay.NewPathPending = false;
  FPathEnded = false;
  State().Moved = false;
}

// ---- fills ---------------------------------------------------------------------------------

void TPdfEnum::OnFillRgn(const TEmfRecord& r) {
  const auto* d = Data<TEmfRegionData>(r);
  if (!d) return;
  LeavePath();
  if (InPath()) return;
  // The region's own brush paints it; the selected brush stays selected.
  const TPdfEnumBrush selected = State().Brush;
  // SelectObjectFromIndex changes State().Brush; the selected brush is put back at once, so only
  // the local copy paints the region.
  SelectObjectFromIndex(d->ihBrush);
  const TPdfEnumBrush brush = State().Brush;
  State().Brush = selected;
  if (brush.Null) return;
  SetFillColor(brush.Color);
  bool any = false;
  if (d->hasRegion) {
    for (const TEmfRect& rc : d->rects) {
      // Empty or inverted rectangles are skipped; the rest form one path filled once, and nothing
      // is filled when none remain.
      if (rc.right <= rc.left || rc.bottom <= rc.top) continue;
      const TPdfBox b = Map().AreaMapped(RECT{rc.left, rc.top, rc.right, rc.bottom});
      FCanvas.Rectangle(b.Left, b.Top, b.Width, b.Height);
      any = true;
    }
  }
  if (any) FCanvas.Fill();
}

void TPdfEnum::OnGradientFill(const TEmfRecord& r) {
  const auto* d = Data<TEmfGradientData>(r);
  if (!d || d->vertices.empty()) return;
  LeavePath();
  if (InPath()) return;
  auto colorOf = [](const TEmfVertex& v) {
    // Each 16-bit channel's high byte, red lowest and blue highest: red 0xFF00, green 0 and blue
    // 0x8000 give 0x8000FF.
    return static_cast<TPdfColor>((v.red >> 8) | ((v.green >> 8) << 8) | ((v.blue >> 8) << 16));
  };
  // The reader checked every index against the vertices.
  if (d->mode == GRADIENT_FILL_RECT_H || d->mode == GRADIENT_FILL_RECT_V) {
    // No shading: each rectangle takes the mean of its two corner colours.
    for (std::size_t i = 0; i + 1 < d->indices.size(); i += 2) {
      const TEmfVertex& p = d->vertices[d->indices[i]];
      const TEmfVertex& q = d->vertices[d->indices[i + 1]];
      TEmfVertex mid;
      mid.red = static_cast<Word>((p.red + q.red) / 2);
      mid.green = static_cast<Word>((p.green + q.green) / 2);
      mid.blue = static_cast<Word>((p.blue + q.blue) / 2);
      FillArea(Map().AreaMapped(RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)}),
               colorOf(mid));
    }
  } else if (d->mode == GRADIENT_FILL_TRIANGLE) {
    for (std::size_t i = 0; i + 2 < d->indices.size(); i += 3) {
      const TEmfVertex& a = d->vertices[d->indices[i]];
      const TEmfVertex& b = d->vertices[d->indices[i + 1]];
      const TEmfVertex& c = d->vertices[d->indices[i + 2]];
      // Each triangle is filled flat in its first vertex's colour, built and filled on its own.
      SetFillColor(colorOf(a));
      MoveToMapped(a.x, a.y);
      LineToMapped(b.x, b.y);
      LineToMapped(c.x, c.y);
      FCanvas.Closepath();
      FCanvas.Fill();
    }
  }
}

}  // namespace tabrix
