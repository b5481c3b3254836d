#pragma once
// TMetafile: an enhanced metafile as a picture; TMetafileCanvas: a canvas
// that records into one.
//
// Sizes: MMWidth and MMHeight are the picture's frame in 0.01 mm; Width and
// Height are the same at the screen's 96 pixels per inch. A loaded or
// recorded metafile takes them from its header's frame. The metafile owns
// its HENHMETAFILE.
//
// Old Windows metafiles (also placeable ones) are read by converting them
// into enhanced metafiles (see WinMetafile.h); what is saved is always EMF.
//
// A metafile may be compacted (Compact): its records are then kept deflated
// and its handle is let go of until the next Handle(), which makes a new
// handle from them. A long report keeps its finished pages this way.

#include <memory>
#include <string>

#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Graphic.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

// 0.01 mm per inch.
constexpr int kHundredthMMPerInch = 2540;
// Pixels per inch Width and Height are counted in.
constexpr int kScreenPixelsPerInchForMetafiles = 96;

class TMetafile : public TGraphic {
 public:
  TMetafile();
  ~TMetafile() override;

  static TGraphicClass Class();
  TGraphicClass GraphicClass() const override { return Class(); }

  // From another TMetafile (a copy of its records and sizes); null empties.
  void Assign(const TPersistent* source) override;

  bool Empty() const override { return !FHandle && FPacked.empty(); }
  int Width() const override;
  int Height() const override;
  void SetWidth(int pixels) override;
  void SetHeight(int pixels) override;
  int MMWidth() const { return FMMWidth; }
  int MMHeight() const { return FMMHeight; }
  void SetMMWidth(int value);
  void SetMMHeight(int value);
  // Always true: old-style metafiles are not kept.
  bool Enhanced() const { return true; }

  // A compacted metafile makes a new handle from its deflated records here
  // (then Compact costs nothing until the next change); the handle stays
  // valid until Compact, a change or the metafile's destruction. 0 when
  // empty, or when the deflated records cannot be read back.
  HENHMETAFILE Handle() const;
  // Takes over `metafile` (0 empties); the sizes come from its header.
  void SetHandle(HENHMETAFILE metafile);
  // Gives the handle to the caller, who must delete it; the metafile is empty.
  HENHMETAFILE ReleaseHandle();

  // Plays the records with the frame mapped onto `rect`.
  void Draw(TCanvas* canvas, const TRect& rect) override;
  // EMF or WMF bytes; raises EInvalidGraphic "Metafile is not valid" for
  // other data; 0 bytes empty it.
  void LoadFromStream(TStream* stream) override;
  // The EMF bytes (nothing for an empty metafile).
  void SaveToStream(TStream* stream) override;
  void Clear() { SetHandle(nullptr); }

  // Keeps the records deflated and lets go of the handle (which becomes
  // invalid); sizes and Empty() stay. Nothing for an empty metafile.
  void Compact();

 private:
  void DropPacked() { std::string().swap(FPacked); }

  // Made again from FPacked by Handle() after Compact.
  mutable HENHMETAFILE FHandle;
  // The records deflated (raw deflate), empty unless compacted; FPackedSize
  // is their size inflated.
  std::string FPacked;
  std::size_t FPackedSize = 0;
  int FMMWidth = 0;
  int FMMHeight = 0;
};

// Records into `metafile`: the metafile's content is replaced when the
// canvas is destroyed. The reference device (the screen when 0) decides how
// text is measured; the frame is the metafile's MMWidth x MMHeight when both
// are set, else computed from what was drawn. The metafile must outlive the
// canvas.
class TMetafileCanvas : public TCanvas {
 public:
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice);
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const UnicodeString& createdBy,
                  const UnicodeString& description);
  ~TMetafileCanvas() override;

 private:
  TMetafile* FMetafile;
  HDC FDC;
};

}  // namespace tabrix
