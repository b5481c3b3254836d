// The system edit control ("EDIT") headless: typing, selection by keys and
// mouse, the EM_* messages, undo, clipboard, the context menu, wrapping and
// scrolling, and what it paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "WindowTestKit.h"
#include "platform/win/controls/EditControl.h"
#include "platform/win/text/GdiFonts.h"
#include "platform/win/window/Menus.h"
#include "support/PngShot.h"

namespace tabrix::test {
namespace {

// The edit's control id; the parent's WM_COMMAND handler uses it to pick the edit's notifications
// out of all commands.
constexpr int kEditId = 7;

// Saves a screenshot of the top window's surface under the given name.
void Shoot(HWND top, const std::string& name) { WriteSurfaceScreenshot(name, *WindowSurface(top)); }

class EditControl : public ::testing::Test {
 protected:
  // Creates the visible top-level popup that parents each edit, and the 13-pixel Arial font the
  // edits use and the tests measure with.
  void SetUp() override {
    top = kit.Make("top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    kit.Handle(top, [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT&) {
      // Notifications arrive as WM_COMMAND with the id in LOWORD, the code in HIWORD and the
      // edit's handle in lParam. Each code is logged to Notes, then handed to OnNote if one is
      // set.
      if (m == WM_COMMAND && LOWORD(w) == kEditId) {
        Notes.push_back(HIWORD(w));
        EXPECT_EQ(static_cast<std::uint32_t>(l), edit.Id);
        if (OnNote) OnNote(HIWORD(w));
      }
      return false;
    });
    font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  }
  // Destroys the last edit if a test left it alive, so the font is deleted only once the window
  // using it is gone.
  void TearDown() override {
    if (IsWindow(edit)) DestroyWindow(edit);
    DeleteObject(font);
  }

  // Places the edit at 10,10 in the top window, so the pixel loops scanning x 10 to 210 and y 10
  // to 34 cover a default-sized edit exactly.
  HWND Make(DWORD style, const char16_t* text = u"", int width = 200, int height = 24) {
    edit = CreateWindowExW(0, kEditClassName, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, top,
                           HMENU::FromId(kEditId), nullptr, nullptr);
    // The font is set so the edit's layout matches text widths measured with the same font.
    SendMessageW(edit, WM_SETFONT, static_cast<WPARAM>(font.Id), TRUE);
    // Drops notifications sent during creation and font setup, so the counts start at zero.
    Notes.clear();
    return edit;
  }
  std::u16string Text() const { return GetWindowTextString(edit); }
  // EM_GETSEL fills start and end, with start never above end.
  std::pair<int, int> Sel() const {
    DWORD s = 0, e = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {static_cast<int>(s), static_cast<int>(e)};
  }
  // The screen point in the middle of the character at `pos`.
  POINT ScreenAt(int pos) const {
    // Averages this character's x and the next one's to find its middle. For the last character,
    // which has no next position, it uses 2 pixels right of its left edge; 5 pixels down puts the
    // point inside the line.
    const LRESULT a = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
    const bool last = pos + 1 >= static_cast<int>(Text().size());
    const LRESULT b = last ? a : SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(pos + 1), 0);
    POINT p{last ? GET_X_LPARAM(a) + 2 : (GET_X_LPARAM(a) + GET_X_LPARAM(b)) / 2, GET_Y_LPARAM(a) + 5};
    ClientToScreen(edit, &p);
    return p;
  }
  void Focus() {
    // PumpMessages lets the focus messages reach the edit before any keys are sent.
    SetFocus(edit);
    PumpMessages();
  }
  // Sends Ctrl+key together with the control character it types, such as 0x01 for Ctrl+A; CtrlKey
  // sends the key alone.
  void Ctrl(int key, char16_t ch) {
    user.KeyDown(VK_CONTROL);
    user.Key(key, std::u16string(1, ch));
    user.KeyUp(VK_CONTROL);
  }
  void CtrlKey(int key) {
    user.KeyDown(VK_CONTROL);
    user.Key(key);
    user.KeyUp(VK_CONTROL);
  }
  // How many times a notification code was logged.
  int Count(WORD code) const { return static_cast<int>(std::count(Notes.begin(), Notes.end(), code)); }

  TWindowKit kit;
  THeadlessUser user;
  HWND top, edit;
  HFONT font;
  std::vector<WORD> Notes;
  std::function<void(WORD)> OnNote;  // the parent's answer to a notification
};

