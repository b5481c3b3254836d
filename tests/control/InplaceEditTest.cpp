// The control's own in-place editors worked as a person works them: a click
// on the selected cell opens the editor, keys edit, format and close it, and
// what was typed reaches the cell (or does not, after Escape).

#include <memory>

#include "control/CellControlFixture.h"
#include "control/CellPainter.h"
#include "control/CellTextOfRtf.h"
#include "control/ImageMenus.h"
#include "control/InplaceEdit.h"
#include "control/InplaceEditing.h"
#include "control/editors/EditorResources.h"
#include "control/richedit/RichEditRtf.h"
#include "foundation/RichText.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/window/Menus.h"

namespace tabrix::test {
namespace {

class InplaceEditTest : public CellControlTest {
 protected:
  void SetUp() override {
    CellControlTest::SetUp();
    control->SetEditor(nullptr);
    AddOption(rpEditing);
    MakeGrid(3, 3, kSize);
  }
  static constexpr int kSize = 80;
  // A client point inside a cell, `d` pixels right and down of its centre.
  static int X(int col, int d = 0) { return col * kSize + kSize / 2 + d; }
  static int Y(int row, int d = 0) { return row * kSize + kSize / 2 + d; }

  // A rich-text cell holding `text` without runs.
  TCell* RichCell(int row, int col, const UnicodeString& text) {
    TCell* cell = Cell(row, col);
    cell->IncludeOutLines(TCellOutLines{olRichText});
    cell->SetText(text);
    control->SetModified(false);
    return cell;
  }
  // A text cell holding `text`, its options included.
  TCell* TextCell(int row, int col, const UnicodeString& text, TCellOutLines options = {}) {
    TCell* cell = Cell(row, col);
    cell->IncludeOutLines(options);
    cell->SetText(text);
    control->SetModified(false);
    return cell;
  }
  // Selects a cell with a click (unless it is selected), then clicks it
  // again: the editor opens.
  void OpenByClicks(int row, int col) {
    if (control->StoredSelectedCell() != Cell(row, col)) Click(X(col), Y(row));
    Click(X(col, 5), Y(row, 5));
    Settle();
  }
  void Ctrl(int key) {
    WithKey(VK_CONTROL, [&] { user.Key(key); });
  }
  void ShiftKey(int key, int times) {
    WithKey(VK_SHIFT, [&] {
      for (int i = 0; i < times; ++i) user.Key(key);
    });
  }
  TRichInplaceEdit* Rich() { return control->RichEditor(); }

  // The weight of each character of a cell's rich text, as its runs say.
  static std::vector<bool> BoldChars(TCell* cell) {
    std::vector<bool> bold;
    bool current = cell->FontValue().Style().Contains(fsBold);
    for (PRichInfo run = cell->RichInfo(); run; run = run->Next) {
      if (run->Token == rtFont) {
        LOGFONTW lf{};
        GetObjectW(HFONT::FromId(run->Value), sizeof lf, &lf);
        current = lf.lfWeight >= FW_BOLD;
      }
      bold.insert(bold.end(), run->Count, current);
    }
    return bold;
  }
};

TEST_F(InplaceEditTest, ClickOpensTheRichEditorCtrlBBoldsTheSelectionAndF2Commits) {
  TCell* cell = RichCell(0, 1, u"Привет мир");
  OpenByClicks(0, 1);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), cell);
  EXPECT_EQ(cell->State(), csEditing);
  EXPECT_EQ(Rich()->Text(), u"Привет мир");
  // The editor lies inside the cell, 2 pixels in from its edit rectangle,
  // and has the focus.
  const TRect edit = EditRect(cell);
  EXPECT_TRUE(Rich()->EditorPart().PosEqual(TRect(edit.Left + 2, edit.Top + 2, edit.Right - 2, edit.Bottom - 2)));
  EXPECT_TRUE(Rich()->Focused());

  user.Key(VK_END);
  ShiftKey(VK_LEFT, 3);
  EXPECT_EQ(Rich()->SelText(), u"мир");
  Ctrl('B');
  EXPECT_TRUE(Rich()->SelAttributes()->Style().Contains(fsBold));
  // Ctrl+R strikes out here (it does not align right), and again undoes it.
  Ctrl('R');
  EXPECT_TRUE(Rich()->SelAttributes()->Style().Contains(fsStrikeOut));
  EXPECT_EQ(Rich()->Paragraph()->Alignment(), taLeftJustify);
  Ctrl('R');
  EXPECT_FALSE(Rich()->SelAttributes()->Style().Contains(fsStrikeOut));
  EXPECT_TRUE(control->EditorMode());
  EXPECT_FALSE(control->Modified());

