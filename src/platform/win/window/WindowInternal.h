#pragma once
// The window system's own state: window objects, classes, queues, focus,
// capture, timers, caret, clipboard. Private to platform/win/window.
//
// Ownership: the handle table owns every window (a shared_ptr); the tree
// links (parent, children, owner) are handles, looked up when used, so that
// a window destroyed inside a message never leaves a dangling pointer.
// Everything here is used from the thread that made the windows, except the
// posted-message queues (guarded by TWindowSystem::QueueMutex).

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/GdiRegion.h"
#include "platform/win/window/ScrollBarParts.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

struct TWindowClass {
  std::u16string Name;
  UINT Style = 0;
  WNDPROC Proc;
  HCURSOR Cursor;
  HBRUSH Background;
};

class TWindow final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return 0; }  // not a GDI object
  HWND Handle() const { return HWND::FromId(HandleId()); }

  std::shared_ptr<TWindowClass> Class;
  WNDPROC Proc;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND Parent;                 // child windows only
  HWND Owner;                  // top-level windows only
  std::vector<HWND> Children;  // z-order, topmost first
  // Window rectangle: the parent's client coordinates for a child, the screen
  // for a top-level. Client area: window coordinates.
  RECT Rect;
  RECT Client;
  std::u16string Text;
  LONG_PTR UserData = 0;
  LONG_PTR Id = 0;  // GWL_ID: the menu argument of a child
  HMENU Menu;
  DWORD ThreadId = 0;
  bool Destroying = false;
  bool Created = false;

  // Painting: the update region (client coordinates), whether it still
  // needs WM_ERASEBKGND, whether the frame needs WM_NCPAINT.
  TRegion Update;
  bool EraseNeeded = false;
  bool FrameNeeded = false;
  bool InternalPaint = false;
  bool RedrawOff = false;  // WM_SETREDRAW FALSE

  // Backing bitmaps (32-bit top-down): the whole window, of which only the
  // frame (the part outside the client area) is ever shown, and the client
  // area. Each is made when something first draws into it: until then the
  // window shows black there, as a fresh bitmap would, and a window that is
  // never shown, or has no frame, costs nothing.
  HBITMAP FrameBitmap;
  HBITMAP ClientBitmap;
  // Top-level windows: the composed surface (made when first composed, again
  // at each new size) and the part changed since the last Present.
  HBITMAP Surface;
  bool SurfaceStale = true;
  // Surface coordinates: what must be composed again, and what was composed
  // and not yet presented.
  TRegion SurfaceDirty;
  TRegion PresentDirty;
  // The caption box held down by the mouse (HTCLOSE, ...; 0: none).
  LRESULT PressedCaptionBox = 0;
  // Top-level windows: the rectangle to go back to from the maximised or
  // minimised state (WS_MAXIMIZE, WS_MINIMIZE), and whether a minimised
  // window was maximised before.
  RECT NormalRect{};
  bool RestoreMaximized = false;
  // Top-level windows made at CW_USEDEFAULT, until they are moved.
  bool PlacedByDesktop = false;

  TScrollBarState Bars[2];  // SB_HORZ, SB_VERT
  // The bar under a mouse press that the non-client loop is tracking.
  int PressedBar = -1;
  int PressedPart = -1;

  bool IsChild() const { return (Style & WS_CHILD) != 0; }
  bool IsVisibleSelf() const { return (Style & WS_VISIBLE) != 0; }
};

struct TTimer {
  HWND Window;
  UINT_PTR Id = 0;
  UINT Elapse = 0;
  DWORD Due = 0;
  TIMERPROC Proc = nullptr;
  DWORD ThreadId = 0;
};

struct TThreadQueue {
  std::deque<MSG> Posted;
  std::deque<MSG> Input;
  bool QuitPosted = false;
  int QuitCode = 0;
};

struct TCaret {
  HWND Window;
  int Width = 0;
  int Height = 0;
  POINT Pos;
  int HideCount = 1;  // created hidden
  DWORD Since = 0;    // time of the last change (the blink restarts)
};

// MSG::lPrivate of Alt's release when nothing came between its press and
// release (TWindowSystem::AltAlone). Key-downs carry their characters' ids
// there; a release carries none, so the mark cannot be taken for one.
constexpr DWORD kAltReleasedAlone = 0xFFFFFFFFu;

struct TWindowSystem {
  std::map<std::u16string, std::shared_ptr<TWindowClass>> Classes;  // upper-cased names
  std::vector<HWND> TopLevels;                                      // z-order, topmost first

  std::mutex QueueMutex;
  std::map<DWORD, TThreadQueue> Queues;

  HWND Focus;
  HWND Active;
  HWND Capture;

  BYTE AsyncKeys[256] = {};
  BYTE SyncKeys[256] = {};
  // Characters of queued key-downs, by the id in MSG::lPrivate. Taking a
  // key-down from its queue moves its characters into TakenKeyChars, where
  // TranslateMessage finds them; a key-down taken and never translated (by a
  // modal loop, say) gives way to the next one, so nothing piles up.
  std::map<DWORD, std::u16string> KeyChars;
  DWORD NextKeyCharsId = 1;
  DWORD TakenKeyCharsId = 0;
  std::u16string TakenKeyChars;

  // Alt went down and nothing else came since: no other key (one without a
  // virtual key too, such as the desktop's layout switch), button or wheel
  // turn (one the window manager kept too), and no change of focus. Kept as the input comes in, since a key a
  // window handles itself (Alt+Down in a list) never reaches the default
  // window procedure. Alt's release is queued marked with it
  // (kAltReleasedAlone), and taking that release from the queue sets
  // TakenAltReleaseAlone, which the default window procedure reads: the
  // release selects the menu bar.
  bool AltAlone = false;
  bool TakenAltReleaseAlone = false;