TEST_F(EditControl, TypesCyrillicAndLatinAtTheCaretAndTellsEveryChange) {
  Make(ES_AUTOHSCROLL);
  Focus();
  // "Hello мир" is 9 characters, and each typed character sends its own EN_CHANGE.
  user.Type(u"Hello мир");
  EXPECT_EQ(Text(), u"Hello мир");
  EXPECT_EQ(Count(EN_CHANGE), 9);
  // Three Lefts from the end, 9, put the caret at 6 before "мир"; the four characters typed there
  // leave it at 10.
  for (int i = 0; i < 3; ++i) user.Key(VK_LEFT);
  user.Type(u"ой, ");
  EXPECT_EQ(Text(), u"Hello ой, мир");
  EXPECT_EQ(Sel(), std::make_pair(10, 10));
  // Backspace removes the space before the caret at 9, then Delete removes the "м" after it,
  // giving "Hello ой,ир".
  user.Type(u"\b");
  user.Key(VK_DELETE);
  EXPECT_EQ(Text(), u"Hello ой,ир");
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
  // Setting the text tells a change too, and starts unmodified.
  Notes.clear();
  SetWindowTextW(edit, u"новый");
  EXPECT_EQ(Count(EN_CHANGE), 1);
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
}

TEST_F(EditControl, SetSelClampsOrdersAndDeselects) {
  struct Case {
    int anchor, caret;
    std::pair<int, int> sel;
  };
  // "Привет мир" has 10 characters. Each case gives EM_SETSEL's anchor and caret and the selection
  // EM_GETSEL should then report.
  const Case cases[] = {
      {0, -1, {0, 10}},            // everything
      {2147483647, -1, {10, 10}},  // no selection, caret at the end
      {7, 3, {3, 7}},              // the lower one starts
      {-5, 100, {0, 10}},          // clamped to the text
      {4, 4, {4, 4}},
  };
  Make(ES_AUTOHSCROLL, u"Привет мир");
  for (const Case& c : cases) {
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.anchor), c.caret);
    EXPECT_EQ(Sel(), c.sel) << c.anchor << ", " << c.caret;
  }
  // -1 as the start keeps the caret and drops the selection.
  SendMessageW(edit, EM_SETSEL, 2, 5);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Sel(), std::make_pair(5, 5));
  // The caret is where the second argument says: Shift+Right grows from it.
  Focus();
  // Anchor 5 and caret 3: Shift+Left moves the caret to 2 while the anchor stays at 5.
  SendMessageW(edit, EM_SETSEL, 5, 3);
  user.KeyDown(VK_SHIFT);
  user.Key(VK_LEFT);
  user.KeyUp(VK_SHIFT);
  EXPECT_EQ(Sel(), std::make_pair(2, 5));
}

TEST_F(EditControl, DoubleClickSelectsTheWordUnderTheMouse) {
  struct Case {
    int at;
    std::pair<int, int> word;
  };
  // The word with the spaces after it; a space just after a word gives
  // that word.
  const Case cases[] = {{1, {0, 5}}, {6, {5, 8}}, {8, {8, 9}}, {12, {9, 13}}, {14, {13, 19}}};
  // In "один два-три четыре", один is 0–3, space 4, два 5–7, hyphen 8, три 9–11, space 12, четыре
  // 13–18. The hyphen is a word of its own, so "два" ends at 8 without a space.
  Make(ES_AUTOHSCROLL, u"один два-три четыре");
  for (const Case& c : cases) {
    const POINT p = ScreenAt(c.at);
    // A second of idle time keeps this double click apart from the previous case's clicks.
    user.Idle(1000);
    user.DoubleClick(p.x, p.y);
    EXPECT_EQ(Sel(), c.word) << "at " << c.at;
  }
  // The clicks also focused the edit.
  EXPECT_EQ(GetFocus(), edit);
}

