/*
 * Gives TGdiObject its defaulted destructor, defined out of line in this one file.
 */
#include "platform/win/GdiObjects.h"

namespace tabrix {

TGdiObject::~TGdiObject() = default;

}  // namespace tabrix
