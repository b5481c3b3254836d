// The save dialog with scripted answers, message dialogs and boxes answered
// by keys, and the per-user form-state file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ControlsTestKit.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/controls/FormState.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix::test {
namespace {

// Fixture for TSaveDialog; each test gets a fresh dialog with no owner.
class SaveDialog : public ::testing::Test {
 protected:
  // Clears the scripted chooser after every test, so a later test that installs none, such as the
  // first one, really runs without a chooser.
  void TearDown() override { HeadlessBackend()->AnswerFileDialogs(nullptr); }
  TSaveDialog dialog{nullptr};
};

TEST_F(SaveDialog, WithoutAChooserItIsCancelled) {
  dialog.FileName = u"Документ.zvk";
  // With no chooser installed, Execute reports false, as a cancel, and the name set beforehand
  // comes back unchanged.
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"Документ.zvk");
}

TEST_F(SaveDialog, ScriptedAnswerGivesTheNameWithTheDefaultExtension) {
  dialog.DefaultExt = u"zvk";
  dialog.Filter = u"Файл документа (*.zvk)|*.zvk|Пакетный файл (*.wpk)|*.wpk";
  // The script accepts with a name that has no extension and a filter index of 0. The dialog
  // appends DefaultExt, giving "/tmp/отчет.zvk", and reports FilterIndex 1, the first filter.
  HeadlessBackend()->AnswerFileDialogs(ScriptedFileDialog({true, u"/tmp/отчет", 0}));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"/tmp/отчет.zvk");
  EXPECT_EQ(dialog.FilterIndex, 1);
  // A name that already carries an extension is kept as given, even though it matches neither
  // DefaultExt nor any filter.
  HeadlessBackend()->AnswerFileDialogs(ScriptedFileDialog({true, u"/tmp/a.b.pdf", 0}));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"/tmp/a.b.pdf");
  // A declined answer makes Execute return false.
  HeadlessBackend()->AnswerFileDialogs(ScriptedFileDialog({false, u"/tmp/x", 0}));
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(SaveDialog, AnotherFilterFiresOnTypeChangeWhichMayRenameTheFile) {
  dialog.Filter = u"Файл документа (*.zvk)|*.zvk|Пакетный файл (*.wpk)|*.wpk";
  dialog.FileName = u"Отчет.zvk";
  std::vector<int> changes;
  // The handler records the index it sees when fired and renames the file to suit the newly chosen
  // filter.
  dialog.OnTypeChange = [&](TObject*) {
    changes.push_back(dialog.FilterIndex);
    dialog.FileName = u"Отчет.wpk";
  };
  UnicodeString shown;
  // The chooser plays a user who picks the second filter: it sets the index, reports the change
  // through TypeChanged, then reads back the name the request now holds.
  HeadlessBackend()->AnswerFileDialogs([&](TFileDialogRequest& r) {
    EXPECT_EQ(r.FileName, u"Отчет.zvk");
    r.FilterIndex = 2;
    r.TypeChanged(2);
    shown = r.FileName;  // what the chooser shows after the change
    return true;
  });
  ASSERT_TRUE(dialog.Execute());
  // The handler ran exactly once with FilterIndex already 2, so the dialog's index is updated
  // before OnTypeChange fires.
  EXPECT_EQ(changes, (std::vector<int>{2}));
  // The rename made inside OnTypeChange reaches the open chooser's request and survives as the
  // dialog's final FileName.
  EXPECT_EQ(shown, u"Отчет.wpk");
  EXPECT_EQ(dialog.FileName, u"Отчет.wpk");
  EXPECT_EQ(dialog.FilterIndex, 2);
}

