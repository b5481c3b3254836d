/*
 * Fills a rectangle with a two-colour gradient through GDI GradientFill: Vertex turns a colour,
 * resolved to RGB, into a corner vertex with 16-bit channels, and FillGradientRect joins a
 * top-left start vertex and a bottom-right end vertex with one rectangle mesh.
 */
#include "foundation/GradientFill.h"

#include "foundation/ControlLook.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

namespace {

// A colour byte goes into the high byte of a 16-bit vertex channel.
COLOR16 VertexChannel(BYTE value) { return static_cast<COLOR16>(value << 8); }

TRIVERTEX Vertex(LONG x, LONG y, TColor color) {
  const COLORREF rgb = ColorToRGB(color);
  TRIVERTEX v;
  v.x = x;
  v.y = y;
  v.Red = VertexChannel(GetRValue(rgb));
  v.Green = VertexChannel(GetGValue(rgb));
  v.Blue = VertexChannel(GetBValue(rgb));
  v.Alpha = 0;
  return v;
}

}  // namespace

void FillGradientRect(HDC dc, TColor startColor, TColor endColor, const TRect& rect, Byte mode) {
  // Any mode other than 1 fills horizontally.
  ULONG fillMode = mode == 1 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
  if (ControlLook().SolidGradientFill) {
    startColor = endColor;
    fillMode = GRADIENT_FILL_RECT_H;
  }
  const TRIVERTEX vertices[2] = {Vertex(rect.Left, rect.Top, startColor), Vertex(rect.Right, rect.Bottom, endColor)};
  GRADIENT_RECT mesh;
  mesh.UpperLeft = 0;
  mesh.LowerRight = 1;
  GradientFill(dc, vertices, 2, &mesh, 1, fillMode);
}

}  // namespace tabrix
