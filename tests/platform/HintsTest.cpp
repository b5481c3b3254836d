// Hints headless: the hint window's size and drawing, and the application
// showing a control's hint after the pause, moving it, hiding it.
//
// The scene: a borderless form at screen (100, 100), 300 x 120, with "left"
// at (10, 10) 60 x 40 (hint "Left|Left's long hint") and "right" at
// (150, 10) 60 x 40 (hint "Right"), both with ShowHint; the form has none.

#include <gtest/gtest.h>

#include "platform/vcl/controls/Forms.h"
#include "platform/win/window/HeadlessBackend.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

// A control whose CM_HINTSHOW handler the test sets.
class THinted : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // When set, it answers CM_HINTSHOW; its result becomes the message result, and a nonzero one
  // refuses the hint.
  std::function<LRESULT(THintInfo&)> OnHintShow;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == CM_HINTSHOW && OnHintShow) {
      // For CM_HINTSHOW, LParam points to the application's THintInfo, so changes made here reach
      // the hint about to be shown.
      m.Result = OnHintShow(*reinterpret_cast<THintInfo*>(m.LParam));
      return;
    }
    TCustomControl::WndProc(m);
  }
};

class Hints : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, 300, 120);
    left = Add(10, u"Left|Left's long hint");
    right = Add(150, u"Right");
    form->Show();
    // Lets the form and its controls finish showing before any test moves the cursor.
    PumpMessages();
  }
  void TearDown() override {
    // Hides any hint still up so that it and its timers do not carry into the next test.
    Application().CancelHint();
    form.reset();
    PumpMessages();
  }
  THinted* Add(int x, const UnicodeString& hint) {
    auto* c = new THinted(form.get());
    c->SetBounds(x, 10, 60, 40);
    c->Hint = hint;
    c->ShowHint = true;
    c->SetParent(form.get());
    return c;
  }
  bool HintShowing() { return Application().HintWindow()->Showing(); }
  UnicodeString HintText() { return Application().HintWindow()->Caption(); }
  RECT HintRect() {
    RECT r{};
    GetWindowRect(Application().HintWindow()->Handle(), &r);
    return r;
  }

  std::unique_ptr<TForm> form;
  THinted* left = nullptr;
  THinted* right = nullptr;
  THeadlessUser user;
};

TEST_F(Hints, ShortHintShowsBelowTheCursorAfterThePause) {
  // Screen (125, 130) is form (25, 30), inside "left" at control point (15, 20).
  user.MoveTo(125, 130);
  user.Idle(499);
  EXPECT_FALSE(HintShowing());
  // The hint appears exactly when the pause reaches 500 ms.
  user.Idle(1);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(HintText(), u"Left");
  const RECT r = HintRect();
  EXPECT_EQ(r.left, 125);
  // 20 pixels below the cursor's y of 130.
  EXPECT_EQ(r.top, 150);  // below the arrow cursor
  const TGdiBitmap* s = WindowSurface(Application().HintWindow()->Handle());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetPixelColor(0, 0), GetSysColor(COLOR_WINDOWFRAME));  // the border
  EXPECT_EQ(s->GetPixelColor(1, s->Height() - 2), GetSysColor(COLOR_INFOBK));
  // The text inside the border, in the info text colour (black, smoothed
  // at its edges).
  int ink = 0;
  for (int y = 1; y < s->Height() - 1; ++y)
    for (int x = 1; x < s->Width() - 1; ++x) {
      const COLORREF c = s->GetPixelColor(x, y);
      // Counts dark pixels, whose red, green and blue add up to less than 200.
      ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
    }
  EXPECT_GT(ink, 10);
  EXPECT_NE(GetActiveWindow(), Application().HintWindow()->Handle());  // it never takes the activation
  test::WriteScreenshot("hint-window", s->Width(), s->Height(), [&](int x, int y) {
    const COLORREF c = s->GetPixelColor(x, y);
    // Packs the COLORREF's channels into 0xRRGGBB for the screenshot writer.
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  });
}

TEST_F(Hints, ClickOrKeyHidesIt) {
  struct TCase {
    const char* name;
    std::function<void(THeadlessUser&)> act;
  };
  const TCase cases[] = {
      {"click", [](THeadlessUser& u) { u.Click(125, 130); }},
      {"key", [](THeadlessUser& u) { u.Key(VK_SHIFT); }},
      {"move to a control without a hint", [](THeadlessUser& u) { u.MoveTo(100 + 100, 100 + 100); }},
  };
  for (const TCase& c : cases) {
    // Two moves bring the cursor back over "left" after the previous case moved it away, so the
    // pause starts fresh.
    user.MoveTo(124, 130);
    user.MoveTo(125, 130);
    user.Idle(500);
    ASSERT_TRUE(HintShowing()) << c.name;
    c.act(user);
    EXPECT_FALSE(HintShowing()) << c.name;
    user.Idle(1000);
    EXPECT_FALSE(HintShowing()) << c.name;
    // Screen (300, 300) lies below the 120-pixel-high form, away from every control.
    user.MoveTo(300, 300);
  }
}

