#pragma once
// The sRGB colour profile PDF/A-1 output intents embed.

#include <string>

namespace tabrix {

// A complete ICC version 2 display profile of sRGB (D50-adapted primaries,
// white point D50, tone curve gamma 2.2).
std::string SrgbIccProfile();

}  // namespace tabrix
