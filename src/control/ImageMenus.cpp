/*
 * Owns the module-wide menu resources: a brush, a normal and a bold menu font, and a 100 x 1
 * gradient bitmap. InitImageMenus creates them and DoneImageMenus frees them. The file also paints
 * owner-drawn menu items. MakeMenuOwnerDraw stores each item's TMenuItem as item data, and
 * MeasureImageMenuItem and DrawImageMenuItem read it back. Both size the check column the same
 * way, from the check cell and the widest image among the item's siblings, so the measured and
 * painted widths agree. Painting runs in fixed phases of a TItemPaint: the background, then the
 * check cell for items off the bar, then the text.
 */
#include "control/ImageMenus.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "control/editors/EditorResources.h"
#include "foundation/ControlLook.h"
#include "foundation/GradientFill.h"
#include "platform/vcl/controls/ControlPaint.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiEdges.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/text/GdiFonts.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

namespace {

// Width of the gradient bitmap in pixels; GetGradientShade samples positions 0 to kGradientWidth -
// 1.
constexpr int kGradientWidth = 100;

// OwnFonts tells DoneImageMenus whether the two handles are its own to delete; the stock fallback
// font is not.
struct TMenuResources {
  std::unique_ptr<TBrush> MenuBrush;
  HFONT NormalFont = 0;
  HFONT BoldFont = 0;
  bool OwnFonts = false;
};

// Null before InitImageMenus and after DoneImageMenus; MenuFont falls back to the stock font while
// it is null.
std::unique_ptr<TMenuResources> gMenus;

// The gradient bitmap is shared by every caller of GetGradientShade.
std::mutex gGradientLock;
std::unique_ptr<TBitmap> gGradientBitmap;

// On success both fonts come from the system menu font, differing only in weight (normal and
// bold). The height is scaled by the look's font ratio when that is not 1; for example, height -12
// with ratio 5/4 becomes MulDiv(-12, 5, 4) = -15.
void MakeMenuFonts(TMenuResources& r) {
  NONCLIENTMETRICSW metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    LOGFONTW font = metrics.lfMenuFont;
    if (const TControlLook& look = ControlLook(); look.FontRatioNumerator != look.FontRatioDenominator)
      font.lfHeight = MulDiv(font.lfHeight, look.FontRatioNumerator, look.FontRatioDenominator);
    font.lfCharSet = 204;
    font.lfWeight = 400;
    r.NormalFont = CreateFontIndirectW(&font);
    font.lfWeight = 700;
    r.BoldFont = CreateFontIndirectW(&font);
    r.OwnFonts = true;
  }
  // If the metrics could not be read or either font failed, both handles become the same stock
  // font and neither is deleted later, so the module never mixes one owned font with one stock
  // font.
  if (!r.NormalFont || !r.BoldFont) {
    if (r.NormalFont) DeleteObject(r.NormalFont);
    if (r.BoldFont) DeleteObject(r.BoldFont);
    r.NormalFont = r.BoldFont = HFONT(GetStockObject(SYSTEM_FONT));
    r.OwnFonts = false;
  }
}

}  // namespace

// A second call while the resources exist does nothing. The brush and fonts are built in a local
// and published to gMenus last.
void InitImageMenus() {
  if (gMenus) return;
  auto r = std::make_unique<TMenuResources>();
  r->MenuBrush = std::make_unique<TBrush>();
  MakeMenuFonts(*r);
  {
    std::lock_guard<std::mutex> lock(gGradientLock);
    gGradientBitmap = std::make_unique<TBitmap>(kGradientWidth, 1);
  }
  gMenus = std::move(r);
}

// Does nothing unless InitImageMenus ran. The bitmap is freed under the lock, so a concurrent
// GetGradientShade either sees it whole or makes its own.
void DoneImageMenus() {
  if (!gMenus) return;
  gMenus->MenuBrush.reset();
  {
    std::lock_guard<std::mutex> lock(gGradientLock);
    gGradientBitmap.reset();
  }
  if (gMenus->OwnFonts) {
    DeleteObject(gMenus->NormalFont);
    DeleteObject(gMenus->BoldFont);
  }
  gMenus.reset();
}

