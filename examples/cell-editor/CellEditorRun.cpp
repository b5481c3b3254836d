#include "CellEditorRun.h"

#include <cstdio>
#include <utility>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "foundation/TextSettings.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

int RunCellEditor(TProcessParts parts, const char* fileName) {
  TInstall installed(std::move(parts));
  // The text layer reads its settings for the screen the back end found:
  // on a scaled monitor the document's fonts keep their pixel sizes.
  InitializeTextLayer();
  InitializeControlModule();
  // Failures of the menu's commands are told in a message box.
  Application().OnException = [](TObject*, const Exception& e) {
    MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
  };
  int code = 0;
  {
    TCellEditorForm form(nullptr);
    Application().SetMainForm(&form);
    form.Show();
    form.Control()->SetFocus();
    // A file that cannot be read is told in a message box over the form.
    bool opened = true;
    if (fileName) {
      try {
        form.OpenFile(NativeToFileName(fileName));
      } catch (const Exception& e) {
        // A name in another encoding than UTF-8 shows as it was given.
        std::fprintf(stderr, "cell-editor: %s\n", FileNameToNative(e.Message()).c_str());
        code = 1;
        opened = false;
      }
    }
    if (opened) Application().Run();
  }
  FinalizeControlModule();
  FinalizeTextLayer();
  return code;
}

}  // namespace tabrix
