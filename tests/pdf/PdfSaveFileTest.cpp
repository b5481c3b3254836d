// The file a PDF is saved into: complete under its final name or nothing,
// whether the save is committed, abandoned or ended by a signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "PdfTestSupport.h"
#include "pdf/PdfSaveFile.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {
namespace {

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Every combination of unnamed or named file, an earlier file or none, and
// a commit or not: the folder ends with the new bytes or the old state.
TEST(PdfSaveFile, CommitPutsTheFileInPlaceAndAnythingElseLeavesNothing) {
  for (const bool unnamed : {true, false}) {
    for (const bool earlier : {false, true}) {
      for (const bool commit : {false, true}) {
        SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (earlier ? ", earlier file" : ", no file") +
                     (commit ? ", committed" : ", abandoned"));
        pdftest::TempDir dir;
        const std::string path = dir.File("out.pdf");
        if (earlier) WriteText(path, "old");
        {
          TPdfSaveFile file(path, unnamed);
          ASSERT_GE(file.Handle(), 0);
          WriteAll(file.Handle(), "new bytes");
          // While it is written, nothing but the earlier file carries the
          // final name; an unnamed file shows no name at all.
          std::set<std::string> during = FolderEntries(dir.Path());
          if (!file.Unnamed()) {
            EXPECT_EQ(during.erase(std::filesystem::path(file.TempName()).filename().string()), 1u);
          }
          EXPECT_EQ(during, earlier ? std::set<std::string>{"out.pdf"} : std::set<std::string>{});
          if (earlier) EXPECT_EQ(pdftest::ReadFile(path), "old");
          if (commit) file.Commit();
        }
        const bool present = commit || earlier;
        EXPECT_EQ(FolderEntries(dir.Path()), present ? std::set<std::string>{"out.pdf"} : std::set<std::string>{});
        if (present) EXPECT_EQ(pdftest::ReadFile(path), commit ? "new bytes" : "old");
      }
    }
  }
}

// A file that cannot be put in place (its name is taken by a folder) is
// discarded, named or not.
TEST(PdfSaveFile, AFailedCommitRaisesAndLeavesNothing) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    pdftest::TempDir dir;
    std::filesystem::create_directory(dir.File("out.pdf"));
    {
      TPdfSaveFile file(dir.File("out.pdf"), unnamed);
      WriteAll(file.Handle(), "x");
      EXPECT_THROW(file.Commit(), EWriteError);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"out.pdf"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out.pdf")));
  }
  pdftest::TempDir dir;
  EXPECT_THROW(TPdfSaveFile(dir.File("no/such/folder.pdf")), EFCreateError);
}

// A process ended by SIGTERM, SIGINT or SIGHUP while it writes a named
// temporary file removes it and still dies of that signal.
TEST(PdfSaveFile, ASignalRemovesTheNamedTemporaryFile) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    pdftest::TempDir dir;
    const std::string path = dir.File("out.pdf");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A signal the test runner ignores is left alone by the product too;
      // here it must meet the signal at its default.
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) std::signal(sig, SIG_DFL);
      TPdfSaveFile file(path, /*unnamed=*/false);
      if (::write(file.Handle(), "partial", 7) != 7 || ::access(file.TempName().c_str(), F_OK) != 0) ::_exit(3);
      ::raise(sig);
      ::_exit(2);  // not reached when the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace tabrix
