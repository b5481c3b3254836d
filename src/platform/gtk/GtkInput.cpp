#include "platform/gtk/GtkInput.h"

#include <cmath>

#include "platform/gtk/GtkKeys.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/WinUser.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace tabrix {

struct TGtkInput::TEvents {
  static TGtkInput& Self(gpointer data) { return *static_cast<TGtkInput*>(data); }

  // The keyboard came to the top-level or went elsewhere (another program,
  // a dialog of the toolkit's): Alt held across it is no menu key.
  static gboolean OnFocus(GtkWidget*, GdkEvent*, gpointer) {
    InputWithoutMessage();
    return FALSE;
  }

  // The pointer leaving the window or coming back. A button the window
  // manager keeps for itself (Alt with a button moves a window in openbox)
  // reaches us only so, as the pointer leaving for its grab and coming
  // back, in the same place. Alt held across it is no menu key.
  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing*, gpointer) {
    InputWithoutMessage();
    return FALSE;
  }

  static void OnCommit(GtkIMContext*, const char* text, gpointer data) {
    // Text the key being filtered typed travels with that key; an input
    // method's later text has no key.
    const std::u16string typed = Utf8ToUtf16(text ? text : "");
    if (Self(data).FFilteringKey)
      Self(data).FKeyText += typed;
    else
      InputText(typed);
  }

  static int ButtonKey(guint button) {
    switch (button) {
      case 1: return VK_LBUTTON;
      case 2: return VK_MBUTTON;
      case 3: return VK_RBUTTON;
      default: return 0;
    }
  }

  // The modifiers the desktop says are held before a key, a button or the
  // wheel: a release that went to a window gone since is made good first.
  static void HeldModifiers(guint state) {
    InputModifiersHeld(state & GDK_SHIFT_MASK, state & GDK_CONTROL_MASK, state & GDK_MOD1_MASK);
  }

  static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
    // The window system makes double clicks itself.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    HeldModifiers(e->state);
    const int x = Self(data).Device(e->x_root), y = Self(data).Device(e->y_root);
    const DWORD time = Self(data).EventTime(e->time);
    InputMouseMove(x, y, time);
    if (const int key = ButtonKey(e->button)) InputMouseButton(key, e->type == GDK_BUTTON_PRESS, x, y, time);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    InputMouseMove(Self(data).Device(e->x_root), Self(data).Device(e->y_root), Self(data).EventTime(e->time));
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    HeldModifiers(e->state);
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP) delta = WHEEL_DELTA;
    if (e->direction == GDK_SCROLL_DOWN) delta = -WHEEL_DELTA;
    if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-e->delta_y * WHEEL_DELTA);
    if (delta) InputMouseWheel(delta, Self(data).Device(e->x_root), Self(data).Device(e->y_root));
    return TRUE;
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
    HeldModifiers(e->state);
    const bool down = e->type == GDK_KEY_PRESS;
    const int vk = VirtualKeyOfEvent(*e);
    // A key without a virtual key (ISO_Next_Group, the layout switch of
    // Alt+Shift; ISO_Level3_Shift) still comes between Alt's press and its
    // release.
    if (!vk) InputWithoutMessage();
    // Alt with a character key: input methods type nothing then, but the
    // character is the key's mnemonic (WM_SYSCHAR after WM_SYSKEYDOWN).
    std::u16string chars;
    const bool alt = (e->state & GDK_MOD1_MASK) && !(e->state & GDK_CONTROL_MASK);
    if (down && alt)
      if (const gunichar u = gdk_keyval_to_unicode(e->keyval); u >= 0x20 && u < 0xD800)
        chars = std::u16string(1, static_cast<char16_t>(u));
    if (alt) {
      if (vk) InputKey(vk, down, chars);
      return TRUE;
    }
    // The key's characters come with its key and are typed only when the
    // key is translated (a menu shortcut types nothing): the input method's
    // text for the key, else Control with a letter its control character
    // and the editing keys theirs, as on Windows.
    Self(data).FFilteringKey = true;
    Self(data).FKeyText.clear();
    const bool filtered = gtk_im_context_filter_keypress(Self(data).FIm, e);
    Self(data).FFilteringKey = false;
    chars = std::move(Self(data).FKeyText);
    Self(data).FKeyText.clear();
    if (!filtered && down && (e->state & GDK_CONTROL_MASK) && vk >= 'A' && vk <= 'Z')
      chars = std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    else if (!filtered && down && (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB))
      chars = std::u16string(1, static_cast<char16_t>(vk == VK_ESCAPE ? 27 : vk));
    if (vk)
      InputKey(filtered && down && TakenByInputMethod(*e, vk, chars) ? VK_PROCESSKEY : vk, down, chars);
    else if (!chars.empty())
      InputText(chars);
    return TRUE;
  }

  // A key the input method filtered is its own (a step of an entry such as
  // Ctrl+Shift+U with hex digits, or the Return or Escape that ends it)
  // unless it typed just the key's own character, as any letter does
  // through the simple method: the window then hears of the key as
  // VK_PROCESSKEY with the typed text, never as the key itself, as on
  // Windows. Modifiers stay themselves so that the held state stays true.
  static bool TakenByInputMethod(const GdkEventKey& e, int vk, const std::u16string& typed) {
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
    const gunichar own = gdk_keyval_to_unicode(e.keyval);
    if (!own || typed.empty()) return true;
    char utf8[8] = {};
    g_unichar_to_utf8(own, utf8);
    return typed != Utf8ToUtf16(utf8);
  }
};

