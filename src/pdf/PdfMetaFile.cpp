// The metafile replay: entry, record dispatch, state records, saving and
// restoring, transforms, the object table and the clip model.
#include <algorithm>
#include <cmath>
#include <optional>

#include "pdf/PdfDocument.h"
#include "pdf/PdfLimits.h"
#include "pdf/PdfMetaFileInternal.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfTransforms.h"
#include "platform/base/Numeric.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix {
namespace {

// A colour record carrying exactly this value sets colour 0. Any other value keeps only its low 24
// bits.
constexpr TPdfColor kNoColor = 0x1FFFFFFF;

// Returns the record's payload as T, or null when the record holds another kind of payload. Every
// handler checks for null before it reads.
template <class T>
const T* Data(const TEmfRecord& r) {
  return std::get_if<T>(&r.data);
}

// Passes only when all six entries are finite and the linear part has a nonzero determinant. For
// example, eM11=2, eM22=0.5 and no shear give 1 and pass, while a zero scale on either axis gives
// 0 and fails. The product is taken in double, so float entries cannot overflow it.
bool FiniteTransform(const XFORM& x) {
  for (float v : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy})
    if (!std::isfinite(v)) return false;
  // A singular transform cannot be set on the platform either.
  return static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21 != 0;
}

// Logical units per millimetre of the fixed mapping modes.
double UnitsPerMm(int mode) {
  // MM_LOMETRIC counts tenths of a millimetre, so 10 units per mm. The English modes and twips
  // divide their per-inch count by kPdfMmPerInch. Any other mode returns 0, which ScaleMatrix
  // reads as "not a fixed mode".
  switch (mode) {
    case MM_LOMETRIC: return 10;
    case MM_HIMETRIC: return 100;
    case MM_LOENGLISH: return 100 / kPdfMmPerInch;
    case MM_HIENGLISH: return 1000 / kPdfMmPerInch;
    case MM_TWIPS: return 1440 / kPdfMmPerInch;
    default: return 0;
  }
}

// NaN and infinities become 0, and everything else is clamped to ±kPdfMaxOperand before narrowing
// to float. For example, 3e9 becomes 1e7.
float BoundedOperand(double v) {
  return static_cast<float>(std::isfinite(v) ? std::clamp(v, -kPdfMaxOperand, kPdfMaxOperand) : 0.0);
}

}  // namespace

// ---- mapping --------------------------------------------------------------------

double TPdfEnumMapping::WindowToViewportX(double x) const {
  // A zero window extent falls back to a ratio of 1 instead of dividing by zero. For example,
  // WinOrg 100, WinExt 200, ViewExt 50 and ViewOrg 10 map x=300 to (300-100)*0.25+10 = 60.
  const double ratio = WinExtX != 0 ? ViewExtX / WinExtX : 1.0;
  return (x - WinOrgX) * ratio + ViewOrgX;
}

double TPdfEnumMapping::WindowToViewportY(double y) const {
  const double ratio = WinExtY != 0 ? ViewExtY / WinExtY : 1.0;
  return (y - WinOrgY) * ratio + ViewOrgY;
}

// The order is: world scale and offset (eM12 and eM21 are not used here), then window to viewport,
// then the device scale, then the page offset. The result is bounded by BoundedOperand.
float TPdfEnumMapping::MapX(double x) const {
  return BoundedOperand(OffsetXDef + WindowToViewportX(x * WorldFactorX + WorldOffsetX) * DevScaleX);
}

// Page y grows upwards, so the device value is subtracted from the page height less the offset.
// With PageHeight 842, OffsetYDef 0 and a device value of 42, the result is 800.
float TPdfEnumMapping::MapY(double y) const {
  return BoundedOperand(PageHeight - OffsetYDef - WindowToViewportY(y * WorldFactorY + WorldOffsetY) * DevScaleY);
}

// Lengths take only the scale factors and no origins. FactorX is an absolute ratio, so a mirrored
// window or viewport does not turn a length negative.
double TPdfEnumMapping::LengthX(double l) const { return l * WorldFactorX * DevScaleX * FactorX; }
double TPdfEnumMapping::LengthY(double l) const { return l * WorldFactorY * DevScaleY * FactorY; }

// Right and bottom are mapped one unit in, so they are taken as exclusive edges. With normalize,
// edges are swapped so that Left<=Right and Top<=Bottom after any flip of the mapping.
TPdfRect TPdfEnumMapping::BoxMapped(const RECT& box, bool normalize) const {
  TPdfRect r{MapX(box.left), MapY(box.top), MapX(static_cast<double>(box.right) - 1),
             MapY(static_cast<double>(box.bottom) - 1)};
  if (normalize) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  }
  return r;
}

