// The file that replaces another: complete under its final name or nothing,
// whether the save is committed, abandoned, refused by the disk or ended by a
// signal; never written through a link planted beside it; with the old
// file's permissions.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/win/strings/CodePages.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

using testing::InChild;

// Every combination of unnamed or named file, an earlier file or none, and
// a commit or not: the folder ends with the new bytes or the old state.
TEST(ReplacingFile, CommitPutsTheFileInPlaceAndAnythingElseLeavesNothing) {
  for (const bool unnamed : {true, false}) {
    for (const bool earlier : {false, true}) {
      for (const bool commit : {false, true}) {
        SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (earlier ? ", earlier file" : ", no file") +
                     (commit ? ", committed" : ", abandoned"));
        TempFolder dir;
        const std::filesystem::path path = dir / "out.pdf";
        if (earlier) WriteFileBytes(path, "old");
        {
          TReplacingFile file(path.string(), unnamed);
          ASSERT_GE(file.Handle(), 0);
          WriteAll(file.Handle(), "new bytes");
          // While it is written, nothing but the earlier file carries the
          // final name; an unnamed file shows no name at all.
          std::set<std::string> during = FolderEntries(dir.Path());
          if (!file.Unnamed()) {
            EXPECT_EQ(during.erase(std::filesystem::path(file.TempName()).filename().string()), 1u);
          }
          EXPECT_EQ(during, earlier ? std::set<std::string>{"out.pdf"} : std::set<std::string>{});
          if (earlier) {
            EXPECT_EQ(ReadFileBytes(path), "old");
          }
          if (commit) file.Commit();
        }
        const bool present = commit || earlier;
        EXPECT_EQ(FolderEntries(dir.Path()), present ? std::set<std::string>{"out.pdf"} : std::set<std::string>{});
        if (present) {
          EXPECT_EQ(ReadFileBytes(path), commit ? "new bytes" : "old");
        }
      }
    }
  }
}

// A file that cannot be put in place (its name is taken by a folder) is
// discarded, named or not; a folder that does not exist takes no file.
TEST(ReplacingFile, AFailedCommitRaisesAndLeavesNothing) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    TempFolder dir;
    std::filesystem::create_directory(dir / "out.pdf");
    {
      TReplacingFile file((dir / "out.pdf").string(), unnamed);
      WriteAll(file.Handle(), "x");
      EXPECT_THROW(file.Commit(), EFCreateError);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"out.pdf"});
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out.pdf"));
  }
  TempFolder dir;
  EXPECT_THROW(TReplacingFile((dir / "no/such/folder.pdf").string()), EFCreateError);
}

// A process ended by SIGTERM, SIGINT or SIGHUP while it writes a named
// temporary file removes it and still dies of that signal.
TEST(ReplacingFile, ASignalRemovesTheNamedTemporaryFile) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempFolder dir;
    const std::string path = (dir / "out.pdf").string();
    const int outcome = InChild([&] {
      // A signal the test runner ignores is left alone by the product too;
      // here it must meet the signal at its default.
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) std::signal(sig, SIG_DFL);
      TReplacingFile file(path, /*unnamed=*/false);
      if (::write(file.Handle(), "partial", 7) != 7 || ::access(file.TempName().c_str(), F_OK) != 0) return 3;
      ::raise(sig);
      return 2;  // not reached when the signal ends the process
    });
    EXPECT_EQ(outcome, -sig);
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{});
  }
}

