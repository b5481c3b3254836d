#pragma once
// Image lists: images of one size, each with a mask of its transparent
// pixels, drawn transparent, blended with a colour, or as a shape; and the
// window system's image-list functions over their handles.
//
// Images are kept as 32-bit pixels and drawn with StretchDIBits (the mask
// with SRCAND, the image with SRCPAINT), so a metafile DC records them as
// bitmaps like any other drawing.

#include <cstdint>
#include <vector>

#include "platform/vcl/controls/Component.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

namespace tabrix {

using HIMAGELIST = TGdiHandle<struct HIMAGELIST_Tag, false>;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
constexpr UINT ILD_MASK = 0x0010;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// `style` ILD_*; FALSE for an unknown list or an index out of range.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// `bk`: CLR_NONE transparent, CLR_DEFAULT the list's background colour;
// `fg`: the colour ILD_BLEND25/ILD_BLEND50 blend with (CLR_DEFAULT: the
// highlight colour). `dx`, `dy` 0: the image's own size.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);

enum class TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum class TImageType { itImage, itMask };

class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* owner, int width = 16, int height = 16);
  ~TCustomImageList() override;
  UnicodeString ClassName() const override { return u"TCustomImageList"; }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Changing the size empties the list.
  void SetSize(int width, int height);
  bool Masked = true;
  TColor BkColor = clNone;
  TColor BlendColor = clNone;
  TDrawingStyle DrawingStyle = TDrawingStyle::dsNormal;

  int Count() const { return static_cast<int>(FImages.size()); }
  // Cuts `image` into images of the list's width (as many as fit) and adds
  // them; `mask` (same size, may be null) is white where the image is
  // transparent. Answers the index of the first image added (-1: none).
  int Add(TBitmap* image, TBitmap* mask);
  // As Add, with the pixels of `maskColor` transparent (clDefault: the
  // colour of the image's bottom-left pixel).
  int AddMasked(TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();

  // Enabled: the image in DrawingStyle; disabled: its shape embossed in the
  // highlight and shadow colours.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled = true);
  // ImageList_DrawEx on this list.
  bool DrawOn(HDC dc, int x, int y, int dx, int dy, int index, COLORREF bk, COLORREF fg, UINT style) const;
  // Paints the opaque pixels of an image in one colour.
  bool DrawShape(HDC dc, int x, int y, int index, COLORREF color) const;

  HIMAGELIST Handle() const { return FHandle; }
  static TCustomImageList* FromHandle(HIMAGELIST handle);

 private:
  struct TImage {
    std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, top-down rows
    std::vector<std::uint8_t> Clear;    // 1 where the image is transparent
  };
  int AddImage(TBitmap* image, const std::function<bool(int x, int y, TColor pixel)>& transparent);
  void Blit(HDC dc, int x, int y, int dx, int dy, const std::vector<std::uint32_t>& bits, DWORD rop) const;
  int FWidth, FHeight;
  std::vector<TImage> FImages;
  HIMAGELIST FHandle;
};

class TImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
  UnicodeString ClassName() const override { return u"TImageList"; }
};

}  // namespace tabrix
