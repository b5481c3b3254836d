#include "platform/gtk/GtkBackend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gtk/GtkFileDialog.h"
#include "platform/gtk/GtkKeys.h"
#include "platform/gtk/GtkPrintDialog.h"
#include "platform/win/gdi/ScreenMetrics.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/WinUser.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
// After Xlib's types, which gdkx.h brings.
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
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
#ifdef GDK_WINDOWING_X11
  // The graphics context that moves the window's pixels on the server
  // (made at the first move), and its display.
  GC MoveGc = nullptr;
  Display* MoveGcDisplay = nullptr;
  // Whether the window's visual takes the surface's pixels as they are
  // (24 bits of red, green and blue in a 32-bit pixel): known at the first
  // put.
  bool PutChecked = false;
  bool PutFits = false;
  // Memory shared with the server, laid out as the surface, through which
  // large parts go to the server without passing through the connection:
  // made at the first large put, made again for a surface of another size.
  // The server reads it when it carries out a put, so a part it may still
  // be reading is not written again before it is known to be done.
  struct TSharedStage {
    XShmSegmentInfo Segment{};
    XImage* Image = nullptr;
    RECT Reading{};  // the box of the parts put since the server was last known done
    unsigned long LastSerial = 0;
  };
  std::unique_ptr<TSharedStage> Stage;
  bool StageRefused = false;  // the server shares no memory with us
  // The moves sent to the server and not yet known to be behind its latest
  // report on the window (the request's serial, the pixels moved there and
  // by how much).
  struct TScreenMove {
    unsigned long Serial;
    RECT Moved;
    int Dx, Dy;
  };
  std::deque<TScreenMove> Moves;
#endif
};

#ifdef GDK_WINDOWING_X11
// The serial of the request just sent: read once it is sent, as another
// library on the connection may have sent requests of its own meanwhile.
unsigned long SentRequest(Display* x) { return NextRequest(x) - 1; }

// Frees an image whose pixels are the shared block's, never its own.
void DestroySharedImage(XImage* image) {
  image->data = nullptr;
  XDestroyImage(image);
}

void ReleaseStage(Display* x, std::unique_ptr<TGtkWindow::TSharedStage>& stage) {
  if (!stage) return;
  XShmDetach(x, &stage->Segment);
  DestroySharedImage(stage->Image);
  shmdt(stage->Segment.shmaddr);
  stage.reset();
}
#endif

// Frees what the window holds on the server beside its GTK window.
void ReleaseServerParts(TGtkWindow& w) {
#ifdef GDK_WINDOWING_X11
  if (w.MoveGcDisplay) ReleaseStage(w.MoveGcDisplay, w.Stage);
  if (w.MoveGc) XFreeGC(w.MoveGcDisplay, w.MoveGc);
  w.MoveGc = nullptr;
#else
  (void)w;
#endif
}

TScreenMetrics PrimaryMonitor();

#ifdef GDK_WINDOWING_X11
// The server reports on every move (NoExpose at least); this many moves are
// kept should its reports stop coming.
constexpr std::size_t kMovesKept = 256;
#endif