// Unlike BoxMapped, no edge is moved in. The edges are sorted first, so the width and height are
// never negative.
TPdfBox TPdfEnumMapping::AreaMapped(const RECT& box) const {
  float l = MapX(box.left), r = MapX(box.right), t = MapY(box.top), b = MapY(box.bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return {l, t, r - l, b - t};
}

// ---- dispatch -----------------------------------------------------------------

struct TPdfEnum::TDispatch {
  // Indexed by record type. Every slot starts at OnNothing, so unlisted types are ignored. Play
  // rejects types above EMR_MAX before indexing.
  std::array<THandler, EMR_MAX + 1> Table{};

  // Types that share a handler are set together; the handler tells them apart by r.type or by
  // payload.
  TDispatch() {
    Table.fill(&TPdfEnum::OnNothing);
    auto set = [this](std::initializer_list<DWORD> types, THandler h) {
      for (DWORD t : types) Table[t] = h;
    };
    set({EMR_HEADER}, &TPdfEnum::OnHeader);
    set({EMR_POLYBEZIER, EMR_POLYBEZIER16}, &TPdfEnum::OnPolyBezier);
    set({EMR_POLYGON, EMR_POLYGON16}, &TPdfEnum::OnPolygon);
    set({EMR_POLYLINE, EMR_POLYLINE16}, &TPdfEnum::OnPolyline);
    set({EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16}, &TPdfEnum::OnPolyBezierTo);
    set({EMR_POLYLINETO, EMR_POLYLINETO16}, &TPdfEnum::OnPolyLineTo);
    set({EMR_POLYPOLYLINE, EMR_POLYPOLYGON, EMR_POLYPOLYLINE16, EMR_POLYPOLYGON16}, &TPdfEnum::OnPolyPoly);
    set({EMR_SETWINDOWEXTEX}, &TPdfEnum::OnWindowExt);
    set({EMR_SETWINDOWORGEX}, &TPdfEnum::OnWindowOrg);
    set({EMR_SETVIEWPORTEXTEX}, &TPdfEnum::OnViewportExt);
    set({EMR_SETVIEWPORTORGEX}, &TPdfEnum::OnViewportOrg);
    set({EMR_SETPIXELV}, &TPdfEnum::OnSetPixel);
    set({EMR_SETMAPMODE}, &TPdfEnum::OnMapMode);
    set({EMR_SETBKMODE}, &TPdfEnum::OnBkMode);
    set({EMR_SETPOLYFILLMODE}, &TPdfEnum::OnPolyFillMode);
    set({EMR_SETSTRETCHBLTMODE}, &TPdfEnum::OnStretchBltMode);
    set({EMR_SETTEXTALIGN}, &TPdfEnum::OnTextAlign);
    set({EMR_SETTEXTCOLOR}, &TPdfEnum::OnTextColor);
    set({EMR_SETBKCOLOR}, &TPdfEnum::OnBkColor);
    set({EMR_MOVETOEX}, &TPdfEnum::OnMoveTo);
    set({EMR_SETMETARGN}, &TPdfEnum::OnSetMetaRgn);
    set({EMR_INTERSECTCLIPRECT}, &TPdfEnum::OnIntersectClipRect);
    set({EMR_SAVEDC}, &TPdfEnum::OnSaveDC);
    set({EMR_RESTOREDC}, &TPdfEnum::OnRestoreDC);
    set({EMR_SETWORLDTRANSFORM}, &TPdfEnum::OnSetWorldTransform);
    set({EMR_MODIFYWORLDTRANSFORM}, &TPdfEnum::OnModifyWorldTransform);
    set({EMR_SELECTOBJECT}, &TPdfEnum::OnSelectObject);
    set({EMR_CREATEPEN, EMR_EXTCREATEPEN}, &TPdfEnum::OnCreatePen);
    set({EMR_CREATEBRUSHINDIRECT}, &TPdfEnum::OnCreateBrush);
    set({EMR_DELETEOBJECT}, &TPdfEnum::OnDeleteObject);
    set({EMR_ELLIPSE}, &TPdfEnum::OnEllipse);
    set({EMR_RECTANGLE}, &TPdfEnum::OnRectangle);
    set({EMR_ROUNDRECT}, &TPdfEnum::OnRoundRect);
    set({EMR_LINETO}, &TPdfEnum::OnLineTo);
    set({EMR_POLYDRAW, EMR_POLYDRAW16}, &TPdfEnum::OnPolyDraw);
    set({EMR_SETARCDIRECTION}, &TPdfEnum::OnArcDirection);
    set({EMR_SETMITERLIMIT}, &TPdfEnum::OnMiterLimit);
    set({EMR_BEGINPATH}, &TPdfEnum::OnBeginPath);
    set({EMR_ENDPATH}, &TPdfEnum::OnEndPath);
    set({EMR_CLOSEFIGURE}, &TPdfEnum::OnCloseFigure);
    set({EMR_FILLPATH}, &TPdfEnum::OnFillPath);
    set({EMR_STROKEANDFILLPATH}, &TPdfEnum::OnStrokeAndFillPath);
    set({EMR_STROKEPATH}, &TPdfEnum::OnStrokePath);
    set({EMR_ABORTPATH}, &TPdfEnum::OnAbortPath);
    set({EMR_GDICOMMENT}, &TPdfEnum::OnComment);
    set({EMR_FILLRGN}, &TPdfEnum::OnFillRgn);
    set({EMR_EXTSELECTCLIPRGN}, &TPdfEnum::OnExtSelectClipRgn);
    set({EMR_BITBLT, EMR_STRETCHBLT, EMR_STRETCHDIBITS, EMR_TRANSPARENTBLT}, &TPdfEnum::OnBitmap);
    set({EMR_EXTCREATEFONTINDIRECTW}, &TPdfEnum::OnCreateFont);
    set({EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW}, &TPdfEnum::OnTextOut);
    set({EMR_GRADIENTFILL}, &TPdfEnum::OnGradientFill);
  }
};

TPdfEnum::TPdfEnum(TPdfCanvas& canvas, const TEmfHeaderData& header, float scale, float xOff, float yOff,
                   const TPdfEnumOptions& options)
    : FCanvas(canvas), FHeader(header) {
  // The base state. OnSaveDC pushes copies of the last entry, and OnRestoreDC removes at most the
  // saved levels.
  FDC.emplace_back();
  TPdfEnumMapping& m = FReplay.Mapping;
  m.OffsetXDef = xOff;
  m.OffsetYDef = yOff;
  // Device points per reference-device unit, multiplied by the caller's scale. For example, scale
  // 0.5 and 0.24 points per unit give 0.12.
  const TPdfDevicePoints device = PdfMetaFileDevicePoints(header);
  m.DevScaleX = static_cast<double>(scale) * device.X;
  m.DevScaleY = static_cast<double>(scale) * device.Y;
  // Without a page the height is 0, so MapY measures from y=0.
  m.PageHeight = canvas.HasPage() ? canvas.GetPage()->PageHeight() : 0;
  FReplay.Options = options;
}

void TPdfEnum::Play(const TEmfRecord& record) {
  // Built once on first use and shared by every replay. Initialisation of a function-local static
  // happens once, even with threads.
  static const TDispatch dispatch;
  // Invalid records and types beyond the table are dropped before the table is indexed.
  if (!record.valid || record.type > EMR_MAX) return;
  // Nothing is drawn before the header has set up the replay.
  if (!FHeaderSeen && record.type != EMR_HEADER) return;
  (this->*dispatch.Table[record.type])(record);
}

// ---- state records ------------------------------------------------------------------

void TPdfEnum::OnHeader(const TEmfRecord& r) {
  const auto* h = Data<TEmfHeaderData>(r);
  // A second header is ignored, so a later header record cannot wipe the object table or the
  // state.
  if (!h || FHeaderSeen) return;
  FHeaderSeen = true;
  // The header's handle count bounds Object(); indices above it are refused.
  FHandleCount = h->handles;
  FObjects.clear();
  TPdfEnumDCState& s = State();
  // Resets the state to the defaults of a fresh device context: origins at zero, text mode,
  // alternate filling.
  s.WinOrg = s.ViewOrg = POINT{};
  s.MappingMode = MM_TEXT;
  s.PolyFillMode = ALTERNATE;
  s.StretchBltMode = 1;
  s.ArcDirection = 1;
  const XFORM identity;
  // Setting the world transform also rebuilds the cached mapping. InitMetaRgn must come after it,
  // because it maps the bounds through that mapping.
  ScaleMatrix(&identity, MWT_SET);
  InitMetaRgn(RECT{h->bounds.left, h->bounds.top, h->bounds.right, h->bounds.bottom});
}

void TPdfEnum::OnWindowExt(const TEmfRecord& r) {
  // The platform refuses a zero extent; so does the replay.
  if (const auto* d = Data<TEmfSizeData>(r); d && d->size.cx && d->size.cy) {
    State().WinSize = SIZE{d->size.cx, d->size.cy};
    // Each mapping change rebuilds the cached TPdfEnumMapping from the state. nullptr leaves the
    // world transform as it is.
    ScaleMatrix(nullptr, MWT_SET);
  }
}

void TPdfEnum::OnWindowOrg(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfPointData>(r)) {
    State().WinOrg = POINT{d->pt.x, d->pt.y};
    ScaleMatrix(nullptr, MWT_SET);
  }
}

