#include "platform/gtk/GtkBackend.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include "platform/gtk/GtkFileDialog.h"
#include "platform/gtk/GtkInput.h"
#include "platform/gtk/GtkPrintDialog.h"
#include "platform/gtk/GtkServerPixels.h"
#include "platform/win/gdi/ScreenMetrics.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/WinUser.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#endif

namespace tabrix {

namespace {

struct TGtkWindow {
  GtkWidget* Window = nullptr;
  GtkWidget* Area = nullptr;
  // The geometry last asked of GTK (or reported by it): a change the window
  // system makes is passed on only when it differs, and a configure event
  // that only confirms it is not passed back. Nothing is asked at first, so
  // that the first position goes to the desktop (a window at (0, 0) too).
  RECT Told{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  // A window the desktop may resize and maximise (a thick frame).
  bool Sizeable = false;
  // The maximised state last asked of the desktop, until it answers (or a
  // second passes: it may refuse): what it reports before that is the old
  // state and is not taken back.
  bool ZoomAsked = false;
  gint64 ZoomAskedUntil = 0;
  // The road to the window's pixels on the X server.
  std::unique_ptr<TServerPixels> Pixels;
};

TScreenMetrics PrimaryMonitor();

class TGtkBackend final : public TWindowBackend {
 public:
  TGtkBackend(GtkIMContext* inputMethod, const TScreenMetrics& screen)
      : FScreen(screen),
        FScale(std::max(screen.PixelsPerInch / 96, 1)),
        FInput(std::make_unique<TGtkInput>(inputMethod, FScale)) {
    FStart = g_get_monotonic_time();
  }
  ~TGtkBackend() override {
    for (auto& [id, w] : FWindows) Forget(w);
    FInput.reset();
    // What is left goes to the display now: nothing touches the connection
    // afterwards, so its server may stop before the process ends (GTK ends a
    // program whose display goes away under a running main loop).
    if (GdkDisplay* d = gdk_display_get_default()) gdk_display_flush(d);
  }

  // The monitor as it is now: its work area is what the window manager
  // leaves free of panels (_NET_WORKAREA on X), and panels come and go. A
  // change of scale is not followed: the windows keep the one they began
  // with.
  TScreenMetrics Screen() override {
    const TScreenMetrics now = PrimaryMonitor();
    return now.PixelsPerInch == FScreen.PixelsPerInch ? now : FScreen;
  }

  DWORD TickCount() override { return static_cast<DWORD>((g_get_monotonic_time() - FStart) / 1000); }

  bool Wait(int timeoutMs) override {
    guint timer = 0;
    if (timeoutMs >= 0)
      timer = g_timeout_add(
          static_cast<guint>(timeoutMs), +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (timer && g_main_context_find_source_by_id(nullptr, timer)) g_source_remove(timer);
    return true;
  }

  // An event GDK holds or the display's connection has brought in already:
  // one turn of the loop hands it over (a key, a button) without waiting.
  bool TakeWaitingInput() override {
    if (!InputWaits()) return false;
    g_main_context_iteration(nullptr, FALSE);
    return true;
  }

  // Whether GDK holds an event or the display's connection has brought one
  // in. On X the connection is read without first sending the requests that
  // wait to go out, as gdk_events_pending does: the window system looks a
  // few times for each key, and each send wakes the server. What waits goes
  // out with the next picture, and before the loop waits at the latest.
  static bool InputWaits() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
      if (GdkEvent* held = gdk_display_peek_event(display)) {
        gdk_event_free(held);
        return true;
      }
      return XEventsQueued(GDK_DISPLAY_XDISPLAY(display), QueuedAfterReading) > 0;
    }
#endif
    return gdk_events_pending();
  }

  // Only another thread's post needs to end a wait: the main thread looks
  // for its own work before it waits again (WaitMessage peeks first), and a
  // wake-up sent from it only costs the next wait a turn of the loop.
  void Wake() override {
    if (std::this_thread::get_id() != FMainThread) g_main_context_wakeup(nullptr);
  }

