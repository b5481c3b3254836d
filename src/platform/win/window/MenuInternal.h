#pragma once
// Menu objects shared by the item functions (Menus.cpp) and the tracking of
// menus (MenuTracking.cpp). Private to platform/win/window.

#include <string>
#include <vector>

#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

struct TMenuEntry {
  UINT Type = MFT_STRING;
  UINT State = 0;
  UINT Id = 0;
  HMENU SubMenu;
  ULONG_PTR Data = 0;
  std::u16string Text;
  HBITMAP Bitmap;
};

class TMenuObject final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return 0; }
  bool Popup = false;
  std::vector<TMenuEntry> Items;
};

inline TMenuObject* MenuOf(HMENU h) { return dynamic_cast<TMenuObject*>(FindGdiObjectLink(h.Id)); }
inline bool Selectable(const TMenuEntry& i) { return !(i.Type & MFT_SEPARATOR); }
inline bool Enabled(const TMenuEntry& i) { return !(i.State & MFS_GRAYED); }

}  // namespace tabrix
