// The desktop is told where the caret is, for its input method: the
// top-level that holds the caret and the caret's rectangle in that window's
// coordinates, whenever the caret is made, moved or destroyed or its window
// moves, as a person typing into an edit sees it.

#include <gtest/gtest.h>

#include "WindowTestKit.h"
#include "platform/win/controls/EditControl.h"
#include "platform/win/text/GdiFonts.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix::test {
namespace {

class CaretToDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // A captioned window: its client area is not at its window's origin.
    top = kit.Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    holder = kit.Make("holder", WS_CHILD | WS_VISIBLE, 20, 30, 200, 100, top);
  }

  // The rectangle of (x, y, width, height) in `window`'s client area, in
  // its top-level's window coordinates.
  RECT InTopLevel(HWND window, int x, int y, int width, int height) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    RECT w;
    GetWindowRect(GetAncestor(window, GA_ROOT), &w);
    return RECT{p.x - w.left, p.y - w.top, p.x - w.left + width, p.y - w.top + height};
  }
  HWND Told() { return HeadlessBackend()->CaretTopLevel(); }
  RECT ToldRect() { return HeadlessBackend()->CaretRect(); }

  TWindowKit kit;
  HWND top, holder;
  THeadlessUser user;
};

TEST_F(CaretToDesktop, MadeMovedCarriedAlongAndDestroyed) {
  ASSERT_TRUE(CreateCaret(holder, HBITMAP(), 2, 16));
  EXPECT_EQ(Told(), top);
  EXPECT_EQ(ToldRect(), InTopLevel(holder, 0, 0, 2, 16));
  SetCaretPos(40, 7);
  EXPECT_EQ(ToldRect(), InTopLevel(holder, 40, 7, 2, 16));
  const RECT before = ToldRect();
  // Hiding and blinking are nothing the input method needs.
  ShowCaret(holder);
  HideCaret(holder);
  user.Idle(2000);
  EXPECT_EQ(ToldRect(), before);
  // The window moves with no word from the caret's owner.
  SetWindowPos(holder, HWND(), 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpMessages();
  EXPECT_EQ(ToldRect(), InTopLevel(holder, 40, 7, 2, 16));
  EXPECT_NE(ToldRect(), before);
  DestroyCaret();
  EXPECT_EQ(Told(), HWND());
  EXPECT_EQ(ToldRect(), RECT{});
}

TEST_F(CaretToDesktop, FollowsTypingInAnEditAndEndsWithIt) {
  const HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  const HWND edit = CreateWindowExW(0, kEditClassName, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 150, 24,
                                    holder, HMENU(), nullptr, nullptr);
  SendMessageW(edit, WM_SETFONT, static_cast<WPARAM>(font.Id), TRUE);
  SetFocus(edit);
  PumpMessages();
  ASSERT_EQ(Told(), top);
  const RECT empty = ToldRect();
  user.Type(u"Привет");
  POINT caret;
  GetCaretPos(&caret);
  const RECT typed = ToldRect();
  EXPECT_GT(typed.left, empty.left);
  EXPECT_EQ(typed.left, InTopLevel(edit, caret.x, caret.y, 0, 0).left);
  EXPECT_EQ(typed.top, InTopLevel(edit, caret.x, caret.y, 0, 0).top);
  // Focus elsewhere takes the caret away.
  SetFocus(holder);
  PumpMessages();
  EXPECT_EQ(Told(), HWND());
  DestroyWindow(edit);
  DeleteObject(font);
}

}  // namespace
}  // namespace tabrix::test
