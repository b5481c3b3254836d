#pragma once
// Owner-drawn menus in a flat look, and the two-colour gradient sampler the
// editors share with them.
//
// Lifecycle: InitImageMenus creates the module's shared menu brush, the two
// menu fonts and the 100 x 1 gradient bitmap; DoneImageMenus frees them.
// Both are cheap and need no display (the converter runs them). The gradient
// bitmap is guarded by a lock; everything else is main-thread only.

#include "platform/vcl/graphics/Colors.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

void InitImageMenus();
void DoneImageMenus();

// The colour at pixel `position` (0 to 99) of a horizontal gradient from
// `color1` to `color2` over 100 pixels; `color2` when the pixel cannot be
// read (a position outside 0..99, for one). System colours are resolved.
TColor GetGradientShade(TColor color1, TColor color2, int position);
// The fill of a selected item in the flat look: 15 % of the way from
// clWindow to clHighlight.
TColor HighlightShade();
// clMenu, or clBtnFace when the menu colour is the window colour.
TColor MenuFaceColor();

// The menu fonts made at start-up (the stock SYSTEM_FONT when the system's
// menu font could not be read); owned by the module.
HFONT MenuFont(bool bold);

}  // namespace tabrix
