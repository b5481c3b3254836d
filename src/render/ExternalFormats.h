#pragma once
// What the report's document dialogs know of file formats: the filter
// lists (a Zvk document, a one-document package, then every format of the
// file-format registry, document/FileFormats.h, that has a library), the
// extension a chosen filter gives a file name, and saving through a
// registered conversion library.
//
// A library is loaded only from the place ResolveLibraryPath names (an
// absolute path, else the program's folder), called once and unloaded
// again. Its save procedure is a C function
//   void SaveProc(IUnknown* cell, const char16_t* fileName)
// taking the document's root cell as the automation interface of cells and
// the file name as a NUL-terminated UTF-16 string; its result, if any, is
// not read.

#include <functional>

#include "document/FileFormats.h"
#include "platform/base/SysTypes.h"
#include "platform/win/com/ComObj.h"

namespace tabrix {

class TCell;
class TSaveDialog;

// The two built-in filters, indexes 1 and 2 of both lists.
inline constexpr char16_t kDocumentFilter[] = u"Файл документа (*.zvk)|*.zvk|Пакетный файл (*.wpk)|*.wpk";

struct TFormatFilters {
  UnicodeString Open;
  UnicodeString Save;
};
// Both lists, in the registry's order; sets each entry's OpenIndex and
// SaveIndex (3, 4, ... in its list; -1 when it cannot open or save).
TFormatFilters BuildFormatFilters();

// The pattern of filter `index` (1-based) of `filter` without its leading
// "*" (".zvk"); empty when there is no such filter.
UnicodeString FilterExtension(const UnicodeString& filter, int index);
// Gives the dialog's file name the extension of its chosen filter.
void UpdateSaveExtension(TSaveDialog* dialog);
// The registry entry at a dialog's filter index; null when none.
TFileFormatInfo* FindFileFormat(int filterIndex, bool forSave);

// Saves `cell`'s document into `fileName` through the library of the
// format whose SaveIndex is `filterIndex`; nothing when there is none.
// Raises "Библиотека \"%s\" не найдена" when the library cannot be loaded
// and "Процедура \"%s\" не найдена" when it lacks the procedure.
void SaveWithFormat(IUnknown* cell, const UnicodeString& fileName, int filterIndex);

// The automation interface of a cell, as the automation side answers it
// (installed by it); null when it is not installed.
using TCellInterfaceOf = std::function<TInterfacePtr<IUnknown>(TCell* cell)>;
TCellInterfaceOf SetCellInterfaceOf(TCellInterfaceOf of);
TInterfacePtr<IUnknown> CellInterfaceOf(TCell* cell);

}  // namespace tabrix
