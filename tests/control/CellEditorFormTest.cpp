// The cell editor host's form (examples/cell-editor) on the headless
// desktop, used as a person uses it: a fresh form closes without a question,
// and Ctrl+S while a cell is being edited saves what was typed; and the
// editor's run, which starts the formats its preview saves in and ends what
// it started also when it fails.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "CellEditorForm.h"
#include "CellEditorRun.h"
#include "control/editors/EditorResources.h"
#include "control/spell/HunSpell.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"
#include "platform/win/window/HeadlessBackend.h"
#include "render/ExternalFormats.h"
#include "support/ChildProcess.h"
#include "support/RecordingPrinter.h"
#include "support/TempFolder.h"

namespace tabrix::test {
namespace {

// The form on the screen with its control focused, as the program starts.
std::unique_ptr<TCellEditorForm> ShownForm() {
  auto form = std::make_unique<TCellEditorForm>(nullptr);
  form->Show();
  form->Control()->SetFocus();
  PumpMessages();
  return form;
}

void Ctrl(THeadlessUser& user, int key) {
  user.KeyDown(VK_CONTROL);
  user.Key(key, std::u16string(1, static_cast<char16_t>(key - 'A' + 1)));
  user.KeyUp(VK_CONTROL);
}

TEST(CellEditorForm, AFreshFormClosesWithoutAskingAndAnEditIsAskedAbout) {
  std::unique_ptr<TCellEditorForm> form = ShownForm();
  EXPECT_FALSE(form->Control()->Modified());
  // A question nobody answers ends cancelled, and the form would stay.
  form->Close();
  EXPECT_FALSE(form->Visible());

  form = ShownForm();
  THeadlessUser user;
  user.Type(u"z");
  user.Key(VK_F2);
  ASSERT_EQ(form->Control()->Root()->GetText(), u"z");
  EXPECT_TRUE(form->Control()->Modified());
  form->Close();
  EXPECT_TRUE(form->Visible());
}

TEST(CellEditorForm, CtrlSWhileACellIsEditedSavesWhatWasTyped) {
  testing::TempFolder folder;
  const UnicodeString file = Utf8ToUtf16((folder / "two.zvk").string());
  {
    TCellEditorForm maker(nullptr);
    TRoot* root = maker.Control()->Root();
    root->Split(2);
    root->Children()->SetText(u"один");
    root->Children()->NextCell()->SetText(u"два");
    maker.Control()->SaveToFile(file);
  }
  auto form = std::make_unique<TCellEditorForm>(nullptr);
  ASSERT_TRUE(form->OpenFile(file));
  form->Show();
  TCellControl* control = form->Control();
  control->SetFocus();
  PumpMessages();
  TCell* first = control->Root()->Children();
  ASSERT_EQ(control->StoredSelectedCell(), first);

  THeadlessUser user;
  user.Key(VK_F2);
  ASSERT_TRUE(control->EditorMode());
  user.Key(VK_END);
  user.Type(u"x");
  Ctrl(user, 'S');
  // The edit went into the document, and the document to its file.
  EXPECT_FALSE(control->EditorMode());
  EXPECT_EQ(first->GetText(), u"одинx");
  EXPECT_FALSE(control->Modified());
  TCellEditorForm reader(nullptr);
  ASSERT_TRUE(reader.OpenFile(file));
  EXPECT_EQ(reader.Control()->Root()->Children()->GetText(), u"одинx");
}

// Save As into a folder where the file cannot be made: the person is told,
// and the document keeps its name, so the next Ctrl+S saves it where it
// came from and nothing is ever made under the refused name.
TEST(CellEditorForm, AFailedSaveAsKeepsTheDocumentsName) {
  testing::TempFolder folder;
  const std::filesystem::path kept = folder / "кадры.zvk";
  std::filesystem::create_directory(folder / "Архив 2026");
  struct Case {
    const char* what;
    std::filesystem::path refused;
  };
  const Case cases[] = {
      {"a folder that is not there", folder / "нет такой" / "копия.zvk"},
      {"a file where the folder should be", kept / "копия.zvk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TCellEditorForm maker(nullptr);
      maker.Control()->Root()->SetText(u"было");
      maker.Control()->SaveToFile(Utf8ToUtf16(kept.string()));
    }
    auto form = std::make_unique<TCellEditorForm>(nullptr);
    ASSERT_TRUE(form->OpenFile(Utf8ToUtf16(kept.string())));
    form->Show();
    form->Control()->SetFocus();
    PumpMessages();
    std::vector<std::string> told;
    Application().OnException = [&](TObject*, const Exception& e) { told.push_back(e.what()); };
    const TFileDialogAnswerer before = HeadlessBackend()->AnswerFileDialogs([&](TFileDialogRequest& request) {
      request.FileName = Utf8ToUtf16(c.refused.string());
      return true;
    });
    THeadlessUser user;
    user.Key(VK_F2);
    user.Key(VK_END);
    user.Type(u"x");
    // File, Сохранить как...
    form->MainMenu()->Items()->Items(0)->Items(2)->Click();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].find("Cannot create file \"" + c.refused.string() + "\""), 0u) << told[0];
    EXPECT_EQ(form->FileName(), Utf8ToUtf16(kept.string()));
    EXPECT_EQ(GetWindowTextString(form->Handle()), u"кадры.zvk");
    EXPECT_TRUE(form->Control()->Modified());

