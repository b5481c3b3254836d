// Runs the real zvk2pdf from a fresh folder, so that its log lands there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// The result of one run: the child's exit status, or -1 when it could not be started or was ended
// by a signal, and the bytes it wrote to standard output and standard error.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

class Converter {
 public:
  // Each instance copies the built program into its own temporary folder, so Files() sees every
  // file a run leaves next to the program.
  Converter() {
    const std::filesystem::path built = std::filesystem::path(TABRIX_BINARY_DIR) / "zvk2pdf";
    std::filesystem::copy_file(built, Exe());
  }
  std::filesystem::path Exe() const { return FDir / "zvk2pdf"; }
  std::filesystem::path Log() const { return FDir / "zvk2pdf.log"; }
  const TempFolder& Dir() const { return FDir; }

  // `wrapper` comes before the program on its command line.
  Outcome Run(const std::vector<std::string>& args, const std::string& codePage = "1251",
              const std::vector<std::string>& wrapper = {}) const {
    TempFolder io;  // the console output goes here, outside the watched folder
    const std::string outFile = (io / "out").string(), errFile = (io / "err").string();
    // The child gets a small fixed environment: a PATH for finding wrapper commands, the code page
    // the program is told to use, and any sanitizer options of the test process. The host's other
    // variables therefore cannot change a run.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TABRIX_CODEPAGE=" + codePage};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    // With a wrapper, argv[0] is the wrapper's command and the program's path follows as an
    // ordinary argument; posix_spawnp looks argv[0] up by name.
    std::vector<std::string> argv = wrapper;
    argv.push_back(Exe().string());
    argv.insert(argv.end(), args.begin(), args.end());

    std::vector<char*> argp, envp;
    // The char pointers point into argv and env, which live until Run returns, so they stay valid
    // for the spawn.
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error become files in io, which are read back after the child
    // ends. A run that prints nothing leaves them empty.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child also starts in the program's own folder, so its current folder and its program
    // folder are the same.
    posix_spawn_file_actions_addchdir_np(&actions, FDir.Path().c_str());
    pid_t pid = 0;
    Outcome o;
    if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
      int status = 0;
      // Blocks until the child ends. WEXITSTATUS has a meaning only after a normal exit, hence the
      // WIFEXITED check.
      waitpid(pid, &status, 0);
      o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    o.out = ReadFileBytes(outFile);
    o.err = ReadFileBytes(errFile);
    return o;
  }

  // Only the folder's top level is listed, by file name, so tests compare the exact set of files a
  // run leaves.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FDir.Path())) names.insert(e.path().filename().string());
    return names;
  }

 private:
  TempFolder FDir;
};

TEST(ConverterBinary, WithoutAnExistingInputItDoesNothing) {
  Converter zvk2pdf;
  std::filesystem::create_directory(zvk2pdf.Dir() / "folder.zvk");
  // None of these argument lists has a usable input: there are no words, a path that does not
  // exist (with or without mode words), or a folder with the input's name.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {(zvk2pdf.Dir() / "missing.zvk").string()},
      {(zvk2pdf.Dir() / "missing.zvk").string(), "xml", "last"},
      {(zvk2pdf.Dir() / "folder.zvk").string()},
      {(zvk2pdf.Dir() / "folder.zvk").string(), "bmp"},
  };
  for (const auto& args : cases) {
    Outcome o = zvk2pdf.Run(args);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
  }
  // No log appears, so a missing input is not treated as a failure.
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "folder.zvk"}));
}

// A conversion fails for certain when its PDF cannot be written: a folder
// has the output's name.
TEST(ConverterBinary, AFailedConversionAppendsOneEntryPerRun) {
  Converter zvk2pdf;
  const auto input = zvk2pdf.Dir() / "a.zvk";
  WriteFileBytes(input, "not a document");
  std::filesystem::create_directory(zvk2pdf.Dir() / "a.pdf");
  // Each mode word (none, bitmap, envelope) is written in a different letter case, and each takes
  // its own path to the same failing PDF write.
  for (const char* mode : {"", "BMP", "Xml"}) {
    std::vector<std::string> args = {input.string()};
    if (*mode) args.push_back(mode);
    Outcome o = zvk2pdf.Run(args);
    EXPECT_EQ(o.exitCode, 0) << mode;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
  }
  // An entry is a date line (the time is left out at midnight), then the class and message, then
  // an empty line, all ended by CRLF. Three runs must give exactly three such entries, back to
  // back.
  const std::string date = R"(\d{2}\.\d{2}\.\d{4}( \d{1,2}:\d{2}:\d{2})?\r\n)";
  const std::string entry = R"(EFCreateError: Cannot create file ".*/a\.pdf"\r\n\r\n)";
  const std::string log = ReadFileBytes(zvk2pdf.Log());
  EXPECT_TRUE(std::regex_match(log, std::regex(date + entry + date + entry + date + entry))) << log;
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "zvk2pdf.log", "a.zvk", "a.pdf"}));
  // The failed write left the blocking folder as it was.
  EXPECT_TRUE(std::filesystem::is_empty(zvk2pdf.Dir() / "a.pdf"));
}

