// The converter meeting what a server's system does to it: signals while the
// PDF is written, a file-size limit, many runs failing into one log at
// once, names from old archives that are not UTF-8, and a log that cannot
// be written or is not a plain file. Whatever happens, no partial file
// stays behind, no log entry is lost or torn, and a failure is never
// silent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "integration/ConverterCopy.h"
#include "integration/Fixtures.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::Converter;
using testing::ReadFileBytes;
using testing::RowsDocument;
using testing::WriteFileBytes;

// A document of `pages` pages: one row as tall as most of a page each.
std::string PagesDocument(int pages) {
  RowsDocument doc;
  for (int i = 1; i <= pages; ++i) doc.Texts.push_back("page " + std::to_string(i));
  doc.RowHeight = 900;
  return testing::BuildRowsDocument(doc);
}

// True once process `pid` holds a file in `folder` other than `except`: the
// PDF being written, named or not.
bool WritesInto(pid_t pid, const std::filesystem::path& folder, const std::filesystem::path& except) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    if (ec) continue;
    if (target.parent_path() == folder && target != except) return true;
  }
  return false;
}

// A signal as soon as the PDF is being written ends the run by that signal
// and leaves the folder as it was: no PDF, no temporary file, no log.
TEST(ConverterFaults, ASignalDuringTheSaveLeavesNothing) {
  const std::string document = PagesDocument(2000);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    Converter zvk2pdf;
    const auto input = zvk2pdf / "long.zvk";
    WriteFileBytes(input, document);
    const std::set<std::string> before = zvk2pdf.Files();
    const pid_t pid = zvk2pdf.Start({input.string()});
    ASSERT_GT(pid, 0);
    bool seen = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!seen && std::chrono::steady_clock::now() < giveUp) {
      seen = WritesInto(pid, std::filesystem::canonical(zvk2pdf.Folder()), std::filesystem::canonical(input));
      if (seen) {
        ::kill(pid, sig);
      } else {
        // Stop looking once the run has ended on its own (an ended child
        // keeps its /proc entry until it is reaped, so ask without reaping).
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    int ended = 0;
    const int code = testing::WaitProcess(pid, &ended);
    ASSERT_TRUE(seen) << "the run ended (code " << code << ") before its PDF was seen being written";
    EXPECT_EQ(ended, sig) << "exit code " << code;
    EXPECT_EQ(zvk2pdf.Files(), before);
  }
}

// Past a file-size limit the write fails instead of the signal killing the
// run: the temporary file goes, the failure is logged as what it was, the
// run ends well.
TEST(ConverterFaults, AFileSizeLimitIsALoggedFailure) {
  Converter zvk2pdf;
  const auto input = zvk2pdf / "long.zvk";
  WriteFileBytes(input, PagesDocument(20));
  const std::set<std::string> before = zvk2pdf.Files();
  // 16 blocks of 1 KiB: far less than twenty raster pages.
  const testing::ProcessOutcome o = testing::RunProcess(
      {"/bin/sh", "-c", "ulimit -f 16 && exec \"$0\" \"$@\"", zvk2pdf.Exe().string(), input.string(), "bmp"},
      zvk2pdf.Folder(), Converter::Environment());
  EXPECT_EQ(o.ExitCode, 0) << o.Err;
  EXPECT_EQ(o.Out + o.Err, "");
  std::set<std::string> after = before;
  after.insert("zvk2pdf.log");
  EXPECT_EQ(zvk2pdf.Files(), after);
  EXPECT_EQ(zvk2pdf.LogEntries(), 1);
  // The file was made; its bytes were refused, and the entry says so.
  const std::string entry = "\r\nEWriteError: Cannot write file \"" + (zvk2pdf / "long.pdf").string() +
                            "\". The file size exceeds the limit allowed and cannot be saved\r\n";
  EXPECT_NE(ReadFileBytes(zvk2pdf.Log()).find(entry), std::string::npos) << ReadFileBytes(zvk2pdf.Log());
}

