/*
 * Writes PDF content-stream operators into the bound page's stream: paths, colours, graphics and
 * text state, text placement, XObjects and marked content. Each writer fetches the stream's writer
 * first and writes nothing without one. Real operands go through Real, which turns non-finite
 * values into 0 and clamps the rest to kPdfMaxOperand. The text-state setters compare against the
 * state the page records and write only a change, so GSave pushes that state next to each q and
 * GRestore puts it back next to each Q. SetFont turns a face name into a standard Type 1 font or
 * an installed TrueType face through a chain of fallbacks, and SetPDFFont lists the chosen font in
 * the page's resources.
 */
#include "pdf/PdfCanvas.h"

#include <cmath>

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfLimits.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfTrueType.h"
#include "pdf/PdfWrite.h"
#include "platform/vcl/format/Format.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Control-point distance, as a fraction of the radius, that lets one cubic Bézier approximate a
// quarter circle; Ellipse and RoundRect scale their radii by it.
constexpr float kBezierCircle = 0.5522848f;

// Family is the standard Type 1 name; WindowsFace is the installed face matched with or
// substituted for it; Prefix is the uppercase start of a face name that selects this row when the
// name is missing.
struct TStandardFontRow {
  std::string_view Family, WindowsFace, Prefix;
};
// SetFont scans these rows in order, so the first matching row wins.
constexpr TStandardFontRow StandardFontMapping[3] = {
    {"Helvetica", "Arial", "HELVETICA"},
    {"Courier", "Courier New", "COURIER"},
    {"Times", "Times New Roman", "TIMES"},
};

// Only bold and italic change the name: "Helvetica" with both gives "Helvetica-BoldOblique";
// underline and strike-out leave the family as it is.
std::string StandardFontStyleSuffix(std::string_view family, TFontStyles style) {
  std::string name(family);
  const bool bold = style.Contains(fsBold), italic = style.Contains(fsItalic);
  if (bold && italic)
    name += "-BoldOblique";
  else if (italic)
    name += "-Oblique";
  else if (bold)
    name += "-Bold";
  return name;
}

// Folds only ASCII a–z, so non-ASCII letters that differ only in case do not match.
bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto la = static_cast<unsigned char>(a[i]), lb = static_cast<unsigned char>(b[i]);
    if (la >= 'a' && la <= 'z') la = static_cast<unsigned char>(la - 32);
    if (lb >= 'a' && lb <= 'z') lb = static_cast<unsigned char>(lb - 32);
    if (la != lb) return false;
  }
  return true;
}

// Only ASCII letters are raised; the result is used for the prefix test against the uppercase
// Prefix column.
std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

}  // namespace

TPdfCanvas::TPdfCanvas(TPdfDocument* doc) : FDoc(doc) {}

// A page without /Contents, or with no Font or XObject resource dictionary, leaves that pointer
// null: operators are then skipped, fonts are not listed, and DrawXObject throws.
void TPdfCanvas::SetPage(TPdfPage* page) {
  FPage = page;
  FContents = page ? dynamic_cast<TPdfStream*>(page->ValueByName("Contents")) : nullptr;
  FPageFontList = page ? dynamic_cast<TPdfDictionary*>(page->ResourceByName("Font")) : nullptr;
  FPageXObjectList = page ? dynamic_cast<TPdfDictionary*>(page->ResourceByName("XObject")) : nullptr;
  // Saved levels belong to the previous stream's q's, so they are dropped rather than restored
  // into the new page.
  FSavedText.clear();
}

TPdfCanvas::TTarget TPdfCanvas::RedirectTo(const TTarget& target) {
  // The text-state setters read and write the new target's Page, so a form with its own Page keeps
  // its own text state.
  const TTarget saved{FPage, FContents, FPageFontList, FPageXObjectList};
  FPage = target.Page;
  FContents = target.Contents;
  FPageFontList = target.FontList;
  FPageXObjectList = target.XObjectList;
  return saved;
}

// The saved text states stay: a replay closes every q it opens, so what the
// previous target had pushed is still its own.
void TPdfCanvas::RestoreTarget(const TTarget& saved) {
  FPage = saved.Page;
  FContents = saved.Contents;
  FPageFontList = saved.FontList;
  FPageXObjectList = saved.XObjectList;
}

