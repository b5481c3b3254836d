// What a person's actions and the window functions send, in order.
//
// The scene: a 200 x 150 popup "top" at screen (100, 100) without a frame, so
// its client origin is (100, 100); child "a" (double clicks) at (10, 10),
// 80 x 60, so client (10, 20) of "a" is screen (120, 130); child "b" with a
// border and a vertical scroll bar at (100, 10), 80 x 60: its client area is
// screen (201, 111) to (262, 169) and its bar spans x 262..278, with
// arrows at y 111..127 and 152..168 and the track between them.

#include <gtest/gtest.h>

#include "WindowTestKit.h"

namespace tabrix::test {
namespace {

using Strings = std::vector<std::string>;

// Fixture that builds the scene described above before each test; the tests read the named
// windows, watch chosen messages through kit and drive input through user.
class WindowOrder : public ::testing::Test {
 protected:
  // Window a's final true argument gives it double clicks. Window b's bar gets range 0..99 with a
  // page of 10, so its positions run 0..90. Pumping afterwards handles what creation and the
  // scroll setup queued, so each test starts on an empty queue.
  void SetUp() override {
    top = kit.Make("top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    a = kit.Make("a", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60, top, 0, true);
    b = kit.Make("b", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 100, 10, 80, 60, top);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    SetScrollInfo(b, SB_VERT, &si, TRUE);
    PumpMessages();
  }

  // kit makes the windows, installs handlers and records each message named in Watch into Log as
  // "window:message" text; user plays a person's mouse and key actions.
  TWindowKit kit;
  THeadlessUser user;

 public:
  // Public so that the parameter tables outside the class can form member pointers such as
  // &WindowOrder::a.
  HWND top, a, b;
};

// Both the move and the press, and again the move and the release, are each hit tested on a and
// then ask a and its parent top to set the cursor with hit code 1, the client area. Screen (120,
// 130) arrives as client (10, 20) of a. Top is already active, so the watched WM_MOUSEACTIVATE
// never shows.
TEST_F(WindowOrder, ClickHitTestsSetsTheCursorThenPressesAndReleases) {
  kit.Watch({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  user.Click(120, 130);
  EXPECT_EQ(kit.Log,
            (Strings{"a:WM_NCHITTEST", "a:WM_SETCURSOR hit 1", "top:WM_SETCURSOR hit 1", "a:WM_MOUSEMOVE 10,20",
                     "a:WM_NCHITTEST", "a:WM_SETCURSOR hit 1", "top:WM_SETCURSOR hit 1", "a:WM_LBUTTONDOWN 10,20",
                     "a:WM_NCHITTEST", "a:WM_SETCURSOR hit 1", "top:WM_SETCURSOR hit 1", "a:WM_MOUSEMOVE 10,20",
                     "a:WM_NCHITTEST", "a:WM_SETCURSOR hit 1", "top:WM_SETCURSOR hit 1", "a:WM_LBUTTONUP 10,20"}));
  // Once the click is over, the left button reads as up.
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
}

// Making "other" activates it. A press on a then asks a and its parent top whether to activate,
// deactivates other before activating top, and only then delivers the press.
TEST_F(WindowOrder, ClickOnAnInactiveWindowAsksForActivationFirst) {
  const HWND other = kit.Make("other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50);
  ASSERT_EQ(GetActiveWindow(), other);
  kit.Watch({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN});
  user.Press(120, 130);
  EXPECT_EQ(kit.Log, (Strings{"a:WM_MOUSEACTIVATE", "top:WM_MOUSEACTIVATE", "other:WM_ACTIVATE inactive",
                              "top:WM_ACTIVATE active", "a:WM_LBUTTONDOWN 10,20"}));
  EXPECT_EQ(GetActiveWindow(), top);
  // Lets the button go so the press does not outlast the test.
  user.Release(120, 130);
}

// One double click case: the fixture window to click, a point in its client coordinates, the
// milliseconds between the first two clicks, the sideways shift of the second and third clicks,
// and the expected log.
struct TDoubleCase {
  const char* name;
  HWND WindowOrder::*window;
  POINT client;
  DWORD pause;
  int dx;
  Strings expected;
};

class WindowDoubleClick : public WindowOrder, public ::testing::WithParamInterface<TDoubleCase> {};

// The third click always lands 100 ms after the second and on the same spot. It pairs with the
// second only when the second was a plain press, as in TooSlow and TooFar.
TEST_P(WindowDoubleClick, SecondPressIsADoubleClickOnlyWhenSoonNearAndAsked) {
  const TDoubleCase& c = GetParam();
  // The handle is read through the member pointer from the current fixture, because the windows
  // are made anew for every test.
  const HWND target = this->*c.window;
  POINT p = c.client;
  // For a, client (10, 20) becomes screen (120, 130).
  ClientToScreen(target, &p);
  kit.Watch({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
  user.Click(p.x, p.y);
  user.Idle(c.pause);
  user.Click(p.x + c.dx, p.y);
  user.Idle(100);
  user.Click(p.x + c.dx, p.y);  // a third press starts over
  EXPECT_EQ(kit.Log, c.expected);
}

// The cases set the limits: a 500 ms pause with a 2 px shift still pairs, while 501 ms or 3 px
// does not. Top does not ask for double clicks, so all three of its presses stay plain. Each
// instance is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDoubleClick,
    ::testing::Values(TDoubleCase{"Quick",
                                  &WindowOrder::a,
                                  {10, 20},
                                  100,
                                  0,
                                  {"a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDBLCLK 10,20", "a:WM_LBUTTONDOWN 10,20"}},
                      TDoubleCase{"AtTheTimeLimit",
                                  &WindowOrder::a,
                                  {10, 20},
                                  500,
                                  2,
                                  {"a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDBLCLK 12,20", "a:WM_LBUTTONDOWN 12,20"}},
                      TDoubleCase{"TooSlow",
                                  &WindowOrder::a,
                                  {10, 20},
                                  501,
                                  0,
                                  {"a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDBLCLK 10,20"}},
                      TDoubleCase{"TooFar",
                                  &WindowOrder::a,
                                  {10, 20},
                                  100,
                                  3,
                                  {"a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDOWN 13,20", "a:WM_LBUTTONDBLCLK 13,20"}},
                      TDoubleCase{
                          "ClassWithoutDoubleClicks",
                          &WindowOrder::top,
                          {5, 100},
                          100,
                          0,
                          {"top:WM_LBUTTONDOWN 5,100", "top:WM_LBUTTONDOWN 5,100", "top:WM_LBUTTONDOWN 5,100"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A desktop hands its events over late when the program is busy: the
// presses are timed by when they happened, not by when they are handled.
struct TEventTimeCase {
  const char* name;
  DWORD apart;      // between the presses, by their own times
  DWORD firstLate;  // how late each press is handled
  DWORD secondLate;
  Strings expected;
};

class WindowDoubleClickByEventTime : public WindowOrder, public ::testing::WithParamInterface<TEventTimeCase> {};

// The handler stores GetMessageTime for each press, so the test can compare the time a press
// carries with the moment it is handled.
TEST_P(WindowDoubleClickByEventTime, PressesAreTimedByTheirOwnTimes) {
  const TEventTimeCase& c = GetParam();
  std::vector<DWORD> times;
  kit.Handle(a, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) times.push_back(GetMessageTime());
    return false;
  });
  kit.Watch({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
  // The first press is stamped one second ahead. The clock is then advanced by 1000 + firstLate,
  // so that press is injected firstLate ms after its own time.
  const DWORD first = GetTickCount() + 1000;
  HeadlessBackend()->Advance(1000 + c.firstLate);
  InputMouseButton(VK_LBUTTON, true, 120, 130, first);
  // The release is stamped 10 ms after the press.
  InputMouseButton(VK_LBUTTON, false, 120, 130, first + 10);
  PumpMessages();
  // After this the clock reads first + apart + secondLate. QuickSecondHandledLate: 200 + 2000 - 0
  // = 2200 ms on, yet stamps 200 ms apart still pair. SlowFirstHandledLate: only 700 + 0 - 600 =
  // 100 ms on, yet stamps 700 ms apart do not pair.
  HeadlessBackend()->Advance(c.apart + c.secondLate - c.firstLate);
  InputMouseButton(VK_LBUTTON, true, 120, 130, first + c.apart);
  PumpMessages();
  EXPECT_EQ(kit.Log, c.expected);
  // The message time is the stamp given at input, not the moment of handling.
  EXPECT_EQ(times, (std::vector<DWORD>{first, first + c.apart}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDoubleClickByEventTime,
    ::testing::Values(
        TEventTimeCase{"QuickSecondHandledLate", 200, 0, 2000, {"a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDBLCLK 10,20"}},
        TEventTimeCase{"SlowFirstHandledLate", 700, 600, 0, {"a:WM_LBUTTONDOWN 10,20", "a:WM_LBUTTONDOWN 10,20"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A takes the capture on the press and gives it up on the release. The watched WM_NCHITTEST is
// absent while a holds the capture, and moves over empty screen still reach a.
TEST_F(WindowOrder, DragWithCaptureFollowsTheMouseOutsideAndReleasesIt) {
  kit.Handle(a, [](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_LBUTTONDOWN) SetCapture(w);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  });
  kit.Watch({WM_NCHITTEST, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED});
  user.Press(120, 130);
  // Drops the press's messages so only the drag and release are compared.
  kit.Log.clear();
  user.MoveTo(400, 300);  // over nothing at all
  user.Release(400, 300);
  // Screen (400, 300) minus a's client origin at screen (110, 110) gives (290, 190). Releasing the
  // capture in the handler produces the final WM_CAPTURECHANGED.
  EXPECT_EQ(kit.Log, (Strings{"a:WM_MOUSEMOVE 290,190", "a:WM_MOUSEMOVE 290,190", "a:WM_LBUTTONUP 290,190",
                              "a:WM_CAPTURECHANGED"}));
  EXPECT_EQ(GetCapture(), HWND());
}

// The watch begins after the first SetCapture, so a's taking of the capture is not logged.
TEST_F(WindowOrder, CaptureTakenAwayTellsTheLoser) {
  SetCapture(a);
  kit.Watch({WM_CAPTURECHANGED});
  SetCapture(b);
  EXPECT_EQ(kit.Log, (Strings{"a:WM_CAPTURECHANGED"}));
  ReleaseCapture();
  EXPECT_EQ(kit.Log, (Strings{"a:WM_CAPTURECHANGED", "b:WM_CAPTURECHANGED"}));
}

// A full key arrives as down, character, up, with code 65 for 'A'. Typing "Жb" sends "Ж" as a lone
// WM_CHAR U+0416, while "b" comes as a whole key with code 66.
TEST_F(WindowOrder, KeyPressQueuesItsCharacterBetweenDownAndUp) {
  SetFocus(a);
  kit.Watch({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  user.Key('A', u"a");
  user.Type(u"Жb");
  EXPECT_EQ(kit.Log, (Strings{"a:WM_KEYDOWN 65", "a:WM_CHAR U+0061", "a:WM_KEYUP 65", "a:WM_CHAR U+0416",
                              "a:WM_KEYDOWN 66", "a:WM_CHAR U+0062", "a:WM_KEYUP 66"}));
}

// On Enter (code 13) the handler takes the WM_CHAR that translation queued for a out of the queue
// before it is dispatched, so only x (code 88) logs a character.
TEST_F(WindowOrder, KeyHandlerCanRemoveThePendingCharacter) {
  SetFocus(a);
  kit.Handle(a, [](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    if (m == WM_KEYDOWN && wp == VK_RETURN) {
      MSG pending;
      PeekMessageW(&pending, w, WM_CHAR, WM_CHAR, PM_REMOVE);
    }
    return false;
  });
  kit.Watch({WM_KEYDOWN, WM_CHAR});
  user.Key(VK_RETURN, u"\r");
  user.Key('X', u"x");
  EXPECT_EQ(kit.Log, (Strings{"a:WM_KEYDOWN 13", "a:WM_KEYDOWN 88", "a:WM_CHAR U+0078"}));
}

// While the C down is handled, the key state still shows Control down, because that state moves
// with the messages retrieved. After Control's release is handled, both the queued and the async
// state read up.
TEST_F(WindowOrder, KeyStateFollowsTheMessagesRetrieved) {
  SetFocus(a);
  SHORT seen = 0;
  kit.Handle(a, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    if (m == WM_KEYDOWN && wp == 'C') seen = GetKeyState(VK_CONTROL);
    return false;
  });
  user.KeyDown(VK_CONTROL);
  // "\x03" is the character Control+C produces.
  user.Key('C', u"\x03");
  user.KeyUp(VK_CONTROL);
  EXPECT_NE(seen & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

// With Alt held, both Alt (18) and F (70) come down as WM_SYSKEYDOWN and the character as
// WM_SYSCHAR. No plain WM_KEYDOWN or WM_CHAR appears.
TEST_F(WindowOrder, AltMakesSystemKeys) {
  SetFocus(a);
  kit.Watch({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR});
  user.KeyDown(VK_MENU);
  user.Key('F', u"f");
  user.KeyUp(VK_MENU);
  EXPECT_EQ(kit.Log, (Strings{"a:WM_SYSKEYDOWN 18", "a:WM_SYSKEYDOWN 70", "a:WM_SYSCHAR U+0066"}));
}

// SetFocus returns the window that had the focus. Moving within one top-level window logs no
// WM_ACTIVATE.
TEST_F(WindowOrder, FocusChangeKillsBeforeItSets) {
  SetFocus(a);
  kit.Watch({WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATE});
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(kit.Log, (Strings{"a:WM_KILLFOCUS", "b:WM_SETFOCUS"}));
  EXPECT_EQ(GetFocus(), b);
}

// Making other activates it, so top is activated again and a given the focus before watching
// starts. Focusing inner then deactivates top, frame first, takes the focus from a and activates
// other. Other briefly holds the focus before passing it on to inner.
TEST_F(WindowOrder, FocusIntoAnotherTopLevelActivatesItFirst) {
  SetFocus(a);
  const HWND other = kit.Make("other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50);
  const HWND inner = kit.Make("inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, other);
  SetActiveWindow(top);
  SetFocus(a);
  kit.Watch({WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATE, WM_NCACTIVATE});
  SetFocus(inner);
  EXPECT_EQ(kit.Log,
            (Strings{"top:WM_NCACTIVATE", "top:WM_ACTIVATE inactive", "a:WM_KILLFOCUS", "other:WM_NCACTIVATE",
                     "other:WM_ACTIVATE active", "other:WM_SETFOCUS", "other:WM_KILLFOCUS", "inner:WM_SETFOCUS"}));
  EXPECT_EQ(GetActiveWindow(), other);
}

// The wheel goes to the focused window a, whatever lies under the point, and is then seen by its
// parent top.
TEST_F(WindowOrder, WheelGoesToTheFocusAndUpToItsParent) {
  SetFocus(a);
  kit.Watch({WM_MOUSEWHEEL});
  user.Wheel(-120, 250, 250);
  EXPECT_EQ(kit.Log, (Strings{"a:WM_MOUSEWHEEL", "top:WM_MOUSEWHEEL"}));
}

// Point (271, 165) is on b's lower arrow, x 262..278 and y 152..168. The release is set up with
// Later() ahead of the press so that it plays once the press is under way. The watched
// WM_LBUTTONUP never reaches b; the scroll ends with SB_ENDSCROLL and the loss of capture.
TEST_F(WindowOrder, ScrollArrowClickScrollsOnceAndEnds) {
  kit.Watch({WM_NCHITTEST, WM_NCLBUTTONDOWN, WM_VSCROLL, WM_CAPTURECHANGED, WM_LBUTTONUP});
  user.Later().Release(271, 165);
  user.Press(271, 165);
  EXPECT_EQ(kit.Log, (Strings{"b:WM_NCHITTEST", "b:WM_NCHITTEST", "b:WM_NCLBUTTONDOWN", "b:WM_VSCROLL SB_LINEDOWN",
                              "b:WM_VSCROLL SB_ENDSCROLL", "b:WM_CAPTURECHANGED"}));
}

// Nothing repeats in the first 399 ms. The repeat at 400 ms and one 50 ms later give three
// line-downs in all before the release ends the scroll.
TEST_F(WindowOrder, HeldScrollArrowRepeatsAfterADelay) {
  kit.Watch({WM_VSCROLL});
  user.Later().Idle(399);
  user.Later().Idle(1);   // first repeat
  user.Later().Idle(50);  // and every 50 ms from then on
  user.Later().Release(271, 165);
  user.Press(271, 165);
  EXPECT_EQ(kit.Log, (Strings{"b:WM_VSCROLL SB_LINEDOWN", "b:WM_VSCROLL SB_LINEDOWN", "b:WM_VSCROLL SB_LINEDOWN",
                              "b:WM_VSCROLL SB_ENDSCROLL"}));
}

// The track runs y 128..151 and the thumb at position 0 covers 128..135, so y 145 lies in the page
// area below it.
TEST_F(WindowOrder, PageAreaBelowTheThumbPagesDown) {
  kit.Watch({WM_VSCROLL});
  user.Later().Release(271, 145);
  user.Press(271, 145);
  EXPECT_EQ(kit.Log, (Strings{"b:WM_VSCROLL SB_PAGEDOWN", "b:WM_VSCROLL SB_ENDSCROLL"}));
}

TEST_F(WindowOrder, ThumbDragTracksAndEndsAtItsPosition) {
  // Track: 58 - 2 * 17 = 24 pixels from y 128; thumb 10 / 100 of it is
  // below the minimum, so 8 pixels; 16 pixels of room for positions 0..90.
  SCROLLINFO tracked;
  // Asks for both the tracking position and the set position, so the two can be told apart.
  tracked.fMask = SIF_TRACKPOS | SIF_POS;
  kit.Handle(b, [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    // The position is read while the thumb is still being dragged.
    if (m == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) GetScrollInfo(w, SB_VERT, &tracked);
    return false;
  });
  kit.Watch({WM_VSCROLL});
  user.Later().MoveTo(271, 140);
  user.Later().Release(271, 140);
  user.Press(271, 131);  // 3 pixels into the thumb
  // Moving from y 131 to 140 puts the thumb's top at 137, 9 of its 16 pixels of room. 9 * 90 / 16
  // = 50.6, which comes out as position 51.
  EXPECT_EQ(kit.Log, (Strings{"b:WM_VSCROLL SB_THUMBTRACK 51", "b:WM_VSCROLL SB_THUMBPOSITION 51",
                              "b:WM_VSCROLL SB_ENDSCROLL"}));
  // The tracking position follows the drag.
  EXPECT_EQ(tracked.nTrackPos, 51);
  EXPECT_EQ(tracked.nPos, 0);  // the position is the program's to set
}

// A child gets no WM_GETMINMAXINFO, though it is watched. Its parent is told after WM_MOVE, and
// WS_VISIBLE then shows it through WM_SHOWWINDOW and a position change.
TEST_F(WindowOrder, CreationSendsItsMessagesInOrder) {
  kit.Watch({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW,
             WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
  kit.Make("c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top);
  EXPECT_EQ(kit.Log, (Strings{"c:WM_NCCREATE", "c:WM_NCCALCSIZE", "c:WM_CREATE", "c:WM_SIZE", "c:WM_MOVE",
                              "top:WM_PARENTNOTIFY WM_CREATE", "c:WM_SHOWWINDOW show", "c:WM_WINDOWPOSCHANGING",
                              "c:WM_WINDOWPOSCHANGED"}));
}

// Focus first leaves inner for top, and top is told of a's end. WM_DESTROY then goes parent before
// child, while WM_NCDESTROY goes child before parent.
TEST_F(WindowOrder, DestructionGoesDownWithDestroyAndUpWithNcDestroy) {
  const HWND inner = kit.Make("inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);
  SetFocus(inner);
  kit.Watch({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY, WM_KILLFOCUS, WM_SETFOCUS});
  DestroyWindow(a);
  EXPECT_EQ(kit.Log, (Strings{"inner:WM_KILLFOCUS", "top:WM_SETFOCUS", "top:WM_PARENTNOTIFY WM_DESTROY", "a:WM_DESTROY",
                              "inner:WM_DESTROY", "inner:WM_NCDESTROY", "a:WM_NCDESTROY"}));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_EQ(GetFocus(), top);
}

// The popup is made with top as owner. It is destroyed completely before top's own WM_DESTROY. A
// and b get WM_DESTROY and then WM_NCDESTROY in that order, and top's WM_NCDESTROY comes last.
TEST_F(WindowOrder, DestroyingATopLevelDestroysItsOwnedPopupsFirst) {
  const HWND popup = kit.Make("popup", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, top);
  kit.Watch({WM_DESTROY, WM_NCDESTROY});
  DestroyWindow(top);
  EXPECT_EQ(kit.Log, (Strings{"popup:WM_DESTROY", "popup:WM_NCDESTROY", "top:WM_DESTROY", "a:WM_DESTROY",
                              "b:WM_DESTROY", "a:WM_NCDESTROY", "b:WM_NCDESTROY", "top:WM_NCDESTROY"}));
  EXPECT_FALSE(IsWindow(popup));
}

// A new window does not reuse the id of a destroyed one. The old handle then gets 0 from messages,
// fails in SetWindowPos and has no parent.
TEST_F(WindowOrder, DestroyedHandlesStayInvalid) {
  const HWND old = a;
  DestroyWindow(a);
  const HWND fresh = kit.Make("fresh", WS_CHILD, 0, 0, 5, 5, top);
  EXPECT_NE(fresh.Id, old.Id);
  EXPECT_EQ(SendMessageW(old, WM_USER, 0, 0), 0);
  EXPECT_FALSE(SetWindowPos(old, HWND(), 0, 0, 1, 1, 0));
  EXPECT_EQ(GetParent(old), HWND());
}

// The key is input before the post, yet the posted WM_USER is retrieved first.
TEST_F(WindowOrder, PostedMessagesComeBeforeInput) {
  SetFocus(a);
  InputKey('Q', true);
  PostMessageW(a, WM_USER, 0, 0);
  MSG first, second;
  ASSERT_TRUE(PeekMessageW(&first, HWND(), 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&second, HWND(), 0, 0, PM_REMOVE));
  EXPECT_EQ(first.message, WM_USER);
  EXPECT_EQ(second.message, WM_KEYDOWN);
  // Releases Q and drains the queue so nothing is left over.
  InputKey('Q', false);
  PumpMessages();
}

// Keys typed faster than the program handles them wait in the desktop's
// queue. Each is taken once the one before it was handled, so it goes to the
// focus as that key left it, and the window paints once, after the last key,
// not between them.
TEST_F(WindowOrder, KeysTypedAheadAreAllHandledBeforeTheWindowPaints) {
  SetFocus(a);
  // Paints what is already pending, so only paints caused by the keys are logged.
  UpdateAllWindows();
  // Each key down invalidates its window. Tab moves the focus to the next sibling, here from a to
  // b.
  auto repaintOnKeys = [](HWND w, UINT m, WPARAM key, LPARAM, LRESULT&) {
    if (m != WM_KEYDOWN) return false;
    InvalidateRect(w, nullptr, TRUE);
    if (key == VK_TAB) SetFocus(GetWindow(w, GW_HWNDNEXT));
    return true;
  };
  kit.Handle(a, repaintOnKeys);
  kit.Handle(b, repaintOnKeys);
  kit.Watch({WM_KEYDOWN, WM_PAINT});
  // Keys from this user wait in the desktop's queue until the loop takes them.
  THeadlessUser fast = user.Ahead();
  fast.Key(VK_DOWN);
  fast.Key(VK_TAB);
  fast.Key(VK_DOWN);
  fast.Key(VK_DOWN);
  // The program's loop, which waits whenever it has nothing to do.
  MSG m;
  // The loop goes on while input is still waiting, even when the queue itself is empty. The paints
  // come only once all four keys are handled.
  while (HeadlessBackend()->HasWaitingInput() || PeekMessageW(&m, HWND(), 0, 0, PM_NOREMOVE)) {
    if (GetMessageW(&m, HWND(), 0, 0) <= 0) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(kit.Log, (Strings{"a:WM_KEYDOWN 40", "a:WM_KEYDOWN 9", "b:WM_KEYDOWN 40", "b:WM_KEYDOWN 40", "a:WM_PAINT",
                              "b:WM_PAINT"}));
}

// WM_QUIT makes GetMessageW return FALSE, with the exit code 3 in wParam.
TEST_F(WindowOrder, QuitEndsGetMessageWithItsCode) {
  PostQuitMessage(3);
  MSG m;
  EXPECT_EQ(GetMessageW(&m, HWND(), 0, 0), FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

// With the queue drained and no input able to arrive, GetMessageW returns -1 instead of waiting.
TEST_F(WindowOrder, GetMessageEndsWhenNoInputCanCome) {
  MSG m;
  PumpMessages();
  EXPECT_EQ(GetMessageW(&m, HWND(), 0, 0), -1);
}

// The first peek leaves the message in place. A filter on b finds nothing, a filter on top matches
// a message for its child a, and after the removal the queue holds no such message.
TEST_F(WindowOrder, PeekWithoutRemovingLeavesTheMessage) {
  PostMessageW(a, WM_USER + 1, 7, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, HWND(), WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&m, b, WM_USER + 1, WM_USER + 1, PM_REMOVE));   // filtered to another window
  ASSERT_TRUE(PeekMessageW(&m, top, WM_USER + 1, WM_USER + 1, PM_REMOVE));  // a child of the filter
  EXPECT_EQ(m.hwnd, a);
  EXPECT_FALSE(PeekMessageW(&m, HWND(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
}

// Timer 5 on a, every 100 ms: nothing after 99 ms, one WM_TIMER at 100 ms, and only one more
// across the next 250 ms. After KillTimer none come.
TEST_F(WindowOrder, TimersComeDueThroughTheQueue) {
  kit.Watch({WM_TIMER});
  SetTimer(a, 5, 100, nullptr);
  user.Idle(99);
  EXPECT_TRUE(kit.Log.empty());
  user.Idle(1);
  EXPECT_EQ(kit.Log, Strings{"a:WM_TIMER"});
  user.Idle(250);  // a late timer fires once, not once per period missed
  EXPECT_EQ(kit.Log.size(), 2u);
  KillTimer(a, 5);
  user.Idle(1000);
  EXPECT_EQ(kit.Log.size(), 2u);
}

// Message 1 posts message 2 and runs an inner loop, which handles 2. The quit posted there ends
// only the inner loop. The quit that message 1 posts afterwards ends the outer one.
TEST_F(WindowOrder, ModalLoopsNestAndEachQuitEndsOne) {
  Strings steps;
  auto loop = [&](const char* name) {
    MSG m;
    while (GetMessageW(&m, HWND(), 0, 0) > 0) DispatchMessageW(&m);
    steps.push_back(std::string(name) + " ended");
  };
  kit.Handle(a, [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    if (m != WM_USER) return false;
    steps.push_back("message " + std::to_string(wp));
    if (wp == 1) {
      PostMessageW(w, WM_USER, 2, 0);
      loop("inner");
      PostQuitMessage(0);  // and now the outer one
    } else {
      PostQuitMessage(0);
    }
    return true;
  });
  PostMessageW(a, WM_USER, 1, 0);
  loop("outer");
  EXPECT_EQ(steps, (Strings{"message 1", "message 2", "inner ended", "outer ended"}));
}

}  // namespace
}  // namespace tabrix::test
