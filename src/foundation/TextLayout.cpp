#include "foundation/TextLayout.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/TextExtent.h"
#include "foundation/TextPainter.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kTab = u'\t';
constexpr char16_t kSpace = u' ';
constexpr std::int64_t kTabStopChars = 8;
constexpr std::size_t kNoBreak = std::numeric_limits<std::size_t>::max();

bool IsLineEnd(char16_t c) { return c == kCR || c == kLF; }

// How one call measures a character: the plain layout takes the extents of
// the DC as they are, the print twin scales those of the design DC.
class TCharMeasure {
 public:
  virtual ~TCharMeasure() = default;
  virtual void Measure(char16_t c, std::int64_t& advance, double& height) = 0;
  // Eight times the advance of "x": the distance of the tab stops.
  virtual std::int64_t TabWidth() = 0;
  // The height of a line from the tallest character found on it.
  virtual std::int32_t LineHeight(double tallest) = 0;
};

// Both measures ask the DC for one character at a time; the DC does not
// change while a text is laid out, so it and its font are looked up once.
class TDcMeasure final : public TCharMeasure {
 public:
  explicit TDcMeasure(HDC dc) : FExtents(dc) {}
  void Measure(char16_t c, std::int64_t& advance, double& height) override {
    SIZE size{};
    FExtents.Measure(c, size);
    advance = size.cx;
    height = size.cy;
  }
  std::int64_t TabWidth() override {
    std::int64_t advance = 0;
    double height = 0;
    Measure(u'x', advance, height);
    return kTabStopChars * advance;
  }
  std::int32_t LineHeight(double tallest) override { return TruncToInt32(tallest); }

 private:
  TCharExtents FExtents;
};

class TScaledMeasure final : public TCharMeasure {
 public:
  TScaledMeasure(HDC dc, double along, double across) : FExtents(dc), FAlong(along), FAcross(across) {}
  void Measure(char16_t c, std::int64_t& advance, double& height) override {
    SIZE size{};
    FExtents.Measure(c, size);
    const double scaled = static_cast<double>(size.cx) * FAlong;
    // Below 1.0 truncation would eat a pixel of nearly every character.
    advance = FAlong >= 1.0 ? TruncToInt64(scaled) : Round(scaled);
    height = static_cast<double>(size.cy) * FAcross;
  }
  std::int64_t TabWidth() override {
    SIZE size{};
    FExtents.Measure(u'x', size);
    return Round(static_cast<double>(kTabStopChars * size.cx) * FAlong);
  }
  std::int32_t LineHeight(double tallest) override { return RoundHalfEvenToInt32(tallest); }

 private:
  TCharExtents FExtents;
  double FAlong;
  double FAcross;
};

// Distance from w to the next tab stop: the smallest multiple of `tab`
// greater than w.
std::int64_t TabAdvance(std::int64_t w, std::int64_t tab) {
  std::int64_t stops = w / tab;
  if (w < 0 && stops * tab != w) --stops;
  return (stops + 1) * tab - w;
}

struct TBreakState {
  std::int64_t TabWidth = 0;  // 0 until the first tab of the call
};

