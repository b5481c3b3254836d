/*
 * Builds one layout per paragraph and a flat line list from a rich-edit document, then answers
 * caret, hit-test and paint queries from them. Build must run before any query. It turns each
 * paragraph's format-id stretches into runs, lays them out with LayoutRichText in a memory DC, and
 * appends its lines with document positions, an alignment offset and a running y. Caret x and hit
 * tests add up the paragraph's per-character advances along a line. Paint draws each visible
 * paragraph, then redraws the selected part of each line clipped to its highlight.
 */
#include "control/richedit/RichEditLayout.h"

#include <algorithm>
#include <limits>

#include "foundation/FontCache.h"
#include "platform/base/Numeric.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/gdi/SystemColors.h"
#include "platform/win/text/GdiFonts.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

namespace {

// What a selection that goes on past a line's last character adds to its
// highlight, so that a selected paragraph end shows.
constexpr int kSelectedEndWidth = 4;
// The line extent of a text that is not wrapped.
constexpr std::int64_t kUnwrapped = std::int64_t{1} << 40;

// One font-cache reference on the font of `format` at 96 dpi.
HFONT FormatFont(const TRichCharFormat& format) {
  LOGFONTW lf{};
  // At 96 dpi a half-point count maps to pixels as HalfPoints * 96 / 144, so 16 half-points give a
  // height of -MulDiv(16, 96, 144) = -11.
  lf.lfHeight = -MulDiv(format.HalfPoints, 96, 144);
  lf.lfWeight = format.Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = format.Style.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = format.Style.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = format.Style.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = format.Charset;
  // `lf` is zero-initialised, so the truncated name stays terminated.
  const std::size_t n = std::min<std::size_t>(format.Name.size(), LF_FACESIZE - 1);
  std::copy_n(format.Name.begin(), n, lf.lfFaceName);
  return GetLogFontHandle(lf);
}

THorzAlignment HorzOf(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return alHorzRight;
    case taCenter: return alHorzCenter;
    default: return alHorzLeft;
  }
}

// The runs of [start, end): one font run per stretch of one format, and a
// colour run after it unless `fontsOnly`.
TRichInfoList RunsOf(const TRichEditDocument& document, std::size_t start, std::size_t end, bool fontsOnly) {
  PRichInfo first = nullptr, last = nullptr;
  auto add = [&](TRichToken token, std::uint32_t value, std::uint32_t count) {
    last = NewRichInfo(last, token, value, count);
    if (!first) first = last;
  };
  for (std::size_t i = start; i < end;) {
    std::size_t j = i;
    while (j < end && document.FormatIdAt(j) == document.FormatIdAt(i)) ++j;
    const TRichCharFormat& format = document.FormatAt(i);
    const auto count = static_cast<std::uint32_t>(j - i);
    // When a colour run follows, the font run covers no characters and the colour run carries the
    // stretch's count. With `fontsOnly`, the font run carries it.
    add(rtFont, FormatFont(format).Id, fontsOnly ? count : 0);
    if (!fontsOnly) add(rtColor, static_cast<std::uint32_t>(format.Color), count);
    i = j;
  }
  return TRichInfoList(first);
}

}  // namespace

void TRichEditLayout::Build(const TRichEditDocument& document, int width, bool wrap) {
  FParagraphs.clear();
  FLines.clear();
  FWidth = std::max(width, 1);
  FHeight = 0;
  // A memory DC compatible with the screen, used only for measuring.
  HDC dc = CreateCompatibleDC(HDC());
  const HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
  const UnicodeString& text = document.Text();
  std::size_t next = 0;
  for (int k = 0; k < document.ParagraphCount(); ++k) {
    TParagraph p;
    // Paragraph by paragraph along the text: no search from the start.
    p.Start = next;
    // find returns npos for the last paragraph, which the min turns into the text's end.
    const std::size_t end = std::min(text.find(u'\r', p.Start), text.size());
    next = end + 1;
    p.Text = text.substr(p.Start, end - p.Start);
    p.Alignment = document.Alignment(k);
    p.Runs = RunsOf(document, p.Start, end, false);
    p.FontRuns = RunsOf(document, p.Start, end, true);
    // Without `wrap` the extent is large enough that no line is broken.
    p.Layout = LayoutRichText(dc, p.Text, p.Runs.get(), wrap ? FWidth : kUnwrapped);
    p.FirstLine = FLines.size();
    if (p.Layout.Lines.empty()) {
      // An empty paragraph: one empty line as high as its mark's font.
      const HFONT font = FormatFont(document.FormatAt(end));
      SelectObject(dc, font);
      SIZE size{};
      GetTextExtentPointW(dc, u"x", 1, &size);
      SelectObject(dc, oldFont);
      ReleaseFontHandle(font);
      p.Layout.Lines.push_back(TRichLine{0, 0, 0, size.cy});
    }
    const std::vector<TRichLine>& lines = p.Layout.Lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TRichLine& l = lines[i];
      TRichEditLine line;
      line.Paragraph = k;
      line.Start = p.Start + l.Start;
      line.Count = l.Count;
      // A line wraps on when the next line begins exactly at its end and it has characters,
      // meaning nothing was dropped at the break. For example, Start 0, Count 5 and a next Start
      // of 5 give End 4, while a next Start of 7 leaves End 5.
      const bool wrapsOn = i + 1 < lines.size() && lines[i + 1].Start == l.Start + l.Count && l.Count > 0;
      // A line broken inside a word ends before its last character, so
      // that End leaves the caret on this line.
      line.End = line.Start + line.Count - (wrapsOn ? 1 : 0);
      // Width and height are clamped before narrowing so the alignment sums below cannot overflow
      // an int.
      const auto w = static_cast<int>(std::min<std::int64_t>(l.Width, std::numeric_limits<int>::max() / 2));
      // With FWidth 200 and w 50, a right-aligned line starts at x 149 and a centred one at 75.
      line.X = p.Alignment == taRightJustify ? FWidth - w - 1 : p.Alignment == taCenter ? (FWidth - w) / 2 : 0;
      line.Y = FHeight;
      line.Height = static_cast<int>(std::min<std::int64_t>(l.Height, 1 << 20));
      FHeight += line.Height;
      FLines.push_back(line);
    }
    FParagraphs.push_back(std::move(p));
  }
  // The original font is put back before the DC is deleted.
  SelectObject(dc, oldFont);
  DeleteDC(dc);
}

