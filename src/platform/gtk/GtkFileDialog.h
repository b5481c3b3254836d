#pragma once
// The toolkit's file chooser as the desktop's file dialog of the GTK back
// end (TWindowBackend::FileDialog), modal and transient for `parent` (the
// GTK window of the window that opened it; null: none).

#include "platform/win/window/WindowBackend.h"

typedef struct _GtkWindow GtkWindow;

namespace tabrix {

bool RunGtkFileDialog(TFileDialogRequest& request, GtkWindow* parent);

}  // namespace tabrix