class TGtkBackend final : public TWindowBackend {
 public:
  TGtkBackend(GtkIMContext* inputMethod, const TScreenMetrics& screen)
      : FScreen(screen), FScale(std::max(screen.PixelsPerInch / 96, 1)) {
    FStart = g_get_monotonic_time();
    FIm = inputMethod ? inputMethod : gtk_im_multicontext_new();
    g_signal_connect(FIm, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer) {
                       // Text the key being filtered typed travels with that
                       // key; an input method's later text has no key.
                       const std::u16string typed = Utf8ToUtf16(text ? text : "");
                       if (Self().FFilteringKey)
                         Self().FKeyText += typed;
                       else
                         InputText(typed);
                     }),
                     nullptr);
  }
  ~TGtkBackend() override {
    if (FImWindow) gtk_im_context_set_client_window(FIm, nullptr);
    for (auto& [id, w] : FWindows) {
      ReleaseServerParts(w);
      gtk_widget_destroy(w.Window);
    }
    g_object_unref(FIm);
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
    if (!gdk_events_pending()) return false;
    g_main_context_iteration(nullptr, FALSE);
    return true;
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
                                      GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    gtk_widget_set_can_focus(w.Area, TRUE);
    gpointer id = GUINT_TO_POINTER(window.Id);
    g_signal_connect(w.Area, "draw", G_CALLBACK(&TGtkBackend::OnDraw), id);
    g_signal_connect(w.Area, "button-press-event", G_CALLBACK(&TGtkBackend::OnButton), id);
    g_signal_connect(w.Area, "button-release-event", G_CALLBACK(&TGtkBackend::OnButton), id);
    g_signal_connect(w.Area, "motion-notify-event", G_CALLBACK(&TGtkBackend::OnMotion), id);
    g_signal_connect(w.Area, "scroll-event", G_CALLBACK(&TGtkBackend::OnScroll), id);
    g_signal_connect(w.Window, "key-press-event", G_CALLBACK(&TGtkBackend::OnKey), id);
    g_signal_connect(w.Window, "key-release-event", G_CALLBACK(&TGtkBackend::OnKey), id);
    g_signal_connect(w.Window, "focus-in-event", G_CALLBACK(&TGtkBackend::OnFocusIn), id);
    g_signal_connect(w.Window, "delete-event", G_CALLBACK(&TGtkBackend::OnDelete), id);
    g_signal_connect(w.Window, "configure-event", G_CALLBACK(&TGtkBackend::OnConfigure), id);
    g_signal_connect(w.Window, "window-state-event", G_CALLBACK(&TGtkBackend::OnWindowState), id);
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
      if (GetActiveWindow() == window) Focus(w);
    } else if (!visible && gtk_widget_get_visible(w.Window)) {
      gtk_widget_hide(w.Window);
    }
  }

  void TopLevelDestroyed(HWND window) override {
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end()) return;
    if (GdkWindow* g = gtk_widget_get_window(it->second.Area); g && g == FImWindow) {
      gtk_im_context_set_client_window(FIm, nullptr);
      FImWindow = nullptr;
      FImTop = 0;
    }
    ReleaseServerParts(it->second);
    gtk_widget_destroy(it->second.Window);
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
    if (PutOnScreen(window, it->second, surface, RECT{left, top, right, bottom})) return;
    gtk_widget_queue_draw_area(it->second.Area, GtkPos(left), GtkPos(top), GtkSize(right) - GtkPos(left),
                               GtkSize(bottom) - GtkPos(top));
  }

  // On X the window's own pixels move on the server, and only what was
  // waiting to be drawn there moves along to be drawn at its new place;
  // elsewhere (or when the server's pixels may not be the window's) the
  // moved part is drawn again.
  void PresentMoved(HWND window, const TGdiBitmap& surface, const RECT& moved, int dx, int dy) override {
    if (!MoveOnScreen(window, surface, moved, dx, dy)) Present(window, surface, moved);
  }

  void Activated(HWND window) override {
    auto it = FWindows.find(window.Id);
    if (it != FWindows.end() && gtk_widget_get_visible(it->second.Window)) Focus(it->second);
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

  // The input method's windows follow the caret of the window it types into.
  void CaretMoved(HWND topLevel, const RECT& caret) override {
    FCaretTop = topLevel.Id;
    FCaret = caret;
    TellInputMethodCaret();
  }

  bool FileDialog(TFileDialogRequest& request) override { return RunGtkFileDialog(request); }
  bool PrintSetupDialog(TPrintSetupRequest& request) override { return RunGtkPrintSetup(request); }

 private:
  static TGtkBackend& Self() { return static_cast<TGtkBackend&>(WindowBackend()); }

  // The window system's coordinates are the monitor's device pixels; GTK's
  // are its logical ones, FScale device pixels each. A position goes to the
  // logical pixel it lies in, a size to the logical pixels that cover it.
  int GtkPos(int device) const { return device >= 0 ? device / FScale : -((-device + FScale - 1) / FScale); }
  int GtkSize(int device) const { return device >= 0 ? (device + FScale - 1) / FScale : -(-device / FScale); }
  int Device(double logical) const { return static_cast<int>(std::floor(logical * FScale)); }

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

  void Focus(TGtkWindow& w) {
    gtk_window_present(GTK_WINDOW(w.Window));
    gtk_widget_grab_focus(w.Area);
    FImWindow = gtk_widget_get_window(w.Area);
    FImTop = 0;
    for (const auto& [id, other] : FWindows)
      if (&other == &w) FImTop = id;
    gtk_im_context_set_client_window(FIm, FImWindow);
    gtk_im_context_focus_in(FIm);
    TellInputMethodCaret();
  }

  // The caret's rectangle to the input method, when the caret is in the
  // window it types into: the drawing area fills the window, so window
  // coordinates are the area's.
  void TellInputMethodCaret() {
    if (!FImWindow || !FCaretTop || FCaretTop != FImTop) return;
    GdkRectangle r{FCaret.left, FCaret.top, FCaret.right - FCaret.left, FCaret.bottom - FCaret.top};
    gtk_im_context_set_cursor_location(FIm, &r);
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

#ifdef GDK_WINDOWING_X11
  // The window's X window when its pixels are the surface's one for one (the
  // area fills the window at the surface's size, at scale 1, mapped), with
  // the graphics context that draws on it made.
  GdkWindow* ServerWindow(HWND window, TGtkWindow& w, const TGdiBitmap& surface) {
    if (FScale != 1) return nullptr;
    GdkWindow* top = gtk_widget_get_window(w.Window);
    GdkWindow* area = gtk_widget_get_window(w.Area);
    if (!top || !area || !GDK_IS_X11_WINDOW(top) || !gdk_window_is_viewable(top)) return nullptr;
    int ax = 0, ay = 0;
    gdk_window_get_position(area, &ax, &ay);
    if (ax != 0 || ay != 0 || gdk_window_get_width(top) != surface.Width() ||
        gdk_window_get_height(top) != surface.Height() || gdk_window_get_width(area) != surface.Width() ||
        gdk_window_get_height(area) != surface.Height())
      return nullptr;
    if (!w.MoveGc) {
      Display* x = GDK_WINDOW_XDISPLAY(top);
      XGCValues values{};
      values.graphics_exposures = True;
      w.MoveGc = XCreateGC(x, GDK_WINDOW_XID(top), GCGraphicsExposures, &values);
      w.MoveGcDisplay = x;
      gdk_window_add_filter(top, &TGtkBackend::OnMoveExposure, GUINT_TO_POINTER(window.Id));
    }
    return top;
  }
#endif

  // Puts the part `rect` of the surface (within it) on the window's pixels
  // on the server: at once, in order with the moves, with no GTK draw (a
  // turn of its frame clock, a buffer and a copy of the pixels into it).
  bool PutOnScreen(HWND window, TGtkWindow& w, const TGdiBitmap& surface, const RECT& rect) {
#ifdef GDK_WINDOWING_X11
    if (!surface.Bits() || surface.BitCount() != 32 || !surface.TopDown() ||
        surface.Stride() != static_cast<std::size_t>(surface.Width()) * 4)
      return false;
    GdkWindow* top = ServerWindow(window, w, surface);
    if (!top) return false;
    if (!w.PutChecked) {
      GdkVisual* visual = gdk_window_get_visual(top);
      guint32 red = 0, green = 0, blue = 0;
      gdk_visual_get_red_pixel_details(visual, &red, nullptr, nullptr);
      gdk_visual_get_green_pixel_details(visual, &green, nullptr, nullptr);
      gdk_visual_get_blue_pixel_details(visual, &blue, nullptr, nullptr);
      w.PutFits = gdk_visual_get_depth(visual) == 24 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
      w.PutChecked = true;
    }
    if (!w.PutFits) return false;
    if (PutShared(w, top, surface, rect)) return true;
    // The surface's own pixels, read in place: blue, green, red and a
    // spare byte, lowest first.
    XImage image{};
    image.width = surface.Width();
    image.height = surface.Height();
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<BYTE*>(surface.Bits()));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = static_cast<int>(surface.Stride());
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    if (!XInitImage(&image)) return false;
    XPutImage(GDK_WINDOW_XDISPLAY(top), GDK_WINDOW_XID(top), w.MoveGc, &image, rect.left, rect.top, rect.left,
              rect.top, static_cast<unsigned>(rect.right - rect.left), static_cast<unsigned>(rect.bottom - rect.top));
    return true;
#else
    (void)window, (void)w, (void)surface, (void)rect;
    return false;
#endif
  }

#ifdef GDK_WINDOWING_X11
  // Puts a large part through memory shared with the server: the part is
  // copied there and the server reads it from there, where through the
  // connection it would be copied into the connection's buffer and then
  // through the socket. False when the part is small, or the server cannot
  // share memory (another machine's, or one that may not read ours).
  bool PutShared(TGtkWindow& w, GdkWindow* top, const TGdiBitmap& surface, const RECT& rect) {
    constexpr LONG kLeastSharedPixels = 64 * 1024;
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (w.StageRefused || width * height < kLeastSharedPixels) return false;
    Display* x = GDK_WINDOW_XDISPLAY(top);
    if (w.Stage && (w.Stage->Image->width != surface.Width() || w.Stage->Image->height != surface.Height()))
      ReleaseStage(x, w.Stage);
    if (!w.Stage && !(w.Stage = MakeStage(top, surface.Width(), surface.Height()))) {
      w.StageRefused = true;
      return false;
    }
    TGtkWindow::TSharedStage& stage = *w.Stage;
    // A part the server may still be reading waits until it is done.
    if (!IsRectEmpty(&stage.Reading)) {
      RECT both{};
      const bool done = static_cast<long>(LastKnownRequestProcessed(x) - stage.LastSerial) >= 0;
      if (!done && IntersectRect(&both, &stage.Reading, &rect)) XSync(x, False);
      if (done || !IsRectEmpty(&both)) stage.Reading = RECT{};
    }
    const std::size_t stride = surface.Stride();
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.left) * 4;
      std::memcpy(stage.Segment.shmaddr + offset, surface.Bits() + offset, bytes);
    }
    XShmPutImage(x, GDK_WINDOW_XID(top), w.MoveGc, stage.Image, rect.left, rect.top, rect.left, rect.top,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), False);
    stage.LastSerial = SentRequest(x);
    UnionRect(&stage.Reading, &stage.Reading, &rect);
    return true;
  }

  // A block shared with the server for a surface of `width` x `height`
  // pixels; none when the server has no shared memory or cannot attach it.
  // The block is private to us and the server, and is removed as soon as
  // both hold it, so that it goes with the last of them.
  static std::unique_ptr<TGtkWindow::TSharedStage> MakeStage(GdkWindow* top, int width, int height) {
    Display* x = GDK_WINDOW_XDISPLAY(top);
    if (!XShmQueryExtension(x)) return nullptr;
    auto stage = std::make_unique<TGtkWindow::TSharedStage>();
    Visual* visual = GDK_VISUAL_XVISUAL(gdk_window_get_visual(top));
    stage->Image = XShmCreateImage(x, visual, 24, ZPixmap, nullptr, &stage->Segment, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height));
    if (!stage->Image) return nullptr;
    const auto refuse = [&stage] {
      DestroySharedImage(stage->Image);
      return nullptr;
    };
    if (stage->Image->bits_per_pixel != 32 || stage->Image->byte_order != LSBFirst ||
        stage->Image->bytes_per_line != width * 4)
      return refuse();
    const std::size_t size = static_cast<std::size_t>(stage->Image->bytes_per_line) * static_cast<std::size_t>(height);
    stage->Segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (stage->Segment.shmid < 0) return refuse();
    void* address = shmat(stage->Segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(stage->Segment.shmid, IPC_RMID, nullptr);
      return refuse();
    }
    stage->Segment.shmaddr = stage->Image->data = static_cast<char*>(address);
    stage->Segment.readOnly = True;
    GdkDisplay* display = gdk_window_get_display(top);
    gdk_x11_display_error_trap_push(display);
    XShmAttach(x, &stage->Segment);
    XSync(x, False);
    const bool attached = gdk_x11_display_error_trap_pop(display) == 0;
    shmctl(stage->Segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
      shmdt(address);
      return refuse();
    }
    return stage;
  }
