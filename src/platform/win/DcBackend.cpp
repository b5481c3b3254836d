/*
 * Gives TDcBackend its defaulted destructor, defined out of line in this one source file.
 */
#include "platform/win/DcBackend.h"

namespace tabrix {

TDcBackend::~TDcBackend() = default;

}  // namespace tabrix
