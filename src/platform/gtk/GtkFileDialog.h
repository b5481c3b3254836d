#pragma once
// The toolkit's file chooser as the save dialog of the class library
// (TSaveDialog): installed with the GTK back end, removed when it closes.

namespace tabrix {

void InstallGtkFileDialog();
void RemoveGtkFileDialog();

}  // namespace tabrix
