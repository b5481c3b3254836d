// The cell editor host on a real X display, saving as a person keeps
// documents: reached from a desktop folder through symbolic links, shared
// by a second hard link, in a folder that takes no new file; Save As into a
// folder that refuses it. And the editor program itself, saving past a
// file-size limit and out of memory: it tells the person and keeps running,
// and a later save goes through.
//
// Screenshots go to gtk-artifacts under the build folder and are kept when
// the test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"
#include "gtk/GtkWindowManager.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::SettleUntil;
using test::Shell;
using test::TSteps;

constexpr char16_t kEdited[] = u"edited";

// A folder made immutable for a scope, and free again after it, also when
// an assertion ends the test.
class TImmutable {
 public:
  explicit TImmutable(fs::path folder) : FFolder(std::move(folder)), FOn(testing::SetImmutable(FFolder, true)) {}
  ~TImmutable() {
    if (FOn) testing::SetImmutable(FFolder, false);
  }
  TImmutable(const TImmutable&) = delete;
  TImmutable& operator=(const TImmutable&) = delete;
  bool On() const { return FOn; }

 private:
  fs::path FFolder;
  bool FOn;
};

// Whether the document in `file` holds a cell with `text`.
bool DocumentHolds(const fs::path& file, const char16_t* text) {
  auto control = TCustomCellControl::CreateInvisible();
  try {
    TFileStream stream(NativeToFileName(file.string()), fmOpenRead);
    if (!control->LoadFromStream(&stream)) return false;
  } catch (const Exception&) {
    return false;
  }
  return test::FindCell(control->Root(), text) != nullptr;
}

// A message box of ours over `main` with the keyboard: its text.
std::string MessageShown(TCustomForm& main) {
  TCustomForm* active = Screen().ActiveForm();
  if (!active || active == &main || !test::HasKeyboard(active->Handle())) return "";
  auto* label = dynamic_cast<TLabel*>(active->FindComponent(u"Message"));
  return label ? Utf16ToUtf8(label->Caption()) : "";
}

class GtkCellEditorSave : public test::TEditorTest {
 protected:
  // The cell "от 13.12.2026" of the sample gets the text "edited" typed
  // over it, and Ctrl+S saves; whether the save ended (the document no
  // longer modified).
  bool EditAndSave(TCellEditorForm& form) {
    TCellControl* control = form.Control();
    SelectCell(control, test::FindCell(control->Root(), u"от 13.12.2026"));
    Shell("xdotool type --delay 20 " + Utf16ToUtf8(kEdited) + " && xdotool key Return ctrl+s");
    return SettleUntil(30000,
                       [&] { return !control->Modified() && test::FindCell(control->Root(), kEdited) != nullptr; });
  }
};

// Documents kept as people keep them, opened in the editor by the name the
// person has for them, edited and saved with Ctrl+S: the document itself
// holds the edit, every link stays what it was, the folder holds nothing
// new.
TEST_F(GtkCellEditorSave, ADocumentReachedThroughLinksIsSavedWhereItIs) {
  const fs::path desk = Folder / "Рабочий стол", archive = Folder / "Архив 2026";
  struct Case {
    const char* what;
    // Makes the document and the names towards it; answers the name opened.
    std::function<fs::path(const fs::path& document)> make;
    bool immutable;  // the archive takes no new file while the editor saves
  };
  const Case cases[] = {
      {"relative link",
       [&](const fs::path&) {
         fs::create_symlink("../Архив 2026/отчёт.zvk", desk / "отчёт.zvk");
         return desk / "отчёт.zvk";
       },
       false},
      {"chain of two links",
       [&](const fs::path& document) {
         fs::create_symlink(document, desk / "ярлык");
         fs::create_symlink("ярлык", desk / "отчёт.zvk");
         return desk / "отчёт.zvk";
       },
       false},
      {"second hard link",
       [&](const fs::path& document) {
         fs::create_hard_link(document, desk / "отчёт.zvk");
         return desk / "отчёт.zvk";
       },
       false},
      {"immutable folder", [&](const fs::path& document) { return document; }, true},
  };
  setenv("XDG_CACHE_HOME", (Folder / "cache").c_str(), 1);
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++step;
    fs::remove_all(desk);
    fs::remove_all(archive);
    fs::create_directory(desk);
    fs::create_directory(archive);
    const fs::path document = archive / "отчёт.zvk";
    fs::copy_file(Sample(), document);
    ASSERT_EQ(::chmod(document.c_str(), 0640), 0);
    const struct stat before = [&] {
      struct stat st {};
      ::stat(document.c_str(), &st);
      return st;
    }();
    const fs::path opened = c.make(document);
    std::optional<TImmutable> frozen;
    if (c.immutable) {
      frozen.emplace(archive);
      if (!frozen->On()) {
        std::cerr << "[ SKIPPED  ] " << c.what << ": no immutable folders here\n";
        continue;
      }
    }
    TCellEditorForm& form = OpenEditor(opened);
    ASSERT_TRUE(EditAndSave(form)) << "the save never ended";
    Shot(form, "saved-" + std::to_string(step));
    frozen.reset();

    EXPECT_TRUE(DocumentHolds(document, kEdited)) << "the document itself was not saved";
    EXPECT_EQ(fs::status(document).permissions(), fs::perms(0640));
    struct stat after {};
    ASSERT_EQ(::stat(document.c_str(), &after), 0);
    if (c.immutable || fs::is_regular_file(fs::symlink_status(opened))) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the document is another file now";
      EXPECT_TRUE(DocumentHolds(opened, kEdited));
    } else {
      EXPECT_TRUE(fs::is_symlink(opened)) << "the link became a file";
    }
    EXPECT_EQ(fs::directory_iterator(archive)->path().filename(), "отчёт.zvk");
    EXPECT_EQ(std::distance(fs::directory_iterator(archive), fs::directory_iterator()), 1);
    EXPECT_EQ(form.FileName(), Utf8ToUtf16(opened.string()));
  }
  unsetenv("XDG_CACHE_HOME");
}