// The lock is held through the whole fill and read, so two callers never paint over each other's
// gradient. Each call repaints all 100 pixels for the given pair of colours and reads one of them;
// a position outside the bitmap makes GetPixel return CLR_INVALID, and then color2 is returned.
TColor GetGradientShade(TColor color1, TColor color2, int position) {
  std::lock_guard<std::mutex> lock(gGradientLock);
  // Before start-up (an editor drawn by a program that skipped it) a bitmap
  // of the moment does the work.
  std::unique_ptr<TBitmap> local;
  TBitmap* bitmap = gGradientBitmap.get();
  if (!bitmap) {
    local = std::make_unique<TBitmap>(kGradientWidth, 1);
    bitmap = local.get();
  }
  const HDC dc = bitmap->Canvas()->Handle();
  FillGradientRect(dc, color1, color2, TRect(0, 0, kGradientWidth, 1), 0);
  const COLORREF pixel = GetPixel(dc, position, 0);
  if (pixel == CLR_INVALID) return color2;
  return static_cast<TColor>(pixel);
}

TColor HighlightShade() { return GetGradientShade(clWindow, clHighlight, 15); }

// Compares resolved RGB values, so two different system colour constants that resolve to the same
// colour still switch to clBtnFace.
TColor MenuFaceColor() { return ColorToRGB(clMenu) == ColorToRGB(clWindow) ? clBtnFace : clMenu; }

HFONT MenuFont(bool bold) {
  // Before InitImageMenus or after DoneImageMenus, the stock font is returned for either weight.
  if (!gMenus) return HFONT(GetStockObject(SYSTEM_FONT));
  return bold ? gMenus->BoldFont : gMenus->NormalFont;
}

// ------------------------------------------------------------ owner drawing