  user.Key(VK_F2);
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), nullptr);
  EXPECT_EQ(cell->State(), csFocused);
  EXPECT_TRUE(control->Focused());
  EXPECT_TRUE(control->Modified());
  // The text and its bold word come back from the editor's RTF.
  EXPECT_EQ(cell->SelfFormat(), u"Привет мир");
  EXPECT_EQ(cell->GetDrawText(), u"Привет мир");
  const std::vector<bool> bold = BoldChars(cell);
  ASSERT_EQ(bold.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bold[i], i >= 7) << i;

  // Opened again, the editor shows the same text with the same bold word.
  OpenByClicks(0, 1);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(Rich()->Text(), u"Привет мир");
  user.Key(VK_HOME);
  ShiftKey(VK_RIGHT, 6);
  EXPECT_FALSE(Rich()->SelAttributes()->Style().Contains(fsBold));
  user.Key(VK_END);
  ShiftKey(VK_LEFT, 3);
  EXPECT_TRUE(Rich()->SelAttributes()->Style().Contains(fsBold));
}

TEST_F(InplaceEditTest, EscapeKeepsTheOldTextAndEnterStartsAParagraph) {
  TCell* cell = RichCell(0, 0, u"Старый");
  OpenByClicks(0, 0);
  ASSERT_TRUE(control->EditorMode());
  user.Key(VK_END);
  user.Type(u" текст");
  EXPECT_EQ(Rich()->Text(), u"Старый текст");
  user.Key(VK_ESCAPE);
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(cell->GetText(), u"Старый");
  EXPECT_EQ(cell->RichInfo(), nullptr);
  EXPECT_FALSE(control->Modified());
  EXPECT_TRUE(control->Focused());

  // Enter in rich text is a new paragraph; F2 then commits both lines.
  OpenByClicks(0, 0);
  user.Key(VK_END);
  user.Type(u"\rНовый");
  EXPECT_TRUE(control->EditorMode());
  EXPECT_EQ(Rich()->Text(), u"Старый\r\nНовый");
  user.Key(VK_F2);
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(cell->GetText(), u"Старый\r\nНовый");
}

TEST_F(InplaceEditTest, ARussianLetterTypedOnTheSelectedCellOpensTheEditorWithIt) {
  TCell* cell = RichCell(1, 0, u"Прежний");
  Click(X(0), Y(1));
  user.Type(u"Ж");
  Settle();
  ASSERT_TRUE(control->EditorMode());
  // The letter replaces the text.
  EXPECT_EQ(Rich()->Text(), u"Ж");
  user.Type(u"ук");
  user.Key(VK_F2);
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(cell->GetText(), u"Жук");
}

TEST_F(InplaceEditTest, TabCommitsAndMovesOnArrowsStayInRichText) {
  TCell* first = RichCell(0, 0, u"abc");
  OpenByClicks(0, 0);
  ASSERT_TRUE(control->EditorMode());
  user.Key(VK_HOME);
  const int caret = Rich()->CaretPos();
  user.Key(VK_RIGHT);
  user.Key(VK_LEFT);
  user.Key(VK_RIGHT);
  user.Key(VK_DOWN);
  // Arrows move the caret inside the text; the selection stays.
  EXPECT_TRUE(control->EditorMode());
  EXPECT_EQ(control->StoredSelectedCell(), first);
  EXPECT_NE(Rich()->CaretPos(), caret);
  user.Key(VK_END);
  user.Type(u"d");
  user.Key(VK_TAB);
  EXPECT_EQ(first->GetText(), u"abcd");
  EXPECT_EQ(control->StoredSelectedCell(), Cell(0, 1));
  EXPECT_TRUE(control->Focused());
  // The control has the keys again: Down moves the selection.
  user.Key(VK_DOWN);
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 1));

  // A click on another cell commits as well.
  TCell* second = RichCell(1, 1, u"x");
  OpenByClicks(1, 1);
  ASSERT_TRUE(control->EditorMode());
  user.Key(VK_END);
  user.Type(u"y");
  Click(X(0), Y(1));
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(second->GetText(), u"xy");
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 0));
  EXPECT_TRUE(control->Focused());
}

