// Painting: backing bitmaps, update regions, WM_PAINT through BeginPaint and
// EndPaint, window DCs, scrolling of pixels, and the composition of each
// top-level's surface.

#include <algorithm>
#include <cstring>

#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// DCs handed out by GetDC/GetWindowDC/BeginPaint, by DC id. Lives as long as
// the windows do (some are destroyed at exit, with the application).
std::map<std::uint32_t, HWND>& WindowDcs() {
  static auto* dcs = new std::map<std::uint32_t, HWND>;
  return *dcs;
}

TGdiBitmap* BitmapOf(HBITMAP h) { return dynamic_cast<TGdiBitmap*>(FindGdiObjectLink(h.Id)); }

// A 32-bit top-down bitmap of at least 1 x 1 pixels, filled with `fill`.
HBITMAP MakeBacking(LONG width, LONG height) {
  BITMAPINFO bi;
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = std::max<LONG>(width, 1);
  bi.bmiHeader.biHeight = -std::max<LONG>(height, 1);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(HDC(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Copies the rectangle `src` of `from` to (dx, dy) of `to`, clipped to both
// bitmaps and to `clip` (in `to`'s pixels). Both are 32-bit top-down.
void CopyPixels(const TGdiBitmap& from, RECT src, TGdiBitmap& to, LONG dx, LONG dy, const RECT& clip) {
  // Clip the source to its bitmap, then the destination to its bitmap and clip.
  src.left = std::max<LONG>(src.left, 0);
  src.top = std::max<LONG>(src.top, 0);
  src.right = std::min<LONG>(src.right, from.Width());
  src.bottom = std::min<LONG>(src.bottom, from.Height());
  const LONG ox = dx - src.left, oy = dy - src.top;  // source to destination offset (after the source clip)
  RECT dst{src.left + ox, src.top + oy, src.right + ox, src.bottom + oy};
  dst.left = std::max<LONG>({dst.left, clip.left, 0});
  dst.top = std::max<LONG>({dst.top, clip.top, 0});
  dst.right = std::min<LONG>({dst.right, clip.right, to.Width()});
  dst.bottom = std::min<LONG>({dst.bottom, clip.bottom, to.Height()});
  if (dst.right <= dst.left || dst.bottom <= dst.top) return;
  const std::size_t bytes = static_cast<std::size_t>(dst.right - dst.left) * 4;
  // Overlapping copies within one bitmap go bottom-up when moving down.
  const bool up = &from == &to && oy > 0;
  for (LONG i = 0; i < dst.bottom - dst.top; ++i) {
    const LONG y = up ? dst.bottom - 1 - i : dst.top + i;
    std::memmove(to.Row(y) + static_cast<std::size_t>(dst.left) * 4,
                 from.Row(y - oy) + static_cast<std::size_t>(dst.left - ox) * 4, bytes);
  }
}

RECT ClientBounds(const TWindow* w) {
  return RECT{0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top};
}

HDC MakeWindowDc(TWindow* w, bool whole) {
  const HBITMAP bitmap = whole ? w->FrameBitmap : w->ClientBitmap;
  if (!bitmap) return HDC();
  const HDC dc = CreateCompatibleDC(HDC());
  SelectObject(dc, bitmap);
  WindowDcs()[dc.Id] = w->Handle();
  return dc;
}

// Composes `w` (its frame, its client area, then its children, bottom of the
// z-order first) onto `surface` with its window origin at (ox, oy), clipped
// to `clip`.
void ComposeWindow(TWindow* w, TGdiBitmap& surface, LONG ox, LONG oy, const RECT& clip) {
  const LONG ww = w->Rect.right - w->Rect.left, wh = w->Rect.bottom - w->Rect.top;
  RECT own{std::max(clip.left, ox), std::max(clip.top, oy), std::min(clip.right, ox + ww),
           std::min(clip.bottom, oy + wh)};
  if (own.right <= own.left || own.bottom <= own.top) return;
  if (const TGdiBitmap* frame = BitmapOf(w->FrameBitmap)) CopyPixels(*frame, RECT{0, 0, ww, wh}, surface, ox, oy, own);
  const LONG cx = ox + w->Client.left, cy = oy + w->Client.top;
  const RECT clientClip{std::max(own.left, cx), std::max(own.top, cy),
                        std::min(own.right, cx + (w->Client.right - w->Client.left)),
                        std::min(own.bottom, cy + (w->Client.bottom - w->Client.top))};
  if (const TGdiBitmap* client = BitmapOf(w->ClientBitmap))
    CopyPixels(*client, ClientBounds(w), surface, cx, cy, clientClip);
  for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) {
    TWindow* c = FindWindowObject(*it);
    if (c && c->IsVisibleSelf()) ComposeWindow(c, surface, cx + c->Rect.left, cy + c->Rect.top, clientClip);
  }
}

void AddUpdate(TWindow* w, const TRegion& region, bool erase) {
  const TRegion clipped = TRegion::Combine(region, TRegion(ClientBounds(w)), RGN_AND);
  if (clipped.IsEmpty()) return;
  w->Update = TRegion::Combine(w->Update, clipped, RGN_OR);
  if (erase) w->EraseNeeded = true;
  WindowBackend().Wake();
}

void Invalidate(TWindow* w, const TRegion* region, bool erase, bool children) {
  AddUpdate(w, region ? *region : TRegion(ClientBounds(w)), erase);
  if (!children) return;
  for (HWND h : w->Children) {
    TWindow* c = FindWindowObject(h);
    if (!c || !c->IsVisibleSelf()) continue;
    if (region) {
      TRegion sub = *region;
      sub.Offset(-(c->Rect.left + c->Client.left), -(c->Rect.top + c->Client.top));
      Invalidate(c, &sub, erase, true);
    } else {
      c->FrameNeeded = true;
      Invalidate(c, nullptr, erase, true);
    }
  }
}

TRegion RegionOf(HRGN h) {
  auto r = FindGdiObjectAs<TGdiRegion>(h);
  return r ? r->Region : TRegion();
}

// Takes `area` (client coordinates) out of the update region; an update
// region that empties needs no erasing any more.
void Validate(TWindow* w, const TRegion& area) {
  w->Update = TRegion::Combine(w->Update, area, RGN_DIFF);
  if (w->Update.IsEmpty()) w->EraseNeeded = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Backing bitmaps

bool RecalcClient(TWindow* w) {
  const RECT oldClient = w->Client;
  RECT rect = w->Rect;
  SendMessageW(w->Handle(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
  if (!FindWindowObject(w->Handle())) return false;
  // Keep the client area inside the window.
  rect.left = std::clamp(rect.left, w->Rect.left, w->Rect.right);
  rect.right = std::clamp(rect.right, rect.left, w->Rect.right);
  rect.top = std::clamp(rect.top, w->Rect.top, w->Rect.bottom);
  rect.bottom = std::clamp(rect.bottom, rect.top, w->Rect.bottom);
  w->Client =
      RECT{rect.left - w->Rect.left, rect.top - w->Rect.top, rect.right - w->Rect.left, rect.bottom - w->Rect.top};
  const LONG ww = w->Rect.right - w->Rect.left, wh = w->Rect.bottom - w->Rect.top;
  const LONG cw = w->Client.right - w->Client.left, ch = w->Client.bottom - w->Client.top;

  auto resize = [](HBITMAP& h, LONG width, LONG height) {
    TGdiBitmap* old = BitmapOf(h);
    if (old && old->Width() == std::max<LONG>(width, 1) && old->Height() == std::max<LONG>(height, 1)) return;
    const HBITMAP fresh = MakeBacking(width, height);
    if (old) {
      // What was painted stays where it was.
      if (TGdiBitmap* n = BitmapOf(fresh))
        CopyPixels(*old, RECT{0, 0, old->Width(), old->Height()}, *n, 0, 0, RECT{0, 0, n->Width(), n->Height()});
      DeleteObject(h);
    }
    h = fresh;
  };
  resize(w->FrameBitmap, ww, wh);
  resize(w->ClientBitmap, cw, ch);
  if (!w->IsChild()) resize(w->Surface, ww, wh);
  w->Update = TRegion::Combine(w->Update, TRegion(RECT{0, 0, cw, ch}), RGN_AND);
  w->FrameNeeded = true;
  MarkSurfaceStale(w);
  return cw != oldClient.right - oldClient.left || ch != oldClient.bottom - oldClient.top;
}

void ReleasePaintResources(TWindow* w) {
  for (auto it = WindowDcs().begin(); it != WindowDcs().end();) {
    if (it->second == w->Handle()) {
      DeleteDC(HDC::FromId(it->first));
      it = WindowDcs().erase(it);
    } else {
      ++it;
    }
  }
  for (HBITMAP* h : {&w->FrameBitmap, &w->ClientBitmap, &w->Surface}) {
    if (*h) DeleteObject(*h);
    *h = HBITMAP();
  }
}

void MarkSurfaceStale(TWindow* w) {
  TWindow* top = TopLevelOf(w);
  if (!top) return;
  const POINT o = WindowScreenOrigin(w), t = WindowScreenOrigin(top);
  const RECT covered{o.x - t.x, o.y - t.y, o.x - t.x + (w->Rect.right - w->Rect.left),
                     o.y - t.y + (w->Rect.bottom - w->Rect.top)};
  UnionRect(&top->SurfaceDirty, &top->SurfaceDirty, &covered);
  top->SurfaceStale = true;
  WindowBackend().Wake();
}

void ComposeSurface(TWindow* top, bool present) {
  TGdiBitmap* surface = BitmapOf(top->Surface);
  if (!surface) return;
  const RECT all{0, 0, surface->Width(), surface->Height()};
  // Only what changed is composed again; the caret's pixels always are, so
  // that its blink phase is drawn over fresh pixels.
  RECT dirty = top->SurfaceDirty;
  const RECT caret = CaretRectOnSurface(top);
  UnionRect(&dirty, &dirty, &caret);
  IntersectRect(&dirty, &dirty, &all);
  if (!IsRectEmpty(&dirty)) {
    ComposeWindow(top, *surface, 0, 0, dirty);
    DrawCaretOnSurface(top, *surface);
    UnionRect(&top->PresentDirty, &top->PresentDirty, &dirty);
  }
  top->SurfaceDirty = RECT{};
  top->SurfaceStale = false;
  // The caret's window may have moved with no word from its owner.
  if (present) TellCaret();
  if (present && !IsRectEmpty(&top->PresentDirty)) {
    const RECT changed = top->PresentDirty;
    top->PresentDirty = RECT{};
    WindowBackend().Present(top->Handle(), *surface, changed);
  }
}

const TGdiBitmap* WindowSurface(HWND topLevel) {
  TWindow* w = FindWindowObject(topLevel);
  if (!w || w->IsChild()) return nullptr;
  ComposeSurface(w, false);
  return BitmapOf(w->Surface);
}

// ---------------------------------------------------------------------------
// Update regions

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {
    for (HWND h : Ws().TopLevels)
      if (TWindow* t = FindWindowObject(h)) Invalidate(t, nullptr, erase, true);
    return TRUE;
  }
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  AddUpdate(w, rect ? TRegion(*rect) : TRegion(ClientBounds(w)), erase);
  return TRUE;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  AddUpdate(w, region ? RegionOf(region) : TRegion(ClientBounds(w)), erase);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  const TRegion area = rect ? TRegion(*rect) : TRegion(ClientBounds(w));
  Validate(w, area);
  return TRUE;
}

BOOL ValidateRgn(HWND window, HRGN region) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  Validate(w, region ? RegionOf(region) : TRegion(ClientBounds(w)));
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  if (rect) *rect = w->Update.Box();
  return w->Update.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  TWindow* w = FindWindowObject(window);
  auto r = FindGdiObjectAs<TGdiRegion>(region);
  if (!w || !r) return ERROR;
  r->Region = w->Update;
  return w->Update.Complexity();
}

BOOL UpdateWindow(HWND window) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  if (w->FrameNeeded && IsShown(w)) {
    w->FrameNeeded = false;
    SendMessageW(window, WM_NCPAINT, 1, 0);
  }
  if ((w = FindWindowObject(window)) && IsShown(w) && !w->RedrawOff && !w->Update.IsEmpty())
    SendMessageW(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  TRegion area = region ? RegionOf(region) : rect ? TRegion(*rect) : TRegion(ClientBounds(w));
  const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->Style & WS_CLIPCHILDREN));
  if (flags & RDW_FRAME) w->FrameNeeded = true;
  if (flags & RDW_INVALIDATE) Invalidate(w, (region || rect) ? &area : nullptr, flags & RDW_ERASE, children);
  if (flags & RDW_INTERNALPAINT) w->InternalPaint = true;
  if (flags & RDW_VALIDATE) {
    Validate(w, area);
    if (flags & RDW_NOERASE) w->EraseNeeded = false;
  }
  if (flags & RDW_UPDATENOW) {
    std::vector<HWND> order{window};
    for (std::size_t i = 0; i < order.size(); ++i) {
      TWindow* o = FindWindowObject(order[i]);
      if (!o) continue;
      if (children)
        for (HWND c : o->Children) order.push_back(c);
    }
    for (HWND h : order) UpdateWindow(h);
  } else if (flags & RDW_ERASENOW) {
    if (w->FrameNeeded && IsShown(w)) {
      w->FrameNeeded = false;
      SendMessageW(window, WM_NCPAINT, 1, 0);
    }
  }
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---------------------------------------------------------------------------
// BeginPaint, EndPaint and window DCs

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  TWindow* w = FindWindowObject(window);
  if (!w || !paint) return HDC();
  if (w->FrameNeeded) {
    w->FrameNeeded = false;
    SendMessageW(window, WM_NCPAINT, 1, 0);
    if (!(w = FindWindowObject(window))) return HDC();
  }
  const TRegion update = w->Update;
  const bool erase = w->EraseNeeded;
  w->Update = TRegion();
  w->EraseNeeded = false;
  w->InternalPaint = false;
  const HDC dc = MakeWindowDc(w, false);
  if (!dc) return HDC();
  // The update region clips everything drawn until EndPaint; it is the DC's
  // system clip, so the procedure's own clip calls start from no clip.
  const HRGN clip = CreateRectRgn(0, 0, 0, 0);
  if (auto r = FindGdiObjectAs<TGdiRegion>(clip)) r->Region = update;
  SelectClipRgn(dc, clip);
  SetMetaRgn(dc);
  DeleteObject(clip);
  paint->hdc = dc;
  paint->rcPaint = update.Box();
  paint->fErase = TRUE;
  if (erase && !update.IsEmpty())
    paint->fErase = SendMessageW(window, WM_ERASEBKGND, static_cast<WPARAM>(dc.Id), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  return ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}

HDC GetDC(HWND window) {
  if (!window) return GetDC(nullptr);
  TWindow* w = FindWindowObject(window);
  return w ? MakeWindowDc(w, false) : HDC();
}

HDC GetWindowDC(HWND window) {
  if (!window) return GetDC(nullptr);
  TWindow* w = FindWindowObject(window);
  return w ? MakeWindowDc(w, true) : HDC();
}

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
  constexpr DWORD DCX_WINDOW = 0x1;
  const HDC dc = (flags & DCX_WINDOW) ? GetWindowDC(window) : GetDC(window);
  if (dc && clip) {
    SelectClipRgn(dc, clip);
    SetMetaRgn(dc);
  }
  return dc;
}

int ReleaseDC(HWND window, HDC dc) {
  if (!window) return ReleaseDC(nullptr, dc);
  auto it = WindowDcs().find(dc.Id);
  if (it == WindowDcs().end()) return 0;
  const HWND owner = it->second;
  WindowDcs().erase(it);
  DeleteDC(dc);
  if (TWindow* w = FindWindowObject(owner)) MarkSurfaceStale(w);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = WindowDcs().find(dc.Id);
  return it == WindowDcs().end() ? HWND() : it->second;
}

// ---------------------------------------------------------------------------
// Scrolling

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN updateRegion,
                   RECT* updateRect, UINT flags) {
  TWindow* w = FindWindowObject(window);
  if (!w) return ERROR;
  const RECT bounds = ClientBounds(w);
  RECT area = scrollRect ? *scrollRect : bounds;
  IntersectRect(&area, &area, &bounds);
  if (clipRect) IntersectRect(&area, &area, clipRect);
  const TRegion areaRegion(area);
  if (TGdiBitmap* b = BitmapOf(w->ClientBitmap); b && !IsRectEmpty(&area))
    CopyPixels(*b, area, *b, area.left + dx, area.top + dy, area);
  // What the move leaves behind is new: everything in the area not covered by
  // the moved pixels.
  RECT moved = area;
  OffsetRect(&moved, dx, dy);
  const TRegion uncovered = TRegion::Combine(areaRegion, TRegion(moved), RGN_DIFF);
  // A pending update inside the area moves with the pixels.
  TRegion inside = TRegion::Combine(w->Update, areaRegion, RGN_AND);
  inside.Offset(dx, dy);
  w->Update = TRegion::Combine(TRegion::Combine(w->Update, areaRegion, RGN_DIFF),
                               TRegion::Combine(inside, areaRegion, RGN_AND), RGN_OR);
  if (flags & SW_INVALIDATE) AddUpdate(w, uncovered, flags & SW_ERASE);
  if (updateRegion)
    if (auto r = FindGdiObjectAs<TGdiRegion>(updateRegion)) r->Region = uncovered;
  if (updateRect) *updateRect = uncovered.Box();
  if (flags & SW_SCROLLCHILDREN) {
    const std::vector<HWND> children = w->Children;
    for (HWND c : children) {
      TWindow* cw = FindWindowObject(c);
      if (!cw) continue;
      const RECT r = cw->Rect;
      RECT inter;
      if (!scrollRect || IntersectRect(&inter, &r, &area))
        SetWindowPos(c, HWND(), r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  MarkSurfaceStale(w);
  return uncovered.Complexity();
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  const UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0u : SW_SCROLLCHILDREN);
  return ScrollWindowEx(window, dx, dy, scrollRect, clipRect, HRGN(), nullptr, flags) != ERROR ? TRUE : FALSE;
}

}  // namespace tabrix