  POINT CursorPos;
  HCURSOR Cursor;
  HWND HoverWindow;  // the window the last mouse move went to

  // Double clicks: the last button press.
  HWND LastClickWindow;
  UINT LastClickMessage = 0;
  DWORD LastClickTime = 0;
  POINT LastClickPos;
  bool LastWasDouble = false;

  std::vector<TTimer> Timers;
  UINT_PTR NextTimerId = 0x7FFF0000;

  TCaret Caret;
  // The caret as the back end was last told of it (CaretMoved).
  HWND CaretToldTop;
  RECT CaretTold{};

  // Clipboard: bytes per format; `Open` while a window holds it.
  std::map<UINT, std::string> Clipboard;
  std::map<std::u16string, UINT> ClipboardFormats;
  UINT NextClipboardFormat = 0xC000;
  bool ClipboardOpen = false;
  bool ClipboardChanged = false;

  MSG LastMessage;
  int SendDepth = 0;
  std::map<unsigned, HCURSOR> Cursors;
};

TWindowSystem& Ws();
// The window of a handle, or null when it is not a live window.
TWindow* FindWindowObject(HWND window);
// The root (top-level) of a window.
TWindow* TopLevelOf(TWindow* w);
// The window's origin and client origin on the screen.
POINT WindowScreenOrigin(const TWindow* w);
POINT ClientScreenOrigin(const TWindow* w);
// Whether the window and its ancestors are visible.
bool IsShown(const TWindow* w);
// Puts a top-level window in front of the others of its band (topmost or not).
void RaiseTopLevel(TWindow* w);
// Queues a message for the thread of `window` (input: the input queue).
void QueueMessage(DWORD threadId, const MSG& msg, bool input);
// Marks the part of `w`'s top-level that `w` covers as needing composition;
// with `area`, only that part of `w` (window coordinates).
void MarkSurfaceStale(TWindow* w);
void MarkSurfaceStale(TWindow* w, const TRegion& area);
// The same for the frame alone (the window less its client area): what a
// WM_NCPAINT changes.
void MarkFrameStale(TWindow* w);
// The same for a place `rect` in the client area of `parent` (a child's
// rectangle, before or after a move).
void MarkChildPlaceStale(TWindow* parent, const RECT& rect);
// Recomputes the client rectangle (WM_NCCALCSIZE) and reallocates the
// backing bitmaps; true when the client size changed.
bool RecalcClient(TWindow* w);
// Frees a window's painting resources (at destruction).
void ReleasePaintResources(TWindow* w);
// Composes a top-level's surface when stale and presents it.
void ComposeSurface(TWindow* top, bool present);
// The non-client helpers of DefWindowProc.
LRESULT DefNcCalcSize(TWindow* w, RECT* rect);
LRESULT DefNcHitTest(TWindow* w, POINT screen);
void DefNcPaint(TWindow* w);
void DefNcLButtonDown(TWindow* w, WPARAM hit, POINT screen);
// A caption box (HTCLOSE, HTMINBUTTON, HTMAXBUTTON) pressed: shown pressed
// while the mouse is on it; released on it, WM_SYSCOMMAND with its command.
void TrackCaptionBox(TWindow* w, LRESULT hit);
// WM_SYSCOMMAND SC_MOVE or SC_SIZE (with its WMSZ_* edge): the modal loop
// with the capture, from WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE.
void SizeMoveLoop(TWindow* w, WPARAM command);
// The rectangles of a window's scroll bars in window coordinates (empty
// when the bar is hidden).
RECT ScrollBarRect(const TWindow* w, int bar);
// Runs due timers' WM_TIMER through `msg`; true when one was found.
bool TakeTimerMessage(DWORD threadId, HWND filter, MSG* msg, bool remove);
// Milliseconds until the next timer of the thread (-1: none).
int NextTimerTimeout(DWORD threadId);
void KillTimersOf(HWND window);
// One step of a modal loop of the window system (scroll-bar tracking, popup
// menus): the next message, waiting for it as long as input may come. False
// when the loop must end: no input can come any more, or WM_QUIT, which is
// posted again for the loop outside.
bool NextModalMessage(MSG& msg);
// A tracking loop's messages other than those it handles: the mouse and the
// keys belong to the loop and go nowhere else; the rest (timers, paints,
// posted messages) is dispatched as usual.
void DispatchWhileTracking(const MSG& msg);
// Caret helpers for composition: where the caret lies on its top-level's
// surface (empty when hidden or elsewhere), and the caret drawn there in
// its blink phase.
RECT CaretRectOnSurface(TWindow* top);
// Tells the back end where the caret is now, when that changed.
void TellCaret();
void DrawCaretOnSurface(TWindow* top, TGdiBitmap& surface);
// Menu bars: the bar's rectangle in window coordinates (empty without a
// menu), its items drawn, a press on it.
RECT MenuBarRect(const TWindow* w);
void DrawMenuBarItems(HDC dc, TWindow* w, const RECT& bar);
void TrackMenuBar(TWindow* w, POINT screen, const RECT& bar);
// WM_SYSCOMMAND SC_KEYMENU on a top-level: `c` 0 selects the menu bar
// (Alt alone, F10), a character opens the bar item of that mnemonic.
void KeyMenu(TWindow* w, char16_t c);
// The focus moves away from a window that is hidden or destroyed.
void FocusLeaving(TWindow* w);

}  // namespace tabrix