TEST_F(InplaceEditTest, KeysInTheEditorReachTheControlsKeyEvents) {
  RichCell(0, 0, u"abc");
  std::vector<WORD> down;
  std::vector<char16_t> pressed;
  control->OnKeyDown = [&](TObject* sender, WORD& key, TShiftState) {
    EXPECT_EQ(sender, static_cast<TObject*>(static_cast<TWinControl*>(control)));
    down.push_back(key);
  };
  control->OnKeyPress = [&](TObject*, char16_t& key) { pressed.push_back(key); };
  OpenByClicks(0, 0);
  user.Key(VK_END);
  user.Type(u"x");
  EXPECT_NE(std::find(down.begin(), down.end(), WORD(VK_END)), down.end());
  EXPECT_EQ(pressed, std::vector<char16_t>{u'x'});
  // A handler that takes the character keeps it from the text.
  control->OnKeyPress = [&](TObject*, char16_t& key) {
    if (key == u'y') key = 0;
  };
  user.Type(u"yz");
  EXPECT_EQ(Rich()->Text(), u"abcxz");
}

TEST_F(InplaceEditTest, ASecondClickOnTheRichEditorIsTheControlsDoubleClick) {
  RichCell(1, 1, u"abc");
  int doubleClicks = 0;
  // The second click (on the selected cell) opens the editor, the third
  // lands on the editor at once.
  Click(X(1), Y(1));
  control->OnDblClick = [&](TObject*) { ++doubleClicks; };
  Click(X(1, 5), Y(1, 5));
  ASSERT_TRUE(control->EditorMode());
  Click(X(1, 10), Y(1, 10));
  EXPECT_EQ(doubleClicks, 1);
  // Later clicks are the editor's own.
  user.Idle(2000);
  Click(X(1, 10), Y(1, 10));
  EXPECT_EQ(doubleClicks, 1);
}

TEST_F(InplaceEditTest, CellsWithoutEditingGetNoEditor) {
  TCell* cell = RichCell(0, 0, u"abc");
  cell->IncludeOutLines(TCellOutLines{olNoEditing});
  Click(X(0), Y(0));
  Click(X(0, 5), Y(0, 5));
  user.Key(VK_RETURN);
  user.Type(u"q");
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), nullptr);
  EXPECT_EQ(cell->GetText(), u"abc");
}