// Save As, through the toolkit's chooser, into a folder that takes no file:
// the person is told "Cannot create file", the title keeps the document's
// name, and the next Ctrl+S saves the document where it came from.
TEST_F(GtkCellEditorSave, AFailedSaveAsKeepsTheName) {
  const fs::path refusing = Folder / "Только чтение";
  fs::create_directory(refusing);
  const TImmutable frozen(refusing);
  if (!frozen.On()) GTEST_SKIP() << "no immutable folders here";
  const fs::path sample = Folder / "sample.zvk", refused = refusing / "копия.zvk";
  // Failures of the menu's commands are told in a message box, as the
  // editor program tells them.
  Application().OnException = [](TObject*, const Exception& e) {
    MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
  };
  struct TQuiet {
    ~TQuiet() { Application().OnException = nullptr; }
  } quiet;
  TCellEditorForm& form = OpenEditor(sample);
  TCellControl* control = form.Control();
  SelectCell(control, test::FindCell(control->Root(), u"от 13.12.2026"));
  Shell("xdotool type --delay 20 " + Utf16ToUtf8(kEdited) + " && xdotool key Return");
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->Modified(); }));

  std::string told;
  {
    TSteps user;
    user.Then("the File menu's Save As", [] { Shell(test::FileMenuKeys(test::kFileSaveAs)); })
        .Then(
            "Сохранить как on the screen", [] { return test::ToolkitWindowShown("Сохранить как"); },
            [] { Shell("xdotool search --name '^Сохранить как$' windowfocus --sync"); })
        .Then(
            "Сохранить как with the keyboard", [] { return test::ToolkitWindowHasKeyboard("Сохранить как"); },
            [&] { Shell("xdotool key ctrl+a && xdotool type '" + refused.string() + "' && xdotool key Return"); })
        .Then(
            "the message", [&] { return !(told = MessageShown(form)).empty(); },
            [&] {
              Picture(*Screen().ActiveForm(), "save-as-refused");
              Shell("xdotool key Return");
            });
    SettleUntil(120000, [&] { return user.Over() && Screen().ActiveForm() == &form; });
    EXPECT_EQ(user.Failure(), "");
  }
  EXPECT_EQ(told.find("Cannot create file \"" + refused.string() + "\""), 0u) << told;
  EXPECT_EQ(form.FileName(), Utf8ToUtf16(sample.string()));
  EXPECT_EQ(Utf16ToUtf8(GetWindowTextString(form.Handle())), "sample.zvk");
  EXPECT_TRUE(control->Modified());

  // Without a window manager the keyboard comes back with a click.
  ASSERT_EQ(test::Click(TPoint(form.Left() + 100, form.Top() + 10)), 0);
  ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
  Shell("xdotool key ctrl+s");
  ASSERT_TRUE(SettleUntil(30000, [&] { return !control->Modified() || !MessageShown(form).empty(); }));
  EXPECT_EQ(MessageShown(form), "") << "the next save tried the refused name again";
  Shot(form, "saved-after-refusal");
  EXPECT_FALSE(control->Modified());
  EXPECT_TRUE(DocumentHolds(sample, kEdited));
  EXPECT_FALSE(fs::exists(refused));
}

