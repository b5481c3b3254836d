#pragma once
// What the standard controls share: captions with `&` mnemonics (the letter
// after `&` is underlined and answers Alt+letter; `&&` is one ampersand),
// and drawing such a caption in the classic look, embossed when disabled.

#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

// The caption without its mnemonic marks.
UnicodeString StripHotkey(const UnicodeString& caption);
// The mnemonic letter of a caption (0 when it has none).
char16_t HotkeyOf(const UnicodeString& caption);
// True when `key` is the caption's mnemonic, letter case ignored.
bool IsAccel(char16_t key, const UnicodeString& caption);

// Fills `rect` (right and bottom excluded) with a solid colour; system
// colours are resolved.
void FillColorRect(HDC dc, const RECT& rect, TColor color);

// Draws `caption` in `rect` with the DC's font and `format` (DT_LEFT,
// DT_CENTER, DT_RIGHT, DT_VCENTER, DT_SINGLELINE, DT_WORDBREAK), transparent,
// in `color`; a disabled caption is drawn embossed (highlight one pixel down
// and right, then shadow). The mnemonic is underlined on single lines.
void DrawCaption(HDC dc, const UnicodeString& caption, RECT rect, UINT format, COLORREF color, bool enabled);

}  // namespace tabrix
