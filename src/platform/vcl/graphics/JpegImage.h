#pragma once
// TJPEGImage: a JPEG picture that keeps its original bytes.
//
// Loading decodes the picture at once (so that damaged data is refused where
// it is read, not later while drawing) and keeps the bytes unchanged:
// SaveToStream writes them back as they were, and Data() hands them to
// writers that embed JPEG data directly. A picture assigned from another
// graphic is encoded at CompressionQuality when its bytes are first needed;
// Compress() encodes the pixels again at the current quality.
//
// A picture whose data ends before its frame is filled keeps the size its
// frame claims (Width, Height: the layout is that of the whole picture) and
// holds only the rows decoded, which its bytes bound; drawn, those rows
// stand where the whole picture would have them and the rest is white, as
// a new picture is.

#include <memory>
#include <vector>

#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/graphics/Jpeg.h"

namespace tabrix {

constexpr int kDefaultJpegQuality = 90;

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  static TGraphicClass Class();
  TGraphicClass GraphicClass() const override { return Class(); }

  // From another TJPEGImage (bytes and settings) or any graphic (drawn on a
  // 24-bit bitmap, encoded when the bytes are needed); null empties.
  void Assign(const TPersistent* source) override;

  bool Empty() const override { return !FBitmap; }
  int Width() const override;
  int Height() const override;

  void Draw(TCanvas* canvas, const TRect& rect) override;
  // Raises EInvalidGraphic for data libjpeg cannot decode; 0 bytes empty it.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;

  // The JPEG bytes (encoded first when the picture came from pixels).
  const std::vector<Byte>& Data();
  // What the data's headers say: size, components (1 grey, 3 colour, 4 CMYK).
  const TJpegInfo& Info() const { return FInfo; }

  int CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int quality);  // clamped to 1..100
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool value) { FGrayscale = value; }
  // Encodes the pixels again at CompressionQuality (grey when Grayscale).
  void Compress();

  // The decoded picture: 24-bit, or 8-bit grey, of the rows decoded (fewer
  // than Height when the data ended early); null when empty.
  TBitmap* Bitmap() const { return FBitmap.get(); }

 private:
  std::vector<Byte> FData;
  TJpegInfo FInfo;
  std::unique_ptr<TBitmap> FBitmap;
  int FQuality = kDefaultJpegQuality;
  bool FGrayscale = false;
};

}  // namespace tabrix