// What the cell held when the editor's text reached it as RTF bytes read by
// the cell text's RTF reader: the committed cell must hold the same.
TEST_F(InplaceEditTest, TheRichEditorCommitsWhatItsRtfWouldGiveTheCell) {
  auto format = [](TFontStyles style, TColor color, int halfPoints) {
    TRichCharFormat f;
    f.Name = u"Arial";
    f.Charset = 204;
    f.HalfPoints = halfPoints;
    f.Style = style;
    f.Color = color;
    return f;
  };
  const TRichCharFormat plain = format({}, clBlack, 16), bold = format(TFontStyles{fsBold}, clBlack, 16),
                        red = format({}, clRed, 28);
  struct Case {
    const char* Name;
    std::vector<std::pair<UnicodeString, TRichCharFormat>> Pieces;
  };
  const Case cases[] = {
      {"runs and paragraphs", {{u"Итог ", plain}, {u"мир\r", bold}, {u"\r", red}, {u"^ руб", plain}}},
      {"uniform, its look goes into the cell's font", {{u"Всё красное", red}}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCell* cell = RichCell(0, 0, u"Старый");
    OpenByClicks(0, 0);
    ASSERT_TRUE(control->EditorMode());
    TRichEditDocument document(plain);
    for (const auto& [text, f] : c.Pieces) document.Insert(document.Length(), text, f);
    Rich()->SetRtf(RichDocumentToRtf(document));
    Rich()->SetModified(true);

    TFont start;
    start.Assign(&cell->FontValue());
    TCellTextOfRtf expected(Rich()->Rtf(), start.Handle().Id, cell->FontValue().Color());
    user.Key(VK_F2);
    ASSERT_FALSE(control->EditorMode());

    if (expected.Runs) {
      EXPECT_EQ(cell->SelfFormat(), expected.Text);
    } else {
      EXPECT_EQ(cell->SelfFormat(), UnicodeString());
      EXPECT_EQ(cell->GetText(), expected.Text);
    }
    PRichInfo a = cell->RichInfo(), b = expected.Runs.get();
    for (; a && b; a = a->Next, b = b->Next) {
      EXPECT_EQ(a->Token, b->Token);
      EXPECT_EQ(a->Count, b->Count);
      if (a->Token == rtFont) {
        LOGFONTW la{}, lb{};
        GetObjectW(HFONT::FromId(a->Value), sizeof la, &la);
        GetObjectW(HFONT::FromId(b->Value), sizeof lb, &lb);
        EXPECT_EQ(UnicodeString(la.lfFaceName), UnicodeString(lb.lfFaceName));
        EXPECT_EQ(la.lfHeight, lb.lfHeight);
        EXPECT_EQ(la.lfWeight, lb.lfWeight);
      } else {
        EXPECT_EQ(a->Value, b->Value);
      }
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    if (expected.Header.Flags & rhColorTaken) {
      EXPECT_EQ(cell->FontValue().Color(), expected.Header.Color);
    }
    if (expected.Header.Flags & rhFontTaken) {
      LOGFONTW taken{};
      GetObjectW(HFONT::FromId(expected.Header.Font), sizeof taken, &taken);
      EXPECT_EQ(cell->FontValue().Name(), UnicodeString(taken.lfFaceName));
      EXPECT_EQ(cell->FontValue().Height(), taken.lfHeight);
      EXPECT_EQ(cell->FontValue().Style().Contains(fsBold), taken.lfWeight >= FW_BOLD);
    }
  }
}

// A rich editor whose text cannot be read back, as a damaged RTF would be.
class TUnreadableRichEdit : public TRichInplaceEdit {
 public:
  using TRichInplaceEdit::TRichInplaceEdit;
  void SaveToCell(TCell*) override { throw EConvertError(u"'' is not a valid integer value"); }
};

TEST_F(InplaceEditTest, AnUnreadableTextIsReportedAndSavingGoesOn) {
  control->InplaceEditing()->MakeRichEditor = [](TInplaceEditorHost* host) { return new TUnreadableRichEdit(host); };
  std::vector<std::string> reported;
  Application().OnException = [&](TObject*, const Exception& e) { reported.push_back(e.ClassName()); };
  TCell* cell = RichCell(0, 0, u"Старый");
  int setText = 0;
  control->OnSetCellText = [&](TObject*, TCell*) { ++setText; };
  OpenByClicks(0, 0);
  user.Type(u"Новый");
  ASSERT_TRUE(control->EditorMode());

  TMemoryStream saved;
  EXPECT_NO_THROW(control->SaveToStream(&saved));
  Application().OnException = nullptr;
  EXPECT_GT(saved.Size(), 0);
  EXPECT_EQ(reported, std::vector<std::string>{"EConvertError"});
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), nullptr);
  EXPECT_EQ(cell->GetText(), u"Старый");
  EXPECT_EQ(cell->State(), csFocused);
  EXPECT_EQ(setText, 0);
}

// ---- The text editor

TTextInplaceEdit* TextOf(TCellControl* control) { return control->TextEditor(); }

