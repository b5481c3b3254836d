#pragma once
// The GTK 3 window back end: every top-level window of the window system
// becomes a GTK window (owned popups and menus GTK popup windows) without
// decorations, since our frames and captions are painted by the window
// system itself; its surface is shown in a drawing area. GDK events become
// the window system's input: pointer and buttons at screen coordinates, keys
// as virtual keys of their place (GtkKeys.h) carrying the text the input
// method typed for them (TranslateMessage makes it WM_CHAR, so a menu
// shortcut types nothing), and text an input method commits later as
// WM_CHAR of its own, so that Cyrillic layouts and input methods work; the
// caret's rectangle goes to the input method context, which shows its
// windows there. The desktop's clipboard, cursors and beep are the
// desktop's; waiting and timers run the GLib main loop. It works wherever
// GTK 3 runs (X11, Wayland); tests use X11 under Xvfb.
//
// A scaled monitor (GDK_SCALE, the desktop's scale) is shown at its device
// resolution: the window system's coordinates are device pixels, the screen
// reports 96 pixels per inch for each step of the scale (ScreenMetrics.h),
// and every surface pixel lands on one device pixel.
//
// This back end lives in a library of its own (tabrix_platform_gtk): only
// hosts that show windows link it, never the converter. Its input and the
// input method are GtkInput.h's; on X a changed or scrolled part of a
// surface goes to the window's pixels on the server through
// GtkServerPixels.h, elsewhere through GTK's drawing.

#include <memory>

#include "platform/win/window/WindowBackend.h"

typedef struct _GtkIMContext GtkIMContext;

namespace tabrix {

// A GTK back end on the default display, or null when GTK cannot open it;
// the program's start-up scope installs it (TInstall, platform/vcl/
// controls/StartUp.h) and its end closes it, flushing what is left for the
// display first, so that the display's server may stop before the process
// ends. It serves every service of the contract: the toolkit's file chooser
// and print dialog are its dialogs (GtkFileDialog.h, GtkPrintDialog.h).
// `inputMethod` (owned from then on) is the input method context keys and
// the caret go to; null takes the desktop's own (GtkIMMulticontext).
std::unique_ptr<TWindowBackend> CreateGtkBackend(GtkIMContext* inputMethod = nullptr);

}  // namespace tabrix