int TRichEditLayout::LineOf(std::size_t pos) const {
  int found = 0;
  for (std::size_t i = 0; i < FLines.size(); ++i)
    if (FLines[i].Start <= pos) found = static_cast<int>(i);
  // A position at a paragraph's CR belongs to that paragraph's last line,
  // not to the next paragraph's first.
  return found;
}

int TRichEditLayout::Advance(const TRichEditLine& line, std::size_t pos) const {
  const TParagraph& p = FParagraphs[static_cast<std::size_t>(line.Paragraph)];
  // Advances are indexed from the paragraph's start; an empty paragraph has none, so it
  // contributes 0.
  return p.Layout.Advances.empty() ? 0 : p.Layout.Advances[pos - p.Start];
}

int TRichEditLayout::XIn(const TRichEditLine& line, std::size_t pos) const {
  int x = line.X;
  // Positions past the line's characters stop at its end, so x never goes beyond the line's last
  // character.
  const std::size_t end = std::min(pos, line.Start + line.Count);
  for (std::size_t i = line.Start; i < end; ++i) x += Advance(line, i);
  return x;
}

void TRichEditLayout::CaretAt(std::size_t pos, int& x, int& y, int& height) const {
  const TRichEditLine& line = FLines[static_cast<std::size_t>(LineOf(pos))];
  x = XIn(line, pos);
  y = line.Y;
  height = line.Height;
}

std::size_t TRichEditLayout::PositionInLine(int index, int x) const {
  // Out-of-range line numbers are clamped to the first or last line.
  index = std::clamp(index, 0, static_cast<int>(FLines.size()) - 1);
  const TRichEditLine& line = FLines[static_cast<std::size_t>(index)];
  int left = line.X;
  for (std::size_t i = line.Start; i < line.End; ++i) {
    const int advance = Advance(line, i);
    // A character is chosen when x falls before its middle, with an odd half rounded up. For
    // example, an advance of 7 gives a threshold of left + 4, so left + 3 returns i and left + 4
    // moves on.
    if (x < left + advance / 2 + advance % 2) return i;
    left += advance;
  }
  return line.End;
}

std::size_t TRichEditLayout::PositionAt(int x, int y) const {
  int index = 0;
  for (std::size_t i = 0; i < FLines.size(); ++i)
    if (FLines[i].Y <= y) index = static_cast<int>(i);
  return PositionInLine(index, x);
}

void TRichEditLayout::Paint(HDC dc, int left, int top, int bottom, std::size_t selStart, std::size_t selEnd) const {
  SetBkMode(dc, TRANSPARENT);
  for (const TParagraph& p : FParagraphs) {
    const TRichEditLine& first = FLines[p.FirstLine];
    const TRichEditLine& last = FLines[p.FirstLine + p.Layout.Lines.size() - 1];
    // Skips paragraphs lying wholly outside [top, bottom).
    if (last.Y + last.Height <= top || first.Y >= bottom) continue;
    // The rect is far taller than any paragraph, so its whole text is drawn and the DC clips what
    // is off-screen.
    const TRect rect(left, first.Y - top, left + FWidth, first.Y - top + (1 << 20));
    DrawRichTextRect(dc, rect, p.Text, 0, HorzOf(p.Alignment), alVertTop, p.Runs.get());
    for (std::size_t i = p.FirstLine; i < p.FirstLine + p.Layout.Lines.size(); ++i) {
      const TRichEditLine& line = FLines[i];
      const std::size_t lineEnd = line.Start + line.Count;
      // Skips an empty selection and any line the selection ends before or starts after.
      if (selStart >= selEnd || selEnd <= line.Start || selStart > lineEnd) continue;
      if (selStart == lineEnd && selEnd <= lineEnd) continue;
      const int x1 = XIn(line, std::max(selStart, line.Start));
      // A selection that goes on past the line's end gets kSelectedEndWidth extra pixels.
      const int x2 = XIn(line, std::min(selEnd, lineEnd)) + (selEnd > lineEnd ? kSelectedEndWidth : 0);
      const RECT r{left + x1, line.Y - top, left + x2, line.Y - top + line.Height};
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      // The font-only runs carry no colour, so the clipped redraw uses the DC's highlight text
      // colour set just above.
      DrawRichTextRect(dc, rect, p.Text, 0, HorzOf(p.Alignment), alVertTop, p.FontRuns.get());
      RestoreDC(dc, saved);
    }
  }
}

}  // namespace tabrix
