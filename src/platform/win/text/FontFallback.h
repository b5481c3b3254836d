#pragma once
// The face that draws a character the requested face lacks. The platform
// links faces for such characters (a cell in Arial showing Arabic draws it
// from a face that has Arabic); the faces documents name for that purpose
// ("Arial Unicode MS") are not installed here, so the installed faces are
// asked: fontconfig sorts them by likeness to the requested face, and the
// first TrueType face that maps the character draws it. Screen, raster page
// and PDF writer all ask here, so that they agree on the face.

#include <string>

#include "platform/win/WinTypes.h"

namespace tabrix {

// The family name of the installed face that draws `c` for text in `face`
// (a face name as a LOGFONTW holds it; empty: the platform's default) at
// `weight` and `italic`. Empty when the face the name resolves to has the
// character, for characters no face stands in for (controls, surrogates,
// private use) and when no installed TrueType face maps it. Cached for the
// process; safe from any thread.
std::u16string FallbackFaceName(const std::u16string& face, LONG weight, bool italic, char32_t c);

}  // namespace tabrix
