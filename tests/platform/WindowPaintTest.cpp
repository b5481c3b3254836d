// Painting headless: a small window tree composed into its top-level's
// surface, frames and scroll bars in the classic look, update regions, and
// the strip ScrollWindow uncovers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "WindowTestKit.h"
#include "platform/win/window/ScrollBarParts.h"
#include "support/PngShot.h"

namespace tabrix::test {
namespace {

using Strings = std::vector<std::string>;

// One character per pixel of the surface: '.' window white, '#' the window
// frame colour, 'r' red, 'g' green, 'f' button face, 'o' anything else.
std::string Picture(HWND top, RECT r) {
  const TGdiBitmap* s = WindowSurface(top);
  std::string out;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      const COLORREF c = s->GetPixelColor(x, y);
      out += c == RGB(255, 255, 255)               ? '.'
             : c == GetSysColor(COLOR_WINDOWFRAME) ? '#'
             : c == RGB(255, 0, 0)                 ? 'r'
             : c == RGB(0, 255, 0)                 ? 'g'
             : c == GetSysColor(COLOR_BTNFACE)     ? 'f'
                                                   : 'o';
    }
    out += '\n';
  }
  return out;
}

// The top-level's whole surface as a PNG file, for a person to look at.
void Shoot(HWND top, const std::string& name) {
  const TGdiBitmap* s = WindowSurface(top);
  WriteScreenshot(name, s->Width(), s->Height(), [s](int x, int y) {
    const COLORREF c = s->GetPixelColor(x, y);
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  });
}

bool FillOnPaint(HWND w, UINT m, COLORREF color, int* paints = nullptr, RECT* painted = nullptr) {
  if (m != WM_PAINT) return false;
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(w, &ps);
  const HBRUSH brush = CreateSolidBrush(color);
  RECT r;
  GetClientRect(w, &r);
  FillRect(dc, &r, brush);  // the update region clips it
  DeleteObject(brush);
  EndPaint(w, &ps);
  if (paints) ++*paints;
  if (painted) *painted = ps.rcPaint;
  return true;
}

TEST(WindowPaint, ChildrenAreComposedOverTheirParentWithTheirFrames) {
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 10, 10, 12, 8);
  const HWND child = kit.Make("child", WS_CHILD | WS_VISIBLE | WS_BORDER, 2, 2, 6, 4, top);
  const HWND hidden = kit.Make("hidden", WS_CHILD, 0, 0, 12, 8, top);
  kit.Handle(child, [](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) { return FillOnPaint(w, m, RGB(255, 0, 0)); });
  kit.Handle(hidden, [](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) { return FillOnPaint(w, m, RGB(0, 255, 0)); });
  UpdateAllWindows();
  EXPECT_EQ(Picture(top, RECT{0, 0, 12, 8}),
            "............\n"
            "............\n"
            "..######....\n"
            "..#rrrr#....\n"
            "..#rrrr#....\n"
            "..######....\n"
            "............\n"
            "............\n");
  // Moving the child shows the parent's pixels where it was.
  SetWindowPos(child, HWND(), 5, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  UpdateAllWindows();
  EXPECT_EQ(Picture(top, RECT{0, 2, 12, 8}),
            "............\n"
            ".....######.\n"
            ".....#rrrr#.\n"
            ".....#rrrr#.\n"
            ".....######.\n"
            "............\n");
}

