#include "CellEditorRun.h"

#include <cstdio>
#include <string>
#include <utility>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "document/FileFormats.h"
#include "foundation/TextSettings.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

void Tell(const std::string& text) { std::fprintf(stderr, "cell-editor: %s\n", text.c_str()); }

// In UTF-8, the bytes of a file name that is not UTF-8 read in the system
// code page, as the converter prints them.
void Tell(const Exception& e) { Tell(Utf16ToUtf8(ShownFileNames(e.Message()))); }

int Run(TProcessParts parts, const char* fileName) {
  const TInstall installed(std::move(parts));
  // The text layer reads its settings for the screen the back end found:
  // on a scaled monitor the document's fonts keep their pixel sizes.
  const TTextLayer textLayer;
  // The dictionaries load while the window comes up and the person reads
  // it, so that the first edited word does not wait for them.
  const TControlModule controlModule(TDictionaryLoad::AtStartUp);
  // Document model: the registry of external file formats, which the
  // report preview's save dialog offers after its own two.
  const TFileFormatRegistry fileFormats;
  // Failures of the menu's commands are told in a message box.
  Application().OnException = [](TObject*, const Exception& e) { TellPerson(e.Message(), mtError); };
  TCellEditorForm form(nullptr);
  Application().SetMainForm(&form);
  form.Show();
  form.Control()->SetFocus();
  // A file that cannot be read (missing, unreadable, not a Zvk document,
  // damaged) is told by OpenFile in a message box over the form, and the
  // editor goes on with an empty document. What OpenFile lets through (no
  // memory, a failure of the platform) ends the run before its loop: told
  // on the standard error, with exit code 1.
  if (fileName) {
    try {
      form.OpenFile(NativeToFileName(fileName));
    } catch (const Exception& e) {
      Tell(e);
      return 1;
    }
  }
  Application().Run();
  return 0;
}

}  // namespace

int RunCellEditor(TProcessParts parts, const char* fileName) {
  // A failure that leaves the run is caught here, so that everything the
  // run started ends on its way out: an exception that leaves main ends the
  // process without that.
  try {
    return Run(std::move(parts), fileName);
  } catch (...) {
    TellCurrentException([](const Exception& e) { Tell(e); });
  }
  return 1;
}

}  // namespace tabrix
