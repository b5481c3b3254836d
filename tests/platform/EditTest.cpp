// The class library's edit boxes on a form, headless: TEdit over the system
// edit control and TMaskEdit with its mask rules, driven as a person would.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/MaskEdit.h"
#include "platform/win/window/HeadlessBackend.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

void Shoot(TCustomForm& form, const std::string& name) {
  test::WriteSurfaceScreenshot(name, *WindowSurface(form.Handle()));
}

class Edits : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, 300, 120);
    first = new TEdit(form.get());
    first->SetBounds(10, 10, 200, 21);
    first->SetParent(form.get());
    second = new TEdit(form.get());
    second->SetBounds(10, 50, 200, 21);
    second->SetParent(form.get());
    first->OnChange = [this](TObject*) { ++changes[0]; };
    second->OnChange = [this](TObject*) { ++changes[1]; };
    form->Show();
    PumpMessages();
  }
  void TearDown() override {
    form.reset();
    Application().OnException = nullptr;
    PumpMessages();
  }
  // The screen point over the character at `pos` of an edit.
  static POINT At(TCustomEdit* edit, int pos) {
    const LRESULT p = SendMessageW(edit->Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
    POINT q{p == -1 ? 2 : GET_X_LPARAM(p) + 2, p == -1 ? 6 : GET_Y_LPARAM(p) + 6};  // -1: past the text
    ClientToScreen(edit->Handle(), &q);
    return q;
  }
  void ClickAt(TCustomEdit* edit, int pos) {
    user.Idle(1000);  // never a double click by accident
    const POINT p = At(edit, pos);
    user.Click(p.x, p.y);
  }
  void Ctrl(int key, char16_t ch) {
    user.KeyDown(VK_CONTROL);
    user.Key(key, std::u16string(1, ch));
    user.KeyUp(VK_CONTROL);
  }

  std::unique_ptr<TForm> form;
  TEdit* first = nullptr;
  TEdit* second = nullptr;
  int changes[2] = {0, 0};
  THeadlessUser user;
};

TEST_F(Edits, CutAndPasteBetweenTwoEdits) {
  first->SetText(u"Москва Berlin");
  EXPECT_EQ(changes[0], 1);
  user.Idle(1000);
  const POINT p = At(first, 2);
  user.DoubleClick(p.x, p.y);
  EXPECT_EQ(first->SelText(), u"Москва ");  // the word with its space
  Ctrl('X', u'\x18');
  EXPECT_EQ(first->Text(), u"Berlin");
  ClickAt(second, 0);
  EXPECT_TRUE(second->Focused());
  Ctrl('V', u'\x16');
  EXPECT_EQ(second->Text(), u"Москва ");
  EXPECT_EQ(changes[0], 2);
  EXPECT_EQ(changes[1], 1);
  // And back by the methods.
  second->SelectAll();
  second->CopyToClipboard();
  first->SetSelStart(0);
  first->PasteFromClipboard();
  EXPECT_EQ(first->Text(), u"Москва Berlin");
  UpdateAllWindows();
  Shoot(*form, "tedit-cut-paste");
}

// The form leaves the cursor to the default: over an edit the edit's class
// cursor (the I-beam) shows, over the form its arrow; a form with a cursor
// of its own shows that one over its edits too.
TEST_F(Edits, TheMouseShowsTheIBeamOverAnEdit) {
  struct Case {
    const char* where;
    int x, y;  // in the form's client area
    TCursor formCursor;
    unsigned shape;
  };
  const Case cases[] = {
      {"edit", 50, 20, crDefault, IDC_IBEAM},
      {"second edit", 50, 60, crDefault, IDC_IBEAM},
      {"form", 250, 100, crDefault, IDC_ARROW},
      {"edit again", 50, 20, crDefault, IDC_IBEAM},
      {"edit, form's own cursor", 50, 20, crHandPoint, IDC_HAND},
  };
  for (const Case& c : cases) {
    form->SetCursor(c.formCursor);
    const TPoint p = form->ClientToScreen(TPoint(c.x, c.y));
    user.MoveTo(p.X, p.Y);
    EXPECT_EQ(HeadlessBackend()->CursorShape(), c.shape) << c.where;
  }
}

