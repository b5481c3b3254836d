// Owner-drawn image menus: a popup menu opened headless, its pixels read
// while it is shown.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "control/ImageMenus.h"
#include "control/editors/EditorResources.h"
#include "foundation/ControlLook.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/Menus.h"
#include "platform/win/window/WinUser.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

// A copy of the menu window's pixels, in client coordinates of the menu.
struct TShot {
  // OffsetX and OffsetY shift a point from the menu's client coordinates into surface coordinates;
  // ShootMenu sets them to the client origin minus the window's top-left corner.
  int Width = 0, Height = 0, OffsetX = 0, OffsetY = 0;
  std::vector<COLORREF> Pixels;
  COLORREF At(int x, int y) const {
    x += OffsetX;
    y += OffsetY;
    // A probe outside the copied surface returns CLR_INVALID instead of indexing past the vector,
    // so it fails any colour comparison.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return CLR_INVALID;
    // Pixels are stored row by row: with Width 100, point (3, 2) sits at index 2 * 100 + 3 = 203.
    return Pixels[static_cast<std::size_t>(y * Width + x)];
  }
};

// Meant to run inside a backend script while TrackPopupMenu is tracking the menu. With no tracked
// surface it returns a shot of width 0, which the tests reject with ASSERT_GT before probing.
TShot ShootMenu() {
  TShot shot;
  const HWND menu = TrackedMenuWindow();
  const TGdiBitmap* surface = WindowSurface(menu);
  if (!surface) return shot;
  // Each shot is also written out as an image under the running test's name.
  test::WriteSurfaceScreenshot(::testing::UnitTest::GetInstance()->current_test_info()->name(), *surface);
  RECT window;
  GetWindowRect(menu, &window);
  POINT origin{0, 0};
  ClientToScreen(menu, &origin);
  // The gap between the window corner and the client origin is the frame; At adds it back.
  shot.OffsetX = origin.x - window.left;
  shot.OffsetY = origin.y - window.top;
  shot.Width = surface->Width();
  shot.Height = surface->Height();
  // Pixels are pushed in the same row-by-row order that At reads.
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) shot.Pixels.push_back(surface->GetPixelColor(x, y));
  return shot;
}

// Holds a hidden owner window whose window procedure passes measure and draw requests to the image
// menu code. Each drawn item's rectangle is recorded so tests can probe its pixels.
class ImageMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
    // Set before the owner window exists, so the first message it gets already finds this fixture.
    current = this;
    static const char16_t* const kClass = u"TImageMenuTestOwner";
    WNDCLASSEXW existing;
    // The class is registered once per process; later tests reuse it because the procedure finds
    // the fixture through `current`, not through captured state.
    if (!GetClassInfoExW(nullptr, kClass, &existing)) {
      WNDCLASSEXW wc;
      wc.lpszClassName = kClass;
      // A captureless lambda is needed to convert to a window procedure, so it reaches the fixture
      // only through the static `current`.
      wc.lpfnWndProc = [](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_MEASUREITEM && current) {
          auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
          MeasureImageMenuItem(*mis, current->images);
          return TRUE;
        }
        if (message == WM_DRAWITEM && current) {
          const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
          // itemData holds the TMenuItem pointer, as RectOf and the last test show, so rects maps
          // each item to where it was drawn. A redraw overwrites the entry, so the latest
          // rectangle wins.
          current->rects[dis->itemData] = dis->rcItem;
          DrawImageMenuItem(*dis, current->images, false);
          return TRUE;
        }
        return DefWindowProcW(h, message, wParam, lParam);
      };
      RegisterClassExW(&wc);
    }
    // This window is passed to TrackPopupMenu and so receives the menu's owner-draw messages.
    owner = CreateWindowExW(0, kClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND(), HMENU(), nullptr, nullptr);
    popup = std::make_unique<TPopupMenu>(nullptr);
  }
  void TearDown() override {
    // The menu goes before its owner window, and `current` is cleared after, so a late message
    // falls through to DefWindowProcW.
    popup.reset();
    DestroyWindow(owner);
    current = nullptr;
    DoneEditorResources();
    DoneImageMenus();
  }

  TMenuItem* Add(const UnicodeString& caption) {
    auto* item = new TMenuItem(popup.get());
    item->SetCaption(caption);
    popup->Items()->Add(item);
    return item;
  }
  // rects.at throws for an item that was never drawn, so the test fails rather than probing a zero
  // rectangle.
  RECT RectOf(const TMenuItem* item) const { return rects.at(reinterpret_cast<ULONG_PTR>(item)); }

  // Opens the menu at (200, 200), presses Down `downs` times, takes a
  // picture and closes it.
  TShot Show(int downs) {
    // Every item is made owner-drawn here, so each one passes through WM_DRAWITEM and gets a
    // rectangle.
    MakeMenuOwnerDraw(popup->Items(), true);
    TShot shot;
    THeadlessUser user;
    // The keys and the script are queued before TrackPopupMenu because that call blocks in its
    // modal loop until the queued Escape closes the menu.
    for (int i = 0; i < downs; ++i) user.Later().Key(VK_DOWN);
    HeadlessBackend()->Script([&] { shot = ShootMenu(); });
    user.Later().Key(VK_ESCAPE);
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it to the owner.
    TrackPopupMenu(popup->Handle(), TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
    return shot;
  }

  // Inline static so the captureless window procedure can reach the running fixture.
  static inline ImageMenusTest* current = nullptr;
  TControlLookScope lookScope;
  HWND owner;
  std::unique_ptr<TPopupMenu> popup;
  // Stays null unless a test installs an image list; MeasureImageMenuItem and DrawImageMenuItem
  // receive it as passed.
  TCustomImageList* images = nullptr;
  std::map<ULONG_PTR, RECT> rects;
};