TEST_F(EditControl, KeysMoveAndExtendTheSelectionAndTypingReplacesIt) {
  Make(ES_AUTOHSCROLL, u"abc def ghi");
  Focus();
  user.Key(VK_HOME);
  user.KeyDown(VK_SHIFT);
  user.KeyDown(VK_CONTROL);
  // Ctrl+Right from 0 jumps past "abc " to 4, and the plain Right then extends the selection to 5.
  user.Key(VK_RIGHT);
  user.KeyUp(VK_CONTROL);
  user.Key(VK_RIGHT);
  user.KeyUp(VK_SHIFT);
  EXPECT_EQ(Sel(), std::make_pair(0, 5));
  // Typing replaces the selected "abc d" with one character.
  user.Type(u"Я");
  EXPECT_EQ(Text(), u"Яef ghi");
  user.KeyDown(VK_CONTROL);
  // Ctrl+End goes to 7, and Ctrl+Left to the start of "ghi" at 4.
  user.Key(VK_END);
  user.Key(VK_LEFT);
  user.KeyUp(VK_CONTROL);
  EXPECT_EQ(Sel(), std::make_pair(4, 4));
  Ctrl('A', u'\x01');
  EXPECT_EQ(Sel(), std::make_pair(0, 7));
  // A selection collapses to its side on an arrow.
  user.Key(VK_RIGHT);
  EXPECT_EQ(Sel(), std::make_pair(7, 7));
  // The mouse: press, drag, release.
  const POINT a = ScreenAt(0), b = ScreenAt(3);
  user.Idle(1000);
  user.Press(a.x - 2, a.y);
  user.MoveTo(b.x - 2, b.y);
  user.Release(b.x - 2, b.y);
  EXPECT_EQ(Sel(), std::make_pair(0, 3));
  // The release frees the mouse capture taken by the press.
  EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(EditControl, UndoIsOneLevelAndASecondUndoRedoes) {
  Make(ES_AUTOHSCROLL, u"мир");
  Focus();
  // A fresh edit has nothing to undo.
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
  user.Key(VK_HOME);
  user.Type(u"Весь ");
  EXPECT_EQ(Text(), u"Весь мир");
  Ctrl('Z', u'\x1A');
  EXPECT_EQ(Text(), u"мир");  // the typed run goes at once
  // A second undo puts back what the first removed.
  Ctrl('Z', u'\x1A');
  EXPECT_EQ(Text(), u"Весь мир");
  SendMessageW(edit, EM_SETSEL, 0, 4);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"Наш"));
  EXPECT_EQ(Text(), u"Наш мир");
  // EM_UNDO returns TRUE and restores "Весь" in place of "Наш".
  EXPECT_EQ(SendMessageW(edit, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(Text(), u"Весь мир");
  EXPECT_EQ(Sel(), std::make_pair(0, 4));  // the restored text is selected
  // What cannot be undone ends the undo.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"Ваш"));
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
}

TEST_F(EditControl, ClipboardCutCopyPasteAndClear) {
  Make(ES_AUTOHSCROLL, u"один два");
  SendMessageW(edit, EM_SETSEL, 0, 4);
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(GetClipboardText(), u"один");
  // Cut removes the copied "один", leaving the space and "два".
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(Text(), u" два");
  SendMessageW(edit, EM_SETSEL, 4, 4);
  // Pastes at 4, the end of " два".
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), u" дваодин");
  SendMessageW(edit, EM_SETSEL, 0, 1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), u"дваодин");
  // A single-line edit takes pasted text up to its first line break.
  SetClipboardText(u"три\r\nчетыре");
  // 0,-1 selects everything, so the paste replaces the whole text.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), u"три");
}

TEST_F(EditControl, PasswordEditShowsStarsAndKeepsItsTextOffTheClipboard) {
  Make(ES_AUTOHSCROLL | ES_PASSWORD, u"секрет");
  // The default password character is '*'.
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
  SetClipboardText(u"прежнее");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Copy and cut on a password edit leave both the clipboard's earlier text and the edit's own
  // text as they were.
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(GetClipboardText(), u"прежнее");
  EXPECT_EQ(Text(), u"секрет");
  // It paints what an edit holding the stars paints.
  SendMessageW(edit, EM_SETSEL, 0, 0);
  UpdateAllWindows();
  const TGdiBitmap* s = WindowSurface(top);
  std::vector<COLORREF> password, stars;
  // Samples the edit's area, 200 by 24 pixels at 10,10 in the top window.
  for (int y = 10; y < 34; ++y)
    for (int x = 10; x < 210; ++x) password.push_back(s->GetPixelColor(x, y));
  Shoot(top, "edit-password");
  DestroyWindow(edit);
  // The comparison edit has the same style without ES_PASSWORD and six stars, one per character of
  // "секрет".
  Make(ES_AUTOHSCROLL, u"******");
  UpdateAllWindows();
  for (int y = 10; y < 34; ++y)
    for (int x = 10; x < 210; ++x) stars.push_back(s->GetPixelColor(x, y));
  EXPECT_EQ(password, stars);
  // Guards against both samples being blank: the stars must paint something other than the window
  // colour.
  EXPECT_NE(std::count(stars.begin(), stars.end(), GetSysColor(COLOR_WINDOW)), static_cast<long>(stars.size()));
}

