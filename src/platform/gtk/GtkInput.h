#pragma once
// The input of the GTK back end (GtkBackend.h): GDK's pointer, button,
// wheel and key events on a top-level's GTK window, and the text of the
// input method, become the window system's input (the Input* functions of
// WinUser.h), with screen coordinates in device pixels and times on the
// window system's clock. A key goes as the virtual key of its place
// (GtkKeys.h) carrying the characters the input method typed for it, so
// that TranslateMessage makes them WM_CHAR and a menu shortcut types
// nothing; a key the input method takes for itself (any it filters that
// types other than just the key's own character) goes as VK_PROCESSKEY with
// the text, if any, so the key's own meaning never reaches the window; text
// an input method commits later, with no key of its own, goes as WM_CHAR of
// its own. The caret's rectangle goes to the input
// method context, which shows its windows there.
//
// Contract with the back end:
//   - One object for the back end's life; it outlives every window it
//     listens to (their signals carry its address).
//   - Listen once for each top-level, when its GTK window and drawing area
//     are made; Focused when the desktop's focus goes to a top-level
//     (its area then takes the input method's text); Forget before a
//     top-level's area is destroyed; CaretMoved as the window system tells
//     the back end (TWindowBackend::CaretMoved).
//   - Events arrive only while the back end runs GLib's main loop (Wait,
//     TakeWaitingInput), on the main thread.

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"
#include "platform/win/window/WindowTypes.h"

typedef struct _GtkIMContext GtkIMContext;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;

namespace tabrix {

class TGtkInput {
 public:
  // `inputMethod` (owned from then on) is the input method context keys
  // and the caret go to; null takes the desktop's own (GtkIMMulticontext).
  // `scale` is GTK's scale: device pixels per logical pixel.
  TGtkInput(GtkIMContext* inputMethod, int scale);
  ~TGtkInput();
  TGtkInput(const TGtkInput&) = delete;
  TGtkInput& operator=(const TGtkInput&) = delete;

  // Takes the pointer, buttons, wheel and grabs over `area` (its events
  // include crossings) and the keys and the keyboard's comings and goings
  // of `window`, the top-level's GTK window that `area` fills.
  void Listen(GtkWidget* window, GtkWidget* area);
  // The desktop's focus went to `topLevel`, shown in `area`: the input
  // method types into it.
  void Focused(HWND topLevel, GtkWidget* area);
  // `area` is about to be destroyed: the input method lets go of it.
  void Forget(GtkWidget* area);
  // The caret as the window system tells it (TWindowBackend::CaretMoved).
  void CaretMoved(HWND topLevel, const RECT& caret);

 private:
  struct TEvents;  // the handlers of GDK's signals
  int Device(double logical) const;
  DWORD EventTime(std::uint32_t time);
  void TellInputMethodCaret();

  int FScale = 1;
  // Added to a desktop event's time to give the window system's (EventTime).
  DWORD FEventClockShift = 0;
  bool FEventClockKnown = false;
  GtkIMContext* FIm = nullptr;
  // While a key event is filtered: what the input method typed for it.
  bool FFilteringKey = false;
  std::u16string FKeyText;
  GdkWindow* FImWindow = nullptr;
  std::uint32_t FImTop = 0;  // the top-level of FImWindow
  // The caret as the window system last told it (CaretMoved).
  std::uint32_t FCaretTop = 0;
  RECT FCaret{};
};

}  // namespace tabrix
