#include "document/FileFormats.h"

#include <memory>

#include "foundation/ProcessServices.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/IniFile.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

namespace {

constexpr char16_t kRegistryFile[] = u"Registry.inf";
constexpr char16_t kFormatsSection[] = u"CellFormats";
constexpr char16_t kSystemSettingsFile[] = u"Tabrix.ini";

std::vector<TFileFormatInfo>& List() {
  static std::vector<TFileFormatInfo> list;
  return list;
}

void AddFormat(const UnicodeString& name, const UnicodeString& value) {
  TStringList items;
  items.SetCommaText(value);
  if (items.Count() < 4) return;
  TFileFormatInfo info;
  info.FormatName = name;
  info.Extension = items.Get(0);
  info.LibName = items.Get(1);
  info.OpenProcName = items.Get(2);
  info.SaveProcName = items.Get(3);
  List().push_back(std::move(info));
}

void AddFormats(const UnicodeString& iniName) {
  TIniFile ini(iniName);
  TStringList keys;
  ini.ReadSection(kFormatsSection, &keys);
  for (int i = 0; i < keys.Count(); ++i) AddFormat(keys.Get(i), ini.ReadString(kFormatsSection, keys.Get(i), u""));
}

}  // namespace

std::vector<TFileFormatInfo>& FileFormatList() { return List(); }

void LoadFileFormats() { LoadFileFormats(ModulePath()); }

void LoadFileFormats(const UnicodeString& folder) {
  List().clear();
  // No folder (the program's could not be found) is not the current one:
  // the file can name libraries to load.
  if (folder.empty()) return;
  const UnicodeString fileName = folder + kRegistryFile;
  // Most installations have no such file: nothing more than this look.
  if (FileExists(fileName)) AddFormats(fileName);
  // Where Windows would read the machine's registry key, the machine's
  // settings file in the Windows folder is read (a bare name is looked up
  // there; a missing file reads as empty).
  if (List().empty()) AddFormats(kSystemSettingsFile);
}

void FreeFileFormats() {
  List().clear();
  List().shrink_to_fit();
}

UnicodeString ResolveLibraryPath(const UnicodeString& libName) { return ResolveLibraryPath(libName, ModulePath()); }

UnicodeString ResolveLibraryPath(const UnicodeString& libName, const UnicodeString& folder) {
  if (libName.empty()) return UnicodeString();
  if (libName.front() == u'/' && FileExists(libName)) return libName;
  return IncludeTrailingPathDelimiter(folder) + ExtractFileName(libName);
}

}  // namespace tabrix
