// The text records of the metafile replay: logical fonts and text output,
// fitted to the width the metafile recorded.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "pdf/PdfDocument.h"
#include "pdf/PdfLimits.h"
#include "pdf/PdfMetaFileInternal.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfShaper.h"
#include "pdf/PdfWrite.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr UINT kTaHorizontal = 0x06;
constexpr UINT kTaVertical = 0x18;
// The height at which a face's average width is asked for, so that the
// whole units of the metrics come to a ten-thousandth of the em or less.
constexpr LONG kAverageWidthHeight = 4096;
// How far a glyph may stand from its recorded place, in ems, for the text
// to be shown at its font's own widths or with its blanks widened alone.
constexpr double kPlacementTolerance = 0.1;
// How far from a whole device pixel a glyph may stand and count as on it.
constexpr double kWholeDevicePixel = 1e-3;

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
  auto metricsOf = [this](const LOGFONTW& font) {
    std::string key(reinterpret_cast<const char*>(&font), sizeof font);
    if (auto it = FReplay.FontMetrics.find(key); it != FReplay.FontMetrics.end()) return it->second;
    TEXTMETRICW tm;
    TPdfDocument* doc = FCanvas.HasDoc() ? FCanvas.Doc() : nullptr;
    if (doc && doc->FontSource())
      if (auto face = doc->FontSource()->CreateFace(font)) face->GetTextMetrics(tm);
    FReplay.FontMetrics.emplace(std::move(key), tm);
    return tm;
  };
  const TEXTMETRICW tm = metricsOf(lf);
  *o = TPdfEnumGdiObject{};
  o->Kind = OBJ_FONT;
  o->Font.LogFont = lf;
  o->Font.LogFont.lfPitchAndFamily = tm.tmPitchAndFamily;
  o->Font.Angle = Short((lf.lfOrientation == 0 ? lf.lfEscapement : lf.lfOrientation) / 10);
  o->Font.Ascent = Short(tm.tmAscent);
  o->Font.Descent = Short(tm.tmDescent);
  o->Font.CellHeight = Short(static_cast<long>(tm.tmHeight) - tm.tmInternalLeading);
  // A width makes the glyphs as much wider or narrower than the face's own
  // as it is against the face's average width, as GDI takes it.
  if (lf.lfWidth != 0) {
    LOGFONTW plain = lf;
    plain.lfWidth = 0;
    plain.lfHeight = -kAverageWidthHeight;
    plain.lfEscapement = plain.lfOrientation = 0;
    const double average = static_cast<double>(metricsOf(plain).tmAveCharWidth) / kAverageWidthHeight;
    const double em = lf.lfHeight < 0 ? std::fabs(static_cast<double>(lf.lfHeight)) : std::abs(o->Font.CellHeight);
    const double scale = std::fabs(static_cast<double>(lf.lfWidth)) / (average * em);
    if (average > 0 && em > 0 && std::isfinite(scale)) o->Font.WidthScale = scale;
  }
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

namespace {

// The text's rectangle is given and not empty.
bool HasTextRect(const TEmfTextItem& item) {
  return item.hasRect && item.rect.left < item.rect.right && item.rect.top < item.rect.bottom;
}

TPdfBox TextRect(const TPdfEnumMapping& m, const TEmfTextItem& item) {
  return m.AreaMapped(RECT{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom});
}

// How one text record is set on the page: its size and direction, its
// widths, where its baseline starts and how it is fitted to the recorded
// width. Lengths are points unless said to be logical.
struct TTextSetting {
  const TEmfTextItem& Item;
  const UnicodeString& Text;  // wide, as recorded or converted
  const TPdfEnumFont& Font;
  const TPdfEnumMapping& Map;

  double XScale = 0, YScale = 0;  // points per logical unit across and down
  double Size = 0;                // the font's size
  bool Glyphs = false;            // the text is glyph indexes
  bool Rotated = false;
  double Cos = 1, Sin = 0;  // the baseline's direction
  // Points per logical unit along the baseline: advances run along the
  // text's own direction, which for rotated text under a mapping with two
  // different axis scales is not the horizontal one.
  double Along = 0;
  TPdfCanvasRenderMetaFileTextPositioning Positioning = tpSetTextJustification;

  // Widths in logical units: W as the PDF font sets the text, D as recorded.
  double W = 0, D = 0;
  std::size_t Step = 1;  // advance array entries per character
  bool HaveDx = false;   // the advance array is used
  // The width the characters take one by one, by which shaped text was
  // placed (0 for text not shaped).
  double Recorded = 0;

