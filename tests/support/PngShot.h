#pragma once
// Screenshots of test windows as PNG files, for a person to look at: the
// folder is TABRIX_SCREENSHOTS when set, else the test's temporary folder.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace tabrix::test {

inline std::string ScreenshotPath(const std::string& name) {
  const char* dir = std::getenv("TABRIX_SCREENSHOTS");
  std::filesystem::path folder = dir && *dir ? dir : ::testing::TempDir();
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

// Writes `width` x `height` pixels given as 0xRRGGBB by `pixel(x, y)`;
// returns the file's path (empty when it could not be written).
inline std::string WriteScreenshot(const std::string& name, int width, int height,
                                   const std::function<std::uint32_t(int, int)>& pixel) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) row[x] = pixel(x, y) & 0xFFFFFF;
  }
  cairo_surface_mark_dirty(image);
  const std::string path = ScreenshotPath(name);
  const bool written = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return written ? path : std::string();
}

// A window surface: anything with Width(), Height() and GetPixelColor(x, y)
// answering a COLORREF (0x00BBGGRR).
template <typename Surface>
std::string WriteSurfaceScreenshot(const std::string& name, const Surface& s) {
  return WriteScreenshot(name, s.Width(), s.Height(), [&s](int x, int y) {
    const std::uint32_t c = s.GetPixelColor(x, y);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  });
}

}  // namespace tabrix::test
