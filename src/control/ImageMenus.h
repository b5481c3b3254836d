#pragma once
// Owner-drawn menus in a flat look, and the two-colour gradient sampler the
// editors share with them.
//
// A menu's items are switched to owner drawing by MakeMenuOwnerDraw; the
// window that owns the menu while it is shown (TrackPopupMenu's owner)
// answers WM_MEASUREITEM with MeasureImageMenuItem and WM_DRAWITEM with
// DrawImageMenuItem. The item data of each owner-drawn item is its
// TMenuItem; data that is no live menu item measures as 100 x 20 and draws
// nothing. An item's Tag -2 means: no check column and no image. The look
// (flat or classic) follows LookStyle.
//
// Lifecycle: InitImageMenus creates the module's shared menu brush, the two
// menu fonts and the 100 x 1 gradient bitmap; DoneImageMenus frees them.
// Both are cheap and need no display (the converter runs them). The gradient
// bitmap is guarded by a lock; everything else is main-thread only.

#include "platform/vcl/controls/ImgList.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/gdi/GdiHandles.h"
#include "platform/win/window/WindowTypes.h"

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

// A menu item with an image list of its own.
class TImageMenuItem : public TMenuItem {
 public:
  using TMenuItem::TMenuItem;
  UnicodeString ClassName() const override { return u"TImageMenuItem"; }
  HIMAGELIST ImagesHandle;
  int ImageWidth = 0;
  int ImageHeight = 0;
};

// Sets the window-level type of every visible item under `item` (and
// deeper): TImageMenuItems, or every item when `allItems`, become
// owner-drawn with the menu item as item data; the others keep a plain
// type (separator, radio check, breaks) with their text.
void MakeMenuOwnerDraw(TMenuItem* item, bool allItems);
// The size of an item; `images` (may be null) serves items that are no
// TImageMenuItem.
void MeasureImageMenuItem(MEASUREITEMSTRUCT& measure, TCustomImageList* images);
// Paints an item; with `useTag` the item's Tag is its image index instead
// of its ImageIndex.
void DrawImageMenuItem(const DRAWITEMSTRUCT& draw, TCustomImageList* images, bool useTag);
// The size of the check column's cell, from the system's menu metrics
// (20 x 20 when they cannot be read).
TSize GetCheckCellSize();

}  // namespace tabrix