    Ctrl(user, 'S');
    EXPECT_EQ(told.size(), 1u) << told.back();
    EXPECT_FALSE(form->Control()->Modified());
    EXPECT_FALSE(std::filesystem::exists(c.refused));
    TCellEditorForm reader(nullptr);
    ASSERT_TRUE(reader.OpenFile(Utf8ToUtf16(kept.string())));
    EXPECT_EQ(reader.Control()->Root()->GetText(), u"былоx");
    HeadlessBackend()->AnswerFileDialogs(before);
    Application().OnException = nullptr;
  }
}

// A document whose name is not UTF-8 (the cp1251 bytes of "Отчет.zvk" from
// an old archive) is named as it reads in the code page: in the caption, in
// the chooser Save As starts with, and in the messages; the name offered,
// taken as it stands, saves to the document's own file.
TEST(CellEditorForm, ANameThatIsNotUtf8ReadsInTheCodePage) {
  testing::TempFolder folder;
  const std::string cp1251 = "\xCE\xF2\xF7\xE5\xF2.zvk";
  const UnicodeString file = NativeToFileName((folder / cp1251).string());
  const UnicodeString shownFolder = Utf8ToUtf16(folder.Path().string()) + u"/";
  {
    TCellEditorForm maker(nullptr);
    maker.Control()->Root()->SetText(u"было");
    maker.Control()->SaveToFile(file);
  }
  auto form = std::make_unique<TCellEditorForm>(nullptr);
  ASSERT_TRUE(form->OpenFile(file));
  form->Show();
  form->Control()->SetFocus();
  PumpMessages();
  EXPECT_EQ(GetWindowTextString(form->Handle()), u"Отчет.zvk");

  UnicodeString offered;
  const TFileDialogAnswerer before = HeadlessBackend()->AnswerFileDialogs([&](TFileDialogRequest& request) {
    offered = request.FileName;
    return true;
  });
  form->Control()->Root()->SetText(u"стало");
  ASSERT_TRUE(form->SaveAs());
  HeadlessBackend()->AnswerFileDialogs(before);
  EXPECT_EQ(offered, shownFolder + u"Отчет.zvk");
  EXPECT_EQ(form->FileName(), file);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
            1);
  TCellEditorForm reader(nullptr);
  ASSERT_TRUE(reader.OpenFile(file));
  EXPECT_EQ(reader.Control()->Root()->GetText(), u"стало");

  // A file that is not there is told about with its name as it reads.
  UnicodeString told;
  HeadlessBackend()->Script([&] {
    TCustomForm* box = Screen().ActiveForm();
    if (auto* message = box ? dynamic_cast<TLabel*>(box->FindComponent(u"Message")) : nullptr)
      told = message->Caption();
  });
  THeadlessUser().Later().Key(VK_RETURN, u"\r");
  EXPECT_FALSE(form->OpenFile(NativeToFileName((folder / ("\xCD\xE5\xF2 " + cp1251)).string())));
  EXPECT_EQ(told.find(u"Файл \"" + shownFolder + u"Нет Отчет.zvk\" не найден."), 0u) << Utf16ToUtf8(told);
  EXPECT_EQ(GetWindowTextString(form->Handle()), u"Нет Отчет.zvk");
}