  void TopLevelCreated(HWND window) override {
    TGtkWindow& w = FWindows[window.Id];
    const DWORD ex = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    const bool popup = GetWindow(window, GW_OWNER) || (ex & WS_EX_TOPMOST);
    w.Window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    UseDefaultVisual(w.Window);
    gtk_window_set_decorated(GTK_WINDOW(w.Window), FALSE);
    // A sizeable window tells the desktop only its least size, so that the
    // window manager's resizing, maximising and tiling reach it; any other
    // keeps the size the window system gives it.
    w.Sizeable = !popup && (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME);
    gtk_window_set_resizable(GTK_WINDOW(w.Window), w.Sizeable ? TRUE : FALSE);
    w.Area = gtk_drawing_area_new();
    if (w.Sizeable) {
      MINMAXINFO mmi{};
      mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
      mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      gtk_widget_set_size_request(w.Area, std::max(GtkSize(mmi.ptMinTrackSize.x), 1),
                                  std::max(GtkSize(mmi.ptMinTrackSize.y), 1));
    }
    gtk_container_add(GTK_CONTAINER(w.Window), w.Area);
    gtk_widget_add_events(w.Area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_widget_set_can_focus(w.Area, TRUE);
    gpointer id = GUINT_TO_POINTER(window.Id);
    g_signal_connect(w.Area, "draw", G_CALLBACK(&TGtkBackend::OnDraw), id);
    FInput->Listen(w.Window, w.Area);
    g_signal_connect(w.Window, "focus-in-event", G_CALLBACK(&TGtkBackend::OnFocusIn), id);
    g_signal_connect(w.Window, "delete-event", G_CALLBACK(&TGtkBackend::OnDelete), id);
    g_signal_connect(w.Window, "configure-event", G_CALLBACK(&TGtkBackend::OnConfigure), id);
    g_signal_connect(w.Window, "window-state-event", G_CALLBACK(&TGtkBackend::OnWindowState), id);
    w.Pixels = std::make_unique<TServerPixels>(w.Window, w.Area, FScale);
    TopLevelChanged(window);
  }

  void TopLevelChanged(HWND window) override {
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end()) return;
    TGtkWindow& w = it->second;
    RECT r;
    GetWindowRect(window, &r);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const bool zoomed = style & WS_MAXIMIZE, iconic = style & WS_MINIMIZE;
    const GdkWindow* g = gtk_widget_get_window(w.Window);
    const GdkWindowState state = g ? gdk_window_get_state(const_cast<GdkWindow*>(g)) : GdkWindowState(0);
    if (!zoomed && (state & GDK_WINDOW_STATE_MAXIMIZED)) {
      gtk_window_unmaximize(GTK_WINDOW(w.Window));
      AskedZoom(w, false);
    }
    if (!iconic && (state & GDK_WINDOW_STATE_ICONIFIED)) gtk_window_deiconify(GTK_WINDOW(w.Window));
    // A maximised window's rectangle is the desktop's to choose; it comes
    // back with the configure event.
    if (!zoomed) {
      const int width = std::max(GtkSize(r.right - r.left), 1), height = std::max(GtkSize(r.bottom - r.top), 1);
      if (r.right - r.left != w.Told.right - w.Told.left || r.bottom - r.top != w.Told.bottom - w.Told.top) {
        if (!w.Sizeable) gtk_widget_set_size_request(w.Area, width, height);
        gtk_window_resize(GTK_WINDOW(w.Window), width, height);
      }
      // A window the desktop places gets no position from us: GTK would
      // pass it on as the program's (PPosition) and the window manager
      // would keep it.
      if ((r.left != w.Told.left || r.top != w.Told.top) && !WindowPlacedByDesktop(window))
        gtk_window_move(GTK_WINDOW(w.Window), GtkPos(r.left), GtkPos(r.top));
    }
    w.Told = r;
    if (zoomed && !(state & GDK_WINDOW_STATE_MAXIMIZED)) {
      gtk_window_maximize(GTK_WINDOW(w.Window));
      AskedZoom(w, true);
    }
    if (iconic && !(state & GDK_WINDOW_STATE_ICONIFIED)) gtk_window_iconify(GTK_WINDOW(w.Window));
    const std::u16string title = GetWindowTextString(window);
    gtk_window_set_title(GTK_WINDOW(w.Window), Utf16ToUtf8(title).c_str());
    const bool visible = GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE;
    if (visible && !gtk_widget_get_visible(w.Window)) {
      gtk_widget_show_all(w.Window);
      if (GetActiveWindow() == window) Focus(window, w);
    } else if (!visible && gtk_widget_get_visible(w.Window)) {
      gtk_widget_hide(w.Window);
    }
  }

