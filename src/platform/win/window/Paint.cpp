// Painting: backing bitmaps, update regions, WM_PAINT through BeginPaint and
// EndPaint, window DCs, scrolling of pixels, and the composition of each
// top-level's surface.

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// A DC handed out by GetDC/GetWindowDC/BeginPaint: its window, and the part
// of the window (window coordinates) that drawing through it can change on
// the screen: its system clip within what composition shows of its bitmap.
// Releasing the DC marks that part for composition.
struct TWindowDc {
  HWND Window;
  TRegion Reach;
};

// The window DCs by DC id. Lives as long as the windows do (some are
// destroyed at exit, with the application).
std::map<std::uint32_t, TWindowDc>& WindowDcs() {
  static auto* dcs = new std::map<std::uint32_t, TWindowDc>;
  return *dcs;
}

TGdiBitmap* BitmapOf(HBITMAP h) { return dynamic_cast<TGdiBitmap*>(FindGdiObjectLink(h.Id)); }

// A 32-bit top-down bitmap of at least 1 x 1 pixels, black.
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

// Grows `changed` by the pixels [left, right) of row y.
void AddChanged(RECT& changed, LONG left, LONG right, LONG y) {
  const RECT row{left, y, right, y + 1};
  UnionRect(&changed, &changed, &row);
}

// Writes `bytes` bytes of `src` over `dst` (a row of 32-bit pixels starting
// at x = `left`) where they differ, and grows `changed` by the pixels that
// did.
void WriteChanged(BYTE* dst, const BYTE* src, std::size_t bytes, LONG left, LONG y, RECT& changed) {
  // Runs of 64 pixels first, from each end, then of 8, then pixel by pixel:
  // rows of a table hold long runs of equal pixels.
  std::size_t first = 0, last = bytes;
  for (const std::size_t run : {std::size_t{64 * 4}, std::size_t{8 * 4}, std::size_t{4}})
    while (first + run <= last && std::memcmp(dst + first, src + first, run) == 0) first += run;
  if (first == last) return;
  for (const std::size_t run : {std::size_t{64 * 4}, std::size_t{8 * 4}, std::size_t{4}})
    while (last - first >= run && std::memcmp(dst + last - run, src + last - run, run) == 0) last -= run;
  first /= 4;
  last /= 4;
  std::memcpy(dst + first * 4, src + first * 4, (last - first) * 4);
  AddChanged(changed, left + static_cast<LONG>(first), left + static_cast<LONG>(last), y);
}

// Copies the rectangle `src` of `from` to (dx, dy) of `to`, clipped to both
// bitmaps and to `clip` (in `to`'s pixels). Both are 32-bit top-down. With
// `changed`, only pixels that differ are written, and `changed` grows by
// them.
void CopyPixels(const TGdiBitmap& from, RECT src, TGdiBitmap& to, LONG dx, LONG dy, const RECT& clip,
                RECT* changed = nullptr) {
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
    BYTE* target = to.Row(y) + static_cast<std::size_t>(dst.left) * 4;
    const BYTE* source = from.Row(y - oy) + static_cast<std::size_t>(dst.left - ox) * 4;
    if (changed && &from != &to)
      WriteChanged(target, source, bytes, dst.left, y, *changed);
    else
      std::memmove(target, source, bytes);
  }
}

RECT ClientBounds(const TWindow* w) {
  return RECT{0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top};
}

RECT WindowBounds(const TWindow* w) { return RECT{0, 0, w->Rect.right - w->Rect.left, w->Rect.bottom - w->Rect.top}; }

// What composition shows of the frame bitmap: the window less its client area
// (window coordinates).
TRegion FrameArea(const TWindow* w) { return TRegion::Combine(TRegion(WindowBounds(w)), TRegion(w->Client), RGN_DIFF); }

// The backing bitmap `h`, made (black) when the window has none yet.
HBITMAP& Backing(HBITMAP& h, LONG width, LONG height) {
  if (!h) h = MakeBacking(width, height);
  return h;
}

// A DC on the frame bitmap (`whole`: GetWindowDC) or the client bitmap,
// whose system clip will be `clip` (the DC's coordinates; null: none).
HDC MakeWindowDc(TWindow* w, bool whole, const TRegion* clip) {
  const RECT bounds = whole ? WindowBounds(w) : ClientBounds(w);
  const HBITMAP bitmap = whole ? Backing(w->FrameBitmap, bounds.right, bounds.bottom)
                               : Backing(w->ClientBitmap, bounds.right, bounds.bottom);
  if (!bitmap) return HDC();
  const HDC dc = CreateCompatibleDC(HDC());
  SelectObject(dc, bitmap);
  TRegion reach = clip ? TRegion::Combine(*clip, TRegion(bounds), RGN_AND) : TRegion(bounds);
  if (whole) {
    reach = TRegion::Combine(reach, FrameArea(w), RGN_AND);
  } else {
    reach.Offset(w->Client.left, w->Client.top);
  }
  WindowDcs()[dc.Id] = TWindowDc{w->Handle(), std::move(reach)};
  return dc;
}

