// A document the person named stays the file it is when it is saved: a
// symbolic link at its name is followed and stays a link, and a document a
// new file cannot stand for (another hard link, an owner the user cannot
// give, a folder that takes no new file) is rewritten in place, its backup
// gone once the new bytes are there. The tests run as root, so the folders
// that take no file are an immutable folder, a read-only mount, and a
// folder without write permission for a process that has given up root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr uid_t kNobody = 65534;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

struct stat Stat(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Saves `bytes` under `name` as a document is saved; the failure's message,
// empty when it was saved.
std::string SaveDocument(const fs::path& name, const std::string& bytes, bool unnamed = true) {
  try {
    TReplacingFile file(name.string(), unnamed, TNamedBy::Person);
    if (::write(file.Handle(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return "short write";
    file.Commit();
    return "";
  } catch (const Exception& e) {
    return e.what();
  }
}

using testing::InChild;

// The system calls `calls` of this process and its children, logged by
// strace into `log` (descriptors shown with their paths) for as long as the
// object lives. Attached() is false where the system lets nothing trace.
class TSyscallTrace {
 public:
  TSyscallTrace(const fs::path& log, const char* calls) {
    const std::string self = std::to_string(::getpid());
    FTracer = ::fork();
    if (FTracer == 0) {
      ::execlp("strace", "strace", "-f", "-y", "-qq", "-e", calls, "-o", log.c_str(), "-p", self.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // strace takes a moment to attach; the process's status says when.
    for (int tries = 0; FTracer > 0 && tries < 5000 && !Attached(); ++tries) {
      int status = 0;
      if (::waitpid(FTracer, &status, WNOHANG) == FTracer) FTracer = -1;
      ::usleep(2000);
    }
  }
  ~TSyscallTrace() {
    if (FTracer <= 0) return;
    ::kill(FTracer, SIGINT);
    int status = 0;
    ::waitpid(FTracer, &status, 0);
  }
  static bool Attached() {
    const std::string status = ReadFileBytes("/proc/self/status");
    const auto at = status.find("TracerPid:");
    return at != std::string::npos && std::atoi(status.c_str() + at + 10) != 0;
  }

 private:
  pid_t FTracer = -1;
};

bool BecomeNobody() { return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; }

// Symbolic links, relative and absolute, one or two deep, to a private
// document in another folder ("Рабочий стол" -> "Архив 2026"): the save
// goes to the document, which keeps its mode, and every link stays as it
// was. A file the program names itself replaces a link planted at its name
// and leaves the file the link pointed at alone.
TEST(ReplacingDocument, ALinkIsFollowedAndStaysALink) {
  struct Case {
    const char* what;
    // Makes the links in `desk` towards `target`; answers the name opened.
    std::function<fs::path(const fs::path& desk, const fs::path& target)> link;
    bool unnamed;
  };
  const Case cases[] = {
      {"relative link",
       [](const fs::path& desk, const fs::path&) {
         fs::create_symlink("../Архив 2026/отчёт.zvk", desk / "отчёт.zvk");
         return desk / "отчёт.zvk";
       },
       true},
      {"absolute link, named temporary file",
       [](const fs::path& desk, const fs::path& target) {
         fs::create_symlink(target, desk / "отчёт.zvk");
         return desk / "отчёт.zvk";
       },
       false},
      {"chain of two: relative to absolute",
       [](const fs::path& desk, const fs::path& target) {
         fs::create_symlink(target, desk / "второй");
         fs::create_symlink("второй", desk / "отчёт.zvk");
         return desk / "отчёт.zvk";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home;
    const fs::path desk = home / "Рабочий стол", archive = home / "Архив 2026";
    fs::create_directory(desk);
    fs::create_directory(archive);
    const fs::path target = archive / "отчёт.zvk";
    WriteFileBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const fs::path opened = c.link(desk, target);
    const std::set<std::string> links = Entries(desk);
    std::set<std::string> linkTexts;
    for (const std::string& name : links) linkTexts.insert(fs::read_symlink(desk / name).string());

    EXPECT_EQ(SaveDocument(opened, "new"), "");
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(archive), std::set<std::string>{"отчёт.zvk"});
    EXPECT_EQ(Entries(desk), links);
    std::set<std::string> after;
    for (const std::string& name : links) {
      EXPECT_TRUE(S_ISLNK(Stat(desk / name).st_mode)) << name << " is no longer a link";
      after.insert(fs::read_symlink(desk / name).string());
    }
    EXPECT_EQ(after, linkTexts);
  }

  // A link to a document not there yet makes it there.
  {
    SCOPED_TRACE("link to a file not there yet");
    TempFolder home;
    fs::create_directory(home / "b");
    fs::create_symlink("b/new.zvk", home / "new.zvk");
    EXPECT_EQ(SaveDocument(home / "new.zvk", "made"), "");
    EXPECT_EQ(ReadFileBytes(home / "b" / "new.zvk"), "made");
    EXPECT_TRUE(S_ISLNK(Stat(home / "new.zvk").st_mode));
  }

  // Links at a program's own names are never followed.
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "program's name, unnamed" : "program's name, named");
    TempFolder dir, elsewhere;
    WriteFileBytes(elsewhere / "victim", "precious");
    fs::create_symlink(elsewhere / "victim", dir / "state.dat");
    {
      TReplacingFile file((dir / "state.dat").string(), unnamed);
      ASSERT_EQ(::write(file.Handle(), "mine", 4), 4);
      file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(elsewhere / "victim"), "precious");
    EXPECT_FALSE(S_ISLNK(Stat(dir / "state.dat").st_mode));
    EXPECT_EQ(ReadFileBytes(dir / "state.dat"), "mine");
  }

  // A loop of links is refused with the system's reason, and nothing is made.
  {
    SCOPED_TRACE("loop");
    TempFolder dir;
    fs::create_symlink("b.zvk", dir / "a.zvk");
    fs::create_symlink("a.zvk", dir / "b.zvk");
    EXPECT_NE(SaveDocument(dir / "a.zvk", "x").find("Cannot create file"), std::string::npos);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"a.zvk", "b.zvk"}));
  }
}

// A document with a second hard link is rewritten in place: both names keep
// showing the one file, with the new bytes; no backup stays behind.
TEST(ReplacingDocument, ASecondHardLinkKeepsSharingTheFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    TempFolder dir, other;
    const fs::path doc = dir / "doc.zvk", second = other / "копия.zvk";
    WriteFileBytes(doc, std::string(100000, 'o'));
    fs::create_hard_link(doc, second);
    const ino_t inode = Stat(doc).st_ino;
    for (const std::string& bytes : {std::string("short"), std::string(300000, 'n')}) {
      EXPECT_EQ(SaveDocument(doc, bytes, unnamed), "");
      EXPECT_EQ(ReadFileBytes(doc), bytes);
      EXPECT_EQ(ReadFileBytes(second), bytes);
      EXPECT_EQ(Stat(doc).st_ino, inode);
      EXPECT_EQ(Stat(doc).st_nlink, 2u);
      EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"doc.zvk"});
    }
  }
}

