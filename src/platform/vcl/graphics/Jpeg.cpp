#include "platform/vcl/graphics/Jpeg.h"

#include <jpeglib.h>
// After jpeglib.h: the message codes of its warnings.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/Limits.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return.
// We jump back to the setjmp of the C-style routine that started the work;
// those routines hold only plain C data (malloc'd buffers reachable through
// their result record), free it on the jump, and the C++ caller turns the
// failure into an exception. No C++ frame is ever jumped over.
struct TJpegError {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  // The data ended before the frame was filled: libjpeg warned and goes
  // on with an empty stream.
  bool DataEnded;
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

void JpegSilent(j_common_ptr) {}

// Warnings (level -1) are counted as libjpeg counts them, and the end of
// the entropy-coded data is noted: the bytes ran out, or a marker came
// where data was due. A restart marker is no end: decoding picks up again
// after it. Trace messages are dropped.
void JpegEmit(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  ++err->Pub.num_warnings;
  const int code = err->Pub.msg_code;
  if (code == JWRN_JPEG_EOF) err->DataEnded = true;
  if (code == JWRN_HIT_MARKER && cinfo->is_decompressor) {
    const int marker = reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker;
    if (marker < JPEG_RST0 || marker > JPEG_RST0 + 7) err->DataEnded = true;
  }
}

void InitError(TJpegError& err) {
  jpeg_std_error(&err.Pub);
  err.Pub.error_exit = JpegErrorExit;
  err.Pub.output_message = JpegSilent;
  err.Pub.emit_message = JpegEmit;
  err.Message[0] = 0;
  err.DataEnded = false;
}

struct TRawDecode {
  const unsigned char* Data;
  unsigned long Size;
  bool HeaderOnly;
  // The destination of row `y` (OutComponents bytes per pixel, B, G, R for
  // colour); null stops the decoding. Must not raise.
  unsigned char* (*RowAt)(void* context, int y);
  void* Context;
  // Out:
  int Width, Height, OutComponents, Components, ColorSpace;
  bool Progressive, Adobe;
  // Header pass: the most rows the entropy-coded bytes present can fill.
  int RoomRows;
  // Decoding pass: the rows given to RowAt and filled.
  int Rows;
  char Message[JMSG_LENGTH_MAX];
};

// The rows a picture of one scan can fill with the `bytes` of entropy-coded
// data behind its scan header. A Huffman-coded block takes at least two
// codes (its DC difference, then an end of block or a coefficient), each at
// least one bit, so a unit row needs two bits for each of its blocks; the
// unit row the data ends in is decoded whole, the rest of it from nothing.
// An arithmetic-coded picture can take less, and grows its room as it is
// decoded.
int RoomForData(const jpeg_decompress_struct& cinfo, unsigned long bytes) {
  std::uint64_t bitsPerUnitRow = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    bitsPerUnitRow +=
        2 * static_cast<std::uint64_t>(comp.width_in_blocks) * static_cast<std::uint64_t>(comp.v_samp_factor);
  }
  const auto unitRows = static_cast<std::uint64_t>(cinfo.max_v_samp_factor) * DCTSIZE;
  const std::uint64_t height = cinfo.image_height;
  if (bitsPerUnitRow == 0) return static_cast<int>(height);
  const std::uint64_t fullUnitRows = 8 * static_cast<std::uint64_t>(bytes) / bitsPerUnitRow;
  return static_cast<int>(std::min(height, (fullUnitRows + 1) * unitRows));
}

