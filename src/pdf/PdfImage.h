#pragma once
// Image XObjects: pictures of the platform (bitmaps, JPEG pictures, any other
// graphic drawn on a bitmap) and JPEG data stored as it is.
//
// Bitmaps of 1, 4 or 8 bits per pixel keep their indexes and their own
// colour table (/Indexed, as many bits per component as the bitmap has
// per pixel); every other depth becomes 8-bit RGB. JPEG data is never
// decoded or deflated: /DCTDecode over the original bytes, with the colour
// space of the picture's real components (grey, RGB, or CMYK with the
// inverted /Decode that Adobe's CMYK files need).

#include <memory>
#include <string>

#include "pdf/PdfImageHash.h"
#include "pdf/PdfObjects.h"
#include "platform/vcl/graphics/Graphic.h"

namespace tabrix {

class TBitmap;
class TJPEGImage;

class TPdfImage final : public TPdfXObject {
 public:
  // An image of `graphic`, not registered: the caller registers it once
  // (TPdfDocument::AddXObject). Raises EPdfInvalidValue "TPdfImage" for a
  // palette bitmap without a colour table; failures of the platform's
  // conversions and JPEG encoding propagate.
  static std::unique_ptr<TPdfImage> CreateDirect(TPdfDocument* doc, TGraphic* graphic);
  // The same, registered in the document's cross-reference (owned there).
  static TPdfImage* Create(TPdfDocument* doc, TGraphic* graphic);
  // JPEG bytes stored unchanged. Bytes whose markers lead to no frame header
  // give a stream with /Length only.
  static std::unique_ptr<TPdfImage> CreateJpegDirect(TPdfDocument* doc, std::string jpeg);
  // The file's bytes, as CreateJpegDirect; an unreadable file raises
  // EFOpenError.
  static std::unique_ptr<TPdfImage> CreateJpegDirectFromFile(TPdfDocument* doc, const std::string& fileName);

  explicit TPdfImage(TPdfDocument* doc) : TPdfXObject(doc) {}

  int PixelWidth() const { return FPixelWidth; }
  int PixelHeight() const { return FPixelHeight; }
  // An image of 8-bit RGB pixels (one made of a bitmap of more than 8 bits
  // per pixel) made `width` x `height` pixels, sealed or not: its pixels
  // keep their place from the top-left corner, and the columns and rows
  // added are white. Sealed data is inflated again and the image is left
  // unsealed. Raises EPdfInvalidOperation "Reframe" for any other image
  // or for a side that would shrink.
  void Reframe(int width, int height);
  // The pixels of such an image replaced, sealed or not, by those of
  // `bitmap` (more than 8 bits per pixel, drawn as a new image of it
  // would be) whose size it takes; it is left unsealed. Raises
  // EPdfInvalidOperation "Refill" for any other image or bitmap.
  void Refill(TBitmap* bitmap);
  const TPdfImageHash& Hash() const { return FHash; }
  void SetHash(const TPdfImageHash& hash) { FHash = hash; }

 private:
  void FromGraphic(TPdfDocument* doc, TGraphic* graphic);
  void FromJpegPicture(TPdfDocument* doc, TJPEGImage* jpeg);
  void FromBitmap(TBitmap* bitmap);
  // The rows of `bitmap` (24 or 32 bits per pixel, or made so) as RGB.
  void AddRgbRows(TBitmap* bitmap);
  void SetSize(int width, int height, int bitsPerComponent);
  // Whether the image holds 8-bit RGB pixels without a mask.
  bool IsPlainRgb() const;
  // The /Width and /Height entries set where they stand.
  void Resize(int width, int height);

  int FPixelHeight = 0;
  int FPixelWidth = 0;
  TPdfImageHash FHash{};
};

// Geometry of JPEG bytes from their first frame header (SOF0 to SOF3).
struct TPdfJpegSize {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;  // components x 8
};
// False when the markers do not lead to a frame header within the bytes.
bool ReadJpegSize(std::string_view jpeg, TPdfJpegSize& size);

}  // namespace tabrix
