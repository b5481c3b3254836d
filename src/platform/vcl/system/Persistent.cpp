/*
 * Always raises EConvertError, and a null source gets the "Cannot assign nil" message.
 */
#include "platform/vcl/system/Persistent.h"

#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

void TPersistent::Assign(const TPersistent* source) {
  throw EConvertError(source ? "Cannot assign an object of an incompatible class" : "Cannot assign nil");
}

}  // namespace tabrix