COLORREF Rgb(TColor c) { return ColorToRGB(c); }

TEST_F(ImageMenusTest, FlatLookSelectedCheckedSeparatorAndItemWithoutCheckColumn) {
  ControlLook().LookStyle = 1;
  TMenuItem* open = Add(u"&Открыть");
  TMenuItem* saved = Add(u"Сохранён");
  saved->SetChecked(true);
  TMenuItem* line = Add(u"-");
  TMenuItem* plain = Add(u"Без колонки");
  plain->Tag = -2;
  // Down selects the first item.
  const TShot shot = Show(1);
  ASSERT_GT(shot.Width, 0);
  // The check cell is the column width that the probes below step over.
  const TSize cell = GetCheckCellSize();
  EXPECT_EQ(cell.cx, 22);
  EXPECT_EQ(cell.cy, 22);

  // Selected: a one-pixel highlight frame, filled with the light shade.
  const RECT s = RectOf(open);
  EXPECT_EQ(shot.At(s.left, s.top), Rgb(clHighlight));
  EXPECT_EQ(shot.At(s.right - 1, s.bottom - 1), Rgb(clHighlight));
  // Two pixels in is past the one-pixel frame, inside the fill.
  EXPECT_EQ(shot.At(s.left + 2, s.top + 2), Rgb(HighlightShade()));
  EXPECT_EQ(shot.At(s.right - 3, s.top + 2), Rgb(HighlightShade()));

  // Checked without an image: the cell (the column less a pixel all round)
  // holds the dither pattern, a sunken edge, and the check glyph.
  const RECT c = RectOf(saved);
  int highlight = 0, face = 0, black = 0;
  // Scans the cell two pixels in from every edge, clear of the sunken border, tallying highlight,
  // face and black pixels.
  for (int y = c.top + 2; y < c.bottom - 2; ++y)
    for (int x = c.left + 2; x < c.left + cell.cx - 2; ++x) {
      const COLORREF p = shot.At(x, y);
      highlight += p == BtnHighlightColor();
      face += p == BtnFaceColor();
      black += p == 0;
    }
  EXPECT_GT(highlight, 100);
  EXPECT_GT(face, 100);
  EXPECT_GE(black, 15) << "the check mark";
  EXPECT_NE(shot.At(c.left + 2, c.top + 2), shot.At(c.left + 3, c.top + 2)) << "a dither alternates";
  EXPECT_EQ(shot.At(c.left + 1, c.top + 1), Rgb(clBtnShadow)) << "sunken edge";
  // The text area of an item that is not selected is the window colour.
  EXPECT_EQ(shot.At(c.right - 3, c.top + 1), Rgb(clWindow));

  // The separator: 6 high, the column, the white area and one line at 3.
  const RECT l = RectOf(line);
  EXPECT_EQ(l.bottom - l.top, 6);
  // cell.cx + 5 places the probe past the column, in the text area.
  EXPECT_EQ(shot.At(l.left + cell.cx + 5, l.top + 3), Rgb(MenuFaceColor()));
  EXPECT_EQ(shot.At(l.left + cell.cx + 5, l.top + 2), Rgb(clWindow));
  EXPECT_EQ(shot.At(l.left + cell.cx + 5, l.top + 4), Rgb(clWindow));
  EXPECT_EQ(shot.At(l.left, l.top + 3), Rgb(clWindow)) << "the column's gradient starts at the window colour";

  // Tag -2: no check column, the window colour from the item's left edge.
  const RECT p = RectOf(plain);
  // Every pixel across what would be the column is tested on one row.
  for (int x = p.left; x < p.left + cell.cx; ++x) EXPECT_EQ(shot.At(x, p.top + 1), Rgb(clWindow)) << x;
}