// The open dialog asks the same chooser in open mode and takes the picked
// name as it is; a cancelled chooser leaves its fields alone.
TEST(OpenDialog, AsksForAnExistingFileAndTakesTheNameAsPicked) {
  TOpenDialog dialog(nullptr);
  dialog.Filter = u"Файл документа (*.zvk)|*.zvk|Все файлы|*";
  dialog.FileName = u"/tmp/старый.zvk";
  EXPECT_FALSE(dialog.Execute());  // no chooser
  // A copy of the request as the chooser saw it, checked after Execute returns.
  TFileDialogRequest seen;
  HeadlessBackend()->AnswerFileDialogs([&](TFileDialogRequest& r) {
    seen = r;
    r.FilterIndex = 2;
    // An extensionless name with no DefaultExt set; the open dialog keeps it as picked.
    r.FileName = u"/tmp/report";
    return true;
  });
  ASSERT_TRUE(dialog.Execute());
  // The request is in open mode and starts from the dialog's current name and filter.
  EXPECT_TRUE(seen.Open);
  EXPECT_EQ(seen.FileName, u"/tmp/старый.zvk");
  EXPECT_EQ(seen.Filter, dialog.Filter);
  EXPECT_EQ(dialog.FileName, u"/tmp/report");
  EXPECT_EQ(dialog.FilterIndex, 2);
  // Cancelling now must not overwrite the name taken from the previous accepted pick.
  HeadlessBackend()->AnswerFileDialogs(ScriptedFileDialog({false, u"/tmp/x", 0}));
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"/tmp/report");
  // There is no fixture here, so the chooser is cleared by hand for the tests that follow.
  HeadlessBackend()->AnswerFileDialogs(nullptr);
}

// Filter strings alternate display name and pattern, separated by '|'; one pattern may hold
// several masks joined by ';'.
TEST(FileDialogFilters, SplitIntoNamesAndPatterns) {
  using Pairs = std::vector<std::pair<UnicodeString, UnicodeString>>;
  EXPECT_EQ(FileDialogFilters(u"A (*.a)|*.a|B|*.b;*.c"), (Pairs{{u"A (*.a)", u"*.a"}, {u"B", u"*.b;*.c"}}));
  // A trailing name with no pattern after it is dropped rather than paired with an empty pattern.
  EXPECT_EQ(FileDialogFilters(u"A|*.a|Lone"), (Pairs{{u"A", u"*.a"}}));
  EXPECT_EQ(FileDialogFilters(u""), Pairs{});
}

// One parameterised case: the buttons shown, the key to press with the characters it types, and
// the modal result expected; name becomes the gtest case name.
struct TDlgCase {
  const char* name;
  TMsgDlgButtons buttons;
  int key;
  const char16_t* chars;
  TModalResult result;
};

class MessageDialogs : public ::testing::TestWithParam<TDlgCase> {};

TEST_P(MessageDialogs, EnterAndEscapeAnswerTheDefaultAndCancelButtons) {
  const TDlgCase& c = GetParam();
  // Later() queues the key for delivery while MessageDlg blocks in its modal loop waiting for an
  // answer.
  THeadlessUser().Later().Key(c.key, c.chars);
  EXPECT_EQ(MessageDlg(u"Сохранить изменения?", TMsgDlgType::mtConfirmation, c.buttons), c.result);
}

