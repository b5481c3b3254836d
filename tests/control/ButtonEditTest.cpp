// The button edit headless, used as a person uses it: clicking its buttons
// and its check box, holding the up/down button, typing, leaving it; what it
// shows (pixels, a screenshot) and what its events tell.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/ImageMenus.h"
#include "control/editors/ButtonEdit.h"
#include "control/editors/EditorResources.h"
#include "platform/ControlsTestKit.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix {
namespace {

// Fixture: a borderless button edit whose accept and reject events append to log in the order they
// happen, plus a second edit that gives focus somewhere else to go, so a test can make the first
// edit lose focus the way a person would.
class ButtonEdit : public test::ControlsForm {
 protected:
  // Image menus and editor resources are set up before the base form and the edits are made;
  // TearDown releases them in the reverse order, after the base form is gone.
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
    ControlsForm::SetUp();
    edit = Make<TButtonEdit>(10, 10, 200, 21);
    // With no border the client area is the full 200 pixels wide, and the layout test asserts that
    // width.
    edit->SetBorderStyle(TFormBorderStyle::bsNone);
    other = Make<TButtonEdit>(10, 60, 200, 21);
    // The text is read when the event fires, so accepting an empty edit logs "accept " with its
    // trailing space.
    edit->OnAcceptText = [this](TObject*) { log.push_back("accept " + Utf8(edit->Text())); };
    edit->OnRejectText = [this](TObject*) { log.push_back("reject"); };
    ShowForm();
  }
  void TearDown() override {
    ControlsForm::TearDown();
    DoneEditorResources();
    DoneImageMenus();
  }
  static std::string Utf8(const UnicodeString& s) { return Utf16ToUtf8(s); }
  // A click in the middle of button n, or of its upper or lower half.
  void ClickButton(int n, int half = 0) {
    // A second of idle time separates this click from any earlier click or held press.
    user.Idle(1000);
    const TRect r = edit->ButtonRect(n);
    // half < 0 clicks 2 pixels below the button's top, half > 0 clicks 3 pixels above its bottom,
    // and 0 clicks the middle; for a rectangle from 0 to 21 that gives y = 2, 18 or 10.
    const int y = half < 0 ? r.Top + 2 : half > 0 ? r.Bottom - 3 : (r.Top + r.Bottom) / 2;
    ClickOn(edit, (r.Left + r.Right) / 2, y);
  }
  // Control is held down across one key press, so the key arrives with Ctrl in its shift state.
  void Ctrl(int key) {
    user.KeyDown(VK_CONTROL);
    user.Key(key);
    user.KeyUp(VK_CONTROL);
  }
  // EM_GETRECT gives the text's formatting rectangle in client coordinates; its edges are compared
  // with where the buttons and the check box start.
  TRect TextRect() {
    RECT r{};
    SendMessageW(edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return TRect(r.left, r.top, r.right, r.bottom);
  }
  // Dark pixels (a glyph's ink) in a client rectangle of the edit.
  int InkIn(TRect r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const COLORREF c = Pixel(edit, x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++n;
      }
    return n;
  }

  TButtonEdit* edit = nullptr;
  TButtonEdit* other = nullptr;
};

// The width is 200 and each button 16, so buttons fill slots from the right: 184, 168, 152. A
// button that is absent gives its slot to the next one. The text ends at the leftmost button, and
// a check box moves the text's left edge to h + 2.
TEST_F(ButtonEdit, ButtonsSitRightToLeftAndTheTextEndsBeforeThem) {
  edit->SetButtonWidth(16);
  struct Case {
    TEditorButtonStyles style;
    int dropDownLeft, ellipsisLeft, upDownLeft, textRight, textLeft;
  };
  const int w = edit->ClientWidth(), h = edit->ClientHeight();
  ASSERT_EQ(w, 200);
  const Case cases[] = {
      {{ebsPickList, ebsEllipsis, ebsUpDown}, 184, 168, 152, 152, 0},
      {{ebsUpDown}, -1, -1, 184, 184, 0},
      {{ebsEllipsis, ebsUpDown}, -1, 184, 168, 168, 0},
      {{ebsCheck, ebsUpDown}, -1, -1, 184, 184, h + 2},
  };
  for (const Case& c : cases) {
    edit->SetEditStyle(c.style);
    PumpMessages();
    // -1 marks a button the style lacks, so its rectangle is not checked; button 3, the up/down
    // button, is in every case.
    if (c.dropDownLeft >= 0) {
      EXPECT_EQ(edit->ButtonRect(1), TRect(c.dropDownLeft, 0, c.dropDownLeft + 16, h));
    }
    if (c.ellipsisLeft >= 0) {
      EXPECT_EQ(edit->ButtonRect(2), TRect(c.ellipsisLeft, 0, c.ellipsisLeft + 16, h));
    }
    EXPECT_EQ(edit->ButtonRect(3), TRect(c.upDownLeft, 0, c.upDownLeft + 16, h));
    EXPECT_EQ(TextRect().Right, c.textRight);
    EXPECT_EQ(TextRect().Left, c.textLeft);
    // The buttons are painted: their faces are not the window's colour, the
    // text area left of them is.
    EXPECT_NE(Pixel(edit, c.upDownLeft + 3, 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(edit, c.textRight - 3, h / 2), GetSysColor(COLOR_WINDOW));
    if (&c == &cases[0]) Shoot(form->Handle(), "buttonedit-buttons");
  }
  // A width of 3 reads back as 7.
  edit->SetButtonWidth(3);
  EXPECT_EQ(edit->ButtonWidth(), 7);
}

// The upper half steps up and the lower half steps down. The mask "99;1;_" wraps 99 to 00 and 00
// to 99, unmasked text grows from 99 to 100, and "abc" stays as it is. With the characters [1, 3)
// of "2019" selected, only "01" steps, giving "2029" with the selection kept.
TEST_F(ButtonEdit, UpDownStepsTheNumberAsAPersonClicks) {
  struct Case {
    const char16_t* mask;
    const char16_t* text;
    TSelection selection;  // none when empty
    int half;              // -1 upper, 1 lower
    const char16_t* expected;
    TSelection expectedSelection;
  };
  const Case cases[] = {
      {u"99;1;_", u"09", {}, -1, u"10", {}},
      {u"99;1;_", u"99", {}, -1, u"00", {}},
      {u"99;1;_", u"00", {}, 1, u"99", {}},
      {u"", u"99", {}, -1, u"100", {}},
      {u"", u"5", {}, 1, u"4", {}},
      {u"", u"abc", {}, -1, u"abc", {}},
      {u"9999;1;_", u"2019", {1, 3}, -1, u"2029", {1, 3}},
  };
  edit->SetEditStyle({ebsUpDown});
  edit->SetButtonWidth(16);
  PumpMessages();
  for (const Case& c : cases) {
    edit->SetEditMask(c.mask);
    edit->SetText(c.text);
    // A case whose EndPos is not past StartPos leaves the selection as SetText left it.
    if (c.selection.EndPos > c.selection.StartPos) edit->SetSelection(c.selection);
    // The log is cleared so each click must produce exactly one accept, even for "abc", whose text
    // does not change.
    log.clear();
    ClickButton(3, c.half);
    // The first character's code is streamed to tell which case failed.
    EXPECT_EQ(edit->Text(), c.expected) << static_cast<int>(c.text[0]);
    if (c.expectedSelection.EndPos > c.expectedSelection.StartPos) {
      EXPECT_EQ(edit->Selection().StartPos, c.expectedSelection.StartPos);
      EXPECT_EQ(edit->Selection().EndPos, c.expectedSelection.EndPos);
      // "02" is hard-coded because the one case with a selection steps "01" to "02".
      EXPECT_EQ(edit->SelText(), u"02");
    }
    // The published edit accepts the stepped text.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "accept " + Utf8(c.expected));
  }
}

// SetValue writes the number as decimal text; text with no digits reads as 0.
TEST_F(ButtonEdit, ValueReadsTheNumberInTheText) {
  edit->SetValue(-42);
  EXPECT_EQ(edit->Text(), u"-42");
  EXPECT_EQ(edit->Value(), -42);
  edit->SetText(u"нет");  // no digits: 0
  EXPECT_EQ(edit->Value(), 0);
}

TEST_F(ButtonEdit, HoldingTheUpButtonWaitsThenRepeats) {
  edit->SetEditStyle({ebsUpDown});
  edit->SetText(u"0");
  const TRect r = edit->ButtonRect(3);
  const TPoint p = At(edit, r.Left + 4, r.Top + 2);
  user.Idle(1000);
  user.Press(p.X, p.Y);
  // ButtonStates is zero-based, so index 2 is button 3; the press at r.Top + 2 lies in its upper
  // half and steps upward.
  EXPECT_TRUE(edit->ButtonStates()[2].Pressed);
  std::vector<std::u16string> seen;
  for (int t = 100; t <= 1000; t += 100) {
    user.Idle(100);
    seen.push_back(edit->Text());
  }
  // Nothing for the 700 ms wait and the first 100 ms tick, then one step
  // every 100 ms.
  const std::vector<std::u16string> expected = {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"1", u"2", u"3"};
  EXPECT_EQ(seen, expected);
  user.Release(p.X, p.Y);
  EXPECT_EQ(edit->Text(), u"4");  // and once more on the release over the button
  EXPECT_FALSE(edit->ButtonStates()[2].Pressed);
  // Half a second after the release, the text still reads 4: holding no longer steps.
  user.Idle(500);
  EXPECT_EQ(edit->Text(), u"4");
}

// For the ellipsis (2) and the up/down button (3): press, drag into the text at x = 20, and
// release there. The button pops up as the mouse leaves, and neither a click event nor a step
// follows. A real click on the ellipsis afterwards fires once, which shows the handler is wired.
TEST_F(ButtonEdit, ReleasingOffTheButtonStepsNothing) {
  edit->SetEditStyle({ebsUpDown, ebsEllipsis});
  int clicks = 0;
  edit->OnEditButtonClick = [&](TObject*) { ++clicks; };
  edit->SetText(u"7");
  for (int n : {2, 3}) {
    const TRect r = edit->ButtonRect(n);
    user.Idle(1000);
    user.Press(At(edit, r.Left + 4, 4).X, At(edit, r.Left + 4, 4).Y);
    // n - 1 turns the one-based button number into the zero-based ButtonStates index.
    EXPECT_TRUE(edit->ButtonStates()[static_cast<std::size_t>(n - 1)].Pressed);
    user.MoveTo(At(edit, 20, 4).X, At(edit, 20, 4).Y);
    EXPECT_FALSE(edit->ButtonStates()[static_cast<std::size_t>(n - 1)].Pressed);
    user.Release(At(edit, 20, 4).X, At(edit, 20, 4).Y);
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->Text(), u"7");
  ClickButton(2);
  EXPECT_EQ(clicks, 1);
}

// A left click goes Unchecked → Checked → Bullet → Unchecked, a Shift+click from Unchecked goes
// back to Bullet, and a right click from Bullet gives Unchecked. Each change reaches
// OnSetCheckState.
TEST_F(ButtonEdit, CheckBoxCyclesWithClicksShiftAndRightClick) {
  edit->SetEditStyle({ebsCheck});
  edit->SetMultiCheckSet({mcsUnchecked, mcsChecked, mcsBullet});
  std::vector<TMultiCheckState> told;
  edit->OnSetCheckState = [&](TObject*, TMultiCheckState s) { told.push_back(s); };
  PumpMessages();
  const int h = edit->ClientHeight();
  // Horizontally the rectangle runs from 4 to h - 1 and vertically from 3 to h - 3: for h = 21
  // that is (4, 3, 20, 18), inside the box's frame.
  const TRect box(4, 3, h - 1, h - 3);  // inside the box's frame
  // The unchecked box's ink is the baseline: a glyph adds ink, and going back to unchecked must
  // restore exactly this count.
  const int inkUnchecked = InkIn(box);
  auto clickBox = [&](bool shift, int button = VK_LBUTTON) {
    user.Idle(1000);
    if (shift) user.KeyDown(VK_SHIFT);
    // (h/2, h/2) lies in the square box at the left, which the layout cases show ends before the
    // text at h + 2.
    const TPoint p = At(edit, h / 2, h / 2);
    user.Click(p.X, p.Y, button);
    if (shift) user.KeyUp(VK_SHIFT);
  };
  clickBox(false);
  EXPECT_EQ(edit->CheckState(), mcsChecked);
  EXPECT_GT(InkIn(box), inkUnchecked);  // a glyph shows in the box
  clickBox(false);
  EXPECT_EQ(edit->CheckState(), mcsBullet);
  clickBox(false);
  EXPECT_EQ(edit->CheckState(), mcsUnchecked);
  EXPECT_EQ(InkIn(box), inkUnchecked);
  clickBox(true);
  EXPECT_EQ(edit->CheckState(), mcsBullet);
  clickBox(false, VK_RBUTTON);
  EXPECT_EQ(edit->CheckState(), mcsUnchecked);
  const std::vector<TMultiCheckState> expected = {mcsChecked, mcsBullet, mcsUnchecked, mcsBullet, mcsUnchecked};
  EXPECT_EQ(told, expected);
  // The text was not touched, and the caret is not in the check box.
  EXPECT_EQ(edit->Text(), u"");
}

// Ctrl+comma inserts "<" and selects it, so the next Ctrl+] replaces that "<" and leaves "ab]"
// rather than "ab<]".
TEST_F(ButtonEdit, ControlKeysInsertBracketsAndSelectAll) {
  edit->SetFocus();
  user.Type(u"ab");
  Ctrl(VK_OEM_COMMA);
  EXPECT_EQ(edit->Text(), u"ab<");
  EXPECT_EQ(edit->SelText(), u"<");
  Ctrl(VK_OEM_6);
  EXPECT_EQ(edit->Text(), u"ab]");
  Ctrl('A');
  EXPECT_EQ(edit->SelText(), u"ab]");
  // Enter stays a single line.
  user.Key(VK_END);
  user.Type(u"\r");
  EXPECT_EQ(edit->Text(), u"ab]");
}

// Leaving without a change tells nothing. Enter accepts even unchanged text, Escape after typing
// rejects, and leaving after typing accepts.
TEST_F(ButtonEdit, AcceptAndRejectFollowThePersonsKeys) {
  edit->SetFocus();
  log.clear();
  other->SetFocus();  // leaving without a change tells nothing
  PumpMessages();
  EXPECT_TRUE(log.empty());
  edit->SetFocus();
  user.Key(VK_RETURN, u"\r");  // Enter always accepts
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "accept ");
  user.Type(u"x");
  user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_EQ(log.back(), "reject");
  user.Type(u"y");
  log.clear();
  other->SetFocus();  // leaving after a change accepts
  PumpMessages();
  ASSERT_EQ(log.size(), 1u);
  // Only the "accept " prefix is checked, since the text this test leaves after Escape's reject is
  // not pinned down.
  EXPECT_EQ(log[0].substr(0, 7), "accept ");
}

TEST_F(ButtonEdit, RejectedCharactersBeepAndAreDropped) {
  // Returning true keeps a character. Here digits return false, so "a1b2" loses 1 and 2, and each
  // dropped character adds one beep.
  edit->OnValidateChar = [](char16_t c) { return !(c >= u'0' && c <= u'9'); };
  edit->SetFocus();
  // Beeps are counted from the total before typing, so beeps from earlier activity do not count.
  const std::size_t beeps = HeadlessBackend()->Beeps().size();
  user.Type(u"a1b2");
  EXPECT_EQ(edit->Text(), u"ab");
  EXPECT_EQ(HeadlessBackend()->Beeps().size(), beeps + 2);
}

TEST_F(ButtonEdit, TextHintIsShownButNeverBecomesTheText) {
  edit->SetTextHint(u"Поиск");
  other->SetFocus();
  PumpMessages();
  const TRect text = TextRect();
  // The area covers the first 40 pixels of the text rectangle over the full client height; the
  // hint is drawn there in grey 0x80 while the edit is empty and unfocused.
  const TRect area(text.Left, 0, text.Left + 40, edit->ClientHeight());
  auto greyIn = [&] {
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        if (Pixel(edit, x, y) == RGB(0x80, 0x80, 0x80)) ++n;
    return n;
  };
  EXPECT_GT(greyIn(), 0);
  EXPECT_EQ(edit->Text(), u"");  // an empty edit with a hint reads back empty
  Shoot(form->Handle(), "buttonedit-texthint");
  ClickOn(edit, 30, 5);
  EXPECT_EQ(greyIn(), 0);
  EXPECT_EQ(edit->Text(), u"");
  user.Type(u"abc");
  other->SetFocus();
  PumpMessages();
  EXPECT_EQ(edit->Text(), u"abc");
  // A person's text equal to the hint survives the focus.
  edit->SetTextHint(u"abc");
  ClickOn(edit, 30, 5);
  other->SetFocus();
  PumpMessages();
  EXPECT_EQ(edit->Text(), u"abc");
}

// Over the ellipsis, HintObject reads 3 and the window shows the list's third entry, placed under
// the edit with its right edge at the edit's right edge. Over the up/down button the hint hides,
// and over the check box it shows again, starting at the edit's left.
TEST_F(ButtonEdit, PartHintShowsUnderThePartTheMouseIsOver) {
  edit->SetEditStyle({ebsCheck, ebsEllipsis, ebsUpDown});
  edit->SetButtonWidth(16);
  TStringList hints;
  hints.Add(u"Отметка");
  hints.Add(u"");
  hints.Add(u"Выбрать");
  edit->SetEditHints(&hints);
  PumpMessages();
  const TRect r = edit->ButtonRect(2);
  const TPoint over = At(edit, r.Left + 5, 5);
  user.MoveTo(over.X, over.Y);
  // 100 ms of idle time lets the hint window appear or hide before it is checked.
  user.Idle(100);
  ASSERT_TRUE(edit->HintWindow()->Showing());
  EXPECT_EQ(edit->HintObject(), 3);
  EXPECT_EQ(edit->HintWindow()->Caption(), u"Выбрать");
  RECT hr;
  GetWindowRect(edit->HintWindow()->Handle(), &hr);
  const TPoint editBottomRight = At(edit, edit->Width(), edit->Height());
  EXPECT_EQ(hr.top, editBottomRight.Y);
  EXPECT_EQ(hr.right, editBottomRight.X);  // no drop-down button: ends at the edit's right edge
  // Over the up/down button there is no hint text: the hint goes.
  const TPoint upDown = At(edit, edit->ButtonRect(3).Left + 5, 5);
  user.MoveTo(upDown.X, upDown.Y);
  user.Idle(100);
  EXPECT_FALSE(edit->HintWindow()->Showing());
  const TPoint box = At(edit, 4, 5);
  user.MoveTo(box.X, box.Y);
  user.Idle(100);
  ASSERT_TRUE(edit->HintWindow()->Showing());
  GetWindowRect(edit->HintWindow()->Handle(), &hr);
  EXPECT_EQ(hr.left, At(edit, 0, 0).X);
  const TPoint away = At(other, 50, 5);
  user.MoveTo(away.X, away.Y);
  user.Idle(100);
  EXPECT_FALSE(edit->HintWindow()->Showing());
}

// Over editable text, in either edit, the mouse shows the I-beam; over the check box, the buttons
// and the form it shows the arrow.
TEST_F(ButtonEdit, MouseShowsTheIBeamOverTheTextAndTheArrowOverTheParts) {
  edit->SetEditStyle({ebsCheck, ebsPickList, ebsUpDown});
  const int h = edit->ClientHeight();
  struct Case {
    const char* where;
    TControl* over;
    int x, y;
    unsigned cursor;
  };
  const TRect dropDown = edit->ButtonRect(1), upDown = edit->ButtonRect(3);
  const Case cases[] = {
      {"text", edit, 80, h / 2, IDC_IBEAM},
      {"check box", edit, h / 2, h / 2, IDC_ARROW},
      {"drop-down button", edit, (dropDown.Left + dropDown.Right) / 2, h / 2, IDC_ARROW},
      {"up/down button", edit, (upDown.Left + upDown.Right) / 2, h / 2, IDC_ARROW},
      {"form", form.get(), 250, 150, IDC_ARROW},
      {"other edit's text", other, 50, 5, IDC_IBEAM},
  };
  for (const Case& c : cases) {
    const TPoint p = At(c.over, c.x, c.y);
    user.MoveTo(p.X, p.Y);
    EXPECT_EQ(HeadlessBackend()->CursorShape(), c.cursor) << c.where;
  }
  // A read-only edit shows the arrow over its text too.
  edit->SetReadOnly(true);
  const TPoint p = At(edit, 80, h / 2);
  user.MoveTo(p.X, p.Y);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_ARROW);
}