  double Sx = 0, Sy = 0;  // the baseline's start
  double DPts = 0;        // D in points

  // The horizontal scaling that gives the glyphs their font's width: the
  // font's own width scale, and the em as wide as it is high in logical
  // units, as the mapping scales the advances.
  double FontScale = 100;
  double HScale = 100;     // the horizontal scaling written
  std::size_t Spaces = 0;  // blanks, counted for word spacing
  // Each glyph is placed at its recorded advance (ShowTextAt), at the
  // starts given in thousandths of the scaled font size.
  bool Placed = false;
  std::vector<double> Starts{};

  // Scales and direction from the font and the mapping; false when the text
  // has no size to be set at.
  bool Scale(const TPdfEnumOptions& options) {
    const LOGFONTW& lf = Font.LogFont;
    XScale = std::fabs(Map.FactorX * Map.WorldFactorX * Map.DevScaleX);
    YScale = std::fabs(Map.FactorY * Map.WorldFactorY * Map.DevScaleY);
    const double h = lf.lfHeight < 0 ? std::fabs(static_cast<double>(lf.lfHeight)) : std::abs(Font.CellHeight);
    Size = h * YScale;
    if (!std::isfinite(Size) || Size <= 0 || XScale <= 0) return false;
    Size = std::min<double>(Size, kMaxFontSize);
    Glyphs = Item.options & ETO_GLYPH_INDEX;
    Rotated = Font.Angle != 0;
    const double angle = Font.Angle * kDegToRad;
    Cos = Rotated ? std::cos(angle) : 1.0, Sin = Rotated ? std::sin(angle) : 0.0;
    Along = Rotated ? std::hypot(XScale * Cos, YScale * Sin) : XScale;
    FontScale = 100 * Font.WidthScale * Along / YScale;
    if (!std::isfinite(FontScale) || FontScale <= 0) FontScale = 100;
    Positioning = options.TextPositioning;
    return true;
  }

  // The widths, once the canvas has the font.
  void Measure(TPdfCanvas& canvas, const TEmfRect& bounds) {
    const std::size_t n = Text.size();
    // Measured in the direction it is shown in.
    canvas.SetRightToLeftText(Item.options & ETO_RTLREADING);
    if (!Glyphs) W = std::nearbyint(canvas.ShapedTextWidth(Text) / Along);
    Step = (Item.options & ETO_PDY) ? 2 : 1;
    // Text set at its shaped advances is as wide as its glyphs: the
    // recorded advances are those of the characters one by one. Other text
    // (a line whose marks alone are placed too) keeps to them.
    const bool shaped = !Glyphs && canvas.SetAtShapedAdvances(Text);
    HaveDx = Item.dx.size() == n * Step && !shaped;
    if (shaped && Item.dx.size() == n * Step)
      for (std::size_t i = 0; i < n; ++i) Recorded += Item.dx[i * Step];
    if (HaveDx) {
      for (std::size_t i = 0; i < n; ++i) D += Item.dx[i * Step];
      // An advance array far narrower than the drawn bounds is not trusted.
      if (BoundsLength(bounds, Map, Cos, Sin) > D * Along + BoundsSlack(Map, Size)) HaveDx = false;
    }
    if (!HaveDx) {
      // Text without advances is as wide as its font makes it.
      D = Font.LogFont.lfWidth != 0 ? W * FontScale / 100 : W;
      if (Positioning == tpExactTextCharacterPositining) Positioning = tpSetTextJustification;
    }
  }

