/*
 * Saves a screenshot of the control's client area: it repaints first, then reads each pixel from
 * the form's window surface, offset to the control's client origin.
 */
#include "control/CellControlFixture.h"

#include "support/PngShot.h"

namespace tabrix::test {

std::string CellControlTest::Shot(const std::string& name) {
  Settle();
  const TGdiBitmap* s = WindowSurface(form->Handle());
  const TPoint origin = form->ScreenToClient(Screen(0, 0));
  return WriteScreenshot(name, control->Width(), control->Height(), [&](int x, int y) {
    const COLORREF c = s->GetPixelColor(origin.X + x, origin.Y + y);
    // Packs the colour as 0xRRGGBB, so pure red becomes 0xFF0000.
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  });
}

}  // namespace tabrix::test