  void TopLevelDestroyed(HWND window) override {
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end()) return;
    Forget(it->second);
    FWindows.erase(it);
  }

  // On X the changed part goes to the window's pixels on the server at once.
  // Elsewhere (or when the server's pixels may not be the window's) nothing
  // is copied here: GTK is asked to draw the changed part again, and its
  // draw handler reads the window system's surface itself, within the parts
  // asked for.
  void Present(HWND window, const TGdiBitmap& surface, const RECT& dirty) override {
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end()) return;
    const int left = std::clamp<int>(dirty.left, 0, surface.Width());
    const int right = std::clamp<int>(dirty.right, left, surface.Width());
    const int top = std::clamp<int>(dirty.top, 0, surface.Height());
    const int bottom = std::clamp<int>(dirty.bottom, top, surface.Height());
    if (right <= left || bottom <= top) return;
    if (it->second.Pixels->Put(surface, RECT{left, top, right, bottom})) return;
    gtk_widget_queue_draw_area(it->second.Area, GtkPos(left), GtkPos(top), GtkSize(right) - GtkPos(left),
                               GtkSize(bottom) - GtkPos(top));
  }

  // On X the window's own pixels move on the server, and only what was
  // waiting to be drawn there moves along to be drawn at its new place;
  // elsewhere (or when the server's pixels may not be the window's) the
  // moved part is drawn again.
  void PresentMoved(HWND window, const TGdiBitmap& surface, const RECT& moved, int dx, int dy) override {
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end() || !it->second.Pixels->Move(surface, moved, dx, dy)) Present(window, surface, moved);
  }

  void Activated(HWND window) override {
    auto it = FWindows.find(window.Id);
    if (it != FWindows.end() && gtk_widget_get_visible(it->second.Window)) Focus(window, it->second);
  }

  void CaptureChanged(HWND window) override {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (!window) {
      gdk_seat_ungrab(seat);
      return;
    }
    TWindow_ForGrab(window, seat);
  }

  void SetCursorShape(unsigned id) override {
    const char* name = "default";
    switch (id) {
      case IDC_IBEAM: name = "text"; break;
      case IDC_WAIT: name = "wait"; break;
      case IDC_CROSS: name = "crosshair"; break;
      case IDC_SIZENWSE: name = "nwse-resize"; break;
      case IDC_SIZENESW: name = "nesw-resize"; break;
      case IDC_SIZEWE: name = "ew-resize"; break;
      case IDC_SIZENS: name = "ns-resize"; break;
      case IDC_SIZEALL: name = "move"; break;
      case IDC_NO: name = "not-allowed"; break;
      case IDC_HAND: name = "pointer"; break;
      case IDC_APPSTARTING: name = "progress"; break;
      case IDC_HELP: name = "help"; break;
      case IDC_HSPLIT: name = "col-resize"; break;
      case IDC_VSPLIT: name = "row-resize"; break;
      case 0: name = "none"; break;
      default: break;
    }
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_display_get_default(), name);
    for (auto& [wid, w] : FWindows)
      if (GdkWindow* g = gtk_widget_get_window(w.Area)) gdk_window_set_cursor(g, cursor);
    if (cursor) g_object_unref(cursor);
  }

  void SetPointerPos(int x, int y) override {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_device_warp(gdk_seat_get_pointer(seat), gdk_screen_get_default(), GtkPos(x), GtkPos(y));
  }

  void Beep(UINT) override { gdk_display_beep(gdk_display_get_default()); }

  void SetClipboardText(const std::u16string& text) override {
    const std::string utf8 = Utf16ToUtf8(text);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
  }

  bool GetClipboardText(std::u16string& text) override {
    gchar* utf8 = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!utf8) return false;
    text = Utf8ToUtf16(utf8);
    g_free(utf8);
    return true;
  }

  void CaretMoved(HWND topLevel, const RECT& caret) override { FInput->CaretMoved(topLevel, caret); }

  bool FileDialog(TFileDialogRequest& request) override {
    const TDialogOwner owner(*this);
    return RunGtkFileDialog(request, owner.Parent());
  }
  bool PrintSetupDialog(TPrintSetupRequest& request) override {
    const TDialogOwner owner(*this);
    return RunGtkPrintSetup(request, owner.Parent());
  }

 private:
  static TGtkBackend& Self() { return static_cast<TGtkBackend&>(WindowBackend()); }

  // A dialog of the toolkit's belongs to the window that opened it, the
  // active one: it is transient for that window's GTK window, so that the
  // window manager keeps it above the window and places it over it. When
  // it closes (also on an exception) the keyboard goes back to the active
  // window: without a window manager nothing else gives it back, and the
  // server would leave it to wherever the pointer is.
  class TDialogOwner {
   public:
    explicit TDialogOwner(TGtkBackend& backend) : FBackend(backend) {}
    ~TDialogOwner() { FBackend.Activated(GetActiveWindow()); }
    TDialogOwner(const TDialogOwner&) = delete;
    TDialogOwner& operator=(const TDialogOwner&) = delete;
    GtkWindow* Parent() const {
      auto it = FBackend.FWindows.find(GetActiveWindow().Id);
      return it == FBackend.FWindows.end() ? nullptr : GTK_WINDOW(it->second.Window);
    }

   private:
    TGtkBackend& FBackend;
  };

  // The window system's coordinates are the monitor's device pixels; GTK's
  // are its logical ones, FScale device pixels each. A position goes to the
  // logical pixel it lies in, a size to the logical pixels that cover it.
  int GtkPos(int device) const { return device >= 0 ? device / FScale : -((-device + FScale - 1) / FScale); }
  int GtkSize(int device) const { return device >= 0 ? (device + FScale - 1) / FScale : -(-device / FScale); }

  // On X, GDK may pick a visual other than the screen's default one (one
  // that suits GL); a window of another visual than the root's is not read
  // back as it shows by root-window captures (xwd -root shows a window that
  // overlaps another such window as black). Our surfaces are plain RGB, so
  // the default visual serves.
  static void UseDefaultVisual(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (!GDK_IS_X11_SCREEN(screen)) return;
    const Visual* root = DefaultVisualOfScreen(gdk_x11_screen_get_xscreen(screen));
    if (GdkVisual* v = root ? gdk_x11_screen_lookup_visual(screen, root->visualid) : nullptr)
      gtk_widget_set_visual(window, v);
#else
    (void)window;
#endif
  }

  // Whether the desktop holds the window maximised now. GDK learns it from a
  // property change that a window manager may send after the configure event
  // of the same maximising, so the property is read from the server itself.
  static bool DesktopMaximized(GtkWidget* window) {
    GdkWindow* g = gtk_widget_get_window(window);
    if (!g) return false;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(g)) {
      GdkDisplay* display = gdk_window_get_display(g);
      Display* x = GDK_DISPLAY_XDISPLAY(display);
      const Atom stateAtom = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
      const Atom vert = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_VERT");
      const Atom horz = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      gdk_x11_display_error_trap_push(display);
      const int status = XGetWindowProperty(x, GDK_WINDOW_XID(g), stateAtom, 0, 64, False, XA_ATOM, &type, &format,
                                            &count, &after, &data);
      gdk_x11_display_error_trap_pop_ignored(display);
      bool v = false, h = false;
      if (status == Success && data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
          v = v || atoms[i] == vert;
          h = h || atoms[i] == horz;
        }
      }
      if (data) XFree(data);
      return v && h;
    }
