// The rich-edit control headless, used as a person uses it: typing Latin
// and Cyrillic text, clicking, double clicking and dragging, the keyboard's
// selection and shortcuts, the clipboard between two editors, undo,
// wrapping and scrolling; what the control shows (pixels and screenshots)
// and what it gives back as RTF.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/CellTextOfRtf.h"
#include "control/richedit/RichEdit.h"
#include "control/richedit/RichEditRtf.h"
#include "foundation/RtfText.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/SystemColors.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/WinUser.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemCodePage(1251);
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, 420, 260);
    edit = new TRichEdit(form.get());
    edit->SetBounds(10, 10, 240, 120);
    edit->Font()->SetName(u"Arial");
    edit->Font()->SetSize(10);
    edit->SetParent(form.get());
    other = new TRichEdit(form.get());
    other->SetBounds(260, 10, 150, 120);
    other->SetParent(form.get());
    form->Show();
    edit->SetFocus();
    PumpMessages();
    edit->OnChange = [this](TObject*) { ++changes; };
    edit->OnSelectionChange = [this](TObject*) { ++selectionChanges; };
  }
  void TearDown() override { form.reset(); }

  // The screen point inside the character at `pos` of `e`.
  TPoint ScreenOf(TRichEdit* e, int pos) {
    const auto packed = static_cast<std::uint32_t>(e->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0));
    return e->ClientToScreen(TPoint(static_cast<SHORT>(LOWORD(packed)) + 2, static_cast<SHORT>(HIWORD(packed)) + 5));
  }
  void Ctrl(int key) {
    user.KeyDown(VK_CONTROL);
    user.Key(key);
    user.KeyUp(VK_CONTROL);
  }
  void Shift(int key, int times = 1) {
    user.KeyDown(VK_SHIFT);
    for (int i = 0; i < times; ++i) user.Key(key);
    user.KeyUp(VK_SHIFT);
  }
  // A pixel of the form's surface at a client point of `e`.
  COLORREF Pixel(TRichEdit* e, int x, int y) {
    UpdateAllWindows();
    const TPoint p = e->ClientToScreen(TPoint(x, y));
    RECT wr;
    GetWindowRect(form->Handle(), &wr);
    return WindowSurface(form->Handle())->GetPixelColor(p.X - wr.left, p.Y - wr.top);
  }
  // How many pixels of a client rectangle of `e` are neither white nor
  // the highlight.
  int Inked(TRichEdit* e, const TRect& r, COLORREF paper = RGB(255, 255, 255)) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Pixel(e, x, y) != paper) ++n;
    return n;
  }
  std::string Shot(const std::string& name) {
    UpdateAllWindows();
    const TGdiBitmap* s = WindowSurface(form->Handle());
    return test::WriteScreenshot(name, s->Width(), s->Height(), [&](int x, int y) {
      const COLORREF c = s->GetPixelColor(x, y);
      return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    });
  }
  AnsiString Saved(TRichEdit* e) {
    TStringStream stream;
    e->Lines()->SaveToStream(&stream);
    return stream.DataString();
  }

  THeadlessUser user;
  std::unique_ptr<TForm> form;
  TRichEdit* edit = nullptr;
  TRichEdit* other = nullptr;
  int changes = 0;
  int selectionChanges = 0;
};

TEST_F(RichEdit, TypingLatinAndCyrillicWithParagraphsAndBackspace) {
  user.Type(u"Hello, мир");
  EXPECT_EQ(edit->Text(), u"Hello, мир");
  EXPECT_EQ(edit->SelStart(), 10);
  EXPECT_EQ(changes, 10);
  user.Type(u"\rВторая строка\b\b\b\b\b\bлиния");
  EXPECT_EQ(edit->Text(), u"Hello, мир\r\nВторая линия");
  ASSERT_EQ(edit->Lines()->Count(), 2);
  EXPECT_EQ((*edit->Lines())[1], u"Вторая линия");
  // Backspace at the start of a paragraph joins it to the one before.
  user.Key(VK_HOME);
  user.Type(u"\b");
  EXPECT_EQ(edit->Text(), u"Hello, мирВторая линия");
  EXPECT_EQ(edit->SelStart(), 10);
  EXPECT_TRUE(edit->Modified());
}

