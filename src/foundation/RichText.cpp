#include "foundation/RichText.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/FontCache.h"
#include "foundation/TextExtent.h"
#include "foundation/TextPainter.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kSpace = u' ';
constexpr std::size_t kNoBreak = std::numeric_limits<std::size_t>::max();

bool IsLineEnd(char16_t c) { return c == kCR || c == kLF; }

// The characters a run covers, clamped to the text: a stored Count total
// that differs from the text length is not an error.
struct TRunSpan {
  PRichInfo Run;
  std::size_t Begin;
  std::size_t End;
};

std::vector<TRunSpan> SpansOf(PRichInfo runs, std::size_t length) {
  std::vector<TRunSpan> spans;
  std::uint64_t pos = 0;
  for (PRichInfo run = runs; run; run = run->Next) {
    const std::size_t begin = static_cast<std::size_t>(std::min<std::uint64_t>(pos, length));
    pos += run->Count;
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(pos, length));
    spans.push_back({run, begin, end});
  }
  return spans;
}

// How a layout measures one character in the current font of its DC.
struct TRichMeasure {
  HDC DC;
  bool Scaled = false;
  double Along = 1.0;
  double Across = 1.0;

  void Measure(char16_t c, std::int64_t& advance, std::int64_t& height) const {
    SIZE size{};
    if (Scaled) {
      GetTextExtentPoint32W(DC, &c, 1, &size);
      advance = TruncToInt64(static_cast<double>(size.cx) * Along);
      height = TruncToInt64(static_cast<double>(size.cy) * Across);
    } else {
      GetTextExtentPointW(DC, &c, 1, &size);
      advance = size.cx;
      height = size.cy;
    }
  }
};

// Walks the runs in text order, applying each run's font (and, when
// drawing, its colour) as the walk reaches it.
class TRunCursor {
 public:
  TRunCursor(HDC dc, const std::vector<TRunSpan>& spans, bool colours, const std::vector<HFONT>* fonts)
      : FDC(dc), FSpans(spans), FColours(colours), FFonts(fonts) {}

  void Start() {
    FIndex = 0;
    if (!FSpans.empty()) Apply(0);
  }
  // Moves past every run whose characters end at or before `pos`.
  void MoveTo(std::size_t pos) {
    while (FIndex < FSpans.size() && FSpans[FIndex].End <= pos) {
      ++FIndex;
      if (FIndex < FSpans.size()) Apply(FIndex);
    }
  }
  // The run holding the character at the cursor; null past the last run.
  const TRunSpan* Current() const { return FIndex < FSpans.size() ? &FSpans[FIndex] : nullptr; }

 private:
  void Apply(std::size_t index) {
    const TRichInfo& run = *FSpans[index].Run;
    if (run.Token == rtFont) {
      // A handle that is no longer valid fails to select: the DC keeps
      // its font.
      SelectObject(FDC, FFonts ? (*FFonts)[index] : RichInfoFont(run));
    } else if (run.Token == rtColor && FColours) {
      SetTextColor(FDC, ColorToRGB(static_cast<TColor>(run.Value)));
    }
  }

  HDC FDC;
  const std::vector<TRunSpan>& FSpans;
  bool FColours;
  const std::vector<HFONT>* FFonts;
  std::size_t FIndex = 0;
};

// Every character measured once, in its own font; a line end measures as
// "x" so that an empty line has the height of its font.
void MeasureCharacters(const UnicodeString& text, const std::vector<TRunSpan>& spans, const TRichMeasure& measure,
                       TRichLayout& layout) {
  const std::size_t n = text.size();
  layout.Advances.assign(n, 0);
  layout.Heights.assign(n, 0);
  TRunCursor cursor(measure.DC, spans, false, nullptr);
  cursor.Start();
  for (std::size_t i = 0; i < n; ++i) {
    cursor.MoveTo(i);
    const char16_t c = IsLineEnd(text[i]) ? u'x' : text[i];
    std::int64_t advance = 0;
    std::int64_t height = 0;
    measure.Measure(c, advance, height);
    layout.Advances[i] = ClampInt64ToInt32(advance);
    layout.Heights[i] = height;
  }
}