TEST_F(InplaceEditTest, KeysLeaveASingleLineTextWhereTheCaretStands) {
  struct Case {
    const char* Name;
    std::vector<int> Before;  // keys after the caret went to the end
    int Key;
    bool SingleLine;
    bool Stays;
    int Row, Col;  // the selected cell afterwards
  };
  const Case cases[] = {
      {"Right at the end", {}, VK_RIGHT, true, false, 1, 2},
      {"Right inside", {VK_LEFT}, VK_RIGHT, true, true, 1, 1},
      {"Right over a selection", {VK_HOME, VK_SHIFT}, VK_RIGHT, true, true, 1, 1},
      {"Left at the start", {VK_HOME}, VK_LEFT, true, false, 1, 0},
      {"Left inside", {}, VK_LEFT, true, true, 1, 1},
      {"Up", {}, VK_UP, true, false, 0, 1},
      {"Down", {}, VK_DOWN, true, false, 2, 1},
      {"Enter", {}, VK_RETURN, true, false, 1, 1},
      {"Tab", {}, VK_TAB, true, false, 1, 2},
      {"Right at the end, multi-line", {}, VK_RIGHT, false, true, 1, 1},
      {"Down, multi-line", {}, VK_DOWN, false, true, 1, 1},
      {"Tab, multi-line", {}, VK_TAB, false, false, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCell* cell = TextCell(1, 1, u"abc");
    if (c.SingleLine)
      cell->IncludeOutLines(TCellOutLines{olSingleLine});
    else
      cell->ExcludeOutLines(TCellOutLines{olSingleLine});
    OpenByClicks(1, 1);
    ASSERT_TRUE(control->EditorMode());
    ASSERT_EQ(control->InplaceEditor(), static_cast<TWinControl*>(TextOf(control)));
    user.Key(VK_END);
    user.Type(u"x");
    for (int k : c.Before) {
      if (k == VK_SHIFT)
        WithKey(VK_SHIFT, [&] { user.Key(VK_RIGHT); });
      else
        user.Key(k);
    }
    user.Key(c.Key);
    EXPECT_EQ(control->EditorMode(), c.Stays);
    EXPECT_EQ(control->StoredSelectedCell(), Cell(c.Row, c.Col));
    // Leaving commits what was typed.
    EXPECT_EQ(cell->GetText(), c.Stays ? u"abc" : u"abcx");
    if (c.Stays) user.Key(VK_ESCAPE);
    EXPECT_FALSE(control->EditorMode());
  }
}

TEST_F(InplaceEditTest, EnterCommitsASingleLineTextAndBreaksAMultiLineOne) {
  TCell* single = TextCell(0, 0, u"Старый", TCellOutLines{olSingleLine});
  OpenByClicks(0, 0);
  ASSERT_TRUE(control->EditorMode());
  // The whole text is selected: typing replaces it.
  user.Type(u"Новый");
  user.Key(VK_ESCAPE);
  EXPECT_EQ(single->GetText(), u"Старый");
  OpenByClicks(0, 0);
  user.Type(u"Новый");
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(single->GetText(), u"Новый");

  TCell* multi = TextCell(0, 1, u"один");
  OpenByClicks(0, 1);
  user.Key(VK_END);
  user.Type(u"\rдва");
  EXPECT_TRUE(control->EditorMode());
  user.Key(VK_F2);
  EXPECT_EQ(multi->GetText(), u"один\r\nдва");
}

TEST_F(InplaceEditTest, ARussianLetterTypedOnATextCellOpensTheTextEditorWithIt) {
  TCell* cell = TextCell(2, 2, u"Прежний");
  Click(X(2), Y(2));
  user.Type(u"Щ");
  Settle();
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(TextOf(control)->Text(), u"Щ");
  user.Type(u"ит");
  user.Key(VK_F2);
  EXPECT_EQ(cell->GetText(), u"Щит");
}

TEST_F(InplaceEditTest, TheTextEditorFollowsTheCellsEditMask) {
  TCell* cell = TextCell(0, 0, u"12.34", TCellOutLines{olSingleLine});
  cell->SetEditMask(u"99.99;1;_");
  OpenByClicks(0, 0);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(TextOf(control)->EditMask(), u"99.99;1;_");
  EXPECT_EQ(TextOf(control)->Text(), u"12.34");
  // Typing overwrites the input places and skips the literal.
  user.Key(VK_HOME);
  user.Type(u"567");
  EXPECT_EQ(TextOf(control)->Text(), u"56.74");
  // A letter does not fit a digit place.
  user.Type(u"q");
  EXPECT_EQ(TextOf(control)->Text(), u"56.74");
  user.Key(VK_RETURN, u"\r");
  EXPECT_EQ(cell->GetText(), u"56.74");

  // A digit typed on the selected cell replaces the masked text (never
  // another cell's text left in the editor).
  TCell* other = TextCell(0, 1, u"77.77");
  other->SetEditMask(u"99.99;1;_");
  OpenByClicks(0, 1);
  user.Key(VK_ESCAPE);
  Click(X(0), Y(0));
  user.Type(u"9");
  Settle();
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(TextOf(control)->Text(), u"9 .  ");
  user.Key(VK_ESCAPE);
  EXPECT_EQ(cell->GetText(), u"56.74");
}

TEST_F(InplaceEditTest, APickListDropsDownWithTheEditedCell) {
  TCell* cell = TextCell(0, 1, u"", TCellOutLines{olPickList, olSingleLine});
  TStringList items;
  items.Add(u"Ананас");
  items.Add(u"Банан");
  cell->SetPickList(&items);
  std::vector<std::pair<TObject*, int>> dropped, closed;
  control->OnDropDownList = [&](TObject* sender, TStrings* list) { dropped.push_back({sender, list->Count()}); };
  control->OnCloseUpList = [&](TObject* sender, TStrings* list, int index) {
    closed.push_back({sender, index});
    return false;
  };
  OpenByClicks(0, 1);
  ASSERT_TRUE(control->EditorMode());
  TTextInplaceEdit* text = TextOf(control);
  EXPECT_TRUE(text->EditStyle().Contains(ebsPickList));
  ASSERT_EQ(text->PickList()->Count(), 2);
  EXPECT_EQ(text->PickList()->Get(1), u"Банан");
  // The drop-down button, at the editor's right edge.
  const TRect button = text->ButtonRect(1);
  const TPoint at = text->ClientToScreen(TPoint(button.Left + button.Width() / 2, button.Top + 3));
  user.Click(at.X, at.Y);
  Settle();
  EXPECT_TRUE(text->ListVisible());
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].first, static_cast<TObject*>(cell));
  EXPECT_EQ(dropped[0].second, 2);
  // Down to the second item and Enter: the list closes on it; the editor
  // keeps the keys (the list's Enter does not commit the cell).
  user.Key(VK_DOWN);
  user.Key(VK_DOWN);
  user.Key(VK_RETURN, u"\r");
  Settle();
  EXPECT_FALSE(text->ListVisible());
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].first, static_cast<TObject*>(cell));
  EXPECT_TRUE(control->EditorMode());
  EXPECT_EQ(text->Text(), u"Банан");
  user.Key(VK_RETURN, u"\r");
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(cell->GetText(), u"Банан");
}

