#pragma once
// TIcon: an ICO file as a picture.
//
// The bytes are kept and saved back unchanged. The image drawn is the one
// of the system's icon size (32 x 32) with the most colours, else the
// largest, a DIB or a PNG image; it is drawn with its transparency. An icon
// whose chosen PNG image cannot be decoded (damaged, or larger than any
// icon) is kept but not drawn (Decodable() is false; Draw draws nothing);
// its size is the one its directory gives.

#include <memory>
#include <vector>

#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/graphics/Icon.h"

namespace tabrix {

// The size of the image an icon draws (the system's large icon size).
constexpr int kSystemIconSize = 32;

class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;

  static TGraphicClass Class();
  TGraphicClass GraphicClass() const override { return Class(); }

  // From another TIcon; null empties. Other graphics raise EConvertError.
  void Assign(const TPersistent* source) override;

  bool Empty() const override { return FData.empty(); }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }

  void Draw(TCanvas* canvas, const TRect& rect) override;
  // Raises EInvalidGraphic for a damaged icon; 0 bytes empty it.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;

  bool Decodable() const { return static_cast<bool>(FImage); }
  const std::vector<Byte>& Data() const { return FData; }
  // The decoded image: 32-bit with alpha (afDefined); null when not decodable.
  TBitmap* Image() const { return FImage.get(); }

 private:
  void Load(std::vector<Byte> bytes);

  std::vector<Byte> FData;
  int FWidth = 0;
  int FHeight = 0;
  std::unique_ptr<TBitmap> FImage;
};

}  // namespace tabrix
