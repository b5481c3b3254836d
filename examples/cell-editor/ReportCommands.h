#pragma once
// The report's preview and printing of a document control, for the host's
// menu (kept apart from the form's window headers).

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCustomCellControl;

void PreviewDocument(TCustomCellControl* control, const UnicodeString& title);
void PrintDocument(TCustomCellControl* control, const UnicodeString& title);

}  // namespace tabrix
