#pragma once
// What the report's forms share when they build their controls as the
// form description lays them out: a named control of the form at its
// place, and the forms' own font (Tahoma 8 pt, Russian character set).

#include "platform/vcl/controls/Forms.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

// A control owned by `form`, named `name`, placed in `parent` at the bounds.
template <class T>
T* MakeControl(TCustomForm* form, TWinControl* parent, const char16_t* name, int left, int top, int width, int height) {
  auto* control = new T(form);
  control->SetName(name);
  control->SetBounds(left, top, width, height);
  control->SetParent(parent);
  return control;
}

inline void UseReportFormFont(TCustomForm* form) {
  form->Font()->SetName(u"Tahoma");
  form->Font()->SetSize(8);
  form->Font()->SetCharset(RUSSIAN_CHARSET);
}

}  // namespace tabrix