void TPdfEnum::OnViewportExt(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfSizeData>(r); d && d->size.cx && d->size.cy) {
    State().ViewSize = SIZE{d->size.cx, d->size.cy};
    ScaleMatrix(nullptr, MWT_SET);
  }
}

void TPdfEnum::OnViewportOrg(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfPointData>(r)) {
    State().ViewOrg = POINT{d->pt.x, d->pt.y};
    ScaleMatrix(nullptr, MWT_SET);
  }
}

void TPdfEnum::OnMapMode(const TEmfRecord& r) {
  // Values outside MM_TEXT..MM_ANISOTROPIC leave the current mode in place.
  if (const auto* d = Data<TEmfValueData>(r); d && d->value >= MM_TEXT && d->value <= MM_ANISOTROPIC) {
    State().MappingMode = static_cast<int>(d->value);
    ScaleMatrix(nullptr, MWT_SET);
  }
}

void TPdfEnum::OnBkMode(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r)) State().BkMode = static_cast<int>(d->value);
}
void TPdfEnum::OnPolyFillMode(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r)) State().PolyFillMode = static_cast<int>(d->value);
}
void TPdfEnum::OnStretchBltMode(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r)) State().StretchBltMode = static_cast<int>(d->value);
}
void TPdfEnum::OnTextAlign(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r)) State().TextAlign = static_cast<int>(d->value);
}
void TPdfEnum::OnTextColor(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r))
    State().TextColor = static_cast<TPdfColor>(d->value) == kNoColor ? 0 : static_cast<TPdfColor>(d->value & 0xFFFFFF);
}
void TPdfEnum::OnBkColor(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r))
    State().BkColor = static_cast<TPdfColor>(d->value) == kNoColor ? 0 : static_cast<TPdfColor>(d->value & 0xFFFFFF);
}
void TPdfEnum::OnArcDirection(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r)) State().ArcDirection = static_cast<int>(d->value);
}

