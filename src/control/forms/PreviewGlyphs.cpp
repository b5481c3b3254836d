/*
 * Draws the preview tool-button pictures into new 16 by 16 bitmaps. Each bitmap is first filled
 * fuchsia and given a black pen and a navy brush, which the shape helpers use or replace. The
 * helpers only draw, and MakePreviewGlyph returns the bitmap as the caller's sole owned object.
 */
#include "control/forms/PreviewGlyphs.h"

#include <vector>

#include "platform/vcl/graphics/Colors.h"

namespace tabrix {

namespace {

constexpr int kSize = 16;

// A filled triangle with its point at (tipX, 7) and a vertical base at baseX from y 2 to 12; a tip
// left of the base points left.
void Triangle(TCanvas* c, int tipX, int baseX) { c->Polygon({TPoint(tipX, 7), TPoint(baseX, 2), TPoint(baseX, 12)}); }

// A white lens ring drawn with a two-pixel pen, a handle to the lower right and a one-pixel
// horizontal bar; plus adds the vertical bar.
void Magnifier(TCanvas* c, bool plus) {
  c->Pen()->SetWidth(2);
  c->Brush()->SetColor(clWhite);
  c->Ellipse(1, 1, 11, 11);
  c->MoveTo(10, 10);
  c->LineTo(14, 14);
  c->Pen()->SetWidth(1);
  c->MoveTo(3, 5);
  c->LineTo(9, 5);
  if (plus) {
    c->MoveTo(6, 2);
    c->LineTo(6, 8);
  }
}

void PrinterShape(TCanvas* c) {
  c->Brush()->SetColor(clWhite);
  c->Rectangle(4, 1, 12, 7);
  c->Brush()->SetColor(clSilver);
  c->Rectangle(1, 6, 15, 12);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(4, 10, 12, 15);
}

}  // namespace

std::unique_ptr<TBitmap> MakePreviewGlyph(TPreviewGlyph glyph) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(kSize, kSize);
  TCanvas* c = bitmap->Canvas();
  // The whole square starts as the transparent ground colour before any shape is drawn.
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect(0, 0, kSize, kSize));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clNavy);
  switch (glyph) {
    case TPreviewGlyph::pgFirst:
      c->FillRect(TRect(3, 2, 5, 13));
      Triangle(c, 6, 11);
      break;
    case TPreviewGlyph::pgPrior: Triangle(c, 4, 10); break;
    case TPreviewGlyph::pgNext: Triangle(c, 11, 5); break;
    case TPreviewGlyph::pgLast:
      Triangle(c, 9, 4);
      c->FillRect(TRect(11, 2, 13, 13));
      break;
    case TPreviewGlyph::pgZoomIn: Magnifier(c, true); break;
    case TPreviewGlyph::pgZoomOut: Magnifier(c, false); break;
    case TPreviewGlyph::pgPrint: PrinterShape(c); break;
    case TPreviewGlyph::pgPrintCurrent:
      // One sheet with its lines of text.
      c->Brush()->SetColor(clWhite);
      c->Rectangle(3, 1, 13, 15);
      for (int y = 4; y <= 11; y += 2) {
        c->MoveTo(5, y);
        c->LineTo(11, y);
      }
      break;
  }
  return bitmap;
}

}  // namespace tabrix