// A desktop that, the first time the editor waits for input (its window is
// up), notes how many dictionaries the spell checker holds, no word checked
// yet, and ends the run.
class TDictionaryCountingDesktop final : public TWindowBackend {
 public:
  explicit TDictionaryCountingDesktop(int& count) : FCount(count) {}
  DWORD TickCount() override { return ++FTicks; }
  bool Wait(int) override {
    THunSpell* speller = SpellChecker();
    FCount = speller ? speller->Dictionaries().Count() : -1;
    throw EAbort(u"counted");
  }

 private:
  int& FCount;
  DWORD FTicks = 0;
};

// The editor has its dictionaries read while its window comes up, so that
// the first word checked does not wait for them.
TEST(CellEditorRun, TheDictionariesAreReadFromTheStart) {
  THunSpell found;
  found.LoadAllDictionaries();
  const int installed = found.Dictionaries().Count();
  if (installed == 0) GTEST_SKIP() << "no dictionary this system's spell checker loads";
  testing::TempFolder folder;
  const int counted = testing::InChild([&] {
    if (!std::freopen((folder / "stderr.txt").c_str(), "w", stderr)) return 100;
    int count = -2;
    RunCellEditor({std::make_unique<TDictionaryCountingDesktop>(count), nullptr, nullptr}, nullptr);
    return count;
  });
  EXPECT_EQ(counted, installed);
}

// A desktop on which the person adds a word to the spelling word list and
// the editor then fails, the first time it waits for input.
class TFailingDesktop final : public TWindowBackend {
 public:
  TFailingDesktop(const testing::TempFolder& folder, std::function<void()> fail)
      : FFolder(folder), FFail(std::move(fail)) {}
  DWORD TickCount() override { return ++FTicks; }
  bool Wait(int) override {
    THunSpell* speller = SpellChecker();
    if (!speller) throw std::logic_error("the editor waits without a spell checker");
    speller->SetDictDir(Utf8ToUtf16((FFolder / "no dictionaries").string()));
    speller->SetCustomDictionaryFileName(Utf8ToUtf16((FFolder / "customdic.txt").string()));
    speller->AddToDictionary(u"Звяк");
    FFail();
    return false;
  }

 private:
  const testing::TempFolder& FFolder;
  std::function<void()> FFail;
  DWORD FTicks = 0;
};