// Copies the parts `area` (surface coordinates) of `from`, whose origin lies
// at (ox, oy) of the surface; black where the window has no bitmap yet.
// `changed` grows by the pixels of the surface that took another value.
void CopyArea(const TGdiBitmap* from, LONG ox, LONG oy, TGdiBitmap& surface, const TRegion& area, RECT& changed) {
  for (const RECT& r : area.Rects()) {
    if (from) {
      CopyPixels(*from, RECT{0, 0, from->Width(), from->Height()}, surface, ox, oy, r, &changed);
      continue;
    }
    const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, surface.Width());
    if (right <= left) continue;
    const std::vector<BYTE> black(static_cast<std::size_t>(right - left) * 4, 0);
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, surface.Height()); ++y)
      WriteChanged(surface.Row(y) + static_cast<std::size_t>(left) * 4, black.data(), black.size(), left, y, changed);
  }
}

// Composes the part of `todo` (surface coordinates) that `w` covers, its
// window origin at (ox, oy), and takes that part out of `todo`. Each pixel is
// copied once, from the topmost window that shows there: the children first,
// topmost first, each within its parent's client area, then the window's own
// client area and frame. `changed` grows by the pixels that took another
// value: a window may well draw again what it showed already.
void ComposeWindow(TWindow* w, TGdiBitmap& surface, LONG ox, LONG oy, TRegion& todo, RECT& changed) {
  RECT whole = WindowBounds(w);
  OffsetRect(&whole, ox, oy);
  if (!todo.Intersects(whole)) return;
  const TRegion wholeRegion(whole);
  const TRegion mine = TRegion::Combine(todo, wholeRegion, RGN_AND);
  todo = TRegion::Combine(todo, wholeRegion, RGN_DIFF);
  RECT client = w->Client;
  OffsetRect(&client, ox, oy);
  const TRegion clientRegion(client);
  TRegion inClient = TRegion::Combine(mine, clientRegion, RGN_AND);
  for (HWND h : w->Children) {
    if (inClient.IsEmpty()) break;
    TWindow* c = FindWindowObject(h);
    if (c && c->IsVisibleSelf())
      ComposeWindow(c, surface, client.left + c->Rect.left, client.top + c->Rect.top, inClient, changed);
  }
  CopyArea(BitmapOf(w->ClientBitmap), client.left, client.top, surface, inClient, changed);
  CopyArea(BitmapOf(w->FrameBitmap), ox, oy, surface, TRegion::Combine(mine, clientRegion, RGN_DIFF), changed);
}

// A changed part made of more rectangles than these is composed, or goes to
// the desktop, as its bounding box.
constexpr std::size_t kMostDirtyRects = 64;
constexpr std::size_t kMostPresentedRects = 16;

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

// Where composition shows `w`'s client bitmap on its top-level's surface
// (surface coordinates): its client area within each ancestor's client
// area, less what is composed over it there (its visible children, the
// siblings before it and before each ancestor). Empty when it or an
// ancestor is hidden. `clientOrigin` answers where its client area begins.
TRegion ClientShownOnSurface(TWindow* w, POINT& clientOrigin) {
  std::vector<TWindow*> chain{w};
  while (chain.back()->IsChild()) {
    if (!chain.back()->IsVisibleSelf()) return TRegion();
    TWindow* parent = FindWindowObject(chain.back()->Parent);
    if (!parent) return TRegion();
    chain.push_back(parent);
  }
  TRegion shown(WindowBounds(chain.back()));
  POINT origin{0, 0};  // of the window at this level, on the surface
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    TWindow* parent = chain[i];
    TWindow* child = chain[i - 1];
    const POINT client{origin.x + parent->Client.left, origin.y + parent->Client.top};
    RECT clientRect = ClientBounds(parent);
    OffsetRect(&clientRect, client.x, client.y);
    shown = TRegion::Combine(shown, TRegion(clientRect), RGN_AND);
    for (HWND h : parent->Children) {
      if (h == child->Handle()) break;
      TWindow* above = FindWindowObject(h);
      if (!above || !above->IsVisibleSelf()) continue;
      RECT r = above->Rect;
      OffsetRect(&r, client.x, client.y);
      shown = TRegion::Combine(shown, TRegion(r), RGN_DIFF);
    }
    origin = POINT{client.x + child->Rect.left, client.y + child->Rect.top};
    RECT whole = WindowBounds(child);
    OffsetRect(&whole, origin.x, origin.y);
    shown = TRegion::Combine(shown, TRegion(whole), RGN_AND);
  }
  clientOrigin = POINT{origin.x + w->Client.left, origin.y + w->Client.top};
  RECT clientRect = ClientBounds(w);
  OffsetRect(&clientRect, clientOrigin.x, clientOrigin.y);
  shown = TRegion::Combine(shown, TRegion(clientRect), RGN_AND);
  for (HWND h : w->Children) {
    TWindow* c = FindWindowObject(h);
    if (!c || !c->IsVisibleSelf()) continue;
    RECT r = c->Rect;
    OffsetRect(&r, clientOrigin.x, clientOrigin.y);
    shown = TRegion::Combine(shown, TRegion(r), RGN_DIFF);
  }
  return shown;
}

