// A picture loaded from a stream, its class chosen by the leading bytes (BMP,
// JPEG, ICO, EMF, WMF), then drawn into a small bitmap as the converter draws
// pictures placed in a document.

#include <cstddef>
#include <cstdint>

#include "FuzzGuard.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/vcl/system/Streams.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ExpectOnlyProductErrors([&] {
    TMemoryStream in;
    in.Write(data, static_cast<Longint>(size));
    in.Seek(0, soBeginning);
    TPicture picture;
    picture.LoadFromStream(&in);
    TGraphic* graphic = picture.Graphic();
    if (!graphic || graphic->Empty()) return;
    TBitmap target;
    target.SetSize(32, 32);
    target.Canvas()->StretchDraw(TRect(0, 0, 32, 32), graphic);
    TMemoryStream out;
    picture.SaveToStream(&out);
  });
  return 0;
}
