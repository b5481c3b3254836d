// Image lists.

#include "platform/vcl/controls/ImgList.h"

#include <algorithm>
#include <map>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SystemColors.h"

namespace tabrix {

namespace {

// Maps handle ids to live lists so the ImageList_ functions find their list. The constructor adds
// an entry and the destructor erases it, so a handle of a freed list finds nothing.
std::map<std::uint32_t, TCustomImageList*>& Lists() {
  static std::map<std::uint32_t, TCustomImageList*> lists;
  return lists;
}

// Ids start at 1, and each new list takes the next one.
std::uint32_t NextListId() {
  static std::uint32_t next = 0;
  return ++next;
}

// Swaps red and blue, turning a COLORREF 0x00BBGGRR into the 0x00RRGGBB of a 32-bit DIB pixel: red
// 0x000000FF becomes 0x00FF0000.
std::uint32_t Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// `weight` quarters of `with` mixed into `c` (both 0x00RRGGBB).
std::uint32_t Mix(std::uint32_t c, std::uint32_t with, int weight) {
  // Each of the three channels is mixed separately; the +2 rounds. For example, weight 1 with
  // channels 0 and 255 gives (0*3 + 255*1 + 2) / 4 = 64.
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((c >> shift) & 0xFF), b = static_cast<int>((with >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((a * (4 - weight) + b * weight + 2) / 4) << shift;
  }
  return out;
}

}  // namespace

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  const TCustomImageList* l = TCustomImageList::FromHandle(list);
  // Passing dx and dy as 0 makes DrawOn draw at the list's own size. The call answers FALSE for an
  // unknown handle or an index out of range.
  return l && l->DrawOn(dc, x, y, 0, 0, index, CLR_DEFAULT, CLR_DEFAULT, style) ? TRUE : FALSE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  const TCustomImageList* l = TCustomImageList::FromHandle(list);
  return l && l->DrawOn(dc, x, y, dx, dy, index, bk, fg, style) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  const TCustomImageList* l = TCustomImageList::FromHandle(list);
  return l ? l->Count() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
  const TCustomImageList* l = TCustomImageList::FromHandle(list);
  if (!l || !width || !height) return FALSE;
  *width = l->Width();
  *height = l->Height();
  return TRUE;
}

TCustomImageList::TCustomImageList(TComponent* owner, int width, int height)
    : TComponent(owner), FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {
  FHandle = HIMAGELIST::FromId(NextListId());
  Lists()[FHandle.Id] = this;
}

TCustomImageList::~TCustomImageList() {
  BeginDestroy();
  Lists().erase(FHandle.Id);
}

TCustomImageList* TCustomImageList::FromHandle(HIMAGELIST handle) {
  const auto it = Lists().find(handle.Id);
  return it == Lists().end() ? nullptr : it->second;
}

void TCustomImageList::SetSize(int width, int height) {
  FWidth = std::max(width, 1);
  FHeight = std::max(height, 1);
  // The images were cut at the old size, so they are dropped.
  FImages.clear();
}

int TCustomImageList::AddImage(TBitmap* image, const std::function<bool(int, int, TColor)>& transparent) {
  if (!image || image->Empty()) return -1;
  // The bitmap is cut into strips FWidth wide: a 64-wide bitmap with FWidth 16 gives 4 images. A
  // 10-wide bitmap gives 1 image whose pixels past the bitmap stay black and transparent. The
  // index of the first image added is returned.
  const int count = std::max(image->Width() / FWidth, 1);
  const int first = Count();
  TCanvas* canvas = image->Canvas();
  for (int i = 0; i < count; ++i) {
    TImage img;
    img.Pixels.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0);
    img.Clear.assign(img.Pixels.size(), 1);
    for (int y = 0; y < FHeight && y < image->Height(); ++y)
      for (int x = 0; x < FWidth && i * FWidth + x < image->Width(); ++x) {
        const TColor pixel = canvas->Pixel(i * FWidth + x, y);
        const std::size_t at =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x);
        img.Pixels[at] = Rgb(ColorToRGB(pixel));
        img.Clear[at] = transparent(i * FWidth + x, y, pixel) ? 1 : 0;
      }
    FImages.push_back(std::move(img));
  }
  return first;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  TCanvas* maskCanvas = mask && !mask->Empty() ? mask->Canvas() : nullptr;
  return AddImage(image, [&](int x, int y, TColor) {
    // White mask pixels mark transparent ones. Without a mask, or outside it, every pixel is
    // opaque.
    return maskCanvas && x < mask->Width() && y < mask->Height() &&
           (ColorToRGB(maskCanvas->Pixel(x, y)) & 0xFFFFFF) == 0xFFFFFF;
  });
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  // With clDefault, the bottom-left pixel's colour is the transparent one.
  const COLORREF key = ColorToRGB(maskColor == clDefault ? image->Canvas()->Pixel(0, image->Height() - 1) : maskColor);
  return AddImage(image, [&](int, int, TColor pixel) { return ColorToRGB(pixel) == key; });
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // An index out of range is ignored; the later images shift down by one.
  FImages.erase(FImages.begin() + index);
}

