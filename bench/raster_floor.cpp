// bench_raster_floor [pages]: the least work a raster page of the converter
// benchmark's table can cost, for comparison with `zvk2pdf FILE bmp`: cairo
// draws each page (90 rows of three bordered text cells, at the converter's
// raster page size), the pixels are packed into RGB bytes and deflated as
// the PDF writer deflates them (zlib format, level 7). No layout, no
// metafile, no PDF: run it as a whole process beside the converter
// (bench/run-raster-floor).

#include <cairo.h>
#include <libdeflate.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The converter's raster page of the table (pixels), and the table's cells.
constexpr int kPageWidth = 823, kPageHeight = 1208;
constexpr int kRows = 90, kColumns = 3;
constexpr int kLeft = 23, kTop = 23, kCellWidth = 240, kRowHeight = 12;
constexpr int kDeflateLevel = 7;

void DrawPage(cairo_t* cr, int page) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      cairo_rectangle(cr, kLeft + c * kCellWidth + 0.5, kTop + r * kRowHeight + 0.5, kCellWidth, kRowHeight);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  int index = page * kRows * kColumns;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const std::string text = "Cell " + std::to_string(index++);
      cairo_move_to(cr, kLeft + c * kCellWidth + 3, kTop + r * kRowHeight + 10);
      cairo_show_text(cr, text.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 500;
  const auto start = std::chrono::steady_clock::now();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kPageWidth) * kPageHeight * 3);
  std::vector<std::uint8_t> packed(libdeflate_zlib_compress_bound(compressor, rgb.size()));
  std::size_t total = 0;
  for (int p = 0; p < pages; ++p) {
    DrawPage(cr, p);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* out = rgb.data();
    for (int y = 0; y < kPageHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < kPageWidth; ++x) {
        const std::uint32_t v = row[x];
        *out++ = static_cast<std::uint8_t>(v >> 16);
        *out++ = static_cast<std::uint8_t>(v >> 8);
        *out++ = static_cast<std::uint8_t>(v);
      }
    }
    total += libdeflate_zlib_compress(compressor, rgb.data(), rgb.size(), packed.data(), packed.size());
  }
  libdeflate_free_compressor(compressor);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d pages drawn, packed and deflated (%zu bytes) in %.2f s, %.1f pages/s\n", pages, total, seconds,
              pages / seconds);
  return total > 0 ? 0 : 1;
}
