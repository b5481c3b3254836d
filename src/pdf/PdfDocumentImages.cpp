// The document's store of images: each distinct bitmap becomes one image
// XObject, found again by its content hash.
#include "pdf/PdfDocument.h"
#include "pdf/PdfImage.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/JpegImage.h"

namespace tabrix {
namespace {

// Hashes the pixels as stored. A bitmap in device format, or with no known bit depth, is first
// converted to 24-bit in place, so the caller's bitmap changes. The bit depth seeds the hash. The
// colour table (when there is one) and then every scan line, top to bottom, feed it.
TPdfImageHash HashBitmap(TBitmap* bitmap) {
  int bpp = PixelFormatBits(bitmap->PixelFormat());
  if (bitmap->PixelFormat() == pfDevice || bpp == 0) {
    bitmap->SetPixelFormat(pf24bit);
    bpp = 24;
  }
  TPdfImageHash hash = ImageHashStart(static_cast<unsigned>(bpp));
  const std::vector<TRgbQuad> table = bitmap->ColorTable();
  if (!table.empty()) ImageHashUpdate(hash, table.data(), table.size() * sizeof(TRgbQuad));
  const std::size_t line = bitmap->ScanLineSize();
  for (int y = 0; y < bitmap->Height(); ++y) ImageHashUpdate(hash, bitmap->ScanLine(y), line);
  // A hash that came out empty would read as "no hash".
  if (ImageHashIsEmpty(hash)) hash[0] = 1;
  return hash;
}

}  // namespace

// Returns the /Name of the first image in the XObject list that matches. A match needs the same
// pixel width and height and the same non-empty hash. An empty hash, a missing list or no match
// gives an empty string, which callers read as "not found".
std::string TPdfDocument::GetXObjectImageName(const TPdfImageHash& hash, int width, int height) const {
  if (ImageHashIsEmpty(hash) || !FXObjectList) return {};
  for (int i = 0; i < FXObjectList->ItemCount(); ++i) {
    auto* image = dynamic_cast<TPdfImage*>(FXObjectList->GetItems(i));
    if (!image || image->PixelWidth() != width || image->PixelHeight() != height) continue;
    if (ImageHashIsEmpty(image->Hash()) || image->Hash() != hash) continue;
    const TPdfName* name = image->Attributes()->PdfNameByName("Name");
    if (name && !name->Value().empty()) return name->Value();
  }
  return {};
}

std::string TPdfDocument::CreateOrGetImage(TBitmap* bitmap, const TPdfBox* drawAt, const TPdfBox* clipRc) {
  if (!bitmap) return {};
  const int width = bitmap->Width(), height = bitmap->Height();
  TPdfImageHash hash{};
  std::string name;
  // With reuse forced off, no hash is computed and no lookup is made, so every call adds a new
  // image.
  if (!FForceNoBitmapReuse) {
    hash = HashBitmap(bitmap);
    name = GetXObjectImageName(hash, width, height);
  }
  if (name.empty()) {
    std::unique_ptr<TPdfImage> image;
    // A nonzero setting re-encodes the bitmap as JPEG before it becomes an image.
    if (FForceJPEGCompression != 0) {
      TJPEGImage jpeg;
      jpeg.Assign(bitmap);
      image = TPdfImage::CreateDirect(this, &jpeg);
    } else {
      image = TPdfImage::CreateDirect(this, bitmap);
    }
    image->SetHash(hash);
    // The name uses the list's count before the add. With three XObjects already listed, the new
    // image is "TbxImg3".
    name = "TbxImg" + std::to_string(FXObjectList->ItemCount());
    AddXObject(name, std::move(image));
  }
  // With no drawAt, the image is only registered and its name returned. clipRc picks the clipped
  // draw.
  if (drawAt) {
    if (clipRc) {
      FCanvas->DrawXObjectEx(drawAt->Left, drawAt->Top, drawAt->Width, drawAt->Height, clipRc->Left, clipRc->Top,
                             clipRc->Width, clipRc->Height, name);
    } else {
      FCanvas->DrawXObject(drawAt->Left, drawAt->Top, drawAt->Width, drawAt->Height, name);
    }
  }
  return name;
}

}  // namespace tabrix