// The client pixels of `area` (client coordinates) of `w` moved by (dx, dy):
// the surface moves what it shows of them too, where it shows them up to
// date (not waiting to be composed, not under the caret), so that only the
// rest of the area is composed again. The desktop is told of the move at
// once. A move along both axes is composed as before.
void ScrollSurface(TWindow* w, const RECT& area, int dx, int dy) {
  TRegion scrolled{area};
  scrolled.Offset(w->Client.left, w->Client.top);
  TWindow* top = TopLevelOf(w);
  TGdiBitmap* surface = top ? BitmapOf(top->Surface) : nullptr;
  const RECT all = top ? WindowBounds(top) : RECT{};
  if (!surface || (dx != 0 && dy != 0) || (dx == 0 && dy == 0) || IsRectEmpty(&area) ||
      surface->Width() != std::max<LONG>(all.right, 1) || surface->Height() != std::max<LONG>(all.bottom, 1)) {
    MarkSurfaceStale(w, scrolled);
    return;
  }
  POINT origin{};
  const TRegion shown = ClientShownOnSurface(w, origin);
  RECT onSurface = area;
  OffsetRect(&onSurface, origin.x, origin.y);
  const TRegion target = TRegion::Combine(TRegion(onSurface), shown, RGN_AND);
  TRegion sources = TRegion::Combine(target, top->SurfaceDirty, RGN_DIFF);
  sources = TRegion::Combine(sources, TRegion(CaretRectOnSurface(top)), RGN_DIFF);
  sources.Offset(dx, dy);
  const TRegion moved = TRegion::Combine(target, sources, RGN_AND);
  // Rectangles in the order that reads each source before it is written:
  // against the direction of the move.
  const std::vector<RECT>& rects = moved.Rects();
  const bool backwards = dy > 0 || dx > 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[backwards ? rects.size() - 1 - i : i];
    CopyPixels(*surface, RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy}, *surface, r.left, r.top, r);
  }
  // The desktop sees the move after what changed before it.
  if (!moved.IsEmpty()) {
    const TRegion before = std::exchange(top->PresentDirty, TRegion());
    for (const RECT& r : before.Rects()) WindowBackend().Present(top->Handle(), *surface, r);
    for (const RECT& r : moved.Rects()) WindowBackend().PresentMoved(top->Handle(), *surface, r, dx, dy);
  }
  // What composition shows of the area and did not move is composed again;
  // the rest of the area lies under other windows, or outside.
  MarkSurfaceStale(top, TRegion::Combine(target, moved, RGN_DIFF));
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

  // A bitmap made already takes the new size; what was painted stays where it
  // was. One not made yet stays so. The surface is composed afresh anyway.
  auto resize = [](HBITMAP& h, LONG width, LONG height) {
    TGdiBitmap* old = BitmapOf(h);
    if (!old || (old->Width() == std::max<LONG>(width, 1) && old->Height() == std::max<LONG>(height, 1))) return;
    const HBITMAP fresh = MakeBacking(width, height);
    if (TGdiBitmap* n = BitmapOf(fresh))
      CopyPixels(*old, RECT{0, 0, old->Width(), old->Height()}, *n, 0, 0, RECT{0, 0, n->Width(), n->Height()});
    DeleteObject(h);
    h = fresh;
  };
  resize(w->FrameBitmap, ww, wh);
  resize(w->ClientBitmap, cw, ch);
  w->Update = TRegion::Combine(w->Update, TRegion(RECT{0, 0, cw, ch}), RGN_AND);
  w->FrameNeeded = true;
  MarkSurfaceStale(w);
  return cw != oldClient.right - oldClient.left || ch != oldClient.bottom - oldClient.top;
}

