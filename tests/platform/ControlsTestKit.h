#pragma once
// A shown form for tests of the standard controls: the controls go on it,
// a headless user clicks them by their client coordinates, and the form's
// surface is read back (pixels, PNG screenshots for a person to look at).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls/Forms.h"
#include "platform/win/window/HeadlessBackend.h"
#include "support/PngShot.h"

namespace tabrix::test {

// A top-level window's surface as a PNG file, for a person to look at.
inline void ShootWindow(HWND top, const std::string& name) {
  UpdateAllWindows();
  const TGdiBitmap* s = WindowSurface(top);
  if (!s) return;
  WriteScreenshot(name, s->Width(), s->Height(), [s](int x, int y) {
    const COLORREF c = s->GetPixelColor(x, y);
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  });
}

class ControlsForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, 320, 220);
  }
  void TearDown() override {
    form.reset();
    PumpMessages();
  }
  // Shows the form and paints it.
  void ShowForm() {
    form->Show();
    PumpMessages();
  }
  template <class T>
  T* Make(int left, int top, int width, int height, TWinControl* parent = nullptr) {
    auto* c = new T(form.get());
    c->SetBounds(left, top, width, height);
    c->SetParent(parent ? parent : form.get());
    return c;
  }
  // Screen coordinates of a point of a control.
  static TPoint At(TControl* c, int x, int y) { return c->ClientToScreen(TPoint(x, y)); }
  void ClickOn(TControl* c, int x, int y) {
    const TPoint p = At(c, x, y);
    user.Click(p.X, p.Y);
  }
  // A pixel of the form's surface at a point of a control.
  COLORREF Pixel(TControl* c, int x, int y) {
    UpdateAllWindows();
    const TPoint p = At(c, x, y);
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    return WindowSurface(form->Handle())->GetPixelColor(p.X - origin.X, p.Y - origin.Y);
  }
  static void Shoot(HWND top, const std::string& name) { ShootWindow(top, name); }

  std::unique_ptr<TForm> form;
  THeadlessUser user;
  std::vector<std::string> log;
};

}  // namespace tabrix::test