namespace {

// The drawing modes of an item.
enum TItemMode { imBar, imBarPressed, imSelected, imSeparator, imNormal };

// A Tag of this value drops both the check column and the item's image, in measuring and in
// painting.
constexpr int kNoCheckColumnTag = -2;

// The empty info returned as {} is value-initialised: a null Handle and both sizes 0, which
// callers read as no image.
struct TImageInfo {
  HIMAGELIST Handle;
  int Width = 0;
  int Height = 0;
};

// True only for a direct child of the root of a main menu, that is, an item on the menu bar
// itself; items of popups and deeper submenus give false.
bool IsBarItem(const TMenuItem* item) {
  const TMenuItem* parent = item->Parent();
  return parent && !parent->Parent() && dynamic_cast<const TMainMenu*>(parent->GetParentMenu()) != nullptr;
}

// An item's own image list (a TImageMenuItem) wins over the shared one. Separators and Tag -2
// items have no image, and neither does an item when both lists are absent.
TImageInfo GetItemImageInfo(const TMenuItem* item, const TCustomImageList* images) {
  if (item->IsLine() || item->Tag == kNoCheckColumnTag) return {};
  if (const auto* own = dynamic_cast<const TImageMenuItem*>(item))
    return {own->ImagesHandle, own->ImageWidth, own->ImageHeight};
  if (!images) return {};
  return {images->Handle(), images->Width(), images->Height()};
}

// The widest image among all siblings, with separators and Tag -2 items counting as 0, so every
// item of one popup gets the same check-column width; an item without a parent uses its own width.
int MaxSiblingImageWidth(const TMenuItem* item, const TCustomImageList* images) {
  const TMenuItem* parent = item->Parent();
  if (!parent) return GetItemImageInfo(item, images).Width;
  int widest = 0;
  for (int i = 0; i < parent->Count(); ++i) widest = std::max(widest, GetItemImageInfo(parent->Items(i), images).Width);
  return widest;
}

// Caption and shortcut are separated by a tab, which DT_EXPANDTABS expands when measuring, so the
// shortcut's width counts.
UnicodeString ItemText(const TMenuItem* item) {
  UnicodeString text = item->Caption();
  if (item->ShortCut() != scNone) text += u"\t" + ShortCutToText(item->ShortCut());
  return text;
}

// The sides of a bar item's raised edge: the first item also at the left,
// the last also at the right.
UINT ItemEdgeFlags(const TMenuItem* item) {
  const TMenuItem* parent = item->Parent();
  const int index = item->MenuIndex();
  // A lone item (both first and last) gets only left and top, because the first test wins.
  if (index == 0) return BF_LEFT | BF_TOP;
  if (parent && index == parent->Count() - 1) return BF_TOP | BF_RIGHT;
  return BF_TOP;
}

// Moves each flagged side in by one pixel, so the fill that follows leaves the drawn edge visible.
void AdjustItemEdgeRect(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

// Disabled images are drawn blended 25 % toward silver.
void DrawMenuImage(HDC dc, HIMAGELIST images, int index, int x, int y, bool enabled) {
  if (enabled)
    ImageList_Draw(images, index, dc, x, y, ILD_TRANSPARENT);
  else
    ImageList_DrawEx(images, index, dc, x, y, 0, 0, CLR_NONE, ColorToRGB(clSilver), ILD_BLEND25 | ILD_TRANSPARENT);
}

}  // namespace

// The system menu check size plus 3 each way, with an odd height raised to even, and a square kept
// square. For example, 17 x 17 gives 20 x 20 unchanged; 18 x 18 gives 21 x 21, then 22 x 22; 18 x
// 16 gives 21 x 19, then 21 x 20.
TSize GetCheckCellSize() {
  NONCLIENTMETRICSW metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return TSize(20, 20);
  int width = metrics.iMenuWidth + 3, height = metrics.iMenuHeight + 3;
  if (height % 2 != 0) {
    const bool square = width == height;
    ++height;
    if (square) width = height;
  }
  return TSize(width, height);
}

void MakeMenuOwnerDraw(TMenuItem* item, bool allItems) {
  if (!item) return;
  const HMENU menu = item->Handle();
  // Window-menu positions advance only for visible children, so hidden items take no position.
  UINT position = 0;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (!child->Visible()) continue;
    MENUITEMINFOW info;
    UnicodeString text;
    // Owner-drawn items set only type and item data; the pointer stored here is what FromItemData
    // reads back while measuring and drawing.
    if (allItems || dynamic_cast<TImageMenuItem*>(child)) {
      info.fMask = MIIM_TYPE | MIIM_DATA;
      info.fType = MFT_OWNERDRAW | (child->IsLine() ? MFT_SEPARATOR : 0);
      info.dwItemData = reinterpret_cast<ULONG_PTR>(child);
    } else {
      info.fMask = MIIM_TYPE;
      info.fType = child->IsLine() ? MFT_SEPARATOR : MFT_STRING;
      if (child->RadioItem()) info.fType |= MFT_RADIOCHECK;
      if (child->Break() == TMenuBreak::mbBreak) info.fType |= MFT_MENUBREAK;
      if (child->Break() == TMenuBreak::mbBarBreak) info.fType |= MFT_MENUBARBREAK;
      // The text the item showed before, its shortcut included.
      text = child->DisplayText();
      // text is declared in the loop body, so its buffer stays alive through the SetMenuItemInfoW
      // call that reads it.
      info.dwTypeData = text.data();
      info.cch = static_cast<UINT>(text.size());
    }
    SetMenuItemInfoW(menu, position++, TRUE, &info);
    // Recursion reaches submenus at any depth with the same allItems choice.
    if (child->Count() > 0) MakeMenuOwnerDraw(child, allItems);
  }
}

void MeasureImageMenuItem(MEASUREITEMSTRUCT& measure, TCustomImageList* images) {
  const TMenuItem* item = TMenuItem::FromItemData(measure.itemData);
  if (!item) {
    measure.itemWidth = 100;
    measure.itemHeight = 20;
    return;
  }
  if (item->IsLine()) {
    measure.itemWidth = 6;
    measure.itemHeight = 6;
    return;
  }
  const UnicodeString text = ItemText(item);
  const TSize cell = GetCheckCellSize();
  int width = cell.cx, height = cell.cy;
  const bool bar = IsBarItem(item);
  // Bar items and Tag -2 items start from width 0, so they get no check column, but their height
  // still starts from the check cell. For example, with a 20 x 20 cell, a widest sibling image of
  // 16 x 16 and text of 60 x 14, the width is max(20, 18) + 60 + ScaleByFontRatio(17).
  if (!bar && item->Tag != kNoCheckColumnTag) {
    width = std::max(width, MaxSiblingImageWidth(item, images) + 2);
    height = std::max(height, GetItemImageInfo(item, images).Height + 2);
  } else {
    width = 0;
  }
  const HDC dc = GetDC(nullptr);
  // The bold menu font is used for the default item, so a bold caption is measured at its bold
  // width.
  const HGDIOBJ old = SelectObject(dc, MenuFont(item->Default()));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Only the text height is scaled by the font ratio; the check cell and image sizes are not.
  height = std::max(height, static_cast<int>(ScaleByFontRatio(r.bottom - r.top)));
  width += r.right - r.left;
  if (!bar) width += ScaleByFontRatio(17);
  // Clamped at 0 before the cast to unsigned.
  measure.itemWidth = static_cast<UINT>(std::max(width, 0));
  measure.itemHeight = static_cast<UINT>(std::max(height, 0));
}

