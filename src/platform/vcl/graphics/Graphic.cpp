/*
 * Keeps a mutex-guarded registry that maps file extensions to graphic classes, seeded with the
 * built-in formats on first use. Implements TGraphic's shared behaviour: change notification,
 * reading a stream's remaining bytes up to a size limit, and file load and save through a file
 * stream. TPicture owns one graphic and picks its class by file extension (LoadFromFile) or by the
 * leading bytes of a stream (LoadFromStream). Every graphic it adopts has its OnChange redirected
 * to the picture's own Changed, so an edit to the graphic reaches the picture's OnChange.
 */
#include "platform/vcl/graphics/Graphic.h"

#include <mutex>

#include "platform/base/Limits.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/IconImage.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/graphics/WinMetafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

struct TFileFormat {
  UnicodeString Extension;  // lower case, no dot
  UnicodeString Description;
  TGraphicClass Class;
};

// Folds only ASCII A–Z, so 'J' (0x4A) + 32 gives 'j' (0x6A); every other character is returned
// unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Strips at most one leading dot, then lower-cases: ".JPG" gives "jpg" and "..x" gives ".x"; an
// empty string stays empty.
UnicodeString NormalExtension(UnicodeString ext) {
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  for (char16_t& c : ext) c = Lower(c);
  return ext;
}

struct TRegistry {
  std::mutex Lock;
  std::vector<TFileFormat> Formats;
  // The order matters because GraphicExtension returns the first match for a class, which makes
  // TJPEGImage give "jpg" and TMetafile give "emf".
  TRegistry() {
    Formats = {
        {u"bmp", u"Bitmaps", TBitmap::Class()},
        {u"jpg", u"JPEG Image File", TJPEGImage::Class()},
        {u"jpeg", u"JPEG Image File", TJPEGImage::Class()},
        {u"ico", u"Icons", TIcon::Class()},
        {u"emf", u"Enhanced Metafiles", TMetafile::Class()},
        {u"wmf", u"Metafiles", TMetafile::Class()},
    };
  }
};

// A function-local static, so the table is built on the first call from any registry function, and
// C++ makes that initialisation thread-safe.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

TGraphic::~TGraphic() = default;

void TGraphic::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

void TGraphic::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (!canvas || Empty()) return;
  TBitmap image(Width(), Height());
  image.SetPixelFormat(pf24bit);
  image.Canvas()->Draw(0, 0, this);
  image.DrawTransparent(canvas, rect, opacity);
}

// Only true goes through Changed and fires OnChange; false clears the flag silently.
void TGraphic::SetModified(bool value) {
  if (value)
    Changed();
  else
    FModified = false;
}

void TGraphic::Changed() {
  FModified = true;
  if (OnChange) OnChange(this);
}

std::vector<Byte> TGraphic::ReadPictureData(TStream* stream) {
  if (!stream) return {};
  // Counts only the bytes after the current position, and checks the limit before reading so that
  // an oversized stream is never buffered.
  const Int64 size = stream->Size() - stream->Position();
  if (size <= 0) return {};
  if (size > kMaxPictureDataSize) throw EInvalidGraphic("Picture data too large");
  std::vector<Byte> bytes = ReadRest(*stream);
  if (static_cast<Int64>(bytes.size()) != size) throw EReadError("Stream read error");
  return bytes;
}

void TGraphic::LoadFromFile(const UnicodeString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const UnicodeString& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

// A null class is ignored. An extension already present is updated in place and keeps its
// position, so the first-extension order is unchanged; a new one is appended.
void RegisterFileFormat(const UnicodeString& extension, const UnicodeString& description, TGraphicClass cls) {
  if (!cls) return;
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  const UnicodeString ext = NormalExtension(extension);
  for (TFileFormat& f : r.Formats) {
    if (f.Extension == ext) {
      f.Description = description;
      f.Class = cls;
      return;
    }
  }
  r.Formats.push_back({ext, description, cls});
}

void UnregisterGraphicClass(TGraphicClass cls) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  // Drops every extension of the class, for example both jpg and jpeg for TJPEGImage.
  std::erase_if(r.Formats, [cls](const TFileFormat& f) { return f.Class == cls; });
}