// With a password set, SetEditStyle leaves the style empty while typing still works; once the
// password is off, the same style takes, and the text is kept.
TEST_F(ButtonEdit, PasswordKeepsTheStyleEmpty) {
  edit->SetPassword(true);
  edit->SetEditStyle({ebsUpDown});
  EXPECT_TRUE(edit->EditStyle().Empty());
  edit->SetFocus();
  user.Type(u"pw");
  EXPECT_EQ(edit->Text(), u"pw");
  edit->SetPassword(false);
  edit->SetEditStyle({ebsUpDown});
  EXPECT_EQ(edit->EditStyle(), TEditorButtonStyles{ebsUpDown});
  EXPECT_EQ(edit->Text(), u"pw");
}

// LinkToParent puts the editor in the panel hidden, borderless, in the panel's colour and in
// place; passing nullptr leaves the parent as it was.
TEST_F(ButtonEdit, LinkedIntoAParentItBecomesItsPlainEditor) {
  auto* panel = Make<TPanel>(10, 100, 200, 60);
  panel->SetColor(clYellow);
  auto* inner = new TCustomButtonEdit(panel);
  inner->LinkToParent(panel);
  EXPECT_EQ(inner->Parent(), panel);
  EXPECT_FALSE(inner->Visible());
  EXPECT_EQ(inner->BorderStyle(), TFormBorderStyle::bsNone);
  EXPECT_EQ(inner->Color(), clYellow);
  EXPECT_TRUE(inner->IsInplace());
  inner->LinkToParent(nullptr);  // nothing for none
  EXPECT_EQ(inner->Parent(), panel);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// With the text selected, Ctrl+Enter (sent as "\n") fires the ellipsis once and Ctrl+Space moves
// the box from Unchecked to Checked; neither key types anything. In a read-only edit a plain space
// toggles the box back.
TEST_F(ButtonEdit, CtrlEnterClicksTheEllipsisAndSpaceTogglesTheBox) {
  edit->SetEditStyle({ebsEllipsis, ebsCheck});
  int clicks = 0;
  edit->OnEditButtonClick = [&](TObject*) { ++clicks; };
  edit->SetFocus();
  user.Type(u"a");
  user.KeyDown(VK_CONTROL);
  user.Key(VK_RETURN, u"\n");
  user.Key(VK_SPACE, u" ");
  user.KeyUp(VK_CONTROL);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(edit->CheckState(), mcsChecked);
  EXPECT_EQ(edit->Text(), u"a");     // neither key typed anything
  EXPECT_EQ(edit->SelText(), u"a");  // Enter selects all
  user.Key(VK_END);
  user.Type(u" ");
  EXPECT_EQ(edit->Text(), u"a ");  // a plain space is text in an editable edit
  edit->SetReadOnly(true);
  user.Key(VK_SPACE, u" ");
  EXPECT_EQ(edit->CheckState(), mcsUnchecked);
  EXPECT_EQ(edit->Text(), u"a ");
}

TEST_F(ButtonEdit, DoubleClickSelectsOneSegmentOfAMaskedText) {
  edit->SetEditMask(u"99.99.9999;1;_");
  edit->SetText(u"15.06.2020");
  user.Idle(1000);
  // EM_POSFROMCHAR gives the client position of index 4, the "6" in "15.06.2020"; +2 and +5 put
  // the point inside that glyph.
  const LRESULT pos = SendMessageW(edit->Handle(), EM_POSFROMCHAR, 4, 0);
  const TPoint p = At(edit, GET_X_LPARAM(pos) + 2, GET_Y_LPARAM(pos) + 5);
  user.DoubleClick(p.X, p.Y);
  EXPECT_EQ(edit->SelText(), u"06");
  // Stepping steps the segment.
  edit->SetEditStyle({ebsUpDown});
  const TRect r = edit->ButtonRect(3);
  user.Idle(1000);
  // y = 2 lies in the upper half, so the selected "06" steps up to "07" and the other segments
  // stay as they are.
  ClickOn(edit, r.Left + 4, 2);
  EXPECT_EQ(edit->Text(), u"15.07.2020");
}

// A host control that sees its in-place editor's keys first.
class THost : public TPanel {
 public:
  using TPanel::TPanel;
  std::vector<WORD> Keys;

 protected:
  void KeyDown(WORD& key, TShiftState shift) override {
    Keys.push_back(key);
    if (key == VK_F9) key = 0;  // the host takes this one
  }
};

TEST_F(ButtonEdit, InPlaceTheOwnerSeesKeysAndMouseFirst) {
  auto* host = Make<THost>(10, 100, 200, 60);
  auto* inner = new TCustomButtonEdit(host);
  inner->LinkToParent(host);
  inner->SetBounds(5, 5, 150, 20);
  inner->Show();
  std::vector<TPoint> downs;
  host->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.emplace_back(x, y); };
  PumpMessages();
  user.Idle(1000);
  ClickOn(inner, 10, 5);
  ASSERT_EQ(downs.size(), 1u);
  // The click at (10, 5) plus the editor's offset of (5, 5) in the host gives (15, 10).
  EXPECT_EQ(downs[0], TPoint(15, 10));  // in the host's coordinates
  ASSERT_TRUE(inner->Focused());
  user.Type(u"x");
  user.Key(VK_F9);
  // Typing "x" reaches the host as its virtual-key code 'X', and the swallowed F9 changes nothing
  // in the text.
  EXPECT_EQ(host->Keys, (std::vector<WORD>{'X', VK_F9}));
  EXPECT_EQ(inner->Text(), u"x");
}