TEST_F(RichEdit, KeyboardMovesAndExtendsTheSelection) {
  user.Type(u"alpha beta\rgamma");
  user.Key(VK_UP);
  EXPECT_GT(edit->SelStart(), 0);  // up into the first line
  EXPECT_LT(edit->SelStart(), 10);
  user.Key(VK_HOME);
  Shift(VK_END);
  EXPECT_EQ(edit->SelText(), u"alpha beta");
  user.Key(VK_LEFT);  // collapses to the start
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 0);
  user.KeyDown(VK_CONTROL);
  user.Key(VK_RIGHT);
  EXPECT_EQ(edit->SelStart(), 6);
  user.KeyDown(VK_SHIFT);
  user.Key(VK_END);
  user.KeyUp(VK_SHIFT);
  user.KeyUp(VK_CONTROL);
  EXPECT_EQ(edit->SelText(), u"beta\r\ngamma");
  user.KeyDown(VK_SHIFT);
  user.Key(VK_UP);
  user.KeyUp(VK_SHIFT);
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_LE(edit->SelLength(), 4);
  selectionChanges = 0;
  Ctrl('A');
  EXPECT_EQ(edit->SelLength(), 16);
  EXPECT_EQ(selectionChanges, 1);
  user.Key(VK_DELETE);
  EXPECT_EQ(edit->Text(), u"");
}

TEST_F(RichEdit, ClickDoubleClickAndDragSelect) {
  user.Type(u"alpha бета gamma");
  const TPoint beta = ScreenOf(edit, 7);
  user.Click(beta.X, beta.Y);
  EXPECT_EQ(edit->SelStart(), 7);
  // A second click soon after is a double click: the word and its space.
  HeadlessBackend()->Advance(1000);
  user.DoubleClick(beta.X, beta.Y);
  EXPECT_EQ(edit->SelText(), u"бета ");
  // Typing replaces the selection.
  user.Type(u"x ");
  EXPECT_EQ(edit->Text(), u"alpha x gamma");
  HeadlessBackend()->Advance(1000);
  const TPoint from = ScreenOf(edit, 1), to = ScreenOf(edit, 10);
  user.Press(from.X - 2, from.Y);
  user.MoveTo(to.X - 2, to.Y);
  user.Release(to.X - 2, to.Y);
  EXPECT_EQ(edit->SelText(), u"lpha x ga");
}

// Bold applied to a word selected by double click, read back from the
// control's RTF by the cell text's RTF reader as runs.
TEST_F(RichEdit, BoldOnASelectionComesBackAsRunsOfTheCellTextReader) {
  user.Type(u"один два три");
  const TPoint two = ScreenOf(edit, 6);
  user.DoubleClick(two.X, two.Y);
  ASSERT_EQ(edit->SelText(), u"два ");
  Ctrl('B');
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(edit->Text(), u"один два три");

  const test::TCellTextOfRtf cell(Saved(edit));
  EXPECT_EQ(cell.Text, u"один два три");
  std::u16string weights;  // n normal, b bold, per character
  for (const auto& [lf, color] : cell.Looks()) {
    weights += lf.lfWeight == FW_BOLD ? u'b' : u'n';
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  }
  EXPECT_EQ(weights, u"nnnnnbbbbnnn");

  // Ctrl+B again on the same selection takes bold away.
  Ctrl('B');
  EXPECT_FALSE(edit->SelAttributes()->Style().Contains(fsBold));
}

TEST_F(RichEdit, TypingAttributesWithoutASelection) {
  user.Type(u"ab");
  Ctrl('I');
  user.Type(u"cd");
  Ctrl('I');
  user.Type(u"e");
  const TRichEditDocument& d = edit->Document();
  EXPECT_FALSE(d.FormatAt(1).Style.Contains(fsItalic));
  EXPECT_TRUE(d.FormatAt(2).Style.Contains(fsItalic));
  EXPECT_TRUE(d.FormatAt(3).Style.Contains(fsItalic));
  EXPECT_FALSE(d.FormatAt(4).Style.Contains(fsItalic));
  // The defaults: the control's font, and what new text starts in.
  EXPECT_EQ(edit->DefAttributes()->Name(), u"Arial");
  EXPECT_EQ(edit->DefAttributes()->Size(), 10);
  edit->DefAttributes()->SetColor(clRed);
  user.Type(u"f");
  EXPECT_EQ(d.FormatAt(5).Color, clRed);
  EXPECT_EQ(d.FormatAt(4).Color, edit->Font()->Color());
}

