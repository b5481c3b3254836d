/*
 * Wraps a raster target's bitmap in a cairo RGB24 surface for the lifetime of a TCairoTarget. The
 * constructor either draws straight into the bitmap or fills a converted 32-bit copy, then builds
 * a y-down context clipped to the target's clip. The destructor frees the context, flushes the
 * surface and writes changed copy pixels back through SetPixelColor. Context() is usable only
 * while the object lives.
 */
#include "platform/win/gdi/CairoTarget.h"

#include <cairo.h>

#include <cstring>

namespace tabrix {

bool CairoDrawsInPlace(const TGdiBitmap& bm) {
  return bm.BitCount() == 32 && bm.Info.biCompression == BI_RGB &&
         static_cast<int>(bm.Stride()) == cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, bm.Width());
}

cairo_t* CreateDeviceContextOn(cairo_surface_t* surface, int height, bool bottomUp) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  if (bottomUp) {
    // Memory row 0 is the bottom of the picture: device row y is memory row h-1-y.
    cairo_matrix_t flip;
    // Maps y to height - y: with height 10, device row 0 (y 0 to 1) lands on y 10 to 9, which is
    // memory row 9.
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, height);
    cairo_transform(cr, &flip);
  }
  return cr;
}

void ClipCairoTo(cairo_t* cr, const std::vector<RECT>& rects) {
  for (const RECT& r : rects) {
    cairo_rectangle(cr, r.left, r.top, static_cast<double>(r.right) - r.left, static_cast<double>(r.bottom) - r.top);
  }
  cairo_clip(cr);
}

TCairoTarget::TCairoTarget(TRasterTarget& target) : FTarget(target) {
  if (!target.Ready()) return;
  TGdiBitmap& bm = target.Bitmap();
  const int w = bm.Width(), h = bm.Height();
  const bool direct = CairoDrawsInPlace(bm);
  if (direct) {
    FSurface = cairo_image_surface_create_for_data(bm.Bits(), CAIRO_FORMAT_RGB24, w, h, static_cast<int>(bm.Stride()));
  } else {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    FCopy.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const COLORREF c = bm.GetPixelColor(x, y);
        unsigned char* p = FCopy.data() + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x);
        // Bytes go B, G, R, then the unused byte set to 0xFF, matching RGB24's native 32-bit word
        // on a little-endian machine.
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 0xFF;
      }
    }
    FSurface = cairo_image_surface_create_for_data(FCopy.data(), CAIRO_FORMAT_RGB24, w, h, stride);
  }
  // Only the in-place surface needs the flip: the copy was filled through GetPixelColor(x, y), so
  // its rows are already in device order.
  FCr = CreateDeviceContextOn(FSurface, h, direct && !bm.TopDown());
  if (!FCr) return;
  ClipCairoTo(FCr, target.Clip().Rects());
}

TCairoTarget::~TCairoTarget() {
  // The context is destroyed before the flush so its pending drawing is done before FCopy is read
  // back.
  if (FCr) cairo_destroy(FCr);
  if (FSurface) {
    cairo_surface_flush(FSurface);
    if (!FCopy.empty() && FTarget.Ready()) {
      TGdiBitmap& bm = FTarget.Bitmap();
      const int w = bm.Width(), h = bm.Height();
      const int stride = cairo_image_surface_get_stride(FSurface);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const unsigned char* p =
              FCopy.data() + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x);
          const COLORREF c = RGB(p[2], p[1], p[0]);
          // Only changed pixels are written back, so pixels cairo left alone keep their stored
          // value.
          if (c != bm.GetPixelColor(x, y)) bm.SetPixelColor(x, y, c);
        }
      }
    }
    cairo_surface_destroy(FSurface);
  }
}

}  // namespace tabrix
