#pragma once
// The registry of external file formats: documents can be opened and saved
// through conversion libraries that an installation lists in "Registry.inf"
// beside the program, section "CellFormats", one key per format:
//
//   FormatName=Extension,LibName,OpenProcName,SaveProcName
//
// split by the comma-text rules (items separated by commas or blanks; an
// item holding either, such as a library path with blanks, is enclosed in
// double quotes); an entry with fewer than four items is skipped, items after
// the fourth are ignored. When the file gives no format, the machine-wide
// list is read instead: on Windows a registry key, here the same section
// "CellFormats" of the system settings file "Tabrix.ini" in the Windows
// folder (WindowsFolder(): $TABRIX_WINDIR, else /etc/tabrix), with the same
// entries.
//
// The list is built once at start-up by the program that shows the report's
// dialogs (the cell editor; the converter shows none and never builds it)
// and freed at exit; it is read-only in between, apart from the dialog
// indexes, and lives on the main thread. The document model only builds it:
// the report's dialogs read it and load the libraries.

#include <cstdint>
#include <vector>

#include "platform/base/SysTypes.h"

namespace tabrix {

struct TFileFormatInfo {
  UnicodeString LibName;
  UnicodeString OpenProcName;
  UnicodeString SaveProcName;
  UnicodeString FormatName;
  UnicodeString Extension;
  // Positions in the open and save dialogs' filter lists; -1 until a dialog
  // sets them.
  std::int32_t OpenIndex = -1;
  std::int32_t SaveIndex = -1;
};

// The process-wide list in the order the entries were read; empty before
// LoadFileFormats and after FreeFileFormats.
std::vector<TFileFormatInfo>& FileFormatList();

// Module start-up: replaces the list with the formats of "Registry.inf" in
// `folder` (with its trailing delimiter; the program's folder by default),
// or, when that gives none, of "Tabrix.ini" in the Windows folder. Missing
// files or sections, or only short entries, give an empty list; nothing is
// reported. An empty `folder` (the program's folder unknown) gives an empty
// list without looking anywhere.
void LoadFileFormats();
void LoadFileFormats(const UnicodeString& folder);
// Module exit.
void FreeFileFormats();

// The registry of the program's folder (LoadFileFormats()) for the life of
// one scope object; freed at its end, also when an exception leaves the
// scope.
class TFileFormatRegistry {
 public:
  TFileFormatRegistry() { LoadFileFormats(); }
  ~TFileFormatRegistry() { FreeFileFormats(); }
  TFileFormatRegistry(const TFileFormatRegistry&) = delete;
  TFileFormatRegistry& operator=(const TFileFormatRegistry&) = delete;
};

// The file a registered library is loaded from. Only two places count: the
// name itself when it is an absolute path of an existing file, else the
// file of that name (without its folders) in `folder` (the program's folder
// by default). A bare or relative name is never looked up in the current
// directory or on a search path, so that neither the place a program is
// started from nor the environment can choose the code it loads. Empty for
// an empty name.
UnicodeString ResolveLibraryPath(const UnicodeString& libName);
UnicodeString ResolveLibraryPath(const UnicodeString& libName, const UnicodeString& folder);

}  // namespace tabrix