TPdfPage* TPdfCanvas::GetPage() const {
  if (!FPage) throw EPdfInvalidOperation("GetPage");
  return FPage;
}

TPdfStream* TPdfCanvas::Contents() const {
  // Also throws with a page whose /Contents is missing, using the same "GetPage" message.
  if (!FPage || !FContents) throw EPdfInvalidOperation("GetPage");
  return FContents;
}

TPdfDocument* TPdfCanvas::Doc() const {
  if (!FDoc) throw EPdfInvalidOperation("GetDoc");
  return FDoc;
}

// Every operator writer tests this for null, which makes each call a no-op while no stream is
// bound.
TPdfWrite* TPdfCanvas::W() const { return FContents ? &FContents->Writer() : nullptr; }

void TPdfCanvas::Real(TPdfWrite& w, double value) const {
  // NaN or infinity becomes 0, and 1e30 becomes kPdfMaxOperand.
  if (!std::isfinite(value)) value = 0;
  w.AddWithSpace(std::clamp(value, -kPdfMaxOperand, kPdfMaxOperand));
}

void TPdfCanvas::Op(std::string_view op) {
  if (TPdfWrite* w = W()) w->Add(op);
}

// ---- graphics state ----------------------------------------------------

void TPdfCanvas::GSave() {
  // The snapshot is the text state before the q, which is what the matching Q brings back.
  if (FPage)
    FSavedText.push_back({FPage->Font(), FPage->FontSize(), FPage->WordSpace(), FPage->CharSpace(),
                          FPage->HorizontalScaling(), FPage->Leading()});
  Op("q\n");
}

void TPdfCanvas::GRestore() {
  Op("Q\n");
  // The text state belongs to the graphics state: what "Q" brings back, the
  // page must believe too, or the next setter would skip a needed operator.
  if (FPage && !FSavedText.empty()) {
    // Copied before pop_back, because pop_back destroys the element.
    const TTextState s = FSavedText.back();
    FSavedText.pop_back();
    FPage->SetFont(s.Font);
    FPage->SetFontSize(s.FontSize);
    FPage->SetWordSpace(s.WordSpace);
    FPage->SetCharSpace(s.CharSpace);
    FPage->RestoreHorizontalScaling(s.HorizontalScaling);
    FPage->SetLeading(s.Leading);
  }
}

// One Q is written per level above depth; for example, 5 saved levels and depth 2 give three Q's.
void TPdfCanvas::GRestoreTo(std::size_t depth) {
  while (FSavedText.size() > depth) GRestore();
}

// Written with the caller's decimal count instead of Real, so no clamping happens; only non-finite
// values are zeroed.
void TPdfCanvas::ConcatToCTM(float a, float b, float c, float d, float e, float f, unsigned decimals) {
  TPdfWrite* w = W();
  if (!w) return;
  for (float v : {a, b, c, d, e, f}) w->AddWithSpace(std::isfinite(v) ? static_cast<double>(v) : 0.0, decimals);
  w->Add("cm\n");
}

void TPdfCanvas::SetFlat(Byte flatness) {
  if (TPdfWrite* w = W()) w->Add(static_cast<int>(flatness)).Add(" i\n");
}

void TPdfCanvas::SetLineCap(TLineCapStyle style) {
  if (TPdfWrite* w = W()) w->Add(static_cast<int>(style)).Add(" J\n");
}

// An empty array or one whose first entry is 0 writes an empty array, which is a solid line; {3,
// 2} with phase 1 writes 3 and 2 into the array, then 1.
void TPdfCanvas::SetDash(const std::vector<int>& dashes, int phase) {
  TPdfWrite* w = W();
  if (!w) return;
  w->Add('[');
  if (!dashes.empty() && dashes[0] != 0)
    for (int d : dashes) w->AddWithSpace(d);
  w->Add("] ").Add(phase).Add(" d\n");
}

void TPdfCanvas::SetLineJoin(TLineJoinStyle style) {
  if (TPdfWrite* w = W()) w->Add(static_cast<int>(style)).Add(" j\n");
}

