#pragma once
// The window classes the system provides itself. The window system asks for
// one the first time its name is used, as if it had been registered when
// the program started.

#include <string_view>

namespace tabrix {

// Registers the system class of that name (upper case); false when there is
// no such class.
bool RegisterSystemClass(std::u16string_view upperCaseName);

}  // namespace tabrix
