#include "control/ControlModule.h"

#include "control/ImageMenus.h"
#include "control/automation/CellAutomation.h"
#include "control/editors/EditorResources.h"
#include "control/forms/fmPrintSetup.h"
#include "control/forms/fmReportPreview.h"
#include "render/ExternalFormats.h"
#include "render/PreviewForm.h"
#include "render/PrintSetupForm.h"

namespace tabrix {

void InitializeControlModule() {
  InitImageMenus();
  InitEditorResources();
  InstallReportPreviewForm();
  InstallPrintSetupForm();
  // Conversion libraries receive the document's root as the automation
  // interface of cells.
  SetCellInterfaceOf([](TCell* cell) { return TInterfacePtr<IUnknown>(CellInterface(cell).Get()); });
}

void FinalizeControlModule() {
  SetCellInterfaceOf(nullptr);
  SetPrintSetupForm(nullptr);
  SetPreviewForm(nullptr);
  DoneEditorResources();
  DoneImageMenus();
}

}  // namespace tabrix