// Breaks the measured text into lines. Unlike the plain layout, a character
// that does not fit is not taken into the line (the first character of a
// line excepted), and each line has its own height.
void BreakLines(const UnicodeString& text, std::int64_t lineExtent, TRichLayout& layout) {
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n) {
    const std::size_t s = p;
    std::int64_t w = 0;
    std::int64_t tallest = 0;
    std::size_t breakPoint = kNoBreak;
    std::int64_t breakWidth = 0;
    std::int64_t breakHeight = 0;
    bool inSpaces = false;
    TRichLine line;
    line.Start = s;
    bool ended = false;
    while (p < n && !ended) {
      const char16_t c = text[p];
      const std::int64_t advance = layout.Advances[p];
      tallest = std::max(tallest, layout.Heights[p]);
      if (IsLineEnd(c)) {
        // As in the plain layout: a pair of CR/LF characters or a lone one
        // ends the line, which keeps every character before it.
        line.Count = p - s;
        line.Width = w;
        line.Height = tallest;
        p += (p + 1 < n && IsLineEnd(text[p + 1])) ? 2 : 1;
        ended = true;
        break;
      }
      if (c == kSpace) {
        inSpaces = true;
      } else {
        if (inSpaces) {
          breakPoint = p;
          breakWidth = w - layout.Advances[p - 1];
          breakHeight = tallest;
        }
        inSpaces = false;
      }
      if (w + advance > lineExtent) {
        if (p == s) {
          line.Count = 1;
          line.Width = 0;
          line.Height = tallest;
          ++p;
        } else if (breakPoint != kNoBreak) {
          // The word moves to the next line; the space before it stays
          // when the line ended in spaces.
          line.Count = breakPoint - s - (inSpaces ? 0 : 1);
          line.Width = breakWidth;
          line.Height = breakHeight;
          p = breakPoint;
        } else {
          line.Count = p - s;
          line.Width = w;
          line.Height = tallest;
        }
        ended = true;
        break;
      }
      w += advance;
      ++p;
    }
    if (!ended) {
      line.Count = p - s;
      line.Width = w;
      line.Height = tallest;
    }
    layout.Lines.push_back(line);
  }
}

struct TRichDrawParams {
  HDC DC;
  TRect Rect;
  TTextDrawFlags Flags;
  THorzAlignment Horz;
  TVertAlignment Vert;
  std::int64_t RightGap;  // what right-aligned lines keep from the line end
  std::int32_t ShiftNum;  // the share of the height difference a smaller run sits lower
  std::int32_t ShiftDen;
  const std::vector<HFONT>* Fonts;  // fonts to draw with, per span; null: the runs' own
};

// Places the lines, records each run's part on its last line, and draws.
void PlaceAndDraw(const UnicodeString& text, const std::vector<TRunSpan>& spans, const TRichLayout& layout,
                  const TRichDrawParams& params, bool draw) {
  const bool vertical = (params.Flags & tdfVertical) != 0;
  const TRect& rect = params.Rect;
  const std::int64_t width = static_cast<std::int64_t>(rect.Right) - rect.Left;
  const std::int64_t height = static_cast<std::int64_t>(rect.Bottom) - rect.Top;
  const std::int64_t along = vertical ? height : width;
  const std::int64_t across = vertical ? width : height;
  std::int64_t total = 0;
  for (const TRichLine& line : layout.Lines) total += line.Height;
  // Not clamped: text taller than the rectangle starts above it.
  std::int64_t v = 0;
  if (params.Vert == alVertBottom) v = across - total;
  if (params.Vert == alVertCenter) v = (across - total) / 2;

  TTextPainter painter(params.DC, rect, params.Flags);
  TRunCursor cursor(params.DC, spans, (params.Flags & tdfOneColour) == 0, params.Fonts);
  if (draw) cursor.Start();
  std::size_t runIndex = 0;
  std::int64_t offset = 0;
  for (const TRichLine& line : layout.Lines) {
    std::int64_t h = 0;
    if (params.Horz == alHorzRight) h = along - line.Width - params.RightGap;
    if (params.Horz == alHorzCenter) h = (along - line.Width) / 2;
    std::int64_t penX = vertical ? rect.Left + v + offset : rect.Left + h;
    std::int64_t penY = vertical ? rect.Bottom - h : rect.Top + v + offset;
    std::size_t pos = line.Start;
    const std::size_t end = line.Start + line.Count;
    while (pos < end) {
      if (draw) {
        cursor.MoveTo(pos);
      } else {
        while (runIndex < spans.size() && spans[runIndex].End <= pos) ++runIndex;
      }
      const TRunSpan* span = draw ? cursor.Current() : (runIndex < spans.size() ? &spans[runIndex] : nullptr);
      const std::size_t segmentEnd = span ? std::min(end, span->End) : end;
      std::int64_t segmentWidth = 0;
      std::int64_t segmentHeight = 0;
      for (std::size_t i = pos; i < segmentEnd; ++i) {
        segmentWidth += layout.Advances[i];
        segmentHeight = std::max(segmentHeight, layout.Heights[i]);
      }
      std::int64_t shift = 0;
      if (span) {
        span->Run->Width = ClampInt64ToInt32(segmentWidth);
        span->Run->Height = ClampInt64ToInt32(segmentHeight);
        // Smaller fonts sit near the common baseline.
        shift = MulDiv(ClampInt64ToInt32(line.Height - segmentHeight), params.ShiftNum, params.ShiftDen);
      }
      if (draw) {
        const INT* dx = layout.Advances.data() + pos;
        if (vertical) {
          painter.Out(penX + shift, penY, text.data() + pos, segmentEnd - pos, dx);
          penY -= segmentWidth;
        } else {
          painter.Out(penX, penY + shift, text.data() + pos, segmentEnd - pos, dx);
          penX += segmentWidth;
        }
      }
      pos = segmentEnd;
    }
    offset += line.Height;
  }
}