TEST_F(Edits, TextAndSelectionFollowTheWindow) {
  first->SetFocus();
  PumpMessages();
  user.Type(u"Привет");
  EXPECT_EQ(first->Text(), u"Привет");
  EXPECT_EQ(changes[0], 6);
  EXPECT_TRUE(first->Modified());
  first->SetSelStart(1);
  first->SetSelLength(3);
  EXPECT_EQ(first->SelStart(), 1);
  EXPECT_EQ(first->SelLength(), 3);
  EXPECT_EQ(first->SelText(), u"рив");
  first->SetSelText(u"ол");
  EXPECT_EQ(first->Text(), u"Полет");
  first->Undo();
  EXPECT_EQ(first->Text(), u"Привет");
  // MaxLength limits typing, not the text set.
  first->SetMaxLength(8);
  first->SetSelStart(6);
  user.Type(u"!!!!");
  EXPECT_EQ(first->Text(), u"Привет!!");
  // Entering by focus selects everything (AutoSelect).
  second->SetText(u"второе");
  second->SetFocus();
  PumpMessages();
  EXPECT_EQ(second->SelLength(), 6);
  // Style changes make the window again and keep the text.
  second->SetAlignment(TAlignment::taRightJustify);
  EXPECT_EQ(second->Text(), u"второе");
  EXPECT_EQ(GetWindowTextString(second->Handle()), u"второе");
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(second->Handle(), GWL_STYLE)) & ES_RIGHT);
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(second->Handle(), GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
  second->SetBorderStyle(TFormBorderStyle::bsNone);
  EXPECT_FALSE(static_cast<DWORD>(GetWindowLongW(second->Handle(), GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(second->Text(), u"второе");
  second->SetReadOnly(true);
  second->SetSelStart(6);
  user.Type(u"x");
  EXPECT_EQ(second->Text(), u"второе");
}

TEST_F(Edits, PasswordEditKeepsItsTextOffTheClipboard) {
  first->SetPasswordChar(u'*');
  first->SetText(u"пароль");
  SetClipboardText(u"чужое");
  first->SelectAll();
  first->CopyToClipboard();
  first->CutToClipboard();
  first->SetFocus();
  Ctrl('C', u'\x03');
  Ctrl('X', u'\x18');
  EXPECT_EQ(GetClipboardText(), u"чужое");
  EXPECT_EQ(first->Text(), u"пароль");
}

TEST_F(Edits, ControlColoursPaintTheEdit) {
  first->SetColor(clYellow);
  first->Font()->SetColor(clRed);
  first->SetText(u"ЖЖЖ");
  UpdateAllWindows();
  const TGdiBitmap* s = WindowSurface(form->Handle());
  int yellow = 0, red = 0;
  for (int y = 12; y < 29; ++y)
    for (int x = 12; x < 208; ++x) {
      const COLORREF c = s->GetPixelColor(x, y);
      yellow += c == RGB(255, 255, 0);
      red += GetRValue(c) == 255 && GetGValue(c) < 128 && GetBValue(c) == 0;  // red ink, smoothed on yellow
    }
  EXPECT_GT(yellow, 150 * 15);
  EXPECT_GT(red, 10);
  Shoot(*form, "tedit-colours");
}

TEST_F(Edits, SelLengthOfMaxIntSelectsToTheEnd) {
  first->SetText(u"Привет");
  const int starts[] = {0, 1, 6};
  for (int start : starts) {
    SCOPED_TRACE(start);
    first->SetSelStart(start);
    first->SetSelLength(INT_MAX);
    EXPECT_EQ(first->SelStart(), start);
    EXPECT_EQ(first->SelLength(), 6 - start);
  }
}

TEST_F(Edits, RecreatingTheWindowKeepsModified) {
  struct TCase {
    const char* name;
    std::function<void()> change;
  };
  const TCase cases[] = {
      {"BorderStyle", [&] { first->SetBorderStyle(TFormBorderStyle::bsNone); }},
      {"Alignment", [&] { first->SetAlignment(TAlignment::taCenter); }},
      {"HideSelection", [&] { first->SetHideSelection(false); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    first->SetText(u"");
    first->SetFocus();
    PumpMessages();
    user.Type(u"да");
    ASSERT_TRUE(first->Modified());
    const HWND before = first->Handle();
    c.change();
    EXPECT_NE(first->Handle(), before);
    EXPECT_EQ(first->Text(), u"да");
    EXPECT_TRUE(first->Modified());
    // An unmodified edit stays so.
    first->SetModified(false);
    first->SetBorderStyle(first->BorderStyle() == TFormBorderStyle::bsNone ? TFormBorderStyle::bsSingle
                                                                           : TFormBorderStyle::bsNone);
    EXPECT_FALSE(first->Modified());
  }
}

TEST_F(Edits, DisabledEditDrawsGreyTextWhateverTheFontColour) {
  first->SetColor(clYellow);
  first->Font()->SetColor(clRed);
  first->SetText(u"ЖЖЖ");
  struct TCase {
    bool enabled;
    bool redInk;
  };
  const TCase cases[] = {{true, true}, {false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
    first->SetEnabled(c.enabled);
    UpdateAllWindows();
    const TGdiBitmap* s = WindowSurface(form->Handle());
    int red = 0, ink = 0;
    for (int y = 12; y < 29; ++y)
      for (int x = 12; x < 208; ++x) {
        const COLORREF px = s->GetPixelColor(x, y);
        red += GetRValue(px) == 255 && GetGValue(px) < 128 && GetBValue(px) == 0;
        ink += px != RGB(255, 255, 0);
      }
    EXPECT_EQ(red > 10, c.redInk);
    EXPECT_GT(ink, 10);  // the text is drawn either way
  }
}

class MaskEdits : public Edits {
 protected:
  void SetUp() override {
    Edits::SetUp();
    mask = new TMaskEdit(form.get());
    mask->SetBounds(10, 85, 120, 21);
    mask->SetParent(form.get());
    mask->SetEditMask(u"!99/99/0000;1;_");
    Application().OnException = [this](TObject*, const Exception& e) { errors.push_back(e.ClassName()); };
    PumpMessages();
  }
  TMaskEdit* mask = nullptr;
  std::vector<std::string> errors;
};

TEST_F(MaskEdits, DateMaskTakesDigitsOnlyAndSkipsLiterals) {
  EXPECT_EQ(mask->EditText(), u"__.__.____");
  mask->SetFocus();
  PumpMessages();
  const std::size_t beeps = HeadlessBackend()->Beeps().size();
  user.Type(u"1a2");
  EXPECT_EQ(HeadlessBackend()->Beeps().size(), beeps + 1);
  EXPECT_EQ(mask->EditText(), u"12.__.____");
  // The caret stepped over the literal: it stands on the next place.
  EXPECT_EQ(mask->SelStart(), 3);
  EXPECT_EQ(mask->SelLength(), 1);
  user.Type(u"0.3");  // typing the literal itself is allowed and skipped
  EXPECT_EQ(mask->EditText(), u"12.03.____");
  user.Type(u"2024");
  EXPECT_EQ(mask->EditText(), u"12.03.2024");
  EXPECT_EQ(mask->Text(), u"12.03.2024");
  // Backspace blanks the place before the caret, stepping over literals.
  user.Key(VK_LEFT);
  user.Key(VK_LEFT);
  user.Key(VK_LEFT);
  user.Key(VK_LEFT);
  user.Type(u"\b");
  EXPECT_EQ(mask->EditText(), u"12.0_.2024");
  EXPECT_EQ(mask->SelStart(), 4);
  // Without literals in the value.
  mask->SetEditMask(u"!99/99/0000;0;_");
  EXPECT_EQ(mask->Text(), u"120 2024");
  mask->SetText(u"31122025");
  EXPECT_EQ(mask->EditText(), u"31.12.2025");
  UpdateAllWindows();
  Shoot(*form, "tmaskedit-date");
}

TEST_F(MaskEdits, IncompleteTextRefusesToLeaveAndEscapeRestores) {
  mask->SetText(u"01.01.2000");
  mask->SetFocus();
  PumpMessages();
  user.Key(VK_HOME);
  user.Type(u"1203");
  EXPECT_EQ(mask->EditText(), u"12.03.2000");
  // Clearing the year leaves required places blank: leaving is refused.
  user.Key(VK_END);
  for (int i = 0; i < 4; ++i) user.Type(u"\b");
  EXPECT_EQ(mask->EditText(), u"12.03.____");
  ClickAt(second, 0);
  EXPECT_EQ(errors, std::vector<std::string>{"EDBEditError"});
  EXPECT_TRUE(mask->Focused());
  EXPECT_EQ(mask->SelStart(), 6);  // on the first blank required place
  EXPECT_EQ(mask->SelLength(), 1);
  // Escape brings back the text the edit was entered with.
  user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_EQ(mask->EditText(), u"01.01.2000");
  ClickAt(second, 0);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(second->Focused());
  // A complete text leaves freely.
  mask->SetFocus();
  PumpMessages();
  user.Type(u"31122025");
  ClickAt(second, 0);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(mask->Text(), u"31.12.2025");
}

TEST_F(MaskEdits, PasteTypesUntilTheFirstRefusedCharacter) {
  mask->SetFocus();
  PumpMessages();
  SetClipboardText(u"0705x1999");
  Ctrl('V', u'\x16');
  EXPECT_EQ(mask->EditText(), u"07.05.____");
  // Replacing a selection keeps the literals: the selected places blank.
  mask->SetText(u"07.05.1999");
  SendMessageW(mask->Handle(), EM_SETSEL, 1, 5);
  user.Type(u"\b");
  EXPECT_EQ(mask->EditText(), u"0_.__.1999");
}

TEST_F(MaskEdits, TextLongerThanTheMaskIsLaidOutThroughIt) {
  // Text set past the mask's places, then everything deleted.
  mask->SetEditMask(u"00.00;1;_");
  mask->SetEditText(u"12.345678");
  EXPECT_EQ(mask->EditText(), u"12.34");
  mask->SetFocus();
  PumpMessages();
  Ctrl('A', u'\x01');
  user.Key(VK_DELETE);
  EXPECT_EQ(mask->EditText(), u"__.__");
  // WM_SETTEXT, and Reset() to a text entered under a longer mask.
  SetWindowTextW(mask->Handle(), u"98.7654");
  EXPECT_EQ(mask->EditText(), u"98.76");
  mask->SetEditMask(u"!99/99/0000;1;_");
  mask->SetText(u"01.02.2003");
  ClickAt(second, 0);
  mask->SetFocus();
  PumpMessages();
  mask->SetEditMask(u"00.00;1;_");
  mask->Reset();
  EXPECT_EQ(mask->EditText(), u"01.02");
}

TEST_F(MaskEdits, TextSetPastTheMaskKeepsTheLiterals) {
  struct TCase {
    const char* name;
    std::function<void()> set;
    std::u16string shown;
  };
  const TCase cases[] = {
      {"Clear", [&] { mask->Clear(); }, u"__.__.____"},
      {"TControl::SetText, a value", [&] { static_cast<TControl*>(mask)->SetText(u"31122025"); }, u"31.12.2025"},
      {"TControl::SetText, an edit text", [&] { static_cast<TControl*>(mask)->SetText(u"01.__.1999"); }, u"01.__.1999"},
      {"TControl::SetText, empty", [&] { static_cast<TControl*>(mask)->SetText(u""); }, u"__.__.____"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    mask->SetText(u"07.05.1999");
    c.set();
    EXPECT_EQ(mask->EditText(), c.shown);
    EXPECT_EQ(GetWindowTextString(mask->Handle()), c.shown);
  }
  // Typing after Clear fills the first place, and the literals stay.
  mask->Clear();
  mask->SetFocus();
  PumpMessages();
  user.Key(VK_HOME);
  user.Type(u"123");
  EXPECT_EQ(mask->EditText(), u"12.3_.____");
  // Also on a control whose window does not exist yet.
  auto* later = new TMaskEdit(form.get());
  later->SetEditMask(u"00-00;1;_");
  static_cast<TControl*>(later)->SetText(u"");
  later->SetParent(form.get());
  EXPECT_EQ(GetWindowTextString(later->Handle()), u"__-__");
}

TEST_F(MaskEdits, TypedCharacterIsOneChangeAndOneUndo) {
  mask->SetText(u"07.05.1999");
  mask->SetFocus();
  PumpMessages();
  std::vector<UnicodeString> seen;
  mask->OnChange = [&](TObject*) { seen.push_back(mask->EditText()); };
  struct TCase {
    const char* name;
    int selStart, selEnd;
    const char16_t* typed;
    const char16_t* shown;
  };
  const TCase cases[] = {
      {"over a digit", 0, 1, u"3", u"37.05.1999"},
      {"over a literal's place", 2, 3, u"8", u"07.85.1999"},
      {"over a wide selection", 1, 5, u"4", u"04.__.1999"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    mask->SetText(u"07.05.1999");
    SendMessageW(mask->Handle(), EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    seen.clear();
    user.Type(c.typed);
    EXPECT_EQ(mask->EditText(), c.shown);
    EXPECT_EQ(seen, std::vector<UnicodeString>{c.shown});
    Ctrl('Z', u'\x1a');
    EXPECT_EQ(mask->EditText(), u"07.05.1999");
  }
}

}  // namespace
}  // namespace tabrix
