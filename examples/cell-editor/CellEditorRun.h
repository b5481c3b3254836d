#pragma once
// The cell editor's run from start-up to exit, apart from the desktop it
// shows on: the program's main passes the GTK back end with the CUPS
// printers, a test passes a desktop of its own.

#include "platform/vcl/controls/StartUp.h"

namespace tabrix {

// Installs `parts` (StartUp.h) and starts the text layer, the control
// module and the registry of external file formats (FileFormats.h); shows
// the editor's form with `fileName` open (none: nullptr;
// native bytes) and runs until the form closes; ends everything it started
// in the reverse order, also when the run fails (the spell checker writes
// the user's word list back). Answers the program's exit code: 0, or 1 when
// the run failed, opening the file included; the failure is told on the
// standard error. A file that merely cannot be read is no failure of the
// run: the form tells it in a message box and shows an empty document.
int RunCellEditor(TProcessParts parts, const char* fileName);

}  // namespace tabrix
