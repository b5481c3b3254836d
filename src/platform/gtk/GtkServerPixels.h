#pragma once
// A top-level window's pixels on the X server, written by the GTK back end
// (GtkBackend.h) directly: the road its Present and PresentMoved take on
// X. A changed part of the surface is put on the window's pixels at once
// (large parts through memory shared with the server, the rest through the
// connection), and a scrolled part is moved there by the server itself, in
// order with the puts and with no GTK draw between (no turn of GTK's frame
// clock, no buffer to copy the pixels into).
//
// Contract with the back end:
//   - One object per top-level window, made once its GTK window and the
//     drawing area that fills it exist, and destroyed before they are: it
//     lets go of what it holds on the server (the graphics context, the
//     shared memory, its watch on the window's events) then.
//   - Put and Move answer false when this road cannot carry the part: not
//     X11, a scale other than 1, the window not viewable or not at the
//     surface's size, a visual that does not take the surface's pixels as
//     they are. The back end then asks GTK to draw the part, and its draw
//     handler reads the window system's surface.
//   - What the server reports it could not move or lost (GraphicsExpose,
//     Expose) is asked of GTK to draw again, carried along the moves the
//     server made after it; the back end needs to do nothing for it.
//   - Main thread only, as GTK.

#include <memory>

#include "platform/win/WinTypes.h"

typedef struct _GtkWidget GtkWidget;

namespace tabrix {

class TGdiBitmap;

class TServerPixels {
 public:
  // `window` is the top-level's GTK window and `area` the drawing area that
  // fills it; `scale` is GTK's scale (device pixels per logical pixel).
  TServerPixels(GtkWidget* window, GtkWidget* area, int scale);
  ~TServerPixels();
  TServerPixels(const TServerPixels&) = delete;
  TServerPixels& operator=(const TServerPixels&) = delete;

  // Puts the part `rect` of `surface` (the window's surface; `rect` lies
  // within it) on the window's pixels on the server.
  bool Put(const TGdiBitmap& surface, const RECT& rect);
  // Moves the window's pixels on the server: those shown at (-dx, -dy) of
  // `moved` go to `moved`, and what GTK was still to draw there moves
  // along to be drawn at its new place.
  bool Move(const TGdiBitmap& surface, const RECT& moved, int dx, int dy);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace tabrix