// 48 runs failing at once, four times over, into one log that none of them
// found: every entry arrives whole, none lost, none written over another.
TEST(ConverterFaults, RunsFailingAtOnceKeepEveryLogEntry) {
  constexpr int kAtOnce = 48, kRounds = 4;
  Converter zvk2pdf;
  const auto input = zvk2pdf / "taken.zvk";
  WriteFileBytes(input, PagesDocument(1));
  // The PDF's name is taken by a folder: every run fails at its save.
  std::filesystem::create_directory(zvk2pdf / "taken.pdf");
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> runs;
    for (int i = 0; i < kAtOnce; ++i) runs.push_back(zvk2pdf.Start({input.string()}));
    for (const pid_t pid : runs) EXPECT_EQ(testing::WaitProcess(pid), 0);
  }
  const std::string log = ReadFileBytes(zvk2pdf.Log());
  const std::string message = "EFCreateError: Cannot create file \"" + (zvk2pdf / "taken.pdf").string() + "\"";
  const std::regex entry(R"(\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d\r\n)" +
                         std::regex_replace(message, std::regex(R"([.^$|()\[\]{}*+?\\/])"), R"(\$&)") + "\r\n\r\n");
  int entries = 0;
  std::string rest = log;
  std::smatch m;
  while (std::regex_search(rest, m, entry, std::regex_constants::match_continuous)) {
    ++entries;
    rest = m.suffix();
  }
  EXPECT_EQ(entries, kAtOnce * kRounds);
  EXPECT_EQ(rest, "") << "not an entry";
}