// The rewrite names its backup, then flushes the backup's folder before the
// first new byte goes over the document: after a power cut in between,
// either the document is whole or the backup's name is on the disk.
TEST(ReplacingDocument, TheBackupsNameIsOnTheDiskBeforeTheDocumentIsOverwritten) {
  TempFolder dir, other, logs;
  const fs::path doc = dir / "doc.zvk";
  WriteFileBytes(doc, "old bytes");
  fs::create_hard_link(doc, other / "копия.zvk");
  const fs::path log = logs / "calls.txt";
  {
    TSyscallTrace trace(log, "trace=linkat,fsync,pwrite64");
    if (!TSyscallTrace::Attached()) GTEST_SKIP() << "strace cannot trace this process here";
    ASSERT_EQ(SaveDocument(doc, "new bytes"), "");
  }
  ASSERT_EQ(ReadFileBytes(doc), "new bytes");
  // The calls in order, as strace saw them.
  const std::string calls = ReadFileBytes(log);
  const auto named = calls.find(".bak\", AT_SYMLINK_FOLLOW) = 0");
  ASSERT_NE(named, std::string::npos) << calls;
  const auto written = calls.find("<" + doc.string() + ">, \"new bytes\"", named);
  ASSERT_NE(written, std::string::npos) << calls;
  const auto flushed = calls.find("fsync(", named);
  ASSERT_LT(flushed, written) << calls;
  EXPECT_EQ(calls.compare(calls.find('<', flushed), dir.Path().string().size() + 3, "<" + dir.Path().string() + ">)"),
            0)
      << calls;
}