// Links planted at every name a save of this process could have guessed
// (the process id with a counter, the process id alone) lead to a victim
// file outside the folder: the save goes to its own file, the victim and the
// links stay as they were.
TEST(ReplacingFile, LinksPlantedAtLikelyNamesAreNeverFollowed) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    TempFolder dir, elsewhere;
    const std::filesystem::path victim = elsewhere / "victim";
    WriteFileBytes(victim, "precious");
    const std::filesystem::path path = dir / "out.pdf";
    WriteFileBytes(path, "old");
    const std::string pid = std::to_string(::getpid());
    std::set<std::string> planted;
    for (int n = 0; n < 200; ++n) planted.insert("out.pdf.~" + pid + "-" + std::to_string(n) + ".tmp");
    planted.insert("out.pdf.tmp" + pid);
    for (const std::string& name : planted) std::filesystem::create_symlink(victim, dir / name);
    {
      TReplacingFile file(path.string(), unnamed);
      WriteAll(file.Handle(), "new bytes");
      file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    EXPECT_EQ(ReadFileBytes(path), "new bytes");
    std::set<std::string> expected = planted;
    expected.insert("out.pdf");
    EXPECT_EQ(FolderEntries(dir.Path()), expected);
  }
}

// A replaced file keeps its permissions, and the bytes are never more open
// while they are written than the old file was; a new file gets 0666 under
// the umask.
TEST(ReplacingFile, PermissionsOfTheReplacedFileAreKept) {
  struct Case {
    const char* what;
    mode_t earlier;  // 0: no earlier file
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {
      {"private file", 0600, 022, 0600},     {"group-writable file", 0664, 077, 0664},
      {"read-only file", 0444, 022, 0444},   {"new file, umask 022", 0, 022, 0644},
      {"new file, umask 077", 0, 077, 0600},
  };
  for (const bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (unnamed ? ", unnamed" : ", named"));
      TempFolder dir;
      const std::filesystem::path path = dir / "doc.zvk";
      if (c.earlier) {
        WriteFileBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.earlier), 0);
      }
      const mode_t saved = ::umask(c.umask);
      {
        TReplacingFile file(path.string(), unnamed);
        struct stat st {};
        ASSERT_EQ(::fstat(file.Handle(), &st), 0);
        if (c.earlier) {
          EXPECT_EQ(st.st_mode & ~c.earlier & 0777, 0u) << std::oct << (st.st_mode & 0777);
        }
        WriteAll(file.Handle(), "new");
        file.Commit();
      }
      ::umask(saved);
      EXPECT_EQ(ModeOf(path), c.expected) << std::oct << ModeOf(path);
      EXPECT_EQ(ReadFileBytes(path), "new");
    }
  }
}

// The disk refuses the bytes (a file-size limit; a full file system where a
// small one can be mounted): the stream says which file and why, and the
// earlier document is still whole.
TEST(ReplacingFile, AWriteTheSystemRefusesLeavesTheEarlierFileWhole) {
  const std::string earlier(4096, 'o');
  const std::string large(256 * 1024, 'n');
  auto saveLarge = [&](const std::filesystem::path& path, const char* reason) {
    try {
      TReplacingFileStream stream(Utf8ToUtf16(path.string()));
      for (std::size_t at = 0; at < large.size(); at += 4096) stream.WriteBuffer(large.data() + at, 4096);
      stream.Commit();
    } catch (const EWriteError& e) {
      const std::string message = Utf16ToUtf8(e.Message());
      const std::string expected = "Cannot write file \"" + path.string() + "\". " + reason;
      if (message != expected) {
        std::fprintf(stderr, "message: %s\n", message.c_str());
        return 4;
      }
      return ReadFileBytes(path) == earlier && FolderEntries(path.parent_path()).size() == 1 ? 0 : 5;
    }
    return 6;
  };

  TempFolder dir;
  const std::filesystem::path path = dir / "doc.zvk";
  WriteFileBytes(path, earlier);
  EXPECT_EQ(InChild([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limit{64 * 1024, 64 * 1024};
              if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 7;
              return saveLarge(path, "The file size exceeds the limit allowed and cannot be saved");
            }),
            0);

  // A tmpfs of 128 KiB in a mount namespace of the child's own.
  const int full = InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=128k") != 0) return 77;
    WriteFileBytes(path, earlier);
    return saveLarge(path, "There is not enough space on the disk");
  });
  if (full == 77) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(full, 0);
}

}  // namespace
}  // namespace tabrix
