#pragma once
// The printer-setup dialog on the desktop: the toolkit's print dialog
// (GtkPrintUnixDialog), modal over the active window, in which the user
// chooses the printer, its paper and orientation and the copies.
//
// A confirmed dialog selects the chosen printer in Printer() by its
// destination name, sets the chosen paper as the printer's media (so that
// its device metrics follow it), and its orientation and copies. A
// cancelled dialog changes nothing, and so does one confirmed on a printer
// that is none of the process's destinations (the toolkit's own "Print to
// File", or a queue added since the printer read its list: TPrinter::Refresh
// reads it again): there is nothing to select.
//
// While the dialog is open the window system's messages go on being
// handled, as in a modal form, and the active window is disabled. Needs the
// GTK back end as the window back end.

namespace tabrix {

// Installs the dialog as the TPrinterSetupDialog handler. CreateGtkBackend
// does this; a host that installs the GTK back end by other means may call
// it itself.
void UseGtkPrinterSetup();
// Removes the dialog again when it is the installed handler (CloseGtkBackend
// does this before the display may go away).
void DropGtkPrinterSetup();

}  // namespace tabrix