void TPdfEnum::OnSaveDC(const TEmfRecord&) {
  // Once FDC holds more than kMaxSavedStates entries, saves are only counted. Negative restores
  // use up these counts first, so they pop no real state.
  if (FDC.size() > kMaxSavedStates) {
    ++FSkippedSaves;
    return;
  }
  FDC.push_back(FDC.back());
}

void TPdfEnum::OnRestoreDC(const TEmfRecord& r) {
  const auto* d = Data<TEmfValueData>(r);
  if (!d) return;
  // Read as a signed value, so a negative count of levels survives the cast.
  const auto relative = static_cast<std::int32_t>(d->value);
  // Negative: that many levels back; positive: back to the state saved by
  // that save (1 = the first). Levels the metafile never saved are ignored.
  std::size_t levels = 0;
  // For example, -3 with one skipped save: the skipped save absorbs one level, and two real states
  // are popped.
  if (relative < 0) {
    // Negated in 64 bits, so INT32_MIN does not overflow.
    levels = static_cast<std::size_t>(-static_cast<std::int64_t>(relative));
    const std::size_t skipped = std::min(levels, FSkippedSaves);
    FSkippedSaves -= skipped;
    levels -= skipped;
  } else if (relative > 0 && static_cast<std::size_t>(relative) <= SaveLevel()) {
    levels = SaveLevel() - static_cast<std::size_t>(relative) + 1;
    FSkippedSaves = 0;
  }
  // A restore deeper than the saved levels is ignored whole, not clamped.
  if (levels == 0 || levels > SaveLevel()) return;
  FDC.resize(FDC.size() - levels);
  // The restored state brings its own window, viewport and transform, so the cached mapping must
  // be rebuilt.
  ScaleMatrix(nullptr, MWT_SET);
}

void TPdfEnum::OnSetWorldTransform(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfXFormData>(r)) {
    XFORM x{d->xform.eM11, d->xform.eM12, d->xform.eM21, d->xform.eM22, d->xform.eDx, d->xform.eDy};
    // A transform that is not finite or is singular is dropped, and the current one stays.
    if (FiniteTransform(x)) ScaleMatrix(&x, MWT_SET);
  }
}

void TPdfEnum::OnModifyWorldTransform(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfXFormData>(r)) {
    XFORM x{d->xform.eM11, d->xform.eM12, d->xform.eM21, d->xform.eM22, d->xform.eDx, d->xform.eDy};
    // MWT_IDENTITY does not use the matrix, so it is accepted even when the payload is not finite.
    if (d->mode == MWT_IDENTITY || FiniteTransform(x)) ScaleMatrix(&x, d->mode);
  }
}

