// The GTK back end as a desktop sees it: a window manager (openbox) on a
// private X server moves, resizes, maximises and places the windows, and
// the windows answer as windows of the platform do; opening the display
// costs no graphics library the window system never uses.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "gtk/GtkTestSupport.h"
#include "gtk/GtkWindowManager.h"

namespace tabrix {
namespace {

// The shared libraries mapped into this process whose names hold `part`.
std::string MappedLibraries(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos && found.find(line.substr(line.rfind(' ') + 1)) == std::string::npos)
      found += line.substr(line.rfind(' ') + 1) + "\n";
  return found;
}

TEST(GtkDesktop, OpeningTheDisplayLoadsNoOpenGl) {
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  TForm form(nullptr);
  test::SetUpForm(form, u"GL", 50, 50, 200, 120);
  form.Show();
  test::SettleUntil(3000, [&] { return WindowSurface(form.Handle()) != nullptr; });
  test::Settle(200);
  EXPECT_EQ(MappedLibraries("libGL"), "");
  EXPECT_EQ(MappedLibraries("libEGL"), "");
  EXPECT_EQ(MappedLibraries("dri.so"), "");
  EXPECT_EQ(MappedLibraries("libLLVM"), "");
}

}  // namespace
}  // namespace tabrix
