#pragma once
// Start-up and exit of the control layer, as a program that links it runs
// them (the converter does, after the text layer and before the file-format
// registry): the image menus' resources, the editors' shared resources with
// the spell checker (its dictionaries load on the first checked word), and
// the report's preview and print-setup forms made the ones the report
// shows. Nothing here opens a window, loads a library or needs a display.
// Exit frees everything in the reverse order; the spell checker writes its
// user word list back then.

namespace tabrix {

void InitializeControlModule();
void FinalizeControlModule();

}  // namespace tabrix