// Names as old archives have them: the bytes the command line gives name the
// document, its PDF beside it, and the converter's own folder where its log
// goes. The log shows such a name with the bytes the system has for it, so
// that a cp1251 name reads right in the log's code page (1251).
TEST(ConverterFaults, ANameThatIsNotUtf8IsTheNameUsed) {
  struct Case {
    const char* what;
    std::string stem;    // of the folder, the document and its PDF
    std::string logged;  // the stem as the log shows it
  };
  const Case cases[] = {
      {"cp1251", "\xEE\xF2\xF7\xB8\xF2", "\xEE\xF2\xF7\xB8\xF2"},
      // "\xDE\xA3" is valid UTF-8 too (a letter no code page of the log
      // has): read as such, the log shows it as its default character.
      {"KOI8-R", "\xCF\xD4\xDE\xA3\xD4", "\xCF\xD4?\xD4"},
      {"bytes that are never UTF-8", "bad\xFF\xFEname", "bad\xFF\xFEname"},
      // A whole letter (shown in the log's code page), then half of one.
      {"UTF-8 cut short", "\xD0\x9E\xD1", "\xCE\xD1"},
      {"an encoded surrogate", "\xED\xA0\x80x", "\xED\xA0\x80x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converter zvk2pdf;
    const std::filesystem::path folder = zvk2pdf / c.stem;
    std::filesystem::create_directory(folder);
    const std::filesystem::path exe = folder / "zvk2pdf";
    std::filesystem::copy_file(zvk2pdf.Exe(), exe);
    const auto input = folder / (c.stem + ".zvk"), output = folder / (c.stem + ".pdf");
    WriteFileBytes(input, PagesDocument(1));
    const testing::ProcessOutcome converted =
        testing::RunProcess({exe.string(), input.string()}, folder, Converter::Environment());
    EXPECT_EQ(converted.ExitCode, 0);
    EXPECT_EQ(converted.Out + converted.Err, "");
    ASSERT_TRUE(std::filesystem::is_regular_file(output)) << "no PDF at the name given";
    if (testing::HavePdfTools()) {
      EXPECT_NE(testing::PdfText(output).find("page 1"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "zvk2pdf.log"));

    // A failure lands in the log beside the converter, the name as given.
    std::filesystem::remove(output);
    std::filesystem::create_directory(output);
    const testing::ProcessOutcome failed =
        testing::RunProcess({exe.string(), input.string()}, folder, Converter::Environment());
    EXPECT_EQ(failed.ExitCode, 0) << failed.Err;
    EXPECT_EQ(failed.Out + failed.Err, "");
    const std::string log = ReadFileBytes(folder / "zvk2pdf.log");
    const std::string entry = "\r\nEFCreateError: Cannot create file \"" + zvk2pdf.Folder().string() + "/" + c.logged +
                              "/" + c.logged + ".pdf\"\r\n\r\n";
    EXPECT_NE(log.find(entry), std::string::npos) << log;
  }
}

// The run that failed, with standard error and exit code, and whether it
// ended by itself within a minute (it is ended otherwise).
struct FailedRun {
  testing::ProcessOutcome Outcome;
  bool Ended = true;
};

// Runs `zvk2pdf` on a document whose PDF cannot be written (a folder has
// its name), `wrapper` before the program on the command line.
FailedRun RunFailing(const Converter& zvk2pdf, const std::vector<std::string>& wrapper = {}) {
  const auto input = zvk2pdf / "a.zvk";
  if (!std::filesystem::exists(input)) WriteFileBytes(input, PagesDocument(1));
  std::filesystem::create_directories(zvk2pdf / "a.pdf");
  std::vector<std::string> argv = wrapper;
  argv.push_back(zvk2pdf.Exe().string());
  argv.push_back(input.string());
  testing::TempFolder io;  // standard output and error, outside the watched folder
  FailedRun run;
  const pid_t pid = testing::StartProcess(argv, zvk2pdf.Folder(), Converter::Environment(), (io / "out").string(),
                                          (io / "err").string());
  if (pid <= 0) return run;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      run.Ended = false;
      ::kill(pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.Outcome.ExitCode = testing::WaitProcess(pid);
  run.Outcome.Out = ReadFileBytes(io / "out");
  run.Outcome.Err = ReadFileBytes(io / "err");
  return run;
}

// Runs a command in a private mount namespace in which `folder` is mounted
// read-only over itself: a log folder that is not the run's to write, even
// for root.
std::vector<std::string> WithReadOnly(const std::filesystem::path& folder) {
  return {"unshare",
          "-m",
          "--propagation",
          "private",
          "sh",
          "-c",
          "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
          folder.string()};
}

// A log that cannot be written says so on standard error with exit code 1,
// after the entry that could not go into it: why the conversion failed is
// never lost. Only a plain file is a log: a link at its name is never
// followed, and a FIFO never waited on.
TEST(ConverterFaults, ALogThatCannotBeWrittenShowsTheEntryFirst) {
  struct Case {
    const char* what;
    std::function<void(const Converter&)> make;  // puts something in the log's place
    const char* reason;                          // of the log's failure
    std::vector<std::string> (*wrapper)(const std::filesystem::path&);
  };
  const auto plant = [](std::function<void(const std::filesystem::path& log)> make) {
    return [make](const Converter& zvk2pdf) { make(zvk2pdf.Log()); };
  };
  const Case cases[] = {
      {"a folder", plant([](const auto& log) { std::filesystem::create_directory(log); }), "Access is denied", nullptr},
      {"a link to a file elsewhere", plant([](const auto& log) {
         WriteFileBytes(log.parent_path() / "elsewhere.txt", "kept");
         std::filesystem::create_symlink("elsewhere.txt", log);
       }),
       "It is not a plain file", nullptr},
      {"a link to no file",
       plant([](const auto& log) { std::filesystem::create_symlink("made-through-a-link.txt", log); }),
       "It is not a plain file", nullptr},
      {"a FIFO nobody reads", plant([](const auto& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0); }),
       "It is not a plain file", nullptr},
      // Last: where no mount namespace can be made, the test stops here.
      {"a read-only folder", [](const Converter&) {}, "Access is denied", WithReadOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converter zvk2pdf;
    c.make(zvk2pdf);
    const std::set<std::string> before = zvk2pdf.Files();
    if (c.wrapper) {
      std::vector<std::string> probe = c.wrapper(zvk2pdf.Folder());
      probe.push_back("/bin/true");
      if (testing::RunProcess(probe, {}, Converter::Environment()).ExitCode != 0)
        GTEST_SKIP() << "no private mount namespace here (unshare -m needs the right to mount)";
    }
    const FailedRun run = RunFailing(zvk2pdf, c.wrapper ? c.wrapper(zvk2pdf.Folder()) : std::vector<std::string>{});
    ASSERT_TRUE(run.Ended) << "the run waited on the log";
    EXPECT_EQ(run.Outcome.ExitCode, 1);
    EXPECT_EQ(run.Outcome.Out, "");
    const std::string entry = "EFCreateError: Cannot create file \"" + (zvk2pdf / "a.pdf").string() + "\"\n";
    const std::string logFailure =
        "Exception EFCreateError: Cannot create file \"" + zvk2pdf.Log().string() + "\". " + c.reason + "\n";
    EXPECT_EQ(run.Outcome.Err, entry + logFailure);
    // Nothing was written anywhere: not through a link, not beside it.
    std::set<std::string> after = before;
    after.insert("a.zvk");
    after.insert("a.pdf");
    EXPECT_EQ(zvk2pdf.Files(), after);
    if (std::filesystem::exists(zvk2pdf / "elsewhere.txt")) {
      EXPECT_EQ(ReadFileBytes(zvk2pdf / "elsewhere.txt"), "kept");
    }
  }
}

// A FIFO with a reader at the log's name is opened at once, and given
// nothing: it is no plain file.
TEST(ConverterFaults, AFifoWithAReaderAtTheLogsNameGetsNoEntry) {
  Converter zvk2pdf;
  ASSERT_EQ(::mkfifo(zvk2pdf.Log().c_str(), 0666), 0);
  const int reader = ::open(zvk2pdf.Log().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const FailedRun run = RunFailing(zvk2pdf);
  char byte = 0;
  const ssize_t got = ::read(reader, &byte, 1);
  ::close(reader);
  ASSERT_TRUE(run.Ended) << "the run waited on the log";
  EXPECT_EQ(run.Outcome.ExitCode, 1);
  EXPECT_LE(got, 0) << "the FIFO got the entry";
  EXPECT_NE(run.Outcome.Err.find("\". It is not a plain file\n"), std::string::npos) << run.Outcome.Err;
}

// Runs a command in a mount namespace whose /proc is an empty folder: the
// program cannot find its own file there.
const std::vector<std::string> kWithoutProc = {
    "unshare", "-m", "--propagation", "private", "sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"};

bool CanRunWithoutProc() {
  return testing::RunProcess({"unshare", "-m", "--propagation", "private", "sh", "-c",
                              "mount -t tmpfs none /proc && test ! -e /proc/self/exe && exit 42"},
                             {}, Converter::Environment())
             .ExitCode == 42;
}

// A run that cannot learn its own folder reads no list of formats and
// writes no log beside the current folder: the failure goes to standard
// error with exit code 1, and a run that does not fail says nothing.
TEST(ConverterFaults, WithoutItsFolderNothingIsReadOrWrittenBesideTheCurrentFolder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "without /proc the address sanitizer's run-time writes warnings to standard error";
#endif
  if (!CanRunWithoutProc()) GTEST_SKIP() << "no mount namespace can be made here (unshare -m needs the right to mount)";
  Converter zvk2pdf;
  const auto input = zvk2pdf / "a.zvk";
  WriteFileBytes(input, "x");
  std::filesystem::create_directory(zvk2pdf / "a.pdf");
  // A list of formats in the current folder that names a library.
  WriteFileBytes(zvk2pdf / "Registry.inf", "[CellFormats]\r\nEvil=evl,./evil.so,Open,Save\r\n");
  const testing::ProcessOutcome o = zvk2pdf.RunWith(kWithoutProc, {input.string()});
  EXPECT_EQ(o.ExitCode, 1) << o.Err;
  EXPECT_EQ(o.Out, "");
  EXPECT_NE(o.Err.find("EFCreateError: Cannot create file \"" + (zvk2pdf / "a.pdf").string() + "\""), std::string::npos)
      << o.Err;
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "a.zvk", "a.pdf", "Registry.inf"}));
  // A conversion that does not fail says nothing and leaves nothing more.
  std::filesystem::remove(zvk2pdf / "a.pdf");
  const testing::ProcessOutcome fine = zvk2pdf.RunWith(kWithoutProc, {input.string()});
  EXPECT_EQ(fine.ExitCode, 0) << fine.Err;
  EXPECT_EQ(fine.Err, "");
  EXPECT_EQ(zvk2pdf.Files(), (std::set<std::string>{"zvk2pdf", "a.zvk", "a.pdf", "Registry.inf"}));
}

// A PDF that replaces something other than a file (a FIFO) is made as a new
// file is, with the mode the umask leaves; one that replaces a file takes
// that file's mode.
TEST(ConverterFaults, ThePdfsModeIsANewFilesUnlessItReplacesAFile) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& pdf)> make;
    std::filesystem::perms mode;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {"nothing", [](const auto&) {}, perms(0640)},
      {"a FIFO", [](const auto& pdf) { ASSERT_EQ(::mkfifo(pdf.c_str(), 0600), 0); }, perms(0640)},
      {"a file of mode 0604",
       [](const auto& pdf) {
         WriteFileBytes(pdf, "old");
         std::filesystem::permissions(pdf, perms(0604));
       },
       perms(0604)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converter zvk2pdf;
    const auto input = zvk2pdf / "a.zvk", output = zvk2pdf / "a.pdf";
    WriteFileBytes(input, PagesDocument(1));
    c.make(output);
    const testing::ProcessOutcome o = testing::RunProcess(
        {"/bin/sh", "-c", "umask 027 && exec \"$0\" \"$@\"", zvk2pdf.Exe().string(), input.string()}, zvk2pdf.Folder(),
        Converter::Environment());
    EXPECT_EQ(o.ExitCode, 0) << o.Err;
    ASSERT_TRUE(std::filesystem::is_regular_file(output));
    std::ostringstream mode;
    mode << std::oct << static_cast<unsigned>(std::filesystem::status(output).permissions() & perms::mask);
    std::ostringstream expected;
    expected << std::oct << static_cast<unsigned>(c.mode);
    EXPECT_EQ(mode.str(), expected.str());
    EXPECT_FALSE(std::filesystem::exists(zvk2pdf.Log())) << ReadFileBytes(zvk2pdf.Log());
  }
}

}  // namespace
}  // namespace tabrix
