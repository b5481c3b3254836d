#pragma once
// The window classes the system provides itself ("EDIT"). They are written
// above the window system, which knows none of them: a program registers
// them when it starts (the start-up scope of platform/vcl does), as the
// platform registers its own before the program's first window.

namespace tabrix {

// Registers every system class (once; later calls do nothing).
void RegisterSystemClasses();

}  // namespace tabrix
