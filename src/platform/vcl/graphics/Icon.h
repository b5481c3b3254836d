#pragma once
// ICO files: the icon directory and its images.
//
// An image is either a DIB (colour rows with the height doubled in its
// header, followed by a 1-bit AND mask) or a complete PNG file. DIB images
// decode to 32 bits per pixel with straight (not premultiplied) alpha: a
// 32-bit image keeps its own alpha unless every alpha byte is 0, otherwise
// the AND mask decides (set bit = transparent). PNG images decode to the
// same form, their alpha straight as well.

#include <cstddef>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/base/Limits.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Dib.h"

namespace tabrix {

struct TIconEntry {
  int Width = 0;  // from the directory; 0 there means 256
  int Height = 0;
  int BitCount = 0;  // from the directory (0 when it leaves it open)
  bool Png = false;
  std::size_t Offset = 0;  // of the image within the file
  std::size_t Size = 0;
};

struct TIconFile {
  bool Cursor = false;  // resource type 2
  std::vector<TIconEntry> Entries;
};

// Reads and checks the directory of `bytes`: every entry must lie inside
// the file. Raises EInvalidGraphic.
TIconFile ReadIconDirectory(TByteCursor bytes);
// Decodes image `index` of the file `bytes` whose directory is `dir`.
// Raises EInvalidGraphic for a damaged image, and for a PNG image larger
// than kMaxIconPngSide either way.
TDib DecodeIconImage(TByteCursor bytes, const TIconFile& dir, std::size_t index);
// The image drawn for a request of width x height: the exact size with the
// most colours, else the largest image; -1 when there is none.
int BestIconImage(const TIconFile& dir, int width, int height);

}  // namespace tabrix