void TPdfEnum::ScaleMatrix(const XFORM* custom, DWORD mode) {
  TPdfEnumDCState& s = State();
  if (custom) {
    // result starts as the current transform, so an unknown mode keeps it. A combined result that
    // is not finite or is singular is rejected.
    XFORM result = s.WorldTransform;
    switch (mode) {
      case MWT_IDENTITY: result = XFORM{}; break;
      case MWT_LEFTMULTIPLY: CombineTransforms(result, *custom, s.WorldTransform); break;
      case MWT_RIGHTMULTIPLY: CombineTransforms(result, s.WorldTransform, *custom); break;
      case MWT_SET: result = *custom; break;
      default: break;
    }
    if (FiniteTransform(result)) s.WorldTransform = result;
  }
  TPdfEnumMapping& m = FReplay.Mapping;
  m.WinOrgX = s.WinOrg.x;
  m.WinOrgY = s.WinOrg.y;
  m.ViewOrgX = s.ViewOrg.x;
  m.ViewOrgY = s.ViewOrg.y;
  m.WinExtX = s.WinSize.cx;
  m.WinExtY = s.WinSize.cy;
  m.ViewExtX = s.ViewSize.cx;
  m.ViewExtY = s.ViewSize.cy;
  // The fixed modes map their unit onto the reference device the metafile
  // was recorded for: device units per millimetre, y growing upwards.
  const TPdfDevicePoints device = PdfMetaFileDevicePoints(FHeader);
  if (s.MappingMode == MM_TEXT) {
    // MM_TEXT maps one to one. Any stored extents are ignored while it is in force.
    m.WinExtX = m.WinExtY = m.ViewExtX = m.ViewExtY = 1;
  } else if (const double units = UnitsPerMm(s.MappingMode); units > 0) {
    // For example, in MM_HIMETRIC one unit becomes (72/kPdfMmPerInch/device.X)/100 device units.
    // DevScaleX then multiplies by scale*device.X, leaving 72/kPdfMmPerInch/100 points per unit
    // times scale. The negative y extent makes logical y grow upwards, as the page does.
    m.WinExtX = m.WinExtY = units;
    m.ViewExtX = 72.0 / kPdfMmPerInch / device.X;
    m.ViewExtY = -72.0 / kPdfMmPerInch / device.Y;
  } else if (s.MappingMode == MM_ISOTROPIC && m.WinExtX && m.WinExtY) {
    // Both axes take the smaller scale; the viewport shrinks on the other.
    const double fx = std::fabs(m.ViewExtX / m.WinExtX), fy = std::fabs(m.ViewExtY / m.WinExtY);
    if (fx <= fy)
      m.ViewExtY = std::copysign(std::fabs(m.WinExtY) * fx, m.ViewExtY);
    else
      m.ViewExtX = std::copysign(std::fabs(m.WinExtX) * fy, m.ViewExtX);
  }
  m.FactorX = m.WinExtX != 0 ? std::fabs(m.ViewExtX / m.WinExtX) : 1.0;
  m.FactorY = m.WinExtY != 0 ? std::fabs(m.ViewExtY / m.WinExtY) : 1.0;
  // Only the scale and offset of the world transform reach the mapping.
  m.WorldFactorX = s.WorldTransform.eM11;
  m.WorldFactorY = s.WorldTransform.eM22;
  m.WorldOffsetX = s.WorldTransform.eDx;
  m.WorldOffsetY = s.WorldTransform.eDy;
}

// ---- objects ----------------------------------------------------------------------

TPdfEnumGdiObject* TPdfEnum::Object(DWORD handle) {
  // Handle 0 and indices above the header's handle count yield null, so create, delete and select
  // records with such indices do nothing.
  if (handle == 0 || handle > FHandleCount) return nullptr;
  return &FObjects[handle];
}

void TPdfEnum::OnCreatePen(const TEmfRecord& r) {
  const auto* d = Data<TEmfPenData>(r);
  if (!d) return;
  if (TPdfEnumGdiObject* o = Object(d->ih)) {
    *o = TPdfEnumGdiObject{};
    o->Kind = OBJ_PEN;
    o->Pen.Color = static_cast<TPdfColor>(d->color & 0xFFFFFF);
    o->Pen.Width = static_cast<float>(d->width);
    o->Pen.Style = static_cast<int>(d->extended ? (d->style & 0x0F0F) : d->style);
    // An extended pen with a hollow brush draws nothing, like the null pen.
    o->Pen.Null = d->extended && d->brushStyle == BS_NULL;
  }
}

void TPdfEnum::OnCreateBrush(const TEmfRecord& r) {
  const auto* d = Data<TEmfBrushData>(r);
  if (!d) return;
  if (TPdfEnumGdiObject* o = Object(d->ih)) {
    *o = TPdfEnumGdiObject{};
    o->Kind = OBJ_BRUSH;
    o->Brush.Color = static_cast<TPdfColor>(d->color & 0xFFFFFF);
    o->Brush.Null = d->style == BS_NULL;
    o->Brush.Style = static_cast<int>(d->style);
  }
}

void TPdfEnum::OnDeleteObject(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r))
    if (TPdfEnumGdiObject* o = Object(d->value)) *o = TPdfEnumGdiObject{};
}

void TPdfEnum::OnSelectObject(const TEmfRecord& r) {
  if (const auto* d = Data<TEmfValueData>(r)) SelectObjectFromIndex(d->value);
}

void TPdfEnum::SelectObjectFromIndex(DWORD index) {
  TPdfEnumDCState& s = State();
  // Stock indices carry the ENHMETA_STOCK_OBJECT bit. 0 to 4 are solid brushes from white to
  // black, 5 is the hollow brush, 6 and 7 are the white and black pens, and 8 is the null pen.
  // Other stock indices change nothing.
  if (index & ENHMETA_STOCK_OBJECT) {
    static constexpr TPdfColor kStockBrushes[5] = {0xFFFFFF, 0xAAAAAA, 0x808080, 0x666666, 0x000000};
    const DWORD n = index & 0x7FFFFFFF;
    if (n <= 4) {
      s.Brush.Color = kStockBrushes[n];
      s.Brush.Null = false;
      s.Brush.Style = BS_SOLID;
    } else if (n == 5) {
      s.Brush.Null = true;
    } else if (n == 6 || n == 7) {
      s.Pen.Color = n == 6 ? 0xFFFFFF : 0x000000;
      s.Pen.Null = false;
    } else if (n == 8) {
      s.Pen.Style = PS_NULL;
      s.Pen.Null = true;
    }
    return;
  }
  TPdfEnumGdiObject* o = Object(index);
  if (!o) return;
  switch (o->Kind) {
    case OBJ_PEN:
      s.Pen = o->Pen;
      // A pen counts as null when it was created hollow, has a negative width, or has the PS_NULL
      // style.
      s.Pen.Null = o->Pen.Null || o->Pen.Width < 0 || (o->Pen.Style & PS_STYLE_MASK) == PS_NULL;
      break;
    case OBJ_BRUSH: s.Brush = o->Brush; break;
    case OBJ_FONT: s.Font = o->Font; break;
    default: break;
  }
}