// Lays out one line from position p (0-based); moves p to the next line.
TTextLine BreakTextLine(TTextLayout& layout, std::size_t& p, std::int64_t lineExtent, THorzAlignment horz,
                        TCharMeasure& measure, TBreakState& state) {
  UnicodeString& text = layout.Text;
  const std::size_t n = text.size();
  const std::size_t s = p;
  std::int64_t w = 0;
  std::size_t breakPoint = kNoBreak;
  std::int64_t breakWidth = 0;
  bool inSpaces = false;
  double tallest = 0;
  TTextLine line;

  auto finish = [&](std::size_t count, std::int64_t width) {
    line.Start = ClampInt64ToInt32(static_cast<std::int64_t>(s) + 1);
    line.Count = ClampInt64ToInt32(static_cast<std::int64_t>(count));
    line.Width = ClampInt64ToInt32(width);
    line.Height = measure.LineHeight(tallest);
    return line;
  };

  while (p < n) {
    const char16_t c = text[p];
    std::int64_t advance = 0;
    double height = 0;
    if (c == kTab) {
      if (state.TabWidth == 0) state.TabWidth = measure.TabWidth();
      // The space the tab becomes gives its height, and its advance when
      // "x" measures nothing (a DC that cannot measure): the tab rule needs
      // a positive distance between stops.
      measure.Measure(kSpace, advance, height);
      if (state.TabWidth > 0) advance = TabAdvance(w, state.TabWidth);
      text[p] = kSpace;
      layout.HadTab = true;
    } else {
      measure.Measure(c, advance, height);
    }
    layout.Advances[p] = ClampInt64ToInt32(advance);
    tallest = std::max(tallest, height);

    if (IsLineEnd(c)) {
      // CR LF, LF CR, CR CR and LF LF are one line end; a lone CR or LF is
      // one too. The line keeps every character before it.
      const std::size_t count = p - s;
      p += (p + 1 < n && IsLineEnd(text[p + 1])) ? 2 : 1;
      return finish(count, w);
    }
    // The character as it stands in the text: a tab drawn as a space is
    // still no break between words.
    const bool isSpace = c == kSpace;
    if (isSpace) {
      inSpaces = true;
    } else {
      if (inSpaces) {
        breakPoint = p;
        breakWidth = w - layout.Advances[p - 1];
      }
      inSpaces = false;
    }

    if (w + advance > lineExtent) {
      // A line always takes its first character, even when it is wider than
      // the line; a space that does not fit belongs to the line but not to
      // its width.
      if (p == s) ++p;
      if (isSpace) {
        breakPoint = kNoBreak;
        ++p;
      }
      if (horz == alHorzWidth) line.Justify = true;
      break;
    }
    w += advance;
    ++p;
  }

  if (p >= n) {
    p = n;
    breakPoint = kNoBreak;
  }
  if (breakPoint == kNoBreak) return finish(p - s, w);
  p = breakPoint;
  return finish(breakPoint - s - 1, breakWidth);
}

// Lays `text` out into `layout`, whose buffers are reused: a layout drawn
// and dropped for every cell keeps its capacity from one to the next.
void LayoutInto(TTextLayout& layout, const UnicodeString& text, std::int64_t lineExtent, THorzAlignment horz,
                TCharMeasure& measure) {
  layout.Text.assign(text);
  layout.Advances.assign(text.size(), 0);
  layout.Lines.clear();
  layout.LineHeight = 0;
  layout.HadTab = false;
  TBreakState state;
  std::size_t p = 0;
  while (p < layout.Text.size()) {
    layout.Lines.push_back(BreakTextLine(layout, p, lineExtent, horz, measure, state));
  }
  // Every line is spaced by the height found for the last one.
  if (!layout.Lines.empty()) layout.LineHeight = layout.Lines.back().Height;
}

TTextLayout Layout(const UnicodeString& text, std::int64_t lineExtent, THorzAlignment horz, TCharMeasure& measure) {
  TTextLayout layout;
  LayoutInto(layout, text, lineExtent, horz, measure);
  return layout;
}

// The layout the drawing calls lay out into: taken from the thread's spare
// one and given back after drawing, so that a drawing nested in another
// (none does so today) only costs a fresh layout.
class TScratchLayout {
 public:
  TScratchLayout() : FLayout(std::move(Spare())) {}
  ~TScratchLayout() { Spare() = std::move(FLayout); }
  TScratchLayout(const TScratchLayout&) = delete;
  TScratchLayout& operator=(const TScratchLayout&) = delete;
  TTextLayout& operator*() { return FLayout; }

 private:
  static TTextLayout& Spare() {
    thread_local TTextLayout spare;
    return spare;
  }
  TTextLayout FLayout;
};

