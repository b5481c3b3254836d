// DrawTextW: formatted text in a rectangle, drawn with ExtTextOutW so that a
// metafile records it as ordinary text output.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"

namespace tabrix {

namespace {

// One output line after prefix removal and wrapping; PrefixAt indexes into Text, never into the
// source string with its '&' characters.
struct TLine {
  std::u16string Text;
  int PrefixAt = -1;  // character to underline (prefix '&'), -1 none
};

int Width(HDC dc, const std::u16string& s) {
  SIZE size{};
  GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// Width of a line; with tab expansion each tab moves to the next stop.
int LineWidth(HDC dc, const std::u16string& s, int tabStop) {
  // A tabStop of zero or less means tabs are measured like any other character.
  if (tabStop <= 0) return Width(dc, s);
  int x = 0;
  std::size_t start = 0;
  // The loop runs to i == size so the segment after the last tab is measured too. With tabStop 64,
  // "ab\tc" where "ab" is 14 wide gives x = 14, then (14/64+1)*64 = 64, then 64 plus the width of
  // "c".
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != u'\t') continue;
    x += Width(dc, s.substr(start, i - start));
    // A segment ending exactly on a stop still moves a full stop on: x = 64 becomes 128.
    if (i < s.size()) x = (x / tabStop + 1) * tabStop;
    start = i + 1;
  }
  return x;
}

// Draws a line from x; segments between tabs start at their tab stops.
void DrawLine(HDC dc, int x, int y, UINT options, const RECT* clip, const std::u16string& s, int tabStop) {
  if (tabStop <= 0) {
    ExtTextOutW(dc, x, y, options, clip, s.data(), static_cast<UINT>(s.size()), nullptr);
    return;
  }
  // Uses the same stepping as LineWidth, so drawn positions match measured widths; empty segments
  // draw nothing but still advance.
  int at = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != u'\t') continue;
    const std::u16string part = s.substr(start, i - start);
    if (!part.empty()) ExtTextOutW(dc, x + at, y, options, clip, part.data(), static_cast<UINT>(part.size()), nullptr);
    at += Width(dc, part);
    if (i < s.size()) at = (at / tabStop + 1) * tabStop;
    start = i + 1;
  }
}

// Removes prefix characters: "&x" underlines x, "&&" is one '&'.
TLine StripPrefix(const std::u16string& s) {
  TLine line;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "&&" keeps one '&' without setting PrefixAt. If several prefixes appear, the last one wins.
    if (s[i] == u'&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != u'&') line.PrefixAt = static_cast<int>(line.Text.size());
    } else if (s[i] == u'&') {
      continue;
    }
    line.Text.push_back(s[i]);
  }
  return line;
}

// Cuts a line to fit `width` with "..." at its end.
std::u16string EndEllipsis(HDC dc, const std::u16string& s, int width, int tabStop) {
  // Text that fits is returned unchanged. Otherwise one character is removed at a time until text
  // plus "..." fits; if nothing fits, the result is "..." alone.
  if (LineWidth(dc, s, tabStop) <= width) return s;
  std::u16string cut = s;
  while (!cut.empty() && LineWidth(dc, cut + u"...", tabStop) > width) cut.pop_back();
  return cut + u"...";
}

}  // namespace