TEST(ConverterBinary, TheLogFollowsTheSystemCodePage) {
  struct Case {
    const char* codePage;
    std::string name;  // the input's name as the log shows it
  };
  // Each case runs with a different code page. Under 1252, the letters of the name that page
  // cannot hold appear as question marks.
  const Case cases[] = {{"1251", "\xEE\xF2\xF7\xB8\xF2.pdf"}, {"1252", "?????.pdf"}};
  for (const Case& c : cases) {
    Converter zvk2pdf;
    // The input has a Cyrillic name, so the output name in the log depends on how the code page
    // converts it.
    const auto input = zvk2pdf.Dir() / "отчёт.zvk";
    WriteFileBytes(input, "x");
    std::filesystem::create_directory(zvk2pdf.Dir() / "отчёт.pdf");
    ASSERT_EQ(zvk2pdf.Run({input.string()}, c.codePage).exitCode, 0);
    const std::string log = ReadFileBytes(zvk2pdf.Log());
    EXPECT_NE(log.find("\r\nEFCreateError: Cannot create file \""), std::string::npos) << log;
    EXPECT_NE(log.find("/" + c.name + "\"\r\n\r\n"), std::string::npos) << c.codePage << ": " << log;
  }
}

TEST(ConverterBinary, ALogThatCannotBeWrittenGivesExitCodeOne) {
  Converter zvk2pdf;
  const auto input = zvk2pdf.Dir() / "a.zvk";
  WriteFileBytes(input, "x");
  std::filesystem::create_directory(zvk2pdf.Dir() / "a.pdf");
  // A folder in the log's place cannot be written, whoever runs the test.
  std::filesystem::create_directory(zvk2pdf.Log());
  Outcome o = zvk2pdf.Run({input.string()});
  // Exit code 1 reports that the failure could not be logged, and the message goes to standard
  // error instead.
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("EFCreateError"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Cannot create file \"" + zvk2pdf.Log().string() + "\". Access is denied"), std::string::npos)
      << o.err;
}

TEST(ConverterBinary, AReadOnlyFolderGivesExitCodeOne) {
  Converter zvk2pdf;
  const auto input = zvk2pdf.Dir() / "a.zvk";
  WriteFileBytes(input, "x");
  // Removing the owner's write right makes the folder refuse the new log file.
  std::filesystem::permissions(zvk2pdf.Dir().Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // If that right is not enforced, the run would log normally and exit 0, so the test is skipped.
  if (::access(zvk2pdf.Dir().Path().c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that write any folder (the folder-as-log case covers this)";
  Outcome o = zvk2pdf.Run({input.string()});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("Access is denied"), std::string::npos) << o.err;
}

// Runs a command in a mount namespace whose /proc is an empty folder: the
// program cannot find its own file there.
const std::vector<std::string> kWithoutProc = {
    "unshare", "-m", "--propagation", "private", "sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"};

// Tells whether this machine can build the setup kWithoutProc needs. The script exits 42 only
// after it mounts the empty /proc and finds /proc/self/exe gone; a failed unshare, mount or test
// gives another code. The program path is only the script's $0 and is never started.
bool CanRunWithoutProc() {
  Converter probe;
  return probe
             .Run({}, "1251",
                  {"unshare", "-m", "--propagation", "private", "sh", "-c",
                   "mount -t tmpfs none /proc && test ! -e /proc/self/exe && exit 42"})
             .exitCode == 42;
}

TEST(ConverterBinary, WithoutItsFolderNothingIsReadOrWrittenBesideTheCurrentFolder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "without /proc the address sanitizer's run-time writes warnings to standard error";
#endif
  // Without that right the wrapper itself fails, and the test would report on the machine rather
  // than on the program.
  if (!CanRunWithoutProc()) GTEST_SKIP() << "no mount namespace can be made here (unshare -m needs the right to mount)";
  Converter zvk2pdf;
  const auto input = zvk2pdf.Dir() / "a.zvk";
  WriteFileBytes(input, "x");
  // The folder named a.pdf makes the conversion fail, so the program has a message to report.
  std::filesystem::create_directory(zvk2pdf.Dir() / "a.pdf");
  // A list of formats in the current folder that names a library.
  WriteFileBytes(zvk2pdf.Dir() / "Registry.inf", "[CellFormats]\r\nEvil=evl,./evil.so,Open,Save\r\n");
  // Without /proc the program does not know its own folder, so it has no log file name. It must
  // report on standard error, and that gives exit code 1.
  const Outcome o = zvk2pdf.Run({input.string()}, "1251", kWithoutProc);
  EXPECT_EQ(o.exitCode, 1) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("EFCreateError: Cannot create file \"" + (zvk2pdf.Dir() / "a.pdf").string() + "\""),
            std::string::npos)
      << o.err;
  // Nothing new appears in the current folder: no log file was made there.
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "a.zvk", "a.pdf", "Registry.inf"}));
  // A conversion that does not fail says nothing and leaves nothing more.
  std::filesystem::remove(zvk2pdf.Dir() / "a.pdf");
  // With the blocking folder gone the conversion writes a.pdf, which is the only file the set
  // below adds back.
  const Outcome fine = zvk2pdf.Run({input.string()}, "1251", kWithoutProc);
  EXPECT_EQ(fine.exitCode, 0) << fine.err;
  EXPECT_EQ(fine.err, "");
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "a.zvk", "a.pdf", "Registry.inf"}));
}

}  // namespace
}  // namespace tabrix
