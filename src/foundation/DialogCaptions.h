#pragma once
// The Russian captions of message dialogs and their buttons, process-wide
// constants for the dialogs of the interactive control. The converter shows
// no dialog.

#include "platform/base/SysTypes.h"
#include "platform/vcl/controls/MsgDlgTypes.h"

namespace tabrix {

// The caption of a dialog of that kind (empty for mtCustom and for values
// outside the enumeration).
const UnicodeString& MsgDlgCaption(TMsgDlgType type);
// The caption of that button, "&" marking its access key (empty for values
// outside the enumeration).
const UnicodeString& MsgDlgButtonCaption(TMsgDlgBtn button);

}  // namespace tabrix
