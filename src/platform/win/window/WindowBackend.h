#pragma once
// TWindowBackend: every service the program asks of the desktop it runs on.
// This header is the whole contract: a back end for another desktop (a
// Wayland-only one, another toolkit's) implements the members below and
// nothing else; each member's default is what a desktop without that
// service does, so a back end overrides only what its desktop has.
//
// The window system (platform/win/window/*.cpp) keeps every window, message
// queue, focus, capture, update region, caret and scroll bar itself; a back
// end only shows top-level windows, tells the time, waits for events and
// carries the desktop's services. Two back ends exist: the headless one
// (HeadlessBackend.h; every unit test) and the GTK 3 one (its own library,
// platform/gtk/).
//
// Services, and what a back end does for each:
//   windows     show, move, hide and destroy top-level windows and their
//               surfaces (TopLevel*, Present, PresentMoved, Activated,
//               CaptureChanged)
//   time        TickCount, Wait and Wake
//   input       pointer, buttons, wheel, keys and text, handed to the input
//               functions of WinUser.h while the window system waits
//   clipboard   the desktop's clipboard text (default: none; the window
//               system keeps its own copy)
//   cursor      the pointer's shape and position, and the beep (default:
//               nothing happens)
//   caret       where the caret is, for the input method's windows (default:
//               nobody is told)
//   dialogs     the file chooser and the printer-setup dialog (default: the
//               dialog is cancelled)
//
// Contract:
//   - One back end is installed per process, before the first window is made,
//     by the program's start-up scope (TInstall in platform/vcl/controls/
//     StartUp.h); without one, the headless back end is used.
//   - Top-level windows (no WS_CHILD: overlapped windows, popups, menus) are
//     announced with TopLevelCreated after WM_CREATE, TopLevelChanged after
//     every move, resize, show or hide, and TopLevelDestroyed before their
//     handle becomes invalid. Child windows are never announced: they live
//     inside their top-level's surface.
//   - Surface: every top-level window has a 32-bit top-down bitmap of its
//     window size (WindowSurface in WinUser.h), composed from its windows'
//     paintings; only the parts that changed are composed again. Present is
//     called after painting changed `dirty` (window coordinates of the
//     top-level; only that part changed since the last Present), once for
//     each rectangle of what changed; the back end copies what it needs then,
//     or reads WindowSurface later, from the main thread (which composes
//     what changed since, so that it shows the latest pixels).
//   - Decoration: the window system draws the whole window, frame, caption
//     with its boxes and menu bar included, in the classic look, and runs
//     the caption's close box, moving by the caption and sizing by the frame
//     itself (the same pixels and messages headless and on a desktop). A
//     desktop back end therefore shows its windows without the desktop's own
//     decoration, at the window rectangle's screen position and size.
//   - Geometry: TopLevelChanged carries the program's moves and resizes to
//     the desktop. A move or resize the desktop makes on its own (a window
//     manager's keys, a desktop tool) comes back through SetWindowPos with
//     SWP_NOZORDER | SWP_NOACTIVATE (WM_WINDOWPOSCHANGING/CHANGED, WM_MOVE,
//     WM_SIZE); the back end remembers what it last asked of the desktop so
//     that neither direction echoes the other.
//   - The screen: Screen() answers the monitor the windows show on, its
//     size, pixels per inch and work area (the screen less its panels), in
//     device pixels; GetSystemMetrics, SPI_GETWORKAREA and the screen DC's
//     caps report it. The default is the window system's virtual screen.
//   - Placement: a top-level made at CW_USEDEFAULT is placed by the desktop
//     (WindowPlacedByDesktop in WinUser.h) until the program moves it: a
//     desktop back end shows it without asking for a position, and the
//     desktop's choice comes back as a move of its own (above).
//   - The desktop asking to close a window (a window manager's close button,
//     a task bar) posts WM_CLOSE to it, as the caption's close box does.
//   - Input never comes from the back end on its own initiative in the middle
//     of a call: it arrives while the window system waits (Wait) or takes
//     input already waiting (TakeWaitingInput), through the input functions
//     of WinUser.h (InputMouseMove, InputMouseButton, InputKey, InputText,
//     ...), with screen coordinates.
//   - Input before painting: the window system paints (WM_PAINT) and runs
//     timers only once no input waits, the desktop's included, as keys
//     typed ahead are all handled before the window shows their result.
//     When its own queue is empty it calls TakeWaitingInput before it
//     paints, again and again while that answers true: each call hands over
//     at most one desktop event that has already arrived (so that each is
//     routed, to the focus or under the pointer, once the ones before it
//     were handled, as if the program had waited for it) and never blocks;
//     false when none waits.
//   - A key's characters: InputKey carries, with the key going down, every
//     character that key types (what the desktop's input method made of it,
//     else Control with a letter its control character, and Enter,
//     Backspace, Escape and Tab theirs); the window system types them only
//     when the key is translated (TranslateMessage makes WM_CHAR or, with
//     Alt, WM_SYSCHAR), so a key taken as a shortcut types nothing. A key
//     the input method takes for itself goes as VK_PROCESSKEY, carrying
//     what it typed, if anything. Text an input method commits with no key
//     of its own (a composed word, a
//     character picked from a list) goes to InputText and becomes WM_CHAR.
//   - Wait(timeoutMs) blocks until input arrived or the timeout passed (the
//     window system computes the timeout from its timers; -1 waits for input
//     only). It answers false when no input can ever come (a headless back end
//     with nothing scripted): GetMessage then answers -1 and modal loops end.
//     Wake() may be called from any thread after PostMessage/PostThreadMessage
//     to end a Wait early.
//   - TickCount() is the time of the window system in milliseconds (messages'
//     time, timers, double clicks, caret blinking). The headless back end's
//     time only moves when a test or Wait moves it.
//   - The caret: CaretMoved tells the top-level that holds the caret and the
//     caret's rectangle in that top-level's window coordinates whenever either
//     changes (a caret made, moved or resized, or its window moved), so that
//     an input method shows its pre-edit text and candidates at the caret;
//     (0, empty) when no caret is left. Hiding and blinking change nothing.
//   - Dialogs run modally and answer true when the user confirmed; while one
//     is open the window system's messages go on being handled, as in a
//     modal form, and the active window is disabled. A dialog belongs to
//     the active window, which opened it: it shows over that window, and
//     when it closes the keyboard is that window's again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/PrinterMedia.h"
#include "platform/win/gdi/ScreenMetrics.h"
#include "platform/win/window/WindowTypes.h"