// A document whose name is not UTF-8 (the cp1251 bytes of "Отчет.zvk"):
// the caption and the chooser of Save As show the name as it reads, and the
// name offered, taken with Return, saves the document's own file.
TEST_F(GtkCellEditorSave, SaveAsOffersANameThatIsNotUtf8AsItReads) {
  const fs::path document = Folder / "\xCE\xF2\xF7\xE5\xF2.zvk";
  fs::copy_file(Sample(), document);
  // OpenEditor names files in UTF-8; this name keeps its bytes.
  TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
  ASSERT_TRUE(form.OpenFile(NativeToFileName(document.string())));
  TCellControl* control = form.Control();
  EXPECT_EQ(GetWindowTextString(form.Handle()), u"Отчет.zvk");
  SelectCell(control, test::FindCell(control->Root(), u"от 13.12.2026"));
  Shell("xdotool type --delay 20 " + Utf16ToUtf8(kEdited) + " && xdotool key Return");
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->Modified(); }));
  TSteps user;
  user.Then("the File menu's Save As", [] { Shell(test::FileMenuKeys(test::kFileSaveAs)); })
      .Then(
          "Сохранить как on the screen", [] { return test::ToolkitWindowShown("Сохранить как"); },
          [] { Shell("xdotool search --name '^Сохранить как$' windowfocus --sync"); })
      .Then(
          "Сохранить как with the keyboard", [] { return test::ToolkitWindowHasKeyboard("Сохранить как"); },
          [&] {
            test::TXwd xwd;
            if (test::GrabScreen(xwd)) {
              setenv("TABRIX_SCREENSHOTS", Artifacts().c_str(), 1);
              test::WriteScreenShot(xwd, "save-as-offers");
            }
            Shell("xdotool key Return");
          })
      .Then(
          "saved", [&] { return !control->Modified(); }, [] {});
  SettleUntil(120000, [&] { return user.Over(); });
  EXPECT_EQ(user.Failure(), "");
  EXPECT_TRUE(DocumentHolds(document, kEdited)) << "the document's own file was not saved";
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path()), fs::directory_iterator()), 2)
      << "a file of another name was made";
  EXPECT_EQ(form.FileName(), NativeToFileName(document.string()));
  EXPECT_EQ(GetWindowTextString(form.Handle()), u"Отчет.zvk");
}

// ----------------------------------------------------- the editor program