namespace {

// On the bar, hot-tracking wins over pressing. Off the bar, a selected but disabled item draws as
// normal, so it gets no highlight.
TItemMode ItemMode(const TMenuItem* item, UINT state, bool bar, bool enabled) {
  const bool selected = (state & ODS_SELECTED) != 0;
  if (item->IsLine()) return imSeparator;
  if (bar) return (state & ODS_HOTLIGHT) ? imSelected : selected ? imBarPressed : imBar;
  return selected && enabled ? imSelected : imNormal;
}

// One owner-drawn item being painted, and what its phases share.
struct TItemPaint {
  // Draw is a reference, so a TItemPaint must not outlive the DRAWITEMSTRUCT it was built from.
  const DRAWITEMSTRUCT& Draw;
  const TMenuItem* Item;
  HDC Dc;
  bool Flat;  // the flat look
  bool Bar;   // an item of a main menu's bar
  bool Enabled;
  TItemMode Mode;
  int CheckWidth;    // the column of check marks and images (0: none)
  RECT CheckColumn;  // that column
  LONG TextLeft;

  // The mode's background; a separator's line.
  void Background() const {
    // Each mode starts from the whole item rectangle; edges are drawn first and the rectangle is
    // shrunk so the fill stays inside them.
    RECT r = Draw.rcItem;
    switch (Mode) {
      case imBar: {
        if (Flat) {
          const UINT sides = ItemEdgeFlags(Item);
          DrawEdge(Dc, &r, BDR_RAISEDINNER, sides);
          AdjustItemEdgeRect(r, sides);
          FillGradientRect(Dc, clWindow, MenuFaceColor(), r, 1);
        } else {
          FillColorRect(Dc, r, MenuFaceColor());
        }
        break;
      }
      case imBarPressed:
        DrawEdge(Dc, &r, BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&r, -1, -1);
        if (Flat)
          FillGradientRect(Dc, MenuFaceColor(), clWindow, r, 1);
        else
          FillColorRect(Dc, r, MenuFaceColor());
        break;
      case imSelected:
        if (Flat) {
          // A selected bar item's frame is pulled in one pixel at the left and top and two at the
          // right.
          if (Bar) {
            r.left += 1;
            r.top += 1;
            r.right -= 2;
          }
          const HBRUSH frame = CreateSolidBrush(ColorToRGB(clHighlight));
          FrameRect(Dc, &r, frame);
          DeleteObject(frame);
          InflateRect(&r, -1, -1);
          FillColorRect(Dc, r, HighlightShade());
        } else if (Bar) {
          DrawEdge(Dc, &r, BDR_RAISEDINNER, BF_RECT);
        } else {
          FillColorRect(Dc, r, clHighlight);
        }
        break;
      case imSeparator:
      case imNormal: {
        if (Flat)
          FillGradientRect(Dc, clWindow, MenuFaceColor(), CheckColumn, 0);
        else
          FillColorRect(Dc, CheckColumn, MenuFaceColor());
        FillColorRect(Dc, RECT{TextLeft, r.top, r.right, r.bottom}, clWindow);
        if (Mode == imSeparator) FillColorRect(Dc, RECT{TextLeft, r.top + 3, r.right, r.top + 4}, MenuFaceColor());
        break;
      }
    }
  }

