// DrawTextW: formatted text in a rectangle, drawn with ExtTextOutW so that a
// metafile records it as ordinary text output.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/Gdi.h"

namespace tabrix {

namespace {

// One output line: the text after prefix stripping and, with DT_WORDBREAK, after wrapping.
// PrefixAt indexes into Text, not into the caller's string, so it must be re-based whenever Text
// is cut.
struct TLine {
  std::u16string Text;
  int PrefixAt = -1;  // character to underline (prefix '&'), -1 none
};

// Width in logical units with the DC's selected font. The call's result is not checked, so a
// failure reads as width 0 because `size` starts zeroed.
int Width(HDC dc, const std::u16string& s) {
  SIZE size{};
  GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// Replaces tabs by spaces up to the next tab stop (8 average characters).
std::u16string ExpandTabs(HDC dc, const std::u16string& s, int aveChar) {
  // Tab stops fall every 8 average character widths. std::max(1, ...) keeps this divisor at least
  // 1 when the font reports an average width of 0, and `space` is guarded the same way.
  const int stop = std::max(1, aveChar * 8);
  const int space = std::max(1, Width(dc, u" "));
  std::u16string out;
  for (char16_t c : s) {
    if (c != u'\t') {
      out.push_back(c);
      continue;
    }
    const int w = Width(dc, out);
    // Rounds up to the next stop strictly after w. With stop 64, both w 70 and w 64 give 128, so a
    // tab that sits on a stop still advances a whole stop.
    const int next = (w / stop + 1) * stop;
    // Ceiling division with at least one space. With space width 4 and a gap of 58, (58 + 3) / 4 =
    // 15 spaces, which can overshoot the stop by less than one space.
    int spaces = std::max(1, (next - w + space - 1) / space);
    out.append(static_cast<std::size_t>(spaces), u' ');
  }
  return out;
}

// Removes prefix characters: "&x" underlines x, "&&" is one '&'.
TLine StripPrefix(const std::u16string& s) {
  TLine line;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A '&' with a character after it is consumed and the character is kept. A trailing lone '&'
    // is dropped by the else branch. With several prefixes, the last one wins.
    if (s[i] == u'&' && i + 1 < s.size()) {
      ++i;
      // "&&" keeps one '&' and marks nothing; "&File" gives Text "File" and PrefixAt 0.
      if (s[i] != u'&') line.PrefixAt = static_cast<int>(line.Text.size());
    } else if (s[i] == u'&') {
      continue;
    }
    line.Text.push_back(s[i]);
  }
  return line;
}

// Cuts a line to fit `width` with "..." at its end.
std::u16string EndEllipsis(HDC dc, const std::u16string& s, int width) {
  // Text that fits comes back unchanged. Otherwise characters go from the end until the text plus
  // "..." fits; if even "..." is too wide, the result is just "...".
  if (Width(dc, s) <= width) return s;
  std::u16string cut = s;
  while (!cut.empty() && Width(dc, cut + u"...") > width) cut.pop_back();
  return cut + u"...";
}

}  // namespace

// Returns the height of the laid-out text. It returns 0 for an unknown DC handle, a null rect, or
// null text with a non-zero count.
int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx || !rect || (!text && count != 0)) return 0;
  std::u16string source;
  // A negative count means the text runs to its NUL terminator.
  if (count < 0) {
    for (const WCHAR* p = text; *p; ++p) source.push_back(*p);
  } else {
    source.assign(text, static_cast<std::size_t>(count));
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int boxWidth = rect->right - rect->left;

  // Paragraphs: split at line ends unless DT_SINGLELINE.
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(source);
  } else {
    std::u16string cur;
    for (std::size_t i = 0; i < source.size(); ++i) {
      const char16_t c = source[i];
      // "\r\n" is one break, as is a lone '\r' or '\n'. A trailing break yields an empty last
      // paragraph, so "a\n" gives two lines.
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
  for (std::u16string para : paragraphs) {
    // Tabs are expanded before prefixes are stripped, so a '&' still in the text counts toward the
    // tab-stop widths.
    if (format & DT_EXPANDTABS) para = ExpandTabs(dc, para, tm.tmAveCharWidth);
    TLine whole = (format & DT_NOPREFIX) ? TLine{para, -1} : StripPrefix(para);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(whole);
      continue;
    }
    // Word wrap: break at spaces; a word wider than the box stays whole.
    const std::u16string& s = whole.Text;
    std::size_t start = 0;
    // The second condition lets an empty paragraph through once, so a blank line still takes a
    // line's height.
    while (start < s.size() || (start == 0 && s.empty())) {
      if (s.empty()) {
        lines.push_back(TLine{});
        break;
      }
      std::size_t end = start, lastBreak = std::u16string::npos;
      while (end < s.size()) {
        if (s[end] == u' ') lastBreak = end;
        // The end > start test keeps at least one character on each line, even when that character
        // alone is wider than the box.
        if (Width(dc, s.substr(start, end - start + 1)) > boxWidth && end > start) break;
        ++end;
      }
      // On overflow the line is cut at its last space. With no space, the scan runs to the end of
      // the word, so a long word stays whole and overflows. Example: "hello world" with room for
      // "hello wor" gives "hello", then "world".
      if (end < s.size()) {
        if (lastBreak != std::u16string::npos && lastBreak >= start) {
          end = lastBreak;
        } else {
          while (end < s.size() && s[end] != u' ') ++end;  // whole word
        }
      }
      TLine line{s.substr(start, end - start), -1};
      // Re-bases the prefix into this line. A prefix that falls on the spaces skipped between
      // lines is lost.
      if (whole.PrefixAt >= static_cast<int>(start) && whole.PrefixAt < static_cast<int>(end)) {
        line.PrefixAt = whole.PrefixAt - static_cast<int>(start);
      }
      lines.push_back(line);
      start = end;
      while (start < s.size() && s[start] == u' ') ++start;
    }
  }
  if (lines.empty()) lines.push_back(TLine{});

  int maxWidth = 0;
  for (TLine& line : lines) {
    // The ellipsis is applied per line after wrapping, and maxWidth is taken after it, so
    // DT_CALCRECT reports the cut widths.
    if (format & DT_END_ELLIPSIS) line.Text = EndEllipsis(dc, line.Text, boxWidth);
    maxWidth = std::max(maxWidth, Width(dc, line.Text));
  }
  const int textHeight = lineHeight * static_cast<int>(lines.size());

  // Draws nothing. It keeps left and top and sets right and bottom: 3 lines of height 16 give
  // bottom = top + 48 and a result of 48.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }

  int top = rect->top;
  // Vertical placement applies only to single-line text. With top 0, bottom 30 and line height 16,
  // DT_VCENTER gives top 7 and DT_BOTTOM gives 14.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (format & DT_BOTTOM) {
      top = rect->bottom - lineHeight;
    }
  }
  // Top-left alignment makes (x, y) the corner of each line's cell. The caller's alignment is
  // restored after the loop.
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  int y = top;
  for (const TLine& line : lines) {
    const int w = Width(dc, line.Text);
    int x = rect->left;
    if (format & DT_CENTER) {
      // Centring can start left of the box: box width 100 with text width 40 gives offset 30, and
      // text width 140 gives -20.
      x = rect->left + (boxWidth - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - w;
    }
    ExtTextOutW(dc, x, y, options, rect, line.Text.data(), static_cast<UINT>(line.Text.size()), nullptr);
    if (line.PrefixAt >= 0 && line.PrefixAt < static_cast<int>(line.Text.size())) {
      // The prefixed character is underlined with the text colour.
      const int x0 = x + Width(dc, line.Text.substr(0, static_cast<std::size_t>(line.PrefixAt)));
      const int x1 = x + Width(dc, line.Text.substr(0, static_cast<std::size_t>(line.PrefixAt) + 1));
      const HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
      // The bar is one logical unit high, one unit below the baseline at tmAscent from the line
      // top.
      RECT under{x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 2};
      FillRect(dc, &under, brush);
      DeleteObject(brush);
    }
    y += lineHeight;
  }
  SetTextAlign(dc, oldAlign);
  // With vertical placement, the result adds the offset from rect->top. Without DT_SINGLELINE that
  // offset stays 0.
  if (format & (DT_VCENTER | DT_BOTTOM)) return top - rect->top + textHeight;
  return textHeight;
}

}  // namespace tabrix
