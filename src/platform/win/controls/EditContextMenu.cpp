/*
 * Builds a popup menu of the edit commands, enabling each item from the state the control passes
 * in and from the clipboard. It tracks the menu synchronously and returns the chosen command id.
 * TMenuGuard destroys the menu on every return path.
 */
#include "platform/win/controls/EditContextMenu.h"

#include "platform/win/controls/EditControl.h"
#include "platform/win/window/Menus.h"

namespace tabrix {

namespace {

// Destroys the menu however the tracking ends.
class TMenuGuard {
 public:
  explicit TMenuGuard(HMENU menu) : FMenu(menu) {}
  ~TMenuGuard() { DestroyMenu(FMenu); }
  TMenuGuard(const TMenuGuard&) = delete;
  TMenuGuard& operator=(const TMenuGuard&) = delete;

 private:
  HMENU FMenu;
};

}  // namespace

UINT TrackEditContextMenu(HWND owner, POINT screen, const TEditMenuState& s) {
  const HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  const TMenuGuard guard(menu);
  const bool canPaste = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  auto item = [&](UINT id, const char16_t* caption, bool enabled) {
    // The item id is the message id itself, so the returned command can be sent back to the
    // control as is.
    AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, caption);
  };
  item(WM_UNDO, u"&Отменить", s.CanUndo && !s.ReadOnly);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  item(WM_CUT, u"&Вырезать", s.HasSelection && !s.ReadOnly && !s.Password);
  item(WM_COPY, u"&Копировать", s.HasSelection && !s.Password);
  item(WM_PASTE, u"Вст&авить", canPaste && !s.ReadOnly);
  item(WM_CLEAR, u"&Удалить", s.HasSelection && !s.ReadOnly);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  item(EM_SETSEL, u"Выделить в&се", !s.AllSelected);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 for none, instead of posting
  // WM_COMMAND; TPM_NONOTIFY keeps menu notifications from the owner.
  return static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                          screen.x, screen.y, 0, owner, nullptr));
}

}  // namespace tabrix
