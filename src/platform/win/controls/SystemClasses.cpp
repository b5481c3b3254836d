/*
 * Registers the window classes the program supplies itself; at present only EDIT.
 */
#include "platform/win/controls/SystemClasses.h"

#include "platform/win/controls/EditControl.h"

namespace tabrix {

void RegisterSystemClasses() { RegisterEditClass(); }

}  // namespace tabrix
