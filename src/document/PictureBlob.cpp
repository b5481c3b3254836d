/*
 * Converts between a picture and its blob. SaveGraphic writes bitmaps bare and prefixes other
 * pictures with three marker bytes and their file extension. LoadGraphic checks for that marker:
 * with it, the picture class comes from the extension; without it, the whole stream is read as a
 * bitmap. In both cases the remaining bytes go to the chosen class's loader.
 */
#include "document/PictureBlob.h"

#include <vector>

#include "document/Cell.h"
#include "foundation/StreamPrimitives.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/IconImage.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr Byte kBlobMark = 33;  // "!"
constexpr int kBlobMarkLength = 3;

}  // namespace

TGraphicClass GraphicClassByExtension(const AnsiString& extension) {
  if (SameText(extension, "wmf") || SameText(extension, "emf")) return TMetafile::Class();
  if (SameText(extension, "bmp")) return TBitmap::Class();
  if (SameText(extension, "ico")) return TIcon::Class();
  // Any unmatched extension, an empty one included, yields the JPEG class.
  return TJPEGImage::Class();
}

std::unique_ptr<TGraphic> LoadGraphic(TStream* stream) {
  // Blobs of five bytes or fewer return null without being read.
  if (!stream || stream->Size() <= kMinPictureBlobSize) return nullptr;
  stream->SetPosition(0);
  Byte mark[kBlobMarkLength] = {};
  TGraphicClass cls = TBitmap::Class();
  const bool marked = stream->Read(mark, kBlobMarkLength) == kBlobMarkLength && mark[0] == kBlobMark &&
                      mark[1] == kBlobMark && mark[2] == kBlobMark;
  if (marked) {
    cls = GraphicClassByExtension(StreamReadAnsiStr(stream));
  } else {
    // Without the marker, rewinds so that the three bytes just read stay part of the bitmap data.
    stream->SetPosition(0);
  }
  TMemoryStream data;
  // Copies the rest into a separate memory stream, so the loader sees exactly the picture's bytes
  // starting at position 0.
  const std::vector<Byte> bytes = ReadRest(*stream);
  if (!bytes.empty()) data.Write(bytes.data(), static_cast<Longint>(bytes.size()));
  data.SetPosition(0);
  std::unique_ptr<TGraphic> graphic = cls->Create();
  graphic->LoadFromStream(&data);
  return graphic;
}

std::unique_ptr<TMemoryStream> SaveGraphic(TGraphic* graphic) {
  if (!graphic) return nullptr;
  auto blob = std::make_unique<TMemoryStream>();
  // A bitmap gets no marker, so its blob is a plain BMP, which LoadGraphic's unmarked path reads
  // back as a bitmap.
  if (graphic->GraphicClass() != TBitmap::Class()) {
    const Byte mark[kBlobMarkLength] = {kBlobMark, kBlobMark, kBlobMark};
    blob->Write(mark, kBlobMarkLength);
    StreamWriteAnsiStr(blob.get(), UnicodeToAnsi(GraphicExtension(graphic->GraphicClass())));
  }
  TMemoryStream picture;
  graphic->SaveToStream(&picture);
  if (picture.Size() > 0) blob->Write(picture.Memory(), static_cast<Longint>(picture.Size()));
  // Rewound so that a reader can pass the blob straight to LoadGraphic.
  blob->SetPosition(0);
  return blob;
}

std::unique_ptr<TMemoryStream> SaveGraphic(const TCell* cell) { return cell ? SaveGraphic(cell->Graphic()) : nullptr; }

}  // namespace tabrix
