#include "control/ControlModule.h"

#include "control/ImageMenus.h"
#include "control/editors/EditorResources.h"
#include "control/forms/fmPrintSetup.h"
#include "control/forms/fmReportPreview.h"
#include "render/PreviewForm.h"
#include "render/PrintSetupForm.h"

namespace tabrix {

void InitializeControlModule() {
  InitImageMenus();
  InitEditorResources();
  InstallReportPreviewForm();
  InstallPrintSetupForm();
}

void FinalizeControlModule() {
  SetPrintSetupForm(nullptr);
  SetPreviewForm(nullptr);
  DoneEditorResources();
  DoneImageMenus();
}

}  // namespace tabrix
