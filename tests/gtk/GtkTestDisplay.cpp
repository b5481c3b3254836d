// What the real-display tests ask of the toolkit and of the X server: which
// GTK window shows a top-level of ours, whether the server has mapped it and
// given it the keyboard, and the steps a person takes inside whatever loop
// the program runs.

#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/Menus.h"

// After our headers: GLib defines TRUE and FALSE as macros, and Xlib's
// macros (KeyPress, None, Status...) clash with names of ours.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace tabrix::test {
namespace {

// The visible GTK top-levels.
std::vector<GtkWindow*> VisibleToplevels() {
  std::vector<GtkWindow*> found;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) found.push_back(GTK_WINDOW(l->data));
  g_list_free(all);
  return found;
}

// The GTK window that shows the top-level `window`: by its title, or, for
// a window without one (drop-down lists, menus), by its place and size on
// the screen.
GtkWindow* GtkWindowOf(HWND window) {
  const std::string title = Utf16ToUtf8(GetWindowTextString(window));
  RECT r;
  GetWindowRect(window, &r);
  for (GtkWindow* w : VisibleToplevels()) {
    const char* t = gtk_window_get_title(w);
    if (!title.empty()) {
      if (t && title == t) return w;
      continue;
    }
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    if (!g) continue;
    int x, y;
    gdk_window_get_origin(g, &x, &y);
    if (x == r.left && y == r.top && gdk_window_get_width(g) == r.right - r.left &&
        gdk_window_get_height(g) == r.bottom - r.top)
      return w;
  }
  return nullptr;
}

GtkWindow* ToolkitWindowTitled(const std::string& title) {
  for (GtkWindow* w : VisibleToplevels())
    if (const char* t = gtk_window_get_title(w); t && title == t) return w;
  return nullptr;
}

// Whether the X server shows the GTK window now (its map state is asked of
// the server, not taken from events that may still be on their way).
bool ServerShows(GtkWindow* w) {
  GdkWindow* g = w ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
  if (!g || !GDK_IS_X11_WINDOW(g)) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), &a)) return false;
  return a.map_state == IsViewable;
}

bool KeyboardIn(GtkWindow* w) { return w && ServerShows(w) && gtk_window_has_toplevel_focus(w); }

// Ends whatever loop the program is in, innermost first: a menu, the
// toolkit's dialogs, a modal form of ours.
void CloseWhatIsOpen() {
  EndMenu();
  for (GtkWindow* w : VisibleToplevels())
    if (GTK_IS_DIALOG(w)) gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
  if (TCustomForm* f = Screen().ActiveForm(); f && f->Modal()) f->ModalResult = mrCancel;
}

}  // namespace

bool UseGtkDisplay(const std::string& name) {
  // The first time, CreateGtkBackend sets GTK up on $DISPLAY.
  static bool first = true;
  if (first) {
    first = false;
    return true;
  }
  GdkDisplayManager* manager = gdk_display_manager_get();
  GdkDisplay* current = gdk_display_manager_get_default_display(manager);
  if (!current || name == gdk_display_get_name(current)) return true;
  GdkDisplay* opened = gdk_display_open(name.c_str());
  if (!opened) return false;
  gdk_display_manager_set_default_display(manager, opened);
  return true;
}

int KeyboardGroupOf(unsigned keyval) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  int group = -1;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count)) {
    for (gint i = 0; i < count; ++i)
      if (keys[i].level == 0 && (group < 0 || keys[i].group < group)) group = keys[i].group;
    g_free(keys);
  }
  return group;
}

void SyncDisplay() {
  Application().ProcessMessages();
  if (GdkDisplay* d = gdk_display_get_default()) gdk_display_sync(d);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  Application().ProcessMessages();
}