TEST_F(EditControl, ReadOnlyEditBeepsAtTypingButSelectsAndCopies) {
  Make(ES_AUTOHSCROLL | ES_READONLY, u"только");
  Focus();
  // The beep count before typing, so only this test's beeps are counted.
  const std::size_t beeps = HeadlessBackend()->Beeps().size();
  user.Type(u"x\b");
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), u"только");
  // Typing x and Backspace plus the paste together add exactly two beeps.
  EXPECT_EQ(HeadlessBackend()->Beeps().size(), beeps + 2);
  // Select all and copy still work on a read-only edit.
  Ctrl('A', u'\x01');
  Ctrl('C', u'\x03');
  EXPECT_EQ(GetClipboardText(), u"только");
  // Clearing read-only re-enables typing, and "!" replaces the selection left by Ctrl+A.
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  user.Type(u"!");
  EXPECT_EQ(Text(), u"!");
}

TEST_F(EditControl, LimitCutsInsertionsAndTellsMaxText) {
  Make(ES_AUTOHSCROLL, u"");
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 5);
  Focus();
  // Seven characters against a limit of 5: "абвгд" go in, and each of the two refused characters
  // sends EN_MAXTEXT.
  user.Type(u"абвгдеж");
  EXPECT_EQ(Text(), u"абвгд");
  EXPECT_EQ(Count(EN_MAXTEXT), 2);
  // WM_SETTEXT is not limited.
  SetWindowTextW(edit, u"1234567");
  EXPECT_EQ(Text(), u"1234567");
}

TEST_F(EditControl, LongWordWrapsInsideAndLinesBreakAfterSpaces) {
  // A 90-pixel-wide multi-line edit, so the long word cannot fit on one line and must be broken
  // inside.
  Make(ES_MULTILINE, u"Мы пишем оченьоченьоченьдлинноеслово и ещё", 90, 120);
  RECT r;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The room for text is the formatting rect's width, not the window's.
  const int width = r.right - r.left;
  const int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  ASSERT_GE(lines, 4);
  const std::u16string text = Text();
  // A memory DC holding the edit's font measures lines the way the edit does.
  const HDC dc = CreateCompatibleDC(HDC());
  SelectObject(dc, font);
  bool insideWord = false;
  for (int i = 0; i < lines; ++i) {
    const int start = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
    // EM_LINELENGTH takes a character index, not a line number, hence start.
    const int length = static_cast<int>(SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    std::u16string line = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    while (!line.empty() && line.back() == u' ') line.pop_back();  // spaces hang past the edge
    SIZE size;
    GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
    EXPECT_LE(size.cx, width) << "line " << i;
    const std::size_t end = static_cast<std::size_t>(start + length);
    // A line that ends neither at the text's end nor after a space was broken inside a word.
    if (end < text.size() && text[end - 1] != u' ') {
      insideWord = true;
      // Broken inside the word: one more character would not have fitted.
      const std::u16string more = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length + 1));
      GetTextExtentPoint32W(dc, more.data(), static_cast<int>(more.size()), &size);
      EXPECT_GT(size.cx, width) << "line " << i;
    }
  }
  DeleteDC(dc);
  EXPECT_TRUE(insideWord);
  UpdateAllWindows();
  Shoot(top, "edit-wrap");
}