// A host sees the keys first: the cell editor takes Ctrl+R for strike-out
// and keeps it from the control, which would align the paragraph right.
TEST_F(RichEdit, KeyEventsComeBeforeTheEditorsOwnKeys) {
  edit->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
    if ((shift & ssCtrl) && key == 'R') {
      TTextAttributes* a = edit->SelLength() > 0 ? edit->SelAttributes() : edit->DefAttributes();
      TFontStyles s = a->Style();
      if (s.Contains(fsStrikeOut))
        s.Exclude(fsStrikeOut);
      else
        s.Include(fsStrikeOut);
      a->SetStyle(s);
      key = 0;
    }
  };
  edit->OnKeyPress = [](TObject*, char16_t& key) {
    if (key == u'x') key = 0;
  };
  user.Type(u"axb");
  EXPECT_EQ(edit->Text(), u"ab");
  Ctrl('A');
  Ctrl('R');
  EXPECT_TRUE(edit->Document().FormatAt(0).Style.Contains(fsStrikeOut));
  EXPECT_EQ(edit->Paragraph()->Alignment(), taLeftJustify);
  edit->OnKeyDown = nullptr;
  Ctrl('R');
  EXPECT_EQ(edit->Paragraph()->Alignment(), taRightJustify);
  Ctrl('E');
  EXPECT_EQ(edit->Paragraph()->Alignment(), taCenter);
}

TEST_F(RichEdit, UndoIsOneStepAndUndoingTwiceRedoes) {
  EXPECT_FALSE(edit->CanUndo());
  user.Type(u"abc");
  Ctrl('A');
  user.Type(u"X");
  EXPECT_EQ(edit->Text(), u"X");
  Ctrl('Z');
  EXPECT_EQ(edit->Text(), u"abc");
  EXPECT_EQ(edit->SelText(), u"abc");
  Ctrl('Z');
  EXPECT_EQ(edit->Text(), u"X");
  // Characters typed in a row are one step; a format change is another.
  user.Type(u"yz");
  EXPECT_EQ(edit->Perform(EM_UNDO, 0, 0), 1);
  EXPECT_EQ(edit->Text(), u"X");
  Ctrl('A');
  Ctrl('U');
  EXPECT_TRUE(edit->Document().FormatAt(0).Style.Contains(fsUnderline));
  Ctrl('Z');
  EXPECT_FALSE(edit->Document().FormatAt(0).Style.Contains(fsUnderline));
  edit->Lines()->SetText(u"new");
  EXPECT_EQ(edit->Perform(EM_CANUNDO, 0, 0), 0);
}

TEST_F(RichEdit, ClipboardCarriesPlainTextAndRtfBetweenEditors) {
  user.Type(u"Жирный текст");
  Ctrl(VK_HOME);
  Shift(VK_RIGHT, 6);
  Ctrl('B');
  edit->SelAttributes()->SetColor(clRed);
  Ctrl('C');
  EXPECT_EQ(GetClipboardText(), u"Жирный");
  ASSERT_TRUE(IsClipboardFormatAvailable(TCustomRichEdit::RtfClipboardFormat()));

  other->SetFocus();
  user.Type(u"[]");
  user.Key(VK_LEFT);
  Ctrl('V');
  EXPECT_EQ(other->Text(), u"[Жирный]");
  const TRichEditDocument& d = other->Document();
  EXPECT_TRUE(d.FormatAt(1).Style.Contains(fsBold));
  EXPECT_EQ(d.FormatAt(6).Color, clRed);
  EXPECT_FALSE(d.FormatAt(7).Style.Contains(fsBold));

  // Cut takes the text away; text from another program pastes in the
  // typing attributes.
  Ctrl('A');
  user.KeyDown(VK_SHIFT);
  user.Key(VK_DELETE);
  user.KeyUp(VK_SHIFT);
  EXPECT_EQ(other->Text(), u"");
  EXPECT_EQ(GetClipboardText(), u"[Жирный]");
  HeadlessBackend()->SetDesktopClipboard(u"из буфера\r\nвторая");
  user.KeyDown(VK_SHIFT);
  user.Key(VK_INSERT);
  user.KeyUp(VK_SHIFT);
  EXPECT_EQ(other->Text(), u"из буфера\r\nвторая");
  EXPECT_FALSE(other->Document().FormatAt(0).Style.Contains(fsBold));
  // Read-only refuses to paste and cut.
  other->SetReadOnly(true);
  Ctrl('A');
  Ctrl('X');
  EXPECT_EQ(other->Text(), u"из буфера\r\nвторая");
}

