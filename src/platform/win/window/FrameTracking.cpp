// The mouse on a top-level's frame: a caption box held down until released
// on it, and the modal loops that move a window by its caption and size it
// by its thick frame.
//
// Windows here have no system menu: the minimise and maximise boxes send
// WM_SYSCOMMAND SC_MINIMIZE, SC_MAXIMIZE or (maximised) SC_RESTORE, and the
// icon (HTSYSMENU) opens nothing.

#include <algorithm>

#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

void RedrawFrame(TWindow* w) {
  w->FrameNeeded = true;
  MarkFrameStale(w);
}

// The rectangle a size loop makes of `start` with the pointer moved by
// (dx, dy) on `edge` (WMSZ_*), kept within the tracking sizes; the edge
// opposite the dragged one stays.
RECT SizedRect(const RECT& start, WPARAM edge, LONG dx, LONG dy, const MINMAXINFO& mmi) {
  RECT r = start;
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  auto clampSize = [](LONG size, LONG least, LONG most) { return std::clamp(size, least, std::max(least, most)); };
  if (left) r.left = r.right - clampSize(start.right - (start.left + dx), mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
  if (right) r.right = r.left + clampSize(start.right + dx - start.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
  if (top) r.top = r.bottom - clampSize(start.bottom - (start.top + dy), mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
  if (bottom) r.bottom = r.top + clampSize(start.bottom + dy - start.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
  return r;
}

}  // namespace

void TrackCaptionBox(TWindow* w, LRESULT hit) {
  const HWND h = w->Handle();
  auto over = [h, hit]() {
    POINT p;
    GetCursorPos(&p);
    TWindow* t = FindWindowObject(h);
    return t && DefNcHitTest(t, p) == hit;
  };
  auto press = [h, hit](bool down) {
    TWindow* t = FindWindowObject(h);
    if (!t || (t->PressedCaptionBox == hit) == down) return;
    t->PressedCaptionBox = down ? hit : 0;
    RedrawFrame(t);
  };
  press(true);
  UpdateWindow(h);
  SetCapture(h);
  bool chosen = false;
  for (;;) {
    if (!IsWindow(h) || GetCapture() != h) break;
    MSG m;
    if (!NextModalMessage(m)) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      press(over());
      UpdateWindow(h);
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      chosen = over();
      break;
    }
    DispatchWhileTracking(m);
  }
  if (!IsWindow(h)) return;
  press(false);
  if (GetCapture() == h) ReleaseCapture();
  if (!chosen) return;
  POINT p;
  GetCursorPos(&p);
  const bool zoomed = IsZoomed(h);
  const WPARAM command = hit == HTCLOSE       ? SC_CLOSE
                         : hit == HTMAXBUTTON ? (zoomed ? SC_RESTORE : SC_MAXIMIZE)
                                              : SC_MINIMIZE;
  SendMessageW(h, WM_SYSCOMMAND, command, MAKELPARAM(p.x, p.y));
}

void SizeMoveLoop(TWindow* w, WPARAM command) {
  const HWND h = w->Handle();
  const bool sizing = (command & 0xFFF0) == SC_SIZE;
  const WPARAM edge = command & 0x000F;
  if (w->IsChild() || (sizing && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT))) return;
  POINT start;
  GetCursorPos(&start);
  RECT original;
  GetWindowRect(h, &original);
  MINMAXINFO mmi;
  mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mmi.ptMaxTrackSize = mmi.ptMaxSize;
  if (sizing) SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  if (!IsWindow(h)) return;
  SetCapture(h);
  SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
  auto place = [&](RECT r) {
    // The window's procedure may change the rectangle on its way.
    SendMessageW(h, sizing ? WM_SIZING : WM_MOVING, sizing ? edge : 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(h, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0u : SWP_NOSIZE));
    UpdateWindow(h);
  };
  for (;;) {
    if (!IsWindow(h) || GetCapture() != h) break;
    MSG m;
    if (!NextModalMessage(m)) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      POINT p;
      GetCursorPos(&p);
      RECT r = original;
      if (sizing) {
        r = SizedRect(original, edge, p.x - start.x, p.y - start.y, mmi);
      } else {
        OffsetRect(&r, p.x - start.x, p.y - start.y);
      }
      RECT now;
      GetWindowRect(h, &now);
      if (!EqualRect(&r, &now)) place(r);
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE) {
      // Escape puts the window back where it was.
      RECT now;
      GetWindowRect(h, &now);
      if (!EqualRect(&original, &now)) place(original);
      break;
    }
    DispatchWhileTracking(m);
  }
  if (!IsWindow(h)) return;
  if (GetCapture() == h) ReleaseCapture();
  SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace tabrix
