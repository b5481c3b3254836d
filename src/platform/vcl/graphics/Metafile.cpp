#include "platform/vcl/graphics/Metafile.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/vcl/graphics/WinMetafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix {

namespace {

// a * b / c rounded half away from zero, 0 for a zero divisor.
int ScaleRounded(int a, int b, int c) {
  if (c == 0) return 0;
  const std::int64_t num = static_cast<std::int64_t>(a) * b;
  const std::int64_t q = (num >= 0 ? num + c / 2 : num - c / 2) / c;
  return static_cast<int>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

// The fastest level: pages are packed as they are finished and read back
// once, so speed counts more than the last few bytes.
constexpr int kPackLevel = 1;

// One compressor and one decompressor per thread, kept from page to page:
// making a compressor sets up tables larger than most pages.
libdeflate_compressor* PackCompressor() {
  struct THolder {
    libdeflate_compressor* Handle = libdeflate_alloc_compressor(kPackLevel);
    ~THolder() {
      if (Handle) libdeflate_free_compressor(Handle);
    }
  };
  thread_local THolder holder;
  return holder.Handle;
}

libdeflate_decompressor* PackDecompressor() {
  struct THolder {
    libdeflate_decompressor* Handle = libdeflate_alloc_decompressor();
    ~THolder() {
      if (Handle) libdeflate_free_decompressor(Handle);
    }
  };
  thread_local THolder holder;
  return holder.Handle;
}

}  // namespace

HENHMETAFILE TMetafile::Handle() const {
  if (FHandle || FPacked.empty()) return FHandle;
  std::vector<BYTE> bytes(FPackedSize);
  libdeflate_decompressor* d = PackDecompressor();
  if (!d) return FHandle;
  std::size_t size = 0;
  const libdeflate_result r =
      libdeflate_deflate_decompress(d, FPacked.data(), FPacked.size(), bytes.data(), bytes.size(), &size);
  if (r == LIBDEFLATE_SUCCESS && size == bytes.size())
    FHandle = SetEnhMetaFileBits(static_cast<UINT>(size), bytes.data());
  return FHandle;
}

void TMetafile::Compact() {
  if (!FHandle) return;
  if (FPacked.empty()) {
    const std::shared_ptr<const std::vector<BYTE>> bytes = EnhMetaFileData(FHandle);
    if (!bytes || bytes->empty()) return;
    libdeflate_compressor* c = PackCompressor();
    if (!c) return;
    std::string packed(libdeflate_deflate_compress_bound(c, bytes->size()), '\0');
    const std::size_t n = libdeflate_deflate_compress(c, bytes->data(), bytes->size(), packed.data(), packed.size());
    // A buffer of the bound always holds the output; without it the
    // metafile simply stays as it is.
    if (n == 0) return;
    packed.resize(n);
    packed.shrink_to_fit();
    FPacked = std::move(packed);
    FPackedSize = bytes->size();
  }
  DeleteEnhMetaFile(FHandle);
  FHandle = nullptr;
}

TGraphicClass TMetafile::Class() {
  static const TGraphicClassInfo info = {"TMetafile", [] { return std::unique_ptr<TGraphic>(new TMetafile()); }};
  return &info;
}

TMetafile::TMetafile() { SetTransparent(true); }

TMetafile::~TMetafile() {
  if (FHandle) DeleteEnhMetaFile(FHandle);
}

int TMetafile::Width() const { return ScaleRounded(FMMWidth, kScreenPixelsPerInchForMetafiles, kHundredthMMPerInch); }
int TMetafile::Height() const { return ScaleRounded(FMMHeight, kScreenPixelsPerInchForMetafiles, kHundredthMMPerInch); }

void TMetafile::SetWidth(int pixels) {
  SetMMWidth(ScaleRounded(pixels, kHundredthMMPerInch, kScreenPixelsPerInchForMetafiles));
}

void TMetafile::SetHeight(int pixels) {
  SetMMHeight(ScaleRounded(pixels, kHundredthMMPerInch, kScreenPixelsPerInchForMetafiles));
}

void TMetafile::SetMMWidth(int value) {
  if (value == FMMWidth) return;
  FMMWidth = value;
  Changed();
}

void TMetafile::SetMMHeight(int value) {
  if (value == FMMHeight) return;
  FMMHeight = value;
  Changed();
}

void TMetafile::SetHandle(HENHMETAFILE metafile) {
  if (metafile == FHandle && (metafile || FPacked.empty())) return;
  ENHMETAHEADER header;
  if (metafile && GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) {
    throw EInvalidGraphic("Metafile is not valid");
  }
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = metafile;
  DropPacked();
  if (FHandle) {
    // The frame's corners are both inside the picture, but a hundredth of a
    // millimetre more or less is no pixel: the extent is the difference, so
    // that a frame given at recording comes back unchanged.
    // Damaged headers may hold any corners: the difference is taken in 64
    // bits and clamped.
    auto extent = [](LONG a, LONG b) {
      return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{b} - a, INT32_MIN, INT32_MAX));
    };
    FMMWidth = extent(header.rclFrame.left, header.rclFrame.right);
    FMMHeight = extent(header.rclFrame.top, header.rclFrame.bottom);
  } else {
    FMMWidth = FMMHeight = 0;
  }
  Changed();
}