void TPdfCanvas::SetLineWidth(float width) {
  if (TPdfWrite* w = W()) {
    Real(*w, width);
    w->Add("w\n");
  }
}

void TPdfCanvas::SetMiterLimit(float limit) {
  if (TPdfWrite* w = W()) {
    Real(*w, limit);
    w->Add("M\n");
  }
}

void TPdfCanvas::MoveTo(float x, float y) {
  if (TPdfWrite* w = W()) {
    Real(*w, x);
    Real(*w, y);
    w->Add("m\n");
  }
}

void TPdfCanvas::LineTo(float x, float y) {
  if (TPdfWrite* w = W()) {
    Real(*w, x);
    Real(*w, y);
    w->Add("l\n");
  }
}

void TPdfCanvas::CurveToC(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (TPdfWrite* w = W()) {
    for (float v : {x1, y1, x2, y2, x3, y3}) Real(*w, v);
    w->Add("c\n");
  }
}

void TPdfCanvas::CurveToV(float x2, float y2, float x3, float y3) {
  if (TPdfWrite* w = W()) {
    for (float v : {x2, y2, x3, y3}) Real(*w, v);
    w->Add("v\n");
  }
}

void TPdfCanvas::CurveToY(float x1, float y1, float x3, float y3) {
  if (TPdfWrite* w = W()) {
    for (float v : {x1, y1, x3, y3}) Real(*w, v);
    w->Add("y\n");
  }
}

void TPdfCanvas::Rectangle(float x, float y, float width, float height) {
  if (TPdfWrite* w = W()) {
    for (float v : {x, y, width, height}) Real(*w, v);
    w->Add("re\n");
  }
}

// Path-painting and clipping operators take no operands. Clip only marks the clip; a following
// paint or NewPath ends the path.
void TPdfCanvas::Closepath() { Op("h\n"); }
void TPdfCanvas::NewPath() { Op("n\n"); }
void TPdfCanvas::Stroke() { Op("S\n"); }
void TPdfCanvas::ClosePathStroke() { Op("s\n"); }
void TPdfCanvas::Fill() { Op("f\n"); }
void TPdfCanvas::EoFill() { Op("f*\n"); }
void TPdfCanvas::FillStroke() { Op("B\n"); }
void TPdfCanvas::ClosepathFillStroke() { Op("b\n"); }
void TPdfCanvas::EofillStroke() { Op("B*\n"); }
void TPdfCanvas::ClosepathEofillStroke() { Op("b*\n"); }
void TPdfCanvas::Clip() { Op("W\n"); }
void TPdfCanvas::EoClip() { Op("W*\n"); }

// Starts at the left middle and adds four quarter arcs through (cx, y), (x+width, cy) and (cx,
// y+height), back to (x, cy). The path is not closed with h.
void TPdfCanvas::Ellipse(float x, float y, float width, float height) {
  const float k = kBezierCircle;
  const float rx = width / 2, ry = height / 2, cx = x + rx, cy = y + ry;
  MoveTo(x, cy);
  CurveToC(x, cy - ry * k, cx - rx * k, y, cx, y);
  CurveToC(cx + rx * k, y, x + width, cy - ry * k, x + width, cy);
  CurveToC(x + width, cy + ry * k, cx + rx * k, y + height, cx, y + height);
  CurveToC(cx - rx * k, y + height, x, cy + ry * k, x, cy);
}

// cx and cy are corner diameters: cx = 10 gives rx = 5, so each corner arc spans 5 units on each
// side. The path starts just after the lower-left corner.
void TPdfCanvas::RoundRect(float x1, float y1, float x2, float y2, float cx, float cy) {
  const float k = kBezierCircle;
  const float rx = cx / 2, ry = cy / 2;
  MoveTo(x1 + rx, y1);
  LineTo(x2 - rx, y1);
  CurveToC(x2 - rx + k * rx, y1, x2, y1 + ry - k * ry, x2, y1 + ry);
  LineTo(x2, y2 - ry);
  CurveToC(x2, y2 - ry + k * ry, x2 - rx + k * rx, y2, x2 - rx, y2);
  LineTo(x1 + rx, y2);
  CurveToC(x1 + rx - k * rx, y2, x1, y2 - ry + k * ry, x1, y2 - ry);
  LineTo(x1, y1 + ry);
  CurveToC(x1, y1 + ry - k * ry, x1 + rx - k * rx, y1, x1 + rx, y1);
  Closepath();
}