// A read-only cell takes no typing in either editor: the letters, a new
// line, a deletion, a paste or a style key change neither what the editor
// shows nor, after F2, the cell.
TEST_F(InplaceEditTest, AReadOnlyCellTakesNoTyping) {
  struct Case {
    const char* what;
    TCellOutLines options;
  };
  const Case cases[] = {
      {"text cell", TCellOutLines{olReadOnly}},
      {"rich cell", TCellOutLines{olReadOnly, olRichText}},
  };
  SetClipboardText(u"вставка");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCell* cell = TextCell(0, 0, u"abc", c.options);
    OpenByClicks(0, 0);
    ASSERT_TRUE(control->EditorMode());
    TWinControl* editor = control->InplaceEditor();
    const auto text = [&] { return editor == Rich() ? Rich()->Text() : TextOf(control)->Text(); };
    user.Key(VK_END);
    // What the editor shows, pixel for pixel.
    const TRect shown = editor->BoundsRect();
    const auto look = [&] {
      Settle();
      std::vector<COLORREF> pixels;
      for (int y = shown.Top; y < shown.Bottom; ++y)
        for (int x = shown.Left; x < shown.Right; ++x) pixels.push_back(Painted(x, y));
      return pixels;
    };
    const std::vector<COLORREF> before = look();
    user.Type(u"xЖ\r\b");
    user.Key(VK_DELETE);
    Ctrl('V');
    Ctrl('A');
    Ctrl('B');
    Ctrl('E');
    EXPECT_EQ(text(), u"abc");
    user.Key(VK_END);
    EXPECT_TRUE(look() == before) << "the editor shows a change";
    user.Key(VK_F2);
    EXPECT_FALSE(control->EditorMode());
    EXPECT_EQ(cell->GetText(), u"abc");
    EXPECT_FALSE(control->Modified());
  }
}

// A character typed on a selected read-only cell (no editor open yet) must
// not empty it, and Tab, F2 or Return must store nothing, in either editor.
TEST_F(InplaceEditTest, TypingOnAReadOnlyCellLeavesItsTextAlone) {
  struct Case {
    const char* what;
    TCellOutLines options;
    int close;
  };
  const Case cases[] = {
      {"text cell, Tab", TCellOutLines{olReadOnly}, VK_TAB},
      {"text cell, F2", TCellOutLines{olReadOnly}, VK_F2},
      {"rich cell, Tab", TCellOutLines{olReadOnly, olRichText}, VK_TAB},
      {"rich cell, F2", TCellOutLines{olReadOnly, olRichText}, VK_F2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCell* cell = TextCell(0, 0, u"Прежний", c.options);
    Click(X(1), Y(1));
    Click(X(0), Y(0));
    Settle();
    user.Type(u"xЖ");
    Settle();
    user.Key(c.close);
    Settle();
    EXPECT_FALSE(control->EditorMode());
    EXPECT_EQ(cell->GetText(), u"Прежний");
    EXPECT_FALSE(control->Modified());
  }
}

TEST_F(InplaceEditTest, AnEditFormatCellEditsItsTemplate) {
  TCell* cell = TextCell(0, 0, u"5");
  cell->SetFormat(u"Итого: <*>");
  cell->IncludeOutLines(TCellOutLines{olEditFormat});
  ASSERT_EQ(cell->GetText(), u"Итого: 5");
  OpenByClicks(0, 0);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(TextOf(control)->Text(), u"Итого: <*>");
  user.Key(VK_HOME);
  user.Key(VK_DELETE);
  user.Key(VK_DELETE);
  user.Key(VK_DELETE);
  user.Key(VK_DELETE);
  user.Key(VK_DELETE);
  user.Type(u"Всего");
  user.Key(VK_F2);
  EXPECT_EQ(cell->GetFormat(), u"Всего: <*>");
  EXPECT_EQ(cell->GetText(), u"Всего: 5");
}

TEST_F(InplaceEditTest, TheOpenEditorFollowsChangesOfItsCell) {
  TCell* cell = TextCell(0, 0, u"abc");
  control->SetEditorMode(true);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), cell);
  user.Key(VK_END);
  user.Type(u"d");
  // A text set from outside replaces the typed one, unmodified.
  cell->SetEditText(u"xyz");
  EXPECT_EQ(TextOf(control)->Text(), u"xyz");
  EXPECT_FALSE(TextOf(control)->Modified());
  // A new font reaches the editor.
  cell->Font()->SetHeight(-24);
  EXPECT_EQ(TextOf(control)->Font()->Height(), -24);
  EXPECT_TRUE(control->EditorMode());
  control->SetEditorMode(false);
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(cell->GetText(), u"xyz");
}