// ---- clip model --------------------------------------------------------------------

void TPdfEnum::InitMetaRgn(const RECT& bounds) {
  // The header's bounds are inclusive.
  FInitMetaRgn = Map().AreaMapped(RECT{bounds.left, bounds.top, SatAdd(bounds.right, 1), SatAdd(bounds.bottom, 1)});
  // No clip region is selected yet. ClipSelected later compares the meta region with FInitMetaRgn
  // to decide whether any clip must be written.
  State().ClipRgnNull = true;
  State().MetaRgn = FInitMetaRgn;
}

TPdfBox TPdfEnum::IntersectClipRect(const TPdfBox& clip, const TPdfBox& current) {
  TPdfBox r = current;
  // A clip with zero width and height leaves current unchanged. Otherwise the result is the
  // overlap. For example, current {0,0,100,100} and clip {50,50,100,100} give {50,50,50,50}. Boxes
  // that miss each other give zero width or height.
  if (clip.Width == 0 && clip.Height == 0) return r;
  const float right = std::min(r.Left + r.Width, clip.Left + clip.Width);
  const float top = std::min(r.Top + r.Height, clip.Top + clip.Height);
  r.Left = std::max(r.Left, clip.Left);
  r.Top = std::max(r.Top, clip.Top);
  r.Width = std::max(0.0f, right - r.Left);
  r.Height = std::max(0.0f, top - r.Top);
  return r;
}

// Without a clip region, the meta region bounds drawing.
TPdfBox TPdfEnum::GetClipRect() { return State().ClipRgnNull ? State().MetaRgn : State().ClipRgn; }

namespace {

// The common part of two boxes, when it has an area.
std::optional<TPdfBox> Overlap(const TPdfBox& a, const TPdfBox& b) {
  const float left = std::max(a.Left, b.Left), top = std::max(a.Top, b.Top);
  const float right = std::min(a.Left + a.Width, b.Left + b.Width);
  const float bottom = std::min(a.Top + a.Height, b.Top + b.Height);
  // Boxes that only touch or lie apart give nothing, so ClipRects drops rectangles outside the
  // clip box.
  if (!(right > left && bottom > top)) return std::nullopt;
  return TPdfBox{left, top, right - left, bottom - top};
}

bool SameBox(const TPdfBox& x, const TPdfBox& y) {
  return x.Left == y.Left && x.Top == y.Top && x.Width == y.Width && x.Height == y.Height;
}

bool SameBoxes(const std::vector<TPdfBox>& a, const std::vector<TPdfBox>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameBox);
}

// A region of more than one rectangle keeps its shape; one rectangle is its
// box alone.
std::optional<TRegion> ShapeOf(const TRegion& region) {
  // nullopt means the box alone describes the region. A region with no rectangles keeps its shape,
  // so ClipRects turns it into an empty list.
  if (region.Rects().size() == 1) return std::nullopt;
  return region;
}

}  // namespace

TPdfBox TPdfEnum::DevicePoints(const RECT& rect) const {
  // Regions are in device units, untouched by the logical mapping.
  const TPdfEnumMapping& m = Map();
  // Same device scale and page offset as MapX and MapY, but without window, viewport, world
  // transform or bounding. The edges are sorted, so the width and height are positive.
  auto px = [&](double x) { return static_cast<float>(m.OffsetXDef + x * m.DevScaleX); };
  auto py = [&](double y) { return static_cast<float>(m.PageHeight - m.OffsetYDef - y * m.DevScaleY); };
  const float l = px(rect.left), r = px(rect.right);
  const float t = py(rect.top), b = py(rect.bottom);
  return TPdfBox{std::min(l, r), std::min(t, b), std::fabs(r - l), std::fabs(t - b)};
}