// ---- colours ---------------------------------------------------------------

void TPdfCanvas::SetRGBFillColor(TPdfColor value) {
  // The colour's bits are passed as unsigned to AddColorStr, which forms the three components.
  if (TPdfWrite* w = W()) w->AddColorStr(static_cast<std::uint32_t>(value)).Add("rg\n");
}

void TPdfCanvas::SetRGBStrokeColor(TPdfColor value) {
  if (TPdfWrite* w = W()) w->AddColorStr(static_cast<std::uint32_t>(value)).Add("RG\n");
}

void TPdfCanvas::SetCMYKFillColor(int c, int m, int y, int k) {
  if (TPdfWrite* w = W()) {
    // Percent becomes a 0–1 component: c = 25 gives 0.25. Values above 100 are clamped only at
    // kPdfMaxOperand.
    for (int v : {c, m, y, k}) Real(*w, v / 100.0);
    w->Add("k\n");
  }
}

void TPdfCanvas::SetCMYKStrokeColor(int c, int m, int y, int k) {
  if (TPdfWrite* w = W()) {
    for (int v : {c, m, y, k}) Real(*w, v / 100.0);
    w->Add("K\n");
  }
}

// ---- text state ----------------------------------------------------------------

void TPdfCanvas::SetCharSpace(float value) {
  // The page's recorded value is updated even without a writer. After Q this is why GRestore must
  // put back the old value: otherwise an equal value would be skipped while the stream holds
  // another.
  TPdfPage* page = GetPage();
  if (page->CharSpace() == value) return;
  page->SetCharSpace(value);
  if (TPdfWrite* w = W()) {
    Real(*w, value);
    w->Add("Tc\n");
  }
}

void TPdfCanvas::SetWordSpace(float value) {
  TPdfPage* page = GetPage();
  if (page->WordSpace() == value) return;
  page->SetWordSpace(value);
  if (TPdfWrite* w = W()) {
    Real(*w, value);
    w->Add("Tw\n");
  }
}

void TPdfCanvas::SetHorizontalScaling(float value) {
  TPdfPage* page = GetPage();
  if (page->HorizontalScaling() == value) return;
  page->SetHorizontalScaling(value);
  if (TPdfWrite* w = W()) {
    // Written without Real's clamp; a non-finite value goes out as 100.
    w->Add(std::isfinite(value) ? static_cast<double>(value) : 100.0);
    w->Add(" Tz\n");
  }
}

void TPdfCanvas::SetLeading(float value) {
  TPdfPage* page = GetPage();
  if (page->Leading() == value) return;
  page->SetLeading(value);
  if (TPdfWrite* w = W()) {
    Real(*w, value);
    w->Add("TL\n");
  }
}

// Writes Tf only, leaving the page's font state and resources untouched; SetPDFFont keeps both in
// step.
void TPdfCanvas::SetFontAndSize(std::string_view shortcut, float size) {
  if (TPdfWrite* w = W()) {
    w->Add('/').Add(shortcut).Add(' ');
    Real(*w, size);
    w->Add("Tf\n");
  }
}

void TPdfCanvas::SetTextRenderingMode(TTextRenderingMode mode) {
  if (TPdfWrite* w = W()) w->Add(static_cast<int>(mode)).Add(" Tr\n");
}

// The rise is written as an integer operand.
void TPdfCanvas::SetTextRise(Word rise) {
  if (TPdfWrite* w = W()) w->Add(static_cast<int>(rise)).Add(" Ts\n");
}

void TPdfCanvas::BeginText() {
  Op("BT\n");
  // BeginText, MoveTextPoint, SetTextMatrix and MoveToNextLine all mark the pen as at line start.
  FPenAtLineStart = true;
}
void TPdfCanvas::EndText() { Op("ET\n"); }