TEST_F(EditControl, SingleLineScrollsToKeepTheCaretInSightAndAligns) {
  Make(ES_AUTOHSCROLL, u"", 80, 24);
  Focus();
  // The typed text is far wider than 80 pixels, so the edit must scroll to keep the caret visible.
  user.Type(u"Длинная строка, которой мало места");
  const int len = static_cast<int>(Text().size());
  POINT caret;
  GetCaretPos(&caret);
  const int caretX = caret.x;
  EXPECT_GE(caretX, 0);
  EXPECT_LT(caretX, 80);
  // After scrolling, the first character sits left of the view at a negative x.
  EXPECT_LT(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), 0);
  // The caret stands right of the last character; past it there is none.
  EXPECT_GT(caretX, GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(len - 1), 0)));
  // For the position after the last character, EM_POSFROMCHAR returns -1.
  EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(len), 0), -1);
  user.Key(VK_HOME);
  // Home scrolls back, so the first character stands at x 1, the text's left margin.
  EXPECT_EQ(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), 1);
  DestroyWindow(edit);

  // Right and centre: the text ends at, or sits in the middle of, the rect.
  struct Case {
    DWORD style;
    // The first character's x from the text's width and the rect's room.
    int (*expect)(int w, int room);
  };
  // With room as the rect's width minus 1 and w as the text's width, left puts the text at 1,
  // right at 1 + room − w, and centre at 1 + (room − w)/2. For room 100 and w 30 these give 1, 71
  // and 36.
  const Case cases[] = {{ES_LEFT, [](int, int) { return 1; }},
                        {ES_RIGHT, [](int w, int room) { return 1 + room - w; }},
                        {ES_CENTER, [](int w, int room) { return 1 + (room - w) / 2; }}};
  for (const Case& c : cases) {
    Make(ES_AUTOHSCROLL | c.style, u"кот", 120, 24);
    RECT r;
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The text's width in the edit's font (no character stands at its end).
    const HDC dc = CreateCompatibleDC(HDC());
    SelectObject(dc, font);
    SIZE size;
    GetTextExtentPoint32W(dc, u"кот", 3, &size);
    DeleteDC(dc);
    const int w = size.cx;
    EXPECT_EQ(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), c.expect(w, r.right - r.left - 1));
    DestroyWindow(edit);
  }
}

TEST_F(EditControl, FormattingRectMovesTheText) {
  Make(ES_MULTILINE, u"a", 120, 60);
  const RECT wanted{20, 10, 100, 50};
  // EM_SETRECTNP sets the formatting rect without repainting; EM_GETRECT must return it unchanged.
  SendMessageW(edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&wanted));
  RECT r;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
            std::make_tuple(wanted.left, wanted.top, wanted.right, wanted.bottom));
  const LRESULT p = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
  // The first character starts at the rect's top-left corner, 20,10.
  EXPECT_EQ(GET_X_LPARAM(p), 20);
  EXPECT_EQ(GET_Y_LPARAM(p), 10);
  // Lines below the rect scroll into it with the caret.
  SetWindowTextW(edit, u"1\r\n2\r\n3\r\n4\r\n5\r\n6");
  SendMessageW(edit, EM_SETSEL, 100, 100);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditControl, ContextMenuOffersTheStandardCommandsInRussian) {
  Make(ES_AUTOHSCROLL, u"слово");
  Focus();
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Empties the clipboard, so a successful copy shows.
  SetClipboardText(u"");
  HWND menuWindow;
  // Runs once the menu is being tracked, recording its window and shooting it.
  HeadlessBackend()->Script([&] {
    menuWindow = TrackedMenuWindow();
    ASSERT_TRUE(menuWindow);
    Shoot(menuWindow, "edit-context-menu");
  });
  user.Later().Type(u"к");  // the mnemonic of Копировать
  const POINT p = ScreenAt(1);
  // The right click opens the context menu, which blocks until the queued mnemonic picks a
  // command.
  user.Click(p.x, p.y, VK_RBUTTON);
  // The script ran, so the menu did open.
  EXPECT_TRUE(menuWindow);
  // Копировать copied the whole selection and left the text alone.
  EXPECT_EQ(GetClipboardText(), u"слово");
  EXPECT_EQ(Text(), u"слово");
  // Вырезать, through the menu, is refused to a read-only edit.
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  // "в" is the mnemonic of Вырезать.
  user.Later().Type(u"в");
  user.Click(p.x, p.y, VK_RBUTTON);
  EXPECT_EQ(Text(), u"слово");
  // Выделить все, on an edit with nothing selected.
  SendMessageW(edit, EM_SETSEL, 1, 1);
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  // "с" chooses Выделить все.
  user.Later().Type(u"с");
  user.Click(p.x, p.y, VK_RBUTTON);
  EXPECT_EQ(Sel(), std::make_pair(0, 5));
}