TEST_F(ImageMenusTest, ClassicLookFillsTheSelectionAndWritesInTheHighlightTextColour) {
  ControlLook().LookStyle = 0;
  TMenuItem* first = Add(u"Первый");
  Add(u"Второй");
  const TShot shot = Show(1);
  const RECT r = RectOf(first);
  // The whole item, check column included, is the highlight colour but for
  // the caption, which starts 7 pixels into the text area (22 + 7) and is
  // written in the highlight text colour (smoothed edges in between).
  int text = 0, stray = 0;
  // Every pixel of the item is checked; highlight-coloured ones are skipped.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF p = shot.At(x, y);
      if (p == Rgb(clHighlight)) continue;
      text += p == Rgb(clHighlightText);
      // Counts any non-highlight pixel left of x = left + 28, one pixel before the caption starts
      // at 22 + 7.
      stray += x < r.left + 22 + 7 - 1;
    }
  EXPECT_GE(text, 10) << "the caption";
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(shot.At(r.left + 1, r.top + 1), Rgb(clHighlight));
}

TEST_F(ImageMenusTest, ImagesSitInTheColumnAndDisabledOnesAreBlended) {
  ControlLook().LookStyle = 1;
  TImageList list(nullptr, 16, 16);
  TBitmap strip(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) strip.Canvas()->SetPixel(x, y, x < 12 && y < 12 ? clRed : clOlive);
  list.AddMasked(&strip, clOlive);
  images = &list;
  TMenuItem* on = Add(u"Картинка");
  on->ImageIndex = 0;
  TMenuItem* off = Add(u"Серая");
  off->ImageIndex = 0;
  off->SetEnabled(false);
  TMenuItem* none = Add(u"Без картинки");
  const TShot shot = Show(0);
  // Column max(22, 16 + 2) = 22; the image at (22 - 16) / 2 = 3 across.
  const RECT a = RectOf(on), b = RectOf(off), n = RectOf(none);
  // Vertical centring offset: an item 22 high gives (22 - 16) / 2 = 3.
  const int top = (a.bottom - a.top - 16) / 2;
  EXPECT_EQ(shot.At(a.left + 3, a.top + top), RGB(255, 0, 0));
  // left + 14 is column 3 + 11, the last red column; the next one is olive and masked out.
  EXPECT_EQ(shot.At(a.left + 14, a.top + top + 11), RGB(255, 0, 0));
  EXPECT_NE(shot.At(a.left + 15, a.top + top + 11), RGB(255, 0, 0)) << "the mask is transparent";
  const COLORREF grey = shot.At(b.left + 3, b.top + top);
  EXPECT_NE(grey, RGB(255, 0, 0));
  EXPECT_NEAR(GetGValue(grey), 48, 2) << "a quarter of silver blended in";
  EXPECT_NE(shot.At(n.left + 3, n.top + top), RGB(255, 0, 0)) << "ImageIndex -1 shows nothing";
}