TEST_F(RichEdit, RtfRoundTripWithCyrillicTwoFontsAndAColour) {
  user.Type(u"Счёт № 5");
  Ctrl('A');
  edit->SelAttributes()->SetName(u"Courier New");
  edit->SelAttributes()->SetSize(14);
  user.Key(VK_END);
  user.Type(u"\r");
  edit->SelAttributes()->SetColor(clBlue);
  edit->SelAttributes()->SetName(u"Times New Roman");
  user.Type(u"итого: ");
  edit->Paragraph()->SetAlignment(taRightJustify);
  const AnsiString rtf = Saved(edit);
  for (char c : rtf) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "non-ANSI text goes as \\u escapes";
  EXPECT_NE(rtf.find("\\u1057\\'d1"), std::string::npos) << rtf;

  TStringStream stream(rtf);
  other->Lines()->LoadFromStream(&stream);
  EXPECT_EQ(other->Text(), edit->Text());
  const TRichEditDocument& a = edit->Document();
  const TRichEditDocument& b = other->Document();
  for (std::size_t i = 0; i < a.Length(); ++i) {
    EXPECT_EQ(b.FormatAt(i).Name, a.FormatAt(i).Name) << i;
    EXPECT_EQ(b.FormatAt(i).HalfPoints, a.FormatAt(i).HalfPoints) << i;
    EXPECT_EQ(ColorToRGB(b.FormatAt(i).Color), ColorToRGB(a.FormatAt(i).Color)) << i;
  }
  EXPECT_EQ(b.FormatAt(0).Name, u"Courier New");
  EXPECT_EQ(b.FormatAt(10).Name, u"Times New Roman");
  EXPECT_EQ(b.FormatAt(10).Color, clBlue);
  EXPECT_EQ(b.Alignment(1), taRightJustify);

  // PlainText: the lines as text in the system code page.
  other->SetPlainText(true);
  EXPECT_EQ(Saved(other), UnicodeToAnsi(u"Счёт № 5\r\nитого: \r\n"));
}