std::int64_t LargestWidth(const TRichLayout& layout) {
  std::int64_t largest = 0;
  for (const TRichLine& line : layout.Lines) largest = std::max(largest, line.Width);
  return largest;
}

std::int64_t TotalHeight(const TRichLayout& layout) {
  std::int64_t total = 0;
  for (const TRichLine& line : layout.Lines) total += line.Height;
  return total;
}

void ResetLayoutFields(PRichInfo runs) {
  for (PRichInfo run = runs; run; run = run->Next) {
    run->Shank = 0;
    run->Width = 0;
    run->Height = 0;
  }
}

TRichLayout LayOut(const UnicodeString& text, const std::vector<TRunSpan>& spans, const TRichMeasure& measure,
                   std::int64_t lineExtent) {
  TRichLayout layout;
  MeasureCharacters(text, spans, measure, layout);
  BreakLines(text, lineExtent, layout);
  return layout;
}

// Font-cache references of the scaled copies a print call draws with;
// given back when the call ends, also by an exception.
class TScaledFonts {
 public:
  TScaledFonts(const std::vector<TRunSpan>& spans, double scaleY) {
    FFonts.resize(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const TRichInfo& run = *spans[i].Run;
      if (run.Token != rtFont) continue;
      const HFONT source = RichInfoFont(run);
      LOGFONTW lf;
      if (GetObjectType(source) != OBJ_FONT || GetObjectW(source, sizeof lf, &lf) == 0) {
        FFonts[i] = source;
        continue;
      }
      lf.lfHeight = RoundHalfEvenToInt32(static_cast<double>(lf.lfHeight) * scaleY);
      // The cache compares all 92 bytes: nothing may follow the terminator.
      std::size_t k = 0;
      while (k < LF_FACESIZE && lf.lfFaceName[k] != 0) ++k;
      std::fill(lf.lfFaceName + k, lf.lfFaceName + LF_FACESIZE, u'\0');
      FFonts[i] = GetLogFontHandle(lf);
      FOwned.push_back(FFonts[i]);
    }
  }
  ~TScaledFonts() {
    for (HFONT font : FOwned) ReleaseFontHandle(font);
  }
  TScaledFonts(const TScaledFonts&) = delete;
  TScaledFonts& operator=(const TScaledFonts&) = delete;
  const std::vector<HFONT>& Fonts() const { return FFonts; }

 private:
  std::vector<HFONT> FFonts;
  std::vector<HFONT> FOwned;
};

}  // namespace

TRichLayout LayoutRichText(HDC dc, const UnicodeString& text, PRichInfo runs, std::int64_t lineExtent) {
  return LayOut(text, SpansOf(runs, text.size()), TRichMeasure{dc}, lineExtent);
}

PRichInfo NewRichInfo(PRichInfo prev, TRichToken token, std::uint32_t value, std::uint32_t count) {
  auto* run = new TRichInfo;
  run->Token = token;
  run->Value = value;
  run->Count = count;
  if (prev) prev->Next = run;
  return run;
}