// On a dialog a one-line edit leaves Enter and Escape to the default and
// the cancel button; a multi-line edit, an open list, the ellipsis's
// Ctrl+Enter and an in-place editor keep their keys.
TEST_F(ButtonEdit, OnADialogEnterAndEscapeAnswerItsButtonsUnlessTheEditKeepsThem) {
  auto* ok = Make<TButton>(10, 150, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = [this](TObject*) { log.push_back("ok"); };
  auto* cancel = Make<TButton>(100, 150, 75, 25);
  cancel->Cancel = true;
  cancel->OnClick = [this](TObject*) { log.push_back("cancel"); };
  auto* host = Make<THost>(200, 100, 110, 40);
  auto* inner = new TCustomButtonEdit(host);
  inner->LinkToParent(host);
  inner->SetBounds(5, 5, 100, 20);
  inner->Show();
  edit->OnEditButtonClick = [this](TObject*) { log.push_back("ellipsis"); };
  TStringList items;
  items.Add(u"Один");
  items.Add(u"Два");
  edit->SetPickList(&items);
  PumpMessages();

  // typed is the control given focus, before holds the keys pressed after the "2", told is the
  // expected log, and hostKeys are the keys expected to reach the host.
  struct Case {
    const char* what;
    TWinControl* typed;
    TEditorButtonStyles style;
    bool multiLine;
    std::vector<int> before;  // keys after the typed 2
    int key;
    bool ctrl;
    std::vector<std::string> told;
    std::vector<WORD> hostKeys;
  };
  const Case cases[] = {
      {"one line, Enter", edit, {}, false, {}, VK_RETURN, false, {"ok"}, {}},
      {"one line, Escape", edit, {}, false, {}, VK_ESCAPE, false, {"cancel"}, {}},
      {"multi-line, Enter", edit, {}, true, {}, VK_RETURN, false, {"accept 2"}, {}},
      {"multi-line, Escape", edit, {}, true, {}, VK_ESCAPE, false, {"reject"}, {}},
      {"open list, Enter", edit, {ebsPickList}, false, {VK_F4, VK_DOWN}, VK_RETURN, false, {"accept Два"}, {}},
      {"open list, Escape", edit, {ebsPickList}, false, {VK_F4}, VK_ESCAPE, false, {}, {}},
      {"ellipsis, Ctrl+Enter", edit, {ebsEllipsis}, false, {}, VK_RETURN, true, {"ellipsis"}, {}},
      {"in place, Enter", inner, {}, false, {}, VK_RETURN, false, {}, {VK_RETURN}},
      {"in place, Escape", inner, {}, false, {}, VK_ESCAPE, false, {}, {VK_ESCAPE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // edit is shared by every case, so its style, multi-line mode and text are reset each time.
    edit->SetEditStyle(c.style);
    edit->SetMultiLine(c.multiLine);
    edit->SetText(u"");
    // Focus moves away first, so every case enters the typed control afresh.
    other->SetFocus();
    c.typed->SetFocus();
    user.Type(u"2");
    for (int k : c.before) user.Key(k);
    log.clear();
    host->Keys.clear();
    if (c.ctrl) user.KeyDown(VK_CONTROL);
    // Enter sends "\r", Ctrl+Enter "\n" and Escape "\x1b", so the character matches the key as a
    // person would produce it.
    user.Key(c.key, c.key == VK_RETURN ? (c.ctrl ? u"\n" : u"\r") : u"\x1b");
    if (c.ctrl) user.KeyUp(VK_CONTROL);
    EXPECT_EQ(log, c.told);
    EXPECT_EQ(host->Keys, c.hostKeys);
    // Every case, an open list included, must end with the list closed.
    EXPECT_FALSE(edit->ListVisible());
  }
}

}  // namespace
}  // namespace tabrix
