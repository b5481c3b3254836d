/*
 * Holds one process-wide print-setup callback; ExecutePrintSetupForm runs a copy and answers
 * false, as a cancel, when none is installed.
 */
#include "render/PrintSetupForm.h"

#include <utility>

namespace tabrix {

namespace {

TPrintSetupForm& Form() {
  static auto* form = new TPrintSetupForm;
  return *form;
}

}  // namespace

TPrintSetupForm SetPrintSetupForm(TPrintSetupForm form) { return std::exchange(Form(), std::move(form)); }

bool ExecutePrintSetupForm(TPrintSetupFields& fields, bool currentPageAllowed) {
  const TPrintSetupForm form = Form();
  return form ? form(fields, currentPageAllowed) : false;
}

}  // namespace tabrix