TEST_F(InplaceEditTest, AtTwiceTheZoomTheTextEditorsFontIsTwiceAsHigh) {
  TCell* cell = TextCell(0, 0, u"abc");
  control->ChangeScalePercent(200);
  Settle();
  OpenByClicks(0, 0);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(TextOf(control)->Font()->Height(), 2 * cell->FontValue().Height());
  EXPECT_TRUE(TextOf(control)->EditorPart().PosEqual(EditRect(cell)));
}

// While the text editor is open, a right click, the context-menu key or
// Shift+F10 in it shows the editor's own menu (cut, copy, paste), not the cell's: the editor
// keeps its text and stays open.
TEST_F(InplaceEditTest, TheOpenEditorShowsItsOwnContextMenuNotTheCells) {
  InitImageMenus();
  InitEditorResources();
  TPopupMenu cellMenu(nullptr);
  auto* item = new TMenuItem(&cellMenu);
  item->SetCaption(u"Жирный");
  cellMenu.Items()->Add(item);
  int cellMenuShown = 0;
  cellMenu.OnPopup = [&](TObject*) { ++cellMenuShown; };
  control->PopupMenu = &cellMenu;

  TextCell(1, 1, u"Текст");
  OpenByClicks(1, 1);
  ASSERT_TRUE(control->EditorMode());
  int menusSeen = 0;
  HeadlessBackend()->Script([&] { menusSeen += TrackedMenuWindow() != HWND(); });
  user.Later().Key(VK_ESCAPE);
  const TPoint at = Screen(X(1), Y(1));
  user.Click(at.X, at.Y, VK_RBUTTON);
  Settle();
  EXPECT_EQ(menusSeen, 1) << "right click";
  HeadlessBackend()->Script([&] { menusSeen += TrackedMenuWindow() != HWND(); });
  user.Later().Key(VK_ESCAPE);
  user.Key(VK_APPS);
  Settle();
  EXPECT_EQ(menusSeen, 2) << "context-menu key";
  HeadlessBackend()->Script([&] { menusSeen += TrackedMenuWindow() != HWND(); });
  user.Later().Key(VK_ESCAPE);
  WithKey(VK_SHIFT, [&] { user.Key(VK_F10); });
  Settle();

  EXPECT_EQ(menusSeen, 3) << "Shift+F10";
  EXPECT_EQ(cellMenuShown, 0);
  EXPECT_TRUE(control->EditorMode());
  EXPECT_EQ(TextOf(control)->Text(), u"Текст");
  control->HideEditor(false);
  control->PopupMenu = nullptr;
  DoneEditorResources();
  DoneImageMenus();
}

