// Spelling underlines in the button edit: a host switches them on with the
// spell message, a person types, the misspelled words get a red line at the
// text's baseline; small dictionaries made here in the three encodings a
// dictionary may have, and the system's Russian dictionary where installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/ImageMenus.h"
#include "control/editors/ButtonEdit.h"
#include "control/editors/EditorResources.h"
#include "control/spell/DictionaryBytes.h"
#include "control/spell/HunSpell.h"
#include "platform/ControlsTestKit.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::WriteFileBytes;

using testing::Cp1251;
using testing::Latin1;

std::vector<std::u16string> Words(TStrings* s) {
  std::vector<std::u16string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
  std::sort(out.begin(), out.end());
  return out;
}

class Spelling : public test::ControlsForm {
 protected:
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
    ControlsForm::SetUp();
    form->SetBounds(100, 100, 420, 200);
    SpellChecker()->SetCustomDictionaryFileName(Utf8ToUtf16((lists / "customdic.txt").string()));
    edit = Make<TButtonEdit>(10, 10, 400, 24);
    other = Make<TButtonEdit>(10, 150, 100, 21);
    ShowForm();
  }
  void TearDown() override {
    ControlsForm::TearDown();
    DoneEditorResources();
    DoneImageMenus();
  }
  // Dictionaries written here: UTF-8, microsoft-cp1251 and no SET line.
  void UseTestDictionaries() {
    Write("ru_utf", "SET UTF-8\nTRY аеиопрвтклмнс\n", "3\nпривет\nмир\nтекст\n");
    Write("ru_cp", "SET microsoft-cp1251\n" + Cp1251(u"TRY аеиопрвтклмнс\n"), Cp1251(u"2\nкошка\nдом\n"));
    Write("fr_latin", "TRY aeiou\n", Latin1(u"2\ncafé\nnaïve\n"));
    SpellChecker()->SetDictDir(Utf8ToUtf16(dictionaries.Path().string()));
    SpellChecker()->LoadAllDictionaries();
  }
  void Write(const std::string& name, const std::string& aff, const std::string& dic) {
    WriteFileBytes(dictionaries / (name + ".aff"), aff);
    WriteFileBytes(dictionaries / (name + ".dic"), dic);
  }
  void SpellMessage(bool on) { SendMessageW(other->Handle(), BEM_SPELLCHECK, 0, on ? 1 : 0); }
  void TypeInto(TButtonEdit* e, const std::u16string& text) {
    e->SetFocus();
    PumpMessages();
    user.Type(text);
  }
  // The x range of the characters [start, end) of the edit's text.
  std::pair<int, int> Span(int start, int end) {
    const LRESULT a = SendMessageW(edit->Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(start), 0);
    const LRESULT b = SendMessageW(edit->Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(end), 0);
    return {GET_X_LPARAM(a), GET_X_LPARAM(b)};
  }
  // Rows of the edit holding a red pixel between x0 and x1.
  std::vector<int> RedRows(int x0, int x1) {
    std::vector<int> rows;
    for (int y = 0; y < edit->ClientHeight(); ++y)
      for (int x = x0; x < x1; ++x)
        if (Pixel(edit, x, y) == RGB(255, 0, 0)) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  // The lowest row with dark ink between x0 and x1, -1 when none.
  int LowestInk(int x0, int x1) {
    int lowest = -1;
    for (int y = 0; y < edit->ClientHeight(); ++y)
      for (int x = x0; x < x1; ++x) {
        const COLORREF c = Pixel(edit, x, y);
        if (c != RGB(255, 0, 0) && GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) lowest = y;
      }
    return lowest;
  }

  testing::TempFolder dictionaries, lists;
  TButtonEdit* edit = nullptr;
  TButtonEdit* other = nullptr;
};

TEST_F(Spelling, MisspelledWordsInEveryDictionaryEncoding) {
  UseTestDictionaries();
  SpellMessage(true);
  EXPECT_TRUE(SpellCheckActive());
  TypeInto(edit, u"привет превет кошка кошко café cafe дом");
  EXPECT_EQ(Words(MisspelledWords()), (std::vector<std::u16string>{u"cafe", u"кошко", u"превет"}));
  // Switched off: the list empties and nothing is checked.
  SpellMessage(false);
  EXPECT_FALSE(SpellCheckActive());
  EXPECT_EQ(MisspelledWords()->Count(), 0);
  user.Type(u" превет");
  EXPECT_EQ(MisspelledWords()->Count(), 0);
}