TGtkInput::TGtkInput(GtkIMContext* inputMethod, int scale) : FScale(scale) {
  FIm = inputMethod ? inputMethod : gtk_im_multicontext_new();
  g_signal_connect(FIm, "commit", G_CALLBACK(&TEvents::OnCommit), this);
}

TGtkInput::~TGtkInput() {
  if (FImWindow) gtk_im_context_set_client_window(FIm, nullptr);
  g_object_unref(FIm);
}

void TGtkInput::Listen(GtkWidget* window, GtkWidget* area) {
  g_signal_connect(area, "button-press-event", G_CALLBACK(&TEvents::OnButton), this);
  g_signal_connect(area, "button-release-event", G_CALLBACK(&TEvents::OnButton), this);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(&TEvents::OnMotion), this);
  g_signal_connect(area, "scroll-event", G_CALLBACK(&TEvents::OnScroll), this);
  g_signal_connect(area, "enter-notify-event", G_CALLBACK(&TEvents::OnCrossing), this);
  g_signal_connect(area, "leave-notify-event", G_CALLBACK(&TEvents::OnCrossing), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(&TEvents::OnKey), this);
  g_signal_connect(window, "key-release-event", G_CALLBACK(&TEvents::OnKey), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&TEvents::OnFocus), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(&TEvents::OnFocus), this);
}

void TGtkInput::Focused(HWND topLevel, GtkWidget* area) {
  FImWindow = gtk_widget_get_window(area);
  FImTop = topLevel.Id;
  gtk_im_context_set_client_window(FIm, FImWindow);
  gtk_im_context_focus_in(FIm);
  TellInputMethodCaret();
}

void TGtkInput::Forget(GtkWidget* area) {
  if (GdkWindow* g = gtk_widget_get_window(area); g && g == FImWindow) {
    gtk_im_context_set_client_window(FIm, nullptr);
    FImWindow = nullptr;
    FImTop = 0;
  }
}

// The input method's windows follow the caret of the window it types into.
void TGtkInput::CaretMoved(HWND topLevel, const RECT& caret) {
  FCaretTop = topLevel.Id;
  FCaret = caret;
  TellInputMethodCaret();
}

// The window system's coordinates are the monitor's device pixels; GTK's
// are its logical ones, FScale device pixels each.
int TGtkInput::Device(double logical) const { return static_cast<int>(std::floor(logical * FScale)); }

// An event's time on the window system's clock. The desktop's clock has
// another origin; an event is never handled before it happens, so the
// least lag seen between the two clocks is the nearest to their true
// offset, and events keep their own spacing whenever they are handled.
DWORD TGtkInput::EventTime(std::uint32_t time) {
  const DWORD now = GetTickCount();
  if (time == GDK_CURRENT_TIME) return now;
  if (!FEventClockKnown || static_cast<std::int32_t>(now - (time + FEventClockShift)) < 0) {
    FEventClockShift = now - time;
    FEventClockKnown = true;
  }
  return time + FEventClockShift;
}

// The caret's rectangle to the input method, when the caret is in the
// window it types into: the drawing area fills the window, so window
// coordinates are the area's.
void TGtkInput::TellInputMethodCaret() {
  if (!FImWindow || !FCaretTop || FCaretTop != FImTop) return;
  GdkRectangle r{FCaret.left, FCaret.top, FCaret.right - FCaret.left, FCaret.bottom - FCaret.top};
  gtk_im_context_set_cursor_location(FIm, &r);
}

}  // namespace tabrix