// Whatever ends the editor's run after start-up, the spell checker still
// writes the person's word list back, and the failure is told on the
// standard error with exit code 1.
TEST(CellEditorRun, AFailureAfterStartUpStillWritesTheWordListBack) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    const char* told;
  };
  const Case cases[] = {
      {"a failure of the platform", [] { throw EInvalidOperation(u"Канал рабочего стола закрыт"); },
       "Канал рабочего стола закрыт"},
      {"no memory", [] { throw std::bad_alloc(); }, kOutOfMemoryText},
      {"a fault of the program", [] { throw std::logic_error("invariant broken"); }, "invariant broken"},
      // The cp1251 bytes of a name from an old archive read in the code page.
      {"a name that is not UTF-8",
       [] { throw EFOpenError(u"Файл \"" + NativeToFileName("\xCE\xF2\xF7\xE5\xF2.zvk") + u"\" занят"); },
       "Файл \"Отчет.zvk\" занят"},
  };
  // The list as the spell checker writes it: UTF-16LE, CR LF after each word.
  std::string list;
  for (char16_t c : std::u16string(u"Звяк\r\n")) {
    list += static_cast<char>(c & 0xFF);
    list += static_cast<char>(c >> 8);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    const std::filesystem::path stderrFile = folder / "stderr.txt";
    const int code = testing::InChild([&] {
      if (!std::freopen(stderrFile.c_str(), "w", stderr)) return 100;
      int code = 101;  // the failure left the run
      try {
        code = RunCellEditor({std::make_unique<TFailingDesktop>(folder, c.fail), nullptr, nullptr}, nullptr);
      } catch (...) {
      }
      // The child ends without flushing its streams.
      std::fflush(stderr);
      return code;
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(testing::ReadFileBytes(folder / "customdic.txt"), list);
    EXPECT_NE(testing::ReadFileBytes(stderrFile).find(std::string("cell-editor: ") + c.told), std::string::npos)
        << testing::ReadFileBytes(stderrFile);
  }
}

// The formats an installation lists are the editor's own: its person opens
// the preview from the File menu, saves, finds the listed format offered
// after the two built-in ones, picks it, and the listed library writes the
// file. The list comes from the machine-wide settings file here (no
// "Registry.inf" lies beside the test program), read by the same start-up.
TEST(CellEditorRun, ThePreviewsSaveOffersTheFormatsTheInstallationLists) {
  testing::TempFolder folder;
  const std::filesystem::path document = folder / "two.zvk";
  {
    TCellEditorForm maker(nullptr);
    TRoot* root = maker.Control()->Root();
    root->Split(2);
    root->Children()->SetText(u"R0");
    root->Children()->NextCell()->SetText(u"R1");
    maker.Control()->SaveToFile(Utf8ToUtf16(document.string()));
  }
  std::ofstream(folder / "Tabrix.ini") << "[CellFormats]\n"
                                          "Texts=txt,\"" TABRIX_SAVE_TEXTS_LIBRARY "\",,SaveTexts\n";
  const std::filesystem::path saved = folder / "texts.txt";
  const std::filesystem::path offered = folder / "offered.txt";
  const std::filesystem::path stderrFile = folder / "stderr.txt";
  const int code = testing::InChild([&] {
    if (!std::freopen(stderrFile.c_str(), "w", stderr)) return 100;
    ::setenv("TABRIX_WINDIR", folder.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    auto printers = std::make_shared<TRecordingPrinterBackend>();
    printers->List = {TestDestination(u"Office")};
    printers->List[0].IsDefault = true;
    std::unique_ptr<TWindowBackend> desktop = CreateHeadlessBackend();
    auto* headless = static_cast<THeadlessBackend*>(desktop.get());
    headless->AnswerFileDialogs([&](TFileDialogRequest& request) {
      std::ofstream(offered) << Utf16ToUtf8(request.Filter);
      request.FilterIndex = 3;
      request.FileName = Utf8ToUtf16(saved.string());
      return true;
    });
    // File, Предварительный просмотр...: the preview's loop takes the rest.
    headless->Script([] {
      auto* form = dynamic_cast<TCellEditorForm*>(Screen().ActiveForm());
      if (form) form->MainMenu()->Items()->Items(0)->Items(4)->Click();
    });
    headless->Script([] {
      THeadlessUser user;
      Ctrl(user, 'S');
    });
    headless->Script([] { THeadlessUser().Key(VK_ESCAPE, u"\x1B"); });
    const int run = RunCellEditor({std::move(desktop), printers, nullptr}, document.c_str());
    std::fflush(stderr);
    return run;
  });
  EXPECT_EQ(code, 0) << testing::ReadFileBytes(stderrFile);
  EXPECT_EQ(testing::ReadFileBytes(offered), Utf16ToUtf8(kDocumentFilter) + "|Texts (*.txt)|*.txt");
  const std::string bytes = testing::ReadFileBytes(saved);
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  EXPECT_EQ(text, u"R0\nR1\n");
}

}  // namespace
}  // namespace tabrix::test