  // The baseline's start: the reference point (or the current position)
  // moved by the alignment.
  void Place(const TPdfEnumDCState& s) {
    const bool updateCP = s.TextAlign & TA_UPDATECP;
    const double px = Map.MapX(updateCP ? s.Position.x : Item.reference.x);
    const double py = Map.MapY(updateCP ? s.Position.y : Item.reference.y);
    DPts = D * Along;
    double xo = 0;
    if ((s.TextAlign & kTaHorizontal) == TA_CENTER)
      xo = DPts / 2;
    else if ((s.TextAlign & kTaHorizontal) == TA_RIGHT)
      xo = DPts;
    double vo = 0;  // how far the baseline lies below the reference point
    if ((s.TextAlign & kTaVertical) == TA_TOP)
      vo = std::abs(Font.Ascent) * YScale;
    else if ((s.TextAlign & kTaVertical) == TA_BOTTOM)
      vo = -std::abs(Font.Descent) * YScale;
    Sx = px - xo * Cos + vo * Sin;
    Sy = py - xo * Sin - vo * Cos;
    // Shaped text placed from its left end at the width of its characters
    // one by one keeps its place in its rectangle: the room its own width
    // leaves is shared out as the room the characters' width left, so that
    // text set flush right or centred there stays so.
    if (Recorded > 0 && !Rotated && (s.TextAlign & kTaHorizontal) == TA_LEFT && Item.hasRect &&
        Item.rect.left < Item.rect.right) {
      const TPdfBox box = TextRect(Map, Item);
      const double recordedPts = Recorded * Along;
      const double room = box.Width - recordedPts, before = Sx - box.Left;
      const double share = std::fabs(room) < 1e-6 ? (before < 0 ? 1.0 : 0.0) : std::clamp(before / room, 0.0, 1.0);
      Sx += share * (recordedPts - DPts);
    }
  }

  // What the background colour fills: the rectangle given with ETO_OPAQUE,
  // else in OPAQUE mode the text's cell; nothing otherwise.
  std::optional<TPdfBox> Background(int bkMode) const {
    if ((Item.options & ETO_OPAQUE) && HasTextRect(Item)) return TextRect(Map, Item);
    if (bkMode != OPAQUE || Rotated || DPts <= 0) return std::nullopt;
    const double top = Sy + std::abs(Font.Ascent) * YScale, bottom = Sy - std::abs(Font.Descent) * YScale;
    return TPdfBox{static_cast<float>(Sx), static_cast<float>(bottom), static_cast<float>(DPts),
                   static_cast<float>(top - bottom)};
  }

  // Chooses how the text is fitted to the recorded width and writes the
  // scaling or word spacing that does it.
  void Fit(TPdfCanvas& canvas, const TPdfEnumOptions& options) {
    if (W == 0) {
      Positioning = tpSetTextJustification;
      return;
    }
    for (char16_t ch : Text) Spaces += ch == u' ';
    if (HaveDx && Positioning == tpSetTextJustification && canvas.CanShowTextAt(Text)) {
      PlaceGlyphs(canvas, options);
      return;
    }
    if (Positioning == tpSetTextJustification && (Spaces == 0 || static_cast<double>(Spaces) > D - W))
      Positioning = tpKerningFromAveragePosition;
    if (Positioning == tpSetTextJustification && Rotated && !(HaveDx && BlanksCarryTheWidth(canvas)))
      Positioning = tpKerningFromAveragePosition;
    if (Positioning == tpExactTextCharacterPositining && Rotated) Positioning = tpKerningFromAveragePosition;
    if (Positioning == tpKerningFromAveragePosition) {
      HScale = D * 100 / W;
      // Scaling runs along the text's own baseline, turned or not.
      if (std::isfinite(HScale) && (HScale < options.KerningHScaleBottom || HScale > options.KerningHScaleTop))
        canvas.SetHorizontalScaling(static_cast<float>(HScale));
      else
        HScale = 100;
    } else if (Positioning == tpSetTextJustification) {
      canvas.SetWordSpace(static_cast<float>((D - W) * Along / static_cast<double>(Spaces)));
    }
  }