void FreeRichInfo(PRichInfo& list, bool releaseFonts) {
  PRichInfo run = list;
  list = nullptr;
  while (run) {
    PRichInfo next = run->Next;
    if (releaseFonts && run->Token == rtFont) ReleaseFontHandle(RichInfoFont(*run));
    delete run;
    run = next;
  }
}

void TRichInfoDeleter::operator()(TRichInfo* list) const { FreeRichInfo(list, true); }

void RotateRichInfo(PRichInfo list, int orientation) {
  for (PRichInfo run = list; run; run = run->Next) {
    if (run->Token != rtFont) continue;
    const HFONT old = RichInfoFont(*run);
    LOGFONTW lf;
    if (GetObjectType(old) != OBJ_FONT || GetObjectW(old, sizeof lf, &lf) == 0) continue;
    lf.lfEscapement = lf.lfOrientation = orientation * 900;
    // Taken before the old reference goes, so that an unchanged font is not
    // deleted and made again.
    const HFONT turned = GetLogFontHandle(lf);
    ReleaseFontHandle(old);
    run->Value = turned.Id;
  }
}

void FillInplaceFields(PRichInfo list, UnicodeString& text, const TStrings* fields) {
  if (!fields) return;
  std::uint64_t pos = 0;
  int field = 0;
  for (PRichInfo run = list; run; run = run->Next) {
    if (run->Token == rtInplace) {
      const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(pos, text.size()));
      const std::size_t old =
          static_cast<std::size_t>(std::min<std::uint64_t>({run->Value, run->Count, text.size() - at}));
      text.erase(at, old);
      run->Count -= static_cast<std::uint32_t>(old);
      if (field < fields->Count()) {
        const UnicodeString line = (*fields)[field];
        const std::uint32_t length = static_cast<std::uint32_t>(
            std::min<std::size_t>(line.size(), std::numeric_limits<std::uint32_t>::max() - run->Count));
        text.insert(at, line, 0, length);
        run->Value = length;
        run->Count += length;
      } else {
        run->Value = 0;
      }
      ++field;
    }
    pos += run->Count;
  }
}

TSize DrawRichTextRect(HDC dc, const TRect& rect, const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz,
                       TVertAlignment vert, PRichInfo runs) {
  if (text.empty()) return EmptyTextExtent(dc, flags);
  ResetLayoutFields(runs);
  const std::vector<TRunSpan> spans = SpansOf(runs, text.size());
  TRichMeasure measure{dc};
  const TRichLayout layout = LayOut(text, spans, measure, LineExtent(rect, flags));
  const TRichDrawParams params{dc, rect, flags, horz, vert, 1, 8, 10, nullptr};
  PlaceAndDraw(text, spans, layout, params, (flags & tdfMeasureOnly) == 0);
  return OrientedExtent(LargestWidth(layout) + 1, TotalHeight(layout) + 1, flags);
}

TSize DrawRichTextRectScaled(HDC measureDC, HDC dc, const TRect& rect, double scaleX, double scaleY,
                             const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz, TVertAlignment vert,
                             PRichInfo runs) {
  if (text.empty()) return EmptyTextExtent(dc, flags);
  ResetLayoutFields(runs);
  const bool vertical = (flags & tdfVertical) != 0;
  const double along = vertical ? scaleY : scaleX;
  const double across = vertical ? scaleX : scaleY;
  const std::vector<TRunSpan> spans = SpansOf(runs, text.size());
  TRichMeasure measure{measureDC, true, along, across};
  const TRichLayout layout = LayOut(text, spans, measure, LineExtent(rect, flags));
  if ((flags & tdfMeasureOnly) == 0) {
    const TScaledFonts fonts(spans, scaleY);
    const TRichDrawParams params{dc, rect, flags, horz, vert, Round(along), 4, 5, &fonts.Fonts()};
    PlaceAndDraw(text, spans, layout, params, true);
  } else {
    const TRichDrawParams params{dc, rect, flags, horz, vert, Round(along), 4, 5, nullptr};
    PlaceAndDraw(text, spans, layout, params, false);
  }
  const std::int64_t largest = LargestWidth(layout);
  const std::int64_t total = TotalHeight(layout);
  return OrientedExtent(largest + Round(scaleX), total + Round(scaleY), flags);
}

}  // namespace tabrix