void TCustomImageList::Clear() { FImages.clear(); }

void TCustomImageList::Blit(HDC dc, int x, int y, int dx, int dy, const std::vector<std::uint32_t>& bits,
                            DWORD rop) const {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = FWidth;
  // A negative height makes a top-down DIB, so row 0 of the pixels is the top row, as AddImage
  // stored it.
  info.bmiHeader.biHeight = -FHeight;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The FWidth x FHeight image is stretched into dx x dy.
  StretchDIBits(dc, x, y, dx, dy, 0, 0, FWidth, FHeight, bits.data(), &info, DIB_RGB_COLORS, rop);
}

bool TCustomImageList::DrawOn(HDC dc, int x, int y, int dx, int dy, int index, COLORREF bk, COLORREF fg,
                              UINT style) const {
  if (index < 0 || index >= Count()) return false;
  if (dx <= 0) dx = FWidth;
  if (dy <= 0) dy = FHeight;
  const TImage& img = FImages[static_cast<std::size_t>(index)];
  std::vector<std::uint32_t> mask(img.Pixels.size());
  // The mask is white where a pixel is transparent and black where it is opaque.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = img.Clear[i] ? 0xFFFFFF : 0;
  if (style & ILD_MASK) {
    Blit(dc, x, y, dx, dy, mask, SRCCOPY);
    return true;
  }
  std::vector<std::uint32_t> pixels = img.Pixels;
  if (style & (ILD_BLEND25 | ILD_BLEND50)) {
    // The blend colour is fg, or the highlight colour by default. ILD_BLEND50 mixes in half of it
    // and ILD_BLEND25 a quarter.
    const COLORREF with = fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : fg;
    for (std::uint32_t& p : pixels) p = Mix(p, Rgb(with), (style & ILD_BLEND50) ? 2 : 1);
  }
  // The background is bk, or BkColor when bk is CLR_DEFAULT. A BkColor of clNone, or
  // ILD_TRANSPARENT, leaves the destination unfilled.
  COLORREF back = bk == CLR_DEFAULT ? (BkColor == clNone ? CLR_NONE : ColorToRGB(BkColor)) : bk;
  if (style & ILD_TRANSPARENT) back = CLR_NONE;
  if (!Masked) {
    // An unmasked list copies every pixel, transparent ones too, and no background is drawn.
    Blit(dc, x, y, dx, dy, pixels, SRCCOPY);
    return true;
  }
  if (back != CLR_NONE) {
    const HBRUSH brush = CreateSolidBrush(back);
    const RECT r{x, y, x + dx, y + dy};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  // The mask clears the opaque pixels to black, then the image (black where
  // transparent) is or-ed in.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (img.Clear[i]) pixels[i] = 0;
  Blit(dc, x, y, dx, dy, mask, SRCAND);
  Blit(dc, x, y, dx, dy, pixels, SRCPAINT);
  return true;
}

bool TCustomImageList::DrawShape(HDC dc, int x, int y, int index, COLORREF color) const {
  if (index < 0 || index >= Count()) return false;
  const TImage& img = FImages[static_cast<std::size_t>(index)];
  // The opaque pixels are painted solid in `color` and the transparent ones leave the destination
  // as it was, at the list's own size.
  std::vector<std::uint32_t> mask(img.Pixels.size()), fill(img.Pixels.size());
  for (std::size_t i = 0; i < mask.size(); ++i) {
    mask[i] = img.Clear[i] ? 0xFFFFFF : 0;
    fill[i] = img.Clear[i] ? 0 : Rgb(color);
  }
  Blit(dc, x, y, FWidth, FHeight, mask, SRCAND);
  Blit(dc, x, y, FWidth, FHeight, fill, SRCPAINT);
  return true;
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  Draw(canvas, x, y, index, DrawingStyle, TImageType::itImage, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled) {
  if (!canvas || index < 0 || index >= Count()) return;
  const HDC dc = canvas->Handle();
  if (!enabled) {
    // A disabled image is the highlight shape offset by one pixel, with the shadow shape over it.
    DrawShape(dc, x + 1, y + 1, index, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawShape(dc, x, y, index, GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  UINT flags = type == TImageType::itMask ? ILD_MASK : ILD_NORMAL;
  // dsFocus and dsSelected reach DrawOn's blending through ILD_FOCUS and ILD_SELECTED, which share
  // their bits with ILD_BLEND25 and ILD_BLEND50 in the Windows headers.
  switch (style) {
    case TDrawingStyle::dsFocus: flags |= ILD_FOCUS; break;
    case TDrawingStyle::dsSelected: flags |= ILD_SELECTED; break;
    case TDrawingStyle::dsTransparent: flags |= ILD_TRANSPARENT; break;
    case TDrawingStyle::dsNormal: break;
  }
  // A BlendColor of clNone passes CLR_DEFAULT, so a blend uses the highlight colour.
  const COLORREF blend = BlendColor == clNone ? CLR_DEFAULT : ColorToRGB(BlendColor);
  DrawOn(dc, x, y, 0, 0, index, CLR_DEFAULT, blend, flags);
}

}  // namespace tabrix