  // Text with advances on the road ShowTextAt takes: each glyph at its
  // font's width and at its recorded advance. Where the glyphs' own widths
  // bring each one near its place, the text is shown as it is, or with its
  // blanks widened where the advances widen them (a justified line); else
  // each glyph is moved to its place in the text operator. Stretching the
  // glyphs to the recorded width instead would draw every letter of a
  // letter-spaced word, or of a font with a width of its own, at the wrong
  // width.
  void PlaceGlyphs(TPdfCanvas& canvas, const TPdfEnumOptions& options) {
    // A font without a width of its own is measured square, as the glyphs
    // it is shown with as it is; placed, they take the mapping's proportion.
    // Glyphs of a font with a width of their own are always placed, as the
    // raster page places them.
    const bool ownWidth = Font.LogFont.lfWidth != 0;
    const double scale = ownWidth ? FontScale / 100 : 1.0;
    const double own = W * scale;  // the glyphs' width as shown
    const double ratio = D * 100 / own;
    const bool widen = !ownWidth && Spaces > 0 && static_cast<double>(Spaces) <= D - own &&
                       (!Rotated || BlanksCarryTheWidth(canvas)) &&
                       NearTheirPlaces(canvas, scale, (D - own) / static_cast<double>(Spaces));
    const bool asIs = !widen && !ownWidth && (Spaces == 0 || static_cast<double>(Spaces) > D - own) &&
                      ratio >= options.KerningHScaleBottom && ratio <= options.KerningHScaleTop;
    Positioning = tpSetTextJustification;
    if (!widen) Spaces = 0;
    Placed = !widen && !asIs;
    // A font with a width of its own is always placed.
    if (Placed && std::fabs(FontScale - 100) > 1e-3) {
      HScale = FontScale;
      canvas.SetHorizontalScaling(static_cast<float>(HScale));
    }
    if (widen) {
      // Only a font without a width of its own widens its blanks, and it
      // is shown unscaled.
      canvas.SetWordSpace(static_cast<float>((D - own) * Along / static_cast<double>(Spaces)));
    }
    if (!Placed) return;
    const double unit = canvas.GetPage()->FontSize() * HScale / 100 / 1000;  // points per thousandth
    Starts.assign(Text.size() + 1, 0.0);
    double at = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
      at += Item.dx[i * Step];
      Starts[i + 1] = at * Along / unit;
    }
    if (Step == 1 && Text.size() > 1 && BetweenDevicePixels()) SpreadByOwnWidths(canvas, Starts.back());
  }

  // Whether the advances put glyphs between the device's pixels: they come
  // from another device (a picture scaled into its cell), whole pixels
  // there and fitted to another face's hinting.
  bool BetweenDevicePixels() const {
    const double perUnit = Along / (Rotated ? std::hypot(Map.DevScaleX * Cos, Map.DevScaleY * Sin) : Map.DevScaleX);
    double at = 0;
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
      at += Item.dx[i * Step];
      const double device = at * perUnit;
      if (std::fabs(device - std::nearbyint(device)) > kWholeDevicePixel) return true;
    }
    return false;
  }

  // The glyphs' own widths, one per unit of the text: a surrogate pair is
  // one glyph, with its width on its first unit.
  std::vector<double> OwnWidths(TPdfCanvas& canvas) const {
    std::vector<double> widths(Text.size(), 0.0);
    const std::u16string_view text(Text);
    for (std::size_t i = 0; i < text.size(); i += CharUnits(text, i))
      widths[i] = canvas.UnicodeTextWidth(text.substr(i, CharUnits(text, i)));
    return widths;
  }

  // Spreads the glyphs over `length` thousandths in proportion to their own
  // widths, as the raster page sets such advances: set one by one, they
  // would leave uneven gaps inside words.
  void SpreadByOwnWidths(TPdfCanvas& canvas, double length) {
    const std::vector<double> widths = OwnWidths(canvas);
    std::vector<double> own(Text.size() + 1, 0.0);
    for (std::size_t i = 0; i < Text.size(); ++i) own[i + 1] = own[i] + widths[i];
    if (!(own.back() > 0)) return;
    for (std::size_t i = 1; i < Text.size(); ++i) Starts[i] = length * own[i] / own.back();
  }

  // Whether the glyphs at their width (the measured one times `scale`), each
  // blank widened by `extra` logical units, all stand within the tolerance
  // of their recorded places.
  bool NearTheirPlaces(TPdfCanvas& canvas, double scale, double extra) const {
    const double tolerance = kPlacementTolerance * Size / Along;
    const std::vector<double> widths = OwnWidths(canvas);
    double shown = 0, recorded = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
      if (std::fabs(shown - recorded) > tolerance) return false;
      shown += widths[i] / Along * scale;
      if (Text[i] == u' ') shown += extra;
      recorded += Item.dx[i * Step];
    }
    return std::fabs(shown - recorded) <= tolerance;
  }

  // Turned labels come with the advances of the device they were measured
  // on, wider or narrower all along: put on their one or two blanks, the
  // difference would open gaps of several blanks. Only an array that widens
  // the blanks themselves asks for word spacing.
  bool BlanksCarryTheWidth(TPdfCanvas& canvas) const {
    const double blank = canvas.UnicodeTextWidth(u" ") / Along;
    double widened = 0;
    for (std::size_t i = 0; i < Text.size(); ++i)
      if (Text[i] == u' ') widened += Item.dx[i * Step] - blank;
    return widened >= (D - W) / 2;
  }

  // The text object, and the fitting undone after it.
  void Show(TPdfCanvas& canvas) const {
    canvas.SetRightToLeftText(Item.options & ETO_RTLREADING);
    canvas.BeginText();
    if (Rotated)
      canvas.SetTextMatrix(static_cast<float>(Cos), static_cast<float>(Sin), static_cast<float>(-Sin),
                           static_cast<float>(Cos), static_cast<float>(Sx), static_cast<float>(Sy));
    else
      canvas.MoveTextPoint(static_cast<float>(Sx), static_cast<float>(Sy));
    if (Glyphs) {
      std::vector<Word> ids(Text.begin(), Text.end());
      canvas.ShowGlyph(ids.data(), static_cast<int>(ids.size()));
    } else if (Placed) {
      canvas.ShowTextAt(std::u16string_view(Text), Starts);
    } else if (Positioning == tpExactTextCharacterPositining) {
      ShowEachCharacter(canvas);
    } else {
      canvas.ShowText(std::u16string_view(Text));
    }
    canvas.EndText();
    if (HScale != 100) canvas.SetHorizontalScaling(100);
    if (Positioning == tpSetTextJustification && Spaces > 0) canvas.SetWordSpace(0);
  }

  // Each character at its recorded advance, in a text object of its own.
  void ShowEachCharacter(TPdfCanvas& canvas) const {
    const std::size_t n = Text.size();
    double ax = 0, ay = 0;
    for (std::size_t i = 0; i < n; ++i) {
      canvas.ShowText(std::u16string_view(&Text[i], 1));
      if (i + 1 == n) break;
      ax += Item.dx[i * Step] * XScale;
      if (Step == 2) ay += Item.dx[i * Step + 1] * YScale;
      canvas.EndText();
      canvas.BeginText();
      canvas.MoveTextPoint(static_cast<float>(Sx + ax), static_cast<float>(Sy - ay));
    }
  }
};

}  // namespace