// Plain C data only between setjmp and the end of this function.
int RawDecode(TRawDecode* r) {
  jpeg_decompress_struct cinfo;
  TJpegError err;
  r->Message[0] = 0;
  InitError(err);
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) {
    std::memcpy(r->Message, err.Message, sizeof r->Message);
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_mem_src(&cinfo, r->Data, r->Size);
  jpeg_read_header(&cinfo, TRUE);
  r->Width = static_cast<int>(cinfo.image_width);
  r->Height = static_cast<int>(cinfo.image_height);
  r->Components = cinfo.num_components;
  r->ColorSpace = cinfo.jpeg_color_space;
  r->Progressive = cinfo.progressive_mode != 0;
  r->Adobe = cinfo.saw_Adobe_marker != 0;
  r->OutComponents = cinfo.num_components == 1 ? 1 : 3;
  // A picture of several scans has read all its data before its first row,
  // and gives every row.
  r->RoomRows = jpeg_has_multiple_scans(&cinfo) ? r->Height : RoomForData(cinfo, cinfo.src->bytes_in_buffer);
  if (r->HeaderOnly) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (cinfo.num_components == 1)
    cinfo.out_color_space = JCS_GRAYSCALE;
  else if (cmyk)
    cinfo.out_color_space = JCS_CMYK;
  else
    cinfo.out_color_space = JCS_EXT_BGR;  // the bitmap's own order
  // A picture of one scan decodes its rows as its data comes: when the data
  // ends early, the rest of the frame would be decoded from nothing, at
  // full cost. The rows of the unit row the data ended in are kept, and
  // the rest left as the destination was. A picture of several scans has
  // read all its data before the first row.
  const bool oneScan = !jpeg_has_multiple_scans(&cinfo);
  jpeg_start_decompress(&cinfo);
  const auto unitRows = static_cast<JDIMENSION>(cinfo.max_v_samp_factor * DCTSIZE);
  unsigned char* cmykRow =
      cmyk ? static_cast<unsigned char*>((*cinfo.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                                   static_cast<std::size_t>(r->Width) * 4))
           : nullptr;
  while (cinfo.output_scanline < cinfo.output_height) {
    if (oneScan && err.DataEnded && cinfo.output_scanline % unitRows == 0) break;
    unsigned char* dst = r->RowAt(r->Context, static_cast<int>(cinfo.output_scanline));
    if (!dst) break;
    JSAMPROW rows[1] = {cmyk ? cmykRow : dst};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    if (!cmyk) continue;
    for (int x = 0; x < r->Width; ++x) {
      unsigned c = cmykRow[4 * x], m = cmykRow[4 * x + 1], y = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
      if (!r->Adobe) {  // plain ink amounts
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      // Here every value is 255 - ink; the colour is what remains lit.
      dst[3 * x] = static_cast<unsigned char>((y * k + 127) / 255);
      dst[3 * x + 1] = static_cast<unsigned char>((m * k + 127) / 255);
      dst[3 * x + 2] = static_cast<unsigned char>((c * k + 127) / 255);
    }
  }
  r->Rows = static_cast<int>(cinfo.output_scanline);
  // Stopped early, the decoder is given up rather than finished.
  if (cinfo.output_scanline >= cinfo.output_height) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 1;
}

struct TRawEncode {
  const unsigned char* Samples;
  int Width, Height, Components, Space, Quality;
  // Out:
  unsigned char* Bytes;  // malloc'd by libjpeg's memory destination
  unsigned long Size;
  char Message[JMSG_LENGTH_MAX];
};

int RawEncode(TRawEncode* r) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  r->Bytes = nullptr;
  r->Size = 0;
  r->Message[0] = 0;
  InitError(err);
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) {
    std::memcpy(r->Message, err.Message, sizeof r->Message);
    jpeg_destroy_compress(&cinfo);
    std::free(r->Bytes);
    r->Bytes = nullptr;
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &r->Bytes, &r->Size);
  cinfo.image_width = static_cast<JDIMENSION>(r->Width);
  cinfo.image_height = static_cast<JDIMENSION>(r->Height);
  cinfo.input_components = r->Components;
  cinfo.in_color_space = static_cast<J_COLOR_SPACE>(r->Space == JCS_YCCK ? JCS_CMYK : r->Space);
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, static_cast<J_COLOR_SPACE>(r->Space == JCS_RGB ? JCS_YCbCr : r->Space));
  jpeg_set_quality(&cinfo, r->Quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(r->Width) * static_cast<std::size_t>(r->Components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<unsigned char*>(r->Samples + stride * cinfo.next_scanline)};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}