TGraphicClass FindGraphicClassByExtension(const UnicodeString& extension) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  const UnicodeString ext = NormalExtension(extension);
  for (const TFileFormat& f : r.Formats) {
    if (f.Extension == ext) return f.Class;
  }
  return nullptr;
}

UnicodeString GraphicExtension(TGraphicClass cls) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (const TFileFormat& f : r.Formats) {
    if (f.Class == cls) return f.Extension;
  }
  return UnicodeString();
}

// Checks run in order and the first match wins. BMP, JPEG and ICO give fixed classes. EMF and WMF
// go through the registry, so a class re-registered for those extensions is used, and an
// unregistered one gives null.
TGraphicClass GraphicClassBySignature(const Byte* b, std::size_t size) {
  if (!b) return nullptr;
  if (size >= 2 && b[0] == 'B' && b[1] == 'M') return TBitmap::Class();
  if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return TJPEGImage::Class();
  if (size >= 4 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) return TIcon::Class();
  // An enhanced metafile: EMR_HEADER first, " EMF" at byte 40.
  if (size >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[40] == ' ' && b[41] == 'E' && b[42] == 'M' &&
      b[43] == 'F') {
    return FindGraphicClassByExtension(u"emf");
  }
  if (IsWinMetafile(b, size)) return FindGraphicClassByExtension(u"wmf");
  return nullptr;
}

// ---------------------------------------------------------------------------
// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

// Reassigning FGraphic destroys the previous graphic. Changed fires even when the new graphic is
// null.
void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) {
  if (!graphic) {
    Adopt(nullptr);
    return;
  }
  // Assigning the held graphic to itself would copy it onto itself, so it is skipped and no
  // OnChange fires.
  if (graphic == FGraphic.get()) return;
  // The copy is made with the source's own class, so the picture holds the same type as the
  // source.
  std::unique_ptr<TGraphic> copy = graphic->GraphicClass()->Create();
  copy->Assign(graphic);
  Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  // dynamic_cast keeps a held graphic whose class derives from TBitmap; anything else is replaced
  // and the old graphic destroyed.
  if (!dynamic_cast<TBitmap*>(FGraphic.get())) Adopt(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const UnicodeString& fileName) {
  const UnicodeString ext = ExtractFileExt(fileName);
  const TGraphicClass cls = FindGraphicClassByExtension(ext);
  if (!cls) throw EInvalidGraphic(u"Unknown picture file extension (" + ext + u")");
  std::unique_ptr<TGraphic> graphic = cls->Create();
  // The file is loaded before Adopt, so a load that throws leaves the current graphic in place and
  // frees the new one.
  graphic->LoadFromFile(fileName);
  Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const UnicodeString& fileName) {
  if (FGraphic) FGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromStream(TStream* stream) {
  if (!stream) return;
  // Peeks at up to 64 bytes and then restores the position, so the chosen class reads from the
  // start. A read of zero or fewer bytes passes size 0, which matches nothing and throws.
  Byte head[64] = {};
  const Int64 start = stream->Position();
  const Longint got = stream->Read(head, sizeof head);
  stream->SetPosition(start);
  const TGraphicClass cls = GraphicClassBySignature(head, got > 0 ? static_cast<std::size_t>(got) : 0);
  if (!cls) throw EInvalidGraphic("Unsupported stream format");
  std::unique_ptr<TGraphic> graphic = cls->Create();
  graphic->LoadFromStream(stream);
  Adopt(std::move(graphic));
}

void TPicture::SaveToStream(TStream* stream) {
  if (FGraphic) FGraphic->SaveToStream(stream);
}

void TPicture::Assign(const TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
    // A source picture with no graphic empties this one through SetGraphic(nullptr).
    if (picture != this) SetGraphic(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

}  // namespace tabrix
