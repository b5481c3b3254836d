// Key events of GDK to virtual keys, on keyboard maps given as tables: a
// key's virtual key is its place in the keyboard's Latin layout, whichever
// layout is active and wherever the Latin one stands in the list, as
// Windows gives virtual keys by key position.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gtk/GtkKeys.h"
#include "platform/win/window/WindowTypes.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gdk/gdkkeysyms.h>

namespace tabrix {
namespace {

// A key of a PC keyboard (its X keycode) and its two levels in the US and
// in the Russian layout.
struct TKeyRow {
  unsigned Keycode;
  unsigned Us[2];
  unsigned Ru[2];
};

constexpr TKeyRow kKeys[] = {
    {10, {GDK_KEY_1, GDK_KEY_exclam}, {GDK_KEY_1, GDK_KEY_exclam}},
    {12, {GDK_KEY_3, GDK_KEY_numbersign}, {GDK_KEY_3, GDK_KEY_numerosign}},
    {38, {GDK_KEY_a, GDK_KEY_A}, {GDK_KEY_Cyrillic_ef, GDK_KEY_Cyrillic_EF}},
    {39, {GDK_KEY_s, GDK_KEY_S}, {GDK_KEY_Cyrillic_yeru, GDK_KEY_Cyrillic_YERU}},
    {54, {GDK_KEY_c, GDK_KEY_C}, {GDK_KEY_Cyrillic_es, GDK_KEY_Cyrillic_ES}},
    {49, {GDK_KEY_grave, GDK_KEY_asciitilde}, {GDK_KEY_Cyrillic_io, GDK_KEY_Cyrillic_IO}},
    {59, {GDK_KEY_comma, GDK_KEY_less}, {GDK_KEY_Cyrillic_be, GDK_KEY_Cyrillic_BE}},
    // The Russian layout's full stop and comma sit on the key of the slash.
    {61, {GDK_KEY_slash, GDK_KEY_question}, {GDK_KEY_period, GDK_KEY_comma}},
};
// A key with one group for every layout.
constexpr unsigned kReturnKey = 36;

// The map of a keyboard with the layouts `layouts` ("us,ru"), in order.
class TTableKeyboard final : public TKeyboardMap {
 public:
  explicit TTableKeyboard(const std::string& layouts) {
    int group = 0;
    for (std::size_t at = 0; at <= layouts.size(); ++group) {
      const std::size_t comma = std::min(layouts.find(',', at), layouts.size());
      const bool russian = layouts.compare(at, comma - at, "ru") == 0;
      for (const TKeyRow& row : kKeys)
        for (int level = 0; level < 2; ++level)
          FPlaces.push_back(TKeyPlace{row.Keycode, group, level, russian ? row.Ru[level] : row.Us[level]});
      at = comma + 1;
    }
    FPlaces.push_back(TKeyPlace{kReturnKey, 0, 0, GDK_KEY_Return});
  }

  std::vector<TKeyPlace> SymbolsOf(unsigned keycode) const override {
    std::vector<TKeyPlace> found;
    for (const TKeyPlace& p : FPlaces)
      if (p.Keycode == keycode) found.push_back(p);
    return found;
  }
  std::vector<TKeyPlace> PlacesOf(unsigned keyval) const override {
    std::vector<TKeyPlace> found;
    for (const TKeyPlace& p : FPlaces)
      if (p.Keyval == keyval) found.push_back(p);
    return found;
  }

 private:
  std::vector<TKeyPlace> FPlaces;
};

struct TKeyCase {
  const char* layouts;
  unsigned keyval;  // what the event typed, in `group`
  unsigned keycode;
  int group;
  int vk;
};

void PrintTo(const TKeyCase& c, std::ostream* out) {
  *out << c.layouts << ", keyval 0x" << std::hex << c.keyval << std::dec << " on keycode " << c.keycode << " in group "
       << c.group;
}

class GtkKeys : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(GtkKeys, MapToTheVirtualKeyOfTheirPlace) {
  const TKeyCase& c = GetParam();
  EXPECT_EQ(VirtualKeyOfKey(c.keyval, c.keycode, c.group, TTableKeyboard(c.layouts)), c.vk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GtkKeys,
    ::testing::Values(
        // The Latin layout first, either layout active.
        TKeyCase{"us,ru", GDK_KEY_a, 38, 0, 'A'}, TKeyCase{"us,ru", GDK_KEY_S, 39, 0, 'S'},
        TKeyCase{"us,ru", GDK_KEY_Cyrillic_ef, 38, 1, 'A'}, TKeyCase{"us,ru", GDK_KEY_Cyrillic_be, 59, 1, VK_OEM_COMMA},
        TKeyCase{"us,ru", GDK_KEY_exclam, 10, 0, '1'},
        // The Russian layout first and active: letters and punctuation by the
        // Latin layout's key, shifted or not.
        TKeyCase{"ru,us", GDK_KEY_Cyrillic_yeru, 39, 0, 'S'}, TKeyCase{"ru,us", GDK_KEY_Cyrillic_ES, 54, 0, 'C'},
        TKeyCase{"ru,us", GDK_KEY_Cyrillic_be, 59, 0, VK_OEM_COMMA},
        TKeyCase{"ru,us", GDK_KEY_Cyrillic_io, 49, 0, VK_OEM_3}, TKeyCase{"ru,us", GDK_KEY_period, 61, 0, VK_OEM_2},
        TKeyCase{"ru,us", GDK_KEY_comma, 61, 0, VK_OEM_2}, TKeyCase{"ru,us", GDK_KEY_numerosign, 12, 0, '3'},
        TKeyCase{"ru,us", GDK_KEY_Return, kReturnKey, 0, VK_RETURN},
        // ... and the Latin layout second and active.
        TKeyCase{"ru,us", GDK_KEY_s, 39, 1, 'S'}, TKeyCase{"ru,us", GDK_KEY_slash, 61, 1, VK_OEM_2},
        // No Latin layout at all: digits and punctuation by the key's own
        // symbol, letters with no virtual key.
        TKeyCase{"ru", GDK_KEY_numerosign, 12, 0, '3'}, TKeyCase{"ru", GDK_KEY_Cyrillic_yeru, 39, 0, 0},
        // Keys named by their symbol in any layout.
        TKeyCase{"ru,us", GDK_KEY_ISO_Left_Tab, 23, 0, VK_TAB}, TKeyCase{"ru,us", GDK_KEY_F8, 74, 0, VK_F8},
        TKeyCase{"ru,us", GDK_KEY_KP_Add, 86, 0, VK_ADD}, TKeyCase{"ru,us", GDK_KEY_KP_3, 89, 0, VK_NUMPAD0 + 3},
        TKeyCase{"ru,us", GDK_KEY_Menu, 135, 0, VK_APPS}, TKeyCase{"ru,us", GDK_KEY_Control_R, 105, 0, VK_CONTROL}));

}  // namespace
}  // namespace tabrix
