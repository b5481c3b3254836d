/*
 * Gives TDcBackend's virtual destructor its single, defaulted out-of-line definition.
 */
#include "platform/win/gdi/DcBackend.h"

namespace tabrix {

TDcBackend::~TDcBackend() = default;

}  // namespace tabrix