TEST(WindowPaint, InvalidatedPartAloneIsPaintedAndErased) {
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 8, 4);
  COLORREF color = RGB(255, 0, 0);
  int paints = 0;
  RECT painted{};
  kit.Handle(top,
             [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) { return FillOnPaint(w, m, color, &paints, &painted); });
  UpdateAllWindows();
  ASSERT_EQ(paints, 1);
  color = RGB(0, 255, 0);
  const RECT strip{2, 1, 5, 3};
  InvalidateRect(top, &strip, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  UpdateAllWindows();
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(painted.left, 2);
  EXPECT_EQ(painted.bottom, 3);
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(Picture(top, RECT{0, 0, 8, 4}),
            "rrrrrrrr\n"
            "rrgggrrr\n"
            "rrgggrrr\n"
            "rrrrrrrr\n");
  ValidateRect(top, nullptr);
  InvalidateRect(top, &strip, FALSE);
  ValidateRect(top, &strip);
  UpdateAllWindows();
  EXPECT_EQ(paints, 2);  // nothing left to paint
}

TEST(WindowPaint, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 4, 6);
  // Each row of the client area gets its own colour: red at rows 0 and 1, the
  // rest white, so the move is visible.
  bool paintRows = true;
  RECT painted{};
  kit.Handle(top, [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(w, &ps);
    painted = ps.rcPaint;
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), green = CreateSolidBrush(RGB(0, 255, 0));
    const RECT r0{0, 0, 4, 2}, rest{0, 2, 4, 6};
    FillRect(dc, &r0, paintRows ? red : green);
    FillRect(dc, &rest, paintRows ? HBRUSH(GetStockObject(WHITE_BRUSH)) : green);
    DeleteObject(red);
    DeleteObject(green);
    EndPaint(w, &ps);
    return true;
  });
  UpdateAllWindows();
  ScrollWindow(top, 0, 3, nullptr, nullptr);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 3);
  EXPECT_EQ(Picture(top, RECT{0, 3, 4, 6}),
            "rrrr\n"
            "rrrr\n"
            "....\n");
  paintRows = false;
  UpdateAllWindows();
  EXPECT_EQ(painted.bottom, 3);
  EXPECT_EQ(Picture(top, RECT{0, 0, 4, 6}),
            "gggg\n"
            "gggg\n"
            "gggg\n"
            "rrrr\n"
            "rrrr\n"
            "....\n");
}

TEST(WindowPaint, PendingUpdateMovesWithTheScrolledPixels) {
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  UpdateAllWindows();
  const RECT spot{0, 5, 10, 6};
  InvalidateRect(top, &spot, FALSE);
  RECT uncovered;
  ScrollWindowEx(top, 0, -2, nullptr, nullptr, HRGN(), &uncovered, SW_INVALIDATE);
  EXPECT_EQ(uncovered.top, 8);
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(top, region, FALSE);
  EXPECT_TRUE(PtInRegion(region, 0, 3));   // the spot, moved up
  EXPECT_FALSE(PtInRegion(region, 0, 5));  // no longer where it was
  EXPECT_TRUE(PtInRegion(region, 0, 9));   // the uncovered strip
  DeleteObject(region);
}

TEST(WindowPaint, ClientEdgeAndScrollBarsShrinkTheClientArea) {
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  const HWND w = kit.Make("w", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 80, top, WS_EX_CLIENTEDGE);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 100 - 4 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(client.bottom, 80 - 4 - GetSystemMetrics(SM_CYHSCROLL));
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x, 2);
  EXPECT_EQ(origin.y, 2);
  RECT adjusted{0, 0, 50, 40};
  AdjustWindowRectEx(&adjusted, WS_CHILD | WS_BORDER, FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(adjusted.left, -3);
  EXPECT_EQ(adjusted.right, 53);
}

struct TScrollInfoCase {
  const char* name;
  int min, max;
  UINT page;
  int pos;
  UINT mask;
  bool shown;
  int expectedPos;
  UINT expectedPage;
};

class WindowScrollInfo : public ::testing::TestWithParam<TScrollInfoCase> {};

