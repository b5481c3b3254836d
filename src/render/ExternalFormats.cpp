/*
 * Builds the open and save filter strings of the document dialogs from the file-format registry,
 * numbering each format's filters after the two built-in ones, and maps a chosen filter index back
 * to its registry entry. SaveWithFormat loads that entry's library only for the call, finds its
 * save procedure and hands it the cell and the file name. The cell-interface provider lives in one
 * process-wide function that CellInterfaceOf calls, answering null until one is installed.
 */
#include "render/ExternalFormats.h"

#include <dlfcn.h>

#include <utility>

#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

using TSaveProc = void (*)(IUnknown* cell, const char16_t* fileName);

UnicodeString FilterItem(const UnicodeString& name, const UnicodeString& extension) {
  // A name "Text" with extension "txt" gives "|Text (*.txt)|*.txt", the leading bar joining it to
  // the list before it.
  return u"|" + name + u" (*." + extension + u")|*." + extension;
}

TCellInterfaceOf& InterfaceOf() {
  // Never deleted, so it outlives static destruction.
  static auto* of = new TCellInterfaceOf;
  return *of;
}

// A loaded library, unloaded when the scope is left.
class TLibrary {
 public:
  explicit TLibrary(const UnicodeString& path)
      : FHandle(dlopen(FileNameToNative(path).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~TLibrary() {
    if (FHandle) dlclose(FHandle);
  }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  bool Loaded() const { return FHandle != nullptr; }
  void* Symbol(const UnicodeString& name) const { return dlsym(FHandle, Utf16ToUtf8(name).c_str()); }

 private:
  void* FHandle;
};

}  // namespace

TFormatFilters BuildFormatFilters() {
  TFormatFilters filters{kDocumentFilter, kDocumentFilter};
  // Indexes 1 and 2 are the built-in filters.
  int openIndex = 3, saveIndex = 3;
  for (TFileFormatInfo& format : FileFormatList()) {
    // Reset first, so a format without a library keeps -1 and a rebuild leaves no old index.
    format.OpenIndex = format.SaveIndex = -1;
    if (format.LibName.empty()) continue;
    if (!format.OpenProcName.empty()) {
      filters.Open += FilterItem(format.FormatName, format.Extension);
      // The two lists count apart: formats A (open and save) and B (save only) give A open 3 and
      // save 3, and B only save 4.
      format.OpenIndex = openIndex++;
    }
    if (!format.SaveProcName.empty()) {
      filters.Save += FilterItem(format.FormatName, format.Extension);
      format.SaveIndex = saveIndex++;
    }
  }
  return filters;
}

UnicodeString FilterExtension(const UnicodeString& filter, int index) {
  const auto pairs = FileDialogFilters(filter);
  if (index < 1 || index > static_cast<int>(pairs.size())) return {};
  UnicodeString pattern = pairs[static_cast<std::size_t>(index - 1)].second;
  // "*.zvk" gives ".zvk".
  if (!pattern.empty() && pattern.front() == u'*') pattern.erase(0, 1);
  return pattern;
}

void UpdateSaveExtension(TSaveDialog* dialog) {
  if (!dialog) return;
  const UnicodeString extension = FilterExtension(dialog->Filter, dialog->FilterIndex);
  if (extension.empty() || dialog->FileName.empty()) return;
  dialog->FileName = ChangeFileExt(dialog->FileName, extension);
}

TFileFormatInfo* FindFileFormat(int filterIndex, bool forSave) {
  for (TFileFormatInfo& format : FileFormatList())
    if ((forSave ? format.SaveIndex : format.OpenIndex) == filterIndex) return &format;
  return nullptr;
}

void SaveWithFormat(IUnknown* cell, const UnicodeString& fileName, int filterIndex) {
  const TFileFormatInfo* format = FindFileFormat(filterIndex, /*forSave=*/true);
  if (!format) return;
  const UnicodeString path = ResolveLibraryPath(format->LibName);
  if (path.empty()) throw Exception(Format(u"Библиотека \"%s\" не найдена", {format->LibName}));
  // Unloaded when the method returns or raises.
  const TLibrary library(path);
  if (!library.Loaded()) throw Exception(Format(u"Библиотека \"%s\" не найдена", {format->LibName}));
  auto* proc = reinterpret_cast<TSaveProc>(library.Symbol(format->SaveProcName));
  if (!proc) throw Exception(Format(u"Процедура \"%s\" не найдена", {format->SaveProcName}));
  proc(cell, fileName.c_str());
}

// Answers the previous provider so that a caller can put it back.
TCellInterfaceOf SetCellInterfaceOf(TCellInterfaceOf of) { return std::exchange(InterfaceOf(), std::move(of)); }

TInterfacePtr<IUnknown> CellInterfaceOf(TCell* cell) {
  const TCellInterfaceOf& of = InterfaceOf();
  return of ? of(cell) : TInterfacePtr<IUnknown>();
}

}  // namespace tabrix