TJpegColorSpace SpaceOf(int space) {
  switch (space) {
    case JCS_GRAYSCALE: return TJpegColorSpace::Gray;
    case JCS_RGB: return TJpegColorSpace::Rgb;
    case JCS_YCbCr: return TJpegColorSpace::YCbCr;
    case JCS_CMYK: return TJpegColorSpace::Cmyk;
    case JCS_YCCK: return TJpegColorSpace::Ycck;
    default: return TJpegColorSpace::Unknown;
  }
}

void FillInfo(const TRawDecode& r, TJpegInfo& info) {
  info.Width = r.Width;
  info.Height = r.Height;
  info.Components = r.Components;
  info.ColorSpace = SpaceOf(r.ColorSpace);
  info.Progressive = r.Progressive;
  info.AdobeInverted = r.Adobe && r.Components == 4;
}

TRawDecode MakeDecode(const TByteCursor& bytes, bool headerOnly) {
  TRawDecode r{};
  r.Data = bytes.Data();
  r.Size = static_cast<unsigned long>(bytes.Size());
  r.HeaderOnly = headerOnly;
  return r;
}

// The sink as the decoding sees it, with the room it has made so far.
struct TSinkRoom {
  TJpegRowSink* Sink;
  int Height;
  int Rows;
};

unsigned char* SinkRow(void* context, int y) {
  auto& room = *static_cast<TSinkRoom*>(context);
  if (y >= room.Rows) {
    // The data held more than it seemed to: the room doubles, up to the
    // frame's height.
    const auto rows = static_cast<int>(
        std::min<std::int64_t>(room.Height, std::max<std::int64_t>(std::int64_t{y} + 1, 2 * std::int64_t{room.Rows})));
    try {
      room.Sink->Resize(rows);
    } catch (const Exception&) {
      return nullptr;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    room.Rows = rows;
  }
  return room.Sink->Row(y);
}

// The sink of DecodeJpeg: a TDib.
class TDibSink final : public TJpegRowSink {
 public:
  void Begin(const TJpegInfo&, int width, int, int bitCount, int rows) override {
    FDib = TDib(width, rows, bitCount);
    if (bitCount == 8)
      for (int i = 0; i < 256; ++i) FDib.Palette()[static_cast<std::size_t>(i)] = {Byte(i), Byte(i), Byte(i), 0};
  }
  void Resize(int rows) override {
    TDib resized(FDib.Width(), rows, FDib.BitCount());
    resized.Palette() = FDib.Palette();
    for (int y = 0; y < std::min(rows, FDib.Height()); ++y)
      std::memcpy(resized.ScanLine(y), FDib.ScanLine(y), FDib.Stride());
    FDib = std::move(resized);
  }
  Byte* Row(int y) override { return FDib.ScanLine(y); }
  TDib Take() { return std::move(FDib); }

 private:
  TDib FDib;
};

}  // namespace

bool ReadJpegInfo(TByteCursor bytes, TJpegInfo& info) {
  if (bytes.Size() < 4) return false;
  TRawDecode r = MakeDecode(bytes, true);
  if (!RawDecode(&r)) return false;
  FillInfo(r, info);
  return true;
}