TEST_P(WindowScrollInfo, PageAgainstRangeDecidesTheBarAndClampsThePosition) {
  const TScrollInfoCase& c = GetParam();
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  RECT before;
  GetClientRect(top, &before);
  SCROLLINFO si;
  si.fMask = c.mask;
  si.nMin = c.min;
  si.nMax = c.max;
  si.nPage = c.page;
  si.nPos = c.pos;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  EXPECT_EQ((GetWindowLongW(top, GWL_STYLE) & WS_VSCROLL) != 0, c.shown);
  RECT after;
  GetClientRect(top, &after);
  EXPECT_EQ(after.right, c.shown ? 100 - GetSystemMetrics(SM_CXVSCROLL) : 100);
  SCROLLINFO got;
  got.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(top, SB_VERT, &got));
  EXPECT_EQ(got.nPos, c.expectedPos);
  EXPECT_EQ(got.nPage, c.expectedPage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScrollInfo,
    ::testing::Values(TScrollInfoCase{"PageSmallerThanRange", 0, 99, 50, 70, SIF_ALL, true, 50, 50},
                      TScrollInfoCase{"PageCoversRange", 0, 99, 100, 5, SIF_ALL, false, 0, 100},
                      TScrollInfoCase{"PageOneShort", 0, 99, 99, 5, SIF_ALL, true, 1, 99},
                      TScrollInfoCase{"PageLargerIsCut", 0, 9, 50, 0, SIF_ALL, false, 0, 10},
                      TScrollInfoCase{"NoPage", 0, 10, 0, 11, SIF_ALL, true, 10, 0},
                      TScrollInfoCase{"EmptyRange", 5, 5, 0, 0, SIF_ALL, false, 5, 0},
                      TScrollInfoCase{"KeptDisabled", 0, 9, 10, 0, SIF_ALL | SIF_DISABLENOSCROLL, true, 0, 10},
                      TScrollInfoCase{"NegativePosition", 0, 99, 10, -4, SIF_ALL, true, 0, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// A 60 x 100 window with a vertical bar over 0..`max`, `page` of it shown,
// drawn; the bar's settings in `si`.
HWND MakeWithBar(TWindowKit& kit, int max, UINT page, SCROLLINFO& si) {
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 60, 100);
  si = SCROLLINFO{};
  si.fMask = SIF_ALL;
  si.nMax = max;
  si.nPage = page;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  UpdateAllWindows();
  return top;
}

TEST(WindowPaint, ScrollBarIsDrawnWithArrowsTrackAndThumb) {
  TWindowKit kit;
  SCROLLINFO si;
  const HWND top = MakeWithBar(kit, 99, 25, si);
  Shoot(top, "window-scroll-bar");
  const TGdiBitmap* s = WindowSurface(top);
  // Arrows at y 0..16 and 83..99; the track's 66 pixels hold a thumb of
  // 25 / 100 of them (16 pixels) at the top.
  const int x = 60 - 17;
  EXPECT_EQ(s->GetPixelColor(x + 8, 8), GetSysColor(COLOR_BTNTEXT));        // the up arrow's middle
  EXPECT_EQ(s->GetPixelColor(x + 8, 91), GetSysColor(COLOR_BTNTEXT));       // the down arrow's
  EXPECT_EQ(s->GetPixelColor(x + 8, 25), GetSysColor(COLOR_BTNFACE));       // inside the thumb
  EXPECT_EQ(s->GetPixelColor(x + 2, 18), GetSysColor(COLOR_BTNHIGHLIGHT));  // the thumb's inner top edge
  // The track below the thumb is the checker of face and highlight.
  const COLORREF t1 = s->GetPixelColor(x + 8, 50), t2 = s->GetPixelColor(x + 9, 50);
  EXPECT_NE(t1, t2);
  EXPECT_TRUE(t1 == GetSysColor(COLOR_BTNFACE) || t1 == GetSysColor(COLOR_BTNHIGHLIGHT));
  // At the end of the range the thumb sits on the down arrow.
  SetScrollPos(top, SB_VERT, 1000, TRUE);
  UpdateAllWindows();
  EXPECT_EQ(GetScrollPos(top, SB_VERT), 75);
  EXPECT_EQ(s->GetPixelColor(x + 8, 75), GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(s->GetPixelColor(x + 8, 25), GetSysColor(COLOR_BTNFACE));
}

// A bar is drawn again when what it shows changes, not on every call: over
// a long range most positions leave the thumb where it is.
TEST(WindowPaint, AScrollBarIsDrawnAgainOnlyWhenItsLookChanges) {
  TWindowKit kit;
  SCROLLINFO si;
  const HWND top = MakeWithBar(kit, 99999, 25, si);
  kit.Watch({WM_NCPAINT});
  struct Step {
    const char* what;
    std::function<void()> change;
    bool drawn;
  };
  const Step steps[] = {
      {"a line down", [&] { SetScrollPos(top, SB_VERT, 1, TRUE); }, false},
      {"the same again", [&] { SetScrollInfo(top, SB_VERT, &si, TRUE); }, false},
      {"half way", [&] { SetScrollPos(top, SB_VERT, 50000, TRUE); }, true},
      {"a page more", [&] { SetScrollPos(top, SB_VERT, 50025, TRUE); }, false},
      {"a shorter range", [&] { SetScrollRange(top, SB_VERT, 0, 199, TRUE); }, true},
      {"not redrawn", [&] { SetScrollPos(top, SB_VERT, 0, FALSE); }, false},
      {"redrawn where it was left", [&] { SetScrollPos(top, SB_VERT, 0, TRUE); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    kit.Log.clear();
    step.change();
    UpdateAllWindows();
    EXPECT_EQ(kit.Log.size(), step.drawn ? 1u : 0u);
  }
  // What the screen shows is the bar as it stands.
  const TGdiBitmap* s = WindowSurface(top);
  const int x = 60 - 17;
  EXPECT_EQ(s->GetPixelColor(x + 8, 20), GetSysColor(COLOR_BTNFACE));   // the thumb, back at the top
  EXPECT_NE(s->GetPixelColor(x + 8, 60), s->GetPixelColor(x + 9, 60));  // the track's checker below it
}

TEST(WindowPaint, CaretInvertsItsPixelsAndBlinks) {
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  THeadlessUser user;
  UpdateAllWindows();
  ASSERT_TRUE(CreateCaret(top, HBITMAP(), 2, 3));
  SetCaretPos(4, 4);
  ShowCaret(top);
  const TGdiBitmap* s = WindowSurface(top);
  EXPECT_EQ(s->GetPixelColor(4, 4), RGB(0, 0, 0));
  EXPECT_EQ(s->GetPixelColor(5, 6), RGB(0, 0, 0));
  EXPECT_EQ(s->GetPixelColor(6, 4), RGB(255, 255, 255));
  user.Idle(GetCaretBlinkTime());
  s = WindowSurface(top);
  EXPECT_EQ(s->GetPixelColor(4, 4), RGB(255, 255, 255));
  HideCaret(top);
  user.Idle(GetCaretBlinkTime());
  EXPECT_EQ(WindowSurface(top)->GetPixelColor(4, 4), RGB(255, 255, 255));
  DestroyCaret();
}

// What reaches the desktop after a change: the part that changed and
// nothing else, in the top-level's coordinates. Two children side by side,
// one with a border and a vertical scroll bar, each of its own colour; each
// change is made after everything was painted and presented.
struct TPresentCase {
  const char* name;
  // Makes the change; answers the part of the top-level it may change.
  std::function<TRegion(HWND top, HWND framed, HWND plain)> change;
};

class WindowPresent : public ::testing::TestWithParam<TPresentCase> {};

// A window's rectangle, or a rectangle of its client area, in the
// coordinates of the top-level `top`.
RECT OnTop(HWND top, HWND w, const RECT* client = nullptr) {
  RECT t, r;
  GetWindowRect(top, &t);
  if (client) {
    POINT o{0, 0};
    ClientToScreen(w, &o);
    r = *client;
    OffsetRect(&r, o.x, o.y);
  } else {
    GetWindowRect(w, &r);
  }
  OffsetRect(&r, -t.left, -t.top);
  return r;
}

TEST_P(WindowPresent, OnlyWhatChangedIsPresented) {
  THeadlessBackend* backend = HeadlessBackend();
  ASSERT_NE(backend, nullptr);
  // The windows' colours outlive the kit: its windows paint while it
  // destroys them.
  std::map<std::uint32_t, COLORREF> colors;
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60);
  const HWND framed = kit.Make("framed", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 5, 5, 40, 52, top);
  const HWND plain = kit.Make("plain", WS_CHILD | WS_VISIBLE, 50, 5, 40, 40, top);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMax = 99;
  si.nPage = 25;
  SetScrollInfo(framed, SB_VERT, &si, TRUE);
  colors = {{top.Id, RGB(255, 255, 255)}, {framed.Id, RGB(255, 0, 0)}, {plain.Id, RGB(0, 0, 255)}};
  for (HWND w : {top, framed, plain})
    kit.Handle(w, [&colors](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) { return FillOnPaint(w, m, colors[w.Id]); });
  UpdateAllWindows();
  backend->TakePresented();
  for (auto& entry : colors) entry.second = RGB(0, 255, 0);

  const TRegion expected = GetParam().change(top, framed, plain);
  UpdateAllWindows();
  TRegion presented;
  for (const auto& p : backend->TakePresented()) {
    EXPECT_EQ(p.Window, top);
    presented = TRegion::Combine(presented, TRegion(p.Dirty), RGN_OR);
  }
  EXPECT_FALSE(presented.IsEmpty());
  const RECT beyond = TRegion::Combine(presented, expected, RGN_DIFF).Box();
  EXPECT_TRUE(IsRectEmpty(&beyond)) << "presented beyond the change: " << beyond.left << "," << beyond.top << ","
                                    << beyond.right << "," << beyond.bottom;
  // What was composed piecemeal is what composing the whole surface afresh
  // gives (touching the top-level with no change composes all of it).
  const TGdiBitmap* s = WindowSurface(top);
  const std::vector<BYTE> piecemeal(s->Bits(), s->Bits() + s->BitsSize());
  SetWindowPos(top, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  s = WindowSurface(top);
  EXPECT_TRUE(std::equal(piecemeal.begin(), piecemeal.end(), s->Bits()));
  DestroyCaret();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WindowPresent,
    ::testing::Values(TPresentCase{"PartOfAChild",
                                   [](HWND top, HWND, HWND plain) {
                                     const RECT part{10, 12, 20, 16};
                                     InvalidateRect(plain, &part, FALSE);
                                     return TRegion(OnTop(top, plain, &part));
                                   }},
                      TPresentCase{"PartsOfTwoChildrenApart",
                                   [](HWND top, HWND framed, HWND plain) {
                                     const RECT a{1, 1, 4, 4}, b{30, 30, 35, 38};
                                     InvalidateRect(framed, &a, FALSE);
                                     InvalidateRect(plain, &b, FALSE);
                                     return TRegion::Combine(TRegion(OnTop(top, framed, &a)),
                                                             TRegion(OnTop(top, plain, &b)), RGN_OR);
                                   }},
                      TPresentCase{"ScrollBarMoved",
                                   [](HWND top, HWND framed, HWND) {
                                     SetScrollPos(framed, SB_VERT, 75, TRUE);
                                     RECT client;
                                     GetClientRect(framed, &client);
                                     return TRegion::Combine(TRegion(OnTop(top, framed)),
                                                             TRegion(OnTop(top, framed, &client)), RGN_DIFF);
                                   }},
                      TPresentCase{"ChildMoved",
                                   [](HWND top, HWND, HWND plain) {
                                     const RECT before = OnTop(top, plain);
                                     SetWindowPos(plain, HWND(), 52, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
                                     return TRegion::Combine(TRegion(before), TRegion(OnTop(top, plain)), RGN_OR);
                                   }},
                      TPresentCase{"CaretMoved",
                                   [](HWND top, HWND, HWND plain) {
                                     CreateCaret(plain, HBITMAP(), 2, 5);
                                     SetCaretPos(3, 3);
                                     ShowCaret(plain);
                                     UpdateAllWindows();
                                     HeadlessBackend()->TakePresented();
                                     const RECT before{3, 3, 5, 8}, after{20, 10, 22, 15};
                                     SetCaretPos(20, 10);
                                     return TRegion::Combine(TRegion(OnTop(top, plain, &before)),
                                                             TRegion(OnTop(top, plain, &after)), RGN_OR);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Scrolling a window whose surface is composed already: the surface moves
// what it shows of the window along, and composes only the rest. A list with
// a border shows rows of many colours from its scroll offset; a sibling may
// lie over it, a child in it, the caret on it, and drawing not yet composed
// in it. After the scroll and its paint, the surface is what composing it
// afresh gives, and every pixel that changed was presented.
struct TScrollCase {
  const char* name;
  int dx, dy;
  bool sibling = false;   // a window over part of the list
  bool child = false;     // a window in the list (it moves with the scroll)
  bool caret = false;     // the caret shown in the list
  bool drawn = false;     // drawing in the list not yet composed
  bool part = false;      // only a part of the client area scrolls
  bool outside = false;   // the list reaches out of its parent's client area
  bool composed = false;  // a change composed and not yet presented
};

class WindowScrollSurface : public ::testing::TestWithParam<TScrollCase> {};

TEST_P(WindowScrollSurface, ScrolledPixelsShowAsAFreshComposeWould) {
  const TScrollCase& c = GetParam();
  THeadlessBackend* backend = HeadlessBackend();
  ASSERT_NE(backend, nullptr);
  // What the windows paint outlives the kit: its windows paint while it
  // destroys them.
  POINT offset{0, 0};
  std::map<std::uint32_t, COLORREF> solid;
  TWindowKit kit;
  const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE | (c.outside ? WS_BORDER : 0), 10, 10, 100, 80);
  // Made first, the sibling lies over the list.
  const HWND over = c.sibling ? kit.Make("over", WS_CHILD | WS_VISIBLE, 30, 20, 20, 15, top) : HWND();
  const HWND list =
      kit.Make("list", WS_CHILD | WS_VISIBLE | WS_BORDER, c.outside ? 50 : 5, c.outside ? 30 : 5, 60, 60, top);
  const HWND inside = c.child ? kit.Make("inside", WS_CHILD | WS_VISIBLE, 8, 20, 10, 10, list) : HWND();
  // The list's content is a pattern of its scroll offset: row and column
  // each pick a colour.
  kit.Handle(list, [&offset](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    for (LONG y = client.top; y < client.bottom; y += 2) {
      for (LONG x = client.left; x < client.right; x += 3) {
        const LONG py = y + offset.y, px = x + offset.x;
        const HBRUSH b = CreateSolidBrush(RGB((py * 37) & 255, (px * 53) & 255, ((px + py) * 11) & 255));
        const RECT cell{x, y, x + 3, y + 2};
        FillRect(dc, &cell, b);
        DeleteObject(b);
      }
    }
    EndPaint(w, &ps);
    return true;
  });
  solid = {{top.Id, RGB(255, 255, 255)}, {over.Id, RGB(255, 0, 0)}, {inside.Id, RGB(0, 255, 0)}};
  for (HWND w : {top, over, inside})
    if (w) kit.Handle(w, [&solid](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) { return FillOnPaint(w, m, solid[w.Id]); });
  if (c.caret) {
    CreateCaret(list, HBITMAP(), 2, 9);
    SetCaretPos(12, 30);
    ShowCaret(list);
  }
  UpdateAllWindows();
  const TGdiBitmap* s = WindowSurface(top);
  const std::vector<BYTE> before(s->Bits(), s->Bits() + s->BitsSize());
  backend->TakePresented();
  if (c.drawn) {
    // Through a DC that can reach the spot alone.
    const HRGN spot = CreateRectRgn(20, 10, 40, 30);
    const HDC dc = GetDCEx(list, spot, 0);
    const RECT all{0, 0, 60, 60};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(list, dc);
    DeleteObject(spot);
  }
  if (c.composed) {
    // Painted and composed, as a desktop's draw composes; presenting waits.
    const RECT part{5, 5, 30, 25};
    offset.y += 1;
    InvalidateRect(list, &part, FALSE);
    UpdateWindow(list);
    WindowSurface(top);
  }

  offset.x -= c.dx;
  offset.y -= c.dy;
  if (c.part) {
    const RECT area{0, 10, 58, 40};
    ScrollWindowEx(list, c.dx, c.dy, &area, &area, HRGN(), nullptr, SW_INVALIDATE);
  } else {
    ScrollWindow(list, c.dx, c.dy, nullptr, nullptr);
  }
  UpdateAllWindows();

  s = WindowSurface(top);
  const std::vector<BYTE> piecemeal(s->Bits(), s->Bits() + s->BitsSize());
  TRegion presented;
  for (const auto& p : backend->TakePresented()) presented = TRegion::Combine(presented, TRegion(p.Dirty), RGN_OR);
  for (LONG y = 0; y < s->Height(); ++y)
    for (LONG x = 0; x < s->Width(); ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * s->Stride() + static_cast<std::size_t>(x) * 4;
      if (std::memcmp(&before[at], &piecemeal[at], 4) != 0 && !presented.Contains(x, y))
        ADD_FAILURE() << "changed but not presented at " << x << "," << y;
    }
  SetWindowPos(top, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  s = WindowSurface(top);
  EXPECT_TRUE(std::equal(piecemeal.begin(), piecemeal.end(), s->Bits()));
  if (c.caret) DestroyCaret();
}

INSTANTIATE_TEST_SUITE_P(
    Scrolls, WindowScrollSurface,
    ::testing::Values(TScrollCase{"Up", 0, -7}, TScrollCase{"Down", 0, 5}, TScrollCase{"Left", -4, 0},
                      TScrollCase{"Right", 6, 0}, TScrollCase{"Diagonal", 3, -4},
                      TScrollCase{"UnderASibling", 0, -7, true}, TScrollCase{"WithAChild", 0, 6, false, true},
                      TScrollCase{"WithTheCaret", 0, -5, false, false, true},
                      TScrollCase{"OverDrawingNotComposed", 0, 4, false, false, false, true},
                      TScrollCase{"PartOfTheArea", 0, -6, false, false, false, false, true},
                      TScrollCase{"PartOfTheAreaUnderAChildThatStays", 0, -6, false, true, false, false, true},
                      TScrollCase{"ReachingOutOfItsParent", -5, 0, false, false, false, false, false, true},
                      TScrollCase{"AfterAChangeComposedAndNotPresented", 0, -3, false, false, false, false, false,
                                  false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPaint, WindowsLeaveNoHandlesBehind) {
  auto round = [] {
    TWindowKit kit;
    const HWND top = kit.Make("top", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 50, 50);
    kit.Make("child", WS_CHILD | WS_VISIBLE | WS_BORDER, 2, 2, 10, 10, top);
    UpdateAllWindows();
    const HDC dc = GetDC(top);
    ReleaseDC(top, dc);
  };
  round();
  const std::size_t handles = GdiHandleCount();
  round();
  EXPECT_EQ(GdiHandleCount(), handles);
}

}  // namespace
}  // namespace tabrix::test
