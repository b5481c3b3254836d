/*
 * Turns a GDK key event into the Windows virtual key of the key's place rather than of the symbol
 * it typed. VirtualKeyOfKey tries, in order, keys known by their symbol in any layout, a Latin
 * letter or digit the event itself gave, and then the key's unshifted symbol in the keyboard's
 * Latin group, read as a letter, digit or punctuation. TKeyboardMap supplies that group lookup,
 * and TGdkKeyboardMap backs it with the default display's GDK keymap.
 */
#include "platform/gtk/GtkKeys.h"

#include <algorithm>

#include "platform/win/window/WindowTypes.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gdk/gdk.h>

namespace tabrix {

namespace {

// Keys named by their symbol in any layout.
int NamedKey(unsigned keyval) {
  // Keypad Enter shares VK_RETURN, and ISO_Left_Tab, the keyval Shift+Tab gives, still counts as
  // VK_TAB.
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return VK_MENU;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_Insert: return VK_INSERT;
    case GDK_KEY_Delete: return VK_DELETE;
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    case GDK_KEY_KP_Multiply: return VK_MULTIPLY;
    case GDK_KEY_KP_Divide: return VK_DIVIDE;
    default: break;
  }
  // Both ranges are contiguous keyvals, so F5 gives VK_F1 + 4 and KP_7 gives VK_NUMPAD0 + 7.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + static_cast<int>(keyval - GDK_KEY_KP_0);
  return 0;
}

int LetterOrDigit(unsigned keyval) {
  // Lower and upper case give the same key, so Shift never changes it: q and Q both give 'Q'.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + static_cast<int>(keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + static_cast<int>(keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + static_cast<int>(keyval - GDK_KEY_0);
  return 0;
}

int Punctuation(unsigned keyval) {
  switch (keyval) {
    // Read from the key's unshifted symbol, so the key whose level 0 is = gives VK_OEM_PLUS.
    case GDK_KEY_comma: return VK_OEM_COMMA;
    case GDK_KEY_period: return VK_OEM_PERIOD;
    case GDK_KEY_minus: return VK_OEM_MINUS;
    case GDK_KEY_equal: return VK_OEM_PLUS;
    case GDK_KEY_bracketleft: return VK_OEM_4;
    case GDK_KEY_bracketright: return VK_OEM_6;
    case GDK_KEY_semicolon: return VK_OEM_1;
    case GDK_KEY_apostrophe: return VK_OEM_7;
    case GDK_KEY_slash: return VK_OEM_2;
    case GDK_KEY_grave: return VK_OEM_3;
    case GDK_KEY_backslash: return VK_OEM_5;
    default: return 0;
  }
}

// The keyboard's Latin layout: the lowest group with the Latin a on a key
// of its own, unshifted; -1 when none has it.
int LatinGroup(const TKeyboardMap& keyboard) {
  // Only level 0 counts, so a group that has a only as a shifted symbol is not taken as Latin.
  int latin = -1;
  for (const TKeyPlace& p : keyboard.PlacesOf(GDK_KEY_a))
    if (p.Level == 0 && (latin < 0 || p.Group < latin)) latin = p.Group;
  return latin;
}

// The key's unshifted symbol in `group`. A key with fewer groups than the
// keyboard wraps the group over its own, as XKB does.
unsigned UnshiftedIn(const std::vector<TKeyPlace>& symbols, int group) {
  // The group count is the highest group seen plus one; with groups 0 and 1 and a Latin group of
  // 2, the key is read in group 0.
  int groups = 0;
  for (const TKeyPlace& p : symbols) groups = std::max(groups, p.Group + 1);
  if (groups == 0 || group < 0) return 0;
  group %= groups;
  for (const TKeyPlace& p : symbols)
    if (p.Group == group && p.Level == 0) return p.Keyval;
  return 0;
}

class TGdkKeyboardMap final : public TKeyboardMap {
 public:
  explicit TGdkKeyboardMap(GdkKeymap* keymap) : FKeymap(keymap) {}

  std::vector<TKeyPlace> SymbolsOf(unsigned keycode) const override {
    std::vector<TKeyPlace> symbols;
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    // When the lookup fails the list is empty, UnshiftedIn gives 0, and the key ends with no
    // virtual key.
    if (!gdk_keymap_get_entries_for_keycode(FKeymap, keycode, &keys, &keyvals, &count)) return symbols;
    for (gint i = 0; i < count; ++i) symbols.push_back(TKeyPlace{keycode, keys[i].group, keys[i].level, keyvals[i]});
    g_free(keys);
    g_free(keyvals);
    return symbols;
  }

  std::vector<TKeyPlace> PlacesOf(unsigned keyval) const override {
    std::vector<TKeyPlace> places;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (!gdk_keymap_get_entries_for_keyval(FKeymap, keyval, &keys, &count)) return places;
    for (gint i = 0; i < count; ++i) places.push_back(TKeyPlace{keys[i].keycode, keys[i].group, keys[i].level, keyval});
    g_free(keys);
    return places;
  }

 private:
  GdkKeymap* FKeymap;
};

}  // namespace

int VirtualKeyOfKey(unsigned keyval, unsigned keycode, int group, const TKeyboardMap& keyboard) {
  // The named keys and the active group's own letters come first, so an active French layout's A
  // stays VK_A. On a Russian layout, Ы gives no letter here, and the lookup then reads s in the
  // Latin group, giving 'S'.
  if (const int vk = NamedKey(keyval)) return vk;
  if (const int vk = LetterOrDigit(keyval)) return vk;
  const int latin = LatinGroup(keyboard);
  // Without a Latin group the event's own group is read instead, and a non-Latin symbol there
  // gives 0.
  const unsigned place = UnshiftedIn(keyboard.SymbolsOf(keycode), latin >= 0 ? latin : group);
  if (const int vk = LetterOrDigit(place)) return vk;
  return Punctuation(place);
}

int VirtualKeyOfEvent(const GdkEventKey& event) {
  // The keymap is fetched for every event, and the wrapper only borrows it for this call.
  const TGdkKeyboardMap keyboard(gdk_keymap_get_for_display(gdk_display_get_default()));
  return VirtualKeyOfKey(event.keyval, event.hardware_keycode, event.group, keyboard);
}

}  // namespace tabrix
