// The text records of the metafile replay: logical fonts and text output,
// fitted to the width the metafile recorded.
#include <cmath>
#include <cstring>
#include <limits>

#include "pdf/PdfDocument.h"
#include "pdf/PdfLimits.h"
#include "pdf/PdfMetaFileInternal.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfWrite.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr UINT kTaHorizontal = 0x06;
constexpr UINT kTaVertical = 0x18;

template <class T>
const T* Data(const TEmfRecord& r) {
  return std::get_if<T>(&r.data);
}

LOGFONTW ToLogFont(const TEmfLogFont& f) {
  LOGFONTW lf;
  lf.lfHeight = f.height;
  lf.lfWidth = f.width;
  lf.lfEscapement = f.escapement;
  lf.lfOrientation = f.orientation;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strikeOut;
  lf.lfCharSet = f.charSet;
  lf.lfOutPrecision = f.outPrecision;
  lf.lfClipPrecision = f.clipPrecision;
  lf.lfQuality = f.quality;
  lf.lfPitchAndFamily = f.pitchAndFamily;
  for (std::size_t i = 0; i < f.faceName.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = f.faceName[i];
  return lf;
}

std::int16_t Short(long v) { return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)); }

// The longest the text can run along its baseline inside the drawn bounds,
// in points. The bounds are device units, not logical ones, and turned text
// spans its bounds' height: of the two extents the one the baseline crosses
// more steeply bounds the length best.
double BoundsLength(const TEmfRect& b, const TPdfEnumMapping& m, double c, double s) {
  const double w = (static_cast<double>(b.right) - b.left) * m.DevScaleX;
  const double h = (static_cast<double>(b.bottom) - b.top) * m.DevScaleY;
  double length = std::numeric_limits<double>::infinity();
  if (std::fabs(c) > 1e-9) length = w / std::fabs(c);
  if (std::fabs(s) > 1e-9) length = std::min(length, h / std::fabs(s));
  return length;
}

// How much wider than the advances the bounds may be, in points: they are
// whole device units, inclusive, and take in the overhang of the last glyph
// and of slanted ones.
double BoundsSlack(const TPdfEnumMapping& m, double size) { return 2 * std::max(m.DevScaleX, m.DevScaleY) + size / 2; }

}  // namespace

void TPdfEnum::OnCreateFont(const TEmfRecord& r) {
  const auto* d = Data<TEmfFontData>(r);
  if (!d) return;
  TPdfEnumGdiObject* o = Object(d->ih);
  if (!o) return;
  LOGFONTW lf = ToLogFont(d->lf);
  std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  TEXTMETRICW tm;
  if (auto it = FReplay.FontMetrics.find(key); it != FReplay.FontMetrics.end()) {
    tm = it->second;
  } else {
    TPdfDocument* doc = FCanvas.HasDoc() ? FCanvas.Doc() : nullptr;
    if (doc && doc->FontSource())
      if (auto face = doc->FontSource()->CreateFace(lf)) face->GetTextMetrics(tm);
    FReplay.FontMetrics.emplace(std::move(key), tm);
  }
  *o = TPdfEnumGdiObject{};
  o->Kind = OBJ_FONT;
  o->Font.LogFont = lf;
  o->Font.LogFont.lfPitchAndFamily = tm.tmPitchAndFamily;
  o->Font.Angle = Short((lf.lfOrientation == 0 ? lf.lfEscapement : lf.lfOrientation) / 10);
  o->Font.Ascent = Short(tm.tmAscent);
  o->Font.Descent = Short(tm.tmDescent);
  o->Font.CellHeight = Short(static_cast<long>(tm.tmHeight) - tm.tmInternalLeading);
}

void TPdfEnum::DrawTextLine(float x0, float y0, float x1, float y1, float width) {
  SetStrokeColor(State().TextColor);
  if (FWritten.PenStyle != PS_SOLID) {
    FCanvas.SetDash({}, 0);
    FCanvas.SetLineCap(lcRound_End);
    FWritten.PenStyle = PS_SOLID;
  }
  if (FWritten.PenWidth != width) {
    FCanvas.SetLineWidth(width);
    FWritten.PenWidth = width;
  }
  FCanvas.MoveTo(x0, y0);
  FCanvas.LineTo(x1, y1);
  FCanvas.Stroke();
}