// A document owned by root in a folder open to all, saved by a process
// that is nobody: a new file would be nobody's, so the document is rewritten
// in place and stays root's.
TEST(ReplacingDocument, AnOwnerTheUserCannotGiveStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
  TempFolder dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const fs::path doc = dir / "общий.zvk";
  WriteFileBytes(doc, "old");
  ASSERT_EQ(::chmod(doc.c_str(), 0666), 0);
  const ino_t inode = Stat(doc).st_ino;
  EXPECT_EQ(InChild([&] {
              if (!BecomeNobody()) return 3;
              return SaveDocument(doc, "new by nobody").empty() ? 0 : 4;
            }),
            0);
  EXPECT_EQ(ReadFileBytes(doc), "new by nobody");
  EXPECT_EQ(Stat(doc).st_uid, 0u);
  EXPECT_EQ(Stat(doc).st_ino, inode);
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"общий.zvk"});
}

// A document that must be rewritten in place but that the saving user may
// not write (their own read-only document with a second link, another
// user's document in the saver's own folder) is refused with the reason a
// file that cannot be written gives: the document, its links, owner and
// mode stay, and nothing is left in the folder. A new name (Save As) is
// still saved there.
TEST(ReplacingDocument, ADocumentTheUserMayNotWriteIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool secondLink;
  };
  const Case cases[] = {
      {"own read-only document with a second link", kNobody, 0444, true},
      {"another user's document", 0, 0644, false},
      {"another user's read-only document with a second link", 0, 0444, true},
  };
  for (const bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (unnamed ? ", unnamed" : ", named"));
      TempFolder dir;
      ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
      const fs::path doc = dir / "отчёт.zvk", second = dir / "копия.zvk";
      WriteFileBytes(doc, "old");
      ASSERT_EQ(::chown(doc.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(::chmod(doc.c_str(), c.mode), 0);
      if (c.secondLink) fs::create_hard_link(doc, second);
      const struct stat before = Stat(doc);
      const std::set<std::string> names = Entries(dir.Path());
      const std::string refusal = "Cannot create file \"" + doc.string() + "\". Access is denied";
      EXPECT_EQ(InChild([&] {
                  if (!BecomeNobody()) return 3;
                  if (const std::string failure = SaveDocument(doc, "new", unnamed); failure != refusal) {
                    std::fprintf(stderr, "told: \"%s\"\n", failure.c_str());
                    return 4;
                  }
                  return SaveDocument(dir / "другой.zvk", "new", unnamed).empty() ? 0 : 5;
                }),
                0);
      const struct stat after = Stat(doc);
      EXPECT_EQ(ReadFileBytes(doc), "old");
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, before.st_nlink);
      EXPECT_EQ(after.st_uid, c.owner);
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      std::set<std::string> withNew = names;
      withNew.insert("другой.zvk");
      EXPECT_EQ(Entries(dir.Path()), withNew);
    }
  }
}

