// Captions with mnemonics.

#include "platform/vcl/controls/ControlPaint.h"

#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// The caption without marks, and the index of the mnemonic in it (-1: none).
UnicodeString Strip(const UnicodeString& caption, int* hotIndex) {
  // Each `&` that has a character after it is dropped, and that character is kept literally, so
  // "&&" gives one "&". Only the first marked character other than `&` becomes the mnemonic, and a
  // lone trailing `&` stays as text. Example: "Save && &Exit" gives "Save & Exit" with hot = 7.
  UnicodeString out;
  int hot = -1;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != u'&' && hot < 0) hot = static_cast<int>(out.size());
    }
    out += caption[i];
  }
  if (hotIndex) *hotIndex = hot;
  return out;
}

}  // namespace

UnicodeString StripHotkey(const UnicodeString& caption) { return Strip(caption, nullptr); }

char16_t HotkeyOf(const UnicodeString& caption) {
  int hot = -1;
  const UnicodeString text = Strip(caption, &hot);
  // `hot` indexes the stripped text, so it is always in range here.
  return hot < 0 ? u'\0' : text[static_cast<std::size_t>(hot)];
}

bool IsAccel(char16_t key, const UnicodeString& caption) {
  const char16_t hot = HotkeyOf(caption);
  // Fails when either side is 0, so a caption without a mnemonic never matches.
  if (!hot || !key) return false;
  // Upper-casing one-character strings ignores case, so 'x' matches "E&xit".
  return AnsiUpperCase(UnicodeString(1, hot)) == AnsiUpperCase(UnicodeString(1, key));
}

void DrawCaption(HDC dc, const UnicodeString& caption, RECT rect, UINT format, COLORREF color, bool enabled) {
  int hot = -1;
  const UnicodeString text = Strip(caption, &hot);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The marks are already stripped, so DT_NOPREFIX keeps the "&" left by "&&" literal instead of
  // letting DrawTextW treat it as a prefix.
  const UINT flags = format | DT_NOPREFIX;
  auto draw = [&](int dx, int dy, COLORREF c) {
    SetTextColor(dc, c);
    RECT r{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    // The underline position is worked out for a single line only.
    if (hot < 0 || !(format & DT_SINGLELINE)) return;
    // The underline sits under the mnemonic's cell, one pixel below the
    // base line.
    SIZE whole{0, 0}, before{0, 0}, upto{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &whole);
    GetTextExtentPoint32W(dc, text.c_str(), hot, &before);
    GetTextExtentPoint32W(dc, text.c_str(), hot + 1, &upto);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    int x = r.left;
    // Repeats DrawTextW's alignment with the whole text's extent. Example: a rect from 0 to 100
    // with text 40 wide and DT_CENTER gives x = 30.
    if (format & DT_CENTER)
      x = (r.left + r.right - whole.cx) / 2;
    else if (format & DT_RIGHT)
      x = r.right - whole.cx;
    int y = r.top;
    if (format & DT_VCENTER)
      y = (r.top + r.bottom - whole.cy) / 2;
    else if (format & DT_BOTTOM)
      y = r.bottom - whole.cy;
    const HBRUSH brush = CreateSolidBrush(c);
    // Spans the mnemonic's cell, from the width of the text before it to the width including it.
    RECT line{x + before.cx, y + tm.tmAscent + 1, x + upto.cx, y + tm.tmAscent + 2};
    FillRect(dc, &line, brush);
    DeleteObject(brush);
  };
  if (enabled) {
    draw(0, 0, color);
  } else {
    // Highlight first, then shadow on top, so only the highlight's down-right edge shows. Each
    // pass draws its own underline.
    draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, GetSysColor(COLOR_BTNSHADOW));
  }
  SetBkMode(dc, oldMode);
}

void FillColorRect(HDC dc, const RECT& rect, TColor color) {
  // The brush is made and freed on every call.
  const HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace tabrix
