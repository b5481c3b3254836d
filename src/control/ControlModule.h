#pragma once
// The control layer for the life of one scope object, as a program that
// links it starts it (the converter and the cell editor do, after the text
// layer; the editor then starts the file-format registry, which its report
// preview reads): the image menus' resources, the editors'
// shared resources with the spell checker (its dictionaries load on the
// first checked word, or for a program a person types into from the start,
// on a worker thread: TDictionaryLoad), the report's preview and
// print-setup forms made the ones the report shows, and the automation
// interface of cells made the one conversion libraries receive. Nothing
// here opens a window or needs a display; only the worker loads a library.
//
// The scope's end frees everything in the reverse order, also when an
// exception leaves the scope; the spell checker writes the user's word list
// back then. The report's seams get back what they held before the scope.
// One scope at a time, on the main thread.
//
//   int main() {
//     const TTextLayer textLayer;
//     const TControlModule controlModule;
//     ...
//   }

#include "control/editors/DictionaryLoad.h"
#include "render/ExternalFormats.h"
#include "render/PreviewForm.h"
#include "render/PrintSetupForm.h"

namespace tabrix {

class TControlModule {
 public:
  explicit TControlModule(TDictionaryLoad dictionaries = TDictionaryLoad::OnFirstWord);
  ~TControlModule();
  TControlModule(const TControlModule&) = delete;
  TControlModule& operator=(const TControlModule&) = delete;

 private:
  // What the report's seams held before the scope, put back at its end.
  TPreviewForm FPreviewForm;
  TPrintSetupForm FPrintSetupForm;
  TCellInterfaceOf FCellInterfaceOf;
};

}  // namespace tabrix