// The editor program on the display with one document, its limits set
// before it starts; ended by the destructor, also when a test fails. With a
// `home`, it runs as the ordinary user nobody, with that folder as home.
class TEditorProgram {
 public:
  TEditorProgram(const fs::path& document, const fs::path& errors, rlim_t fileSizeLimit,
                 const fs::path& home = fs::path()) {
    const fs::path program = fs::path(TABRIX_BINARY_DIR) / "examples" / "cell-editor";
    FPid = ::fork();
    if (FPid == 0) {
      const int log = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(log, 1);
      ::dup2(log, 2);
      // The hard limit stays open, so the test can lift the limit later.
      const rlimit limit{fileSizeLimit, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // One malloc arena: the address space the editor holds is then what it
      // uses, and not also an arena its dictionary worker left reserved,
      // which a limit on the address space would leave free for the save.
      setenv("MALLOC_ARENA_MAX", "1", 1);
      if (!home.empty()) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        ::execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program.c_str(),
                 document.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      ::execl(program.c_str(), program.c_str(), document.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~TEditorProgram() {
    if (!Running()) return;
    ::kill(FPid, SIGKILL);
    int status;
    ::waitpid(FPid, &status, 0);
  }
  TEditorProgram(const TEditorProgram&) = delete;
  TEditorProgram& operator=(const TEditorProgram&) = delete;

  pid_t Pid() const { return FPid; }
  // Whether one of the program's threads has the name `name`.
  bool HasThread(const std::string& name) const {
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(FPid) + "/task", error)) {
      std::ifstream comm(task.path() / "comm");
      std::string line;
      if (std::getline(comm, line) && line == name) return true;
    }
    return false;
  }
  // Whether the program still runs; once it ended, how (ExitText).
  bool Running() {
    if (FPid <= 0 || FEnded) return false;
    int status = 0;
    if (::waitpid(FPid, &status, WNOHANG) != FPid) return true;
    FEnded = true;
    FExit = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "status " + std::to_string(WEXITSTATUS(status));
    return false;
  }
  const std::string& ExitText() const { return FExit; }

 private:
  pid_t FPid = -1;
  bool FEnded = false;
  std::string FExit;
};

// Which file holds the name, and when it was last written: a save that
// wrote the same bytes again still shows.
std::string Stamp(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "";
  return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Polls `done` every 50 ms for at most `ms`; whether it held.
bool WaitUntil(int ms, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    ::usleep(50000);
  }
  return true;
}

std::string ScreenShot(const std::string& name) {
  test::TXwd xwd;
  return test::GrabScreen(xwd) ? test::WriteScreenShot(xwd, name) : "(no screenshot)";
}

// A document of `rows` rows of long text, about 850 bytes a row.
void WriteLongDocument(const fs::path& file, int rows) {
  auto control = TCustomCellControl::CreateInvisible();
  TRoot* root = control->Root();
  root->SetVertical(true);
  for (int r = 1; r < rows; ++r) root->AddCell(r * 10);
  for (TCell* row = root->FirstCell(); row; row = row->NextCell()) row->SetSelfText(UnicodeString(400, u'a'));
  control->SaveToFile(Utf8ToUtf16(file.string()));
}

class GtkCellEditorProgram : public test::TEditorTest {
 protected:
  void SetUp() override {
    test::TEditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!fs::exists(fs::path(TABRIX_BINARY_DIR) / "examples" / "cell-editor")) GTEST_SKIP() << "no cell-editor";
    if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
    fs::create_directories(Artifacts());
    setenv("TABRIX_SCREENSHOTS", Artifacts().c_str(), 1);
  }

  // Types into the program's selected cell and saves with Ctrl+S, then
  // waits for the error box over it; whether it came while the program ran.
  bool EditSaveAndMeetTheError(TEditorProgram& editor, const std::string& title) {
    if (!WaitUntil(60000, [&] { return !editor.Running() || test::XGeometry(title).right != 0; })) return false;
    Shell("xdotool search --name '^" + title + "$' windowactivate --sync");
    Shell("xdotool type --delay 20 x && xdotool key ctrl+s");
    return WaitUntil(60000, [&] { return !editor.Running() || !test::XWindow("Ошибка").empty(); }) && editor.Running();
  }
  // Closes the error box with Return and saves again with Ctrl+S until
  // `document` is written; whether it was. The form takes keys again only
  // once the message's loop has ended, a moment after its window went.
  bool DismissAndSaveAgain(const fs::path& document, const std::string& stamp) {
    // The window manager gives the keyboard back to the editor once the
    // box is gone.
    Shell("xdotool key Return");
    WaitUntil(20000, [] { return test::XWindow("Ошибка").empty(); });
    return WaitUntil(60000, [&] {
      Shell("xdotool key ctrl+s");
      return WaitUntil(3000, [&] { return Stamp(document) != stamp; });
    });
  }
};

// Past the file-size limit the save fails with the full-disk case's kind of
// message, and the editor runs on: once the limit is lifted, Ctrl+S saves.
TEST_F(GtkCellEditorProgram, ASavePastTheFileSizeLimitIsToldAndTheEditorRunsOn) {
  const fs::path document = Folder / "Архив 2026" / "отчёт.zvk";
  fs::create_directory(Folder / "Архив 2026");
  fs::copy_file(Sample(), document);
  const std::string earlier = testing::ReadFileBytes(document), stamp = Stamp(document);
  TEditorProgram editor(document, Artifacts() / "stderr.txt", 16 * 1024);
  const bool told = EditSaveAndMeetTheError(editor, "отчёт.zvk");
  const std::string shot = ScreenShot("file-size-limit");
  ASSERT_TRUE(told) << "the editor ended (" << editor.ExitText() << ") " << shot;
  EXPECT_EQ(testing::ReadFileBytes(document), earlier);
  EXPECT_EQ(Stamp(document), stamp);
  const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(editor.Pid(), RLIMIT_FSIZE, &none, nullptr), 0)
      << std::strerror(errno) << ", editor " << (editor.Running() ? "running" : editor.ExitText());
  EXPECT_TRUE(DismissAndSaveAgain(document, stamp))
      << "the later save did not go through " << ScreenShot("saved-again");
  EXPECT_TRUE(editor.Running()) << editor.ExitText();
}

