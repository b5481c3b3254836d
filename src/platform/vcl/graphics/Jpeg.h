#pragma once
// JPEG decoding and encoding over libjpeg-turbo.
//
// Decoding gives a TDib: 8 bits per pixel with a grey palette for one
// component, 24 bits otherwise. CMYK and YCCK pictures become RGB; those
// written by Adobe programs store inverted ink values (marked by their
// Adobe segment), which is taken into account. A damaged picture raises
// EInvalidGraphic with libjpeg's message. A picture whose data ends before
// its frame is filled (cut short, or an end marker too early) keeps the
// rows decoded up to that end: a picture of one scan stops at the end of
// the unit row (8 or 16 rows) the data ended in and has that many rows
// only. Dimensions are bounded by the TDib limits before any pixel memory
// is taken, and the pixels are decoded straight into the destination,
// which is never made larger than the bytes present can fill: a frame
// header may claim far more rows than the data behind it holds.

#include <cstddef>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Dib.h"

namespace tabrix {

enum class TJpegColorSpace { Unknown, Gray, Rgb, YCbCr, Cmyk, Ycck };

struct TJpegInfo {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 grey, 3 colour, 4 CMYK/YCCK
  TJpegColorSpace ColorSpace = TJpegColorSpace::Unknown;
  bool Progressive = false;
  bool AdobeInverted = false;  // 4-component data with an Adobe segment
};

// Reads the headers up to the first frame; false when `bytes` is no JPEG
// libjpeg accepts. Decodes no pixels.
bool ReadJpegInfo(TByteCursor bytes, TJpegInfo& info);

// Where DecodeJpegInto puts the pixels.
class TJpegRowSink {
 public:
  virtual ~TJpegRowSink() = default;
  // Called once, before any row, with the frame's size as its header claims
  // it, the depth (8 bits per pixel for one component, grey values; else
  // 24, B, G, R) and the rows to make room for: all `height` of them
  // unless the bytes present cannot fill that many. May raise; the decoding
  // then stops with that exception.
  virtual void Begin(const TJpegInfo& info, int width, int height, int bitCount, int rows) = 0;
  // Changes the room to `rows`, keeping the rows above it: more when the
  // decoding goes past the room (raising then ends the decoding there),
  // fewer once at the end when the data ended before the frame was filled
  // (raising then fails the decoding).
  virtual void Resize(int rows) = 0;
  // The memory of row `y` from the top (width * bitCount / 8 bytes), inside
  // the room; valid until the next call. Null stops the decoding. Must not
  // raise.
  virtual Byte* Row(int y) = 0;
};

// Decodes `bytes` into `sink` and answers the rows decoded, at least one:
// the frame's height, or fewer when its data ended early (the sink's room
// is then cut to them). Raises EInvalidGraphic.
int DecodeJpegInto(TByteCursor bytes, TJpegRowSink& sink, TJpegInfo* info = nullptr);
// Decodes `bytes` into a TDib of the rows decoded. Raises EInvalidGraphic.
TDib DecodeJpeg(TByteCursor bytes, TJpegInfo* info = nullptr);

// How the samples given to EncodeJpegSamples are laid out.
enum class TJpegSampleSpace {
  Gray,  // 1 byte per pixel
  Rgb,   // R, G, B
  Cmyk,  // C, M, Y, K ink amounts (255 = full ink), stored as Adobe
         // (inverted) CMYK
  Ycck,  // the same input, stored as Adobe YCCK
};

// Encodes `samples` (rows top-down, no padding) at `quality` 1..100 (clamped).
// Raises EInvalidGraphic on failure.
std::vector<Byte> EncodeJpegSamples(const Byte* samples, int width, int height, TJpegSampleSpace space, int quality);
// Encodes a bitmap as baseline JPEG: RGB, or one grey component.
std::vector<Byte> EncodeJpeg(const TDib& dib, int quality, bool grayscale = false);

}  // namespace tabrix
