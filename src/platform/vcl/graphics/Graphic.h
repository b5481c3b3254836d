#pragma once
// TGraphic, the registry of picture classes by file extension, and TPicture.
//
// A graphic class is named by a TGraphicClass: a pointer to its static
// descriptor, which can make a new empty instance. The registry maps file
// extensions (without the dot, compared without regard to ASCII case) to
// classes; the built-in ones are bmp (TBitmap), jpg and jpeg (TJPEGImage),
// ico (TIcon), emf and wmf (TMetafile), in that order, so the first
// extension of a class is bmp, jpg, ico and emf (the blob of a metafile
// then names the format its bytes are in).

#include <memory>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {

class TCanvas;
class TGraphic;
class TBitmap;

struct TGraphicClassInfo {
  const char* ClassName;
  std::unique_ptr<TGraphic> (*Create)();
};
using TGraphicClass = const TGraphicClassInfo*;

class TGraphic : public TPersistent {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  ~TGraphic() override;

  virtual TGraphicClass GraphicClass() const = 0;
  const char* ClassName() const { return GraphicClass()->ClassName; }

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Graphics that cannot be resized ignore these.
  virtual void SetWidth(int width) {}
  virtual void SetHeight(int height) {}
  void SetSize(int width, int height) {
    SetWidth(width);
    SetHeight(height);
  }

  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);
  bool Modified() const { return FModified; }
  void SetModified(bool value);

  // Draws the picture stretched into `rect` of `canvas`. Called through
  // TCanvas::Draw and StretchDraw.
  virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
  // Draws the picture blended at `opacity` (255 = as its own alpha says).
  // The base draws it on a white bitmap of its size and blends that.
  virtual void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity);

  // Reads the picture from the stream's position to its end; raises
  // EInvalidGraphic for data the class cannot read.
  virtual void LoadFromStream(TStream* stream) = 0;
  // Writes the picture in its own file format at the stream's position.
  virtual void SaveToStream(TStream* stream) = 0;
  void LoadFromFile(const UnicodeString& fileName);
  void SaveToFile(const UnicodeString& fileName);

  TNotifyEvent OnChange;

 protected:
  // Marks the graphic modified and fires OnChange.
  virtual void Changed();
  // The picture's bytes: everything from the stream's position to its end
  // (none without a stream). Raises EInvalidGraphic for more than a picture
  // may have, EReadError when the stream delivers less than its size says.
  static std::vector<Byte> ReadPictureData(TStream* stream);

 private:
  bool FTransparent = false;
  bool FModified = false;
};

// ---- Registry
// Adds (or replaces) the class of `extension` (no dot).
void RegisterFileFormat(const UnicodeString& extension, const UnicodeString& description, TGraphicClass cls);
void UnregisterGraphicClass(TGraphicClass cls);
// The class registered for `extension` (with or without the dot); null when
// there is none.
TGraphicClass FindGraphicClassByExtension(const UnicodeString& extension);
// The first extension registered for `cls`, without the dot; "" when none.
UnicodeString GraphicExtension(TGraphicClass cls);
// The class whose file format begins like `bytes` (BMP, JPEG, ICO, EMF, WMF);
// null when none does.
TGraphicClass GraphicClassBySignature(const Byte* bytes, std::size_t size);

// TPicture: holds one graphic of any class.
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // The graphic, null when empty.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Copies `graphic` (null empties the picture).
  void SetGraphic(const TGraphic* graphic);
  // The graphic as a bitmap: a picture holding another class (or nothing)
  // is replaced by an empty bitmap first.
  TBitmap* Bitmap();

  int Width() const;
  int Height() const;

  // By extension: raises EInvalidGraphic "Unknown picture file extension
  // (.xyz)" for an extension without a class.
  void LoadFromFile(const UnicodeString& fileName);
  void SaveToFile(const UnicodeString& fileName);
  // By the signature of the data at the stream's position: raises
  // EInvalidGraphic "Unsupported stream format" when no class knows it.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);

  // From another TPicture or any TGraphic; null empties.
  void Assign(const TPersistent* source) override;

  TNotifyEvent OnChange;

 private:
  void Changed();
  void Adopt(std::unique_ptr<TGraphic> graphic);

  std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace tabrix