// Enter answers the default button, the first one here. Escape answers Cancel, or No when there is
// no Cancel, and OK when OK is the only button.
INSTANTIATE_TEST_SUITE_P(Keys, MessageDialogs,
                         ::testing::Values(TDlgCase{"YesNoCancelEnter", mbYesNoCancel, VK_RETURN, u"\r", mrYes},
                                           TDlgCase{"YesNoCancelEscape", mbYesNoCancel, VK_ESCAPE, u"\x1b", mrCancel},
                                           TDlgCase{"YesNoEscapeIsNo", {mbYes, mbNo}, VK_ESCAPE, u"\x1b", mrNo},
                                           TDlgCase{"OKCancelEnter", mbOKCancel, VK_RETURN, u"\r", mrOk},
                                           TDlgCase{"OKEscape", {mbOK}, VK_ESCAPE, u"\x1b", mrOk},
                                           TDlgCase{"AbortRetryIgnoreEnter", mbAbortRetryIgnore, VK_RETURN, u"\r",
                                                    mrAbort}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageDialog, RussianCaptionsButtonsAndMnemonics) {
  // The form is built but not shown, so its buttons can be inspected before ShowModal.
  std::unique_ptr<TForm> form = CreateMessageDialog(u"Нет доступных принтеров", TMsgDlgType::mtError, mbYesNoCancel);
  EXPECT_EQ(form->Caption(), u"Ошибка");
  auto* yes = dynamic_cast<TButton*>(form->FindComponent(u"Yes"));
  auto* no = dynamic_cast<TButton*>(form->FindComponent(u"No"));
  auto* cancel = dynamic_cast<TButton*>(form->FindComponent(u"Cancel"));
  // Buttons are found by component name, independent of their translated captions.
  ASSERT_TRUE(yes && no && cancel);
  // The ampersand marks each button's mnemonic; Cancel gets none.
  EXPECT_EQ(yes->Caption(), u"&Да");
  EXPECT_EQ(no->Caption(), u"&Нет");
  EXPECT_EQ(cancel->Caption(), u"Отмена");
  // Yes is the default button and Cancel the cancel button, which Enter and Escape answer in the
  // MessageDialogs cases.
  EXPECT_TRUE(yes->Default());
  EXPECT_TRUE(cancel->Cancel);
  // Buttons run left to right in Yes, No, Cancel order.
  EXPECT_LT(yes->Left(), no->Left());
  EXPECT_LT(no->Left(), cancel->Left());
  // Alt+Н answers "Нет".
  THeadlessUser user;
  // The keys are queued from OnShow so they arrive while ShowModal's loop runs; the screenshot
  // script is registered at the same moment.
  form->OnShow = [&](TObject*) {
    HeadlessBackend()->Script([&] { ShootWindow(form->Handle(), "message-dialog"); });
    user.Later().KeyDown(VK_MENU);
    // Key 'Y' carrying the character "н" with Alt held matches the mnemonic of "&Нет".
    user.Later().Key('Y', u"н");
    user.Later().KeyUp(VK_MENU);
  };
  EXPECT_EQ(form->ShowModal(), mrNo);
}

TEST(MessageBox, FlagsChooseButtonsDefaultAndIcon) {
  Application().Title = u"Tabrix";
  THeadlessUser().Later().Key(VK_RETURN, u"\r");
  // MB_DEFBUTTON2 makes No the default, so Enter answers IDNO rather than IDYES.
  EXPECT_EQ(Application().MessageBox(u"Продолжить?", u"", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  THeadlessUser().Later().Key(VK_ESCAPE, u"\x1b");
  // Escape on a Retry/Cancel box answers IDCANCEL.
  EXPECT_EQ(Application().MessageBox(u"Повторить?", u"Печать", MB_RETRYCANCEL), IDCANCEL);
  THeadlessUser().Later().Key(VK_RETURN, u"\r");
  // With no flags the box has only OK, which Enter answers.
  EXPECT_EQ(Application().MessageBox(u"Готово", u"Печать"), IDOK);
  // Nothing scripted: the box ends cancelled, as a closed one.
  EXPECT_EQ(Application().MessageBox(u"Готово", u"Печать", MB_YESNO), IDCANCEL);
}

// ---------------------------------------------------------------------------

class FormStateFile : public ::testing::Test {
 protected:
  // Points XDG_CONFIG_HOME at a folder private to the running test and named after it. It also
  // remembers whether the variable was set, and to what, so TearDown can put it back.
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    saved = old ? old : "";
    hadOld = old != nullptr;
    folder = std::filesystem::path(::testing::TempDir()) /
             ("formstate-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears leftovers of an earlier run, so every test starts without a state file.
    std::filesystem::remove_all(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  // Restores the variable exactly, setting the old value or removing it when it was absent, then
  // deletes the test folder.
  void TearDown() override {
    if (hadOld)
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder);
  }
  // Where the state file is expected: the tabrix folder that UserConfigFolder derives from
  // XDG_CONFIG_HOME.
  std::filesystem::path File() const { return folder / "tabrix" / "forms.state"; }
  std::filesystem::path folder;
  std::string saved;
  // True when XDG_CONFIG_HOME existed before SetUp; the empty saved string alone cannot tell an
  // unset variable from one set to empty.
  bool hadOld = false;
};

TEST_F(FormStateFile, ValuesRoundTripAndTheFileIsWrittenWhole) {
  // UserConfigFolder is XDG_CONFIG_HOME plus "tabrix", and SetUp pointed that variable at the test
  // folder.
  EXPECT_EQ(UserConfigFolder(), (folder / "tabrix").string());
  std::string bytes;
  // Before any write there is no file, and a read reports false.
  EXPECT_FALSE(ReadFormState(u"fmReportPreview", u"Location", bytes));
  // The value holds a zero byte and 0xFF, so the file must keep arbitrary bytes, not a C string.
  ASSERT_TRUE(WriteFormState(u"fmReportPreview", u"Location", std::string("\x01\x00\xFF", 3)));
  // A second form goes into the same file, and the first form's value must survive it.
  ASSERT_TRUE(WriteFormState(u"fmPrintSetup", u"Location", "ab"));
  ASSERT_TRUE(ReadFormState(u"fmReportPreview", u"Location", bytes));
  EXPECT_EQ(bytes, std::string("\x01\x00\xFF", 3));
  ASSERT_TRUE(ReadFormState(u"fmPrintSetup", u"Location", bytes));
  EXPECT_EQ(bytes, "ab");
  // No temporary file stays behind.
  int files = 0;
  // Counts regular files only; after two writes exactly one, the state file itself, must remain.
  for (const auto& e : std::filesystem::directory_iterator(folder / "tabrix")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(FormStateFile, ADamagedFileIsIgnoredAndReplaced) {
  std::filesystem::create_directories(File().parent_path());
  // Each string replaces the file's contents in turn. Reads for both keys must fail on every one,
  // even where a line names the key asked for.
  for (const char* damage : {"garbage\n", "TabrixFormState 1\nform\tLocation\tXYZ\n",
                             "TabrixFormState 1\nno tabs here\n", "TabrixFormState 1\nf\tv\t123\n"}) {
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << damage;
    std::string bytes;
    EXPECT_FALSE(ReadFormState(u"form", u"Location", bytes)) << damage;
    EXPECT_FALSE(ReadFormState(u"f", u"v", bytes)) << damage;
  }
  // Writing over a damaged file succeeds and leaves a file that reads back.
  ASSERT_TRUE(WriteFormState(u"form", u"Location", "x"));
  std::string bytes;
  EXPECT_TRUE(ReadFormState(u"form", u"Location", bytes));
}

// A link planted where a writer would put its temporary file (the process
// id beside the file's name) leads nowhere: the victim stays, the state is
// written.
TEST_F(FormStateFile, ALinkPlantedBesideTheFileIsNeverFollowed) {
  std::filesystem::create_directories(File().parent_path());
  // A file outside the state folder, which would change if a link were written through.
  const std::filesystem::path victim = folder / "victim";
  std::ofstream(victim, std::ios::binary) << "precious";
  const std::string pid = std::to_string(::getpid());
  // The links take the pid-based names a writer may choose for its temporary file, in two
  // spellings.
  for (const std::string& name : {"forms.state.tmp" + pid, "forms.state.~" + pid + "-0.tmp"})
    std::filesystem::create_symlink(victim, File().parent_path() / name);
  ASSERT_TRUE(WriteFormState(u"form", u"Location", "x"));
  std::ifstream in(victim, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The victim's contents are untouched, so neither link was written through.
  EXPECT_EQ(text, "precious");
  std::string bytes;
  // The state still landed in the real file.
  EXPECT_TRUE(ReadFormState(u"form", u"Location", bytes));
  EXPECT_EQ(bytes, "x");
}

TEST_F(FormStateFile, HomeIsUsedWithoutXdgConfigHome) {
  // Without XDG_CONFIG_HOME the folder falls back to HOME/.config/tabrix; TearDown restores the
  // variable afterwards.
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Skips rather than fails where HOME is absent, since there is no expected path then.
  if (!home) GTEST_SKIP() << "HOME is not set";
  EXPECT_EQ(UserConfigFolder(), std::string(home) + "/.config/tabrix");
}

TEST_F(FormStateFile, APlacementIsSavedAndRestored) {
  TForm form(nullptr);
  // The form's name is the key its placement is stored under.
  form.SetName(u"fmReportPreview");
  form.SetBounds(120, 80, 300, 200);
  form.Show();
  ASSERT_TRUE(SaveFormPlacement(&form));
  std::string bytes;
  ASSERT_TRUE(ReadFormState(u"fmReportPreview", u"Location", bytes));
  // The placement is stored as 44 bytes whose first byte, 44, is its own length.
  EXPECT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes[0], 44);
  // The form is moved away so the load can be seen to restore 120 and 300.
  form.SetBounds(10, 10, 100, 100);
  ASSERT_TRUE(LoadFormPlacement(&form));
  EXPECT_EQ(form.Left(), 120);
  EXPECT_EQ(form.Width(), 300);
  // A value of another length is not applied.
  ASSERT_TRUE(WriteFormState(u"fmReportPreview", u"Location", std::string(40, '\0')));
  EXPECT_FALSE(LoadFormPlacement(&form));
  TForm other(nullptr);
  other.SetName(u"fmUnknown");
  // A form with no stored entry loads nothing.
  EXPECT_FALSE(LoadFormPlacement(&other));
}

}  // namespace
}  // namespace tabrix::test
