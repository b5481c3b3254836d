// The non-client area in the classic look: borders, caption, menu bar,
// client edge and scroll bars; their layout, hit testing and painting.

#include <algorithm>

#include "platform/win/window/ScrollBarParts.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// Where the non-client parts of a window of `width` x `height` lie, in
// window coordinates.
struct TNcLayout {
  int Border = 0;  // frame width on each side (thick, dialog or thin)
  RECT Caption;    // empty when there is none
  // Inside the caption: the system menu's icon and the boxes (empty when
  // the style has none).
  RECT SysIcon;
  RECT CloseBox;
  RECT MaxBox;
  RECT MinBox;
  RECT MenuBar;    // empty when there is none
  RECT EdgeOuter;  // the client edge's outer rectangle (inside caption and menu)
  int Edge = 0;    // client edge width
  RECT VScroll;    // empty when hidden
  RECT HScroll;
  RECT SizeBox;  // the corner between two bars
  RECT Client;
};

// The frame kinds are tried in order, so a thick frame wins over a dialog frame, which wins over a
// thin border. The X metric serves all four sides, so a style with both WS_THICKFRAME and
// WS_BORDER gets SM_CXFRAME everywhere.
int BorderWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// A client edge takes precedence over a static edge when both extended styles are set.
int EdgeWidth(DWORD exStyle) {
  if (exStyle & WS_EX_CLIENTEDGE) return GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// Peels the parts off a rectangle from the outside in: frame, caption, menu bar, client edge,
// vertical bar, then horizontal bar. What is left is the client area. Every step clamps, so a
// window smaller than its frame gets empty parts rather than inverted ones.
TNcLayout Layout(DWORD style, DWORD exStyle, bool menu, LONG width, LONG height) {
  TNcLayout l;
  l.Border = BorderWidth(style, exStyle);
  // The max calls keep right >= left: a width of 6 with a border of 4 gives left 4 and right 4, an
  // empty rectangle.
  RECT r{l.Border, l.Border, std::max<LONG>(width - l.Border, l.Border), std::max<LONG>(height - l.Border, l.Border)};
  // WS_CAPTION is WS_BORDER | WS_DLGFRAME, so both bits must be set; a window with WS_DLGFRAME
  // alone has no caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const int h = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    l.Caption = RECT{r.left, r.top, r.right, std::min<LONG>(r.top + h, r.bottom)};
    r.top = l.Caption.bottom;
    if (style & WS_SYSMENU) {
      // Boxes two pixels inside the caption bar (which ends one line above
      // the caption's bottom), as wide as they are high and two more.
      const LONG bh = std::max<LONG>(l.Caption.bottom - l.Caption.top - 5, 0), bw = bh + 2;
      const LONG top = l.Caption.top + 2;
      // For a caption 19 high, bh is 14 and bw is 16. The close box then spans right-18 to right-2
      // horizontally and top+2 to top+16 vertically.
      l.CloseBox = RECT{l.Caption.right - 2 - bw, top, l.Caption.right - 2, top + bh};
      // Both the max and min boxes are laid out when either flag is set; DrawCaption greys the one
      // whose style bit is missing. Tool windows get the close box only.
      if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX) && !(exStyle & WS_EX_TOOLWINDOW)) {
        l.MaxBox = RECT{l.CloseBox.left - 2 - bw, top, l.CloseBox.left - 2, top + bh};
        // The min box abuts the max box with no gap, while the max box keeps two pixels from the
        // close box.
        l.MinBox = RECT{l.MaxBox.left - bw, top, l.MaxBox.left, top + bh};
      }
      if (!(exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_DLGMODALFRAME)) {
        // The icon is a square as high as the caption less three, set one pixel in from the
        // caption's top-left corner.
        const LONG icon = l.Caption.bottom - l.Caption.top - 3;
        l.SysIcon = RECT{l.Caption.left + 1, l.Caption.top + 1, l.Caption.left + 1 + icon, l.Caption.top + 1 + icon};
      }
    }
  }
  // Child windows never get a menu bar, even when w->Menu is set.
  if (menu && !(style & WS_CHILD)) {
    l.MenuBar = RECT{r.left, r.top, r.right, std::min<LONG>(r.top + GetSystemMetrics(SM_CYMENU), r.bottom)};
    r.top = l.MenuBar.bottom;
  }
  // Recorded before the edge is removed, so DefNcPaint can draw the edge on the rectangle that
  // surrounds it.
  l.EdgeOuter = r;
  l.Edge = EdgeWidth(exStyle);
  r.left = std::min(r.left + l.Edge, r.right);
  r.top = std::min(r.top + l.Edge, r.bottom);
  r.right = std::max(r.right - l.Edge, r.left);
  r.bottom = std::max(r.bottom - l.Edge, r.top);
  const int sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  // Each bar is placed only if there is room for its full thickness. The vertical bar is placed
  // first with the full height, and the horizontal bar below may shorten it.
  if ((style & WS_VSCROLL) && r.right - r.left >= sv) {
    l.VScroll = RECT{r.right - sv, r.top, r.right, r.bottom};
    r.right -= sv;
  }
  if ((style & WS_HSCROLL) && r.bottom - r.top >= sh) {
    l.HScroll = RECT{r.left, r.bottom - sh, r.right, r.bottom};
    r.bottom -= sh;
    // With both bars, the vertical bar stops above the horizontal one, and the square left at
    // their crossing becomes the size box.
    if (!IsRectEmpty(&l.VScroll)) {
      l.VScroll.bottom = r.bottom;
      l.SizeBox = RECT{r.right, r.bottom, r.right + sv, r.bottom + sh};
    }
  }
  l.Client = r;
  return l;
}