TEST_F(EditControl, MultiLineEditBreaksLinesOnEnterAndMovesBetweenThem) {
  Make(ES_MULTILINE | ES_AUTOVSCROLL, u"", 200, 80);
  Focus();
  // Typing "\r" inserts the two-character break "\r\n".
  user.Type(u"первая\rвторая");
  EXPECT_EQ(Text(), u"первая\r\nвторая");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
  // Up keeps the column as near as the font allows.
  user.Key(VK_HOME);
  user.Key(VK_RIGHT);
  user.Key(VK_RIGHT);
  user.Key(VK_UP);
  EXPECT_EQ(Sel(), std::make_pair(2, 2));
  user.Key(VK_END);
  // The end of "первая" is 6; Right steps over the break to 8, past both of its characters.
  EXPECT_EQ(Sel(), std::make_pair(6, 6));
  // The line break is one step for the caret and for Delete.
  user.Key(VK_RIGHT);
  EXPECT_EQ(Sel(), std::make_pair(8, 8));
  // Backspace at 8 removes the whole break and joins the lines.
  user.Type(u"\b");
  EXPECT_EQ(Text(), u"перваявторая");
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 8, 0), 0);
  // EM_SETSEL never splits a line break.
  SetWindowTextW(edit, u"a\r\nb");
  // Position 2 lies between "\r" and "\n", so it moves back to 1, before the break.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  EXPECT_EQ(Sel(), std::make_pair(1, 1));
}

TEST_F(EditControl, SelectionPaintsInHighlightOnlyWhileFocused) {
  Make(ES_AUTOHSCROLL, u"выделение");
  // A second child to move the focus to.
  const HWND other = kit.Make("other", WS_CHILD | WS_VISIBLE, 10, 100, 50, 20, top);
  SendMessageW(edit, EM_SETSEL, 0, 4);
  // Counts the pixels of the edit's area painted in COLOR_HIGHLIGHT after repainting.
  auto highlighted = [&] {
    UpdateAllWindows();
    const TGdiBitmap* s = WindowSurface(top);
    int n = 0;
    for (int y = 10; y < 34; ++y)
      for (int x = 10; x < 210; ++x) n += s->GetPixelColor(x, y) == GetSysColor(COLOR_HIGHLIGHT);
    return n;
  };
  // Selected but not focused: no highlight.
  EXPECT_EQ(highlighted(), 0);
  Focus();
  EXPECT_GT(highlighted(), 0);
  Shoot(top, "edit-selection");
  SetFocus(other);
  EXPECT_EQ(highlighted(), 0);
}

TEST_F(EditControl, CaretAtTheEndOfAWrappedLineStaysOnThatLine) {
  // End, a click right of the text and Down onto a shorter line each put the
  // caret where the wrapped line ends, which is also where the next begins.
  struct TCase {
    const char* name;
    std::function<void()> act;
  };
  // A narrow multi-line edit, so the text wraps over at least three lines.
  Make(ES_MULTILINE, u"один два три четыре пять шесть семь", 90, 120);
  Focus();
  ASSERT_GE(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
  const int next = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, 1, 0));
  const int y0 = GET_Y_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0));
  const int y1 = GET_Y_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(next), 0));
  ASSERT_GT(y1, y0);
  RECT r;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  const TCase cases[] = {
      {"End", [&] { user.Key(VK_END); }},
      {"End twice",
       [&] {
         user.Key(VK_END);
         user.Key(VK_END);
       }},
      {"click past the text",
       [&] {
         user.Idle(1000);
         POINT p{r.right - 2, y0 + 5};
         ClientToScreen(edit, &p);
         user.Click(p.x, p.y);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the text's first position.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    c.act();
    EXPECT_EQ(Sel(), std::make_pair(next, next));
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(caret.y, y0);
    EXPECT_GT(caret.x, GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(next - 1), 0)));
    // EM_LINEFROMCHAR with -1 asks for the caret's line, which is 0 here.
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    // Home is the wrapped line's start; any other move leaves its end.
    user.Key(VK_HOME);
    EXPECT_EQ(Sel(), std::make_pair(0, 0));
    c.act();
    user.Key(VK_RIGHT);
    EXPECT_EQ(Sel(), std::make_pair(next + 1, next + 1));
    GetCaretPos(&caret);
    EXPECT_EQ(caret.y, y1);
  }
}