void ReleasePaintResources(TWindow* w) {
  for (auto it = WindowDcs().begin(); it != WindowDcs().end();) {
    if (it->second.Window == w->Handle()) {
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

void MarkSurfaceStale(TWindow* w) { MarkSurfaceStale(w, TRegion(WindowBounds(w))); }

void MarkSurfaceStale(TWindow* w, const TRegion& area) {
  TWindow* top = TopLevelOf(w);
  if (!top) return;
  if (!area.IsEmpty()) {
    const POINT o = WindowScreenOrigin(w), t = WindowScreenOrigin(top);
    TRegion onSurface = area;
    onSurface.Offset(o.x - t.x, o.y - t.y);
    top->SurfaceDirty = TRegion::Combine(top->SurfaceDirty, onSurface, RGN_OR);
    // Many scattered pieces are composed as their bounding box.
    if (top->SurfaceDirty.Rects().size() > kMostDirtyRects) top->SurfaceDirty = TRegion(top->SurfaceDirty.Box());
  }
  top->SurfaceStale = true;
  WindowBackend().Wake();
}

void MarkFrameStale(TWindow* w) { MarkSurfaceStale(w, FrameArea(w)); }

void MarkChildPlaceStale(TWindow* parent, const RECT& rect) {
  RECT place = rect;
  OffsetRect(&place, parent->Client.left, parent->Client.top);
  MarkSurfaceStale(parent, TRegion(place));
}

void ComposeSurface(TWindow* top, bool present) {
  const RECT all = WindowBounds(top);
  TGdiBitmap* surface = BitmapOf(top->Surface);
  if (!surface || surface->Width() != std::max<LONG>(all.right, 1) ||
      surface->Height() != std::max<LONG>(all.bottom, 1)) {
    if (top->Surface) DeleteObject(top->Surface);
    top->Surface = MakeBacking(all.right, all.bottom);
    if (!(surface = BitmapOf(top->Surface))) return;
    top->SurfaceDirty = TRegion(all);
  }
  // Only what changed is composed again; the caret's pixels always are, so
  // that its blink phase is drawn over fresh pixels. Each part of what was
  // composed goes to the desktop as the box of its pixels that changed.
  const RECT caret = CaretRectOnSurface(top);
  TRegion dirty = TRegion::Combine(top->SurfaceDirty, TRegion(caret), RGN_OR);
  dirty = TRegion::Combine(dirty, TRegion(all), RGN_AND);
  top->SurfaceDirty = TRegion();
  top->SurfaceStale = false;
  if (!dirty.IsEmpty()) {
    std::vector<RECT> changed;
    for (const RECT& r : dirty.Rects()) {
      TRegion part(r);
      RECT box{};
      ComposeWindow(top, *surface, 0, 0, part, box);
      if (!IsRectEmpty(&box)) changed.push_back(box);
    }
    DrawCaretOnSurface(top, *surface);
    if (!IsRectEmpty(&caret)) changed.push_back(caret);
    top->PresentDirty = TRegion::Combine(top->PresentDirty, TRegion::FromRects(changed.data(), changed.size()), RGN_OR);
  }
  // The caret's window may have moved with no word from its owner.
  if (present) TellCaret();
  if (present && !top->PresentDirty.IsEmpty()) {
    const TRegion changed = std::exchange(top->PresentDirty, TRegion());
    const HWND handle = top->Handle();
    if (changed.Rects().size() > kMostPresentedRects) {
      WindowBackend().Present(handle, *surface, changed.Box());
    } else {
      for (const RECT& r : changed.Rects()) WindowBackend().Present(handle, *surface, r);
    }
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

BOOL ValidateRect(HWND window, const RECT* rect) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  const TRegion area = rect ? TRegion(*rect) : TRegion(ClientBounds(w));
  Validate(w, area);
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
  const HDC dc = MakeWindowDc(w, false, &update);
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
  return w ? MakeWindowDc(w, false, nullptr) : HDC();
}

HDC GetWindowDC(HWND window) {
  if (!window) return GetDC(nullptr);
  TWindow* w = FindWindowObject(window);
  return w ? MakeWindowDc(w, true, nullptr) : HDC();
}

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
  constexpr DWORD DCX_WINDOW = 0x1;
  TWindow* w = FindWindowObject(window);
  const TRegion clipRegion = RegionOf(clip);
  const HDC dc = !window ? GetDC(nullptr)
                 : w     ? MakeWindowDc(w, flags & DCX_WINDOW, clip ? &clipRegion : nullptr)
                         : HDC();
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
  const TWindowDc released = std::move(it->second);
  WindowDcs().erase(it);
  DeleteDC(dc);
  if (TWindow* w = FindWindowObject(released.Window)) MarkSurfaceStale(w, released.Reach);
  return 1;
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
  // The moved pixels; a strip left to paint is marked when it is painted.
  ScrollSurface(w, area, dx, dy);
  return uncovered.Complexity();
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  const UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0u : SW_SCROLLCHILDREN);
  return ScrollWindowEx(window, dx, dy, scrollRect, clipRect, HRGN(), nullptr, flags) != ERROR ? TRUE : FALSE;
}

}  // namespace tabrix