namespace tabrix {

class TGdiBitmap;

// What a file chooser is asked, and what it answers in the same record.
struct TFileDialogRequest {
  std::u16string Title;  // empty: the desktop's own ("Открыть", "Сохранить как")
  // "Name|pattern;pattern|Name|pattern", as the dialog's Filter.
  std::u16string Filter;
  int FilterIndex = 1;  // 1-based, as the dialog's
  std::u16string DefaultExt;
  std::u16string InitialDir;
  std::u16string FileName;
  // An open dialog: the user picks an existing file (no overwrite question).
  bool Open = false;
  // The chooser calls it when the user picks another filter (1-based); the
  // caller may then change FileName, which the chooser shows.
  std::function<void(int filterIndex)> TypeChanged;
};

// What the printer-setup dialog is asked (the process's printers and the
// current choice), and what it answers in the same record. Lengths are
// hundredths of a millimetre, for the portrait sheet.
struct TPrintSetupRequest {
  // The destinations' names; the dialog may offer others (its own "print to
  // file", a queue added since): a printer chosen outside this list is
  // nothing the caller can select.
  std::vector<std::u16string> Printers;
  std::u16string Printer;  // the chosen one (empty: none yet)
  TPrinterMedia Paper;     // sizes of 0: the printer's own
  bool Landscape = false;
  int Copies = 1;
};

class TWindowBackend {
 public:
  virtual ~TWindowBackend();

  // ---- The screen: the monitor the windows show on, in device pixels, its
  // pixels per inch and work area (ScreenMetrics.h); default: the virtual
  // screen. Installing the back end publishes it to ScreenMetrics(); the
  // work area is asked afresh.
  virtual TScreenMetrics Screen() { return {}; }

  // ---- Time and waiting
  virtual DWORD TickCount() = 0;
  virtual bool Wait(int timeoutMs) = 0;
  virtual void Wake() {}
  // Hands over one desktop event that is already waiting, without waiting
  // (see the contract above); false when none waits.
  virtual bool TakeWaitingInput() { return false; }

  // ---- Top-level windows (see the contract above)
  virtual void TopLevelCreated(HWND window) {}
  virtual void TopLevelChanged(HWND window) {}
  virtual void TopLevelDestroyed(HWND window) {}
  virtual void Present(HWND window, const TGdiBitmap& surface, const RECT& dirty) {}
  // The surface's pixels `moved` (window coordinates of the top-level) are
  // the ones presented at (-dx, -dy) of there: a scroll moved them, and
  // everything changed before the move was presented first. A back end may
  // move what it shows likewise instead of showing them again; by default
  // they are presented as changed.
  virtual void PresentMoved(HWND window, const TGdiBitmap& surface, const RECT& moved, int dx, int dy) {
    Present(window, surface, moved);
  }
  // The window system activated `window` (0: none of ours is active).
  virtual void Activated(HWND window) {}
  // Mouse capture began (window) or ended (0): a desktop back end grabs the
  // pointer so that drags outside the window still arrive.
  virtual void CaptureChanged(HWND window) {}

  // ---- Cursor and beep
  // The cursor shape to show now (one of the IDC_* ids).
  virtual void SetCursorShape(unsigned cursorId) {}
  // Moves the pointer (SetCursorPos).
  virtual void SetPointerPos(int x, int y) {}
  virtual void Beep(UINT type) {}

  // ---- Clipboard
  // The desktop clipboard's text. GetClipboardText answers false when the
  // desktop has none (the window system then uses its own copy).
  virtual void SetClipboardText(const std::u16string& text) {}
  virtual bool GetClipboardText(std::u16string& text) { return false; }

  // ---- Caret, for the input method (see the contract above)
  virtual void CaretMoved(HWND topLevel, const RECT& caret) {}

  // ---- Dialogs (see the contract above)
  // The file chooser: true when confirmed (FileName and FilterIndex then
  // hold the choice).
  virtual bool FileDialog(TFileDialogRequest& request) { return false; }
  // The printer-setup dialog: true when confirmed (the request then holds
  // the choice).
  virtual bool PrintSetupDialog(TPrintSetupRequest& request) { return false; }
};

// Puts `backend` in place (owned from then on; null: a headless one) and
// answers the one it replaces. Only while no window exists; the start-up
// scope (TInstall) does this for a program.
std::unique_ptr<TWindowBackend> SetWindowBackend(std::unique_ptr<TWindowBackend> backend);
TWindowBackend& WindowBackend();

}  // namespace tabrix