TEST_F(Hints, AnotherControlsHintFollowsAfterTheShortPause) {
  user.MoveTo(125, 130);
  user.Idle(500);
  // Screen (265, 130) is form (165, 30), inside "right".
  user.MoveTo(265, 130);
  // While a hint shows, another control's hint waits only 50 ms.
  user.Idle(49);
  EXPECT_EQ(HintText(), u"Left");
  user.Idle(1);
  EXPECT_EQ(HintText(), u"Right");
  EXPECT_EQ(HintRect().left, 265);
}

TEST_F(Hints, HidesAfterTheHidePauseAndStaysHiddenOnTheSameControl) {
  user.MoveTo(125, 130);
  user.Idle(500);
  // The hint stays up for 2500 ms in total before it hides.
  user.Idle(2499);
  EXPECT_TRUE(HintShowing());
  user.Idle(1);
  EXPECT_FALSE(HintShowing());
  // A small move within the same control does not bring the hint back.
  user.MoveTo(126, 131);
  user.Idle(1000);
  EXPECT_FALSE(HintShowing());
}

TEST_F(Hints, TheControlMayChangeOrRefuseItsHint) {
  left->OnHintShow = [](THintInfo& info) {
    EXPECT_EQ(info.CursorPos, TPoint(15, 20));
    EXPECT_EQ(info.HintStr, u"Left");
    info.HintStr = u"Changed";
    info.HintColor = clYellow;
    info.HintPos.X += 10;
    return LRESULT(0);
  };
  right->OnHintShow = [](THintInfo&) { return LRESULT(1); };
  user.MoveTo(125, 130);
  user.Idle(500);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(HintText(), u"Changed");
  // The shifted hint position: the cursor's x of 125 plus the 10 the handler added.
  EXPECT_EQ(HintRect().left, 135);
  // HintColor fills the inside of the window, so yellow shows at (2, 2).
  EXPECT_EQ(WindowSurface(Application().HintWindow()->Handle())->GetPixelColor(2, 2), RGB(255, 255, 0));
  user.MoveTo(265, 130);
  user.Idle(500);
  // The handler for "right" returns 1, refusing its hint, so none shows.
  EXPECT_FALSE(HintShowing());
}

TEST_F(Hints, NoHintsWhenTheApplicationShowsNone) {
  Application().ShowHint = false;
  user.MoveTo(125, 130);
  user.Idle(1000);
  // Restored before checking, so an unexpected result does not leave hints off for later tests.
  Application().ShowHint = true;
  EXPECT_FALSE(HintShowing());
}

TEST_F(Hints, LongHintBecomesTheApplicationsAsItIdles) {
  int told = 0;
  Application().OnHint = [&](TObject*) { ++told; };
  user.MoveTo(125, 130);
  // With nothing queued, the application idles and takes the long hint of the control under the
  // cursor.
  Application().HandleMessage();  // nothing queued: the application idles
  EXPECT_EQ(Application().Hint(), u"Left's long hint");
  EXPECT_EQ(told, 1);
  Application().HandleMessage();
  EXPECT_EQ(told, 1);  // no change, no event
  Application().OnHint = nullptr;
}

struct THintSplit {
  const char16_t* hint;
  const char16_t* shortHint;
  const char16_t* longHint;
};

TEST(HintText, ShortAndLongSplitAtTheFirstBar) {
  const THintSplit cases[] = {
      {u"Save", u"Save", u"Save"},        {u"Save|Saves the document", u"Save", u"Saves the document"},
      {u"|Only long", u"", u"Only long"}, {u"Short|", u"Short", u""},
      {u"a|b|c", u"a", u"b|c"},           {u"", u"", u""},
  };
  for (const THintSplit& c : cases) {
    EXPECT_EQ(GetShortHint(c.hint), c.shortHint);
    EXPECT_EQ(GetLongHint(c.hint), c.longHint);
  }
}

TEST(HintWindow, CalcHintRectWrapsWithinTheWidth) {
  THintWindow hint(nullptr);
  const UnicodeString text = u"A hint long enough to need more than one line here";
  const TRect one = hint.CalcHintRect(1000, text);
  const TRect narrow = hint.CalcHintRect(100, text);
  EXPECT_LE(narrow.Width(), 100 + 6);
  // Narrow wrapping must give at least three lines, taking the one-line height less 4 as one line.
  EXPECT_GE(narrow.Height(), 3 * (one.Height() - 4));
  EXPECT_GT(one.Width(), narrow.Width());
  EXPECT_EQ(one.Left, 0);
  EXPECT_EQ(one.Top, 0);
}

TEST(HintWindow, ActivateHintStaysOnTheScreenAndReleaseHandleRemovesIt) {
  THintWindow hint(nullptr);
  hint.ActivateHint(Bounds(1900, 1430, 80, 20), u"Edge");
  RECT r;
  GetWindowRect(hint.Handle(), &r);
  // The requested rectangle would end at (1980, 1450); it is moved back so it ends at the screen's
  // corner, (1920, 1440) here, keeping its 80 x 20 size.
  EXPECT_EQ(r, (RECT{1840, 1420, 1920, 1440}));
  EXPECT_TRUE(hint.Showing());
  const HWND h = hint.Handle();
  // Destroys the window, so the handle no longer names one.
  hint.ReleaseHandle();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(hint.HandleAllocated());
}

}  // namespace
}  // namespace tabrix