#endif

  bool MoveOnScreen(HWND window, const TGdiBitmap& surface, const RECT& moved, int dx, int dy) {
#ifdef GDK_WINDOWING_X11
    auto it = FWindows.find(window.Id);
    if (it == FWindows.end() || IsRectEmpty(&moved)) return false;
    TGtkWindow& w = it->second;
    GdkWindow* top = ServerWindow(window, w, surface);
    if (!top) return false;
    Display* x = GDK_WINDOW_XDISPLAY(top);
    const Window xid = GDK_WINDOW_XID(top);
    // What GDK was to draw moves with the pixels: the parts of it the move
    // reads are drawn at their new place too.
    cairo_region_t* pending = gdk_window_get_update_area(top);
    XCopyArea(x, xid, xid, w.MoveGc, moved.left - dx, moved.top - dy, static_cast<unsigned>(moved.right - moved.left),
              static_cast<unsigned>(moved.bottom - moved.top), moved.left, moved.top);
    if (w.Moves.size() >= kMovesKept) w.Moves.pop_front();
    w.Moves.push_back(TGtkWindow::TScreenMove{SentRequest(x), moved, dx, dy});
    if (pending) {
      cairo_region_t* along = cairo_region_copy(pending);
      const cairo_rectangle_int_t source{moved.left - dx, moved.top - dy, moved.right - moved.left,
                                         moved.bottom - moved.top};
      cairo_region_intersect_rectangle(along, &source);
      cairo_region_translate(along, dx, dy);
      cairo_region_union(pending, along);
      gdk_window_invalidate_region(top, pending, TRUE);
      cairo_region_destroy(along);
      cairo_region_destroy(pending);
    }
    return true;
#else
    (void)window, (void)surface, (void)moved, (void)dx, (void)dy;
    return false;
#endif
  }