// The layout is recomputed from the window's current size and styles on every call, so it follows
// any style change at once.
TNcLayout LayoutOf(const TWindow* w) {
  return Layout(w->Style, w->ExStyle, static_cast<bool>(w->Menu), w->Rect.right - w->Rect.left,
                w->Rect.bottom - w->Rect.top);
}

// Half-open: a point on the right or bottom edge is outside, and an empty rectangle contains no
// point.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void FillSys(HDC dc, const RECT& r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

// The icon of a window without one of its own: a small window.
void DrawDefaultIcon(HDC dc, const RECT& r) {
  if (IsRectEmpty(&r)) return;
  // Inset one pixel horizontally and two vertically. The top three rows take the highlight colour,
  // like a title bar.
  const RECT inner{r.left + 1, r.top + 2, r.right - 1, r.bottom - 2};
  FillSys(dc, inner, COLOR_WINDOW);
  FrameRect(dc, &inner, GetSysColorBrush(COLOR_WINDOWFRAME));
  FillSys(dc, RECT{inner.left, inner.top, inner.right, inner.top + 3}, COLOR_HIGHLIGHT);
}

void DrawCaption(HDC dc, const TWindow* w, const TNcLayout& l) {
  const RECT& caption = l.Caption;
  const bool active = GetActiveWindow() == w->Handle();
  RECT bar = caption;
  bar.bottom -= 1;  // one line of face colour below the caption
  FillSys(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  FillSys(dc, RECT{caption.left, caption.bottom - 1, caption.right, caption.bottom}, COLOR_BTNFACE);
  DrawDefaultIcon(dc, l.SysIcon);
  NONCLIENTMETRICSW m;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
  // The font is made for each paint. It is deselected before DeleteObject below, so the DC never
  // holds a deleted font.
  const HFONT font = CreateFontIndirectW((w->ExStyle & WS_EX_TOOLWINDOW) ? &m.lfSmCaptionFont : &m.lfCaptionFont);
  const HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text = bar;
  // The text runs from past the icon to two pixels before the leftmost box. That is the min box
  // when there is one, else the close box; with neither, it reaches the caption bar's right end.
  text.left = (IsRectEmpty(&l.SysIcon) ? bar.left : l.SysIcon.right) + 2;
  for (const RECT* box : {&l.MinBox, &l.CloseBox})
    if (!IsRectEmpty(box)) {
      text.right = box->left - 2;
      break;
    }
  DrawTextW(dc, w->Text.c_str(), static_cast<int>(w->Text.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  DeleteObject(font);
  struct TBox {
    const RECT* Rect;
    UINT Glyph;
    LRESULT Hit;
    DWORD Style;
  };
  // Each box is paired with the hit code PressedCaptionBox holds while it is pressed, and with the
  // style bit that enables it. The close box is only laid out with WS_SYSMENU, so it is never
  // drawn inactive.
  for (const TBox& b : {TBox{&l.CloseBox, DFCS_CAPTIONCLOSE, HTCLOSE, WS_SYSMENU},
                        TBox{&l.MaxBox, DFCS_CAPTIONMAX, HTMAXBUTTON, WS_MAXIMIZEBOX},
                        TBox{&l.MinBox, DFCS_CAPTIONMIN, HTMINBUTTON, WS_MINIMIZEBOX}}) {
    if (IsRectEmpty(b.Rect)) continue;
    RECT r = *b.Rect;
    // A maximised window shows the restore glyph in the max box.
    const UINT glyph = b.Glyph == DFCS_CAPTIONMAX && (w->Style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : b.Glyph;
    const UINT state =
        glyph | (w->PressedCaptionBox == b.Hit ? DFCS_PUSHED : 0) | ((w->Style & b.Style) ? 0 : DFCS_INACTIVE);
    DrawFrameControl(dc, &r, DFC_CAPTION, state);
  }
}

}  // namespace

RECT MenuBarRect(const TWindow* w) { return LayoutOf(w).MenuBar; }

// Any value other than SB_VERT yields the horizontal bar.
RECT ScrollBarRect(const TWindow* w, int bar) {
  const TNcLayout l = LayoutOf(w);
  return bar == SB_VERT ? l.VScroll : l.HScroll;
}

// Only the size of *rect feeds the layout. The client offsets are then added to rect's own origin,
// so the rectangle stays in whatever coordinates the caller used. A null rect is left alone.
LRESULT DefNcCalcSize(TWindow* w, RECT* rect) {
  if (!rect) return 0;
  const TNcLayout l =
      Layout(w->Style, w->ExStyle, static_cast<bool>(w->Menu), rect->right - rect->left, rect->bottom - rect->top);
  *rect = RECT{rect->left + l.Client.left, rect->top + l.Client.top, rect->left + l.Client.right,
               rect->top + l.Client.bottom};
  return 0;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // The non-client sizes do not depend on the window's size (bars aside,
  // which are not counted, as on the platform).
  const TNcLayout l = Layout(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu, 1000, 1000);
  rect->left -= l.Client.left;
  rect->top -= l.Client.top;
  rect->right += 1000 - l.Client.right;
  rect->bottom += 1000 - l.Client.bottom;
  return TRUE;
}

// The tests run from the inside out: client area, bars, size box, caption (boxes before the bare
// caption), menu bar, then frame. Earlier matches win.
LRESULT DefNcHitTest(TWindow* w, POINT screen) {
  const POINT o = WindowScreenOrigin(w);
  const POINT p{screen.x - o.x, screen.y - o.y};
  const LONG width = w->Rect.right - w->Rect.left, height = w->Rect.bottom - w->Rect.top;
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  const TNcLayout l = LayoutOf(w);
  if (InRect(l.Client, p)) return HTCLIENT;
  if (InRect(l.VScroll, p)) return HTVSCROLL;
  if (InRect(l.HScroll, p)) return HTHSCROLL;
  // The size box resizes only a thick-framed window.
  if (InRect(l.SizeBox, p)) return (w->Style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTNOWHERE;
  if (InRect(l.Caption, p)) {
    if (InRect(l.CloseBox, p)) return HTCLOSE;
    if (InRect(l.MaxBox, p)) return HTMAXBUTTON;
    if (InRect(l.MinBox, p)) return HTMINBUTTON;
    if (InRect(l.SysIcon, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (InRect(l.MenuBar, p)) return HTMENU;
  // A maximised window's frame does not size it.
  if ((w->Style & WS_THICKFRAME) && !(w->Style & WS_MAXIMIZE) && l.Border > 0) {
    // Along each frame edge, the first and last SM_CXVSCROLL pixels count as corner hits.
    const int corner = GetSystemMetrics(SM_CXVSCROLL);
    const bool left = p.x < l.Border, right = p.x >= width - l.Border;
    const bool top = p.y < l.Border, bottom = p.y >= height - l.Border;
    // The left and right strips are tested first, so a corner pixel on both a side and the top is
    // settled by its y.
    if (left || right) {
      if (p.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (p.y >= height - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
    if (top || bottom) {
      if (p.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.x >= width - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
  }
  // Thin borders, client edges, dialog frames and a maximised thick frame all land here.
  return HTBORDER;
}

// Only the bar named by PressedBar gets the pressed part; the other gets -1, so it shows nothing
// pressed.
static void DrawWindowScrollBar(HDC dc, const TWindow* w, int bar) {
  const RECT area = ScrollBarRect(w, bar);
  if (IsRectEmpty(&area)) return;
  const TScrollBarParts parts = ScrollBarPartsOf(w->Bars[bar], area, bar == SB_VERT);
  DrawScrollBarParts(dc, parts, bar == SB_VERT, w->Bars[bar].Disabled, w->PressedBar == bar ? w->PressedPart : -1);
}

void DrawScrollBarParts(HDC dc, const TScrollBarParts& parts, bool vertical, bool disabled, int pressed) {
  RECT a1 = parts.Arrow1, a2 = parts.Arrow2;
  // The arrows are always drawn. They are greyed when the bar is disabled or has no thumb to move.
  const UINT inactive = disabled || !parts.HasThumb ? DFCS_INACTIVE : 0;
  DrawFrameControl(
      dc, &a1, DFC_SCROLL,
      (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | (pressed == SB_LINEUP ? DFCS_PUSHED | DFCS_FLAT : 0));
  DrawFrameControl(dc, &a2, DFC_SCROLL,
                   (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive |
                       (pressed == SB_LINEDOWN ? DFCS_PUSHED | DFCS_FLAT : 0));
  // The track: a checker of highlight and face, darker where it is pressed.
  auto track = [&](const RECT& r, bool down) {
    if (IsRectEmpty(&r)) return;
    // The checker takes its two colours from the DC's text and background colours. Both are set
    // for the fill and restored after it, and the brush is freed on each call.
    const HBRUSH brush = CreateCheckerBrush();
    const COLORREF oldText = SetTextColor(dc, GetSysColor(down ? COLOR_3DDKSHADOW : COLOR_BTNFACE));
    const COLORREF oldBk = SetBkColor(dc, GetSysColor(down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    DeleteObject(brush);
  };
  // With a live thumb, the two page areas are drawn separately so the pressed one darkens, then
  // the raised thumb. Otherwise the whole track is drawn plain.
  if (parts.HasThumb && !disabled) {
    track(parts.PageUp, pressed == SB_PAGEUP);
    track(parts.PageDown, pressed == SB_PAGEDOWN);
    RECT thumb = parts.Thumb;
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  } else {
    track(parts.Track, false);
  }
}

void DefNcPaint(TWindow* w) {
  // A window whose client area is all of it has no frame to draw (nor a
  // frame bitmap to make for it).
  if (w->Client == RECT{0, 0, w->Rect.right - w->Rect.left, w->Rect.bottom - w->Rect.top}) return;
  const HDC dc = GetWindowDC(w->Handle());
  if (!dc) return;
  const TNcLayout l = LayoutOf(w);
  const LONG width = w->Rect.right - w->Rect.left, height = w->Rect.bottom - w->Rect.top;
  RECT r{0, 0, width, height};
  // The raised edge with BF_ADJUST shrinks r by its two pixels. The loop then rings the rest of
  // the frame: a border of 4 draws two face-coloured rings for i = 2 and 3.
  if (w->Style & (WS_THICKFRAME | WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The rest of a wide frame is face-coloured.
    for (int i = 2; i < l.Border; ++i) {
      const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
      FrameRect(dc, &r, face);
      InflateRect(&r, -1, -1);
    }
  } else if (w->Style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  // Drawn in order: caption, menu bar, client edge, bars, then the size box. Each part is drawn
  // only when its layout rectangle is non-empty.
  if (!IsRectEmpty(&l.Caption)) DrawCaption(dc, w, l);
  if (!IsRectEmpty(&l.MenuBar)) {
    FillSys(dc, l.MenuBar, COLOR_MENU);
    DrawMenuBarItems(dc, w, l.MenuBar);
  }
  if (l.Edge > 0) {
    RECT edge = l.EdgeOuter;
    DrawEdge(dc, &edge, (w->ExStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  DrawWindowScrollBar(dc, w, SB_HORZ);
  DrawWindowScrollBar(dc, w, SB_VERT);
  if (!IsRectEmpty(&l.SizeBox)) FillSys(dc, l.SizeBox, COLOR_BTNFACE);
  // Releasing the DC marks the frame area drawn here for composition onto the top-level's surface.
  ReleaseDC(w->Handle(), dc);
}

}  // namespace tabrix