bool WaitUnreadFromServer(int ms) {
  GdkDisplay* d = gdk_display_get_default();
  if (!d || !GDK_IS_X11_DISPLAY(d)) return false;
  pollfd connection{ConnectionNumber(GDK_DISPLAY_XDISPLAY(d)), POLLIN, 0};
  return ::poll(&connection, 1, ms) == 1;
}

bool IsOnScreen(HWND window) { return ServerShows(GtkWindowOf(window)); }

bool HasKeyboard(HWND window) { return KeyboardIn(GtkWindowOf(window)); }

bool ToolkitWindowHasKeyboard(const std::string& title) { return KeyboardIn(ToolkitWindowTitled(title)); }

bool ToolkitWindowShown(const std::string& title) { return ServerShows(ToolkitWindowTitled(title)); }

bool ToolkitWindowTransientFor(const std::string& title, HWND owner) {
  GtkWindow* dialog = ToolkitWindowTitled(title);
  GtkWindow* parent = GtkWindowOf(owner);
  GdkWindow* d = dialog ? gtk_widget_get_window(GTK_WIDGET(dialog)) : nullptr;
  GdkWindow* p = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
  if (!d || !p || !GDK_IS_X11_WINDOW(d) || !GDK_IS_X11_WINDOW(p)) return false;
  Window hint = 0;
  return XGetTransientForHint(GDK_WINDOW_XDISPLAY(d), GDK_WINDOW_XID(d), &hint) && hint == GDK_WINDOW_XID(p);
}

bool WaitOnScreen(HWND window, int ms) {
  const bool shown = SettleUntil(ms, [&] { return IsOnScreen(window); });
  SyncDisplay();
  return shown;
}

bool WaitKeyboard(HWND window, int ms) {
  const bool has = SettleUntil(ms, [&] { return HasKeyboard(window); });
  SyncDisplay();
  return has;
}

// ---------------------------------------------------------------------------

struct TSteps::TStep {
  std::string What;
  std::function<bool()> When;
  std::function<void()> Act;
};

TSteps::TSteps(int boundMs) : FBoundMs(boundMs) {
  FSince = std::chrono::steady_clock::now();
  FSource = g_timeout_add(
      20,
      +[](gpointer self) -> gboolean {
        static_cast<TSteps*>(self)->Tick();
        return G_SOURCE_CONTINUE;
      },
      this);
}

TSteps::~TSteps() {
  if (FSource) g_source_remove(FSource);
}

TSteps& TSteps::Then(std::string what, std::function<bool()> when, std::function<void()> act) {
  FSteps.push_back(std::make_unique<TStep>(TStep{std::move(what), std::move(when), std::move(act)}));
  return *this;
}

TSteps& TSteps::Then(std::string what, std::function<void()> act) {
  return Then(
      std::move(what), [] { return true; }, std::move(act));
}

bool TSteps::Finished() const { return FNext >= FSteps.size(); }

std::string TSteps::Failure() const {
  if (Finished()) return "";
  return (FGaveUp ? "gave up waiting for: " : "still waiting for: ") + FSteps[FNext]->What;
}

void TSteps::Tick() {
  if (FBusy) return;
  FBusy = true;
  const auto now = std::chrono::steady_clock::now();
  if (FGaveUp) {
    // The loop the step waited in may be nested in another: each is closed
    // in turn.
    if (now - FSince > std::chrono::milliseconds(250)) {
      FSince = now;
      CloseWhatIsOpen();
    }
  } else if (!Finished()) {
    TStep& step = *FSteps[FNext];
    if (step.When()) {
      // What the program asked of the display is done before a person acts
      // on it.
      if (GdkDisplay* d = gdk_display_get_default()) gdk_display_sync(d);
      step.Act();
      ++FNext;
      FSince = std::chrono::steady_clock::now();
    } else if (now - FSince > std::chrono::milliseconds(FBoundMs)) {
      FGaveUp = true;
      FSince = now;
      CloseWhatIsOpen();
    }
  }
  FBusy = false;
}

}  // namespace tabrix::test