// Reference point of the first line, extents along (L) and across (K) the
// lines, for an orientation code.
struct TGeometry {
  int Code = 0;
  std::int64_t X = 0;
  std::int64_t Y = 0;
  std::int64_t Along = 0;
  std::int64_t Across = 0;
};

TGeometry GeometryOf(const TRect& rect, int code) {
  const std::int64_t width = static_cast<std::int64_t>(rect.Right) - rect.Left;
  const std::int64_t height = static_cast<std::int64_t>(rect.Bottom) - rect.Top;
  TGeometry g;
  g.Code = code;
  switch (code) {
    case 1: g.X = rect.Left, g.Y = rect.Bottom, g.Along = height, g.Across = width; break;
    case 2: g.X = rect.Right, g.Y = rect.Bottom, g.Along = width, g.Across = height; break;
    case 3: g.X = rect.Right, g.Y = rect.Top, g.Along = height, g.Across = width; break;
    default: g.X = rect.Left, g.Y = rect.Top, g.Along = width, g.Across = height; break;
  }
  return g;
}

// Where line `index` starts: v across, h along, each line H further.
void LinePosition(const TGeometry& g, std::int64_t v, std::int64_t h, std::int64_t across, std::int64_t& x,
                  std::int64_t& y) {
  switch (g.Code) {
    case 1: x = g.X + v + across, y = g.Y - h; break;
    case 2: x = g.X - h, y = g.Y - v - across; break;
    case 3: x = g.X - v - across, y = g.Y + h; break;
    default: x = g.X + h, y = g.Y + v + across; break;
  }
}

std::int64_t ExtentOf(HDC dc, const char16_t* text, std::size_t count) {
  SIZE size{};
  GetTextExtentPointW(dc, text, ClampInt64ToInt32(static_cast<std::int64_t>(count)), &size);
  return size.cx;
}

// A justified line: the leading spaces are a prefix that is measured but
// not drawn; the words spread over the rectangle's width, the last one flush
// with the right edge so that the rounding remainder falls before it.
void DrawJustifiedLine(TTextPainter& painter, std::int64_t x, std::int64_t y, const UnicodeString& text,
                       std::size_t start, std::size_t count) {
  const std::size_t end = std::min(text.size(), start + count);
  std::size_t i = start;
  while (i < end && text[i] == kSpace) ++i;
  const std::int64_t prefix = i > start ? ExtentOf(painter.DC(), text.data() + start, i - start) : 0;
  struct TWord {
    std::size_t Pos;
    std::size_t Len;
    std::int64_t Width;
  };
  std::vector<TWord> words;
  while (i < end) {
    const std::size_t begin = i;
    while (i < end && text[i] != kSpace) ++i;
    words.push_back({begin, i - begin, ExtentOf(painter.DC(), text.data() + begin, i - begin)});
    while (i < end && text[i] == kSpace) ++i;
  }
  if (words.empty()) return;
  std::int64_t sum = 0;
  for (const TWord& word : words) sum += word.Width;
  const std::int64_t rectWidth = static_cast<std::int64_t>(painter.Rect().Right) - painter.Rect().Left;
  std::int64_t gap = rectWidth - prefix - sum;
  if (words.size() > 2) gap /= static_cast<std::int64_t>(words.size() - 1);
  std::int64_t pos = x + prefix;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) pos += words[k - 1].Width + gap;
    if (k > 0 && k + 1 == words.size()) pos = x + rectWidth - words[k].Width;
    painter.Out(pos, y, text.data() + words[k].Pos, words[k].Len, nullptr);
  }
}