void TPdfCanvas::MoveTextPoint(float tx, float ty) {
  FPenAtLineStart = true;
  if (TPdfWrite* w = W()) {
    Real(*w, tx);
    Real(*w, ty);
    w->Add("Td\n");
  }
}

void TPdfCanvas::SetTextMatrix(float a, float b, float c, float d, float x, float y) {
  FPenAtLineStart = true;
  if (TPdfWrite* w = W()) {
    for (float v : {a, b, c, d, x, y}) Real(*w, v);
    w->Add("Tm\n");
  }
}

void TPdfCanvas::MoveToNextLine() {
  Op("T*\n");
  FPenAtLineStart = true;
}

// ---- fonts ---------------------------------------------------------------------

void TPdfCanvas::SetPDFFont(TPdfFont* font, float size) {
  // Called before the null test, so even a null font throws when no page is bound.
  TPdfPage* page = GetPage();
  if (!font) return;
  if (page->Font() == font && page->FontSize() == size) return;
  // The page state is set before writing, so later calls compare against the new font and size.
  page->SetFontSize(size);
  page->SetFont(font);
  // Listed once per shortcut; without a Font dictionary only the Tf operator is written.
  if (FPageFontList && !FPageFontList->ValueByName(font->ShortCut()))
    FPageFontList->AddItem(font->ShortCut(), static_cast<TPdfObject*>(font->Data()));
  SetFontAndSize(font->ShortCut(), size);
}