int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  // Returns 0 when there is no context, no rect, or null text with a nonzero count.
  if (!ctx || !rect || (!text && count != 0)) return 0;
  std::u16string source;
  // A negative count means the text ends at its first NUL.
  if (count < 0) {
    for (const WCHAR* p = text; *p; ++p) source.push_back(*p);
  } else {
    source.assign(text, static_cast<std::size_t>(count));
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  // Tab stops every 8 average characters with DT_EXPANDTABS; otherwise a tab
  // is an ordinary character.
  const int tabStop = (format & DT_EXPANDTABS) ? std::max(1, 8 * tm.tmAveCharWidth) : 0;
  // The box width can be zero or negative; wrapping then still puts at least one character on each
  // line.
  const int boxWidth = rect->right - rect->left;

  // Paragraphs: split at line ends unless DT_SINGLELINE.
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(source);
  } else {
    std::u16string cur;
    for (std::size_t i = 0; i < source.size(); ++i) {
      const char16_t c = source[i];
      // "\r\n" is one break, and a lone '\r' or '\n' is one too. A trailing break leaves a final
      // empty paragraph.
      if (c == u'\r' || c == u'\n') {
        paragraphs.push_back(cur);
        cur.clear();
        if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
        continue;
      }
      cur.push_back(c);
    }
    paragraphs.push_back(cur);
  }

  std::vector<TLine> lines;
  for (const std::u16string& para : paragraphs) {
    // Prefixes are stripped before wrapping so that PrefixAt and the wrap offsets share one index
    // space.
    TLine whole = (format & DT_NOPREFIX) ? TLine{para, -1} : StripPrefix(para);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(whole);
      continue;
    }
    // Word wrap: break at spaces; a word wider than the box stays whole.
    const std::u16string& s = whole.Text;
    std::size_t start = 0;
    // The second condition lets an empty paragraph still yield one empty line.
    while (start < s.size() || (start == 0 && s.empty())) {
      if (s.empty()) {
        lines.push_back(TLine{});
        break;
      }
      std::size_t end = start, lastBreak = std::u16string::npos;
      while (end < s.size()) {
        if (s[end] == u' ') lastBreak = end;
        // Extends the line until including s[end] would overflow the box; end > start keeps at
        // least one character on every line.
        if (LineWidth(dc, s.substr(start, end - start + 1), tabStop) > boxWidth && end > start) break;
        ++end;
      }
      if (end < s.size()) {
        // Breaks at the last space seen, leaving that space off the line; otherwise the
        // overflowing word runs on to its end.
        if (lastBreak != std::u16string::npos && lastBreak >= start) {
          end = lastBreak;
        } else {
          while (end < s.size() && s[end] != u' ') ++end;  // whole word
        }
      }
      TLine line{s.substr(start, end - start), -1};
      // The underline is kept only if its character lands in this piece; a prefixed space consumed
      // at a break is lost.
      if (whole.PrefixAt >= static_cast<int>(start) && whole.PrefixAt < static_cast<int>(end)) {
        line.PrefixAt = whole.PrefixAt - static_cast<int>(start);
      }
      lines.push_back(line);
      // Spaces at the break are skipped, so a new line never starts with them.
      start = end;
      while (start < s.size() && s[start] == u' ') ++start;
    }
  }
  // Guarantees at least one line, so the reported height is never zero.
  if (lines.empty()) lines.push_back(TLine{});

  int maxWidth = 0;
  for (TLine& line : lines) {
    // The ellipsis is applied per wrapped line, and maxWidth measures the cut text.
    if (format & DT_END_ELLIPSIS) line.Text = EndEllipsis(dc, line.Text, boxWidth, tabStop);
    maxWidth = std::max(maxWidth, LineWidth(dc, line.Text, tabStop));
  }
  const int textHeight = lineHeight * static_cast<int>(lines.size());

  // Only measures: it widens or narrows the rect to the text and draws nothing.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }

  int top = rect->top;
  // Vertical placement applies only to single lines. With a rect from 0 to 100 and lineHeight 16,
  // top is 42.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (format & DT_BOTTOM) {
      top = rect->bottom - lineHeight;
    }
  }
  // Forces a top-left reference so x, y are the line's corner; the old alignment is restored after
  // drawing.
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  int y = top;
  for (const TLine& line : lines) {
    const int w = LineWidth(dc, line.Text, tabStop);
    int x = rect->left;
    if (format & DT_CENTER) {
      // With boxWidth 200 and w 120, the line starts 40 pixels in.
      x = rect->left + (boxWidth - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - w;
    }
    DrawLine(dc, x, y, options, rect, line.Text, tabStop);
    // The bound check covers a prefix that falls beyond text cut by the ellipsis.
    if (line.PrefixAt >= 0 && line.PrefixAt < static_cast<int>(line.Text.size())) {
      // The prefixed character is underlined with the text colour.
      const int x0 = x + LineWidth(dc, line.Text.substr(0, static_cast<std::size_t>(line.PrefixAt)), tabStop);
      const int x1 = x + LineWidth(dc, line.Text.substr(0, static_cast<std::size_t>(line.PrefixAt) + 1), tabStop);
      const HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
      // A one-pixel bar just below the baseline, spanning the character's advance.
      RECT under{x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 2};
      FillRect(dc, &under, brush);
      DeleteObject(brush);
    }
    y += lineHeight;
  }
  SetTextAlign(dc, oldAlign);
  // Includes the offset from the rect top: top 42 plus height 16 returns 58.
  if (format & (DT_VCENTER | DT_BOTTOM)) return top - rect->top + textHeight;
  return textHeight;
}

}  // namespace tabrix
