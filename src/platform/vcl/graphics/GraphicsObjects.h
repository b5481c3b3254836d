#pragma once
// TFont, TPen and TBrush: the class library's descriptions of GDI objects.
//
// Each keeps its properties and makes its GDI handle on first request
// (Handle()); any property change lets go of that handle, so the next
// request gives one that matches, and then fires OnChange. Callers never
// delete a handle they get. A font owns its handle, which stays valid until
// the next change or the font's destruction. Pens and brushes share their
// handles with every other pen or brush of the same description (see
// GraphicsResources.h): a handle stays valid while any of them lives (a DC
// that still has it selected keeps drawing with it; see GdiObjects.h). A
// clear brush is the stock hollow brush.

#include <cstddef>
#include <initializer_list>

#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/FontStyles.h"
#include "platform/vcl/graphics/GraphicsResources.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

class TBitmap;

class TGraphicsObject : public TPersistent {
 public:
  TGraphicsObject() = default;
  TGraphicsObject(const TGraphicsObject&) = delete;
  TGraphicsObject& operator=(const TGraphicsObject&) = delete;

  TNotifyEvent OnChange;

 protected:
  // Fires OnChange with this object as sender.
  virtual void Changed();
};

enum TFontPitch : int { fpDefault = 0, fpVariable = 1, fpFixed = 2 };
enum TFontQuality : int {
  fqDefault = 0,
  fqDraft = 1,
  fqProof = 2,
  fqNonAntialiased = 3,
  fqAntialiased = 4,
  fqClearType = 5,
  fqClearTypeNatural = 6,
};
using TFontCharset = Byte;

// The font a new TFont describes: the system's message-box face at 8 points.
constexpr const char16_t* kDefaultFontName = u"Tahoma";
constexpr int kDefaultFontHeight = -11;
// Screen resolution every TFont converts points with.
constexpr int kScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;

  // Copies name, height, style, colour, charset, pitch, orientation and
  // quality from another TFont; at another PixelsPerInch the size in points
  // is kept instead of the height.
  void Assign(const TPersistent* source) override;

  const UnicodeString& Name() const { return FName; }
  void SetName(const UnicodeString& name);  // an empty name is ignored
  // Points: -MulDiv(Height, 72, PixelsPerInch).
  int Size() const;
  void SetSize(int points);
  // Pixels: negative for the em height, positive for the cell height.
  int Height() const { return FHeight; }
  void SetHeight(int pixels);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch pitch);
  // Tenths of a degree, counter-clockwise.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int tenths);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality quality);

  // The logical font the handle is made from.
  LOGFONTW LogFont() const;
  // The font handle (made on first request).
  HFONT Handle();
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }
  // Takes over `font`: the properties are read from its logical font (colour
  // unchanged) and this object owns and later deletes the handle. A handle
  // that is not a font changes nothing.
  void SetHandle(HFONT font);

 private:
  void FreeHandle();
  void Modified();

  UnicodeString FName = kDefaultFontName;
  int FHeight = kDefaultFontHeight;
  int FPixelsPerInch = kScreenPixelsPerInch;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  int FOrientation = 0;
  TFontQuality FQuality = fqDefault;
  HFONT FHandle;
};

enum TPenStyle : int {
  psSolid = 0,
  psDash = 1,
  psDot = 2,
  psDashDot = 3,
  psDashDotDot = 4,
  psClear = 5,
  psInsideFrame = 6,
  psUserStyle = 7,
  psAlternate = 8,
};

enum TPenMode : int {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor,
};

// The SetROP2 code of a pen mode.
int PenModeToRop2(TPenMode mode);

enum TBrushStyle : int {
  bsSolid = 0,
  bsClear = 1,
  bsHorizontal = 2,
  bsVertical = 3,
  bsFDiagonal = 4,
  bsBDiagonal = 5,
  bsCross = 6,
  bsDiagCross = 7,
};

// The description equal pens share a handle by.
struct TPenData {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  bool operator==(const TPenData&) const = default;
};

// The description equal solid and hatched brushes share a handle by.
struct TBrushData {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  bool operator==(const TBrushData&) const = default;
};

// Pens and brushes with a shared handle alive (for tests).
std::size_t SharedPenCount();
std::size_t SharedBrushCount();

class TPen : public TGraphicsObject {
 public:
  TPen();
  ~TPen() override;

  void Assign(const TPersistent* source) override;

  TColor Color() const { return FData.Color; }
  void SetColor(TColor color);
  int Width() const { return FData.Width; }
  void SetWidth(int width);  // values below 0 are ignored
  TPenStyle Style() const { return FData.Style; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return FMode; }
  // The mode is no part of the handle: the canvas applies it with SetROP2.
  void SetMode(TPenMode mode);

  HPEN Handle();
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }

 private:
  // Takes the shared resource of the current description.
  void Modified();

  TPenData FData;
  TPenMode FMode = pmCopy;
  TSharedGdiResource<TPenData>* FResource = nullptr;
  HPEN FHandle;  // the resource's handle, once asked for
};

class TBrush : public TGraphicsObject {
 public:
  TBrush();
  ~TBrush() override;

  void Assign(const TPersistent* source) override;

  TColor Color() const { return FData.Color; }
  // A clear brush given a colour becomes solid.
  void SetColor(TColor color);
  TBrushStyle Style() const { return FData.Style; }
  void SetStyle(TBrushStyle style);
  // A pattern bitmap (not owned; it must outlive its use here). While one is
  // set, the handle is a pattern brush of it and Style is ignored.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* bitmap);

  HBRUSH Handle();
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }

 private:
  void FreeHandle();
  // Takes the shared resource of the current description (none for a clear
  // brush or a pattern).
  void Modified();

  TBrushData FData;
  TBitmap* FBitmap = nullptr;
  TSharedGdiResource<TBrushData>* FResource = nullptr;
  HBRUSH FHandle;  // shared, stock, or (for a pattern) our own
  bool FOwnsHandle = false;
};

}  // namespace tabrix
