// The control's own in-place editors worked as a person works them: a click
// on the selected cell opens the editor, keys edit, format and close it, and
// what was typed reaches the cell (or does not, after Escape).

#include <memory>

#include "control/CellControlFixture.h"
#include "control/CellPainter.h"
#include "control/InplaceEdit.h"
#include "control/InplaceEditing.h"
#include "foundation/RichText.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix::test {
namespace {

class InplaceEditTest : public CellControlTest {
 protected:
  void SetUp() override {
    CellControlTest::SetUp();
    control->SetEditor(nullptr);
    AddOption(rpEditing);
    MakeGrid(2, 2);
  }

  // A rich-text cell holding `text` without runs.
  TCell* RichCell(int row, int col, const UnicodeString& text) {
    TCell* cell = Cell(row, col);
    cell->IncludeOutLines(TCellOutLines{olRichText});
    cell->SetText(text);
    control->SetModified(false);
    return cell;
  }
  // Selects the cell whose top-left quarter holds (x, y), then clicks it
  // again: the editor opens.
  void OpenByClicks(int x, int y) {
    Click(x, y);
    Click(x + 5, y + 5);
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
  OpenByClicks(150, 50);
  ASSERT_TRUE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), cell);
  EXPECT_EQ(cell->State(), csEditing);
  EXPECT_EQ(Rich()->Text(), u"Привет мир");
  // The editor lies inside the cell, 2 pixels in from its edit rectangle,
  // and has the focus.
  const TRect edit = EditRect(cell);
  EXPECT_TRUE(Rich()->PosEqual(TRect(edit.Left + 2, edit.Top + 2, edit.Right - 2, edit.Bottom - 2)));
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
  OpenByClicks(150, 50);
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
  OpenByClicks(50, 50);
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
  OpenByClicks(50, 50);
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
  Click(50, 150);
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
  OpenByClicks(50, 50);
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
  OpenByClicks(150, 150);
  ASSERT_TRUE(control->EditorMode());
  user.Key(VK_END);
  user.Type(u"y");
  Click(50, 150);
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
  OpenByClicks(50, 50);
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
  RichCell(0, 0, u"abc");
  int doubleClicks = 0;
  OpenByClicks(50, 50);
  ASSERT_TRUE(control->EditorMode());
  control->OnDblClick = [&](TObject*) { ++doubleClicks; };
  Click(60, 60);
  EXPECT_EQ(doubleClicks, 1);
  // Later clicks are the editor's own.
  user.Idle(2000);
  Click(60, 60);
  EXPECT_EQ(doubleClicks, 1);
}

TEST_F(InplaceEditTest, CellsWithoutEditingGetNoEditor) {
  TCell* cell = RichCell(0, 0, u"abc");
  cell->IncludeOutLines(TCellOutLines{olNoEditing});
  Click(50, 50);
  Click(55, 55);
  user.Key(VK_RETURN);
  user.Type(u"q");
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(control->InplaceCell(), nullptr);
  EXPECT_EQ(cell->GetText(), u"abc");
}

// A rich editor whose text cannot be read back, as a damaged RTF would be.
class TUnreadableRichEdit : public TRichInplaceEdit {
 public:
  using TRichInplaceEdit::TRichInplaceEdit;
  void SaveToCell(TCell*) override { throw EConvertError(u"'' is not a valid integer value"); }
};

TEST_F(InplaceEditTest, AnUnreadableTextIsReportedAndSavingGoesOn) {
  control->InplaceEditing()->MakeRichEditor = [](TCellControl* c) { return new TUnreadableRichEdit(c); };
  std::vector<std::string> reported;
  Application().OnException = [&](TObject*, const Exception& e) { reported.push_back(e.ClassName()); };
  TCell* cell = RichCell(0, 0, u"Старый");
  int setText = 0;
  control->OnSetCellText = [&](TObject*, TCell*) { ++setText; };
  OpenByClicks(50, 50);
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

}  // namespace
}  // namespace tabrix::test