#endif
    return gdk_window_get_state(g) & GDK_WINDOW_STATE_MAXIMIZED;
  }

  static void AskedZoom(TGtkWindow& w, bool zoomed) {
    w.ZoomAsked = zoomed;
    w.ZoomAskedUntil = g_get_monotonic_time() + G_USEC_PER_SEC;
  }

  // Whether the desktop's report of `zoomed` is still the state before our
  // last request (the request is forgotten once the desktop agrees).
  static bool StaleZoom(TGtkWindow& w, bool zoomed) {
    if (!w.ZoomAskedUntil) return false;
    if (zoomed == w.ZoomAsked || g_get_monotonic_time() > w.ZoomAskedUntil) {
      w.ZoomAskedUntil = 0;
      return false;
    }
    return true;
  }

  void Focus(HWND window, TGtkWindow& w) {
    gtk_window_present(GTK_WINDOW(w.Window));
    gtk_widget_grab_focus(w.Area);
    FInput->Focused(window, w.Area);
  }

  // Lets go of a window whose GTK window goes: the input method and the
  // server's parts first, while its GTK window is still there.
  void Forget(TGtkWindow& w) {
    FInput->Forget(w.Area);
    w.Pixels.reset();
    gtk_widget_destroy(w.Window);
  }

  void TWindow_ForGrab(HWND window, GdkSeat* seat) {
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end()) {
      // A child window holds the capture: its top-level's GTK window grabs.
      const HWND top = GetAncestor(window, GA_ROOT);
      it = FWindows.find(top.Id);
      if (it == FWindows.end()) return;
    }
    if (GdkWindow* g = gtk_widget_get_window(it->second.Area))
      gdk_seat_grab(seat, g, GDK_SEAT_CAPABILITY_POINTER, FALSE, nullptr, nullptr, nullptr, nullptr);
  }

  // Draws the window's surface as the window system holds it (composed up to
  // date first); GTK has clipped `cr` to the parts to draw.
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer id) {
    const HWND window = HWND::FromId(GPOINTER_TO_UINT(id));
    if (Self().FWindows.find(window.Id) == Self().FWindows.end()) return TRUE;
    const TGdiBitmap* surface = WindowSurface(window);
    if (!surface || !surface->Bits() || surface->BitCount() != 32 || !surface->TopDown()) return TRUE;
    const int width = surface->Width(), height = surface->Height();
    const int stride = static_cast<int>(surface->Stride());
    if (stride != cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) return TRUE;
    // Only read: cairo takes the pixels for a source and writes none.
    cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<unsigned char*>(surface->Bits()),
                                                             CAIRO_FORMAT_RGB24, width, height, stride);
    // One surface pixel on one device pixel: drawn at the monitor's
    // resolution, never enlarged.
    cairo_surface_set_device_scale(s, Self().FScale, Self().FScale);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_surface_destroy(s);
    return TRUE;
  }

  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer id) {
    const HWND h = HWND::FromId(GPOINTER_TO_UINT(id));
    if (IsWindow(h) && GetActiveWindow() != h) SetActiveWindow(h);
    return FALSE;
  }

  // The desktop moved or resized the window (a window manager's key, a
  // desktop tool): the window system takes the new rectangle, with its
  // WM_MOVE and WM_SIZE. What only confirms the last request goes no further.
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer id) {
    auto it = Self().FWindows.find(GPOINTER_TO_UINT(id));
    const HWND h = HWND::FromId(GPOINTER_TO_UINT(id));
    if (it == Self().FWindows.end() || !IsWindow(h)) return FALSE;
    TGtkWindow& w = it->second;
    // The state first, so that the window keeps the rectangle it had as the
    // one to restore to.
    if (w.Sizeable && IsWindowVisible(h) && !IsIconic(h)) {
      const bool zoomed = DesktopMaximized(w.Window);
      // The geometry of the state we asked to leave: a newer one follows.
      if (StaleZoom(w, zoomed)) return FALSE;
      if (zoomed != static_cast<bool>(IsZoomed(h))) ShowWindow(h, zoomed ? SW_SHOWMAXIMIZED : SW_RESTORE);
      if (!IsWindow(h)) return FALSE;
    }
    // Compared in GTK's units: a rectangle GTK can only come near to (an odd
    // size at a scale of 2) is the window system's own, not the desktop's.
    const TGtkBackend& self = Self();
    RECT now;
    GetWindowRect(h, &now);
    auto sizeIs = [&](const RECT& r) {
      return e->width == self.GtkSize(r.right - r.left) && e->height == self.GtkSize(r.bottom - r.top);
    };
    const bool sameSize = sizeIs(now);
    const bool samePlace = e->x == self.GtkPos(now.left) && e->y == self.GtkPos(now.top);
    if (sameSize && samePlace) {
      w.Told = now;
      return FALSE;
    }
    // A size GTK still owes us from an earlier request is not the desktop's.
    const bool sizeFromUs = sizeIs(w.Told);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (samePlace) flags |= SWP_NOMOVE;
    if (sameSize || sizeFromUs) flags |= SWP_NOSIZE;
    if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE)) return FALSE;
    const int left = samePlace ? now.left : e->x * self.FScale, top = samePlace ? now.top : e->y * self.FScale;
    const RECT seen{left, top, left + e->width * self.FScale, top + e->height * self.FScale};
    w.Told = RECT{seen.left, seen.top, (flags & SWP_NOSIZE) ? seen.left + (now.right - now.left) : seen.right,
                  (flags & SWP_NOSIZE) ? seen.top + (now.bottom - now.top) : seen.bottom};
    SetWindowPos(h, HWND(), seen.left, seen.top, seen.right - seen.left, seen.bottom - seen.top, flags);
    return FALSE;
  }

  // The desktop maximised, minimised or restored the window (a window
  // manager's keys or buttons, a task bar, a desktop tool): the window system
  // takes the same state, with its WM_SIZE, as if the caption's box had been
  // used. The geometry follows in configure events.
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer id) {
    const HWND h = HWND::FromId(GPOINTER_TO_UINT(id));
    if (!IsWindow(h) || !IsWindowVisible(h)) return FALSE;
    const bool iconic = e->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    const bool zoomed = e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    if ((e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && iconic != static_cast<bool>(IsIconic(h)))
      ShowWindow(h, iconic ? SW_SHOWMINNOACTIVE : SW_RESTORE);
    auto it = Self().FWindows.find(GPOINTER_TO_UINT(id));
    if (it == Self().FWindows.end() || !IsWindow(h)) return FALSE;
    if (!iconic && (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && !StaleZoom(it->second, zoomed) &&
        zoomed != static_cast<bool>(IsZoomed(h)))
      ShowWindow(h, zoomed ? SW_SHOWMAXIMIZED : SW_RESTORE);
    return FALSE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer id) {
    PostMessageW(HWND::FromId(GPOINTER_TO_UINT(id)), WM_CLOSE, 0, 0);
    return TRUE;
  }

  // The monitor the back end was made on, and its device pixels per
  // logical pixel of GTK (its scale).
  TScreenMetrics FScreen;
  int FScale = 1;
  gint64 FStart = 0;
  std::thread::id FMainThread = std::this_thread::get_id();
  // Keys, pointer and the input method; reset before the display is flushed.
  std::unique_ptr<TGtkInput> FInput;
  std::map<std::uint32_t, TGtkWindow> FWindows;
};

// The primary monitor as the window system's screen: its size and work
// area in device pixels, 96 pixels per inch for each of GTK's scale. Fonts and layouts keep their pixel sizes, so a
// scaled monitor shows everything small but sharp and whole, as the platform shows a program that knows the monitor's
// scale but does not enlarge its forms.
TScreenMetrics PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  const int scale = std::max(gdk_monitor_get_scale_factor(monitor), 1);
  GdkRectangle geometry{}, work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  TScreenMetrics m;
  m.Width = geometry.width * scale;
  m.Height = geometry.height * scale;
  m.PixelsPerInch = 96 * scale;
  m.WorkArea = RECT{work.x * scale, work.y * scale, (work.x + work.width) * scale, (work.y + work.height) * scale};
  return m;
}

}  // namespace

std::unique_ptr<TWindowBackend> CreateGtkBackend(GtkIMContext* inputMethod) {
  // The window system draws into its own bitmaps and never through GL; left
  // on, GDK probes GL as the display opens and loads the whole Mesa driver
  // stack (and LLVM with it), half of the editor's memory at start-up.
  setenv("GDK_GL", "disable", 1);
  if (!gtk_init_check(nullptr, nullptr)) {
    if (inputMethod) g_object_unref(inputMethod);
    return nullptr;
  }
  return std::make_unique<TGtkBackend>(inputMethod, PrimaryMonitor());
}

}  // namespace tabrix
