// The GTK back end on a real X display: a private Xvfb, a form with a custom
// control driven by xdotool as a person would, and a screenshot (xwd) that
// must show exactly the surface the window system painted.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "XvfbDisplay.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/Forms.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

// A windowed control that paints a frame and a stripe, and keeps what it
// receives.
class TProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<TPoint> Downs;
  std::u16string Typed;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(TRect(0, 0, Width(), 10));
    Canvas()->Brush()->SetColor(clNavy);
    Canvas()->FrameRect(ClientRect());
  }
  void MouseDown(TMouseButton, TShiftState, int x, int y) override { Downs.push_back(TPoint(x, y)); }
  void KeyPress(char16_t& key) override { Typed += key; }
};

// The pixels of an XWD file (ZPixmap, 24 or 32 bits per pixel) as 0x00RRGGBB.
struct TXwd {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto card = [&](std::size_t i) -> std::uint32_t {
      if (i * 4 + 4 > b.size()) return 0;
      const unsigned char* p = b.data() + i * 4;
      return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    const std::uint32_t headerSize = card(0), format = card(2), byteOrder = card(7), bpp = card(11),
                        bytesPerLine = card(12), redMask = card(14), greenMask = card(15), blueMask = card(16),
                        colors = card(19);
    Width = static_cast<int>(card(4));
    Height = static_cast<int>(card(5));
    if (format != 2 || (bpp != 32 && bpp != 24) || Width <= 0 || Height <= 0) return false;
    const std::size_t start = headerSize + static_cast<std::size_t>(colors) * 12;
    if (start + static_cast<std::size_t>(bytesPerLine) * Height > b.size()) return false;
    auto shiftOf = [](std::uint32_t mask) {
      int s = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++s;
      return s;
    };
    Pixels.resize(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const unsigned char* p = b.data() + start + static_cast<std::size_t>(y) * bytesPerLine + x * (bpp / 8);
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < bpp / 8; ++k)
          v |= std::uint32_t(p[k]) << (byteOrder == 0 ? 8 * k : 8 * (bpp / 8 - 1 - k));
        const std::uint32_t r = (v & redMask) >> shiftOf(redMask), g = (v & greenMask) >> shiftOf(greenMask),
                            bl = (v & blueMask) >> shiftOf(blueMask);
        Pixels[static_cast<std::size_t>(y) * Width + x] = (r << 16) | (g << 8) | bl;
      }
    return true;
  }
};

TEST(GtkDisplay, FormReceivesClicksAndTextAndShowsItsSurface) {
  const TXvfb& xvfb = SharedXvfb();
  if (xvfb.Display().empty()) GTEST_SKIP() << "Xvfb could not start here";
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  auto backend = CreateGtkBackend();
  ASSERT_NE(backend, nullptr) << "GTK could not open " << xvfb.Display();
  SetWindowBackend(std::move(backend));

  {
    TForm form(nullptr);
    form.BorderStyle = TFormBorderStyle::bsSingle;
    form.SetCaption(u"Проба");
    form.SetBounds(100, 100, 300, 200);
    auto* probe = new TProbe(&form);
    probe->SetBounds(20, 30, 150, 100);
    probe->SetParent(&form);
    form.Show();
    probe->SetFocus();
    Settle(800);

    // Client origin of the probe on the screen: the form's frame and caption
    // come first.
    const TPoint origin = probe->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(
        Shell("xdotool mousemove " + std::to_string(origin.X + 30) + " " + std::to_string(origin.Y + 40) + " click 1"),
        0);
    Settle(500);
    ASSERT_EQ(probe->Downs.size(), 1u);
    EXPECT_EQ(probe->Downs[0], TPoint(30, 40));

    ASSERT_EQ(Shell("xdotool type --delay 50 'ab'"), 0);
    Settle(500);
    // Letters outside the keyboard's layout are typed on a key xdotool maps
    // to them for the moment: the back end must see the new mapping while
    // it lasts, so the events are handled while xdotool runs.
    ASSERT_EQ(Shell("xdotool type --delay 200 'жЖ' &"), 0);
    Settle(2000);
    EXPECT_EQ(probe->Typed, u"abжЖ");

    // The screen shows what the window system painted, pixel for pixel.
    const std::string shot = ::testing::TempDir() + "/tabrix-gtk-shot.xwd";
    ASSERT_EQ(Shell("xwd -root -silent -out " + shot), 0);
    TXwd xwd;
    ASSERT_TRUE(xwd.Read(shot));
    std::remove(shot.c_str());
    const TGdiBitmap* surface = WindowSurface(form.Handle());
    ASSERT_NE(surface, nullptr);
    test::WriteScreenshot("gtk-display-screen", xwd.Width, xwd.Height,
                          [&](int x, int y) { return xwd.Pixels[static_cast<std::size_t>(y) * xwd.Width + x]; });
    test::WriteScreenshot("gtk-display-surface", surface->Width(), surface->Height(), [&](int x, int y) {
      const COLORREF c = surface->GetPixelColor(x, y);
      return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    });
    RECT wr;
    GetWindowRect(form.Handle(), &wr);
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < surface->Height(); ++y)
      for (int x = 0; x < surface->Width(); ++x) {
        const COLORREF c = surface->GetPixelColor(x, y);
        const std::uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        const std::uint32_t seen = xwd.Pixels[static_cast<std::size_t>(wr.top + y) * xwd.Width + wr.left + x];
        if (seen != expected && mismatches++ == 0)
          first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(seen) + " for " +
                  std::to_string(expected);
      }
    EXPECT_EQ(mismatches, 0) << "first at " << first;
  }
  Settle(100);
  // GTK lets go of the display before the server stops.
  CloseGtkBackend();
}

}  // namespace
}  // namespace tabrix
