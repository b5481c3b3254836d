#pragma once
// TWindowBackend: what the window system asks of the desktop it runs on.
//
// The window system (platform/win/window/*.cpp) keeps every window, message
// queue, focus, capture, update region and scroll bar itself; a back end only
// shows top-level windows, tells the time, waits for events and carries the
// desktop's services. Two back ends exist: the headless one (HeadlessBackend.h;
// every unit test) and the GTK 3 one (its own library, platform/gtk/).
//
// Contract:
//   - One back end is installed per process, before the first window is made
//     (SetWindowBackend); without one, the headless back end is used.
//   - Top-level windows (no WS_CHILD: overlapped windows, popups, menus) are
//     announced with TopLevelCreated after WM_CREATE, TopLevelChanged after
//     every move, resize, show or hide, and TopLevelDestroyed before their
//     handle becomes invalid. Child windows are never announced: they live
//     inside their top-level's surface.
//   - Surface: every top-level window has a 32-bit top-down bitmap of its
//     window size (WindowSurface in WinUser.h), composed from its windows'
//     paintings. Present is called after painting changed `dirty` (window
//     coordinates of the top-level; only that part changed since the last
//     Present); the back end copies what it needs then or later, from the
//     main thread.
//   - Decoration: the window system draws the whole window, frame, caption
//     with its boxes and menu bar included, in the classic look, and runs
//     the caption's close box, moving by the caption and sizing by the frame
//     itself (the same pixels and messages headless and on a desktop). A
//     desktop back end therefore shows its windows without the desktop's own
//     decoration, at the window rectangle's screen position and size.
//   - The screen: DesktopArea answers the desktop's screen (its first
//     monitor) and work area (the screen less its panels), which
//     GetSystemMetrics and SPI_GETWORKAREA report; a back end that answers
//     false leaves the window system's own virtual screen.
//   - Placement: a top-level made at CW_USEDEFAULT is placed by the desktop
//     (WindowPlacedByDesktop in WinUser.h) until the program moves it: a
//     desktop back end shows it without asking for a position, and the
//     desktop's choice comes back as a move of its own (below).
//   - Geometry: TopLevelChanged carries the program's moves and resizes to
//     the desktop. A move or resize the desktop makes on its own (a window
//     manager's keys, a desktop tool) comes back through SetWindowPos with
//     SWP_NOZORDER | SWP_NOACTIVATE (WM_WINDOWPOSCHANGING/CHANGED, WM_MOVE,
//     WM_SIZE); the back end remembers what it last asked of the desktop so
//     that neither direction echoes the other.
//   - The desktop asking to close a window (a window manager's close button,
//     a task bar) posts WM_CLOSE to it, as the caption's close box does.
//   - Input never comes from the back end on its own initiative in the middle
//     of a call: it arrives while the window system waits (Wait), through the
//     input functions of WinUser.h (InputMouseMove, InputMouseButton,
//     InputKey, InputText, ...), with screen coordinates.
//   - Wait(timeoutMs) blocks until input arrived or the timeout passed (the
//     window system computes the timeout from its timers; -1 waits for input
//     only). It answers false when no input can ever come (a headless back end
//     with nothing scripted): GetMessage then answers -1 and modal loops end.
//     Wake() may be called from any thread after PostMessage/PostThreadMessage
//     to end a Wait early.
//   - TickCount() is the time of the window system in milliseconds (messages'
//     time, timers, double clicks, caret blinking). The headless back end's
//     time only moves when a test or Wait moves it.

#include <memory>
#include <string>

#include "platform/win/window/WindowTypes.h"

namespace tabrix {

class TGdiBitmap;

class TWindowBackend {
 public:
  virtual ~TWindowBackend();

  // ---- Time and waiting
  virtual DWORD TickCount() = 0;
  virtual bool Wait(int timeoutMs) = 0;
  virtual void Wake() {}

  // ---- Top-level windows (see the contract above)
  virtual void TopLevelCreated(HWND window) {}
  virtual void TopLevelChanged(HWND window) {}
  virtual void TopLevelDestroyed(HWND window) {}
  virtual void Present(HWND window, const TGdiBitmap& surface, const RECT& dirty) {}
  // The window system activated `window` (0: none of ours is active).
  virtual void Activated(HWND window) {}
  // Mouse capture began (window) or ended (0): a desktop back end grabs the
  // pointer so that drags outside the window still arrive.
  virtual void CaptureChanged(HWND window) {}

  // ---- The desktop
  // The screen and its work area in screen coordinates; false when the
  // desktop cannot tell (the window system's virtual screen then serves).
  virtual bool DesktopArea(RECT& screen, RECT& work) { return false; }

  // ---- Services
  // The cursor shape to show now (one of the IDC_* ids).
  virtual void SetCursorShape(unsigned cursorId) {}
  // Moves the pointer (SetCursorPos).
  virtual void SetPointerPos(int x, int y) {}
  virtual void Beep(UINT type) {}
  // The desktop clipboard's text. GetClipboardText answers false when the
  // desktop has none (the window system then uses its own copy).
  virtual void SetClipboardText(const std::u16string& text) {}
  virtual bool GetClipboardText(std::u16string& text) { return false; }
};

// Installs `backend` (owned from then on); null installs the headless one.
// Only while no window exists.
void SetWindowBackend(std::unique_ptr<TWindowBackend> backend);
TWindowBackend& WindowBackend();

}  // namespace tabrix
