#include "platform/win/gdi/GdiEdges.h"

#include <algorithm>

#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/SystemColors.h"

namespace tabrix {

namespace {

// Fills a rectangle with one solid colour (a PATCOPY blit, as FillRect).
void Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF color) {
  if (right <= left || bottom <= top) return;
  const RECT r{left, top, right, bottom};
  const TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (ctx && ctx->ObjectType() == OBJ_MEMDC) {
    // A bitmap's DC paints the same pixels with its DC brush, which spares
    // making and deleting a brush for every line of an edge; a recording DC
    // keeps getting a brush of its own.
    const COLORREF old = SetDCBrushColor(dc, color);
    FillRect(dc, &r, HBRUSH(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
    return;
  }
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// One ring of an edge: the top and left lines in `lt`, the bottom and right
// lines in `rb`. The bottom-right lines span the whole side, so they own the
// two corners they share with the top-left lines, as on the platform.
void Ring(HDC dc, const RECT& r, UINT flags, COLORREF lt, COLORREF rb) {
  if (flags & BF_TOP) Fill(dc, r.left, r.top, r.right - 1, r.top + 1, lt);
  if (flags & BF_LEFT) Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, lt);
  if (flags & BF_BOTTOM) Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, rb);
  if (flags & BF_RIGHT) Fill(dc, r.right - 1, r.top, r.right, r.bottom, rb);
}

void Shrink(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

// A push-button face: raised (or pushed in) edge around a face-coloured middle.
void ButtonFace(HDC dc, RECT& r, bool pushed, bool flat) {
  if (flat) {
    DrawEdge(dc, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
  } else if (pushed) {
    // A pushed button is framed once in the shadow colour.
    Ring(dc, r, BF_RECT, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    Shrink(r, BF_RECT);
    Fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  }
}

// A filled triangle made of horizontal or vertical spans, pointing in
// `direction` (0 up, 1 down, 2 left, 3 right), its base `base` pixels long,
// centred on (cx, cy).
void Arrow(HDC dc, int cx, int cy, int base, int direction, COLORREF color) {
  const int height = (base + 1) / 2;
  for (int i = 0; i < height; ++i) {
    const int half = i;  // row i from the tip is 2i+1 wide
    switch (direction) {
      case 0: Fill(dc, cx - half, cy - height / 2 + i, cx + half + 1, cy - height / 2 + i + 1, color); break;
      case 1: Fill(dc, cx - half, cy + height / 2 - i, cx + half + 1, cy + height / 2 - i + 1, color); break;
      case 2: Fill(dc, cx - height / 2 + i, cy - half, cx - height / 2 + i + 1, cy + half + 1, color); break;
      default: Fill(dc, cx + height / 2 - i, cy - half, cx + height / 2 - i + 1, cy + half + 1, color); break;
    }
  }
}

// The size grip: three pairs of diagonal lines, highlight over shadow, in
// the bottom-right corner of the face.
void SizeGrip(HDC dc, RECT r) {
  Fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  const int size = std::min(r.right - r.left, r.bottom - r.top);
  for (int line = 0; line < 3; ++line)
    for (int i = 0; i < size; ++i) {
      // Diagonals x + y = constant from the corner: a light one, two dark.
      const int start = 4 * line;
      for (int k = 0; k < 3; ++k) {
        const int d = start + k;
        if (i > d || d >= size - 1) continue;
        const LONG x = r.right - 1 - d + i, y = r.bottom - 1 - i;
        Fill(dc, x, y, x + 1, y + 1, k == 0 ? light : dark);
      }
    }
}

// A classic radio button's 12 x 12 circle: an outer ring in shadow (upper
// left) and highlight, an inner ring in dark shadow and light, the well, and
// the dot when checked.
void RadioCircle(HDC dc, LONG left, LONG top, COLORREF well, COLORREF mark, bool checked) {
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const double dx = x - 5.5, dy = y - 5.5;
      const double d2 = dx * dx + dy * dy;
      const bool upperLeft = x + y < 11;
      COLORREF c;
      if (d2 >= 36.0) continue;
      if (d2 >= 24.0)
        c = GetSysColor(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
      else if (d2 >= 15.0)
        c = GetSysColor(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
      else
        c = checked && d2 < 4.5 ? mark : well;
      Fill(dc, left + x, top + y, left + x + 1, top + y + 1, c);
    }
}

void ScrollArrow(HDC dc, RECT r, UINT state) {
  if ((state & 0xFF) == DFCS_SCROLLSIZEGRIP) {
    SizeGrip(dc, r);
    return;
  }
  const bool pushed = state & DFCS_PUSHED;
  // The arrow's size follows the whole button (7 pixels wide in a 17-pixel
  // one); odd, so that the tip is one pixel.
  const int base = std::max(1, (std::min(r.right - r.left, r.bottom - r.top) * 2 / 5) | 1);
  ButtonFace(dc, r, pushed, state & DFCS_FLAT);
  const int w = r.right - r.left, h = r.bottom - r.top;
  int cx = r.left + w / 2, cy = r.top + h / 2;
  if (pushed) ++cx, ++cy;
  int direction = 1;
  switch (state & 0xFF) {
    case DFCS_SCROLLUP: direction = 0; break;
    case DFCS_SCROLLLEFT: direction = 2; break;
    case DFCS_SCROLLRIGHT: direction = 3; break;
    default: direction = 1; break;
  }
  if (state & DFCS_INACTIVE) {
    // Disabled arrows are embossed: highlight one pixel down-right, shadow on top.
    Arrow(dc, cx + 1, cy + 1, base, direction, GetSysColor(COLOR_BTNHIGHLIGHT));
    Arrow(dc, cx, cy, base, direction, GetSysColor(COLOR_BTNSHADOW));
  } else {
    Arrow(dc, cx, cy, base, direction, GetSysColor(COLOR_BTNTEXT));
  }
}

// The check mark of check boxes and menus: a 7 x 7 tick made of 3-pixel
// columns, its top-left at (x, y).
void CheckMark(HDC dc, int x, int y, COLORREF color) {
  static constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) Fill(dc, x + i, y + kTop[i], x + i + 1, y + kTop[i] + 3, color);
}

// A caption box: a push-button face with its glyph in the button text
// colour (embossed when inactive), one pixel down-right when pushed.
void CaptionBox(HDC dc, RECT r, UINT state) {
  const bool pushed = state & DFCS_PUSHED;
  ButtonFace(dc, r, pushed, state & DFCS_FLAT);
  int x = r.left + (r.right - r.left - 9) / 2, y = r.top + (r.bottom - r.top - 9) / 2;
  if (pushed) ++x, ++y;
  auto glyph = [&](int gx, int gy, COLORREF color) {
    switch (state & 0xFF) {
      case DFCS_CAPTIONMIN: Fill(dc, gx + 1, gy + 7, gx + 7, gy + 9, color); break;
      case DFCS_CAPTIONMAX:
        Fill(dc, gx, gy, gx + 9, gy + 2, color);
        Fill(dc, gx, gy + 8, gx + 9, gy + 9, color);
        Fill(dc, gx, gy + 2, gx + 1, gy + 8, color);
        Fill(dc, gx + 8, gy + 2, gx + 9, gy + 8, color);
        break;
      case DFCS_CAPTIONRESTORE:
        // Two small windows, the back one up and to the right.
        Fill(dc, gx + 2, gy, gx + 9, gy + 2, color);
        Fill(dc, gx + 8, gy + 2, gx + 9, gy + 6, color);
        Fill(dc, gx + 7, gy + 5, gx + 8, gy + 6, color);
        Fill(dc, gx + 2, gy + 2, gx + 3, gy + 3, color);
        Fill(dc, gx, gy + 3, gx + 7, gy + 5, color);
        Fill(dc, gx, gy + 8, gx + 7, gy + 9, color);
        Fill(dc, gx, gy + 5, gx + 1, gy + 8, color);
        Fill(dc, gx + 6, gy + 5, gx + 7, gy + 8, color);
        break;
      default:
        // An X of two-pixel strokes, 8 x 7.
        for (int i = 0; i < 7; ++i) {
          Fill(dc, gx + i, gy + 1 + i, gx + i + 2, gy + 2 + i, color);
          Fill(dc, gx + 6 - i, gy + 1 + i, gx + 8 - i, gy + 2 + i, color);
        }
        break;
    }
  };
  if (state & DFCS_INACTIVE) {
    glyph(x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    glyph(x, y, GetSysColor(COLOR_BTNSHADOW));
  } else {
    glyph(x, y, GetSysColor(COLOR_BTNTEXT));
  }
}

}  // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!rect || !DeviceContextFromHandle(dc)) return FALSE;
  RECT r = *rect;
  COLORREF outerLt = 0, outerRb = 0, innerLt = 0, innerRb = 0;
  const bool outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (flags & BF_MONO) {
    outerLt = outerRb = GetSysColor(COLOR_WINDOWFRAME);
    innerLt = innerRb = GetSysColor(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    outerLt = outerRb = GetSysColor(COLOR_BTNSHADOW);
    innerLt = innerRb = GetSysColor(COLOR_BTNFACE);
  } else {
    if (edge & BDR_RAISEDOUTER) {
      outerLt = GetSysColor((flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
      outerRb = GetSysColor(COLOR_3DDKSHADOW);
    } else if (edge & BDR_SUNKENOUTER) {
      outerLt = GetSysColor((flags & BF_SOFT) ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
      outerRb = GetSysColor(COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_RAISEDINNER) {
      innerLt = GetSysColor((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
      innerRb = GetSysColor(COLOR_BTNSHADOW);
    } else if (edge & BDR_SUNKENINNER) {
      innerLt = GetSysColor((flags & BF_SOFT) ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
      innerRb = GetSysColor(COLOR_3DLIGHT);
    }
  }
  if (outer) {
    Ring(dc, r, flags, outerLt, outerRb);
    Shrink(r, flags);
  }
  if (inner) {
    Ring(dc, r, flags, innerLt, innerRb);
    Shrink(r, flags);
  }
  if (flags & BF_MIDDLE)
    Fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!rect || !DeviceContextFromHandle(dc)) return FALSE;
  RECT r = *rect;
  switch (type) {
    case DFC_SCROLL: ScrollArrow(dc, r, state); return TRUE;
    case DFC_CAPTION: CaptionBox(dc, r, state); return TRUE;
    case DFC_BUTTON:
      if (state & DFCS_BUTTONPUSH) {
        ButtonFace(dc, r, state & (DFCS_PUSHED | DFCS_CHECKED), state & DFCS_FLAT);
        return TRUE;
      }
      {
        // Check boxes and radio buttons: a 13 x 13 box centred in the rectangle.
        const int size = 13;
        const int x = r.left + (r.right - r.left - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
        RECT box{x, y, x + size, y + size};
        const bool flat = state & (DFCS_FLAT | DFCS_MONO);
        const COLORREF inside = GetSysColor((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW);
        const COLORREF mark = GetSysColor((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
        if ((state & DFCS_BUTTONRADIO) && !flat) {
          RadioCircle(dc, x, y, inside, mark, state & DFCS_CHECKED);
          return TRUE;
        }
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (flat ? BF_FLAT : 0));
        Fill(dc, box.left, box.top, box.right, box.bottom, inside);
        if (state & DFCS_CHECKED) {
          if (state & DFCS_BUTTONRADIO)
            Fill(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3, mark);
          else
            CheckMark(dc, box.left + 1, box.top + 1, mark);
        }
      }
      return TRUE;
    case DFC_MENU: {
      // Menu marks are black on white, for the caller to use as a mask.
      Fill(dc, r.left, r.top, r.right, r.bottom, RGB(255, 255, 255));
      const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
      switch (state & 0xFF) {
        case DFCS_MENUCHECK: CheckMark(dc, cx - 3, cy - 4, RGB(0, 0, 0)); break;
        case DFCS_MENUBULLET: Fill(dc, cx - 2, cy - 2, cx + 2, cy + 2, RGB(0, 0, 0)); break;
        default: Arrow(dc, cx, cy, 7, 3, RGB(0, 0, 0)); break;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

HBRUSH CreateCheckerBrush() {
  // Rows of 16 bits (the platform's word alignment), alternating.
  static constexpr WORD kChecker[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
  const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecker);
  const HBRUSH brush = CreatePatternBrush(pattern);  // a copy of the pattern
  DeleteObject(pattern);
  return brush;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!rect || !DeviceContextFromHandle(dc)) return FALSE;
  // Every other pixel, inverted: a checker pattern brush with PATINVERT, so
  // that drawing the same rectangle again restores the pixels.
  const HBRUSH brush = CreateCheckerBrush();
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  const HGDIOBJ old = SelectObject(dc, brush);
  const RECT& r = *rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w > 0 && h > 0) {
    PatBlt(dc, r.left, r.top, w, 1, PATINVERT);
    if (h > 1) PatBlt(dc, r.left, r.bottom - 1, w, 1, PATINVERT);
    if (h > 2) {
      PatBlt(dc, r.left, r.top + 1, 1, h - 2, PATINVERT);
      if (w > 1) PatBlt(dc, r.right - 1, r.top + 1, 1, h - 2, PATINVERT);
    }
  }
  SelectObject(dc, old);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  DeleteObject(brush);
  return TRUE;
}

}  // namespace tabrix