// Places and draws the lines of `layout`; `rightGap` is what right-aligned
// lines keep from the end of the line.
void DrawLayout(HDC dc, const TRect& rect, const TTextLayout& layout, TTextDrawFlags flags, THorzAlignment horz,
                TVertAlignment vert, std::int64_t rightGap) {
  if (flags & tdfMeasureOnly) return;
  const TGeometry g = GeometryOf(rect, DrawFlagsToOrientation(flags));
  const std::int64_t lineHeight = layout.LineHeight;
  const std::int64_t total = lineHeight * static_cast<std::int64_t>(layout.Lines.size());
  std::int64_t v = 0;
  if (vert == alVertBottom) v = g.Across - total;
  if (vert == alVertCenter) v = (g.Across - total) / 2;
  // Text taller than the rectangle starts at its top edge.
  v = std::max<std::int64_t>(v, 0);
  const bool advances = (flags & tdfCharAdvances) != 0 || layout.HadTab;
  TTextPainter painter(dc, rect, flags);
  std::int64_t across = 0;
  for (const TTextLine& line : layout.Lines) {
    std::int64_t h = 0;
    if (horz == alHorzRight) h = g.Along - line.Width - rightGap;
    if (horz == alHorzCenter) h = (g.Along - line.Width) / 2;
    std::int64_t x = 0;
    std::int64_t y = 0;
    LinePosition(g, v, h, across, x, y);
    const std::size_t start = static_cast<std::size_t>(line.Start - 1);
    const std::size_t count = static_cast<std::size_t>(line.Count);
    if (line.Justify && g.Code == 0) {
      DrawJustifiedLine(painter, x, y, layout.Text, start, count);
    } else {
      painter.Out(x, y, layout.Text.data() + start, count, advances ? layout.Advances.data() + start : nullptr);
    }
    across += lineHeight;
  }
}

std::int64_t LargestWidth(const TTextLayout& layout) {
  std::int64_t largest = 0;
  for (const TTextLine& line : layout.Lines) largest = std::max<std::int64_t>(largest, line.Width);
  return largest;
}

}  // namespace

TTextLayout LayoutText(HDC dc, std::int64_t lineExtent, const UnicodeString& text, THorzAlignment horz) {
  TDcMeasure measure(dc);
  return Layout(text, lineExtent, horz, measure);
}

TSize DrawTextRect(HDC dc, const TRect& rect, const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz,
                   TVertAlignment vert) {
  if (text.empty()) return EmptyTextExtent(dc, flags);
  TScratchLayout scratch;
  TDcMeasure measure(dc);
  LayoutInto(*scratch, text, LineExtent(rect, flags), horz, measure);
  const TTextLayout& layout = *scratch;
  DrawLayout(dc, rect, layout, flags, horz, vert, 1);
  const std::int64_t cx = LargestWidth(layout) + 1;
  const std::int64_t cy =
      static_cast<std::int64_t>(layout.LineHeight) * static_cast<std::int64_t>(layout.Lines.size()) + 1;
  return OrientedExtent(cx, cy, flags);
}

TSize DrawTextRectScaled(HDC measureDC, HDC dc, const TRect& rect, double scaleX, double scaleY,
                         const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz, TVertAlignment vert) {
  if (text.empty()) return EmptyTextExtent(dc, flags);
  const int code = DrawFlagsToOrientation(flags);
  const bool across = code == 1 || code == 3;
  const double along = across ? scaleY : scaleX;
  const double acrossScale = across ? scaleX : scaleY;
  TScratchLayout scratch;
  TScaledMeasure measure(measureDC, along, acrossScale);
  LayoutInto(*scratch, text, LineExtent(rect, flags), horz, measure);
  const TTextLayout& layout = *scratch;
  DrawLayout(dc, rect, layout, flags, horz, vert, Round(along));
  const std::int64_t largest = LargestWidth(layout);
  const std::int64_t total =
      static_cast<std::int64_t>(layout.LineHeight) * static_cast<std::int64_t>(layout.Lines.size());
  return OrientedExtent(largest + Round(scaleX), total + Round(scaleY), flags);
}

}  // namespace tabrix
