// One word rule for every text control: the rule itself, the system EDIT
// class and the rich edit are held to the same table, so that Ctrl+Left,
// Ctrl+Right and a double click stop at the same places in a plain cell
// and a rich one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/richedit/RichEdit.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/win/controls/EditControl.h"
#include "platform/win/controls/WordBreaks.h"
#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {
namespace {

struct TWordCase {
  const char16_t* Text;
  std::size_t At;
  std::size_t Prev;       // Ctrl+Left from At
  std::size_t Next;       // Ctrl+Right from At
  std::size_t WordStart;  // a double click on the character at At
  std::size_t WordEnd;
};

const TWordCase kCases[] = {
    {u"alpha beta", 8, 6, 10, 6, 10},
    {u"alpha beta", 6, 0, 10, 6, 10},
    {u"alpha  beta", 2, 0, 7, 0, 7},         // the word and the spaces after it
    {u"alpha   beta", 6, 0, 8, 5, 8},        // inside a run of spaces: the run
    {u"alpha бета gamma", 7, 6, 11, 6, 11},  // Cyrillic letters make words
    {u"alpha бета gamma", 14, 11, 16, 11, 16},
    {u"один, два", 4, 0, 6, 4, 6},  // punctuation is a word of its own
    {u"один, два", 5, 4, 6, 4, 6},  // a space after a word: that word
    {u"один два-три четыре", 1, 0, 5, 0, 5},
    {u"один два-три четыре", 8, 5, 9, 8, 9},
    {u"один два-три четыре", 12, 9, 13, 9, 13},
    {u"snake_case x", 3, 0, 11, 0, 11},
    {u"a\u2014b", 1, 0, 2, 1, 2},  // a dash is no letter
    {u"x... y", 1, 0, 2, 1, 2},    // each mark is a stop
    {u"x... y", 4, 3, 5, 3, 5},
    {u"end.", 3, 0, 4, 3, 4},
    {u"word", 4, 0, 4, 0, 4},  // at the end: the word before
    {u"x  ", 3, 0, 3, 3, 3},
    {u"", 0, 0, 0, 0, 0},
    // Line ends: one stop each, CR LF together, never part of a word.
    {u"a\r\nb", 3, 1, 4, 3, 4},
    {u"a\r\nb", 1, 0, 3, 0, 1},
    {u"word\r\nnext", 4, 0, 6, 0, 4},
    {u"\r\n", 0, 0, 2, 0, 0},
};

bool OneLine(const TWordCase& c) {
  return std::u16string_view(c.Text).find_first_of(u"\r\n") == std::u16string_view::npos;
}

TEST(WordBreaks, TheRuleStopsAndSelectsWordsAsTheTableSays) {
  for (const TWordCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "at " << c.At << " of " << std::u16string_view(c.Text).size() << " chars");
    EXPECT_EQ(PrevWordStart(c.Text, c.At), c.Prev);
    EXPECT_EQ(NextWordStart(c.Text, c.At), c.Next);
    std::size_t start = 99, end = 99;
    WordAt(c.Text, c.At, start, end);
    EXPECT_EQ(start, c.WordStart);
    EXPECT_EQ(end, c.WordEnd);
  }
}

// A form with the system's EDIT control and a rich edit side by side; each
// case is played in both as a person would, with the keyboard and the mouse.
class WordBreaksInControls : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, 520, 80);
    rich = new TRichEdit(form.get());
    rich->SetBounds(260, 10, 250, 40);
    rich->Font()->SetName(u"Arial");
    rich->Font()->SetSize(10);
    rich->SetParent(form.get());
    form->Show();
    edit = CreateWindowExW(0, kEditClassName, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 240, 24,
                           form->Handle(), HMENU(), nullptr, nullptr);
    font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    SendMessageW(edit, WM_SETFONT, static_cast<WPARAM>(font.Id), TRUE);
    PumpMessages();
  }
  void TearDown() override {
    DestroyWindow(edit);
    form.reset();
    DeleteObject(font);
  }

  // The screen point just inside the left edge of the character at `pos`.
  POINT ScreenAt(HWND window, std::size_t pos) {
    const LRESULT packed = SendMessageW(window, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
    POINT p{static_cast<SHORT>(LOWORD(packed)) + 1, static_cast<SHORT>(HIWORD(packed)) + 5};
    ClientToScreen(window, &p);
    return p;
  }
  std::pair<std::size_t, std::size_t> Sel(HWND window) {
    DWORD s = 0, e = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {s, e};
  }
  void CtrlKey(int key) {
    user.KeyDown(VK_CONTROL);
    user.Key(key);
    user.KeyUp(VK_CONTROL);
  }
  // Sets the text of both and runs `check` on each.
  template <typename F>
  void InBoth(const TWordCase& c, F check) {
    SetWindowTextW(edit, c.Text);
    rich->SetText(c.Text);
    PumpMessages();
    for (HWND window : {edit, rich->Handle()}) {
      SCOPED_TRACE(window == edit ? "EDIT" : "rich edit");
      check(window);
    }
  }

  std::unique_ptr<TForm> form;
  TRichEdit* rich = nullptr;
  HWND edit;
  HFONT font;
  THeadlessUser user;
};

TEST_F(WordBreaksInControls, CtrlArrowsStopAtTheSamePlacesInBoth) {
  for (const TWordCase& c : kCases) {
    if (!OneLine(c)) continue;
    SCOPED_TRACE(testing::Message() << "at " << c.At << " of " << std::u16string_view(c.Text).size() << " chars");
    InBoth(c, [&](HWND window) {
      SetFocus(window);
      for (const auto& [key, to] : {std::pair{VK_LEFT, c.Prev}, std::pair{VK_RIGHT, c.Next}}) {
        SendMessageW(window, EM_SETSEL, c.At, static_cast<LPARAM>(c.At));
        CtrlKey(key);
        EXPECT_EQ(Sel(window), std::make_pair(to, to)) << (key == VK_LEFT ? "Ctrl+Left" : "Ctrl+Right");
      }
    });
  }
}

TEST_F(WordBreaksInControls, ADoubleClickSelectsTheSameWordInBoth) {
  for (const TWordCase& c : kCases) {
    // Only a character can be clicked.
    if (!OneLine(c) || c.At >= std::u16string_view(c.Text).size()) continue;
    SCOPED_TRACE(testing::Message() << "at " << c.At << " of " << std::u16string_view(c.Text).size() << " chars");
    InBoth(c, [&](HWND window) {
      const POINT p = ScreenAt(window, c.At);
      user.Idle(1000);
      user.DoubleClick(p.x, p.y);
      EXPECT_EQ(Sel(window), std::make_pair(c.WordStart, c.WordEnd));
    });
  }
}

}  // namespace
}  // namespace tabrix