// A folder that takes no new file, holding a document that can be written:
// the document is rewritten in place, its new bytes and backup kept in the
// user's cache folder meanwhile and gone afterwards. A new document there,
// or one that cannot be written either, fails as before ("Cannot create
// file"), and the folder is as it was.
TEST(ReplacingDocument, AFolderThatTakesNoFileHasItsDocumentRewrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for the folders that take no file";
  struct Case {
    const char* what;
    // Makes `folder` take no new file, then runs `save` as the saving user;
    // 77 when this system cannot do it.
    std::function<int(const fs::path& folder, const std::function<int()>& save)> refuse;
  };
  const Case cases[] = {
      {"immutable folder",
       [](const fs::path& folder, const std::function<int()>& save) {
         if (!testing::SetImmutable(folder, true)) return 77;
         const int result = InChild(save);
         testing::SetImmutable(folder, false);
         return result;
       }},
      {"read-only mount",
       [](const fs::path& folder, const std::function<int()>& save) {
         return InChild([&] {
           if (::unshare(CLONE_NEWNS) != 0) return 77;
           if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
           // The folder read-only, each document in it writable (a file
           // mount of its own), as a writable file on a read-only share.
           if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
           if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
           const fs::path doc = folder / "отчёт.zvk";
           if (fs::exists(doc) && (::mount(doc.c_str(), doc.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                                   ::mount(nullptr, doc.c_str(), nullptr, MS_BIND | MS_REMOUNT, nullptr) != 0))
             return 77;
           return save();
         });
       }},
      {"folder without write permission",
       [](const fs::path& folder, const std::function<int()>& save) {
         ::chmod(folder.c_str(), 0555);
         const int result = InChild([&] { return BecomeNobody() ? save() : 3; });
         ::chmod(folder.c_str(), 0755);
         return result;
       }},
  };
  // A way this system cannot give is left out, the others still tried.
  std::string leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
    const fs::path folder = root / "Архив 2026", cache = root / "cache";
    fs::create_directory(folder);
    fs::create_directory(cache);
    ASSERT_EQ(::chown(cache.c_str(), kNobody, kNobody), 0);
    const fs::path doc = folder / "отчёт.zvk";
    WriteFileBytes(doc, std::string(5000, 'o'));
    ASSERT_EQ(::chmod(doc.c_str(), 0666), 0);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    const std::string later(200000, 'n');
    const int saved = c.refuse(folder, [&] { return SaveDocument(doc, later).empty() ? 0 : 4; });
    if (saved == 77) {
      unsetenv("XDG_CACHE_HOME");
      leftOut += std::string(leftOut.empty() ? "" : ", ") + c.what;
      continue;
    }
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadFileBytes(doc), later);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"отчёт.zvk"});
    if (fs::exists(cache / "tabrix")) {
      EXPECT_TRUE(fs::is_empty(cache / "tabrix"));
    }

    // Nothing can be made there: a new document, and a document that
    // cannot be written either, are refused.
    ASSERT_EQ(::chmod(doc.c_str(), 0444), 0);
    std::string refusedNew, refusedOld;
    const int refused = c.refuse(folder, [&] {
      ::chmod(doc.c_str(), 0444);
      const std::string fresh = SaveDocument(folder / "новый.zvk", "x");
      // Root writes a file whatever its mode: only the mount and the
      // immutable flag stop it.
      const std::string old = SaveDocument(doc, "y");
      const bool oldRefused = old.find("Cannot create file \"" + doc.string() + "\"") == 0;
      const bool oldWritten = old.empty() && ::geteuid() == 0;
      return fresh.find("Cannot create file \"" + (folder / "новый.zvk").string() + "\"") == 0 &&
                     (oldRefused || oldWritten)
                 ? 0
                 : 5;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"отчёт.zvk"});
    unsetenv("XDG_CACHE_HOME");
  }
  if (!leftOut.empty()) GTEST_SKIP() << "not possible here: " << leftOut;
}

}  // namespace
}  // namespace tabrix