// F2, Enter and a click open the editor on the cell's text with the caret
// at its end, where typing goes on; a single-line cell's text is selected
// whole, so typing replaces it.
TEST_F(InplaceEditTest, TheEditorOpensOnTheTextWithTheCaretAtItsEnd) {
  struct Case {
    const char* Name;
    bool Rich;
    TCellOutLines Options;
    int Key;  // 0: a click on the selected cell
    const char16_t* Typed;
  };
  const Case cases[] = {
      {"F2, text", false, {}, VK_F2, u"abcZ"},
      {"Enter, text", false, {}, VK_RETURN, u"abcZ"},
      {"a click, text", false, {}, 0, u"abcZ"},
      {"F2, rich text", true, {}, VK_F2, u"abcZ"},
      {"a click, rich text", true, {}, 0, u"abcZ"},
      {"F2, single-line text", false, TCellOutLines{olSingleLine}, VK_F2, u"Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCell* cell = c.Rich ? RichCell(1, 1, u"abc") : TextCell(1, 1, u"abc", c.Options);
    if (control->StoredSelectedCell() != cell) Click(X(1), Y(1));
    if (c.Key)
      user.Key(c.Key, c.Key == VK_RETURN ? u"\r" : u"");
    else
      Click(X(1, 5), Y(1, 5));
    ASSERT_TRUE(control->EditorMode());
    user.Type(u"Z");
    user.Key(VK_F2);
    EXPECT_FALSE(control->EditorMode());
    EXPECT_EQ(cell->GetText(), c.Typed);
    cell->ExcludeOutLines(TCellOutLines{olSingleLine, olRichText});
  }
}

// While a cell is edited, a key the editor does not act on itself reaches
// the form's menu shortcuts, as it does from the control; the editor's own
// keys (the rich editor's Ctrl+B, the clipboard's, Delete) stay its own.
TEST_F(InplaceEditTest, MenuShortcutsReachTheFormWhileACellIsEdited) {
  std::vector<UnicodeString> chosen;
  TMainMenu menu(nullptr);
  auto* commands = new TMenuItem(&menu);
  commands->SetCaption(u"&Команды");
  menu.Items()->Add(commands);
  for (const auto& [caption, shortCut] :
       {std::pair{u"Сохранить", ShortCut('S', ssCtrl)}, std::pair{u"Полужирный", ShortCut('B', ssCtrl)},
        std::pair{u"Вставить ячейки", ShortCut('V', ssCtrl)}, std::pair{u"Обновить", ShortCut(VK_F5, TShiftState())},
        std::pair{u"Удалить", ShortCut(VK_DELETE, TShiftState())}}) {
    auto* item = new TMenuItem(&menu);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    item->OnClick = [&chosen, caption](TObject*) { chosen.push_back(caption); };
    commands->Add(item);
  }
  form->SetMenu(&menu);
  Settle();

  struct Case {
    const char* Name;
    bool Rich;
    bool Ctrl;
    int Key;
    const char16_t* Chosen;  // null: the editor's own key
  };
  const Case cases[] = {
      {"Ctrl+S, text", false, true, 'S', u"Сохранить"},
      {"Ctrl+S, rich text", true, true, 'S', u"Сохранить"},
      {"Ctrl+B, text", false, true, 'B', u"Полужирный"},
      {"Ctrl+B, rich text: bold typing", true, true, 'B', nullptr},
      {"Ctrl+V: pasting", false, true, 'V', nullptr},
      {"F5", false, false, VK_F5, u"Обновить"},
      {"Delete: deleting", false, false, VK_DELETE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    chosen.clear();
    TCell* cell = c.Rich ? RichCell(1, 1, u"abc") : TextCell(1, 1, u"abc");
    OpenByClicks(1, 1);
    ASSERT_TRUE(control->EditorMode());
    user.Key(VK_END);
    user.Type(u"x");
    const std::u16string typed = c.Ctrl ? std::u16string(1, static_cast<char16_t>(c.Key - 'A' + 1)) : u"";
    if (c.Ctrl)
      WithKey(VK_CONTROL, [&] { user.Key(c.Key, typed); });
    else
      user.Key(c.Key);
    EXPECT_EQ(chosen, c.Chosen ? std::vector<UnicodeString>{c.Chosen} : std::vector<UnicodeString>{});
    // Nothing typed is lost, and a shortcut types nothing.
    EXPECT_TRUE(control->EditorMode());
    const UnicodeString text = c.Rich ? Rich()->Text() : TextOf(control)->Text();
    EXPECT_EQ(text.substr(0, 4), u"abcx");
    if (c.Rich && c.Key == 'B') {
      EXPECT_TRUE(Rich()->CurrentText()->Style().Contains(fsBold));
    }
    user.Key(VK_ESCAPE);
    cell->ExcludeOutLines(TCellOutLines{olRichText});
  }
  form->SetMenu(nullptr);
}

}  // namespace
}  // namespace tabrix::test