TEST_F(EditControl, SurrogatePairsAreNeverSplit) {
  const std::u16string smile = u"\U0001F600";  // one code point, two positions
  const std::u16string text = u"a" + smile + u"b";
  struct TCase {
    const char* name;
    int caret;
    std::function<void()> act;
    std::u16string text;
    std::pair<int, int> sel;
  };
  // The pair takes positions 1 and 2 of "a", pair, "b". Right from 1 goes to 3, Left from 3 to 1,
  // EM_SETSEL 2 moves to 1, and Backspace at 3 or Delete at 1 removes both halves.
  const TCase cases[] = {
      {"Right over the pair", 1, [&] { user.Key(VK_RIGHT); }, text, {3, 3}},
      {"Left over the pair", 3, [&] { user.Key(VK_LEFT); }, text, {1, 1}},
      {"EM_SETSEL inside", 0, [&] { SendMessageW(edit, EM_SETSEL, 2, 2); }, text, {1, 1}},
      {"Backspace", 3, [&] { user.Key(VK_BACK, u"\b"); }, u"ab", {1, 1}},
      {"Delete", 1, [&] { user.Key(VK_DELETE); }, u"ab", {1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(ES_AUTOHSCROLL, text.c_str());
    Focus();
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.caret), c.caret);
    c.act();
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Sel(), c.sel);
    DestroyWindow(edit);
  }

  // The limit leaves out a pair it would cut.
  Make(ES_AUTOHSCROLL, u"a");
  SendMessageW(edit, EM_LIMITTEXT, 2, 0);
  SendMessageW(edit, EM_SETSEL, 1, 1);
  // "a" plus the two-unit pair would be 3 units against a limit of 2. Only one more unit fits,
  // which would split the pair, so nothing goes in and EN_MAXTEXT is sent once.
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(smile.c_str()));
  EXPECT_EQ(Text(), u"a");
  EXPECT_EQ(Count(EN_MAXTEXT), 1);
  DestroyWindow(edit);

  // A word of pairs too long for a line wraps between pairs.
  std::u16string pairs;
  // Twelve copies of one character outside the basic plane, two units each, with no spaces.
  for (int i = 0; i < 12; ++i) pairs += u"\U00010400";
  Make(ES_MULTILINE, pairs.c_str(), 40, 200);
  const int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  EXPECT_GE(lines, 2);
  for (int i = 0; i < lines; ++i)
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0) % 2, 0) << "line " << i;
  DestroyWindow(edit);

  // A password shows one character for each code point.
  auto passwordX = [&](const std::u16string& t, int pos) {
    Make(ES_PASSWORD | ES_AUTOHSCROLL, t.c_str());
    const int x = GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0));
    DestroyWindow(edit);
    return x;
  };
  // Position 3 of the text follows two code points, as position 2 does in "abc", so both land at
  // the same x.
  EXPECT_EQ(passwordX(text, 3), passwordX(u"abc", 2));
}

TEST_F(EditControl, BackspaceUndoRecordYieldsToWhatTheParentDidOnChange) {
  // Backspace in the middle of typing, and Backspace in a run: the parent
  // empties the undo buffer, or sets the text, when told of the change.
  struct TReaction {
    const char* name;
    std::function<void()> act;
  };
  const TReaction reactions[] = {
      {"empties the undo buffer", [&] { SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0); }},
      {"sets the text", [&] { SetWindowTextW(edit, u"новый"); }},
  };
  struct TStart {
    const char* name;
    const char16_t* text;
    const char16_t* typed;
    int backspacesBefore;
  };
  // Two starts: after typing "abc", where the Backspace follows typing, and in "abcd" after one
  // Backspace, where it continues a run of them.
  const TStart starts[] = {{"after typing", u"", u"abc", 0}, {"in a run of backspaces", u"abcd", u"", 1}};
  for (const TReaction& reaction : reactions)
    for (const TStart& start : starts) {
      SCOPED_TRACE(std::string(reaction.name) + ", " + start.name);
      Make(ES_AUTOHSCROLL, start.text);
      Focus();
      // 100 is clamped to the end, putting the caret after the text.
      SendMessageW(edit, EM_SETSEL, 100, 100);
      user.Type(start.typed);
      for (int i = 0; i < start.backspacesBefore; ++i) user.Type(u"\b");
      bool armed = true;
      // Runs the reaction on the first EN_CHANGE only. Setting the text inside it sends another
      // EN_CHANGE, which armed keeps from re-entering.
      OnNote = [&](WORD code) {
        if (code != EN_CHANGE || !armed) return;
        armed = false;
        reaction.act();
      };
      user.Type(u"\b");
      OnNote = nullptr;
      // The reaction did run.
      EXPECT_FALSE(armed);
      // What the parent did stands: the Backspace rebuilds no undo record after it.
      EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
      const std::u16string now = Text();
      SendMessageW(edit, EM_UNDO, 0, 0);
      // EM_UNDO changes nothing.
      EXPECT_EQ(Text(), now);
      DestroyWindow(edit);
    }
}

