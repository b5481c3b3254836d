/*
 * Holds one process-wide preview callback; ExecutePreviewForm calls a copy, so installing another
 * during the call leaves the running one intact.
 */
#include "render/PreviewForm.h"

#include <utility>

namespace tabrix {

namespace {

TPreviewForm& Form() {
  static auto* form = new TPreviewForm;
  return *form;
}

}  // namespace

TPreviewForm SetPreviewForm(TPreviewForm form) { return std::exchange(Form(), std::move(form)); }

bool ExecutePreviewForm(TCellReport& report, const UnicodeString& title) {
  const TPreviewForm form = Form();
  if (!form) return false;
  form(report, title);
  return true;
}

}  // namespace tabrix
