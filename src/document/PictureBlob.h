#pragma once
// The picture blob: how a cell's picture travels in documents and through
// LoadPictureFromStream. A bitmap is stored as a BMP file; any other picture
// as three "!" bytes, its file extension as an 8-bit string (32-bit length,
// bytes) and then its own file format.

#include <memory>

#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix {

class TCell;

// The blob's smallest size: anything up to this many bytes holds no picture.
constexpr Int64 kMinPictureBlobSize = 5;

// "wmf"/"emf" the metafile, "bmp" the bitmap, "ico" the icon (letter case
// ignored); anything else the JPEG picture.
TGraphicClass GraphicClassByExtension(const AnsiString& extension);
// The picture of the blob that fills `stream` from its start; null for no
// stream or a blob of 5 bytes or fewer. Raises what the picture class raises
// for data it cannot read.
std::unique_ptr<TGraphic> LoadGraphic(TStream* stream);
// The blob of `graphic`; null without one.
std::unique_ptr<TMemoryStream> SaveGraphic(TGraphic* graphic);
// The blob of a cell's picture; null without one.
std::unique_ptr<TMemoryStream> SaveGraphic(const TCell* cell);

}  // namespace tabrix
