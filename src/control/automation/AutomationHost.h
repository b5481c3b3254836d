#pragma once
// TAutomationHost: what the automation of a control (AutomationInternal.h)
// asks of the control's window, when the control has one: its caption and
// its in-place editor. Implemented by the cell control; a control without a
// window has none, and the automation answers for it.

#include "platform/base/SysTypes.h"

namespace tabrix {

class TAutomationHost {
 public:
  virtual UnicodeString AutomationCaption() = 0;
  virtual void SetAutomationCaption(const UnicodeString& value) = 0;
  virtual bool EditorMode() const = 0;
  // True opens the editor on the selected cell with its text, false closes
  // it with commit.
  virtual void SetEditorMode(bool value) = 0;

 protected:
  ~TAutomationHost() = default;
};

}  // namespace tabrix
