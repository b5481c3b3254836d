#pragma once
// The toolkit's file chooser as the desktop's file dialog of the GTK back
// end (TWindowBackend::FileDialog).

#include "platform/win/window/WindowBackend.h"

namespace tabrix {

bool RunGtkFileDialog(TFileDialogRequest& request);

}  // namespace tabrix
