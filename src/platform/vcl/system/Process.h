#pragma once
// The running program: its file, its command line and the system folders it
// consults.

#include "platform/base/SysTypes.h"

namespace tabrix {

// The full path of the running executable (from /proc/self/exe); "" when the
// system does not tell.
UnicodeString GetModuleFileName();

// Records the command line main() received, so that ParamStr answers exactly
// those words. Without it they are read from /proc/self/cmdline.
void SetCommandLine(int argc, const char* const* argv);
// The number of arguments after the program's name.
int ParamCount();
// Argument `index` (0: the program's full path); "" outside 0..ParamCount().
UnicodeString ParamStr(int index);

// The folder where settings files named without a folder are looked up
// (what a Windows machine calls its Windows folder): $TABRIX_WINDIR, else
// /etc/tabrix; with a trailing delimiter.
UnicodeString WindowsFolder();

}  // namespace tabrix