TPdfFont* TPdfCanvas::SetFont(std::string_view name, float size, TFontStyles style, int charSet, int forceTTF,
                              bool isFixedWidth, TPdfFaceMemo* memo) {
  if (!FDoc) return nullptr;
  int index = forceTTF;
  if (forceTTF < 0) {
    // Standard fonts stand in only when the document's charset is 0 and replacement is on: "arial"
    // with bold becomes Helvetica-Bold, found or created. If the result is null, the scan goes on
    // and then falls to the TrueType search.
    if (FDoc->CharSet() == 0 && FDoc->StandardFontsReplace()) {
      for (const TStandardFontRow& row : StandardFontMapping) {
        if (!SameTextNoCase(name, row.Family) && !SameTextNoCase(name, row.WindowsFace)) continue;
        const std::string std = StandardFontStyleSuffix(row.Family, style);
        TPdfFont* font = FDoc->FindType1Font(std);
        if (!font) font = FDoc->CreateStandardType1Font(Utf8ToUtf16(std));
        SetPDFFont(font, size);
        if (font) return font;
      }
    }
    // A memo hit skips the lookups for the name that missed last time.
    if (memo && !memo->Name.empty() && memo->Name == name) {
      index = memo->Index;
    } else {
      index = FDoc->TrueTypeFontIndex(name);
      // Missing-face order is Courier New for fixed pitch, the first row whose Prefix starts the
      // uppercase name (e.g. "TIMES ROMAN" takes Times New Roman), the document's fallback face,
      // then Arial. If all fail, the result is null. Only such misses are memoised.
      if (index < 0) {
        if (isFixedWidth) index = FDoc->TrueTypeFontIndex("Courier New");
        const std::string upper = UpperAscii(name);
        for (const TStandardFontRow& row : StandardFontMapping)
          if (index < 0 && upper.starts_with(row.Prefix)) index = FDoc->TrueTypeFontIndex(row.WindowsFace);
        if (index < 0) index = FDoc->FontFallBackIndex();
        if (index < 0) index = FDoc->TrueTypeFontIndex("Arial");
        if (index < 0) return nullptr;
        if (memo) *memo = TPdfFaceMemo{std::string(name), index};
      }
    }
  }
  if (charSet < 0) charSet = FDoc->CharSet();
  TPdfFont* font = FDoc->FindTrueTypeFont(index + 1, style, charSet);
  if (!font) {
    const auto& faces = FDoc->TrueTypeFonts();
    // Also covers a forceTTF beyond the installed face list.
    if (index < 0 || static_cast<std::size_t>(index) >= faces.size()) return nullptr;
    LOGFONTW lf;
    lf.lfHeight = -1000;
    // Weight 700 for bold, 400 otherwise; the remaining style bits and the charset go into the
    // logical font that the TrueType font is created from.
    lf.lfWeight = style.Contains(fsBold) ? 700 : 400;
    lf.lfItalic = style.Contains(fsItalic);
    lf.lfUnderline = style.Contains(fsUnderline);
    lf.lfStrikeOut = style.Contains(fsStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    const UnicodeString face = Utf8ToUtf16(faces[static_cast<std::size_t>(index)]);
    for (std::size_t i = 0; i < face.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = face[i];
    font = TPdfFontTrueType::Create(FDoc, index, style, lf);
  }
  // With forceTTF the page's current font is left alone, which lets UnicodeTextWidth measure in
  // the fallback face without switching fonts.
  if (forceTTF < 0) SetPDFFont(font, size);
  return font;
}

TPdfFont* TPdfCanvas::SetFont(const LOGFONTW& logFont, float size, TPdfFaceMemo* memo) {
  if (!FDoc) return nullptr;
  // An existing font matching the logical font is selected directly. Otherwise the face name is
  // read up to its first zero, weight 600 or more counts as bold, and a clear pitch bit 0 asks for
  // fixed-width fallback.
  if (TPdfFont* font = FDoc->FindTrueTypeFontByLogFont(logFont)) {
    SetPDFFont(font, size);
    return font;
  }
  std::size_t n = 0;
  while (n < LF_FACESIZE && logFont.lfFaceName[n]) ++n;
  const std::string name = Utf16ToUtf8(std::u16string_view(logFont.lfFaceName, n));
  TFontStyles style;
  if (logFont.lfItalic) style.Include(fsItalic);
  if (logFont.lfUnderline) style.Include(fsUnderline);
  if (logFont.lfStrikeOut) style.Include(fsStrikeOut);
  if (logFont.lfWeight >= 600) style.Include(fsBold);
  return SetFont(name, size, style, logFont.lfCharSet, -1, (logFont.lfPitchAndFamily & 1) == 0, memo);
}

// ---- text ------------------------------------------------------------------------

float TPdfCanvas::TextWidth(std::string_view text) const { return GetPage()->TextWidth(text); }

int TPdfCanvas::MeasureText(std::string_view text, float width) const { return GetPage()->MeasureText(text, width); }

// For a box 100 wide and text 41.4 wide, right alignment gives offset 100 − 41 = 59 and centring
// gives round(29.3) = 29. The baseline sits 0.85 font sizes below Top.
void TPdfCanvas::TextRect(const TPdfRect& rect, std::string_view text, TPdfAlignment alignment, bool clipping) {
  const float w = TextWidth(text);
  float offset = 0;
  if (alignment == paRightJustify)
    offset = (rect.Right - rect.Left) - std::nearbyint(w);
  else if (alignment == paCenter)
    offset = std::nearbyint(((rect.Right - rect.Left) - w) / 2);
  // The clip and n come before BT, and GRestore after ET, so the clip ends together with the text.
  if (clipping) {
    GSave();
    MoveTo(rect.Left, rect.Top);
    LineTo(rect.Left, rect.Bottom);
    LineTo(rect.Right, rect.Bottom);
    LineTo(rect.Right, rect.Top);
    Closepath();
    Clip();
    NewPath();
  }
  BeginText();
  MoveTextPoint(rect.Left + offset, rect.Top - GetPage()->FontSize() * 0.85f);
  ShowText(text, false);
  EndText();
  if (clipping) GRestore();
}

// A word ends after a blank or the LF of CR LF, or at the text's end. For "ab cd": index 1 gives
// "ab " with index 4, then "cd" with index 6, then empty.
std::string TPdfCanvas::GetNextWord(std::string_view s, int& index) {
  const int n = static_cast<int>(s.size());
  if (index < 1 || index > n) return {};
  int i = index;
  while (i < n && s[static_cast<std::size_t>(i - 1)] != ' ' &&
         !(s[static_cast<std::size_t>(i - 1)] == '\n' && i > 1 && s[static_cast<std::size_t>(i - 2)] == '\r'))
    ++i;
  std::string word(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(i - index + 1)));
  index = i + 1;
  return word;
}

// x tracks where the next word would start. A line breaks when its CR LF is found or, with
// wordWrap, when the next word would pass Right. After a break, y follows the page's Leading,
// which matches T* only while TL and the page's record agree. When y falls below Bottom +
// fontSize, the rest of the text, including the word just read, is not shown.
void TPdfCanvas::MultilineTextRect(const TPdfRect& rect, std::string_view text, bool wordWrap) {
  TPdfPage* page = GetPage();
  const float fontSize = page->FontSize();
  const float wordSpace = page->WordSpace();
  auto showLine = [&](const std::string& line) {
    // Only what fits into the box's width is shown.
    const int fit = MeasureText(line, rect.Right - rect.Left);
    // A result of 6 shows 5 characters; a result of 1 or less shows nothing.
    if (fit > 1) ShowText(std::string_view(line).substr(0, static_cast<std::size_t>(fit - 1)), false);
  };
  float y = rect.Top - fontSize * 0.85f;
  BeginText();
  MoveTextPoint(rect.Left, y);
  int i = 1;
  std::string line = GetNextWord(text, i);
  // The width includes word spacing when the word ends in a blank, as the reader adds Tw there.
  float x = rect.Left + TextWidth(line) + (line.ends_with(' ') ? wordSpace : 0);
  while (i <= static_cast<int>(text.size())) {
    bool forced = false;
    if (line.size() >= 2 && line.ends_with("\r\n")) {
      line.resize(line.size() - 2);
      forced = true;
    }
    const std::string word = GetNextWord(text, i);
    const float ww = TextWidth(word);
    if ((wordWrap && rect.Right < x + ww) || forced) {
      if (!line.empty()) showLine(line);
      line.clear();
      MoveToNextLine();
      y -= page->Leading();
      x = rect.Left;
      if (y < rect.Bottom + fontSize) break;
    }
    x += ww + (word.ends_with(' ') ? wordSpace : 0);
    line += word;
  }
  if (!line.empty()) showLine(line);
  EndText();
}

namespace {

// Whether a character outside WinAnsi, shown through the Unicode twin, has
// a glyph in the face (whose advance may well be 0, as a combining mark's).
bool HasOwnGlyph(TPdfFontTrueType& font, char16_t c) {
  char byte = 0;
  // A character code page 1252 can encode is shown through the WinAnsi face, never the twin, so
  // this check answers false for it.
  if (WideCharToAnsi(c, 1252, byte)) return false;
  return font.UsedGlyph(font.FindOrAddUsedWideChar(c)) != 0;
}

}  // namespace

// Widths are summed in thousandths of the em and scaled by font size: 500 + 600 at size 10 gives
// 11 points. A font with TrueTypeFontsIndex 0 is measured by its ANSI form with 1-based positions;
// any other font that is not TrueType measures 0.
float TPdfCanvas::UnicodeTextWidth(std::u16string_view text) {
  TPdfPage* page = GetPage();
  TPdfFont* font = page->Font();
  if (!font || text.empty()) return 0;
  double sum = 0;
  if (font->TrueTypeFontsIndex() == 0) {
    const AnsiString ansi = WideToCurrentAnsi(text);
    for (std::size_t i = 1; i <= ansi.size(); ++i) sum += font->GetAnsiCharWidth(ansi, i);
  } else if (auto* tt = dynamic_cast<TPdfFontTrueType*>(font)) {
    TPdfFontTrueType* winAnsi = tt->WinAnsiFont() ? tt->WinAnsiFont() : tt;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // Measuring stops at the first zero character.
      if (!c) break;
      // A surrogate pair is one glyph, as it is shown.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        sum += SupplementaryCharWidth(*winAnsi, text.substr(i, 2));
        ++i;
        continue;
      }
      int w = winAnsi->GetWideCharWidth(c);
      // A glyph of the face with no advance (a combining mark) adds nothing;
      // only a character the face lacks is looked for elsewhere.
      if (w == 0 && HasOwnGlyph(*winAnsi, c)) continue;
      // A configured fallback face is measured through SetFont with forceTTF, which leaves the
      // page font untouched. Without one, a face found for the character is used.
      if (w == 0 && FDoc && FDoc->UseFontFallBack() && FDoc->FontFallBackIndex() >= 0) {
        if (auto* fb = dynamic_cast<TPdfFontTrueType*>(
                SetFont("", page->FontSize(), tt->Style(), -1, FDoc->FontFallBackIndex(), false)))
          w = fb->GetWideCharWidth(c);
      } else if (w == 0 && FDoc && FDoc->UseFontFallBack()) {
        // As the text is shown: from an installed face that has it.
        if (TPdfFontTrueType* fb = FDoc->FallBackFontFor(*winAnsi, c)) w = fb->GetWideCharWidth(c);
      }
      // A character no face supplies still takes 600 thousandths, so unknown text is not measured
      // as zero width.
      if (w == 0) w = 600;
      sum += w;
    }
  }
  return static_cast<float>(sum * page->FontSize() / 1000);
}

