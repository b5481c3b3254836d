/*
 * Loads a JPEG by decoding it at once into a bitmap sized to the rows the decoder can fill, and
 * keeps the loaded bytes so that saving writes them back unchanged. A picture assigned from
 * another graphic holds only pixels until Data(), SaveToStream or Compress encodes them. FInfo
 * always describes the frame as its header claims it, so Width and Height can exceed the bitmap's
 * rows, and Draw then fills the missing part white.
 */
#include "platform/vcl/graphics/JpegImage.h"

#include <algorithm>
#include <cstdint>

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix {

namespace {

// The pixels go straight into the picture's bitmap, with no copy between.
class TBitmapSink final : public TJpegRowSink {
 public:
  // The bitmap is sized to `rows`, not to the frame's height, so its memory follows what the bytes
  // can fill. An 8-bit picture gets a colour table where index i is grey i, so sample values show
  // as they are.
  void Begin(const TJpegInfo&, int width, int, int bitCount, int rows) override {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->SetPixelFormat(bitCount == 8 ? pf8bit : pf24bit);
    FBitmap->SetSize(width, rows);
    if (bitCount == 8) {
      std::vector<TRgbQuad> grey(256);
      for (int i = 0; i < 256; ++i) grey[static_cast<std::size_t>(i)] = {Byte(i), Byte(i), Byte(i), 0};
      FBitmap->SetColorTable(grey);
    }
  }
  void Resize(int rows) override { FBitmap->SetSize(FBitmap->Width(), rows); }
  // Row must not raise, so a failing ScanLine becomes null, which stops the decoding at that row.
  Byte* Row(int y) override {
    try {
      return FBitmap->ScanLine(y);
    } catch (const Exception&) {
      return nullptr;
    }
  }
  std::unique_ptr<TBitmap> Take() { return std::move(FBitmap); }

 private:
  std::unique_ptr<TBitmap> FBitmap;
};

}  // namespace

TGraphicClass TJPEGImage::Class() {
  static const TGraphicClassInfo info = {"TJPEGImage", [] { return std::unique_ptr<TGraphic>(new TJPEGImage()); }};
  return &info;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// These are the frame's claimed size even when the bitmap holds fewer rows.
int TJPEGImage::Width() const { return FBitmap ? FInfo.Width : 0; }
int TJPEGImage::Height() const { return FBitmap ? FInfo.Height : 0; }

void TJPEGImage::SetCompressionQuality(int quality) { FQuality = std::clamp(quality, 1, 100); }

void TJPEGImage::Assign(const TPersistent* source) {
  if (!source) {
    FData.clear();
    FInfo = {};
    FBitmap.reset();
    Changed();
    return;
  }
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
    if (jpeg == this) return;
    FData = jpeg->FData;
    FInfo = jpeg->FInfo;
    FQuality = jpeg->FQuality;
    FGrayscale = jpeg->FGrayscale;
    if (jpeg->FBitmap) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(jpeg->FBitmap.get());
    } else {
      FBitmap.reset();
    }
    Changed();
    return;
  }
  if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    auto bitmap = std::make_unique<TBitmap>();
    if (!graphic->Empty()) {
      bitmap->SetPixelFormat(pf24bit);
      bitmap->Assign(graphic);
      // Set again after Assign so the result is 24-bit whatever format Assign left behind.
      bitmap->SetPixelFormat(pf24bit);
    }
    FData.clear();
    FInfo = {};
    FInfo.Width = bitmap->Width();
    FInfo.Height = bitmap->Height();
    // An empty graphic leaves FBitmap null, so Empty() stays true and Data() encodes nothing.
    FBitmap = bitmap->Empty() ? nullptr : std::move(bitmap);
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::Compress() {
  if (!FBitmap) return;
  FData = EncodeJpeg(FBitmap->ToDib(), FQuality, FGrayscale);
  // FInfo is refreshed from the new bytes, so Components reflects the grey or colour encoding just
  // chosen.
  ReadJpegInfo(TByteCursor(FData.data(), FData.size()), FInfo);
}

const std::vector<Byte>& TJPEGImage::Data() {
  if (FData.empty() && FBitmap) Compress();
  return FData;
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
  if (!FBitmap || !canvas) return;
  const int rows = FBitmap->Height();
  if (rows >= FInfo.Height) {
    FBitmap->Draw(canvas, rect);
    return;
  }
  // Cut short: the rows there are drawn where the whole picture would have
  // put them, and the rest is the white of a new picture.
  const std::int64_t top = rect.Top, bottom = rect.Bottom;
  // Rows are placed in proportion to the full height, e.g. top 0, bottom 200, 50 of 100 rows gives
  // split 100; 64 bits keep the product from overflowing.
  const auto split = static_cast<LONG>(top + (bottom - top) * rows / FInfo.Height);
  FBitmap->Draw(canvas, TRect(rect.Left, rect.Top, rect.Right, split));
  // Normalised with min and max so a flipped rect still yields a proper area to fill.
  const RECT rest{std::min(rect.Left, rect.Right), std::min(split, rect.Bottom), std::max(rect.Left, rect.Right),
                  std::max(split, rect.Bottom)};
  FillRect(canvas->Handle(), &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void TJPEGImage::LoadFromStream(TStream* stream) {
  std::vector<Byte> bytes = ReadPictureData(stream);
  if (bytes.empty()) {
    Assign(nullptr);
    return;
  }
  TJpegInfo info;
  TBitmapSink sink;
  // Members are assigned only after decoding returns, so a raised EInvalidGraphic leaves the
  // previous picture intact.
  DecodeJpegInto(TByteCursor(bytes.data(), bytes.size()), sink, &info);
  FBitmap = sink.Take();
  FInfo = info;
  FData = std::move(bytes);
  FGrayscale = info.Components == 1;
  Changed();
}

void TJPEGImage::SaveToStream(TStream* stream) {
  if (!stream) return;
  const std::vector<Byte>& bytes = Data();
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

}  // namespace tabrix
