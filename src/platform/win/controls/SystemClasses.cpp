#include "platform/win/controls/SystemClasses.h"

#include "platform/win/controls/EditControl.h"

namespace tabrix {

bool RegisterSystemClass(std::u16string_view upperCaseName) {
  if (upperCaseName == kEditClassName) {
    RegisterEditClass();
    return true;
  }
  return false;
}

}  // namespace tabrix