// ---- XObjects and marked content -----------------------------------------------

void TPdfCanvas::ExecuteXObject(std::string_view name) {
  if (TPdfWrite* w = W()) w->Add('/').Add(name).Add(" Do\n");
}

namespace {

// Throws for an unknown name or a missing XObject dictionary; each name is added to the resources
// only once.
void RegisterXObjectResource(TPdfDocument* doc, TPdfDictionary* dict, std::string_view name) {
  TPdfXObject* xobj = doc->GetXObject(name);
  if (!xobj) throw EPdfInvalidValue(("DrawXObject: unknown " + std::string(name)).c_str());
  if (!dict) throw EPdfInvalidValue("DrawXObject: no XObject");
  if (!dict->ValueByName(name)) dict->AddItem(name, static_cast<TPdfObject*>(xobj));
}

}  // namespace

// Called for its throw when no page is bound.
void TPdfCanvas::DrawXObject(float x, float y, float width, float height, std::string_view name) {
  GetPage();
  RegisterXObjectResource(Doc(), FPageXObjectList, name);
  GSave();
  // The XObject's unit square is scaled and placed: width 200 and height 100 at (50, 60) give "200
  // 0 0 100 50 60 cm". GSave/GRestore keep this and the text-state stack from leaking.
  ConcatToCTM(width, 0, 0, height, x, y, 6);
  ExecuteXObject(name);
  GRestore();
}

