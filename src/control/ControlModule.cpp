#include "control/ControlModule.h"

#include <utility>

#include "control/ImageMenus.h"
#include "control/automation/CellAutomation.h"
#include "control/editors/EditorResources.h"
#include "control/forms/fmPrintSetup.h"
#include "control/forms/fmReportPreview.h"

namespace tabrix {

TControlModule::TControlModule(TDictionaryLoad dictionaries) {
  InitImageMenus();
  try {
    InitEditorResources(dictionaries);
  } catch (...) {
    // The destructor runs only for a finished start-up.
    DoneImageMenus();
    throw;
  }
  FPreviewForm = InstallReportPreviewForm();
  FPrintSetupForm = InstallPrintSetupForm();
  // Conversion libraries receive the document's root as the automation
  // interface of cells.
  FCellInterfaceOf = SetCellInterfaceOf([](TCell* cell) { return TInterfacePtr<IUnknown>(CellInterface(cell).Get()); });
}

TControlModule::~TControlModule() {
  SetCellInterfaceOf(std::move(FCellInterfaceOf));
  SetPrintSetupForm(std::move(FPrintSetupForm));
  SetPreviewForm(std::move(FPreviewForm));
  DoneEditorResources();
  DoneImageMenus();
}

}  // namespace tabrix