  // A checked item's cell, and its image (or a check mark for none).
  void CheckCell(TCustomImageList* images, bool useTag) const {
    const TImageInfo image = GetItemImageInfo(Item, images);
    // With useTag, images are indexed by Tag. A negative index or a missing image list means no
    // image.
    const int index = useTag ? Item->Tag : Item->ImageIndex;
    const bool checked = (Draw.itemState & ODS_CHECKED) != 0;
    const bool hasImage = image.Handle && index >= 0;
    // A checked item's image is drawn one pixel right and one pixel down.
    const int shift = checked ? 1 : 0;
    if (checked && CheckWidth > 0) {
      // The image's cell: the check column less a pixel all round.
      RECT cell = CheckColumn;
      InflateRect(&cell, -1, -1);
      // The dither fill is skipped when DitherBitmap returns null.
      if (TBitmap* dither = DitherBitmap()) {
        const HBRUSH pattern = CreatePatternBrush(dither->Handle());
        FillRect(Dc, &cell, pattern);
        DeleteObject(pattern);
      }
      if (Mode == imNormal) DrawEdge(Dc, &cell, BDR_SUNKENOUTER, BF_RECT);
      // Without an image, a checked item shows a check glyph in the cell.
      if (!hasImage) DrawCheckGlyph(Dc, TRect(cell), mcsChecked, clWindow, kButtonDisabled);
    }
    // Centred in the check column. For example, a 16 x 16 image in a 22-pixel column of an
    // 18-pixel-high item sits 3 pixels in from the left and 1 down, or 4 and 2 when checked.
    if (hasImage && CheckWidth > 0)
      DrawMenuImage(Dc, image.Handle, index, CheckColumn.left + (CheckWidth - image.Width) / 2 + shift,
                    CheckColumn.top + (CheckColumn.bottom - CheckColumn.top - image.Height) / 2 + shift, Enabled);
  }

  // The caption, and the shortcut flush right.
  void Text() const {
    // The font, background mode and text colour are saved and restored in reverse order, so the DC
    // goes back to the caller as it came.
    const HGDIOBJ oldFont = SelectObject(Dc, MenuFont((Draw.itemState & ODS_DEFAULT) != 0));
    const int oldMode = SetBkMode(Dc, TRANSPARENT);
    // Highlight text is used only for a selected popup item in the classic look, the one case
    // whose background is clHighlight.
    const TColor textColor = !Enabled                                ? clGrayText
                             : (Mode == imSelected && !Flat && !Bar) ? clHighlightText
                                                                     : clMenuText;
    const COLORREF oldColor = SetTextColor(Dc, ColorToRGB(textColor));
    // Caption and shortcut share one rectangle, inset 7 pixels from the text start and from the
    // right edge; the shortcut is drawn into it right-aligned.
    RECT textRect{TextLeft + 7, Draw.rcItem.top + 1, Draw.rcItem.right - 7, Draw.rcItem.bottom - 1};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOCLIP;
    if (Bar) format |= DT_CENTER;
    const UnicodeString& caption = Item->Caption();
    DrawTextW(Dc, caption.c_str(), static_cast<int>(caption.size()), &textRect, format);
    if (Item->ShortCut() != scNone) {
      const UnicodeString shortCut = ShortCutToText(Item->ShortCut());
      DrawTextW(Dc, shortCut.c_str(), static_cast<int>(shortCut.size()), &textRect, format | DT_RIGHT);
    }
    SetTextColor(Dc, oldColor);
    SetBkMode(Dc, oldMode);
    SelectObject(Dc, oldFont);
  }
};

}  // namespace

void DrawImageMenuItem(const DRAWITEMSTRUCT& draw, TCustomImageList* images, bool useTag) {
  const TMenuItem* item = TMenuItem::FromItemData(draw.itemData);
  if (!item || !draw.hDC) return;
  const bool bar = IsBarItem(item);
  // An item counts as enabled only when both the item and the system's draw state say so.
  const bool enabled = item->Enabled() && (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) == 0;
  const RECT& r = draw.rcItem;
  const bool hasCheckColumn = !bar && item->Tag != kNoCheckColumnTag;
  const int checkWidth =
      hasCheckColumn ? std::max<int>(GetCheckCellSize().cx, MaxSiblingImageWidth(item, images) + 2) : 0;
  const TItemPaint paint{.Draw = draw,
                         .Item = item,
                         .Dc = draw.hDC,
                         .Flat = ControlLook().LookStyle > 0,
                         .Bar = bar,
                         .Enabled = enabled,
                         .Mode = ItemMode(item, draw.itemState, bar, enabled),
                         .CheckWidth = checkWidth,
                         .CheckColumn = RECT{r.left, r.top, r.left + checkWidth, r.bottom},
                         .TextLeft = r.left + checkWidth};
  paint.Background();
  // A separator stops after its background, which already includes its line.
  if (paint.Mode == imSeparator) return;
  // Bar items have no check column and skip the check cell.
  if (!bar) paint.CheckCell(images, useTag);
  paint.Text();
}

}  // namespace tabrix