HENHMETAFILE TMetafile::ReleaseHandle() {
  const HENHMETAFILE handle = Handle();
  FHandle = nullptr;
  DropPacked();
  FMMWidth = FMMHeight = 0;
  Changed();
  return handle;
}

void TMetafile::Assign(const TPersistent* source) {
  if (!source) {
    SetHandle(nullptr);
    return;
  }
  if (const auto* metafile = dynamic_cast<const TMetafile*>(source)) {
    if (metafile == this) return;
    const HENHMETAFILE copy = metafile->Handle() ? CopyEnhMetaFileW(metafile->Handle(), nullptr) : HENHMETAFILE();
    SetHandle(copy);
    // Sizes set on the source win over its header's frame.
    FMMWidth = metafile->FMMWidth;
    FMMHeight = metafile->FMMHeight;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
  if (!Handle() || !canvas) return;
  const RECT r = rect;
  PlayEnhMetaFile(canvas->Handle(), FHandle, &r);
}

void TMetafile::LoadFromStream(TStream* stream) {
  const std::vector<Byte> bytes = ReadPictureData(stream);
  if (bytes.empty()) {
    SetHandle(nullptr);
    return;
  }
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!metafile && IsWinMetafile(bytes.data(), bytes.size())) metafile = ConvertWinMetafile(bytes.data(), bytes.size());
  if (!metafile) throw EInvalidGraphic("Metafile is not valid");
  SetHandle(metafile);
}

void TMetafile::SaveToStream(TStream* stream) {
  if (!stream || !Handle()) return;
  const std::vector<BYTE> bytes = EnhMetaFileBytes(FHandle);
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

// ---------------------------------------------------------------------------
// TMetafileCanvas

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice)
    : TMetafileCanvas(metafile, referenceDevice, UnicodeString(), UnicodeString()) {}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const UnicodeString& createdBy,
                                 const UnicodeString& description)
    : FMetafile(metafile) {
  RECT frame;
  const RECT* framePtr = nullptr;
  if (metafile && metafile->MMWidth() > 0 && metafile->MMHeight() > 0) {
    frame = {0, 0, metafile->MMWidth(), metafile->MMHeight()};
    framePtr = &frame;
  }
  UnicodeString text;
  if (!createdBy.empty() || !description.empty()) {
    text = createdBy;
    text += u'\0';
    text += description;
    text += u'\0';
    text += u'\0';
  }
  FDC = CreateEnhMetaFileW(referenceDevice, nullptr, framePtr, text.empty() ? nullptr : text.c_str());
  if (!FDC) throw EOutOfResources("Not enough storage is available to process this command");
  SetHandle(FDC);
}

TMetafileCanvas::~TMetafileCanvas() {
  SetHandle(nullptr);
  const HENHMETAFILE recorded = CloseEnhMetaFile(FDC);
  if (FMetafile && recorded) {
    const int mmWidth = FMetafile->MMWidth();
    const int mmHeight = FMetafile->MMHeight();
    try {
      FMetafile->SetHandle(recorded);
    } catch (const Exception&) {
      // A recording whose header cannot be read leaves the metafile as it was.
      DeleteEnhMetaFile(recorded);
      return;
    }
    // A size given before recording stays the picture's size.
    if (mmWidth > 0 && mmHeight > 0) {
      FMetafile->SetMMWidth(mmWidth);
      FMetafile->SetMMHeight(mmHeight);
    }
  } else if (recorded) {
    DeleteEnhMetaFile(recorded);
  }
}

}  // namespace tabrix
