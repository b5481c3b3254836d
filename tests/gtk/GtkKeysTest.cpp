// Key values of GDK to virtual keys: by the key's place in the Latin layout,
// whatever layout typed it, as Windows gives virtual keys by key position.

#include <gtest/gtest.h>

#include "platform/gtk/GtkBackend.h"
#include "platform/win/window/WindowTypes.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gdk/gdkkeysyms.h>

namespace tabrix {
namespace {

struct TKeyCase {
  unsigned keyval;
  unsigned latin;
  int vk;
};

class GtkKeys : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(GtkKeys, MapToTheVirtualKeyOfTheirPlace) {
  EXPECT_EQ(VirtualKeyFromKeyval(GetParam().keyval, GetParam().latin), GetParam().vk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GtkKeys,
    ::testing::Values(
        TKeyCase{GDK_KEY_a, GDK_KEY_a, 'A'}, TKeyCase{GDK_KEY_Z, GDK_KEY_z, 'Z'}, TKeyCase{GDK_KEY_7, GDK_KEY_7, '7'},
        // Cyrillic letters on the keys of F and of the semicolon
        TKeyCase{GDK_KEY_Cyrillic_a, GDK_KEY_f, 'F'}, TKeyCase{GDK_KEY_Cyrillic_zhe, GDK_KEY_semicolon, VK_OEM_1},
        TKeyCase{GDK_KEY_Cyrillic_be, GDK_KEY_comma, VK_OEM_COMMA}, TKeyCase{GDK_KEY_Return, GDK_KEY_Return, VK_RETURN},
        TKeyCase{GDK_KEY_ISO_Left_Tab, GDK_KEY_Tab, VK_TAB}, TKeyCase{GDK_KEY_F8, GDK_KEY_F8, VK_F8},
        TKeyCase{GDK_KEY_KP_Add, GDK_KEY_KP_Add, VK_ADD}, TKeyCase{GDK_KEY_KP_3, GDK_KEY_KP_3, VK_NUMPAD0 + 3},
        TKeyCase{GDK_KEY_Menu, GDK_KEY_Menu, VK_APPS}, TKeyCase{GDK_KEY_Control_R, GDK_KEY_Control_R, VK_CONTROL},
        TKeyCase{GDK_KEY_Cyrillic_ZHE, 0, 0}));

}  // namespace
}  // namespace tabrix