#ifdef GDK_WINDOWING_X11
  // What the server reports of the window's pixels, for the moves made
  // since: a move read pixels the server did not have (a window lay over
  // them) and says where they went (GraphicsExpose), or the server lost
  // pixels (Expose, which GDK draws again itself). Either report is of the
  // pixels as they lay before the moves the server made after it, and those
  // moves carried what was lost along: that is drawn again too.
  static GdkFilterReturn OnMoveExposure(GdkXEvent* xevent, GdkEvent*, gpointer id) {
    const auto* e = static_cast<const XEvent*>(xevent);
    if (e->type != GraphicsExpose && e->type != Expose && e->type != NoExpose) return GDK_FILTER_CONTINUE;
    auto it = Self().FWindows.find(GPOINTER_TO_UINT(id));
    if (it == Self().FWindows.end()) return GDK_FILTER_CONTINUE;
    TGtkWindow& w = it->second;
    const unsigned long serial = e->xany.serial;
    // Moves the server made before this report are behind every later one.
    while (!w.Moves.empty() && static_cast<long>(w.Moves.front().Serial - serial) <= 0) w.Moves.pop_front();
    if (e->type == NoExpose) return GDK_FILTER_CONTINUE;
    const bool graphics = e->type == GraphicsExpose;
    const cairo_rectangle_int_t lost = graphics ? cairo_rectangle_int_t{e->xgraphicsexpose.x, e->xgraphicsexpose.y,
                                                                        e->xgraphicsexpose.width,
                                                                        e->xgraphicsexpose.height}
                                                : cairo_rectangle_int_t{e->xexpose.x, e->xexpose.y, e->xexpose.width,
                                                                        e->xexpose.height};
    cairo_region_t* redraw = cairo_region_create_rectangle(&lost);
    for (const TGtkWindow::TScreenMove& m : w.Moves) {
      cairo_region_t* carried = cairo_region_copy(redraw);
      const cairo_rectangle_int_t source{m.Moved.left - m.Dx, m.Moved.top - m.Dy, m.Moved.right - m.Moved.left,
                                         m.Moved.bottom - m.Moved.top};
      cairo_region_intersect_rectangle(carried, &source);
      cairo_region_translate(carried, m.Dx, m.Dy);
      cairo_region_union(redraw, carried);
      cairo_region_destroy(carried);
    }
    if (!graphics) cairo_region_subtract_rectangle(redraw, &lost);  // GDK's own
    if (!cairo_region_is_empty(redraw))
      if (GdkWindow* g = gtk_widget_get_window(w.Window)) gdk_window_invalidate_region(g, redraw, TRUE);
    cairo_region_destroy(redraw);
    return GDK_FILTER_CONTINUE;
  }
