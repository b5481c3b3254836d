#include "platform/win/gdi/SystemColors.h"

#include <array>
#include <cstddef>

#include "platform/win/WinTypes.h"

namespace tabrix {

namespace {

// The system colours of a fresh Windows 7 desktop with the standard theme,
// the machines the documents come from. Layout code compares some of them
// (clMenu against clWindow, clBtnFace against clWindow), so they must stay
// distinct where Windows has them distinct. Index 25 is unused by Windows
// and reads as black, as GetSysColor answers for it.
constexpr std::array<std::uint32_t, 31> kSysColors = {
    RGB(200, 200, 200),  // 0 COLOR_SCROLLBAR
    RGB(0, 0, 0),        // 1 COLOR_BACKGROUND
    RGB(153, 180, 209),  // 2 COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // 3 COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // 4 COLOR_MENU
    RGB(255, 255, 255),  // 5 COLOR_WINDOW
    RGB(100, 100, 100),  // 6 COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // 7 COLOR_MENUTEXT
    RGB(0, 0, 0),        // 8 COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // 9 COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // 10 COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // 11 COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // 12 COLOR_APPWORKSPACE
    RGB(51, 153, 255),   // 13 COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // 14 COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // 15 COLOR_BTNFACE
    RGB(160, 160, 160),  // 16 COLOR_BTNSHADOW
    RGB(109, 109, 109),  // 17 COLOR_GRAYTEXT
    RGB(0, 0, 0),        // 18 COLOR_BTNTEXT
    RGB(67, 78, 84),     // 19 COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // 20 COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // 21 COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // 22 COLOR_3DLIGHT
    RGB(0, 0, 0),        // 23 COLOR_INFOTEXT
    RGB(255, 255, 225),  // 24 COLOR_INFOBK
    RGB(0, 0, 0),        // 25 (unused)
    RGB(0, 102, 204),    // 26 COLOR_HOTLIGHT
    RGB(185, 209, 234),  // 27 COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // 28 COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // 29 COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // 30 COLOR_MENUBAR
};

}  // namespace

std::uint32_t GetSysColor(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSysColors.size()) return 0;
  return kSysColors[static_cast<std::size_t>(index)];
}

}  // namespace tabrix