RECT TPdfEnum::DeviceBox(const TPdfBox& box) const {
  // To the nearest whole unit, as the device keeps its clip.
  const TPdfEnumMapping& m = Map();
  // Values are rounded to the nearest integer and clamped to ±2^30, so the LONG conversion is
  // defined. Values that are not finite become 0.
  static constexpr double kFar = 1 << 30;
  auto unit = [](double v) {
    return static_cast<LONG>(std::isfinite(v) ? std::clamp(std::nearbyint(v), -kFar, kFar) : 0);
  };
  // The inverse of DevicePoints: a box the replay holds goes back to the device units that region
  // records use.
  const double x0 = (box.Left - m.OffsetXDef) / m.DevScaleX, x1 = (box.Left + box.Width - m.OffsetXDef) / m.DevScaleX;
  const double y0 = (m.PageHeight - m.OffsetYDef - box.Top) / m.DevScaleY;
  const double y1 = (m.PageHeight - m.OffsetYDef - box.Top - box.Height) / m.DevScaleY;
  return NormalizedRect(RECT{unit(x0), unit(y0), unit(x1), unit(y1)});
}

std::vector<TPdfBox> TPdfEnum::ClipRects() {
  const TPdfEnumDCState& s = State();
  const TPdfBox box = GetClipRect();
  std::optional<TRegion> shape = s.MetaShape;
  // The meta shape and, when a clip region is selected, its shape are ANDed. Each rectangle of the
  // result is then cut to the clip box.
  if (!s.ClipRgnNull && s.ClipShape) shape = shape ? TRegion::Combine(*shape, *s.ClipShape, RGN_AND) : s.ClipShape;
  if (!shape) return {box};
  std::vector<TPdfBox> rects;
  for (const RECT& rc : shape->Rects())
    if (const std::optional<TPdfBox> part = Overlap(DevicePoints(rc), box)) rects.push_back(*part);
  return rects;
}

bool TPdfEnum::ClipSelected() {
  const TPdfBox& meta = State().MetaRgn;
  // True when anything narrows drawing beyond the header's bounds. When it is false, ApplyClip
  // writes no clip at all.
  return !State().ClipRgnNull || State().MetaShape || meta.Left != FInitMetaRgn.Left || meta.Top != FInitMetaRgn.Top ||
         meta.Width != FInitMetaRgn.Width || meta.Height != FInitMetaRgn.Height;
}

void TPdfEnum::ApplyClip() {
  // Inside a path bracket the clip already in force is left unchanged.
  if (InPath()) return;
  const bool selected = ClipSelected();
  // Most records paint under the clip the last one did: a plain box is
  // compared without building the list.
  const TPdfEnumDCState& s = State();
  // At most one clip is open at a time, as a saved graphics state. This skips any work when a
  // plain box clip is the one already open.
  if (FClipOpen && selected && !s.MetaShape && (s.ClipRgnNull || !s.ClipShape) && FClipRects.size() == 1 &&
      SameBox(GetClipRect(), FClipRects.front()))
    return;
  const std::vector<TPdfBox> rects = selected ? ClipRects() : std::vector<TPdfBox>{};
  if (FClipOpen) {
    if (selected && SameBoxes(rects, FClipRects)) return;
    // The old clip can only be removed by popping the state it was pushed with, which also undoes
    // any other graphics state set after that save.
    GRestore();
    FClipOpen = false;
  }
  if (!selected) return;
  GSave();
  // All rectangles are one clip path: the clip is their union.
  for (const TPdfBox& box : rects) FCanvas.Rectangle(box.Left, box.Top, box.Width, box.Height);
  if (rects.empty()) {  // an empty region: a path of no area clips everything away
    const TPdfBox box = GetClipRect();
    FCanvas.Rectangle(box.Left, box.Top, 0, 0);
  }
  // The rectangles become the clip, and the path is then discarded without being painted.
  FCanvas.Clip();
  DiscardPath();
  FClipOpen = true;
  // Remembered, so the next call can tell whether the clip changed.
  FClipRects = rects;
}

void TPdfEnum::OnIntersectClipRect(const TEmfRecord& r) {
  const auto* d = Data<TEmfRectData>(r);
  if (!d) return;
  TPdfEnumDCState& s = State();
  // Logical coordinates go through the full mapping, unlike region records, which are in device
  // units.
  const TPdfBox box = Map().AreaMapped(RECT{d->rect.left, d->rect.top, d->rect.right, d->rect.bottom});
  // Without a clip region the new one is the rectangle within the meta
  // region. A clip shape needs no narrowing: the box bounds what it shows.
  s.ClipRgn = IntersectClipRect(box, s.ClipRgnNull ? s.MetaRgn : s.ClipRgn);
  s.ClipRgnNull = false;
}

void TPdfEnum::OnSetMetaRgn(const TEmfRecord&) {
  TPdfEnumDCState& s = State();
  // With no clip region selected, nothing changes. Otherwise the clip region is folded into the
  // meta region (the box by intersection, the shape by AND) and then cleared.
  if (s.ClipRgnNull) return;
  s.MetaRgn = IntersectClipRect(s.ClipRgn, s.MetaRgn);
  if (s.ClipShape) s.MetaShape = s.MetaShape ? TRegion::Combine(*s.MetaShape, *s.ClipShape, RGN_AND) : s.ClipShape;
  s.ClipRgn = TPdfBox{};
  s.ClipRgnNull = true;
  s.ClipShape.reset();
}

