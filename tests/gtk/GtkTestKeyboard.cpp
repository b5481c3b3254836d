// The test server's keyboard: a second group with the Russian letters on
// the keys of the Russian layout, or the layouts a desktop sets.

#include <cstdlib>
#include <string>
#include <vector>

#include "gtk/GtkTestSupport.h"

// Xlib stays in this file, after all other headers: its macros (KeyPress,
// None, Status...) would clash with names of ours and of GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tabrix::test {
namespace {

// The Latin key and the Russian letter on it (lower case; the upper case is
// the letter's own), as the Russian layout has them.
struct TRussianKey {
  const char* Latin;
  const char* Russian;
};

constexpr TRussianKey kRussianKeys[] = {
    {"grave", "io"},
    {"q", "shorti"},
    {"w", "tse"},
    {"e", "u"},
    {"r", "ka"},
    {"t", "ie"},
    {"y", "en"},
    {"u", "ghe"},
    {"i", "sha"},
    {"o", "shcha"},
    {"p", "ze"},
    {"bracketleft", "ha"},
    {"bracketright", "hardsign"},
    {"a", "ef"},
    {"s", "yeru"},
    {"d", "ve"},
    {"f", "a"},
    {"g", "pe"},
    {"h", "er"},
    {"j", "o"},
    {"k", "el"},
    {"l", "de"},
    {"semicolon", "zhe"},
    {"apostrophe", "e"},
    {"z", "ya"},
    {"x", "che"},
    {"c", "es"},
    {"v", "em"},
    {"b", "i"},
    {"n", "te"},
    {"m", "softsign"},
    {"comma", "be"},
    {"period", "yu"},
};

}  // namespace

bool AddRussianKeyboardGroup(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  bool complete = true;
  for (const TRussianKey& key : kRussianKeys) {
    const KeySym latin = XStringToKeysym(key.Latin);
    const KeySym lower = XStringToKeysym((std::string("Cyrillic_") + key.Russian).c_str());
    const KeyCode code = latin == NoSymbol ? 0 : XKeysymToKeycode(x, latin);
    if (lower == NoSymbol || code == 0) {
      complete = false;
      continue;
    }
    KeySym lowerCase, upperCase;
    XConvertCase(lower, &lowerCase, &upperCase);
    // The core map's columns: the first group's two levels, the second
    // group's two, then the first group's further levels, kept as they are.
    int perKey = 0;
    KeySym* current = XGetKeyboardMapping(x, code, 1, &perKey);
    std::vector<KeySym> syms(current, current + perKey);
    XFree(current);
    if (syms.size() < 4) syms.resize(4, NoSymbol);
    syms[2] = lowerCase;
    syms[3] = upperCase;
    XChangeKeyboardMapping(x, code, static_cast<int>(syms.size()), syms.data(), 1);
  }
  XSync(x, False);
  XCloseDisplay(x);
  return complete;
}

bool SetKeyboardLayouts(const std::string& display, const std::string& layouts, const std::string& options) {
  std::string command = "setxkbmap -display " + display + " -layout " + layouts;
  if (!options.empty()) command += " -option " + options;
  return std::system(command.c_str()) == 0;
}

}  // namespace tabrix::test