// What the cell control's in-place editor sends: the selection messages
// (EM_SETSEL with 2147483647 and -1 leaves the caret at the end with no
// selection), replacing the selection, and read-only.
TEST_F(RichEdit, EditMessages) {
  edit->Lines()->SetText(u"abc\r\nde");
  struct TCase {
    WPARAM Start;
    LPARAM End;
    DWORD SelStart, SelEnd;
  };
  const TCase cases[] = {{0, -1, 0, 6}, {2147483647, -1, 6, 6}, {1, 3, 1, 3}, {5, 2, 2, 5}, {100, 200, 6, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << ", " << c.End);
    edit->Perform(EM_SETSEL, c.Start, c.End);
    DWORD start = 99, end = 99;
    const auto packed = static_cast<std::uint32_t>(
        edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)));
    EXPECT_EQ(start, c.SelStart);
    EXPECT_EQ(end, c.SelEnd);
    EXPECT_EQ(packed, static_cast<std::uint32_t>(MAKELONG(c.SelStart, c.SelEnd)));
  }
  // -1 as the start removes the selection and keeps the caret.
  edit->Perform(EM_SETSEL, 1, 3);
  edit->Perform(EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_EQ(edit->CaretPos(), 3);

  edit->Perform(EM_SETSEL, 1, 2);
  edit->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(u"XY"));
  EXPECT_EQ(edit->Text(), u"aXYc\r\nde");
  EXPECT_EQ(edit->SelStart(), 3);
  EXPECT_EQ(edit->Perform(EM_CANUNDO, 0, 0), 1);

  // The window's text is the editor's, and setting it replaces the text
  // (RTF included).
  EXPECT_EQ(GetWindowTextString(edit->Handle()), u"aXYc\r\nde");
  SetWindowTextW(other->Handle(), u"{\\rtf1 {\\b жир}ный}");
  EXPECT_EQ(GetWindowTextString(other->Handle()), u"жирный");
  EXPECT_TRUE(other->Document().FormatAt(0).Style.Contains(fsBold));
  EXPECT_FALSE(other->Document().FormatAt(3).Style.Contains(fsBold));

  edit->Perform(EM_SETREADONLY, 1, 0);
  user.Type(u"zz\b");
  Ctrl('V');
  edit->Perform(WM_CLEAR, 0, 0);
  EXPECT_EQ(edit->Text(), u"aXYc\r\nde");
  edit->Perform(EM_SETREADONLY, 0, 0);
  user.Type(u"z");
  EXPECT_EQ(edit->Text(), u"aXYzc\r\nde");
}

TEST_F(RichEdit, SelectionChangeIsReportedOncePerChange) {
  user.Type(u"one two");
  selectionChanges = 0;
  const TPoint p = ScreenOf(edit, 2);
  user.Click(p.X, p.Y);
  EXPECT_EQ(selectionChanges, 1);
  HeadlessBackend()->Advance(1000);
  user.Click(p.X, p.Y);  // the same place: nothing changed
  EXPECT_EQ(selectionChanges, 1);
  Shift(VK_RIGHT, 2);
  EXPECT_EQ(selectionChanges, 3);
  EXPECT_EQ(edit->SelText(), u"e ");
}

// Tab goes to the next control as a dialog key unless the editor wants it.
TEST_F(RichEdit, TabMovesTheFocusUnlessWanted) {
  user.Key(VK_TAB, u"\t");
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(edit->Text(), u"");
  edit->SetFocus();
  edit->SetWantTabs(true);
  user.Key(VK_TAB, u"\t");
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->Text(), u"\t");
}

TEST_F(RichEdit, LinesIsAStringListOverTheParagraphs) {
  TRichEditStrings* lines = edit->Lines();
  EXPECT_EQ(lines->Count(), 0);
  lines->Add(u"first");
  lines->Add(u"third");
  lines->Insert(1, u"second");
  EXPECT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Text(), u"first\r\nsecond\r\nthird\r\n");
  lines->Delete(0);
  lines->Put(1, u"3");
  EXPECT_EQ(lines->Text(), u"second\r\n3\r\n");
  lines->Delete(1);
  lines->Delete(0);
  EXPECT_EQ(lines->Count(), 0);
  EXPECT_THROW((*lines)[0], EStringListError);
}

TEST_F(RichEdit, ALongWordWrapsAndTheTextScrollsToTheCaret) {
  edit->SetScrollBars(TScrollStyle::ssVertical);
  const std::u16string word(60, u'ж');
  user.Type(word);
  const auto lines = edit->Perform(EM_GETLINECOUNT, 0, 0);
  EXPECT_GE(lines, 3);
  // The second line starts at the left edge, in the middle of the word.
  const auto second = static_cast<std::uint32_t>(edit->Perform(EM_POSFROMCHAR, 30, 0));
  const int lineOf30 = static_cast<SHORT>(HIWORD(second));
  EXPECT_GT(lineOf30, 1);
  EXPECT_GT(Inked(edit, TRect(2, lineOf30 + 2, 12, lineOf30 + 12)), 0);

  for (int i = 0; i < 12; ++i) user.Type(u"\rстрока");
  EXPECT_GT(edit->ScrollTop(), 0);
  Shot("richedit-wrapped-scrolled");
  int caret = static_cast<SHORT>(HIWORD(static_cast<std::uint32_t>(edit->Perform(EM_POSFROMCHAR, 130, 0))));
  EXPECT_LT(caret, edit->ClientHeight());
  EXPECT_GE(caret, 0);
  Ctrl(VK_HOME);
  EXPECT_EQ(edit->ScrollTop(), 0);
  const TPoint middle = edit->ClientToScreen(TPoint(50, 50));
  user.Wheel(-120, middle.X, middle.Y);
  EXPECT_GT(edit->ScrollTop(), 0);
}