void TPdfEnum::OnExtSelectClipRgn(const TEmfRecord& r) {
  const auto* d = Data<TEmfRegionData>(r);
  if (!d) return;
  TPdfEnumDCState& s = State();
  if (!d->hasRegion) {
    // No region with RGN_COPY takes the clip region away.
    if (d->mode == RGN_COPY) {
      s.ClipRgnNull = true;
      s.ClipShape.reset();
    }
    return;
  }
  const TPdfBox box = DevicePoints(RECT{d->rgnBound.left, d->rgnBound.top, d->rgnBound.right, d->rgnBound.bottom});
  // A box that is not finite drops the record; the sum is not finite if any part is not.
  if (!std::isfinite(box.Left + box.Top + box.Width + box.Height)) return;
  std::vector<RECT> rects;
  rects.reserve(d->rects.size());
  for (const TEmfRect& rc : d->rects) rects.push_back(RECT{rc.left, rc.top, rc.right, rc.bottom});
  const TRegion region = TRegion::FromRects(rects.data(), rects.size());
  if (d->mode == RGN_COPY) {
    // RGN_COPY replaces the clip. Its box is the region's bound within the meta region.
    s.ClipRgn = IntersectClipRect(box, s.MetaRgn);
    s.ClipShape = ShapeOf(region);
  } else if (d->mode == RGN_AND) {
    // AND can only narrow the clip, so box and shape are each intersected with the clip in force.
    s.ClipRgn = IntersectClipRect(box, s.ClipRgnNull ? s.MetaRgn : s.ClipRgn);
    if (const std::optional<TRegion> shape = ShapeOf(region))
      s.ClipShape = s.ClipShape ? TRegion::Combine(*s.ClipShape, *shape, RGN_AND) : shape;
  } else if (d->mode == RGN_OR || d->mode == RGN_XOR || d->mode == RGN_DIFF) {
    // The clip in force as a region (without a clip region: all the meta
    // region lets through), combined with the new one.
    TRegion current(DeviceBox(GetClipRect()));
    if (!s.ClipRgnNull && s.ClipShape) current = TRegion::Combine(current, *s.ClipShape, RGN_AND);
    const TRegion combined = TRegion::Combine(current, region, static_cast<int>(d->mode));
    if (combined.IsEmpty()) {
      // An empty result selects a zero-size box and an empty shape. ClipRects turns these into no
      // rectangles, which clips everything away.
      s.ClipRgn = TPdfBox{s.MetaRgn.Left, s.MetaRgn.Top, 0, 0};
      s.ClipShape = TRegion();
    } else {
      s.ClipRgn = IntersectClipRect(DevicePoints(combined.Box()), s.MetaRgn);
      s.ClipShape = ShapeOf(combined);
    }
  } else {
    // Other modes are ignored, and the clip stays as it was.
    return;
  }
  s.ClipRgnNull = false;
}

// ---- entry -----------------------------------------------------------------------------

void TPdfCanvas::RenderMetaFile(const TMetafile& metafile, float scale, float xOff, float yOff,
                                TPdfCanvasRenderMetaFileTextPositioning textPositioning, float kerningHScaleBottom,
                                float kerningHScaleTop, bool disableTextClipping) {
  RenderMetaFile(metafile.Handle(), scale, xOff, yOff, textPositioning, kerningHScaleBottom, kerningHScaleTop,
                 disableTextClipping);
}

void TPdfCanvas::RenderMetaFile(HENHMETAFILE metafile, float scale, float xOff, float yOff,
                                TPdfCanvasRenderMetaFileTextPositioning textPositioning, float kerningHScaleBottom,
                                float kerningHScaleTop, bool disableTextClipping) {
  // The options reach every handler through FReplay.
  TPdfEnum::Render(*this, metafile, scale, xOff, yOff,
                   TPdfEnumOptions{textPositioning, kerningHScaleBottom, kerningHScaleTop, disableTextClipping});
}

void TPdfEnum::Render(TPdfCanvas& canvas, HENHMETAFILE metafile, float scale, float xOff, float yOff,
                      const TPdfEnumOptions& options) {
  // Shared, not copied: a page's metafile can be large, and replay only reads it.
  const std::shared_ptr<const std::vector<BYTE>> data = EnhMetaFileData(metafile);
  if (!data) return;
  const std::vector<BYTE>& bytes = *data;
  TEmfReader reader(bytes.data(), bytes.size());
  // An empty or unreadable metafile draws nothing and writes no q.
  if (bytes.empty() || !reader.Open()) return;

  TPdfEnum e(canvas, reader.Header(), scale, xOff, yOff, options);
  // Recorded before the outer q, so GRestoreTo also closes that q.
  const std::size_t depth = canvas.GSaveDepth();
  canvas.GSave();
  // Every q the replay wrote is closed, whatever the metafile left open.
  TOnExit restore([&canvas, depth] { canvas.GRestoreTo(depth); });
  TEmfRecord record;
  while (reader.Next(record)) e.Play(record);
}

}  // namespace tabrix
