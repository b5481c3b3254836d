#include "platform/gtk/GtkServerPixels.h"

#include <cstring>
#include <deque>
#include <memory>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
// After Xlib's types, which gdkx.h brings.
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace tabrix {

namespace {

#ifdef GDK_WINDOWING_X11
// The serial of the request just sent: read once it is sent, as another
// library on the connection may have sent requests of its own meanwhile.
unsigned long SentRequest(Display* x) { return NextRequest(x) - 1; }

// Frees an image whose pixels are the shared block's, never its own.
void DestroySharedImage(XImage* image) {
  image->data = nullptr;
  XDestroyImage(image);
}

// The server reports on every move (NoExpose at least); this many moves are
// kept should its reports stop coming.
constexpr std::size_t kMovesKept = 256;
#endif

}  // namespace

struct TServerPixels::TState {
  GtkWidget* Window = nullptr;
  GtkWidget* Area = nullptr;
  int Scale = 1;
#ifdef GDK_WINDOWING_X11
  // The graphics context that moves the window's pixels on the server
  // (made at the first move), and its display.
  GC MoveGc = nullptr;
  Display* MoveGcDisplay = nullptr;
  // The GDK window whose server reports are read (OnMoveExposure), held
  // until the reading stops.
  GdkWindow* Watched = nullptr;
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

  ~TState() {
#ifdef GDK_WINDOWING_X11
    if (MoveGcDisplay) ReleaseStage(MoveGcDisplay, Stage);
    if (MoveGc) XFreeGC(MoveGcDisplay, MoveGc);
    if (Watched) {
      gdk_window_remove_filter(Watched, &TState::OnMoveExposure, this);
      g_object_unref(Watched);
    }
#endif
  }

#ifdef GDK_WINDOWING_X11
  static void ReleaseStage(Display* x, std::unique_ptr<TSharedStage>& stage) {
    if (!stage) return;
    XShmDetach(x, &stage->Segment);
    DestroySharedImage(stage->Image);
    shmdt(stage->Segment.shmaddr);
    stage.reset();
  }

  // The window's X window when its pixels are the surface's one for one (the
  // area fills the window at the surface's size, at scale 1, mapped), with
  // the graphics context that draws on it made.
  GdkWindow* ServerWindow(const TGdiBitmap& surface) {
    if (Scale != 1) return nullptr;
    GdkWindow* top = gtk_widget_get_window(Window);
    GdkWindow* area = gtk_widget_get_window(Area);
    if (!top || !area || !GDK_IS_X11_WINDOW(top) || !gdk_window_is_viewable(top)) return nullptr;
    int ax = 0, ay = 0;
    gdk_window_get_position(area, &ax, &ay);
    if (ax != 0 || ay != 0 || gdk_window_get_width(top) != surface.Width() ||
        gdk_window_get_height(top) != surface.Height() || gdk_window_get_width(area) != surface.Width() ||
        gdk_window_get_height(area) != surface.Height())
      return nullptr;
    if (!MoveGc) {
      Display* x = GDK_WINDOW_XDISPLAY(top);
      XGCValues values{};
      values.graphics_exposures = True;
      MoveGc = XCreateGC(x, GDK_WINDOW_XID(top), GCGraphicsExposures, &values);
      MoveGcDisplay = x;
      Watched = GDK_WINDOW(g_object_ref(top));
      gdk_window_add_filter(top, &TState::OnMoveExposure, this);
    }
    return top;
  }
#endif

  // Puts the part `rect` of the surface (within it) on the window's pixels
  // on the server: at once, in order with the moves, with no GTK draw (a
  // turn of its frame clock, a buffer and a copy of the pixels into it).
  bool PutOnScreen(const TGdiBitmap& surface, const RECT& rect) {
#ifdef GDK_WINDOWING_X11
    if (!surface.Bits() || surface.BitCount() != 32 || !surface.TopDown() ||
        surface.Stride() != static_cast<std::size_t>(surface.Width()) * 4)
      return false;
    GdkWindow* top = ServerWindow(surface);
    if (!top) return false;
    if (!PutChecked) {
      GdkVisual* visual = gdk_window_get_visual(top);
      guint32 red = 0, green = 0, blue = 0;
      gdk_visual_get_red_pixel_details(visual, &red, nullptr, nullptr);
      gdk_visual_get_green_pixel_details(visual, &green, nullptr, nullptr);
      gdk_visual_get_blue_pixel_details(visual, &blue, nullptr, nullptr);
      PutFits = gdk_visual_get_depth(visual) == 24 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
      PutChecked = true;
    }
    if (!PutFits) return false;
    if (PutShared(top, surface, rect)) return true;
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
    XPutImage(GDK_WINDOW_XDISPLAY(top), GDK_WINDOW_XID(top), MoveGc, &image, rect.left, rect.top, rect.left, rect.top,
              static_cast<unsigned>(rect.right - rect.left), static_cast<unsigned>(rect.bottom - rect.top));
    return true;
#else
    (void)surface, (void)rect;
    return false;
#endif
  }

#ifdef GDK_WINDOWING_X11
  // Puts a large part through memory shared with the server: the part is
  // copied there and the server reads it from there, where through the
  // connection it would be copied into the connection's buffer and then
  // through the socket. False when the part is small, or the server cannot
  // share memory (another machine's, or one that may not read ours).
  bool PutShared(GdkWindow* top, const TGdiBitmap& surface, const RECT& rect) {
    constexpr LONG kLeastSharedPixels = 64 * 1024;
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (StageRefused || width * height < kLeastSharedPixels) return false;
    Display* x = GDK_WINDOW_XDISPLAY(top);
    if (Stage && (Stage->Image->width != surface.Width() || Stage->Image->height != surface.Height()))
      ReleaseStage(x, Stage);
    if (!Stage && !(Stage = MakeStage(top, surface.Width(), surface.Height()))) {
      StageRefused = true;
      return false;
    }
    TSharedStage& stage = *Stage;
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
    XShmPutImage(x, GDK_WINDOW_XID(top), MoveGc, stage.Image, rect.left, rect.top, rect.left, rect.top,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), False);
    stage.LastSerial = SentRequest(x);
    UnionRect(&stage.Reading, &stage.Reading, &rect);
    return true;
  }

  // A block shared with the server for a surface of `width` x `height`
  // pixels; none when the server has no shared memory or cannot attach it.
  // The block is private to us and the server, and is removed as soon as
  // both hold it, so that it goes with the last of them.
  static std::unique_ptr<TSharedStage> MakeStage(GdkWindow* top, int width, int height) {
    Display* x = GDK_WINDOW_XDISPLAY(top);
    if (!XShmQueryExtension(x)) return nullptr;
    auto stage = std::make_unique<TSharedStage>();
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

  bool MoveOnScreen(const TGdiBitmap& surface, const RECT& moved, int dx, int dy) {
#ifdef GDK_WINDOWING_X11
    if (IsRectEmpty(&moved)) return false;
    GdkWindow* top = ServerWindow(surface);
    if (!top) return false;
    Display* x = GDK_WINDOW_XDISPLAY(top);
    const ::Window xid = GDK_WINDOW_XID(top);
    // What GDK was to draw moves with the pixels: the parts of it the move
    // reads are drawn at their new place too.
    cairo_region_t* pending = gdk_window_get_update_area(top);
    XCopyArea(x, xid, xid, MoveGc, moved.left - dx, moved.top - dy, static_cast<unsigned>(moved.right - moved.left),
              static_cast<unsigned>(moved.bottom - moved.top), moved.left, moved.top);
    if (Moves.size() >= kMovesKept) Moves.pop_front();
    Moves.push_back(TScreenMove{SentRequest(x), moved, dx, dy});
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
    (void)surface, (void)moved, (void)dx, (void)dy;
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
  static GdkFilterReturn OnMoveExposure(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    const auto* e = static_cast<const XEvent*>(xevent);
    if (e->type != GraphicsExpose && e->type != Expose && e->type != NoExpose) return GDK_FILTER_CONTINUE;
    TState& w = *static_cast<TState*>(self);
    const unsigned long serial = e->xany.serial;
    // Moves the server made before this report are behind every later one.
    while (!w.Moves.empty() && static_cast<long>(w.Moves.front().Serial - serial) <= 0) w.Moves.pop_front();
    if (e->type == NoExpose) return GDK_FILTER_CONTINUE;
    const bool graphics = e->type == GraphicsExpose;
    const cairo_rectangle_int_t lost =
        graphics ? cairo_rectangle_int_t{e->xgraphicsexpose.x, e->xgraphicsexpose.y, e->xgraphicsexpose.width,
                                         e->xgraphicsexpose.height}
                 : cairo_rectangle_int_t{e->xexpose.x, e->xexpose.y, e->xexpose.width, e->xexpose.height};
    cairo_region_t* redraw = cairo_region_create_rectangle(&lost);
    for (const TScreenMove& m : w.Moves) {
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
};

TServerPixels::TServerPixels(GtkWidget* window, GtkWidget* area, int scale) : FState(std::make_unique<TState>()) {
  FState->Window = window;
  FState->Area = area;
  FState->Scale = scale;
}

TServerPixels::~TServerPixels() = default;

bool TServerPixels::Put(const TGdiBitmap& surface, const RECT& rect) { return FState->PutOnScreen(surface, rect); }

bool TServerPixels::Move(const TGdiBitmap& surface, const RECT& moved, int dx, int dy) {
  return FState->MoveOnScreen(surface, moved, dx, dy);
}

}  // namespace tabrix