int DecodeJpegInto(TByteCursor bytes, TJpegRowSink& sink, TJpegInfo* info) {
  // libjpeg would take an empty buffer as a warning and a fake end of image.
  if (bytes.Size() < 4) throw EInvalidGraphic("JPEG error #53");
  TRawDecode r = MakeDecode(bytes, true);
  if (!RawDecode(&r)) throw EInvalidGraphic(r.Message[0] ? r.Message : "JPEG image is not valid");
  if (r.Width <= 0 || r.Height <= 0 || r.Width > kMaxDibSide || r.Height > kMaxDibSide ||
      static_cast<std::size_t>(r.Width) * static_cast<std::size_t>(r.Height) > kMaxDibPixels) {
    char message[JMSG_LENGTH_MAX];
    std::snprintf(message, sizeof message, "JPEG image of %d x %d pixels is too large", r.Width, r.Height);
    throw EInvalidGraphic(message);
  }
  TJpegInfo found;
  FillInfo(r, found);
  TSinkRoom room{&sink, r.Height, std::max(r.RoomRows, 1)};
  sink.Begin(found, r.Width, r.Height, r.OutComponents == 1 ? 8 : 24, room.Rows);
  r.HeaderOnly = false;
  r.RowAt = SinkRow;
  r.Context = &room;
  if (!RawDecode(&r)) throw EInvalidGraphic(r.Message[0] ? r.Message : "JPEG image is not valid");
  if (r.Rows <= 0) throw EInvalidGraphic("JPEG image is not valid");
  if (r.Rows != room.Rows) sink.Resize(r.Rows);
  if (info) *info = found;
  return r.Rows;
}

TDib DecodeJpeg(TByteCursor bytes, TJpegInfo* info) {
  TDibSink sink;
  DecodeJpegInto(bytes, sink, info);
  return sink.Take();
}

std::vector<Byte> EncodeJpegSamples(const Byte* samples, int width, int height, TJpegSampleSpace space, int quality) {
  if (!samples || width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) {
    throw EInvalidGraphic("Cannot encode an empty or oversized JPEG image");
  }
  TRawEncode r{};
  r.Width = width;
  r.Height = height;
  r.Quality = std::clamp(quality, 1, 100);
  std::vector<Byte> inverted;
  switch (space) {
    case TJpegSampleSpace::Gray:
      r.Components = 1;
      r.Space = JCS_GRAYSCALE;
      break;
    case TJpegSampleSpace::Rgb:
      r.Components = 3;
      r.Space = JCS_RGB;
      break;
    case TJpegSampleSpace::Cmyk:
    case TJpegSampleSpace::Ycck:
      r.Components = 4;
      r.Space = space == TJpegSampleSpace::Cmyk ? JCS_CMYK : JCS_YCCK;
      break;
  }
  r.Samples = samples;
  if (r.Components == 4) {
    // Adobe's convention, which its segment announces: 255 - ink.
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    inverted.resize(n);
    for (std::size_t i = 0; i < n; ++i) inverted[i] = static_cast<Byte>(255 - samples[i]);
    r.Samples = inverted.data();
  }
  if (!RawEncode(&r)) throw EInvalidGraphic(r.Message[0] ? r.Message : "JPEG encoding failed");
  std::vector<Byte> out(r.Bytes, r.Bytes + r.Size);
  std::free(r.Bytes);
  return out;
}

std::vector<Byte> EncodeJpeg(const TDib& dib, int quality, bool grayscale) {
  if (dib.Empty()) throw EInvalidGraphic("Cannot encode an empty JPEG image");
  const int comps = grayscale ? 1 : 3;
  std::vector<Byte> samples(static_cast<std::size_t>(dib.Width()) * static_cast<std::size_t>(dib.Height()) * comps);
  std::size_t i = 0;
  for (int y = 0; y < dib.Height(); ++y) {
    for (int x = 0; x < dib.Width(); ++x) {
      const TRgbQuad q = dib.Pixel(x, y);
      if (grayscale) {
        samples[i++] = static_cast<Byte>((q.Red * 299 + q.Green * 587 + q.Blue * 114 + 500) / 1000);
      } else {
        samples[i++] = q.Red;
        samples[i++] = q.Green;
        samples[i++] = q.Blue;
      }
    }
  }
  return EncodeJpegSamples(samples.data(), dib.Width(), dib.Height(),
                           grayscale ? TJpegSampleSpace::Gray : TJpegSampleSpace::Rgb, quality);
}

}  // namespace tabrix
