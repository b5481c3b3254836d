// The system tables of an unthemed desktop (the classic look): metrics,
// colour brushes, non-client metrics with their fonts. The screen's size and
// work area are the screen's (ScreenMetrics.h); frames, bars and fonts keep
// their 96-dpi pixel sizes.

#include <array>
#include <cstring>

#include "platform/win/gdi/ScreenMetrics.h"
#include "platform/win/window/WinUser.h"
#include "platform/win/window/WindowBackend.h"

namespace tabrix {

namespace {

// The non-client font: Tahoma 8 pt (11 pixels at 96 dpi), the classic desktop's
// menu, status and message font; captions use its bold face.
LOGFONTW NonClientFont(bool bold) {
  LOGFONTW lf;
  lf.lfHeight = -11;
  lf.lfWeight = bold ? FW_BOLD : 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  const char16_t face[] = u"Tahoma";
  std::memcpy(lf.lfFaceName, face, sizeof(face));
  return lf;
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED: return ScreenMetrics().Width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED: return ScreenMetrics().Height;
    case SM_CYFULLSCREEN: return ScreenMetrics().Height - 19;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 16;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

HBRUSH GetSysColorBrush(int index) {
  // One brush per index for the life of the process, like stock objects:
  // callers never delete them.
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return HBRUSH();
  HBRUSH& b = brushes[static_cast<std::size_t>(index)];
  if (!b) {
    b = CreateSolidBrush(GetSysColor(index));
    if (TGdiObject* o = FindGdiObjectLink(b.Id)) MarkStockObject(*o);
  }
  return b;
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni) {
  if (!data) return FALSE;
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSW*>(data);
      m->iBorderWidth = 1;
      m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      m->iCaptionWidth = 18;
      m->iCaptionHeight = 18;
      m->lfCaptionFont = NonClientFont(true);
      m->iSmCaptionWidth = 12;
      m->iSmCaptionHeight = 15;
      m->lfSmCaptionFont = NonClientFont(true);
      m->iMenuWidth = 18;
      m->iMenuHeight = 18;
      m->lfMenuFont = NonClientFont(false);
      m->lfStatusFont = NonClientFont(false);
      m->lfMessageFont = NonClientFont(false);
      m->iPaddedBorderWidth = 0;
      return TRUE;
    }
    // Read afresh: panels come and go.
    case SPI_GETWORKAREA: *static_cast<RECT*>(data) = WindowBackend().Screen().WorkArea; return TRUE;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(data) = 3; return TRUE;
    default: return FALSE;
  }
}

}  // namespace tabrix