void TPdfCanvas::DrawXObjectEx(float x, float y, float width, float height, float clipX, float clipY, float clipWidth,
                               float clipHeight, std::string_view name) {
  GetPage();
  RegisterXObjectResource(Doc(), FPageXObjectList, name);
  GSave();
  // The clip is set before the cm, so its rectangle is in the caller's coordinates, not the
  // XObject's.
  Rectangle(clipX, clipY, clipWidth, clipHeight);
  Clip();
  NewPath();
  ConcatToCTM(width, 0, 0, height, x, y, 6);
  ExecuteXObject(name);
  GRestore();
}

void TPdfCanvas::BeginMarkedContent(TPdfOptionalContentGroup* group) {
  TPdfWrite* w = W();
  // With optional content off, neither BMC/BDC nor EMC is written, so the pairs stay balanced.
  if (!w || !FDoc || !FDoc->UseOptionalContent()) return;
  if (!group) {
    w->Add("/OC BMC\n");
    return;
  }
  // Object 12 gives the property name "oc12", added once to /Properties, which is created in
  // /Resources on first use.
  const std::string name = "oc" + CardinalToDecimalText(static_cast<std::uint32_t>(group->ObjectNumber()));
  if (auto* resources = FPage->PdfDictionaryByName("Resources")) {
    auto* props = resources->PdfDictionaryByName("Properties");
    if (!props) {
      resources->AddItem("Properties", std::make_unique<TPdfDictionary>(FDoc->Xref()));
      props = resources->PdfDictionaryByName("Properties");
    }
    if (!props->ValueByName(name)) props->AddItem(name, static_cast<TPdfObject*>(group));
  }
  w->Add("/OC /").Add(name).Add(" BDC\n");
}

void TPdfCanvas::EndMarkedContent() {
  if (FDoc && FDoc->UseOptionalContent()) Op("EMC\n");
}

}  // namespace tabrix
