#pragma once
// The lines of a rich edit: each paragraph laid out by the system's rich
// text layout (foundation/RichText.h) with one font run per format, so the
// editor breaks and draws its lines exactly as a rich cell text does; and
// the geometry the editor needs on top (caret points, hit tests, painting
// with a selection).
//
// Coordinates are the document's: x from the left of the text area, y from
// the top of the first paragraph. Font handles come from the font cache and
// are given back when the layout is rebuilt or destroyed.

#include <cstddef>
#include <vector>

#include "control/richedit/RichEditDocument.h"
#include "foundation/RichText.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

struct TRichEditLine {
  int Paragraph = 0;
  std::size_t Start = 0;  // document position of its first character
  std::size_t Count = 0;
  std::size_t End = 0;  // where End puts the caret on this line
  int X = 0;            // where the line starts (alignment)
  int Y = 0;
  int Height = 0;
};

class TRichEditLayout {
 public:
  // Lays the whole document out in a text area `width` pixels wide, its
  // lines broken to fit it when `wrap` is set (measured in
  // the screen DC; the screen and every window are 96 dpi).
  void Build(const TRichEditDocument& document, int width, bool wrap);

  int Height() const { return FHeight; }
  const std::vector<TRichEditLine>& Lines() const { return FLines; }
  // The line holding the caret at `pos`: at a wrap the caret goes to the
  // start of the next line.
  int LineOf(std::size_t pos) const;
  // Left, top and height of the caret at `pos`.
  void CaretAt(std::size_t pos, int& x, int& y, int& height) const;
  // The position nearest to (x, y): the line at y (the first or last when
  // outside), then the nearer edge of the character at x.
  std::size_t PositionAt(int x, int y) const;
  std::size_t PositionInLine(int line, int x) const;

  // Paints the lines meeting [top, bottom) at (left, -top) of `dc`; the
  // characters of [selStart, selEnd) in the highlight colours.
  void Paint(HDC dc, int left, int top, int bottom, std::size_t selStart, std::size_t selEnd) const;

 private:
  struct TParagraph {
    std::size_t Start = 0;
    UnicodeString Text;
    TAlignment Alignment = taLeftJustify;
    TRichLayout Layout;
    TRichInfoList Runs;      // fonts and colours
    TRichInfoList FontRuns;  // fonts only: the selection's text colour is the DC's
    std::size_t FirstLine = 0;
  };
  int XIn(const TRichEditLine& line, std::size_t pos) const;
  int Advance(const TRichEditLine& line, std::size_t pos) const;

  std::vector<TParagraph> FParagraphs;
  std::vector<TRichEditLine> FLines;
  int FWidth = 0;
  int FHeight = 0;
};

}  // namespace tabrix
