#pragma once
// Virtual keys of the GTK back end's key events. Windows gives a key the
// virtual key of its place, whatever layout is active: the key labelled S
// and Ы is VK_S in the Latin and in the Russian layout alike (while its
// character, WM_CHAR, is the active layout's). An X keyboard names a key by
// its symbol in the active group instead, and the group of a Russian layout
// has no Latin letter at all. So a letter or punctuation key is read in the
// keyboard's Latin layout: the first group that has the Latin letters, be
// it first or second in the desktop's list. A Latin layout that is itself
// active keeps its own letters (a French keyboard's A is VK_A), as Windows'
// layouts do. A keyboard without any Latin layout gives its letter keys no
// virtual key; their characters still come as typed text.

#include <vector>

typedef struct _GdkEventKey GdkEventKey;

namespace tabrix {

// One symbol of one key of a keyboard map: the key (hardware code), the
// group (layout) and the shift level, and the GDK key value there.
struct TKeyPlace {
  unsigned Keycode = 0;
  int Group = 0;
  int Level = 0;
  unsigned Keyval = 0;
};

// The keyboard map as the translation reads it (GDK's keymap, a table in
// tests).
class TKeyboardMap {
 public:
  virtual ~TKeyboardMap() = default;
  // Every symbol of the key `keycode`, in any group and level.
  virtual std::vector<TKeyPlace> SymbolsOf(unsigned keycode) const = 0;
  // Every place of the key value `keyval`.
  virtual std::vector<TKeyPlace> PlacesOf(unsigned keyval) const = 0;
};

// The virtual key of a key event: `keyval` is what the key gave in the
// event's group `group` with the event's modifiers, `keycode` the key;
// 0 for a key without a virtual key.
int VirtualKeyOfKey(unsigned keyval, unsigned keycode, int group, const TKeyboardMap& keyboard);

// The same for a GDK key event, read in the keymap of the default display.
int VirtualKeyOfEvent(const GdkEventKey& event);

}  // namespace tabrix