void TPdfEnum::OnTextOut(const TEmfRecord& r) {
  const auto* d = Data<TEmfTextData>(r);
  if (!d || d->items.empty()) return;
  const TEmfTextItem& item = d->items.front();
  // The wide text as it stands in the record; only the 8-bit forms convert.
  UnicodeString converted;
  if (item.ansiText) converted = AnsiToUnicode(item.ansi);
  const UnicodeString& ws = item.ansiText ? converted : item.text;
  if (ws.empty()) return;
  // Text is no part of a path on this page: a pending path is dropped.
  LeavePath();
  if (InPath()) {
    DiscardPath();
    FReplay.NewPathPending = false;
    ApplyClip();
  }

  TPdfEnumDCState& s = State();
  const LOGFONTW& lf = s.Font.LogFont;
  TTextSetting t{item, ws, s.Font, Map()};
  if (!t.Scale(FReplay.Options)) return;
  FCanvas.SetFont(lf, static_cast<float>(t.Size), &FReplay.MissingFace);
  t.Measure(FCanvas, d->bounds);

  // Clipping first: the fitting below then ends with the "Q" as well.
  const bool clipped = !FReplay.Options.DisableTextClipping && (item.options & ETO_CLIPPED) && HasTextRect(item);
  if (clipped) {
    GSave();
    const TPdfBox b = TextRect(Map(), item);
    FCanvas.Rectangle(b.Left, b.Top, b.Width, b.Height);
    FCanvas.Clip();
    DiscardPath();
  }

  t.Place(s);
  if (const std::optional<TPdfBox> back = t.Background(s.BkMode)) FillArea(*back, s.BkColor);
  t.Fit(FCanvas, FReplay.Options);
  SetFillColor(s.TextColor);
  t.Show(FCanvas);

  if ((lf.lfUnderline || lf.lfStrikeOut) && t.DPts > 0) {
    const float width = static_cast<float>(t.Size / 15);
    auto line = [&](double o) {  // o: points below the baseline
      DrawTextLine(static_cast<float>(t.Sx + o * t.Sin), static_cast<float>(t.Sy - o * t.Cos),
                   static_cast<float>(t.Sx + t.DPts * t.Cos + o * t.Sin),
                   static_cast<float>(t.Sy + t.DPts * t.Sin - o * t.Cos), width);
    };
    if (lf.lfUnderline) line(t.Size / 8);
    if (lf.lfStrikeOut) line(-t.Size / 3);
  }
  if (clipped) GRestore();
  FReplay.NewPathPending = false;
  FPathEnded = false;
}

}  // namespace tabrix