TEST_F(EditControl, ReadOnlyEditRefusesUndo) {
  struct TCase {
    const char* name;
    std::function<LRESULT()> undo;
  };
  const TCase cases[] = {
      {"Ctrl+Z",
       [&] {
         Ctrl('Z', u'\x1a');
         // -1 marks that a keystroke gives no result to check.
         return LRESULT(-1);
       }},
      {"EM_UNDO", [&] { return SendMessageW(edit, EM_UNDO, 0, 0); }},
      {"WM_UNDO", [&] { return SendMessageW(edit, WM_UNDO, 0, 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(ES_AUTOHSCROLL, u"");
    Focus();
    user.Type(u"abc");
    // The undo record from typing exists when read-only is set.
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    const LRESULT result = c.undo();
    if (result != -1) {
      EXPECT_EQ(result, FALSE);
    }
    EXPECT_EQ(Text(), u"abc");
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), u"");  // the record was kept for when it is writable
    DestroyWindow(edit);
  }
}

TEST_F(EditControl, PasswordEditIsOneWord) {
  struct TCase {
    const char* name;
    int caret;
    std::function<void()> act;
    std::pair<int, int> sel;
  };
  // "ab cd ef" has 8 characters. In a password edit the spaces split no words, so Ctrl+Left from 4
  // goes to 0, Ctrl+Right goes to 8, and a double click selects everything.
  const TCase cases[] = {
      {"Ctrl+Left", 4, [&] { CtrlKey(VK_LEFT); }, {0, 0}},
      {"Ctrl+Right", 4, [&] { CtrlKey(VK_RIGHT); }, {8, 8}},
      {"double click",
       4,
       [&] {
         user.Idle(1000);
         const POINT p = ScreenAt(4);
         user.DoubleClick(p.x, p.y);
       },
       {0, 8}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(ES_PASSWORD | ES_AUTOHSCROLL, u"ab cd ef");
    Focus();
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.caret), c.caret);
    c.act();
    EXPECT_EQ(Sel(), c.sel);
    DestroyWindow(edit);
  }
}

TEST_F(EditControl, SmallWheelDeltasAddUpToLines) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"строка\r\n";
  Make(ES_MULTILINE | ES_AUTOVSCROLL, text.c_str(), 200, 80);
  // Starts at 3; the system setting then overwrites it, and one notch scrolls by that many lines.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  Focus();
  POINT p{20, 20};
  ClientToScreen(edit, &p);
  // Four deltas of −30 add up to −120, one full notch downwards, so the edit scrolls by `lines`
  // only once they sum.
  const int deltas[] = {-30, -30, -30, -30};  // a quarter notch each
  for (int d : deltas) user.Wheel(d, p.x, p.y);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), static_cast<LRESULT>(lines));
  // One notch up, +WHEEL_DELTA, returns to the top.
  user.Wheel(WHEEL_DELTA, p.x, p.y);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditControl, SetTextTellsChangeOnlyForASingleLineEdit) {
  struct TCase {
    const char* name;
    DWORD style;
    int changes;
  };
  // A single-line edit sends one EN_CHANGE on WM_SETTEXT; a multi-line edit sends none.
  const TCase cases[] = {{"single-line", ES_AUTOHSCROLL, 1}, {"multi-line", ES_MULTILINE, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.style, u"старый");
    SetWindowTextW(edit, u"новый");
    EXPECT_EQ(Text(), u"новый");
    EXPECT_EQ(Count(EN_CHANGE), c.changes);
    DestroyWindow(edit);
  }
}

}  // namespace
}  // namespace tabrix::test
