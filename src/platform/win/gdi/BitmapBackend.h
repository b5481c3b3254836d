#pragma once
// The raster back end of memory DCs: draws into the bitmap selected into the
// DC (a DIB section's own memory, in its own row order and pixel format).
//
// Shapes, lines and fills follow GDI's pixel rules without antialiasing: an
// integer device coordinate is a pixel; cosmetic lines leave out their last
// pixel; Rectangle covers [left, right-1] x [top, bottom-1] with its pen
// inside; FillRect and PatBlt exclude right and bottom; polygon interiors
// take the pixels whose centres are inside (left and top edges in). Wide
// pens are stroked with cairo (no antialiasing). Text is drawn with cairo
// from the FreeType face in grey antialiasing: it reads well at screen
// resolution and turns into the same coverage on every run, which the
// raster page tests rely on; the glyph positions are GDI's whole-pixel
// advances, never cairo's.

#include <memory>

#include "platform/win/gdi/DcBackend.h"

namespace tabrix {

std::unique_ptr<TDcBackend> CreateBitmapBackend();

}  // namespace tabrix