TEST_F(ImageMenusTest, TheDefaultItemIsWrittenBold) {
  ControlLook().LookStyle = 1;
  TMenuItem* normal = Add(u"Печать");
  TMenuItem* bold = Add(u"Печать");
  bold->SetDefault(true);
  const TShot shot = Show(0);
  // Counts pixels right of the 22-pixel column whose green channel is under 128 as caption ink.
  auto ink = [&](const TMenuItem* item) {
    const RECT r = RectOf(item);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left + 22; x < r.right; ++x) dark += GetGValue(shot.At(x, y)) < 128;
    return dark;
  };
  EXPECT_GT(ink(normal), 20);
  // Bold must ink over 5/4 as many pixels: with 40 for the normal item it needs more than 50.
  EXPECT_GT(ink(bold), ink(normal) * 5 / 4) << "thicker strokes";
}

TEST_F(ImageMenusTest, MeasuringFollowsTheFontTheShortcutAndTheColumn) {
  TMenuItem* normal = Add(u"Печать");
  TMenuItem* bold = Add(u"Печать");
  bold->SetDefault(true);
  TMenuItem* withKey = Add(u"Печать");
  withKey->SetShortCut(ShortCut('P', ssCtrl));
  TMenuItem* noColumn = Add(u"Печать");
  noColumn->Tag = -2;
  TMenuItem* line = Add(u"-");
  // Measures without a window or an image list, straight from the item pointer.
  auto measure = [](const TMenuItem* item) {
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_MENU;
    m.itemData = reinterpret_cast<ULONG_PTR>(item);
    MeasureImageMenuItem(m, nullptr);
    return SIZE{LONG(m.itemWidth), LONG(m.itemHeight)};
  };
  const SIZE n = measure(normal);
  EXPECT_GT(measure(bold).cx, n.cx);
  EXPECT_GT(measure(withKey).cx, n.cx + 20);
  // Dropping the column removes exactly its 22-pixel width.
  EXPECT_EQ(measure(noColumn).cx, n.cx - 22);
  EXPECT_EQ(n.cy, 22);
  EXPECT_EQ(measure(line).cx, 6);
  EXPECT_EQ(measure(line).cy, 6);
  MEASUREITEMSTRUCT stale;
  // This itemData names no menu item, so measuring falls back to a fixed 100 by 20.
  stale.itemData = 12345;
  MeasureImageMenuItem(stale, nullptr);
  EXPECT_EQ(stale.itemWidth, 100u);
  EXPECT_EQ(stale.itemHeight, 20u);
}

// With false, only image items and separators are touched; with true, every visible item becomes
// owner-drawn.
TEST_F(ImageMenusTest, OnlyImageItemsBecomeOwnerDrawnUnlessAllAreAsked) {
  TMenuItem* plain = Add(u"Обычный");
  auto* image = new TImageMenuItem(popup.get());
  image->SetCaption(u"С картинкой");
  popup->Items()->Add(image);
  TMenuItem* hidden = Add(u"Скрытый");
  hidden->SetVisible(false);
  Add(u"-");
  MakeMenuOwnerDraw(popup->Items(), false);
  const HMENU menu = popup->Handle();
  // The hidden item is not in the handle, so four added items give three positions.
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  auto type = [&](UINT position) {
    MENUITEMINFOW info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    // Returns the item's type flags together with its item data, read by position.
    return std::pair{info.fType, info.dwItemData};
  };
  EXPECT_EQ(type(0).first & MFT_OWNERDRAW, 0u);
  EXPECT_EQ(type(1).first & MFT_OWNERDRAW, UINT(MFT_OWNERDRAW));
  EXPECT_EQ(type(1).second, reinterpret_cast<ULONG_PTR>(image));
  EXPECT_EQ(type(2).first, UINT(MFT_SEPARATOR));
  MakeMenuOwnerDraw(popup->Items(), true);
  EXPECT_EQ(type(0).first & MFT_OWNERDRAW, UINT(MFT_OWNERDRAW));
  EXPECT_EQ(type(0).second, reinterpret_cast<ULONG_PTR>(plain));
  // The separator keeps MFT_SEPARATOR and gains MFT_OWNERDRAW only once all items are asked.
  EXPECT_EQ(type(2).first, UINT(MFT_OWNERDRAW | MFT_SEPARATOR));
}

}  // namespace
}  // namespace tabrix
