#pragma once
// The printer-setup dialog on the desktop: the toolkit's print dialog
// (GtkPrintUnixDialog), modal and transient for `parent` (the GTK window of
// the active window, which opened it; null: none), in which the user
// chooses the printer, its paper and orientation and the copies.
//
// It shows the request's printer, paper, orientation and copies first; a
// confirmed dialog answers the chosen printer by its destination name (the
// toolkit's own "Print to File" is none of the request's), its paper,
// orientation and copies. While the dialog is open the window system's
// messages go on being handled, as in a modal form, and the active window is
// disabled. The GTK back end's TWindowBackend::PrintSetupDialog.

#include "platform/win/window/WindowBackend.h"

typedef struct _GtkWindow GtkWindow;

namespace tabrix {

bool RunGtkPrintSetup(TPrintSetupRequest& request, GtkWindow* parent);

}  // namespace tabrix