#endif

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

  // An event's time on the window system's clock. The desktop's clock has
  // another origin; an event is never handled before it happens, so the
  // least lag seen between the two clocks is the nearest to their true
  // offset, and events keep their own spacing whenever they are handled.
  DWORD EventTime(guint32 time) {
    const DWORD now = TickCount();
    if (time == GDK_CURRENT_TIME) return now;
    if (!FEventClockKnown || static_cast<std::int32_t>(now - (time + FEventClockShift)) < 0) {
      FEventClockShift = now - time;
      FEventClockKnown = true;
    }
    return time + FEventClockShift;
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

  static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer) {
    // The window system makes double clicks itself.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    HeldModifiers(e->state);
    const int x = Self().Device(e->x_root), y = Self().Device(e->y_root);
    const DWORD time = Self().EventTime(e->time);
    InputMouseMove(x, y, time);
    if (const int key = ButtonKey(e->button)) InputMouseButton(key, e->type == GDK_BUTTON_PRESS, x, y, time);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer) {
    InputMouseMove(Self().Device(e->x_root), Self().Device(e->y_root), Self().EventTime(e->time));
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer) {
    HeldModifiers(e->state);
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP) delta = WHEEL_DELTA;
    if (e->direction == GDK_SCROLL_DOWN) delta = -WHEEL_DELTA;
    if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-e->delta_y * WHEEL_DELTA);
    if (delta) InputMouseWheel(delta, Self().Device(e->x_root), Self().Device(e->y_root));
    return TRUE;
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer) {
    HeldModifiers(e->state);
    const bool down = e->type == GDK_KEY_PRESS;
    const int vk = VirtualKeyOfEvent(*e);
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
    Self().FFilteringKey = true;
    Self().FKeyText.clear();
    const bool filtered = gtk_im_context_filter_keypress(Self().FIm, e);
    Self().FFilteringKey = false;
    chars = std::move(Self().FKeyText);
    Self().FKeyText.clear();
    if (!filtered && down && (e->state & GDK_CONTROL_MASK) && vk >= 'A' && vk <= 'Z')
      chars = std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    else if (!filtered && down && (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB))
      chars = std::u16string(1, static_cast<char16_t>(vk == VK_ESCAPE ? 27 : vk));
    if (vk)
      InputKey(vk, down, chars);
    else if (!chars.empty())
      InputText(chars);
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
  // Added to a desktop event's time to give the window system's (EventTime).
  DWORD FEventClockShift = 0;
  bool FEventClockKnown = false;
  GtkIMContext* FIm = nullptr;
  // While a key event is filtered: what the input method typed for it.
  bool FFilteringKey = false;
  std::u16string FKeyText;
  GdkWindow* FImWindow = nullptr;
  std::uint32_t FImTop = 0;  // the top-level of FImWindow
  // The caret as the window system last told it (CaretMoved).
  std::uint32_t FCaretTop = 0;
  RECT FCaret{};
  std::map<std::uint32_t, TGtkWindow> FWindows;
};

// The primary monitor as the window system's screen: its size and work
// area in device pixels, 96 pixels per inch for each of GTK's scale. Fonts and layouts keep their pixel sizes, so a scaled monitor
// shows everything small but sharp and whole, as the platform shows a
// program that knows the monitor's scale but does not enlarge its forms.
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
