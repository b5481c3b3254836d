/*
 * Wraps an ICO file as a TGraphic: Load parses the bytes and decodes the image BestIconImage picks
 * for kSystemIconSize into a TBitmap. It then commits bytes, bitmap and size together and signals
 * Changed; streaming, assignment and clearing all go through Load.
 */
#include "platform/vcl/graphics/IconImage.h"

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

TGraphicClass TIcon::Class() {
  // A function-local static gives one class record, built on the first call, whose factory makes
  // empty icons.
  static const TGraphicClassInfo info = {"TIcon", [] { return std::unique_ptr<TGraphic>(new TIcon()); }};
  return &info;
}

TIcon::TIcon() { SetTransparent(true); }
TIcon::~TIcon() = default;

void TIcon::Load(std::vector<Byte> bytes) {
  std::unique_ptr<TBitmap> image;
  int width = 0, height = 0;
  if (!bytes.empty()) {
    const TByteCursor cursor(bytes.data(), bytes.size());
    const TIconFile dir = ReadIconDirectory(cursor);
    // ReadIconDirectory rejects a count of 0, so best is never -1 here.
    const int best = BestIconImage(dir, kSystemIconSize, kSystemIconSize);
    const TIconEntry& entry = dir.Entries[static_cast<std::size_t>(best)];
    width = entry.Width;
    height = entry.Height;
    TDib dib;
    if (!entry.Png) {
      // A damaged DIB image raises out of Load; only PNG failures are swallowed.
      dib = DecodeIconImage(cursor, dir, static_cast<std::size_t>(best));
    } else {
      // A PNG image this reader refuses leaves the icon as it was read:
      // its bytes kept, nothing drawn.
      try {
        dib = DecodeIconImage(cursor, dir, static_cast<std::size_t>(best));
      } catch (const EInvalidGraphic&) {
      }
    }
    if (!dib.Empty()) {
      image = std::make_unique<TBitmap>();
      image->LoadFromDib(dib);
      image->SetAlphaFormat(afDefined);
      width = dib.Width();
      height = dib.Height();
    }
  }
  // Members change only here, after all decoding, so a throw above leaves the previous icon as it
  // was.
  FData = std::move(bytes);
  FImage = std::move(image);
  FWidth = width;
  FHeight = height;
  Changed();
}

void TIcon::Assign(const TPersistent* source) {
  if (!source) {
    Load({});
  } else if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
    if (icon != this) Load(icon->FData);
  } else {
    TGraphic::Assign(source);
  }
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
  if (FImage) FImage->Draw(canvas, rect);
}

void TIcon::LoadFromStream(TStream* stream) { Load(ReadPictureData(stream)); }

void TIcon::SaveToStream(TStream* stream) {
  // Writes the stored bytes unchanged; an empty icon writes nothing.
  if (stream && !FData.empty()) stream->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
}

}  // namespace tabrix