// Out of memory in the save (a large document, the address space held to
// a little more than the editor has once it shows the document): the person
// is told, and once there is memory again Ctrl+S saves.
TEST_F(GtkCellEditorProgram, OutOfMemoryInASaveIsToldAndTheEditorRunsOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not go together";
#endif
  const fs::path document = Folder / "большой.zvk";
  WriteLongDocument(document, 21000);
  ASSERT_GT(fs::file_size(document), 9'000'000u);
  const std::string earlier = testing::ReadFileBytes(document), stamp = Stamp(document);
  TEditorProgram editor(document, Artifacts() / "stderr.txt", RLIM_INFINITY);
  ASSERT_TRUE(WaitUntil(60000, [&] { return !editor.Running() || test::XGeometry("большой.zvk").right != 0; }));
  // The dictionaries load on a thread of their own while the window comes;
  // the limit is measured once that load has taken what it keeps.
  ASSERT_TRUE(WaitUntil(60000, [&] { return !editor.Running() || !editor.HasThread("dictionaries"); }));
  // The address space the editor has now, and a little room above it.
  std::ifstream status("/proc/" + std::to_string(editor.Pid()) + "/status");
  std::string line;
  long vmKb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) vmKb = std::atol(line.c_str() + 7);
  ASSERT_GT(vmKb, 0);
  const rlimit tight{static_cast<rlim_t>(vmKb + 6 * 1024) * 1024, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(editor.Pid(), RLIMIT_AS, &tight, nullptr), 0);
  const bool told = EditSaveAndMeetTheError(editor, "большой.zvk");
  const std::string shot = ScreenShot("out-of-memory");
  ASSERT_TRUE(told) << "the editor ended (" << editor.ExitText() << ") " << shot;
  EXPECT_EQ(testing::ReadFileBytes(document), earlier);
  EXPECT_EQ(Stamp(document), stamp);
  const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(editor.Pid(), RLIMIT_AS, &none, nullptr), 0)
      << std::strerror(errno) << ", editor " << (editor.Running() ? "running" : editor.ExitText());
  EXPECT_TRUE(DismissAndSaveAgain(document, stamp))
      << "the later save did not go through " << ScreenShot("saved-again");
  EXPECT_TRUE(editor.Running()) << editor.ExitText();
}

// An ordinary user (nobody) in a folder of their own saves with Ctrl+S a
// document they may not write: their own read-only one with a second link,
// or another user's. The save is refused ("Access is denied" in the error
// box), and the document, its links, owner and mode stay as they were.
TEST_F(GtkCellEditorProgram, ADocumentTheUserMayNotWriteIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the editor as another user";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool secondLink;
  };
  const Case cases[] = {
      {"own read-only document with a second link", kNobody, 0444, true},
      {"another user's document", 0, 0644, false},
  };
  ASSERT_EQ(::chmod(Folder.Path().c_str(), 0711), 0);
  const fs::path home = Folder / "дом";
  fs::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "refused-" + std::to_string(++step);
    const fs::path desk = home / name;
    fs::create_directory(desk);
    ASSERT_EQ(::chown(desk.c_str(), kNobody, kNobody), 0);
    const fs::path document = desk / "отчёт.zvk";
    fs::copy_file(Sample(), document);
    ASSERT_EQ(::chown(document.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(document.c_str(), c.mode), 0);
    if (c.secondLink) fs::create_hard_link(document, desk / "копия.zvk");
    struct stat before {};
    ASSERT_EQ(::stat(document.c_str(), &before), 0);
    const std::string earlier = testing::ReadFileBytes(document);
    const auto entries = std::distance(fs::directory_iterator(desk), fs::directory_iterator());
    {
      TEditorProgram editor(document, Artifacts() / (name + "-stderr.txt"), RLIM_INFINITY, home);
      const bool told = EditSaveAndMeetTheError(editor, "отчёт.zvk");
      const std::string shot = ScreenShot(name);
      ASSERT_TRUE(told) << "no error box; the editor " << (editor.Running() ? "runs" : editor.ExitText()) << " " << shot
                        << " " << testing::ReadFileBytes(Artifacts() / (name + "-stderr.txt"));
      Shell("xdotool key Return");
      WaitUntil(20000, [] { return test::XWindow("Ошибка").empty(); });
      EXPECT_TRUE(editor.Running()) << editor.ExitText();
    }
    struct stat after {};
    ASSERT_EQ(::stat(document.c_str(), &after), 0);
    EXPECT_EQ(testing::ReadFileBytes(document), earlier);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(desk), fs::directory_iterator()), entries);
  }
}

}  // namespace
}  // namespace tabrix
