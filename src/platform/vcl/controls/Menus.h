#pragma once
// Menus of the class library over the window system's menus: TMenuItem
// trees, the menu bar of a form (TMainMenu) and popup menus (TPopupMenu).
//
// Ownership: an item is a component (its owner, usually the form, frees
// it) and also a child of its parent item; destroying an item destroys the
// items under it, and an item destroyed first leaves its parent. The
// window-level menu (Handle) is made from the tree on request and made again
// after any change; its items carry the TMenuItem as item data and a
// command id unique in the process.
//
// Shortcuts (Ctrl+P, Alt+X, ...) are shown after a tab in the item's text
// and answered by the form (TCustomForm::IsShortCut) before the focused
// control sees the key.

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/controls/Component.h"
#include "platform/vcl/controls/ControlMessages.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/win/window/Menus.h"

namespace tabrix {

class TCustomImageList;
class TMenu;

using TShortCut = WORD;
constexpr TShortCut scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+P", "Alt+X", "Shift+F5", "Del"...; empty for scNone.
UnicodeString ShortCutToText(TShortCut shortCut);
// The reverse of ShortCutToText, letter case ignored; scNone when unknown.
TShortCut TextToShortCut(const UnicodeString& text);

enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };
using TMenuMeasureItemEvent = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;
using TMenuDrawItemEvent = std::function<void(TObject* sender, TCanvas* canvas, const TRect& rect, bool selected)>;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  UnicodeString ClassName() const override { return u"TMenuItem"; }

  const UnicodeString& Caption() const { return FCaption; }
  void SetCaption(const UnicodeString& caption);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut shortCut);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak value);
  int ImageIndex = -1;
  UnicodeString Hint;
  // A caption "-" makes the item a separator.
  bool IsLine() const { return FCaption == u"-"; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out of this one without freeing it.
  void Remove(TMenuItem* item);
  void Delete(int index) { Remove(Items(index)); }
  // Frees every item under this one.
  void Clear();
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  // The menu whose tree holds this item (null when none does).
  TMenu* GetParentMenu() const;
  // The window-level command id of this item.
  UINT Command() const { return FCommand; }
  // The window-level menu of this item's children (made on request).
  HMENU Handle();
  // The text the menu shows: the caption, and a tab and the shortcut.
  UnicodeString DisplayText() const;

  // Fires OnClick (enabled items only).
  virtual void Click();
  TNotifyEvent OnClick;
  // Owner drawing (menus with OwnerDraw, or items made owner-drawn): the
  // size the item wants and its painting; without handlers the item
  // measures and draws its text as the window level does.
  TMenuMeasureItemEvent OnMeasureItem;
  TMenuDrawItemEvent OnDrawItem;
  virtual void MeasureItem(TCanvas* canvas, int& width, int& height);
  virtual void DrawItem(TCanvas* canvas, const TRect& rect, bool selected);

  // The live item behind a window-level item's data (null for anything
  // else, such as a stale pointer).
  static TMenuItem* FromItemData(ULONG_PTR data);

 private:
  friend class TMenu;
  void Changed();
  void Rebuild();
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item of a menu
  std::vector<TMenuItem*> FItems;
  UnicodeString FCaption;
  TShortCut FShortCut = scNone;
  bool FChecked = false, FEnabled = true, FVisible = true, FDefault = false, FRadioItem = false;
  TMenuBreak FBreak = TMenuBreak::mbNone;
  UINT FCommand;
  HMENU FHandle;
  bool FStale = true;
};

class TMenu : public TComponent {
 public:
  ~TMenu() override;
  UnicodeString ClassName() const override { return u"TMenu"; }
  TMenuItem* Items() { return FItems.get(); }
  HMENU Handle() { return FItems->Handle(); }
  TCustomImageList* Images = nullptr;
  // Every item is drawn by its owner (OnMeasureItem, OnDrawItem).
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool value);
  // Clicks the item of a command id; false when the menu has none.
  bool DispatchCommand(UINT command);
  // Clicks the enabled, visible item whose shortcut is `key` with `shift`.
  bool IsShortCut(WORD key, TShiftState shift);
  TMenuItem* FindItem(UINT command);
  // A menu item's WM_MEASUREITEM or WM_DRAWITEM (by the item data), for the
  // window that owns the menu; false when the message is not for a menu
  // item of ours.
  static bool DispatchOwnerDraw(TMessage& message);

 protected:
  TMenu(TComponent* owner, bool bar);

 private:
  friend class TMenuItem;
  std::unique_ptr<TMenuItem> FItems;
  bool FBar;
  bool FOwnerDraw = false;
};

// The menu bar of a form (TCustomForm::SetMenu).
class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner, true) {}
  UnicodeString ClassName() const override { return u"TMainMenu"; }
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner, false) {}
  UnicodeString ClassName() const override { return u"TPopupMenu"; }
  // Fires OnPopup, shows the menu at the screen point and runs it until an
  // item is chosen (then clicked) or the menu is cancelled.
  virtual void Popup(int x, int y);
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;
  UINT Alignment = TPM_LEFTALIGN;
};

}  // namespace tabrix