TEST_F(Spelling, UnderlineAtTheBaselineForAnyFontSize) {
  UseTestDictionaries();
  SpellMessage(true);
  for (int size : {8, 10, 14, 20}) {
    edit->Font()->SetName(u"Arial");
    edit->Font()->SetSize(size);
    TEXTMETRICW tm{};
    const HDC dc = GetDC(HWND());
    const HGDIOBJ old = SelectObject(dc, edit->Font()->Handle());
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    edit->SetHeight(tm.tmHeight + 8);
    edit->SetText(u"");
    TypeInto(edit, u"превет привет мир");
    other->SetFocus();  // no caret in the way
    PumpMessages();
    const auto bad = Span(0, 6), good = Span(7, 13), ve = Span(3, 5);
    const std::vector<int> red = RedRows(bad.first, bad.second);
    ASSERT_FALSE(red.empty()) << size;
    EXPECT_TRUE(RedRows(good.first, good.second).empty()) << size;
    // The line runs under "ве" (no descenders): just below its lowest ink.
    const int ink = LowestInk(ve.first, ve.second);
    ASSERT_GE(ink, 0) << size;
    EXPECT_GT(red.front(), ink) << size;
    EXPECT_LE(red.front() - ink, 2) << size;
    // It spans the word.
    int covered = 0;
    for (int x = bad.first; x < bad.second; ++x)
      if (Pixel(edit, x, red.front()) == RGB(255, 0, 0)) ++covered;
    EXPECT_GE(covered, bad.second - bad.first - 2) << size;
    if (size == 20) Shoot(form->Handle(), "spelling-underline");
  }
}

TEST_F(Spelling, EveryOccurrenceIsUnderlinedAndPunctuationSplitsWords) {
  UseTestDictionaries();
  SpellMessage(true);
  TypeInto(edit, u"превет,превет.мир;превет");
  EXPECT_EQ(Words(MisspelledWords()), (std::vector<std::u16string>{u"превет"}));
  other->SetFocus();
  PumpMessages();
  for (auto [start, end] : {std::pair{0, 6}, std::pair{7, 13}, std::pair{18, 23}}) {
    const auto span = Span(start, end);
    EXPECT_FALSE(RedRows(span.first + 1, span.second - 1).empty()) << start;
  }
  const auto mir = Span(14, 17);
  EXPECT_TRUE(RedRows(mir.first + 1, mir.second - 1).empty());
  // A misspelled word inside a correct one is not underlined there.
  TStringList* bad = MisspelledWords();
  bad->Clear();
  bad->Add(u"ир");
  edit->Invalidate();
  PumpMessages();
  EXPECT_TRUE(RedRows(mir.first, mir.second).empty());
}

TEST_F(Spelling, TheSystemsRussianDictionary) {
  if (!std::filesystem::exists(std::string(kSystemDictionaryFolder) + "/ru_RU.dic"))
    GTEST_SKIP() << "no Russian dictionary in " << kSystemDictionaryFolder;
  SpellChecker()->SetDictDir(u"");
  SpellMessage(true);
  TypeInto(edit, u"превет мир");
  EXPECT_EQ(Words(MisspelledWords()), (std::vector<std::u16string>{u"превет"}));
  TStringList suggestions;
  SpellChecker()->Suggest(u"превет", &suggestions);
  EXPECT_GE(suggestions.IndexOf(u"привет"), 0);
  other->SetFocus();
  PumpMessages();
  const auto bad = Span(0, 6);
  EXPECT_FALSE(RedRows(bad.first, bad.second).empty());
  // Corrected by typing: the underline goes.
  edit->SetFocus();
  user.Key(VK_HOME);
  user.Key(VK_RIGHT);
  user.Key(VK_RIGHT);
  user.Key(VK_DELETE);
  user.Type(u"и");
  EXPECT_EQ(edit->Text(), u"привет мир");
  EXPECT_EQ(MisspelledWords()->Count(), 0);
  other->SetFocus();
  PumpMessages();
  EXPECT_TRUE(RedRows(0, edit->ClientWidth()).empty());
}

}  // namespace
}  // namespace tabrix