void TPdfEnum::OnTextOut(const TEmfRecord& r) {
  const auto* d = Data<TEmfTextData>(r);
  if (!d || d->items.empty()) return;
  const TEmfTextItem& item = d->items.front();
  // The wide text as it stands in the record; only the 8-bit forms convert.
  UnicodeString converted;
  if (item.ansiText) converted = AnsiToUnicode(item.ansi);
  const UnicodeString& ws = item.ansiText ? converted : item.text;
  const std::size_t n = ws.size();
  if (!n) return;
  // Text is no part of a path on this page: a pending path is dropped.
  LeavePath();
  if (InPath()) {
    DiscardPath();
    FReplay.NewPathPending = false;
    ApplyClip();
  }

  TPdfEnumDCState& s = State();
  const TPdfEnumFont& font = s.Font;
  const LOGFONTW& lf = font.LogFont;
  const TPdfEnumMapping& m = Map();
  const double xScale = std::fabs(m.FactorX * m.WorldFactorX * m.DevScaleX);
  const double yScale = std::fabs(m.FactorY * m.WorldFactorY * m.DevScaleY);
  const double h = lf.lfHeight < 0 ? std::fabs(static_cast<double>(lf.lfHeight)) : std::abs(font.CellHeight);
  double size = h * yScale;
  if (!std::isfinite(size) || size <= 0 || xScale <= 0) return;
  size = std::min<double>(size, kMaxFontSize);
  FCanvas.SetFont(lf, static_cast<float>(size), &FReplay.MissingFace);

  const bool glyphs = item.options & ETO_GLYPH_INDEX;
  const bool rotated = font.Angle != 0;
  const double angle = font.Angle * kDegToRad;
  const double c = rotated ? std::cos(angle) : 1.0, sn = rotated ? std::sin(angle) : 0.0;
  // Points per logical unit along the baseline: advances run along the
  // text's own direction, which for rotated text under a mapping with two
  // different axis scales is not the horizontal one.
  const double along = rotated ? std::hypot(xScale * c, yScale * sn) : xScale;
  TPdfCanvasRenderMetaFileTextPositioning tp = FReplay.Options.TextPositioning;

  // Widths in logical units: W as the PDF font sets the text, D as recorded.
  double W = 0;
  if (!glyphs) W = std::nearbyint(FCanvas.ShapedTextWidth(ws) / along);
  const std::size_t step = (item.options & ETO_PDY) ? 2 : 1;
  // Shaped text is as wide as its glyphs: the recorded advances are those
  // of the characters one by one.
  bool haveDx = item.dx.size() == n * step && (glyphs || !FCanvas.Shaping());
  // The width the characters take one by one, by which the text was placed.
  double recorded = 0;
  if (!glyphs && FCanvas.Shaping() && item.dx.size() == n * step)
    for (std::size_t i = 0; i < n; ++i) recorded += item.dx[i * step];
  double D = 0;
  if (haveDx) {
    for (std::size_t i = 0; i < n; ++i) D += item.dx[i * step];
    // An advance array far narrower than the drawn bounds is not trusted.
    if (BoundsLength(d->bounds, m, c, sn) > D * along + BoundsSlack(m, size)) haveDx = false;
  }
  if (!haveDx) {
    D = W;
    if (tp == tpExactTextCharacterPositining) tp = tpSetTextJustification;
  }

  // Clipping first: the fitting below then ends with the "Q" as well.
  const bool withClip = !FReplay.Options.DisableTextClipping && (item.options & ETO_CLIPPED) && item.hasRect &&
                        item.rect.left < item.rect.right && item.rect.top < item.rect.bottom;
  bool clipped = false;
  if (withClip) {
    GSave();
    const TPdfBox b = Map().AreaMapped(RECT{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom});
    FCanvas.Rectangle(b.Left, b.Top, b.Width, b.Height);
    FCanvas.Clip();
    DiscardPath();
    clipped = true;
  }

  // Geometry on the page, in points: the reference point, the text's
  // direction, the offset from the reference to the baseline start.
  const bool updateCP = s.TextAlign & TA_UPDATECP;
  const double px = Map().MapX(updateCP ? s.Position.x : item.reference.x);
  const double py = Map().MapY(updateCP ? s.Position.y : item.reference.y);
  const double dPts = D * along;
  double xo = 0;
  if ((s.TextAlign & kTaHorizontal) == TA_CENTER)
    xo = dPts / 2;
  else if ((s.TextAlign & kTaHorizontal) == TA_RIGHT)
    xo = dPts;
  double vo = 0;  // how far the baseline lies below the reference point
  if ((s.TextAlign & kTaVertical) == TA_TOP)
    vo = std::abs(font.Ascent) * yScale;
  else if ((s.TextAlign & kTaVertical) == TA_BOTTOM)
    vo = -std::abs(font.Descent) * yScale;
  double sx = px - xo * c + vo * sn;
  const double sy = py - xo * sn - vo * c;
  // Shaped text placed from its left end at the width of its characters
  // one by one keeps its place in its rectangle: the room its own width
  // leaves is shared out as the room the characters' width left, so that
  // text set flush right or centred there stays so.
  if (recorded > 0 && !rotated && (s.TextAlign & kTaHorizontal) == TA_LEFT && item.hasRect &&
      item.rect.left < item.rect.right) {
    const TPdfBox box = Map().AreaMapped(RECT{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom});
    const double recordedPts = recorded * along;
    const double room = box.Width - recordedPts, before = sx - box.Left;
    const double share = std::fabs(room) < 1e-6 ? (before < 0 ? 1.0 : 0.0) : std::clamp(before / room, 0.0, 1.0);
    sx += share * (recordedPts - dPts);
  }

  // Opaque background: the rectangle given, else the text's cell.
  if ((item.options & ETO_OPAQUE) && item.hasRect && item.rect.left < item.rect.right &&
      item.rect.top < item.rect.bottom) {
    FillArea(Map().AreaMapped(RECT{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom}), s.BkColor);
  } else if (s.BkMode == OPAQUE && !rotated && dPts > 0) {
    const double top = sy + std::abs(font.Ascent) * yScale, bottom = sy - std::abs(font.Descent) * yScale;
    FillArea(TPdfBox{static_cast<float>(sx), static_cast<float>(bottom), static_cast<float>(dPts),
                     static_cast<float>(top - bottom)},
             s.BkColor);
  }

  // Fitting to the recorded width.
  double hs = 100;
  std::size_t spaces = 0;
  if (W == 0) {
    tp = tpSetTextJustification;
  } else {
    for (char16_t ch : ws) spaces += ch == u' ';
    if (tp == tpSetTextJustification && (spaces == 0 || static_cast<double>(spaces) > D - W))
      tp = tpKerningFromAveragePosition;
    // Turned labels come with the advances of the device they were measured
    // on, wider or narrower all along: put on their one or two blanks, the
    // difference would open gaps of several blanks. Only an array that
    // widens the blanks themselves asks for word spacing.
    auto blanksCarryTheWidth = [&] {
      const double blank = FCanvas.UnicodeTextWidth(u" ") / along;
      double widened = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (ws[i] == u' ') widened += item.dx[i * step] - blank;
      return widened >= (D - W) / 2;
    };
    if (tp == tpSetTextJustification && rotated && !(haveDx && blanksCarryTheWidth()))
      tp = tpKerningFromAveragePosition;
    if (tp == tpExactTextCharacterPositining && rotated) tp = tpKerningFromAveragePosition;
    if (tp == tpKerningFromAveragePosition) {
      hs = D * 100 / W;
      const TPdfEnumOptions& o = FReplay.Options;
      // Scaling runs along the text's own baseline, turned or not.
      if (std::isfinite(hs) && (hs < o.KerningHScaleBottom || hs > o.KerningHScaleTop))
        FCanvas.SetHorizontalScaling(static_cast<float>(hs));
      else
        hs = 100;
    } else if (tp == tpSetTextJustification) {
      FCanvas.SetWordSpace(static_cast<float>((D - W) * along / static_cast<double>(spaces)));
    }
  }

  SetFillColor(s.TextColor);
  FCanvas.SetRightToLeftText(item.options & ETO_RTLREADING);
  FCanvas.BeginText();
  if (rotated)
    FCanvas.SetTextMatrix(static_cast<float>(c), static_cast<float>(sn), static_cast<float>(-sn), static_cast<float>(c),
                          static_cast<float>(sx), static_cast<float>(sy));
  else
    FCanvas.MoveTextPoint(static_cast<float>(sx), static_cast<float>(sy));
  if (glyphs) {
    std::vector<Word> ids(ws.begin(), ws.end());
    FCanvas.ShowGlyph(ids.data(), static_cast<int>(ids.size()));
  } else if (tp == tpExactTextCharacterPositining) {
    double ax = 0, ay = 0;
    for (std::size_t i = 0; i < n; ++i) {
      FCanvas.ShowText(std::u16string_view(&ws[i], 1));
      if (i + 1 == n) break;
      ax += item.dx[i * step] * xScale;
      if (step == 2) ay += item.dx[i * step + 1] * yScale;
      FCanvas.EndText();
      FCanvas.BeginText();
      FCanvas.MoveTextPoint(static_cast<float>(sx + ax), static_cast<float>(sy - ay));
    }
  } else {
    FCanvas.ShowText(std::u16string_view(ws));
  }
  FCanvas.EndText();
  if (hs != 100) FCanvas.SetHorizontalScaling(100);
  if (tp == tpSetTextJustification && spaces > 0) FCanvas.SetWordSpace(0);

  if ((lf.lfUnderline || lf.lfStrikeOut) && dPts > 0) {
    const float width = static_cast<float>(size / 15);
    auto line = [&](double o) {  // o: points below the baseline
      DrawTextLine(static_cast<float>(sx + o * sn), static_cast<float>(sy - o * c),
                   static_cast<float>(sx + dPts * c + o * sn), static_cast<float>(sy + dPts * sn - o * c), width);
    };
    if (lf.lfUnderline) line(size / 8);
    if (lf.lfStrikeOut) line(-size / 3);
  }
  if (clipped) GRestore();
  FReplay.NewPathPending = false;
  FPathEnded = false;
}

}  // namespace tabrix