TEST_F(RichEdit, AlignmentStylesPlaceTheText) {
  auto* right = new TRichEdit(form.get());
  right->SetAlignment(taRightJustify);
  right->SetBounds(10, 140, 240, 40);
  right->SetParent(form.get());
  right->Lines()->SetText(u"III");
  EXPECT_NE(GetWindowLongW(right->Handle(), GWL_STYLE) & ES_RIGHT, 0);
  EXPECT_EQ(right->Paragraph()->Alignment(), taRightJustify);
  const int w = right->ClientWidth();
  EXPECT_EQ(Inked(right, TRect(0, 0, w / 2, 20)), 0);
  EXPECT_GT(Inked(right, TRect(w - 20, 0, w, 20)), 0);
  auto* centred = new TRichEdit(form.get());
  centred->SetAlignment(taCenter);
  centred->SetParent(form.get());
  EXPECT_NE(GetWindowLongW(centred->Handle(), GWL_STYLE) & ES_CENTER, 0);
  centred->Lines()->Add(u"x");
  EXPECT_EQ(centred->Paragraph()->Alignment(), taCenter);
  // A centred paragraph: ink in the middle, none at the edges.
  right->Paragraph()->SetAlignment(taCenter);
  EXPECT_EQ(Inked(right, TRect(0, 0, w / 3, 20)), 0);
  EXPECT_EQ(Inked(right, TRect(2 * w / 3, 0, w, 20)), 0);
  EXPECT_GT(Inked(right, TRect(w / 3, 0, 2 * w / 3, 20)), 0);
}

TEST_F(RichEdit, HideSelectionShowsTheSelectionOnlyWithTheFocus) {
  user.Type(u"выделено");
  Ctrl('A');
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  auto highlighted = [&] {
    int n = 0;
    for (int x = 2; x < 40; ++x)
      if (Pixel(edit, x, 4) == highlight) ++n;
    return n;
  };
  EXPECT_GT(highlighted(), 20);
  Shot("richedit-selection");
  other->SetFocus();
  PumpMessages();
  EXPECT_EQ(highlighted(), 0);
  edit->SetHideSelection(false);
  EXPECT_GT(highlighted(), 20);
}

// Two fonts, a colour, bold and a centred paragraph, for a person to look
// at; the test checks the colours are where the formats say.
TEST_F(RichEdit, FormattedTextOnScreen) {
  user.Type(u"Обычный ");
  Ctrl('B');
  user.Type(u"жирный ");
  Ctrl('B');
  edit->SelAttributes()->SetColor(clRed);
  edit->SelAttributes()->SetSize(16);
  user.Type(u"красный");
  edit->SelAttributes()->SetColor(clWindowText);
  edit->SelAttributes()->SetSize(10);
  edit->SelAttributes()->SetName(u"Courier New");
  user.Type(u"\rпо центру");
  edit->Paragraph()->SetAlignment(taCenter);
  EXPECT_EQ(edit->Document().FormatAt(23).Name, u"Courier New");
  Ctrl(VK_HOME);
  const std::string path = Shot("richedit-formatted");
  EXPECT_FALSE(path.empty());
  const auto red = static_cast<std::uint32_t>(edit->Perform(EM_POSFROMCHAR, 15, 0));
  int reds = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (Pixel(edit, static_cast<SHORT>(LOWORD(red)) + x, static_cast<SHORT>(HIWORD(red)) + y) == RGB(255, 0, 0))
        ++reds;
  EXPECT_GT(reds, 20);
}

}  // namespace
}  // namespace tabrix
