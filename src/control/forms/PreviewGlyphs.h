#pragma once
// The pictures of the preview form's tool buttons, drawn once by our GDI
// at 16 x 16 pixels on a fuchsia ground (the bottom-left pixel: the speed
// button's transparent colour).

#include <memory>

#include "platform/vcl/graphics/Bitmap.h"

namespace tabrix {

enum class TPreviewGlyph { pgFirst, pgPrior, pgNext, pgLast, pgZoomIn, pgZoomOut, pgPrint, pgPrintCurrent };

std::unique_ptr<TBitmap> MakePreviewGlyph(TPreviewGlyph glyph);

}  // namespace tabrix
